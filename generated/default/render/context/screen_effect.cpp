// The full-screen effect object's creation with its quad geometry, and its destruction.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/heap/allocation.h>

#include "render/context/context_api.h"
#include "render/context/screen_effect_records.h"
#include "render/resources/device_objects_api.h"

namespace tavo::render::context {

namespace {

namespace g = vdk::graphics;

// The image's constants of the effect.
constexpr float kUnit = 1.0f;
constexpr float kCornerLow = -1.0f;  // K1
constexpr float kDepth = 0.0f;       // K2
constexpr float kU0 = 0.0f, kU1 = 1.0f, kV0 = 0.0f, kV1 = 1.0f;  // K3 to K6
constexpr float kInitialAmount = 0.0f;                           // K7

constexpr float kQuad[4][resources::kScreenQuadVertexFloats] = {
    {kCornerLow, kUnit, kDepth, kUnit, kU0, kV0},
    {kCornerLow, kCornerLow, kDepth, kUnit, kU0, kV1},
    {kUnit, kUnit, kDepth, kUnit, kU1, kV0},
    {kUnit, kCornerLow, kDepth, kUnit, kU1, kV1},
};

void BuildScreenEffectQuads(vdk::GuestPtr<ScreenEffect> effect) {
  effect->enabled = 0;
  effect->amount = kInitialAmount;
  effect->spread = kUnit;
  for (vdk::be_f32& c : effect->colour)
    c = kUnit;
  effect->copy_texture = 0;
  effect->reduced_texture = 0;
  effect->reduced_surface = 0;
  effect->quad_buffer = resources::CreateScreenQuadBuffer(kQuad);
}

}  // namespace

void CreateScreenEffect() {
  vdk::guest::Enter<"CreateScreenEffect">();
  const vdk::GuestPtr<ScreenEffect> effect(vdk::crt::OperatorNew(sizeof(ScreenEffect)));
  *kCurrentScreenEffect = effect.address();
  if (!effect) return;
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&*effect);
  for (uint32_t i = 0; i < sizeof(ScreenEffect); ++i)
    bytes[i] = 0;
  BuildScreenEffectQuads(effect);
}

void DestroyScreenEffect() {
  vdk::guest::Enter<"DestroyScreenEffect">();
  const vdk::GuestPtr<ScreenEffect> effect(*kCurrentScreenEffect);
  if (effect) {
    g::Release(effect->quad_buffer);
    vdk::crt::OperatorDelete(effect.address());
  }
  *kCurrentScreenEffect = 0;
}

}  // namespace tavo::render::context
