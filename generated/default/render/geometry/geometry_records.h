// The render-state caches: the last values the renderer set on the device, so that a routine
// calls the device only when the value it wants differs.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::render::geometry {

// Render states, one word each. Only the entries read outside the state code are named.
struct RenderStateCache {
  vdk::Pad<60> unused_0;
  vdk::be_u32 depth_enable;
  vdk::be_u32 vertex_shader;
  vdk::be_u32 pixel_shader;
  vdk::Pad<8> unused_72;
};
VDK_RECORD_SIZE(RenderStateCache, 80);
VDK_RECORD_OFFSET(RenderStateCache, depth_enable, 60);
VDK_RECORD_OFFSET(RenderStateCache, vertex_shader, 64);
VDK_RECORD_OFFSET(RenderStateCache, pixel_shader, 68);

// One sampler stage: its sampler states, then the texture bound.
struct TextureStageEntry {
  vdk::Pad<32> unused_0;
  vdk::be_u32 texture;
};
VDK_RECORD_SIZE(TextureStageEntry, 36);

inline constexpr uint32_t kTextureStageCount = 8;
struct TextureStageCache {
  TextureStageEntry stage[kTextureStageCount];
};
VDK_RECORD_SIZE(TextureStageCache, 288);

// Not placed by the console image's known data: placed by this port (placed_globals.h).
inline constexpr vdk::GuestPtr<RenderStateCache> kRenderStateCache{placed::kRenderStateCache.first};
static_assert(sizeof(RenderStateCache) <= placed::kRenderStateCache.size);
inline constexpr vdk::GuestPtr<TextureStageCache> kTextureStageCache{
    placed::kTextureStageCache.first};
static_assert(sizeof(TextureStageCache) <= placed::kTextureStageCache.size);

}  // namespace tavo::render::geometry
