// Where the level data lies in the main heap's arena. The game-data file, the level snapshot and
// the level file are memory images: they hold absolute guest addresses into their own blocks,
// into the level's memory channels and into the image, used as they are. So the blocks of slots
// 0 to 3 and 102 on, and memory channels 2 to 7, are allocated at fixed addresses
// (vdk::heap::GuestHeap::AllocateAt) from this one table; a file built for other addresses is
// refused. docs/level-data-placement.md gives each entry's origin.
#pragma once

#include <algorithm>
#include <cstdint>

#include <vdkruntime/heap/guest_heap.h>

namespace tavo::resource::level::placement {

// A fixed place: the block starts at base and takes at most capacity bytes.
struct Place {
  uint32_t base;
  uint32_t capacity;

  constexpr uint32_t end() const { return base + capacity; }
  // True when bytes bytes from address lie inside the place.
  constexpr bool Holds(uint32_t address, uint32_t bytes) const {
    return address >= base && bytes <= capacity && address - base <= capacity - bytes;
  }
};

// Room kept between neighbouring places: the heap's checking mode puts its red zones (and the
// rounding of a block to 16 bytes) around each block without moving it.
inline constexpr uint32_t kPlaceGap = 0x100;
// The most bytes a block or pool at a place may have.
constexpr uint32_t MaxBytes(const Place& place) {
  return place.capacity - kPlaceGap;
}

// The window the level data lies in: the addresses that the console's level data were seen to
// hold (a level's records at 0x40CDD644 to 0x40CDD6FE, pointers checked in 0x40000000 to
// 0x41FFF000).
inline constexpr Place kWindow{0x40000000, 0x01FFF000};

// Memory channels 2 and 3 (the level's memory: 0x100000 and 0x480000 bytes) and the two object
// channel pairs (4 and 5, 6 and 7: 50000 and 102400 bytes). Index: the channel; 0 to 1 and 8
// are not placed (capacity 0).
inline constexpr uint32_t kChannelCount = 9;
inline constexpr Place kChannels[kChannelCount] = {
    {0, 0},
    {0, 0},
    {0x40C00000, 0x00110000},
    {0x40D10000, 0x00490000},
    {0x411A0000, 0x00010000},
    {0x411B0000, 0x00020000},
    {0x411D0000, 0x00010000},
    {0x411E0000, 0x00020000},
    {0, 0},
};

// Block slots: 0 the game data, 1 the level snapshot, 2 and 3 the two alternating level files.
inline constexpr uint32_t kDataKindSlots = 4;
inline constexpr Place kDataSlots[kDataKindSlots] = {
    {0x41200000, 0x00200000},
    {0x41400000, 0x00100000},
    {0x41500000, 0x00200000},
    {0x41700000, 0x00200000},
};

// Sector files: sector n (below kSectorCount) in block slot kFirstSectorSlot + n, each at its own
// place of kSectorCapacity bytes from kFirstSectorBase.
inline constexpr uint32_t kSectorCount = 100;
inline constexpr uint32_t kFirstSectorSlot = 102;
inline constexpr uint32_t kFirstSectorBase = 0x41900000;
inline constexpr uint32_t kSectorCapacity = 0x00010000;

// The renderer's vertex pools: the header pool in the main heap (0x9800 bytes), at the end of
// the span, and the vertex-data pool in physical memory (0x2000000 bytes), past the room the
// device and the first physical blocks take. The level cache's vertex-data images hold headers'
// data addresses into the data pool, so both lie where they lay when the images were written.
inline constexpr Place kVertexHeaderPool{0x41F40000, 0x00010000};
inline constexpr Place kVertexDataPool{0xC4000000, 0x02010000};

// The fixed place of a block slot; capacity 0 for a slot that has none (its block goes wherever
// the heap puts it).
constexpr Place SlotPlace(uint32_t slot) {
  if (slot < kDataKindSlots) return kDataSlots[slot];
  if (slot >= kFirstSectorSlot && slot - kFirstSectorSlot < kSectorCount)
    return {kFirstSectorBase + (slot - kFirstSectorSlot) * kSectorCapacity, kSectorCapacity};
  return {0, 0};
}

// The fixed place of a memory channel; capacity 0 when it has none.
constexpr Place ChannelPlace(uint32_t channel) {
  return channel < kChannelCount ? kChannels[channel] : Place{0, 0};
}

// ---- Checked at compile time: every place is aligned for a large heap block, lies in the
// window and in the main arena, and no two overlap.
namespace detail {

constexpr bool Aligned(const Place& p) {
  return p.base % vdk::heap::kLargeAlignment == 0;
}

constexpr bool Apart(const Place& a, const Place& b) {
  return a.capacity == 0 || b.capacity == 0 || a.end() <= b.base || b.end() <= a.base;
}

constexpr bool TableHolds() {
  Place all[kChannelCount + kDataKindSlots + kSectorCount + 1] = {};
  uint32_t n = 0;
  for (const Place& p : kChannels)
    all[n++] = p;
  for (const Place& p : kDataSlots)
    all[n++] = p;
  for (uint32_t s = 0; s < kSectorCount; ++s)
    all[n++] = SlotPlace(kFirstSectorSlot + s);
  all[n++] = kVertexHeaderPool;
  for (uint32_t i = 0; i < n; ++i) {
    const Place& p = all[i];
    if (p.capacity == 0) continue;
    if (!Aligned(p) || p.capacity <= kPlaceGap || !kWindow.Holds(p.base, p.capacity)) return false;
    if (p.base < vdk::heap::kMainArenaBase + vdk::heap::kLargeAlignment) return false;
    for (uint32_t j = i + 1; j < n; ++j) {
      if (!Apart(p, all[j])) return false;
    }
  }
  return true;
}

}  // namespace detail

static_assert(detail::TableHolds());
// The data pool lies in the physical arena, on a large-block boundary.
static_assert(kVertexDataPool.base >= vdk::heap::kPhysicalArenaBase &&
              kVertexDataPool.end() <= vdk::heap::kPhysicalArenaLimit &&
              kVertexDataPool.base % vdk::heap::kLargeAlignment == 0);

// The span of the main arena that holds every place, from the lowest base to the highest end.
constexpr Place Span() {
  uint32_t begin = 0xFFFFFFFFu;
  uint32_t end = 0;
  auto take = [&](const Place& p) {
    if (p.capacity == 0) return;
    begin = std::min(begin, p.base);
    end = std::max(end, p.end());
  };
  for (const Place& p : kChannels)
    take(p);
  for (const Place& p : kDataSlots)
    take(p);
  for (uint32_t s = 0; s < kSectorCount; ++s)
    take(SlotPlace(kFirstSectorSlot + s));
  take(kVertexHeaderPool);
  return {begin, end - begin};
}
inline constexpr Place kSpan = Span();
static_assert(kSpan.base % vdk::heap::kArenaGranularity == 0 &&
              kSpan.end() % vdk::heap::kArenaGranularity == 0 &&
              kWindow.Holds(kSpan.base, kSpan.capacity));

// Keeps the span of the places for them alone in the heap (set once, at start-up, before the
// heap's other blocks reach it): the heap's other blocks never take the room a place's block
// leaves unused, so a later, larger file for the place still fits. False when the heap refuses.
inline bool ReserveSpan(vdk::heap::GuestHeap& heap) {
  return heap.ReserveFixedSpan(kSpan.base, kSpan.end());
}

// ---- The render pools the level cache stores ------------------------------------------------
// The level's render cache files are images of pool regions whose contents the resource builders
// reuse as they stand, addresses included, so those pools lie at fixed places of the physical
// arena (the GPU reads them), from this table, kept for them by ReservePhysicalSpan.

// The index data pool (0x340000 bytes in four regions) and where its regions lie in it.
inline constexpr Place kIndexDataPool{0xC3C00000, 0x00350000};
inline constexpr uint32_t kIndexDataPoolBytes = 0x340000;
inline constexpr uint32_t kIndexRegionCount = 4;
inline constexpr uint32_t kIndexRegionStarts[kIndexRegionCount] = {0x000000, 0x100000, 0x300000,
                                                                    0x320000};
inline constexpr uint32_t kIndexRegionSizes[kIndexRegionCount] = {0x100000, 0x200000, 0x20000,
                                                                   0x20000};
static_assert(kIndexRegionStarts[3] + kIndexRegionSizes[3] == kIndexDataPoolBytes);
static_assert(kIndexDataPoolBytes <= MaxBytes(kIndexDataPool));
static_assert(kIndexDataPool.base % vdk::heap::kLargeAlignment == 0);

// The physical places and the span that holds them.
inline constexpr Place kPhysicalPlaces[] = {kIndexDataPool, kVertexDataPool};
constexpr Place PhysicalSpan() {
  uint32_t begin = 0xFFFFFFFFu;
  uint32_t end = 0;
  for (const Place& p : kPhysicalPlaces) {
    begin = std::min(begin, p.base);
    end = std::max(end, p.end());
  }
  return {begin, end - begin};
}
inline constexpr Place kPhysicalSpan = PhysicalSpan();
static_assert(kPhysicalSpan.base % vdk::heap::kArenaGranularity == 0 &&
              kPhysicalSpan.end() % vdk::heap::kArenaGranularity == 0 &&
              kPhysicalSpan.base >= vdk::heap::kPhysicalArenaBase &&
              kPhysicalSpan.end() <= vdk::heap::kPhysicalArenaLimit);

// Keeps the physical places for the pools alone (set once, at start-up, before the heap's other
// blocks reach them). False when the heap refuses.
inline bool ReservePhysicalSpan(vdk::heap::GuestHeap& heap) {
  return heap.ReserveFixedSpan(kPhysicalSpan.base, kPhysicalSpan.end());
}

}  // namespace tavo::resource::level::placement
