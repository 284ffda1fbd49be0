// The render-state and texture-stage caches: the last value the renderer's draw code set for each
// device state it keeps, so that a routine calls the device only when the value it wants differs.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::render::geometry {

struct RenderStateCache {
  vdk::be_u32 source_blend;         // +0
  vdk::be_u32 destination_blend;    // +4
  vdk::be_u32 alpha_test_enable;    // +8
  vdk::be_u32 alpha_blend_enable;   // +12
  vdk::Pad<36> material_states;     // +16, kept by the material state code
  vdk::be_u32 cull_mode;            // +52
  // +56: the depth-write enable of the material state code; the screen passes store here the
  // depth-enable state they switch off and on again.
  vdk::be_u32 depth_write_enable;
  vdk::be_u32 depth_enable;         // +60, the depth-test enable
  vdk::be_u32 vertex_shader;        // +64
  vdk::be_u32 pixel_shader;         // +68
  vdk::be_u32 vertex_declaration;   // +72
  vdk::be_u32 colour_write_mask;    // +76, of render target 0
  vdk::Pad<4> unused_80;
  vdk::be_u32 screen_drop_density;  // +84, spawn percentage of the screen drops (0..100)
  vdk::Pad<84> unused_88;
};
VDK_RECORD_SIZE(RenderStateCache, 172);
VDK_RECORD_OFFSET(RenderStateCache, cull_mode, 52);
VDK_RECORD_OFFSET(RenderStateCache, depth_write_enable, 56);
VDK_RECORD_OFFSET(RenderStateCache, depth_enable, 60);
VDK_RECORD_OFFSET(RenderStateCache, vertex_shader, 64);
VDK_RECORD_OFFSET(RenderStateCache, vertex_declaration, 72);
VDK_RECORD_OFFSET(RenderStateCache, colour_write_mask, 76);
VDK_RECORD_OFFSET(RenderStateCache, screen_drop_density, 84);

// One sampler's block of the texture-stage cache.
struct TextureStageState {
  vdk::Pad<24> sampler_states;  // +0, six words kept by the material state code
  vdk::be_u32 address_u;        // +24
  vdk::be_u32 address_v;        // +28
  vdk::be_u32 texture;          // +32, the texture bound to the sampler (0: none)
};
VDK_RECORD_SIZE(TextureStageState, 36);

inline constexpr uint32_t kTextureStageCount = 8;

inline constexpr vdk::GuestPtr<RenderStateCache> kRenderStateCache{0x82AABCD8};
// Eight blocks, one per sampler.
inline constexpr vdk::GuestPtr<TextureStageState> kTextureStageCache{0x82AABB70};

}  // namespace tavo::render::geometry
