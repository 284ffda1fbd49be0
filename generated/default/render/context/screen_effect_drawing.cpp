// The full-screen effect's two drawing algorithms: the frame copied into scratch texture A, a
// first pass that renders a reduced, filtered image of it into scratch surface B, and composite
// quads that blend that image back over the frame.
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/device_record.h>
#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/states.h>

#include "render/context/context_api.h"
#include "render/context/screen_effect_records.h"
#include "render/core/device/device_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/geometry/state_cache/state_cache_sets.h"
#include "render/parameters/parameters_records.h"
#include "render/resources/device_objects_api.h"

namespace tavo::render::context {

namespace {

namespace g = vdk::graphics;
using geometry::kRenderStateCache;

constexpr uint32_t kEffectSamplers = 4;
constexpr uint32_t kQuadStride = 24;
constexpr uint32_t kQuadVertices = 4;
constexpr uint32_t kFirstPassVertex = 0;  // vertices 0 to 3: the first pass
constexpr uint32_t kCompositeVertex = 4;  // vertices 4 to 7: the composite
constexpr uint32_t kStreamMask = 1;

// Shader table slots: the vertex shader and declaration of both passes, the first-pass pixel
// shaders of kinds 1 and 2, the composite's pixel shader.
constexpr uint32_t kEffectVertexSlot = 16;
constexpr uint32_t kKind1FirstPixelSlot = 37;
constexpr uint32_t kKind2FirstPixelSlot = 51;
constexpr uint32_t kCompositePixelSlot = 38;

constexpr uint32_t kVertexRegisters = 6;
constexpr uint32_t kPixelRegisters = 2;

struct VertexConstants {
  g::ShaderConstant c[kVertexRegisters];
};
VDK_RECORD_SIZE(VertexConstants, 96);
struct PixelConstants {
  g::ShaderConstant c[kPixelRegisters];
};
VDK_RECORD_SIZE(PixelConstants, 32);

// The (x, y) of the four tap offsets in vertex constants c0 to c3.
struct Taps {
  float xy[4][2];
};

uint32_t Device() {
  return *core::kRenderDevice;
}

void Set(g::ShaderConstant& c, float x, float y, float z, float w) {
  c.v[0] = x;
  c.v[1] = y;
  c.v[2] = z;
  c.v[3] = w;
}

// c0 to c3 the taps (z and w zero), c4 the given w with ones, c5 the fixed values; uploaded.
void SetVertexConstants(const Taps& taps, float c4_w) {
  vdk::guest::StackLocal<VertexConstants> constants;
  g::ShaderConstant* c = constants->c;
  for (int i = 0; i < 4; ++i)
    Set(c[i], taps.xy[i][0], taps.xy[i][1], kZeroFloat, kZeroFloat);
  Set(c[4], kUnitFloat, kUnitFloat, kUnitFloat, c4_w);
  Set(c[5], kZeroFloat, kHalfFloat, kUnitFloat, kTwoFloat);
  g::SetVertexShaderConstantF(Device(), 0, constants.address(), kVertexRegisters);
}

// Pixel c0 = (c0_xyz three times, one), c1 as given (its words moved as they are); uploaded.
void SetPixelConstants(float c0_xyz, const vdk::be_f32 (&c1)[4]) {
  vdk::guest::StackLocal<PixelConstants> constants;
  g::ShaderConstant* c = constants->c;
  Set(c[0], c0_xyz, c0_xyz, c0_xyz, kUnitFloat);
  for (int i = 0; i < 4; ++i)
    c[1].v[i] = c1[i];
  g::SetPixelShaderConstantF(Device(), 0, constants.address(), kPixelRegisters);
}

vdk::be_f32 Be(float value) {
  vdk::be_f32 word;
  word = value;
  return word;
}

// A shader of the renderer's tables bound unconditionally and recorded in the cache.
void BindVertexShaderAndDeclaration() {
  const parameters::RenderParameterBlocks& blocks = *parameters::kRenderParameterBlocks;
  geometry::RenderStateCache& cache = *kRenderStateCache;
  const uint32_t shader = blocks.vertex_shaders.slot[kEffectVertexSlot];
  g::SetVertexShader(Device(), shader);
  cache.vertex_shader = shader;
  const uint32_t declaration = blocks.vertex_declarations.slot[kEffectVertexSlot];
  g::SetVertexDeclaration(Device(), declaration);
  cache.vertex_declaration = declaration;
}

void BindPixelShader(uint32_t slot) {
  const uint32_t shader = parameters::kRenderParameterBlocks->pixel_shaders.slot[slot];
  g::SetPixelShader(Device(), shader);
  kRenderStateCache->pixel_shader = shader;
}

void BindToEffectSamplers(uint32_t texture) {
  for (uint32_t n = 0; n < kEffectSamplers; ++n)
    geometry::BindCachedTexture(n, texture);
}

// The whole of render target 0 into the texture, nothing cleared.
void CopyRenderTarget(uint32_t texture) {
  g::Resolve(Device(), 0, 0, texture, 0, 0, 0, 0, kZeroFloat, 0, 0);
}

void DrawStrip(uint32_t first_vertex) {
  g::DrawVertices(Device(), g::primitive::kTriangleStrip, first_vertex, kQuadVertices);
}

// Whether a scratch part is lent to another user (or there is no set): its acquire lends nothing.
bool ScratchPartLent(vdk::be_u8 resources::ScratchBufferSet::*in_use) {
  const vdk::GuestPtr<resources::ScratchBufferSet> set(
      resources::kRenderObjectWords->scratch_buffers);
  return !set || (*set).*in_use != 0;
}

// Borrows both scratch buffers into the effect. While either is lent to another user nothing is
// taken; a part that lends a null handle (its objects were never made) is returned at once, so
// it is never left marked in use. Either way nothing is drawn.
bool BorrowScratchBuffers(vdk::GuestPtr<ScreenEffect> effect) {
  if (ScratchPartLent(&resources::ScratchBufferSet::part_a_in_use) ||
      ScratchPartLent(&resources::ScratchBufferSet::part_b_in_use))
    return false;
  resources::AcquireScratchBufferA(0, vdk::guest::AddressOf(&effect->copy_texture));
  resources::AcquireScratchBufferB(vdk::guest::AddressOf(&effect->reduced_surface),
                                   vdk::guest::AddressOf(&effect->reduced_texture));
  if (effect->copy_texture != 0 && effect->reduced_surface != 0 && effect->reduced_texture != 0)
    return true;
  resources::ReleaseScratchBufferA();
  resources::ReleaseScratchBufferB();
  effect->copy_texture = 0;
  effect->reduced_texture = 0;
  effect->reduced_surface = 0;
  return false;
}

// What differs between the kinds: the first pass's pixel shader and constants, the composite's
// blend and constants, and the composite quads.
struct Algorithm {
  uint32_t first_pixel_slot;
  uint32_t composite_source_blend;
  uint32_t composite_destination_blend;
  void (*first_pass_constants)(vdk::GuestPtr<ScreenEffect> effect);
  void (*composite)(vdk::GuestPtr<ScreenEffect> effect);
};

// The plan both kinds follow; the run condition and the quad buffer are checked by the caller.
void DrawScreenEffectPasses(vdk::GuestPtr<ScreenEffect> effect, const Algorithm& algorithm) {
  if (!BorrowScratchBuffers(effect)) return;
  const uint32_t device = Device();
  geometry::RenderStateCache& cache = *kRenderStateCache;
  vdk::guest::StackLocal<g::ViewportRecord> viewport;
  g::GetViewport(device, viewport.address());

  geometry::ForceRenderState(cache.depth_write_enable, g::rs::kDepthWriteEnable, 0);
  geometry::SetCachedRenderState(cache.depth_enable, g::rs::kDepthEnable, 0);
  CopyRenderTarget(effect->copy_texture);

  g::GetRenderTarget(device, 0, vdk::guest::AddressOf(&effect->saved_render_target));
  g::GetDepthStencilSurface(device, vdk::guest::AddressOf(&effect->saved_depth_surface));
  g::SetRenderTarget(device, 0, effect->reduced_surface);
  g::SetViewport(device, viewport.address());

  BindVertexShaderAndDeclaration();
  BindPixelShader(algorithm.first_pixel_slot);
  geometry::ForceRenderState(cache.alpha_test_enable, g::rs::kAlphaTestEnable, 0);
  g::SetStreamSource(device, 0, effect->quad_buffer, 0, kQuadStride, kStreamMask);

  BindToEffectSamplers(effect->copy_texture);
  geometry::SetCachedSourceBlend(geometry::kBlendOne);
  geometry::SetCachedDestinationBlend(geometry::kBlendZero);
  geometry::SetCachedAlphaBlendEnable(0);
  for (uint32_t n = 0; n < kEffectSamplers; ++n)
    geometry::SetCachedAddressModes(n, geometry::kAddressClamp, geometry::kAddressClamp);

  algorithm.first_pass_constants(effect);
  DrawStrip(kFirstPassVertex);

  CopyRenderTarget(effect->reduced_texture);
  g::SetRenderTarget(device, 0, effect->saved_render_target);
  g::SetDepthStencilSurface(device, effect->saved_depth_surface);
  g::SetViewport(device, viewport.address());

  BindToEffectSamplers(effect->reduced_texture);
  geometry::SetCachedSourceBlend(algorithm.composite_source_blend);
  geometry::SetCachedDestinationBlend(algorithm.composite_destination_blend);
  geometry::SetCachedAlphaBlendEnable(1);
  BindPixelShader(kCompositePixelSlot);
  algorithm.composite(effect);

  BindToEffectSamplers(0);
  g::Release(effect->saved_render_target);
  g::Release(effect->saved_depth_surface);
  resources::ReleaseScratchBufferA();
  resources::ReleaseScratchBufferB();
  effect->copy_texture = 0;
  effect->reduced_texture = 0;
  effect->reduced_surface = 0;
}

// ---- Kind 2

void Kind2FirstPass(vdk::GuestPtr<ScreenEffect> effect) {
  const float amount = effect->amount;
  float most = effect->colour[0];
  for (int i = 1; i < 3; ++i) {
    const float c = effect->colour[i];
    if (c > most) most = c;
  }
  if (kEffectColourFloor > most) most = kEffectColourFloor;
  const float m = kUnitFloat / most;
  vdk::be_f32 c1[4];
  for (int i = 0; i < 3; ++i)
    c1[i] = (kUnitFloat - float{effect->colour[i]} * m) * amount + kEffectInitialAmount;
  c1[3] = kUnitFloat;
  SetPixelConstants(kHalfFloat, c1);
  SetVertexConstants(Taps{{{kZeroFloat, kEffectTapA},
                           {kEffectTapB, kZeroFloat},
                           {kZeroFloat, kEffectTapC},
                           {kEffectTapD, kZeroFloat}}},
                     kUnitFloat);
}

void Kind2Composite(vdk::GuestPtr<ScreenEffect> effect) {
  vdk::be_f32 c1[4];
  for (int i = 0; i < 3; ++i)
    c1[i] = float{effect->colour[i]} + kEffectInitialAmount;
  c1[3] = float{effect->amount} * kEffectAmountScale + kEffectAmountBias;
  SetPixelConstants(kHalfFloat, c1);
  SetVertexConstants(Taps{{{kZeroFloat, kEffectTapA},
                           {kZeroFloat, kEffectTapC},
                           {kEffectTapB, kZeroFloat},
                           {kEffectTapD, kZeroFloat}}},
                     kUnitFloat);
  DrawStrip(kCompositeVertex);
  SetVertexConstants(Taps{{{kEffectTapE, kEffectTapF},
                           {kEffectTapE, kEffectTapG},
                           {kEffectTapH, kEffectTapF},
                           {kEffectTapH, kEffectTapG}}},
                     kUnitFloat);
  DrawStrip(kCompositeVertex);
}

// ---- Kind 1

void Kind1FirstPass(vdk::GuestPtr<ScreenEffect> effect) {
  const float amount = effect->amount;
  const float s = float{effect->spread} * kEffectSpreadScale;
  const float tint = amount * kEffectTintScale;
  const vdk::be_f32 c1[4] = {Be(tint), Be(tint), Be(tint), Be(kUnitFloat)};
  SetPixelConstants(kEffectAmountBias - amount * kEffectColourScale, c1);
  SetVertexConstants(Taps{{{kZeroFloat, s - kEffectFirstTapA},
                           {kZeroFloat, s - kEffectFirstTapB},
                           {kZeroFloat, s + kEffectFirstTapA},
                           {kZeroFloat, s + kEffectFirstTapB}}},
                     kUnitFloat);
}

void Kind1Composite(vdk::GuestPtr<ScreenEffect> effect) {
  const vdk::be_f32 c1[4] = {effect->colour[0], effect->colour[1], effect->colour[2],
                             Be(kHalfFloat)};
  SetPixelConstants(kHalfFloat, c1);
  // The repeat count: amount times zero plus one, fused, truncated with saturation (a NaN gives
  // the lowest value, so no repetition).
  const int32_t repeats = vdk::ppc::ConvertToInt32TowardZero(
      vdk::ppc::MultiplyAddSingle(effect->amount, kZeroFloat, kUnitFloat));
  float t = kEffectRepeatStart;
  for (int32_t n = 0; n < repeats; ++n) {
    const float u = t * float{effect->spread};
    SetVertexConstants(Taps{{{kZeroFloat, u - kEffectRepeatStart},
                             {kZeroFloat, u - kEffectRepeatTap},
                             {kZeroFloat, u + kEffectRepeatStart},
                             {kZeroFloat, u + kEffectRepeatTap}}},
                       kEffectCompositeC4W);
    DrawStrip(kCompositeVertex);
    SetVertexConstants(Taps{{{kEffectSideTapA, u - kEffectRepeatStart},
                             {kEffectSideTapA, u + kEffectRepeatStart},
                             {kEffectSideTapB, u - kEffectRepeatStart},
                             {kEffectSideTapB, u + kEffectRepeatStart}}},
                       kEffectCompositeC4W);
    DrawStrip(kCompositeVertex);
    t = t + kEffectRepeatStep;
  }
}

constexpr Algorithm kKind1{kKind1FirstPixelSlot, geometry::kBlendSourceAlpha, geometry::kBlendOne,
                           Kind1FirstPass, Kind1Composite};
constexpr Algorithm kKind2{kKind2FirstPixelSlot, geometry::kBlendOne, geometry::kBlendSourceAlpha,
                           Kind2FirstPass, Kind2Composite};

// The run condition, and a quad buffer to draw from.
bool CanDraw(vdk::GuestPtr<ScreenEffect> effect) {
  return IsScreenEffectActive(effect) != 0 && effect->quad_buffer != 0;
}

}  // namespace

uint32_t IsScreenEffectActive(vdk::GuestPtr<ScreenEffect> effect) {
  vdk::guest::Enter<"IsScreenEffectActive">();
  const float amount = effect->amount;
  const float spread = effect->spread;
  return effect->enabled != 0 && amount != kZeroFloat && spread != kZeroFloat ? 1 : 0;
}

void DrawScreenEffectKind1(vdk::GuestPtr<ScreenEffect> effect) {
  vdk::guest::Enter<"DrawScreenEffectKind1">();
  if (CanDraw(effect)) DrawScreenEffectPasses(effect, kKind1);
}

void DrawScreenEffectKind2(vdk::GuestPtr<ScreenEffect> effect) {
  vdk::guest::Enter<"DrawScreenEffectKind2">();
  if (CanDraw(effect)) DrawScreenEffectPasses(effect, kKind2);
}

}  // namespace tavo::render::context
