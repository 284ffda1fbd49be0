// The function table: one 8-byte host pointer per 4-byte slot of the guest code range, kept in
// guest memory directly after the image.
#pragma once

#include <cstdint>
#include <cstring>

#include <vdk/ppc/image.h>

namespace vdk::runtime {

// True when the table serves the target: its distance above the code base, low bits cleared, is
// within the served range. A target below the code base wraps to a large distance.
inline bool FunctionTableServes(uint32_t target) {
  return ((target - image::kCodeBase) & ~3u) <= image::kIndirectRange;
}

// Host location of the entry for a served target (no range test). A branch ignores the low two
// bits of its target, so a misaligned target reads the entry of its slot.
inline uint8_t* FunctionTableEntry(uint8_t* base, uint32_t target) {
  return base + image::kFunctionTableBase + uint64_t{(target - image::kCodeBase) & ~3u} * 2;
}

inline GuestFunction ReadFunctionTable(uint8_t* base, uint32_t target) {
  GuestFunction fn;
  std::memcpy(&fn, FunctionTableEntry(base, target), sizeof fn);
  return fn;
}

inline void WriteFunctionTable(uint8_t* base, uint32_t target, GuestFunction fn) {
  std::memcpy(FunctionTableEntry(base, target), &fn, sizeof fn);
}

// Commits the table's region in the active guest memory (whose base must be base) and copies the
// image description's mapping table into it, reading up to and including the terminating zero
// pair. The description must agree with the fixed layout (code base, table after the image).
// Entries outside the served range, not on a 4-byte boundary or without a function are refused
// with a log line on "cpu" and the rest are still copied; returns false when anything was refused
// or the table could not be set up.
bool FillFunctionTable(uint8_t* base, const PPCImageInfo& info);

}  // namespace vdk::runtime
