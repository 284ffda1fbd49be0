// The glow effect object's creation and destruction: 64 bytes zero-filled, then its amount, its
// flicker and its screen quads for the screen size.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/heap/allocation.h>

#include "resource/level/glow_effect_records.h"
#include "resource/level/level_api.h"

namespace tavo::resource::level {

namespace {

namespace g = vdk::graphics;

constexpr uint32_t kVertexFloats = 6;
constexpr uint32_t kQuadBufferBytes = 8 * kVertexFloats * 4;

// Two screen strips of x, y, z, w, u, v over the whole screen, in pixels.
void InitGlowEffect(vdk::GuestPtr<GlowEffect> effect, uint32_t width, uint32_t height) {
  effect->amount = kGlowOff;
  effect->variation = 0.0f;
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const float quad[4][kVertexFloats] = {
      {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f},
      {0.0f, h, 0.0f, 1.0f, 0.0f, 1.0f},
      {w, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f},
      {w, h, 0.0f, 1.0f, 1.0f, 1.0f},
  };
  const uint32_t buffer = g::CreateVertexBuffer(kQuadBufferBytes, 0, 0);
  effect->quad_buffer = buffer;
  const vdk::GuestPtr<vdk::be_f32> floats(g::LockVertexBuffer(buffer, 0, 0, 0));
  if (floats) {
    for (uint32_t v = 0; v < 8; ++v) {
      for (uint32_t k = 0; k < kVertexFloats; ++k)
        floats[static_cast<int32_t>(v * kVertexFloats + k)] = quad[v % 4][k];
    }
  }
  g::UnlockVertexBuffer(buffer);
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
