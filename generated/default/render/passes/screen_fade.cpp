// The screen fade: started towards or away from a colour, advanced on the effects clock each
// time a view is finished and drawn as one full-view quad; the view's screen text effect follows.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>

#include "effects/behaviours/behaviours_api.h"
#include "effects/particles/particles_api.h"
#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "image_constants.h"
#include "render/core/core_records.h"
#include "render/core/device/device_records.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/geometry/state_cache/state_cache_sets.h"
#include "render/parameters/parameters_api.h"
#include "render/parameters/parameters_records.h"
#include "render/passes/passes_api.h"
#include "render/passes/screen_ring_internal.h"

namespace tavo::render::passes {

namespace {

namespace g = vdk::graphics;

// Not 0: no fade and no text effect are drawn.
constexpr auto kFadeSuppressed = engine::objects::kObjectStepsSuspended;
// While the engine's frame counter is below this, every view is drawn covered.
constexpr auto kFadeFrameCounter = engine::game::kEngineFrameCounter;
constexpr uint32_t kCoveredFrames = 3;
// The render globals' slot of the fade's pixel shader.
constexpr uint32_t kFadePixelShaderSlot = 43;
constexpr uint32_t kBlendSourceAlpha = 6;
constexpr uint32_t kBlendInverseSourceAlpha = 7;

// The quad over the whole view, corners (0, 1), (0, 0), (1, 0), (1, 1).
void WriteFadeQuad(uint32_t colour) {
  const vdk::be_f32 zero = *image::kZero;
  const vdk::be_f32 one = *image::kOne;
  const vdk::be_f32 xs[4] = {zero, zero, one, one};
  const vdk::be_f32 ys[4] = {one, zero, zero, one};
  for (uint32_t i = 0; i < 4; ++i) {
    ScreenVertex& vertex = *ScreenRingVertex(i);
    vertex.x = xs[i];
    vertex.y = ys[i];
    vertex.z = zero;
    vertex.colour = colour;
  }
}

// The fade's blend states on the device for the draw and back after it. The restored values are
// written into the cache words too: a cache that said 1, 6 and 7 while the device held the old
// values would make the next setter skip a set it needs.
void DrawFadeQuad() {
  const uint32_t device = *core::kRenderDevice;
  const uint32_t blend = g::GetRenderState(device, g::rs::kAlphaBlendEnable);
  const uint32_t source = g::GetRenderState(device, g::rs::kSourceBlend);
  const uint32_t destination = g::GetRenderState(device, g::rs::kDestinationBlend);
  g::SetRenderState(device, g::rs::kAlphaBlendEnable, 1);
  g::SetRenderState(device, g::rs::kSourceBlend, kBlendSourceAlpha);
  g::SetRenderState(device, g::rs::kDestinationBlend, kBlendInverseSourceAlpha);
  UnlockScreenRing();
  BindScreenRingStream();
  parameters::kDisableObjectShaderParams();
  geometry::BindCachedTexture(0, 0);
  geometry::SetCachedCullMode(geometry::kCullNone);
  geometry::SetCachedAlphaTestEnable(0);
  geometry::SetCachedAlphaBlendEnable(1);
  geometry::SetCachedSourceBlend(kBlendSourceAlpha);
  geometry::SetCachedDestinationBlend(kBlendInverseSourceAlpha);
  BindScreenShaders();
  const uint32_t pixel_shader =
      parameters::kRenderParameterBlocks->pixel_shaders.slot[kFadePixelShaderSlot];
  g::SetPixelShader(device, pixel_shader);
  geometry::kRenderStateCache->pixel_shader = pixel_shader;
  const uint32_t n = *kScreenRingCount;
  g::DrawIndexedVertices(device, 4, static_cast<int32_t>(n), 0, 6);
  *kScreenRingCount = n + 4;
  geometry::ForceRenderState(geometry::kRenderStateCache->alpha_blend_enable,
                             g::rs::kAlphaBlendEnable, blend);
  geometry::ForceRenderState(geometry::kRenderStateCache->source_blend, g::rs::kSourceBlend,
                             source);
  geometry::ForceRenderState(geometry::kRenderStateCache->destination_blend,
                             g::rs::kDestinationBlend, destination);
}

}  // namespace

void StartScreenFade(uint32_t direction, uint32_t colour, float duration) {
  vdk::guest::Enter(kStartScreenFade);
  const bool fade_in = direction != 0;
  const float start = fade_in ? float{*image::kZero} : float{*image::kOne};
  const float numerator = fade_in ? float{*image::kOne} : float{*image::kMinusOne};
  ScreenFade& fade = *kScreenFade;
  fade.value = start;
  fade.rate = numerator / duration;
  fade.start_value = start;
  fade.start_time = *effects::particles::kEffectsClock;
  // Without a colour the fade is black.
  float rgb[3] = {};
  if (colour != 0) {
    const vdk::GuestPtr<vdk::be_f32> channels{colour};
    for (uint32_t i = 0; i < 3; ++i)
      rgb[i] = channels[i];
  }
  *kFadeColour = ColourByte64(start) << 24 | ColourByte64(rgb[0]) << 16 |
                 ColourByte64(rgb[1]) << 8 | ColourByte64(rgb[2]);
}
VDK_GUEST_FUNCTION(kStartScreenFade, StartScreenFade);

void DrawScreenFade(uint32_t metrics) {
  vdk::guest::Enter(kDrawScreenFade);
  if (*kFadeSuppressed != 0) return;
  const bool covered = *kFadeFrameCounter < kCoveredFrames;
  ScreenFade& fade = *kScreenFade;
  const float zero = *image::kZero;
  const float one = *image::kOne;
  const float done = *image::kMinusOne;
  bool draw = false;
  float v = zero;
  if (float{fade.value} >= zero || covered) {
    const float clock = *effects::particles::kEffectsClock;
    if (float{fade.start_time} > clock) fade.start_time = clock;
    if (covered) {
      v = one;
      fade.value = one;
      draw = true;
    } else {
      v = vdk::ppc::MultiplyAddSingle(clock - float{fade.start_time}, fade.rate, fade.start_value);
      fade.value = v;
      if (v > one) {
        if (float{fade.rate} > zero) {
          fade.value = one;
          v = one;
          draw = true;
        } else {
          fade.value = done;
        }
      } else if (v > zero) {
        draw = true;
      } else if (!(v == zero)) {
        fade.value = done;  // below 0.0 or not a number
      }
    }
  }
  if (draw) {
    const uint32_t colour = (*kFadeColour & 0x00FFFFFFu) | ColourByte64(v) << 24;
    *kFadeColour = colour;
    if (LockScreenRingFor(4) != 0) WriteFadeQuad(colour);
    DrawFadeQuad();
    if (covered) fade.value = done;
  }
  effects::behaviours::kDrawScreenTextEffect(metrics);
}
VDK_GUEST_FUNCTION(kDrawScreenFade, DrawScreenFade);

}  // namespace tavo::render::passes
