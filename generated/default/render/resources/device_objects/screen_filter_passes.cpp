// The screen filter's passes: a filtered frame's begin (the scene sent into scratch surface A),
// resolve (copied into part A's texture) and draw (put back as one screen quad through the
// filter's shaders), and the effects' settings blocks.
#include <bit>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/device_record.h>
#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/graphics/states.h>

#include "image_constants.h"
#include "render/core/device/device_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/geometry/state_cache/state_cache_sets.h"
#include "render/resources/device_objects_api.h"

namespace tavo::render::resources {

namespace {

namespace g = vdk::graphics;
using geometry::kRenderStateCache;
using geometry::kTextureStageCache;

// The clear flags of the begin (colour, depth and stencil) and of the draw (colour and depth).
constexpr uint32_t kBeginClearFlags = 0x3F;
constexpr uint32_t kDrawClearFlags = 0x1F;
constexpr uint32_t kFilterSamplers = 4;
constexpr uint32_t kQuadStride = sizeof(FilterQuadVertex);
constexpr uint32_t kQuadVertices = 4;
constexpr uint32_t kStreamMask = 1;
constexpr uint32_t kVertexConstantRegisters = 6;
constexpr uint32_t kPixelConstantRegister = 1;

struct FilterVertexConstants {
  g::ShaderConstant registers[kVertexConstantRegisters];
};
VDK_RECORD_SIZE(FilterVertexConstants, 96);

uint32_t Device() {
  return *core::kRenderDevice;
}

void SetConstant(g::ShaderConstant& c, float x, float y, float z, float w) {
  c.v[0] = x;
  c.v[1] = y;
  c.v[2] = z;
  c.v[3] = w;
}

// The sampler's address mode through its cache block.
void SetCachedAddressing(uint32_t sampler, vdk::be_u32& slot, uint32_t code, uint32_t mode) {
  // A mode equal to the cached one is not sent, which is right only while other changes to the
  // sampler also update its block.
  if (slot == mode) return;
  g::SetSamplerState(Device(), sampler, code, mode);
  slot = mode;
}

// Registers 1 to 3 carry the filter amount t: -t in the first, a pair of products of t in each of
// the others. Registers 0, 4 and 5 do not depend on it. The block is a guest stack local because
// the device call takes a guest address.
void SetVertexConstants(float t) {
  constexpr float a = kFilterConstantA, b = kFilterConstantB;
  const float growth = *image::kTwo;
  vdk::guest::StackLocal<FilterVertexConstants> constants;
  g::ShaderConstant* r = constants->registers;
  SetConstant(r[0], a, a, a, a);
  SetConstant(r[1], a, -t, a, a);
  SetConstant(r[2], t * kFilterTapFactorA, kFilterScale * t, a, a);
  SetConstant(r[3], t * kFilterTapFactorB, kFilterScale * t, a, a);
  SetConstant(r[4], b, b, b, b);
  SetConstant(r[5], a, kFilterScale, b, growth);
  g::SetVertexShaderConstantF(Device(), 0, constants.address(), kVertexConstantRegisters);
}

// Pixel constant 1 written into the device record and marked changed for the next draw.
void SetPixelConstant(const ScreenFilterSlot& slot) {
  const vdk::GuestPtr<g::DeviceRecord> record(Device());
  if (!record) return;
  g::ShaderConstant& c = record->pixel_constants[kPixelConstantRegister];
  // The slot keeps its floats as raw words, so the bits are reinterpreted, not converted:
  // 0x3F800000 becomes 1.0.
  if (slot.enabled != 0) {
    // The slot holds w, x, y, z; the register takes x, y, z, w.
    c.v[0] = std::bit_cast<float>(uint32_t{slot.values[1]});
    c.v[1] = std::bit_cast<float>(uint32_t{slot.values[2]});
    c.v[2] = std::bit_cast<float>(uint32_t{slot.values[3]});
    c.v[3] = std::bit_cast<float>(uint32_t{slot.values[0]});
  } else {
    SetConstant(c, kFilterConstantA, kFilterConstantA, kFilterConstantA, kFilterConstantB);
  }
  // The group's bit is added to those already pending: without it the new value would not be
  // marked for the next draw, and overwriting the mask would lose other groups' changes.
  record->pixel_constant_pending =
      record->pixel_constant_pending | g::PendingBit(g::ConstantGroupOf(kPixelConstantRegister));
}

vdk::GuestPtr<ScreenFilter> Instance() {
  return vdk::GuestPtr<ScreenFilter>(*kScreenFilterInstance);
}

}  // namespace

void ScreenFilterBegin(vdk::GuestPtr<ScreenFilter> filter) {
  vdk::guest::Enter<"ScreenFilterBegin">();
  // Frees part A in case an earlier begin was never followed by a draw; were it still marked in
  // use, the acquire would set scene_texture to 0.
  ReleaseScratchBufferA();
  AcquireScratchBufferA(0, vdk::guest::AddressOf(&filter->scene_texture));
  BeginScratchTargetA();
  // Comes after the redirect, so it clears surface A and not the target bound before.
  g::Clear(Device(), 0, 0, kBeginClearFlags, 0, kFilterConstantB, 0, 0);
}

void ScreenFilterResolve(vdk::GuestPtr<ScreenFilter> filter) {
  vdk::guest::Enter<"ScreenFilterResolve">();
  // Has to run before EndScratchTargetA, while surface A is still the bound target to copy from.
  // Part A stays lent, as the draw has yet to sample its texture.
  g::Resolve(Device(), 0, 0, filter->scene_texture, 0, 0, 0, 0, kFilterConstantA, 0, 0);
  EndScratchTargetA();
}

void ScreenFilterDraw(vdk::GuestPtr<ScreenFilter> filter) {
  vdk::guest::Enter<"ScreenFilterDraw">();
  const uint32_t device = Device();
  geometry::RenderStateCache& cache = *kRenderStateCache;
  const ScreenFilterSlot& amount = filter->amount_slot;
  // An enabled amount v gives (v + kFilterConstantB) * kFilterScale; a disabled one gives
  // kFilterConstantA.
  const float t = amount.enabled != 0
                      ? (std::bit_cast<float>(uint32_t{amount.values[0]}) + kFilterConstantB) *
                            kFilterScale
                      : kFilterConstantA;
  g::Clear(device, 0, 0, kDrawClearFlags, 0, kFilterConstantB, 0, 0);
  geometry::ForceRenderState(cache.depth_write_enable, g::rs::kDepthWriteEnable, 0);
  // Kept so that the depth test can be put back after the quad. The depth write, cull mode, alpha
  // test, blending and clamping stay as this draw sets them, so later drawing has to choose its
  // own.
  const uint32_t depth_test = cache.depth_enable;
  geometry::SetCachedRenderState(cache.depth_enable, g::rs::kDepthEnable, 0);
  geometry::SetCachedCullMode(geometry::kCullNone);
  const auto& shaders = *kScreenFilterShaders;
  g::SetVertexShader(device, shaders.vertex_shader);
  // The shaders and the declaration go straight to the device, so the cache is updated by hand; a
  // stale entry could make a later comparison skip a needed change.
  cache.vertex_shader = shaders.vertex_shader;
  g::SetPixelShader(device, shaders.pixel_shader);
  cache.pixel_shader = shaders.pixel_shader;
  geometry::ForceRenderState(cache.alpha_test_enable, g::rs::kAlphaTestEnable, 0);
  g::SetStreamSource(device, 0, filter->quad_vertex_buffer, 0, kQuadStride, kStreamMask);
  const uint32_t scene = filter->scene_texture;
  for (uint32_t n = 0; n < kFilterSamplers; ++n)
    geometry::BindCachedTexture(n, scene);
  g::SetVertexDeclaration(device, shaders.vertex_declaration);
  cache.vertex_declaration = shaders.vertex_declaration;
  // Factors of one and zero with blending off: the quad replaces what is under it.
  geometry::SetCachedSourceBlend(geometry::kBlendOne);
  geometry::SetCachedDestinationBlend(geometry::kBlendZero);
  geometry::SetCachedAlphaBlendEnable(0);
  for (uint32_t n = 0; n < kFilterSamplers; ++n) {
    geometry::TextureStageState& block = kTextureStageCache[static_cast<int32_t>(n)];
    // Clamping keeps samples past the edge from wrapping round to the opposite side of the
    // picture.
    SetCachedAddressing(n, block.address_u, g::ss::kAddressU, geometry::kAddressClamp);
    SetCachedAddressing(n, block.address_v, g::ss::kAddressV, geometry::kAddressClamp);
  }
  SetVertexConstants(t);
  SetPixelConstant(filter->constant_slot);
  g::DrawVertices(device, g::primitive::kTriangleStrip, 0, kQuadVertices);
  // Unbound so that these samplers no longer hold the texture when the next frame is resolved into
  // it.
  for (uint32_t n = 0; n < kFilterSamplers; ++n)
    geometry::BindCachedTexture(n, 0);
  geometry::SetCachedRenderState(cache.depth_enable, g::rs::kDepthEnable, depth_test);
  // Ends the loan that ScreenFilterBegin took.
  ReleaseScratchBufferA();
}

void ScreenFilterConfigure(vdk::GuestPtr<ScreenFilter> filter, uint32_t settings) {
  vdk::guest::Enter<"ScreenFilterConfigure">();
  const ScreenFilterSlot& block = vdk::guest::At<ScreenFilterSlot>(settings);
  const uint32_t kind = block.kind;
  if (kind == kFilterSettingsConstant) {
    // The whole slot is copied, its enabled word included, so a block with enabled at 0 brings
    // back the default pixel constant.
    filter->constant_slot = block;
  } else if (kind == kFilterSettingsGrowAmount) {
    // Works on the amount already stored, kept as float bits in a word; the settings block's own
    // values are not read. The result is capped at the limit.
    vdk::be_u32& word = filter->amount_slot.values[0];
    float a = std::bit_cast<float>(uint32_t{word}) * *image::kTwo;
    const float limit = *image::kImageFloat9390;
    if (a > limit) a = limit;
    word = std::bit_cast<uint32_t>(a);
  } else {
    for (ScreenFilterSlot* slot : {&filter->reserved_slot, &filter->constant_slot,
                                   &filter->amount_slot}) {
      // Any other kind switches the three slots off but leaves their values, unlike construction,
      // which zeroes those too.
      slot->kind = 0;
      slot->enabled = 0;
    }
  }
}

// Without a filter (its allocation failed, or after shutdown) the entry points do nothing.
void BeginScreenFilter() {
  vdk::guest::Enter<"BeginScreenFilter">();
  if (const auto filter = Instance()) ScreenFilterBegin(filter);
}

// The order in a frame is begin, resolve, draw: the resolve fills the texture that the draw reads
// and puts back the targets that the begin saved.
void ResolveScreenFilter() {
  vdk::guest::Enter<"ResolveScreenFilter">();
  if (const auto filter = Instance()) ScreenFilterResolve(filter);
}

void DrawScreenFilter() {
  vdk::guest::Enter<"DrawScreenFilter">();
  if (const auto filter = Instance()) ScreenFilterDraw(filter);
}

// The settings are read only when a filter exists; the address must then hold a whole
// ScreenFilterSlot.
void ConfigureScreenFilter(uint32_t settings) {
  vdk::guest::Enter(kConfigureScreenFilter);
  if (const auto filter = Instance()) ScreenFilterConfigure(filter, settings);
}
VDK_GUEST_FUNCTION(kConfigureScreenFilter, ConfigureScreenFilter);

}  // namespace tavo::render::resources
