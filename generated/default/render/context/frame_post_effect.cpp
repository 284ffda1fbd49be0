// The frame post effect: three full-screen passes over the finished frame, each drawing the
// screen quad with a pair of the renderer's shaders over copies of the frame, a private copy and
// a lookup texture from the data root.
#include <string>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>
#include <vdkruntime/graphics/texture_files.h>
#include <vdkruntime/graphics/textures.h>

#include "frontend/movie/movie_api.h"
#include "render/context/context_api.h"
#include "render/context/frame_post_effect_records.h"
#include "render/core/core_api.h"
#include "render/core/device/device_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/geometry/state_cache/state_cache_sets.h"
#include "render/parameters/parameters_records.h"

namespace tavo::render::context {

namespace {

namespace g = vdk::graphics;
using geometry::kRenderStateCache;

constexpr uint32_t kPostEffectWidth = 1280;
constexpr uint32_t kPostEffectHeight = 720;

// The lookup texture's file under the data root (whose text ends without a separator), and the
// longest path built.
constexpr char kLookupFileName[] = "\\post_effect_lookup.dds";
constexpr uint32_t kPathCapacity = 260;

// The first copy's resolve flags (the copy clears the target's colour after it).
constexpr uint32_t kFirstCopyFlags = 0x100;

// Shader table slots of the three passes.
constexpr uint32_t kPass1VertexSlot = 25, kPass1PixelSlot = 70;
constexpr uint32_t kPass2VertexSlot = 26, kPass2PixelSlot = 71;
constexpr uint32_t kPass3VertexSlot = 25, kPass3PixelSlot = 72;

// The device's filter codes: point and linear for magnification, minification and mips; the
// base level alone for mips.
constexpr uint32_t kFilterPoint = 0;
constexpr uint32_t kFilterLinear = 1;
constexpr uint32_t kMipFilterNone = 2;

uint32_t Device() {
  return *core::kRenderDevice;
}

// The lookup texture's file name: the data-root path followed by the file's name.
void LoadLookupTexture(PostEffectTextures& textures) {
  const uint32_t root = frontend::movie::kCopyDataRootPath(0);
  if (root == 0) return;
  const std::string path = vdk::guest::ReadString(root, kPathCapacity) + kLookupFileName;
  if (path.size() >= kPathCapacity) return;
  vdk::guest::StackFrame frame(kPathCapacity);
  vdk::guest::WriteString(frame.locals(), path, kPathCapacity);
  g::CreateTextureFromFile(Device(), frame.locals(), vdk::guest::AddressOf(&textures.lookup));
}

// A failed creation or load leaves the word 0, tried again on the next frame.
void CreateTextures() {
  PostEffectTextures& textures = *kPostEffectTextures;
  if (textures.copy == 0)
    textures.copy = g::CreateTexture(kPostEffectWidth, kPostEffectHeight, 1, 1, 0,
                                     core::kFormatArgb8, 0, g::create_type::kTexture);
  if (textures.lookup == 0) LoadLookupTexture(textures);
}

// Render target 0 into the texture: the whole surface, level 0, nothing else cleared.
void CopyRenderTarget(uint32_t flags, uint32_t texture) {
  g::Resolve(Device(), flags, 0, texture, 0, 0, 0, 0, core::kDepthMin, 0, 0);
}

void Filters(uint32_t sampler, uint32_t filter) {
  g::SetSamplerState(Device(), sampler, g::ss::kMagFilter, filter);
  g::SetSamplerState(Device(), sampler, g::ss::kMinFilter, filter);
}

void MipFilter(uint32_t sampler, uint32_t filter) {
  g::SetSamplerState(Device(), sampler, g::ss::kMipFilter, filter);
}

// The pass's shaders from the renderer's tables, recorded in the cache.
void BindShaders(uint32_t vertex_slot, uint32_t pixel_slot) {
  const parameters::RenderParameterBlocks& blocks = *parameters::kRenderParameterBlocks;
  geometry::RenderStateCache& cache = *kRenderStateCache;
  const uint32_t vertex_shader = blocks.vertex_shaders.slot[vertex_slot];
  const uint32_t pixel_shader = blocks.pixel_shaders.slot[pixel_slot];
  g::SetVertexShader(Device(), vertex_shader);
  cache.vertex_shader = vertex_shader;
  g::SetPixelShader(Device(), pixel_shader);
  cache.pixel_shader = pixel_shader;
}

}  // namespace

void ApplyFramePostEffect() {
  vdk::guest::Enter(kApplyFramePostEffect);
  CreateTextures();
  const uint32_t device = Device();
  const PostEffectTextures& textures = *kPostEffectTextures;
  const uint32_t frame_copy = core::kFrameSurfaceGlobals->screen_copy_source_texture;
  geometry::RenderStateCache& cache = *kRenderStateCache;

  const uint32_t cull_mode = g::GetRenderState(device, g::rs::kCullMode);
  g::SetRenderState(device, g::rs::kCullMode, geometry::kCullNone);
  const uint32_t alpha_test = g::GetRenderState(device, g::rs::kAlphaTestEnable);
  g::SetRenderState(device, g::rs::kAlphaTestEnable, 0);
  CopyRenderTarget(kFirstCopyFlags, frame_copy);

  geometry::BindCachedTexture(0, frame_copy);
  Filters(0, kFilterPoint);
  MipFilter(0, kMipFilterNone);
  geometry::ForceRenderState(cache.alpha_blend_enable, g::rs::kAlphaBlendEnable, 0);
  geometry::ForceRenderState(cache.depth_enable, g::rs::kDepthEnable, 0);
  BindShaders(kPass1VertexSlot, kPass1PixelSlot);
  core::DrawFullScreenQuad();
  CopyRenderTarget(0, textures.copy);

  geometry::BindCachedTexture(0, frame_copy);
  geometry::BindCachedTexture(1, textures.copy);
  geometry::BindCachedTexture(2, textures.lookup);
  Filters(1, kFilterLinear);
  MipFilter(1, kMipFilterNone);
  Filters(2, kFilterPoint);
  MipFilter(2, kMipFilterNone);
  BindShaders(kPass2VertexSlot, kPass2PixelSlot);
  core::DrawFullScreenQuad();
  CopyRenderTarget(0, textures.copy);

  BindShaders(kPass3VertexSlot, kPass3PixelSlot);
  geometry::BindCachedTexture(0, frame_copy);
  geometry::BindCachedTexture(1, textures.copy);
  Filters(1, kFilterPoint);
  core::DrawFullScreenQuad();

  g::SetRenderState(device, g::rs::kCullMode, cull_mode);
  g::SetRenderState(device, g::rs::kAlphaTestEnable, alpha_test);
  for (uint32_t sampler = 0; sampler < 3; ++sampler)
    MipFilter(sampler, kFilterLinear);
}

VDK_GUEST_FUNCTION(kApplyFramePostEffect, ApplyFramePostEffect);

}  // namespace tavo::render::context
