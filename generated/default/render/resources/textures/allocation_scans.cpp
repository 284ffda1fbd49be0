// Scans of the render allocation list: the lookup of a record's entry, the largest work buffer the
// listed textures need, their sizes restored and the texture memory sums; and the texture problem
// report.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "render/resources/allocation_list_records.h"
#include "render/resources/device_objects_records.h"
#include "render/resources/texture_lookup_api.h"

namespace tavo::render::resources {

namespace {

// The entry's channel and record, read together.
struct Entry {
  uint32_t channel;
  uint32_t record;
  bool InUse() const { return channel != kFreeAllocationMarker && record != 0; }
};

Entry EntryAt(uint32_t i) {
  const RenderAllocationList& list = *kRenderAllocationList;
  return {list.channels[i], list.resources[i]};
}

// Calls visit(record) for every entry in use with a record whose channel passes wanted, in index
// order.
template <typename Wanted, typename Visit>
void ForEachListed(Wanted wanted, Visit visit) {
  for (uint32_t i = 0; i < kRenderAllocationEntries; ++i) {
    const Entry entry = EntryAt(i);
    if (entry.InUse() && wanted(entry.channel)) visit(TexturePtr(entry.record));
  }
}

constexpr auto kEveryChannel = [](uint32_t) { return true; };

auto OnlyChannel(uint32_t channel) {
  const uint32_t wanted = channel & 0xFF;
  return [wanted](uint32_t c) { return c == wanted; };
}

// 6 bytes a texel of the full size. The product is kept in 64 bits and capped at the largest
// signed word, so a hostile size asks for a buffer no allocation meets instead of a small one.
int32_t WorkBufferSize(TexturePtr record) {
  const int64_t size = int64_t{6} * record->full_width * record->full_height;
  return static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
}

template <typename Wanted>
uint32_t LargestWorkBuffer(Wanted wanted) {
  int32_t largest = 0;
  ForEachListed(wanted, [&](TexturePtr record) { largest = std::max(largest, WorkBufferSize(record)); });
  return static_cast<uint32_t>(largest);
}

template <typename Wanted>
uint32_t SumTextureMemory(Wanted wanted) {
  uint32_t total = 0;
  ForEachListed(wanted, [&](TexturePtr record) { total += TextureMemorySize(record, record->format); });
  return total;
}

// The texel size TextureMemorySize counts by format code (2 for 888 and 8888 as well); 0 for a
// code it does not know.
uint32_t CountedBytesPerTexel(uint32_t format) {
  switch (format) {
    case 8:
      return 1;
    case 565:
    case 888:
    case 1555:
    case 4444:
    case 8888:
      return 2;
    default:
      return 0;
  }
}

}  // namespace

uint32_t FindTrackedResourceIndex(uint32_t resource) {
  vdk::guest::Enter<"FindTrackedResourceIndex">();
  for (uint32_t i = 0; i < kRenderAllocationEntries; ++i) {
    const Entry entry = EntryAt(i);
    if (entry.channel != kFreeAllocationMarker && entry.record == resource) return i;
  }
  return kRenderAllocationEntries;
}

uint32_t GetTrackedTextureHandle(uint32_t index) {
  vdk::guest::Enter<"GetTrackedTextureHandle">();
  // An index past the list, or an entry without a record, has no texture.
  if (index >= kRenderAllocationEntries) return 0;
  const Entry entry = EntryAt(index);
  if (entry.record == 0) return 0;
  return TexturePtr(entry.record)->texture;
}

uint32_t LargestTextureBufferSize() {
  vdk::guest::Enter<"LargestTextureBufferSize">();
  return LargestWorkBuffer(kEveryChannel);
}

uint32_t LargestChannelTextureBufferSize(uint32_t channel) {
  vdk::guest::Enter<"LargestChannelTextureBufferSize">();
  return LargestWorkBuffer(OnlyChannel(channel));
}

void RestoreTextureSizes() {
  vdk::guest::Enter<"RestoreTextureSizes">();
  ForEachListed(kEveryChannel, [](TexturePtr record) {
    record->height = record->full_height;
    record->width = record->full_width;
  });
}

uint32_t TextureMemorySize(TexturePtr record, uint32_t format) {
  vdk::guest::Enter<"TextureMemorySize">();
  const uint32_t bytes = CountedBytesPerTexel(format);
  if (bytes == 0) ReportTextureProblem(record, 0, "unknown texture format");
  // The mip chain of one level at most: the first level's texels, or nothing without levels.
  if (record->level_count == 0) return 0;
  return bytes * record->width * record->height;
}

uint32_t TotalTextureMemory() {
  vdk::guest::Enter<"TotalTextureMemory">();
  return SumTextureMemory(kEveryChannel);
}

uint32_t ChannelTextureMemory(uint32_t channel) {
  vdk::guest::Enter<"ChannelTextureMemory">();
  return SumTextureMemory(OnlyChannel(channel));
}

void ReportTextureProblem(TexturePtr /*record*/, uint32_t /*code*/, std::string_view /*message*/) {
  vdk::guest::Enter<"ReportTextureProblem">();
  // The line of the code, the message and the record's name goes to the error facility's print
  // hook, which prints nothing in this build.
}

}  // namespace tavo::render::resources
