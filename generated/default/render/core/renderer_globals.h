// Renderer-wide globals the frame steps read: the device word, the screen effects' words, the
// frame surfaces and the full-screen quad, the draw-state caches. Not placed by the
// console image's known data: placed by this port (placed_globals.h).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::render::core {

struct RendererDeviceWords {
  vdk::be_u32 device;                      // the graphics device the renderer draws with
  vdk::be_u32 screen_rect_count;           // the screen rectangles listed this frame
  vdk::be_u32 screen_drop_spawn_enable;    // nonzero: screen drops may respawn
  vdk::be_u32 frame_start_surface;         // the colour surface the frame begins on
  vdk::be_u32 frame_depth_surface;         // the frame's 1280 x 720 depth-stencil surface
  vdk::be_u32 screen_copy_source_texture;  // each drawn view's colour, copied
  vdk::be_u32 screen_depth_copy_texture;   // each drawn view's depth, copied
  vdk::be_u32 full_screen_quad_declaration;
  vdk::Pad<16> unused_32;
};
VDK_RECORD_SIZE(RendererDeviceWords, 48);
static_assert(sizeof(RendererDeviceWords) <= placed::kRendererDeviceWords.size);
inline constexpr vdk::GuestPtr<RendererDeviceWords> kRendererDeviceWords{
    placed::kRendererDeviceWords.first};

// The full-screen quad: four 24-byte vertices and six 16-bit indices.
struct FullScreenQuadData {
  vdk::be_u32 vertices[24];
  vdk::be_u16 indices[6];
  vdk::Pad<4> unused_108;
};
VDK_RECORD_SIZE(FullScreenQuadData, 112);
static_assert(sizeof(FullScreenQuadData) <= placed::kFullScreenQuadData.size);
inline constexpr vdk::GuestPtr<FullScreenQuadData> kFullScreenQuad{placed::kFullScreenQuadData.first};
inline constexpr uint32_t kFullScreenQuadStride = 24;

// The last values set on the device for the render states the renderer compares before it sets.
struct RenderStateCache {
  vdk::be_u32 source_blend;       // +0
  vdk::be_u32 destination_blend;  // +4
  vdk::be_u32 alpha_test;         // +8
  vdk::be_u32 alpha_blend;        // +12
  vdk::Pad<36> material_states;   // +16 .. +48
  vdk::be_u32 cull_mode;          // +52
  vdk::be_u32 depth_write;        // +56
  vdk::be_u32 depth_test;         // +60
  vdk::be_u32 vertex_shader;      // +64
  vdk::be_u32 pixel_shader;       // +68
  vdk::be_u32 declaration;        // +72
  vdk::be_u32 colour_write_mask;  // +76, render target 0
  vdk::Pad<4> unused_80;
  vdk::be_u32 screen_drop_density;  // +84, percent
};
VDK_RECORD_SIZE(RenderStateCache, 88);
VDK_RECORD_OFFSET(RenderStateCache, depth_test, 60);
VDK_RECORD_OFFSET(RenderStateCache, colour_write_mask, 76);
static_assert(sizeof(RenderStateCache) <= placed::kRenderStateCacheBlock.size);
inline constexpr vdk::GuestPtr<RenderStateCache> kRenderStateCache{
    placed::kRenderStateCacheBlock.first};

// One sampler's block of the texture stage cache.
struct TextureStage {
  vdk::Pad<24> sampler_states;
  vdk::be_u32 address_u;  // +24
  vdk::be_u32 address_v;  // +28
  vdk::be_u32 texture;    // +32, the texture bound to the sampler
};
VDK_RECORD_SIZE(TextureStage, 36);
inline constexpr uint32_t kTextureStageCount = 8;
static_assert(sizeof(TextureStage) * kTextureStageCount <= placed::kTextureStageCacheBlock.size);
inline constexpr vdk::GuestPtr<TextureStage> kTextureStageCache{
    placed::kTextureStageCacheBlock.first};

}  // namespace tavo::render::core
