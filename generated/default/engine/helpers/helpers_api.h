// The engine helper routines: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "engine/helpers/helpers_records.h"

namespace tavo::engine::helpers {

// ---- Vertex light sets -------------------------------------------------------------------------

// A new set of level_count empty levels (all from the first engine channel, zero-filled).
inline constexpr vdk::guest::Entry<0x827CC750, uint32_t(int16_t level_count)> kCreateVertexLightSet;
// The level gets vertex_count and a new colour array of that many elements (32000, 32000, 32000,
// 0).
inline constexpr vdk::guest::Entry<0x827CC638,
                                   void(uint32_t set, int16_t level, int16_t vertex_count)>
    kAllocLevelColourArray;
// The level gets a new intensity array of vertex_count default intensities; its count stays.
inline constexpr vdk::guest::Entry<0x827CC6C8,
                                   void(uint32_t set, int16_t level, int16_t vertex_count)>
    kAllocLevelIntensityArray;

// ---- Input history readers ---------------------------------------------------------------------

// The word +0 (a pad's button mask) of the history entry `back` updates before the newest of the
// device's ring (capacity at +0x10, newest index at +0x12, entries of 12 bytes at the address at
// +0x18). Also known as GetPastButtonMask.
inline constexpr vdk::guest::Entry<0x827CE208, uint32_t(uint32_t history, int16_t back)>
    kGetPadHistoryWord;
// The u16 +4 (a pad's direction bits) of that entry. Also known as GetPastDirectionBits.
inline constexpr vdk::guest::Entry<0x827CE1B0, uint16_t(uint32_t history, int16_t back)>
    kGetPadHistoryShort;
// Counter i of the record (the s32 at +12 + 4i of the block at +8) over its divisor (the s32 at
// +16 + 12i of the block at +4), when the divisor as a float is above the image's 0.0; else
// that 0.0. Also known as GetAxisValue: an input device's axis i over the axis maximum.
inline constexpr vdk::guest::Entry<0x827CE260, float(uint32_t record, uint32_t index)>
    kGetCounterRatio;

// ---- Loaded file blocks ------------------------------------------------------------------------

// The first block slot (0 to 249) whose block holds address (start <= address < end), with the
// block's end; found false when none does.
struct LoadedBlock {
  bool found;
  uint32_t slot;
  uint32_t offset;
  uint32_t end;
};
LoadedBlock FindLoadedBlock(uint32_t address);

// ---- Heap statistics ---------------------------------------------------------------------------

// Prints one line per pool of the heap (its extent and free bytes, or that it is unused) through
// the engine's debug output; the heap is not changed.
void DumpHeapStats(uint8_t heap, uint32_t pool_records, uint8_t pool_count);

}  // namespace tavo::engine::helpers
