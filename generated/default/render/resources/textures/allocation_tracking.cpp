// The render allocation list's append, its releases by channel and the snapshot sizes counted over
// it.
#include "render/resources/texture_lookup_api.h"

#include <algorithm>
#include <cstdint>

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

// Whether entry i may be written without losing a tracked record: it is free or holds none.
bool HoldsNoRecord(uint32_t i) {
  return IsFree(i) || kRenderAllocationResources[static_cast<int32_t>(i)] == 0;
}

// The first entry holding no record, searched from first to the last entry and then from the
// first; kRenderAllocationEntries when every entry holds one.
uint32_t FirstWithoutRecord(uint32_t first) {
  for (uint32_t n = 0; n < kRenderAllocationEntries; ++n) {
    const uint32_t i = (first + n) % kRenderAllocationEntries;
    if (HoldsNoRecord(i)) return i;
  }
  return kRenderAllocationEntries;
}

// The 32-bit pixels of the live entries' texture records: the first level only, or every level
// of the record's mip count (each level half the one before, at least one pixel a side).
uint32_t CountListedPixelBytes(bool every_level) {
  uint64_t total = 0;
  for (uint32_t i = 0; i < kRenderAllocationEntries; ++i) {
    const uint32_t record = kRenderAllocationResources[static_cast<int32_t>(i)];
    if (IsFree(i) || record == 0) continue;
    const vdk::GuestPtr<TextureRecord> texture(record);
    uint64_t width = texture->width;
    uint64_t height = texture->height;
    // A mip count above 16 halves a 16-bit side to one pixel long before it ends.
    const uint32_t levels = every_level ? std::clamp<uint32_t>(texture->level_count, 1, 16) : 1;
    for (uint32_t level = 0; level < levels; ++level) {
      total += width * height * 4;
      width = std::max<uint64_t>(width / 2, 1);
      height = std::max<uint64_t>(height / 2, 1);
    }
  }
  return static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
}

}  // namespace

uint32_t CountSnapshotSize() {
  vdk::guest::Enter<"CountSnapshotSize">();
  return CountListedPixelBytes(false);
}

uint32_t CountSnapshotSizeB() {
  vdk::guest::Enter<"CountSnapshotSizeB">();
  return CountListedPixelBytes(true);
}

void TrackRenderAllocation(uint32_t record) {
  vdk::guest::Enter<"TrackRenderAllocation">();
  // A fill index from a restored snapshot may lie anywhere: it is kept inside the list.
  uint32_t i = kRenderObjectWords->allocation_fill_index;
  if (i > kLastEntry) i = kLastEntry;
  // The index names a free entry unless the list is full or the index was restored onto a used
  // one: then the next entry after it that holds no record is taken, else the first one. A list
  // whose every entry holds a record keeps them (each is still unloaded and freed with its
  // channel) and refuses the new one.
  if (!HoldsNoRecord(i)) {
    const uint32_t found = FirstWithoutRecord(i + 1);
    if (found == kRenderAllocationEntries) {
      ReportTextureProblem(TexturePtr(record), kTextureProblemListFull, "render allocation list full");
      return;
    }
    i = found;
  }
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

void FreeNonPersistentAllocations() {
  vdk::guest::Enter<"FreeNonPersistentAllocations">();
  for (uint32_t i = 0; i < kRenderAllocationEntries; ++i) {
    if (kRenderAllocationChannels[static_cast<int32_t>(i)] == 0) continue;
    kRenderAllocationChannels[static_cast<int32_t>(i)] = kFreeAllocationMarker;
    kRenderAllocationResources[static_cast<int32_t>(i)] = 0;
  }
}

}  // namespace tavo::render::resources
