// The glow effect object's creation and destruction: 64 bytes zero-filled, then its amount, its
// flicker and its screen quads for the screen size.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/heap/allocation.h>

#include "render/resources/device_objects_api.h"

#include "resource/level/glow_effect_records.h"
#include "resource/level/level_api.h"

namespace tavo::resource::level {

namespace {

namespace g = vdk::graphics;


// Two screen strips of x, y, z, w, u, v over the whole screen, in pixels.
void InitGlowEffect(vdk::GuestPtr<GlowEffect> effect, uint32_t width, uint32_t height) {
  effect->amount = kGlowOff;
  effect->variation = 0.0f;
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const float quad[4][render::resources::kScreenQuadVertexFloats] = {
      {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f},
      {0.0f, h, 0.0f, 1.0f, 0.0f, 1.0f},
      {w, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f},
      {w, h, 0.0f, 1.0f, 1.0f, 1.0f},
  };
  effect->quad_buffer = render::resources::CreateScreenQuadBuffer(quad);
}

}  // namespace

void CreateGlowEffect() {
  vdk::guest::Enter<"CreateGlowEffect">();
  const vdk::GuestPtr<GlowEffect> effect(vdk::crt::OperatorNew(sizeof(GlowEffect)));
  *kActiveGlowEffect = effect.address();
  if (!effect) return;
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&*effect);
  for (uint32_t i = 0; i < sizeof(GlowEffect); ++i)
    bytes[i] = 0;
  InitGlowEffect(effect, 1280, 720);
}

void DestroyGlowEffect() {
  vdk::guest::Enter<"DestroyGlowEffect">();
  const vdk::GuestPtr<GlowEffect> effect(*kActiveGlowEffect);
  if (effect) {
    g::Release(effect->quad_buffer);
    vdk::crt::OperatorDelete(effect.address());
  }
  *kActiveGlowEffect = 0;
}

}  // namespace tavo::resource::level
