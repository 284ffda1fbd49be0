// The full-screen effect object's creation with its quad geometry, and its destruction.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/heap/allocation.h>

#include "render/context/context_api.h"
#include "render/context/screen_effect_records.h"

namespace tavo::render::context {

namespace {

namespace g = vdk::graphics;

// The image's constants of the effect.
constexpr float kUnit = 1.0f;
constexpr float kCornerLow = -1.0f;  // K1
constexpr float kDepth = 0.0f;       // K2
constexpr float kU0 = 0.0f, kU1 = 1.0f, kV0 = 0.0f, kV1 = 1.0f;  // K3 to K6
constexpr float kInitialAmount = 0.0f;                           // K7

constexpr float kQuad[4][6] = {
    {kCornerLow, kUnit, kDepth, kUnit, kU0, kV0},
    {kCornerLow, kCornerLow, kDepth, kUnit, kU0, kV1},
    {kUnit, kUnit, kDepth, kUnit, kU1, kV0},
    {kUnit, kCornerLow, kDepth, kUnit, kU1, kV1},
};
constexpr uint32_t kVertexFloats = 6;
constexpr uint32_t kQuadBufferBytes = 8 * kVertexFloats * 4;

void BuildScreenEffectQuads(vdk::GuestPtr<ScreenEffect> effect) {
  effect->enabled = 0;
  effect->amount = kInitialAmount;
  effect->spread = kUnit;
  for (vdk::be_f32& c : effect->colour)
    c = kUnit;
  effect->copy_texture = 0;
  effect->reduced_texture = 0;
  effect->reduced_surface = 0;
  const uint32_t buffer = g::CreateVertexBuffer(kQuadBufferBytes, 0, 0);
  effect->quad_buffer = buffer;
  const vdk::GuestPtr<vdk::be_f32> floats(g::LockVertexBuffer(buffer, 0, 0, 0));
  if (floats) {
    for (uint32_t v = 0; v < 8; ++v) {
      for (uint32_t k = 0; k < kVertexFloats; ++k)
        floats[static_cast<int32_t>(v * kVertexFloats + k)] = kQuad[v % 4][k];
    }
  }
  g::UnlockVertexBuffer(buffer);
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
