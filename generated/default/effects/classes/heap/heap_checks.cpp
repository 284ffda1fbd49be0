// The heap's checking mode: the moving mode that shifts every live block on every allocation and
// free and poisons the free space, and the check of the heap's invariant.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <vdk/guest/guest.h>

#include "effects/classes/heap/heap_api.h"
#include "effects/classes/heap/heap_internal.h"

namespace tavo::effects::classes {

namespace {

// Only the exact text "1" turns the mode on; an unset variable or a value such as "true" or "01"
// leaves it off.
bool MovingFromEnvironment() {
  const char* value = std::getenv("TAVO_EFFECT_HEAP_MOVING");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

// The variable is read once, while statics are initialised, so later changes to the environment
// have no effect; SetEffectHeapMovingMode overrides the value.
bool g_moving = MovingFromEnvironment();
// The next move's direction: packed against the region's top, else against its start. Moves
// alternate, so that every block moves (by the total free space) on every step.
bool g_next_to_top = true;

// The format may use at most three unsigned 32-bit arguments; unused ones are ignored, and text
// past 159 characters is cut.
std::string Fault(const char* format, uint32_t a, uint32_t b = 0, uint32_t c = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// A stretch of the region taken from either table; block tells which table, and index is the place
// in it, kept for the messages after sorting mixes the two.
struct Run {
  uint32_t start;
  uint32_t size;
  bool block;
  uint32_t index;
};

// Writes the pattern byte by byte, high byte first, so a big-endian guest load reads
// kEffectHeapPoison whatever the host's byte order. A size of 0 writes nothing.
void Poison(uint32_t start, uint32_t size) {
  uint8_t* host = vdk::guest::HostOf(start);
  static constexpr uint8_t kPattern[4] = {
      static_cast<uint8_t>(kEffectHeapPoison >> 24), static_cast<uint8_t>(kEffectHeapPoison >> 16),
      static_cast<uint8_t>(kEffectHeapPoison >> 8), static_cast<uint8_t>(kEffectHeapPoison)};
  for (uint32_t k = 0; k + 4 <= size; k += 4) std::memcpy(host + k, kPattern, 4);
}

}  // namespace

// Moves nothing itself; the setting is next read at the end of an allocation or free.
void SetEffectHeapMovingMode(bool on) { g_moving = on; }
bool EffectHeapMovingMode() { return g_moving; }

std::string CheckEffectHeap() {
  const uint32_t block_count = *kEffectBlockCount;
  const uint32_t range_count = *kEffectFreeRangeCount;
  // Both counts are bounded before they size the vectors or drive the loops, so no read goes past
  // a table.
  if (block_count > kEffectBlockCapacity) return Fault("block count %u above 5000", block_count);
  if (range_count > kEffectFreeRangeCapacity)
    return Fault("free range count %u above 1000", range_count);
  if (*kEffectNextHandle == kNoEffectHandle) return Fault("next handle is 0", 0);
  std::vector<Run> runs;
  runs.reserve(block_count + range_count);
  std::vector<uint32_t> handles;
  handles.reserve(block_count);
  for (uint32_t i = 0; i < block_count; ++i) {
    const EffectBlockEntry& entry = kEffectBlockEntries[i];
    const uint32_t handle = entry.handle;
    const uint32_t block = entry.block;
    const uint32_t size = entry.size;
    if (handle == kNoEffectHandle) return Fault("block entry %u has handle 0", i);
    // Must come before the header is read, since the entry's address is used to reach it.
    if (!heap_detail::IsSoundBlock(block, size))
      return Fault("block entry %u: block %08X size %u is no sound run of the region", i, block,
                   size);
    const EffectBlockHeader& header = vdk::guest::At<EffectBlockHeader>(block);
    if (header.handle != handle || header.size != size)
      return Fault("block entry %u: the header at %08X does not hold handle %u and its size", i,
                   block, handle);
    handles.push_back(handle);
    runs.push_back({block, size, true, i});
  }
  std::sort(handles.begin(), handles.end());
  if (std::adjacent_find(handles.begin(), handles.end()) != handles.end())
    return Fault("a handle is registered twice", 0);
  for (uint32_t j = 0; j < range_count; ++j) {
    const EffectFreeRange& range = kEffectFreeRanges[j];
    const uint32_t start = range.start;
    const uint32_t end = range.end;
    const uint32_t size = range.size;
    // Testing end < start first keeps end - start from wrapping.
    if (end < start || size != end - start || !heap_detail::LiesInRegion(start, size) ||
        (start - kEffectHeapStart) % kEffectBlockAlign != 0)
      return Fault("free range %u [%08X, %08X) is no sound run of the region", j, start, end);
    // An allocation that uses up a range leaves its entry in the list with size 0: 16 data bytes
    // need a 32-byte block, which empties a 32-byte range. Such an entry covers no bytes and is
    // left out.
    if (size != 0) runs.push_back({start, size, false, j});
  }
  std::sort(runs.begin(), runs.end(),
            [](const Run& a, const Run& b) { return a.start < b.start; });
  // Everything below cursor is covered exactly once. After a run covering the region's first 32
  // bytes, a next run at offset 16 is an overlap, and one at offset 48 leaves bytes 32 to 47 in no
  // run.
  uint32_t cursor = kEffectHeapStart;
  for (const Run& run : runs) {
    if (run.start < cursor) {
      return Fault(run.block ? "block entry %u at %08X overlaps the run before it"
                             : "free range %u at %08X overlaps the run before it",
                   run.index, run.start);
    }
    if (run.start > cursor) return Fault("the bytes from %08X to %08X are in no run", cursor, run.start);
    cursor = run.start + run.size;
  }
  // Catches a gap after the last run, and the whole region when there are no runs.
  if (cursor != kEffectHeapEnd) return Fault("the bytes from %08X to the region end are in no run",
                                             cursor);
  return std::string();
}

namespace heap_detail {

// Slides the blocks, headers included, to one end and joins all free space into one range. Handles
// and registry positions stay the same; only each entry's address changes.
void MoveEveryEffectBlock() {
  // Only a heap whose invariant holds is moved; a broken one is left for the check to report.
  if (!CheckEffectHeap().empty()) return;
  const uint32_t count = *kEffectBlockCount;
  std::vector<uint32_t> order(count);
  for (uint32_t i = 0; i < count; ++i) order[i] = i;
  // Sorts indices rather than entries, so the registry keeps its order.
  std::sort(order.begin(), order.end(), [](uint32_t a, uint32_t b) {
    return kEffectBlockEntries[a].block < kEffectBlockEntries[b].block;
  });
  uint32_t free_start;
  if (g_next_to_top) {
    // Highest block first, so that each move goes up onto bytes no live block still needs.
    uint32_t cursor = kEffectHeapEnd;
    for (uint32_t k = count; k-- > 0;) {
      EffectBlockEntry& entry = kEffectBlockEntries[order[k]];
      const uint32_t size = entry.size;
      // Cannot pass below the region start, because the check proved that the blocks do not
      // overlap. Blocks of 32 and 48 bytes, the latter higher, end up 80 and 48 bytes below the
      // region end, leaving 1048496 bytes free.
      cursor -= size;
      const uint32_t block = entry.block;
      if (block != cursor)
        std::memmove(vdk::guest::HostOf(cursor), vdk::guest::HostOf(block), size);
      entry.block = cursor;
    }
    free_start = kEffectHeapStart;
    const uint32_t free_size = cursor - kEffectHeapStart;
    EffectFreeRange& range = kEffectFreeRanges[0];
    range.start = free_start;
    range.end = cursor;
    range.size = free_size;
    *kEffectFreeRangeCount = free_size == 0 ? 0 : 1;
    Poison(free_start, free_size);
  } else {
    // Lowest block first: each destination is at or below its source, so no block still waiting is
    // overwritten. memmove is needed because a shift shorter than the block overlaps itself.
    uint32_t cursor = kEffectHeapStart;
    for (uint32_t k = 0; k < count; ++k) {
      EffectBlockEntry& entry = kEffectBlockEntries[order[k]];
      const uint32_t size = entry.size;
      const uint32_t block = entry.block;
      if (block != cursor)
        std::memmove(vdk::guest::HostOf(cursor), vdk::guest::HostOf(block), size);
      entry.block = cursor;
      cursor += size;
    }
    free_start = cursor;
    const uint32_t free_size = kEffectHeapEnd - cursor;
    EffectFreeRange& range = kEffectFreeRanges[0];
    range.start = free_start;
    range.end = kEffectHeapEnd;
    range.size = free_size;
    *kEffectFreeRangeCount = free_size == 0 ? 0 : 1;
    Poison(free_start, free_size);
  }
  // Reached only after a completed move; the early return keeps the direction. Packing twice
  // towards the same end would leave the blocks where they were.
  g_next_to_top = !g_next_to_top;
}

}  // namespace heap_detail

}  // namespace tavo::effects::classes
