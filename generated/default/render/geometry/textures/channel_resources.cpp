// The allocation list's upkeep when a memory channel's memory goes away: the GPU objects of its
// recorded textures are forgotten and its pools (both sets) reset; and the kept textures, taken
// out of the list so that their channel's release leaves them alone.
#include <string>

#include <vdk/guest/guest.h>

#include "render/geometry/geometry_api.h"
#include "render/geometry/textures/texture_pack_records.h"
#include "render/resources/allocation_list_records.h"
#include "render/resources/device_objects_records.h"
#include "render/resources/resources_records.h"

namespace tavo::render::geometry {

namespace {

using resources::kFreeAllocationMarker;
using resources::kRenderAllocationEntries;
using resources::kRenderAllocationList;
using TexturePtr = vdk::GuestPtr<resources::TextureRecord>;

// Channels 0 and 1 (pair 0) are never given up.
constexpr uint32_t kFirstReleasableChannel = 2;

void DropGpuObject(uint32_t record) {
  const TexturePtr texture(record);
  texture->texture = 0;
  texture->loaded = 0;
}

}  // namespace

void ClearWordAt(uint32_t p) {
  vdk::guest::Enter<"ClearWordAt">();
  vdk::guest::At<vdk::be_u32>(p) = 0;
}

void DropAllResourceGpuObjects() {
  vdk::guest::Enter<"DropAllResourceGpuObjects">();
  resources::RenderAllocationList& list = *kRenderAllocationList;
  for (uint32_t i = 0; i < kRenderAllocationEntries; ++i) {
    if (list.channels[i] != kFreeAllocationMarker && list.resources[i] != 0)
      DropGpuObject(list.resources[i]);
  }
  ResetChannelPool(0);
  ResetTexturePool(0);
}

void DropChannelResourceGpuObjects(uint32_t channel) {
  vdk::guest::Enter<"DropChannelResourceGpuObjects">();
  if (channel < kFirstReleasableChannel) return;
  resources::RenderAllocationList& list = *kRenderAllocationList;
  for (uint32_t i = 0; i < kRenderAllocationEntries; ++i) {
    if (list.channels[i] == channel && list.resources[i] != 0) DropGpuObject(list.resources[i]);
  }
  ResetChannelPool(channel / 2);
  ResetTexturePool(channel / 2);
}

void DetachKeptTextures() {
  vdk::guest::Enter<"DetachKeptTextures">();
  KeptTextureNames& kept = *kKeptTextureNames;
  const uint32_t count = kept.count < kKeptNameSlots ? kept.count.get() : kKeptNameSlots;
  resources::RenderAllocationList& list = *kRenderAllocationList;
  for (uint32_t s = 0; s < count; ++s) {
    // A slot without its terminator is compared over the whole slot.
    const std::string name =
        vdk::guest::ReadString(vdk::guest::AddressOf(&kept.names[s][0]), kKeptNameBytes);
    for (uint32_t i = 0; i < kRenderAllocationEntries; ++i) {
      if (list.channels[i] == kFreeAllocationMarker || list.resources[i] == 0) continue;
      const TexturePtr texture(list.resources[i]);
      const std::string other = vdk::guest::ReadString(vdk::guest::AddressOf(&texture->name[0]),
                                                       static_cast<uint32_t>(name.size()) + 1);
      if (other == name) list.resources[i] = 0;
    }
  }
  kept.count = 0;
}

}  // namespace tavo::render::geometry
