// The screen quad effect's life and its first pass: creation with the quad buffer, the renderer's
// entries on the global effect, the per-frame preparation that redirects the scene into scratch
// target A, and the resolve-and-quad pass.
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/states.h>
#include <vdkruntime/heap/allocation.h>

#include "render/core/device/device_records.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/parameters/parameters_records.h"
#include "render/resources/device_objects_api.h"
#include "resource/mesh/screen_quad_effect/screen_quad_effect_api.h"

namespace tavo::resource::mesh {

namespace {

namespace g = vdk::graphics;

// The render states the draw pass switches off for its quad and puts back, in this order, and the
// two sampler-0 states it sets to 1 (linear filtering of the texture it draws).
constexpr uint32_t kDrawPassStates[4] = {g::rs::kDepthEnable, g::rs::kDepthWriteEnable,
                                         g::rs::kAlphaTestEnable, g::rs::kAlphaBlendEnable};
constexpr uint32_t kDrawPassSamplerStates[2] = {g::ss::kMagFilter, g::ss::kMinFilter};
constexpr uint32_t kLinearFilter = 1;

// The global is read anew on each call, so an entry sees a creation or destruction at once; a 0
// there gives a pointer that tests false.
vdk::GuestPtr<ScreenQuadEffect> GlobalEffect() {
  return vdk::GuestPtr<ScreenQuadEffect>(*kScreenQuadEffect);
}

uint32_t FieldAddress(const vdk::be_u32& field) {
  return vdk::guest::AddressOf(&field);
}

}  // namespace

void CreateScreenQuadBuffers(vdk::GuestPtr<ScreenQuadEffect> effect, uint32_t width,
                             uint32_t height) {
  vdk::guest::Enter<"CreateScreenQuadBuffers">();
  effect->resolve_target = 0;
  effect->texture_b = 0;
  effect->surface_a = 0;
  effect->surface_b = 0;
  effect->scratch_texture = 0;
  // An amount of 0.0 here keeps the effect off, because PrepareScreenQuadEffectStep then answers 0
  // before borrowing anything.
  effect->param_a = *tavo::image::kImageFloat9990;
  effect->param_b = *tavo::image::kImageFloat9AA4;

  const uint32_t buffer = g::CreateVertexBuffer(kQuadBufferBytes, 0, 0);
  effect->quad_buffer = buffer;
  // The 0 stays in quad_buffer, which ReleaseScreenQuadBuffer tests before it releases.
  if (buffer == 0) return;
  const vdk::GuestPtr<vdk::be_f32> floats(g::LockVertexBuffer(buffer, 0, 0, 0));
  if (floats) {
    // The last pixel's index is used, 1279 for a width of 1280. Both sizes must be at least 1,
    // since 0 - 1 wraps to 4294967295 in unsigned arithmetic.
    const float w = static_cast<float>(width - 1);
    const float h = static_cast<float>(height - 1);
    const float one = *tavo::image::kOne;
    const float minus_one = *tavo::image::kMinusOne;
    const float depth = *kQuadDepth;
    const float low_u = *kQuadLowU;
    const float low_v = *kQuadLowV;
    const float s = one - (*kQuadWidthOffset + *kQuadWidthScale * w);
    const float t = low_u + *kQuadHeightScale * h;
    // Upper left, lower left, upper right, lower right: the order a triangle strip needs to cover
    // the quad with triangles 0-1-2 and 1-2-3.
    const float quad[kQuadVertexCount][kQuadVertexFloats] = {
        {minus_one, one, depth, one, low_u, s},
        {minus_one, minus_one, depth, one, low_u, low_v},
        {one, one, depth, one, t, s},
        {one, minus_one, depth, one, t, low_v},
    };
    // Vertices 4 to 7 repeat 0 to 3, giving the composite pass one strip at vertex 0 and an equal
    // one at vertex 4. For v = 5 and k = 2, float 32 takes quad[1][2].
    for (uint32_t v = 0; v < kQuadBufferVertices; ++v) {
      for (uint32_t k = 0; k < kQuadVertexFloats; ++k)
        floats[static_cast<int32_t>(v * kQuadVertexFloats + k)] = quad[v % kQuadVertexCount][k];
    }
  }
  g::UnlockVertexBuffer(buffer);
}

// The word keeps its old value after the release, so the record has to be freed or set up again
// next; DestroyGlowEffect frees it at once.
void ReleaseScreenQuadBuffer(vdk::GuestPtr<ScreenQuadEffect> effect) {
  vdk::guest::Enter<"ReleaseScreenQuadBuffer">();
  if (effect->quad_buffer != 0) g::Release(effect->quad_buffer);
}

void DrawScreenQuadEffect(vdk::GuestPtr<ScreenQuadEffect> effect) {
  vdk::guest::Enter<"DrawScreenQuadEffect">();
  const uint32_t device = *render::core::kRenderDevice;
  // This comes first because it captures the scene from the current render target, before the quad
  // below is drawn. CompositeGlow later blurs this texture. It needs the handle borrowed by this
  // frame's preparation, as CompositeGlow zeroes the word.
  g::Resolve(device, 0, 0, effect->resolve_target, 0, 0, 0, 0, *tavo::image::kZero, 0, 0);
  g::SetViewport(device, FieldAddress(effect->viewport[0]));

  const uint32_t texture = *render::parameters::kScreenQuadPassTexture;
  vdk::be_u32& bound = render::geometry::kTextureStageCache->texture;
  // The device call is skipped when stage 0 already has the texture. The cache word is updated
  // together with the device, or the next comparison would be made against the wrong handle.
  if (bound != texture) {
    g::SetTexture(device, 0, texture, 0x80000000u);
    bound = texture;
  }
  const render::parameters::RenderParameterBlocks& shaders =
      *render::parameters::kRenderParameterBlocks;
  const uint32_t vertex_shader = shaders.vertex_shaders.slot[kDrawPassVertexShader];
  g::SetVertexShader(device, vertex_shader);
  // Recorded because the device was set directly, so that cached users of the shader state do not
  // rely on the earlier handle.
  render::geometry::kRenderStateCache->vertex_shader = vertex_shader;
  const uint32_t pixel_shader = shaders.pixel_shaders.slot[kDrawPassPixelShader];
  g::SetPixelShader(device, pixel_shader);
  render::geometry::kRenderStateCache->pixel_shader = pixel_shader;
  g::SetVertexDeclaration(device, *render::parameters::kScreenQuadPassDeclaration);

  // The old values are read from the device and later written straight back, so the state cache
  // needs no update: each of the four states ends as it began.
  uint32_t kept[4];
  for (uint32_t i = 0; i < 4; ++i) {
    kept[i] = g::GetRenderState(device, kDrawPassStates[i]);
    g::SetRenderState(device, kDrawPassStates[i], 0);
  }
  for (const uint32_t state : kDrawPassSamplerStates)
    g::SetSamplerState(device, 0, state, kLinearFilter);
  // The vertices are the renderer's own, read from memory; the effect's quad_buffer plays no part
  // here and serves only the composite pass.
  g::DrawIndexedFromMemory(device, g::primitive::kTriangleList, 0, kQuadVertexCount,
                           kQuadIndexCount, kQuadIndices.address(), g::index_format::k16Bit,
                           render::parameters::kScreenQuadPassVertices, kQuadVertexBytes);
  for (uint32_t i = 0; i < 4; ++i)
    g::SetRenderState(device, kDrawPassStates[i], kept[i]);
}

uint8_t PrepareScreenQuadEffectStep(vdk::GuestPtr<ScreenQuadEffect> effect) {
  vdk::guest::Enter<"PrepareScreenQuadEffectStep">();
  // Nothing has been borrowed or switched at this point, so an answer of 0 leaves no cleanup to
  // the caller.
  if (float{effect->param_a} == float{*tavo::image::kZero}) return 0;
  render::resources::AcquireScratchBufferA(FieldAddress(effect->surface_a),
                                           FieldAddress(effect->resolve_target));
  render::resources::AcquireScratchBufferB(FieldAddress(effect->surface_b),
                                           FieldAddress(effect->texture_b));
  render::resources::GetScratchTextureC(FieldAddress(effect->scratch_texture));
  const uint32_t device = *render::core::kRenderDevice;
  // The viewport is saved before surface A becomes the render target, so it is the scene's own;
  // DrawScreenQuadEffect sets it again after the resolve.
  g::GetViewport(device, FieldAddress(effect->viewport[0]));
  g::SetRenderTarget(device, 0, effect->surface_a);
  g::Clear(device, 0, 0, kClearAllTargets, 0, *tavo::image::kOne, 0, 0);
  return 1;
}

// The address is stored before the test, so a failed allocation leaves 0 in the global and the
// other entries do nothing.
void CreateGlowEffect() {
  vdk::guest::Enter<"CreateGlowEffect">();
  const vdk::GuestPtr<ScreenQuadEffect> effect(vdk::crt::OperatorNew(sizeof(ScreenQuadEffect)));
  *kScreenQuadEffect = effect.address();
  if (!effect) return;
  // The allocation's content is not relied on: CreateScreenQuadBuffers does not write the saved
  // surfaces or the viewport, which start at 0 through this fill.
  vdk::crt::Memset(effect.address(), 0, sizeof(ScreenQuadEffect));
  // AdvanceGlowFlicker divides by the period, so it must not stay 0. A period that is already set
  // is kept.
  if (kGlowFlicker->period == 0) kGlowFlicker->period = kGlowInitialPeriod;
  CreateScreenQuadBuffers(effect, 1280, 720);
}

// The quad buffer is released first, because its handle is stored in the record that is freed
// next. Without an effect only the global is written, so a repeated call does no harm.
void DestroyGlowEffect() {
  vdk::guest::Enter<"DestroyGlowEffect">();
  const vdk::GuestPtr<ScreenQuadEffect> effect = GlobalEffect();
  if (effect) {
    ReleaseScreenQuadBuffer(effect);
    vdk::crt::OperatorDelete(effect.address());
  }
  *kScreenQuadEffect = 0;
}

// First of the three calls of a frame: on an answer of 1 the scene is drawn into surface A, then
// PresentGlowCapture resolves it and CompositeGlowEntry blurs it.
uint8_t PrepareScreenQuadEffect() {
  vdk::guest::Enter<"PrepareScreenQuadEffect">();
  const vdk::GuestPtr<ScreenQuadEffect> effect = GlobalEffect();
  return effect ? PrepareScreenQuadEffectStep(effect) : 0;
}

void PresentGlowCapture() {
  vdk::guest::Enter<"PresentGlowCapture">();
  const vdk::GuestPtr<ScreenQuadEffect> effect = GlobalEffect();
  if (effect) DrawScreenQuadEffect(effect);
}

// Last call of the frame: it gives back the scratch targets, so PresentGlowCapture cannot follow
// it without a new preparation.
void CompositeGlowEntry() {
  vdk::guest::Enter<"CompositeGlowEntry">();
  const vdk::GuestPtr<ScreenQuadEffect> effect = GlobalEffect();
  if (effect) CompositeGlow(effect);
}

}  // namespace tavo::resource::mesh
