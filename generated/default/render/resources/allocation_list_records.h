// The render allocation list: the textures the renderer has made, each with the memory channel it
// was made under, so that a channel's textures can be released together.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::render::resources {

inline constexpr uint32_t kRenderAllocationEntries = 1024;
// The channel word of a free entry.
inline constexpr uint32_t kFreeAllocationMarker = 0xC0DE0005;

// 1024 (channel, resource) entries in two parallel arrays: an entry in use holds the render
// memory channel current when it was written and its TextureRecord.
struct RenderAllocationList {
  vdk::be_u32 channels[kRenderAllocationEntries];
  vdk::Pad<32> unused_1000;
  vdk::be_u32 resources[kRenderAllocationEntries];
};
VDK_RECORD_SIZE(RenderAllocationList, 0x2020);
VDK_RECORD_OFFSET(RenderAllocationList, resources, 0x1020);
inline constexpr vdk::GuestPtr<RenderAllocationList> kRenderAllocationList{0x82C3C400};

}  // namespace tavo::render::resources
