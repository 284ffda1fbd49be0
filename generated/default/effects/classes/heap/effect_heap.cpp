// The effect object heap: allocation (first fit, then best fit among the later ranges), handle
// lookup, freeing with the joining of neighbouring free ranges, compaction and reset.
//
// The tables live in guest memory and are data like any other: counts are walked only as far as
// their tables reach, a free range is used only when it lies inside the region, and a registered
// block that does not describe a sound run of the region is never copied or returned to the free
// list (compaction forgets it).
#include <cstddef>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdk/guest/pointer.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/guest_memory.h>

#include "effects/classes/heap/heap_api.h"
#include "effects/classes/heap/heap_internal.h"

namespace tavo::effects::classes {

namespace heap_detail {

uint32_t BoundedBlockCount() {
  const uint32_t count = *kEffectBlockCount;
  return count < kEffectBlockCapacity ? count : kEffectBlockCapacity;
}

uint32_t BoundedFreeRangeCount() {
  const uint32_t count = *kEffectFreeRangeCount;
  return count < kEffectFreeRangeCapacity ? count : kEffectFreeRangeCapacity;
}

}  // namespace heap_detail

namespace {

using heap_detail::BoundedBlockCount;
using heap_detail::BoundedFreeRangeCount;
using heap_detail::IsSoundBlock;
using heap_detail::LiesInRegion;

// The registry and the free list as host arrays of their big-endian entries (both tables lie in
// one ordinary run of guest memory).
EffectBlockEntry* Entries() { return &kEffectBlockEntries[0]; }
EffectFreeRange* Ranges() { return &kEffectFreeRanges[0]; }

// The block for a request of size data bytes: the header added, rounded up to 16. Only called
// with size <= kEffectObjectMaxSize, so it never wraps.
constexpr uint32_t BlockSizeFor(uint32_t size) { return (size + 31u) & ~15u; }
static_assert(BlockSizeFor(0) == 16 && BlockSizeFor(1) == 32 && BlockSizeFor(16) == 32);
static_assert(BlockSizeFor(kEffectObjectMaxSize) == kEffectHeapSize);

// A free range that can hold need bytes: its size is large enough and the run its start and size
// give lies inside the region, on the 16-byte grid.
bool Fits(const EffectFreeRange& range, uint32_t need) {
  const uint32_t start = range.start;
  const uint32_t size = range.size;
  return size >= need && LiesInRegion(start, size) &&
         (start - kEffectHeapStart) % kEffectBlockAlign == 0;
}

// The first fitting range, then the one with the strictly smallest slack after it (the earlier of
// two equal ones); -1 when none fits.
int32_t BestFit(uint32_t need) {
  const EffectFreeRange* ranges = Ranges();
  const uint32_t count = BoundedFreeRangeCount();
  uint32_t first = 0;
  while (first < count && !Fits(ranges[first], need)) ++first;
  if (first == count) return -1;
  uint32_t best = first;
  uint32_t best_slack = ranges[first].size - need;
  for (uint32_t j = first + 1; j < count; ++j) {
    if (!Fits(ranges[j], need)) continue;
    const uint32_t slack = ranges[j].size - need;
    if (slack < best_slack) {
      best = j;
      best_slack = slack;
    }
  }
  return static_cast<int32_t>(best);
}

// The registry index of handle's entry (first match), or -1 (always for handle 0). The scan
// compares the stored words with the handle put in guest byte order once, so the loop itself
// swaps no bytes.
int32_t FindEntry(uint32_t handle) {
  if (handle == kNoEffectHandle) return -1;
  const uint32_t key = vdk::mem::ByteSwap(handle);
  const unsigned char* at = reinterpret_cast<const unsigned char*>(Entries());
  const uint32_t count = BoundedBlockCount();
  for (uint32_t i = 0; i < count; ++i, at += sizeof(EffectBlockEntry)) {
    uint32_t stored;
    std::memcpy(&stored, at + offsetof(EffectBlockEntry, handle), sizeof stored);
    if (stored == key) return static_cast<int32_t>(i);
  }
  return -1;
}

// Moves entries after index down one place; the placement marks stay where they are.
void RemoveEntry(uint32_t index, uint32_t count) {
  EffectBlockEntry* entries = Entries();
  for (uint32_t k = index; k + 1 < count; ++k) {
    entries[k].handle = entries[k + 1].handle;
    entries[k].size = entries[k + 1].size;
    entries[k].block = entries[k + 1].block;
  }
  *kEffectBlockCount = count - 1;
}

void RemoveRange(uint32_t index, uint32_t count) {
  EffectFreeRange* ranges = Ranges();
  for (uint32_t k = index; k + 1 < count; ++k) ranges[k] = ranges[k + 1];
  *kEffectFreeRangeCount = count - 1;
}

void SetWholeRegionFree() {
  EffectFreeRange& range = Ranges()[0];
  range.start = kEffectHeapStart;
  range.end = kEffectHeapEnd;
  range.size = kEffectHeapSize;
}

// The allocation itself; the moving mode runs after it.
uint32_t AllocateBlock(uint32_t size) {
  if (*kEffectBlockCount >= kEffectBlockCapacity) return 0;
  // A request the region can never hold is refused before rounding, so the rounding never wraps.
  if (size > kEffectObjectMaxSize) return 0;
  const uint32_t need = BlockSizeFor(size);
  int32_t best = BestFit(need);
  if (best < 0) {
    if (BoundedFreeRangeCount() <= 1) return 0;  // compacting cannot make room
    CompactEffectHeap();
    best = BestFit(need);
    if (best < 0) return 0;
  }
  EffectFreeRange& range = Ranges()[best];
  const uint32_t block = range.start;
  const uint32_t index = *kEffectBlockCount;
  EffectBlockEntry& entry = Entries()[index];
  entry.block = block;
  vdk::crt::Memset(block, 0, need);
  // Handle 0 means "no object": a counter that wrapped (or was never reset) skips it.
  uint32_t handle = *kEffectNextHandle;
  if (handle == kNoEffectHandle) handle = 1;
  entry.handle = handle;
  entry.size = need;
  *kEffectBlockCount = index + 1;
  EffectBlockHeader& header = vdk::guest::At<EffectBlockHeader>(block);
  header.handle = handle;
  header.size = need;
  const uint32_t next = handle + 1;
  *kEffectNextHandle = next == kNoEffectHandle ? 1 : next;
  range.start = block + need;
  range.size = range.size - need;
  return handle;
}

// Freeing itself; the moving mode runs after it.
void ReleaseBlock(uint32_t handle) {
  const int32_t found = FindEntry(handle);
  if (found < 0) return;
  const uint32_t index = static_cast<uint32_t>(found);
  const EffectBlockEntry& entry = Entries()[index];
  const uint32_t start = entry.block;
  const uint32_t size = entry.size;
  if (!IsSoundBlock(start, size)) {
    // An entry that names no sound run of the region is forgotten; its bytes stay where they are.
    RemoveEntry(index, BoundedBlockCount());
    return;
  }
  const uint32_t end = start + size;
  EffectFreeRange* ranges = Ranges();
  uint32_t free_count = BoundedFreeRangeCount();
  int32_t successor = -1;
  int32_t predecessor = -1;
  for (uint32_t j = 0; j < free_count; ++j) {
    if (ranges[j].start == end) {
      successor = static_cast<int32_t>(j);
    } else if (ranges[j].end == start) {
      predecessor = static_cast<int32_t>(j);
    }
  }
  bool appended = false;
  if (successor >= 0 && predecessor >= 0) {
    EffectFreeRange& low = ranges[predecessor];
    const uint32_t high_end = ranges[successor].end;
    low.end = high_end;
    low.size = high_end - low.start;
    RemoveRange(static_cast<uint32_t>(successor), free_count);
  } else if (successor >= 0) {
    EffectFreeRange& high = ranges[successor];
    high.start = start;
    high.size = high.size + size;
  } else if (predecessor >= 0) {
    EffectFreeRange& low = ranges[predecessor];
    low.end = end;
    low.size = low.size + size;
  } else if (free_count < kEffectFreeRangeCapacity) {
    EffectFreeRange& added = ranges[free_count];
    added.start = start;
    added.end = end;
    added.size = size;
    free_count += 1;
    *kEffectFreeRangeCount = free_count;
    appended = true;
  } else {
    // A list already full (its count stored as 1000 or more) has no place for the range: the
    // compaction below reclaims the block instead.
    appended = true;
  }
  RemoveEntry(index, BoundedBlockCount());
  if (appended && free_count >= kEffectFreeRangeCapacity) CompactEffectHeap();
}

}  // namespace

uint32_t AllocEffectObject(uint32_t size) {
  vdk::guest::Enter(kAllocEffectObject);
  const uint32_t handle = AllocateBlock(size);
  if (EffectHeapMovingMode()) heap_detail::MoveEveryEffectBlock();
  return handle;
}
VDK_GUEST_FUNCTION(kAllocEffectObject, AllocEffectObject);

uint32_t ResolveEffectHandle(uint32_t handle) {
  vdk::guest::Enter(kResolveEffectHandle);
  // Handle 0 names no object, whatever the registry holds; a matching entry that names no sound
  // block gives no address either, so every address handed out lies in the region.
  const int32_t found = FindEntry(handle);
  if (found < 0) return 0;
  const EffectBlockEntry& entry = Entries()[found];
  const uint32_t block = entry.block;
  return IsSoundBlock(block, entry.size) ? block + kEffectBlockHeaderSize : 0;
}
VDK_GUEST_FUNCTION(kResolveEffectHandle, ResolveEffectHandle);

uint32_t EffectObjectDataSize(uint32_t handle) {
  const int32_t found = FindEntry(handle);
  if (found < 0) return 0;
  const EffectBlockEntry& entry = Entries()[found];
  const uint32_t size = entry.size;
  if (!IsSoundBlock(entry.block, size)) return 0;
  return size - kEffectBlockHeaderSize;
}

uint32_t EffectHandleOfObject(uint32_t object) {
  if (object < kEffectHeapStart + kEffectBlockHeaderSize || object >= kEffectHeapEnd) return 0;
  const vdk::GuestPtr<EffectBlockHeader> header{object - kEffectBlockHeaderSize};
  const uint32_t handle = header->handle;
  const int32_t found = FindEntry(handle);
  if (found < 0 || Entries()[found].block + kEffectBlockHeaderSize != object) return 0;
  return handle;
}

void FreeEffectObject(uint32_t handle) {
  vdk::guest::Enter(kFreeEffectObject);
  ReleaseBlock(handle);
  if (EffectHeapMovingMode()) heap_detail::MoveEveryEffectBlock();
}
VDK_GUEST_FUNCTION(kFreeEffectObject, FreeEffectObject);

void CompactEffectHeap() {
  vdk::guest::Enter(kCompactEffectHeap);
  EffectFreeRange& top = Ranges()[0];
  SetWholeRegionFree();
  EffectBlockEntry* entries = Entries();
  const uint32_t count = BoundedBlockCount();
  for (uint32_t i = 0; i < count; ++i) entries[i].placed = 0;
  // A block that cannot be placed soundly (outside the region, a bad size, below the cursor or
  // past the region's end once placed) is marked dropped and forgotten after the pass.
  constexpr uint32_t kDropped = 2;
  bool dropped = false;
  uint32_t cursor = kEffectHeapStart;
  for (;;) {
    uint32_t lowest = kEffectHeapEnd + 1;
    int32_t found = -1;
    for (uint32_t i = 0; i < count; ++i) {
      if (entries[i].placed != 0) continue;
      const uint32_t block = entries[i].block;
      if (block < lowest) {
        lowest = block;
        found = static_cast<int32_t>(i);
      }
    }
    if (found < 0) break;
    EffectBlockEntry& entry = entries[found];
    const uint32_t size = entry.size;
    if (!IsSoundBlock(lowest, size) || lowest < cursor || size > kEffectHeapEnd - cursor) {
      entry.placed = kDropped;
      dropped = true;
      continue;
    }
    if (lowest != cursor) CopyWordsForward(cursor, lowest, size);
    entry.block = cursor;
    entry.placed = 1;
    cursor += size;
    top.start = cursor;
  }
  // Blocks above the region's end are never found by the scan: they are forgotten as well.
  for (uint32_t i = 0; i < count; ++i) {
    if (entries[i].placed == 0) {
      entries[i].placed = kDropped;
      dropped = true;
    }
  }
  if (dropped) {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i) {
      if (entries[i].placed == kDropped) continue;
      if (kept != i) entries[kept] = entries[i];
      ++kept;
    }
    *kEffectBlockCount = kept;
  }
  const uint32_t free_size = kEffectHeapEnd - top.start;
  top.size = free_size;
  *kEffectFreeRangeCount = free_size == 0 ? 0 : 1;
}
VDK_GUEST_FUNCTION(kCompactEffectHeap, CompactEffectHeap);

void ResetEffectHeap() {
  vdk::guest::Enter(kResetEffectHeap);
  *kEffectBlockCount = 0;
  *kEffectNextHandle = 1;
  SetWholeRegionFree();
  *kEffectFreeRangeCount = 1;
}
VDK_GUEST_FUNCTION(kResetEffectHeap, ResetEffectHeap);

void CopyWordsForward(uint32_t destination, uint32_t source, uint32_t bytes) {
  vdk::guest::Enter(kCopyWordsForward);
  const uint32_t words = bytes / 4;
  const uint32_t length = words * 4;
  // Inside the heap's area (tables and region: one ordinary run of guest memory) an ascending copy
  // equals a byte move unless the destination lies above an overlapping source.
  const bool in_area = [&] {
    constexpr uint32_t kAreaStart = kEffectFreeRangesAddress;
    constexpr uint32_t kAreaEnd = kEffectHeapEnd;
    auto inside = [](uint32_t address, uint32_t size) {
      return address >= kAreaStart && address <= kAreaEnd && size <= kAreaEnd - address;
    };
    return inside(destination, length) && inside(source, length);
  }();
  if (in_area && (destination <= source || destination - source >= length)) {
    std::memmove(vdk::guest::HostOf(destination), vdk::guest::HostOf(source), length);
    return;
  }
  uint8_t* base = vdk::guest::Base();
  // Elsewhere both runs must be guest memory that exists (a range that leaves the 32-bit space or
  // reaches an uncommitted page copies nothing).
  if (!in_area && (!vdk::memory::IsGuestRangeCommitted(base, destination, length) ||
                   !vdk::memory::IsGuestRangeCommitted(base, source, length))) {
    return;
  }
  for (uint32_t k = 0; k < words; ++k) {
    vdk::mem::Store32(base, destination + 4 * k, vdk::mem::Load32(base, source + 4 * k));
  }
}
VDK_GUEST_FUNCTION(kCopyWordsForward, CopyWordsForward);

}  // namespace tavo::effects::classes
