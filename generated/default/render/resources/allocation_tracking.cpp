// The render allocation list's append and its release by channel.
#include "render/resources/texture_lookup_api.h"

#include "render/resources/device_objects_records.h"
#include "resource/level/level_records.h"

namespace tavo::render::resources {

namespace {

using resource::level::kRenderAllocationChannels;
using resource::level::kRenderAllocationResources;

constexpr uint32_t kLastEntry = kRenderAllocationEntries - 1;

bool IsFree(uint32_t i) {
  return kRenderAllocationChannels[static_cast<int32_t>(i)] == kFreeAllocationMarker;
}

// The first free entry from first to the last one; the last one when none is.
uint32_t FirstFreeFrom(uint32_t first) {
  for (uint32_t i = first; i < kLastEntry; ++i) {
    if (IsFree(i)) return i;
  }
  return kLastEntry;
}

}  // namespace

void TrackRenderAllocation(uint32_t record) {
  vdk::guest::Enter<"TrackRenderAllocation">();
  // A fill index from a restored snapshot may lie anywhere: it is kept inside the list.
  uint32_t i = kRenderObjectWords->allocation_fill_index;
  if (i > kLastEntry) i = kLastEntry;
  kRenderAllocationChannels[static_cast<int32_t>(i)] = *kCurrentRenderChannel;
  kRenderAllocationResources[static_cast<int32_t>(i)] = record;
  const uint32_t candidate = i < kLastEntry ? FirstFreeFrom(i + 1) : kLastEntry;
  kRenderObjectWords->allocation_fill_index = candidate < kLastEntry ? candidate : FirstFreeFrom(0);
}

void FreeChannelAllocations(uint32_t channel) {
  vdk::guest::Enter<"FreeChannelAllocations">();
  const uint32_t wanted = channel & 0xFF;
  for (uint32_t i = 0; i < kRenderAllocationEntries; ++i) {
    if (kRenderAllocationChannels[static_cast<int32_t>(i)] != wanted) continue;
    kRenderAllocationChannels[static_cast<int32_t>(i)] = kFreeAllocationMarker;
    kRenderAllocationResources[static_cast<int32_t>(i)] = 0;
  }
}

}  // namespace tavo::render::resources
