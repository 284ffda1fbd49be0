// The screen quad effect's second pass: the flickering glow level, the blur of the captured scene
// (texture A) into scratch target B by two additive four-tap passes, and the composite of B onto
// the render target that was current on entry, weighted by the level.
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/random.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/states.h>
#include <vdkruntime/trap.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "render/core/device/device_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/geometry/state_cache/state_cache_sets.h"
#include "render/parameters/parameters_records.h"
#include "render/resources/device_objects_api.h"
#include "resource/mesh/screen_quad_effect/screen_quad_effect_api.h"

namespace tavo::resource::mesh {

namespace {

namespace g = vdk::graphics;
namespace geometry = render::geometry;

constexpr uint32_t kStreamMask = 1;
constexpr uint32_t kBlurVertex = 0;       // the first strip draws into target B
constexpr uint32_t kCompositeVertex = 4;  // the second onto the entry's render target

// Device calls in this file fill and read the effect's words through 32-bit guest addresses, so a
// host reference has to be turned into one first.
uint32_t FieldAddress(const vdk::be_u32& field) {
  return vdk::guest::AddressOf(&field);
}

// Steps 1 to 3: the level's first value, the flicker once a period (not while paused), and the
// frame phase.
void AdvanceGlowFlicker(vdk::GuestPtr<ScreenQuadEffect> effect) {
  // These words live outside the effect record, and CreateGlowEffect leaves ready as it is, so an
  // effect created later goes on from the level reached before.
  GlowFlickerWords& words = *kGlowFlicker;
  if ((words.ready & 1u) == 0) {
    words.level = effect->param_a;
    words.ready = words.ready | 1u;
  }
  const uint32_t period = words.period;
  // With period 4 the level changes when phase is 3. A pause skips only this change: the phase
  // below keeps advancing, so a change that falls in a pause is dropped, not delayed.
  if (*engine::game::kPauseByte == 0 && *engine::game::kScriptPauseFlag == 0 &&
      words.phase == period - 1) {
    const float amount = effect->param_a;
    const float variation = effect->param_b;
    const float low = amount - variation;
    const float high = amount + variation;
    const float r = static_cast<float>(vdk::crt::Rand());
    // With amount 1.0 and variation 0.25 the range is 0.75 to 1.25. A random value of 32767 gives
    // target 1.25, and a level of 1.0 then moves halfway to 1.125, which softens the jumps.
    const float target = low + (high - low) * r * kGlowRandomScale;
    words.level = (float{words.level} + target) * kGlowSmoothing;
  }
  const int32_t next = static_cast<int32_t>(uint32_t{words.phase} + 1);
  if (period == 0) {
    // The division by zero traps and leaves the dividend.
    vdk::ppc_trap(vdk::guest::Ctx(), vdk::guest::Base(), vdk::trap::kRegisterForm);
    words.phase = static_cast<uint32_t>(next);
    return;
  }
  // The remainder is signed and taken in 64 bits, because the lowest 32-bit value divided by -1
  // would overflow in 32. With period 4, phase 3 gives 4 % 4 = 0.
  const int64_t rest = int64_t{next} % int64_t{static_cast<int32_t>(period)};
  words.phase = static_cast<uint32_t>(static_cast<int32_t>(rest));
}

// Four taps (x, y) in c0..c3, the weights in c4 and the fixed c5, then a strip of four vertices
// from first.
void DrawBlurPass(uint32_t device, const float (&taps)[4][2], float weight_w, uint32_t first) {
  const float zero = *::tavo::image::kZero;
  const float one = *::tavo::image::kOne;
  // The 24 floats fill six four-float registers, c0 to c5. They are big-endian and on the guest
  // stack because the device reads them by guest address.
  vdk::guest::StackLocal<vdk::be_f32[24]> constants;
  vdk::be_f32* c = *constants;
  for (uint32_t i = 0; i < 4; ++i) {
    c[4 * i] = taps[i][0];
    c[4 * i + 1] = taps[i][1];
    c[4 * i + 2] = zero;
    c[4 * i + 3] = zero;
  }
  c[16] = one;
  c[17] = one;
  c[18] = one;
  // This is the one weight that differs between callers: 1.0 while blurring into B, the flicker
  // level while compositing.
  c[19] = weight_w;
  c[20] = zero;
  c[21] = kGlowSmoothing;
  c[22] = one;
  c[23] = kGlowConstantC4;
  g::SetVertexShaderConstantF(device, 0, constants.address(), 6);
  g::DrawVertices(device, g::primitive::kTriangleStrip, first, kQuadVertexCount);
}

// The diagonal taps, then the cross taps.
void DrawBothBlurPasses(uint32_t device, float weight_w, uint32_t first) {
  const float zero = *::tavo::image::kZero;
  const float* t = kGlowTaps;
  // In x, y order these are (-1/640, -1/360), (1/640, -1/360), (-1/640, 1/360) and (1/640, 1/360):
  // one texel out on each diagonal of a 1280 x 720 image.
  const float diagonal[4][2] = {{t[7], t[6]}, {t[5], t[6]}, {t[7], t[4]}, {t[5], t[4]}};
  const float cross[4][2] = {{t[3], zero}, {t[2], zero}, {zero, t[1]}, {zero, t[0]}};
  DrawBlurPass(device, diagonal, weight_w, first);
  DrawBlurPass(device, cross, weight_w, first);
}

// The four samplers share one texture, so the taps differ only by their offsets. Passing 0 unbinds
// it.
void BindGlowSamplers(uint32_t texture) {
  for (uint32_t s = 0; s < kGlowSamplers; ++s)
    geometry::BindCachedTexture(s, texture);
}

// Steps 5 to 19.
void BlurAndComposite(vdk::GuestPtr<ScreenQuadEffect> effect) {
  const uint32_t device = *render::core::kRenderDevice;
  geometry::RenderStateCache& cache = *geometry::kRenderStateCache;
  const float zero = *::tavo::image::kZero;
  const float one = *::tavo::image::kOne;
  // Read before the first change of render target and set again as the last step, so that the
  // target switches between cannot alter what the caller sees.
  g::GetViewport(device, FieldAddress(effect->viewport[0]));
  const uint32_t depth_test = cache.depth_enable;
  geometry::ForceRenderState(cache.depth_write_enable, g::rs::kDepthWriteEnable, 0);
  geometry::SetCachedRenderState(cache.depth_enable, g::rs::kDepthEnable, 0);

  g::GetRenderTarget(device, 0, FieldAddress(effect->saved_target));
  g::GetDepthStencilSurface(device, FieldAddress(effect->saved_depth));
  g::SetRenderTarget(device, 0, effect->surface_b);
  g::SetDepthStencilSurface(device, 0);
  // Both blur draws add to what B already holds, so without this clear its former content would
  // show in the glow.
  g::Clear(device, 0, 0, kClearAllTargets, 0, one, 0, 0);

  const render::parameters::RenderParameterBlocks& shaders =
      *render::parameters::kRenderParameterBlocks;
  const uint32_t vertex_shader = shaders.vertex_shaders.slot[kDrawPassVertexShader];
  const uint32_t declaration = *render::parameters::kScreenQuadPassDeclaration;
  const uint32_t pixel_shader = shaders.pixel_shaders.slot[kDrawPassPixelShader];
  g::SetVertexShader(device, vertex_shader);
  // The shader was set on the device directly, so the cache is told as well; otherwise a later
  // cached set could compare against a stale handle and be skipped wrongly.
  cache.vertex_shader = vertex_shader;
  g::SetVertexDeclaration(device, declaration);
  cache.vertex_declaration = declaration;
  g::SetPixelShader(device, pixel_shader);
  cache.pixel_shader = pixel_shader;
  geometry::ForceRenderState(cache.alpha_test_enable, g::rs::kAlphaTestEnable, 0);

  g::SetStreamSource(device, 0, effect->quad_buffer, 0, kQuadStreamStride, kStreamMask);
  for (uint32_t s = 0; s < kGlowSamplers; ++s) {
    // Texture A has its content from the resolve in DrawScreenQuadEffect, which therefore has to
    // run earlier in the frame.
    geometry::BindCachedTexture(s, effect->resolve_target);
    // Taps at the border reach up to one texel outside the image; clamping repeats the edge texel
    // instead of wrapping to the opposite side.
    geometry::SetCachedAddressModes(s, kAddressClamp, kAddressClamp);
  }
  // One and one make the blend a plain sum, so the cross draw adds to the diagonal draw instead of
  // replacing it.
  geometry::SetCachedSourceBlend(kBlendOne);
  geometry::SetCachedDestinationBlend(kBlendOne);
  geometry::SetCachedAlphaBlendEnable(1);

  vdk::guest::StackLocal<vdk::be_f32[8]> pixel_constants;
  vdk::be_f32* p = *pixel_constants;
  const float pixel_values[8] = {kGlowSmoothing, kGlowSmoothing, kGlowSmoothing, one,
                                 zero,           zero,           zero,           one};
  for (uint32_t i = 0; i < 8; ++i)
    p[i] = pixel_values[i];
  g::SetPixelShaderConstantF(device, 0, pixel_constants.address(), 2);

  DrawBothBlurPasses(device, one, kBlurVertex);
  // The resolve copies from the current render target, so it must come before the switch back;
  // after it, texture B can be sampled.
  g::Resolve(device, 0, 0, effect->texture_b, 0, 0, 0, 0, zero, 0, 0);
  // The saved surfaces are set again before their counts are dropped, so both are still held when
  // the device takes them.
  g::SetRenderTarget(device, 0, effect->saved_target);
  g::SetDepthStencilSurface(device, effect->saved_depth);
  // The counts GetRenderTarget and GetDepthStencilSurface raised.
  if (effect->saved_target != 0) g::Release(effect->saved_target);
  if (effect->saved_depth != 0) g::Release(effect->saved_depth);

  BindGlowSamplers(effect->texture_b);
  // The source is now scaled by its alpha and added to the target, so the picture already there is
  // kept and both draws brighten it.
  geometry::SetCachedSourceBlend(kBlendSourceAlpha);
  geometry::SetCachedDestinationBlend(kBlendOne);
  geometry::SetCachedAlphaBlendEnable(1);
  DrawBothBlurPasses(device, kGlowFlicker->level, kCompositeVertex);

  // Texture B goes back to the scratch set right after this pass, so no sampler may keep it bound.
  BindGlowSamplers(0);
  geometry::SetCachedRenderState(cache.depth_enable, g::rs::kDepthEnable, depth_test);
  g::SetViewport(device, FieldAddress(effect->viewport[0]));
}

}  // namespace

// The flicker advances and the scratch targets are given back even when enabled is 0; only the
// blur and composite are skipped. Expects a frame whose preparation answered 1, since that is what
// borrowed the targets.
void CompositeGlow(vdk::GuestPtr<ScreenQuadEffect> effect) {
  vdk::guest::Enter<"CompositeGlow">();
  AdvanceGlowFlicker(effect);
  if (kGlowFlicker->enabled != 0) BlurAndComposite(effect);
  g::SetRenderTarget(*render::core::kRenderDevice, 0, effect->surface_a);
  render::resources::ReleaseScratchBufferA();
  render::resources::ReleaseScratchBufferB();
  // The handles belong to the scratch set once released, so these words must not be used until the
  // next PrepareScreenQuadEffectStep fills them again.
  effect->scratch_texture = 0;
  effect->resolve_target = 0;
  effect->texture_b = 0;
  effect->surface_b = 0;
}

}  // namespace tavo::resource::mesh
