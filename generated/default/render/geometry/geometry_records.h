// Geometry and material drawing's records and globals: the render-state cache, the last values
// the draw code set on the device, compared before each device call.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::render::geometry {

// The last value set for each render state the draw code keeps (u32 words).
struct RenderStateCache {
  vdk::be_u32 source_blend;
  vdk::be_u32 destination_blend;
  vdk::be_u32 alpha_test;
  vdk::be_u32 alpha_blend;
  vdk::be_u32 material_states[9];  // kept by the material state code
  vdk::be_u32 cull_mode;
  vdk::be_u32 depth_write;
  vdk::be_u32 depth_test;
  vdk::be_u32 vertex_shader;
  vdk::be_u32 pixel_shader;
  vdk::be_u32 vertex_declaration;
  vdk::Pad<8> unused_76;
  vdk::be_u32 screen_drop_density;  // the spawn percentage of the screen drops
};
VDK_RECORD_SIZE(RenderStateCache, 88);
VDK_RECORD_OFFSET(RenderStateCache, cull_mode, 52);
VDK_RECORD_OFFSET(RenderStateCache, vertex_shader, 64);
VDK_RECORD_OFFSET(RenderStateCache, vertex_declaration, 72);
VDK_RECORD_OFFSET(RenderStateCache, screen_drop_density, 84);
inline constexpr vdk::GuestPtr<RenderStateCache> kRenderStateCache{
    placed::kRenderStateCache.first};
static_assert(sizeof(RenderStateCache) <= placed::kRenderStateCache.size);

}  // namespace tavo::render::geometry
