// The shared steps of the screen quads: the engine's view size, the full-view quad and the
// render-state and texture-stage changes made through the caches.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/states.h>

#include "render/core/device/device_records.h"
#include "render/core/screen/screen_quad_internal.h"
#include "render/core/views/view_records.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/parameters/parameters_records.h"

namespace tavo::render::core {

namespace {

namespace g = vdk::graphics;
using geometry::kRenderStateCache;
using geometry::kTextureStageCache;

// Builds four-vertex quads in guest memory and puts the device into the state they are drawn with.
// A builder writes the corners and calls WriteQuadIndices, the bind, clamp, blend and depth
// helpers change the device, and DrawScreenQuad comes last. State is mirrored in two shared
// caches, kRenderStateCache and kTextureStageCache: some helpers compare with them to skip a
// device call, others set the device regardless and then record the value. A device change that
// bypassed the caches could make a later comparison skip a call that is needed.
constexpr uint32_t kClampToEdge = 2;
constexpr uint32_t kSamplerPendingBit = 0x80000000u;

// The view number is sign-extended, then turned into a byte offset of 112 per view: view 2 starts
// 224 bytes past kEngineViewCopies. The range is not checked here, so the caller must pass a
// number that has a copy.
vdk::GuestPtr<RenderView> EngineViewCopy(int16_t view) {
  return vdk::GuestPtr<RenderView>{
      kEngineViewCopies + static_cast<uint32_t>(static_cast<int32_t>(view)) * kEngineViewCopyStride};
}

void SetPair(vdk::be_f32 (&pair)[2], float u, float v) {
  pair[0] = u;
  pair[1] = v;
}

}  // namespace

ScreenViewSize EngineViewSize(int16_t view) {
  const vdk::GuestPtr<RenderView> copy = EngineViewCopy(view);
  // Both values pass through uint32_t, so a word with its top bit set becomes a large positive
  // float, not a negative one.
  return {static_cast<float>(static_cast<uint32_t>(copy->height)),
          static_cast<float>(static_cast<uint32_t>(copy->width))};
}

ScreenViewRect EngineViewRect(int16_t view) {
  const vdk::GuestPtr<RenderView> copy = EngineViewCopy(view);
  return {copy->top, copy->bottom, copy->left, copy->right};
}

// The two triangles share the diagonal from vertex 0 to vertex 2, so the builders must place their
// corners in order around the rectangle.
void WriteQuadIndices(vdk::GuestPtr<ScreenQuad> quad) {
  static constexpr uint16_t kIndices[kScreenQuadIndices] = {0, 1, 2, 0, 2, 3};
  for (uint32_t i = 0; i < kScreenQuadIndices; ++i) quad->indices[i] = kIndices[i];
}

// The corners are the same for any view; the size affects the texture coordinates alone, through
// one step per axis (a for v, b for u). Height and width must be nonzero for the steps to be
// finite.
void BuildFullViewQuad(vdk::GuestPtr<ScreenQuad> quad, ScreenViewSize size, uint32_t colour,
                       uint32_t pairs) {
  const float a = kDepthMax / size.height;
  const float b = kDepthMax / size.width;
  const float e1 = kDepthMax;
  const float e2 = kQuadFarCorner;
  const float du = kTexelOffsetFactor * b;
  const float dv = kTexelOffsetFactor * a;
  const float far_u = kTexelFactor * b;
  const float far_v = kTexelFactor * a;
  // Corners V0 (E1, E2), V1 (E2, E2), V2 (E2, E1), V3 (E1, E1).
  const float xs[kScreenQuadVertices] = {e1, e2, e2, e1};
  const float ys[kScreenQuadVertices] = {e2, e2, e1, e1};
  for (uint32_t i = 0; i < kScreenQuadVertices; ++i) {
    ScreenQuadVertex& v = quad->vertices[i];
    v.x = xs[i];
    v.y = ys[i];
    v.z = kQuadZ;
    v.w = kQuadW;
    v.colour = colour;
    const bool near_x = i == 0 || i == 3;  // the corners with x = E1
    const bool near_y = i == 2 || i == 3;  // the corners with y = E1
    // The u of a corner on the E1 side is E1 - du (pairs 0, 1) or E1 + du (pairs 2, 3); on the
    // E2 side S1 b or du. The v likewise from its y, with E1 - dv (pairs 0, 3) or E1 + dv.
    const float u_low = near_x ? e1 - du : far_u;
    const float u_high = near_x ? e1 + du : du;
    const float v_low = near_y ? far_v : e1 - dv;
    const float v_high = near_y ? dv : e1 + dv;
    SetPair(v.uv[0], u_low, v_low);
    // For other values of pairs, uv[1] to uv[3] keep whatever the memory held, so the draw may
    // rely on pair 0 alone.
    if (pairs == 4) {
      SetPair(v.uv[1], u_low, v_high);
      SetPair(v.uv[2], u_high, v_high);
      SetPair(v.uv[3], u_high, v_low);
    }
  }
  WriteQuadIndices(quad);
}

// Colour and texture coordinates are left untouched for the caller to fill in. With (10, 20) and
// (266, 276) the vertices run (266, 20), (10, 20), (10, 276), (266, 276).
void SetPixelQuadCorners(vdk::GuestPtr<ScreenQuad> quad, float x0, float y0, float x1, float y1) {
  const float xs[kScreenQuadVertices] = {x1, x0, x0, x1};
  const float ys[kScreenQuadVertices] = {y0, y0, y1, y1};
  for (uint32_t i = 0; i < kScreenQuadVertices; ++i) {
    ScreenQuadVertex& v = quad->vertices[i];
    v.x = xs[i];
    v.y = ys[i];
    v.z = kQuadZ;
    v.w = kQuadW;
  }
  WriteQuadIndices(quad);
}

void ScreenPassDepthOff(uint32_t device) {
  kRenderStateCache->depth_write_enable = 0;
  g::SetRenderState(device, g::rs::kDepthEnable, 0);
}

// The state from before ScreenPassDepthOff is not saved, so a pass ends with depth on and
// less-or-equal even if it began otherwise.
void ScreenPassDepthOn(uint32_t device) {
  kRenderStateCache->depth_write_enable = 1;
  g::SetRenderState(device, g::rs::kDepthEnable, 1);
  g::SetRenderState(device, g::rs::kDepthFunction, g::cmp::kLessEqual);
}

void BindStageTexture(uint32_t device, uint32_t stage, uint32_t texture) {
  if (kTextureStageCache[stage].texture == texture) return;
  // The mask holds one bit per sampler counted from the top: stage 0 gives 0x80000000, stage 3
  // gives 0x10000000.
  g::SetTexture(device, stage, texture, kSamplerPendingBit >> stage);
  kTextureStageCache[stage].texture = texture;
}

void UnbindStageTexture(uint32_t device, uint32_t stage) {
  if (kTextureStageCache[stage].texture == 0) return;
  g::SetTexture(device, stage, 0, kSamplerPendingBit >> stage);
  kTextureStageCache[stage].texture = 0;
}

void ClampStageAddressing(uint32_t device, uint32_t stage) {
  if (kTextureStageCache[stage].address_u != kClampToEdge) {
    g::SetSamplerState(device, stage, g::ss::kAddressU, kClampToEdge);
    kTextureStageCache[stage].address_u = kClampToEdge;
  }
  if (kTextureStageCache[stage].address_v != kClampToEdge) {
    g::SetSamplerState(device, stage, g::ss::kAddressV, kClampToEdge);
    kTextureStageCache[stage].address_v = kClampToEdge;
  }
}

// The cached blend factors still match the device afterwards, so a later SetScreenBlend can go on
// comparing against them.
void SetScreenBlendOff(uint32_t device) {
  g::SetRenderState(device, g::rs::kAlphaTestEnable, 0);
  kRenderStateCache->alpha_test_enable = 0;
  g::SetRenderState(device, g::rs::kAlphaBlendEnable, 0);
  kRenderStateCache->alpha_blend_enable = 0;
}

void SetScreenBlend(uint32_t device, uint32_t source, uint32_t destination, uint32_t blending) {
  if (kRenderStateCache->source_blend != source) {
    g::SetRenderState(device, g::rs::kSourceBlend, source);
    kRenderStateCache->source_blend = source;
  }
  if (kRenderStateCache->destination_blend != destination) {
    g::SetRenderState(device, g::rs::kDestinationBlend, destination);
    kRenderStateCache->destination_blend = destination;
  }
  g::SetRenderState(device, g::rs::kAlphaTestEnable, 0);
  kRenderStateCache->alpha_test_enable = 0;
  g::SetRenderState(device, g::rs::kAlphaBlendEnable, blending);
  kRenderStateCache->alpha_blend_enable = blending;
}

void BindScreenShaders(uint32_t device, uint32_t pixel_shader) {
  const vdk::GuestPtr<parameters::RenderParameterBlocks> tables = parameters::kRenderParameterBlocks;
  const uint32_t vertex_shader = tables->vertex_shaders.slot[parameters::kScreenQuadVertexShader];
  // The declaration comes from the same slot number as the vertex shader, which keeps the two
  // paired.
  const uint32_t declaration = tables->vertex_declarations.slot[parameters::kScreenQuadVertexShader];
  g::SetVertexShader(device, vertex_shader);
  kRenderStateCache->vertex_shader = vertex_shader;
  g::SetVertexDeclaration(device, declaration);
  kRenderStateCache->vertex_declaration = declaration;
  g::SetPixelShader(device, pixel_shader);
  kRenderStateCache->pixel_shader = pixel_shader;
}

// Vertices and indices are both read from the quad's own memory, the indices from byte 208 (4 x
// 52), so both must be written before this call.
void DrawScreenQuad(uint32_t device, vdk::GuestPtr<ScreenQuad> quad) {
  g::DrawIndexedFromMemory(device, g::primitive::kTriangleList, 0, kScreenQuadVertices,
                           kScreenQuadIndices, vdk::guest::AddressOf(&quad->indices[0]),
                           g::index_format::k16Bit, quad.address(), sizeof(ScreenQuadVertex));
}

// Out-of-range intensities wrap instead of clamping: 0.75 gives 191.25 and so 191, 1.0 gives 255,
// but 2.0 gives 510, whose low byte is 254.
uint32_t IntensityAlpha(float intensity) {
  const float scaled = intensity * kAlphaScale;
  return static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(scaled)) & 0xFFu;
}

}  // namespace tavo::render::core
