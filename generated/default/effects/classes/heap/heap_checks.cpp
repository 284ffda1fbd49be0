// The heap's checking mode: the moving mode that shifts every live block on every allocation and
// free and poisons the free space, and the check of the heap's invariant.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <vdk/guest/guest.h>

#include "effects/classes/heap/heap_api.h"
#include "effects/classes/heap/heap_internal.h"

namespace tavo::effects::classes {

namespace {

bool MovingFromEnvironment() {
  const char* value = std::getenv("TAVO_EFFECT_HEAP_MOVING");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

bool g_moving = MovingFromEnvironment();
// Counts the moves; it picks each move's layout, so that layouts seldom repeat.
uint32_t g_move_serial = 0;
// Each block's address after the last move and after the one before it (by handle): a move puts
// no block back at either, so an address kept across an allocation and a free is caught too.
std::vector<std::pair<uint32_t, uint32_t>> g_after_last_move;
std::vector<std::pair<uint32_t, uint32_t>> g_after_move_before;

std::string Fault(const char* format, uint32_t a, uint32_t b = 0, uint32_t c = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

struct Run {
  uint32_t start;
  uint32_t size;
  bool block;
  uint32_t index;
};

void Poison(uint32_t start, uint32_t size) {
  uint8_t* host = vdk::guest::HostOf(start);
  static constexpr uint8_t kPattern[4] = {
      static_cast<uint8_t>(kEffectHeapPoison >> 24), static_cast<uint8_t>(kEffectHeapPoison >> 16),
      static_cast<uint8_t>(kEffectHeapPoison >> 8), static_cast<uint8_t>(kEffectHeapPoison)};
  for (uint32_t k = 0; k + 4 <= size; k += 4) std::memcpy(host + k, kPattern, 4);
}

}  // namespace

void SetEffectHeapMovingMode(bool on) { g_moving = on; }
bool EffectHeapMovingMode() { return g_moving; }

std::string CheckEffectHeap() {
  const uint32_t block_count = *kEffectBlockCount;
  const uint32_t range_count = *kEffectFreeRangeCount;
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
    if (end < start || size != end - start || !heap_detail::LiesInRegion(start, size) ||
        (start - kEffectHeapStart) % kEffectBlockAlign != 0)
      return Fault("free range %u [%08X, %08X) is no sound run of the region", j, start, end);
    if (size != 0) runs.push_back({start, size, false, j});
  }
  std::sort(runs.begin(), runs.end(),
            [](const Run& a, const Run& b) { return a.start < b.start; });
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
  if (cursor != kEffectHeapEnd) return Fault("the bytes from %08X to the region end are in no run",
                                             cursor);
  return std::string();
}

namespace heap_detail {

void MoveEveryEffectBlock() {
  // Only a heap whose invariant holds is moved; a broken one is left for the check to report.
  if (!CheckEffectHeap().empty()) return;
  const uint32_t count = *kEffectBlockCount;
  std::vector<uint32_t> order(count);
  for (uint32_t i = 0; i < count; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [](uint32_t a, uint32_t b) {
    return kEffectBlockEntries[a].block < kEffectBlockEntries[b].block;
  });
  // The blocks are packed end to end in address order, starting offset bytes above the region
  // start; prefix[k] is the packed offset of the k-th block in that order.
  std::vector<uint32_t> prefix(count);
  uint32_t used = 0;
  for (uint32_t k = 0; k < count; ++k) {
    prefix[k] = used;
    used += kEffectBlockEntries[order[k]].size;
  }
  const uint32_t free_size = kEffectHeapSize - used;
  const uint32_t slots = free_size / kEffectBlockAlign + 1;  // the offsets 0, 16 .. free_size
  // The offsets that would leave a block at its present address or at one it had after either of
  // the last two moves.
  auto earlier = [](const std::vector<std::pair<uint32_t, uint32_t>>& table, uint32_t handle) {
    auto it = std::lower_bound(table.begin(), table.end(), std::make_pair(handle, 0u));
    return it != table.end() && it->first == handle ? it->second : 0u;
  };
  std::vector<uint32_t> barred;
  barred.reserve(3 * count);
  for (uint32_t k = 0; k < count; ++k) {
    const EffectBlockEntry& entry = kEffectBlockEntries[order[k]];
    const uint32_t handle = entry.handle;
    for (uint32_t address : {static_cast<uint32_t>(entry.block), earlier(g_after_last_move, handle),
                             earlier(g_after_move_before, handle)}) {
      const uint32_t low = kEffectHeapStart + prefix[k];
      if (address < low || address - low > free_size) continue;
      barred.push_back((address - low) / kEffectBlockAlign);
    }
  }
  std::sort(barred.begin(), barred.end());
  // A stride near the golden ratio of the slots spreads successive layouts over the region; the
  // first offset from there that no block bars (one exists unless the free space is tiny).
  ++g_move_serial;
  const uint64_t stride = ((static_cast<uint64_t>(slots) * 0x9E3779B9ull) >> 32) | 1u;
  uint32_t slot = static_cast<uint32_t>(stride * g_move_serial % slots);
  for (uint32_t tries = 0; tries < slots; ++tries) {
    if (!std::binary_search(barred.begin(), barred.end(), slot)) break;
    slot = slot + 1 == slots ? 0 : slot + 1;
  }
  const uint32_t offset = slot * kEffectBlockAlign;
  // Packed against the region start first (each block moves down, lowest first), then the packed
  // run slides up by offset in one move.
  uint32_t cursor = kEffectHeapStart;
  for (uint32_t k = 0; k < count; ++k) {
    EffectBlockEntry& entry = kEffectBlockEntries[order[k]];
    const uint32_t size = entry.size;
    const uint32_t block = entry.block;
    if (block != cursor) {
      std::memmove(vdk::guest::HostOf(cursor), vdk::guest::HostOf(block), size);
    }
    cursor += size;
  }
  if (offset != 0 && used != 0) {
    std::memmove(vdk::guest::HostOf(kEffectHeapStart + offset),
                 vdk::guest::HostOf(kEffectHeapStart), used);
  }
  std::vector<std::pair<uint32_t, uint32_t>> now;
  now.reserve(count);
  for (uint32_t k = 0; k < count; ++k) {
    EffectBlockEntry& entry = kEffectBlockEntries[order[k]];
    const uint32_t block = kEffectHeapStart + offset + prefix[k];
    entry.block = block;
    now.emplace_back(entry.handle, block);
  }
  std::sort(now.begin(), now.end());
  g_after_move_before = std::move(g_after_last_move);
  g_after_last_move = std::move(now);
  // The free space: below the blocks and above them (one range when no block is live), poisoned.
  const uint32_t below_start = kEffectHeapStart;
  const uint32_t below_end = count == 0 ? kEffectHeapEnd : kEffectHeapStart + offset;
  const uint32_t above_start = count == 0 ? kEffectHeapEnd : kEffectHeapStart + offset + used;
  uint32_t ranges = 0;
  const std::pair<uint32_t, uint32_t> free_runs[] = {{above_start, kEffectHeapEnd},
                                                     {below_start, below_end}};
  for (const auto& [start, end] : free_runs) {
    if (end == start) continue;
    EffectFreeRange& range = kEffectFreeRanges[ranges++];
    range.start = start;
    range.end = end;
    range.size = end - start;
    Poison(start, end - start);
  }
  *kEffectFreeRangeCount = ranges;
}

}  // namespace heap_detail

}  // namespace tavo::effects::classes
