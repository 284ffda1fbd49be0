// Short routines of the material code: a flag pair of a record read once and kept, a size with
// half of it less one, one-load accessors and the empty entry points callers and the image's
// function pointers reach.
#include <cmath>

#include <vdk/guest/guest.h>

#include "render/context/context_api.h"
#include "render/passes/effect_primitive_records.h"
#include "render/passes/passes_api.h"

namespace tavo::render::passes {
namespace {

// Two separate bits, 0x200 and 0x80, which are tested together.
inline constexpr uint32_t kBothBits = 0x280;
// Byte offset of the flag word inside the record passed to QueryCachedFlagPair.
inline constexpr uint32_t kFlagWord = 0x90;

inline constexpr vdk::guest::Entry<0x821EC8B8, void(uint32_t size)> kSetSizeAndHalfMinusOne;
inline constexpr vdk::guest::Entry<0x821EC980, uint32_t()> kReturnZero;
inline constexpr vdk::guest::Entry<0x821ED2D0, uint32_t(uint32_t record)> kReadWord0;
inline constexpr vdk::guest::Entry<0x821ED2D8, uint32_t(uint32_t record)> kReadWord4;
inline constexpr vdk::guest::Entry<0x821ED2E0, uint32_t(uint32_t record)> kReadWord44;
inline constexpr vdk::guest::Entry<0x821EDF38, double(double value)> kAbsoluteF1;
inline constexpr vdk::guest::Entry<0x821EDF40, uint32_t(uint32_t record)> kGetMemberAddress232;
inline constexpr vdk::guest::Entry<0x821EDF48, double(uint32_t record)> kReadFloat244;
inline constexpr vdk::guest::Entry<0x821EDF50, uint32_t(uint32_t record)> kReadWord248;
inline constexpr vdk::guest::Entry<0x821EDF58, uint32_t(uint32_t record)> kReadWord216;

// The empty entries: one body (the draw-list pass hands deferred primitives to the first; the
// mesh relighting calls 0x821ED2C8; the others are reached only through the image's data).
inline constexpr vdk::guest::Entry<0x821EC550, void()> kEmptyMaterialEntry;
// One function is registered for this whole set, so the addresses listed here need no bodies of
// their own.
inline constexpr vdk::guest::EntrySet<kEmptyMaterialEntry, 0x821EC928, 0x821EC930, 0x821EC938,
                                      0x821EC940, 0x821EC948, 0x821EC958, 0x821EC970, 0x821EC978,
                                      0x821ED2C8, 0x821ED8F8>
    kEmptyMaterialEntries;

// Reads a big-endian guest word and returns it in host order. The address isn't tested for zero,
// so callers that may hold a null record must check first.
uint32_t WordAt(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}

}  // namespace

// The first non-null record decides the answer for every later call, whichever record is passed
// then. A null record before that returns the stored value and leaves the cache unfilled, so a
// later call can still fill it.
uint32_t QueryCachedFlagPair(uint32_t record) {
  vdk::guest::Enter(kQueryCachedFlagPair);
  if (kCachedFlagPair->filled != 0 || record == 0) return kCachedFlagPair->value;
  kCachedFlagPair->filled = 1;
  // Both bits are required: a flag word of 0x280 or 0x2C0 gives 1, while 0x200 or 0x80 alone gives
  // 0.
  const uint32_t b = (WordAt(record + kFlagWord) & kBothBits) == kBothBits ? 1u : 0u;
  kCachedFlagPair->value = b;
  return b;
}
VDK_GUEST_FUNCTION(kQueryCachedFlagPair, QueryCachedFlagPair);

// The half is rounded down before the subtraction: 256 stores 127 and 5 stores 1. Sizes 0 and 1
// have a half of 0, so the unsigned result wraps to 0xFFFFFFFF.
void SetSizeAndHalfMinusOne(uint32_t size) {
  vdk::guest::Enter(kSetSizeAndHalfMinusOne);
  kSizeAndHalf->size = size;
  kSizeAndHalf->half_minus_one = (size >> 1) - 1;
}
VDK_GUEST_FUNCTION(kSetSizeAndHalfMinusOne, SetSizeAndHalfMinusOne);

uint32_t ReturnZero() {
  vdk::guest::Enter(kReturnZero);
  return 0;
}
VDK_GUEST_FUNCTION(kReturnZero, ReturnZero);

uint32_t ReadWord0(uint32_t record) {
  vdk::guest::Enter(kReadWord0);
  return WordAt(record);
}
VDK_GUEST_FUNCTION(kReadWord0, ReadWord0);

uint32_t ReadWord4(uint32_t record) {
  vdk::guest::Enter(kReadWord4);
  return WordAt(record + 4);
}
VDK_GUEST_FUNCTION(kReadWord4, ReadWord4);

// The numbers in these accessor names are decimal byte offsets, while the code uses hex: 44 is
// 0x2C.
uint32_t ReadWord44(uint32_t record) {
  vdk::guest::Enter(kReadWord44);
  return WordAt(record + 0x2C);
}
VDK_GUEST_FUNCTION(kReadWord44, ReadWord44);

// Clears the sign only, so -0.0 becomes 0.0 and a NaN stays a NaN.
double AbsoluteF1(double value) {
  vdk::guest::Enter(kAbsoluteF1);
  return std::fabs(value);
}
VDK_GUEST_FUNCTION(kAbsoluteF1, AbsoluteF1);

// Returns the address without loading anything, so a zero record gives 0xE8 and not zero.
uint32_t GetMemberAddress232(uint32_t record) {
  vdk::guest::Enter(kGetMemberAddress232);
  return record + 0xE8;
}
VDK_GUEST_FUNCTION(kGetMemberAddress232, GetMemberAddress232);

// The stored value is a single-precision float. Widening it to double is exact, so no rounding
// happens here.
double ReadFloat244(uint32_t record) {
  vdk::guest::Enter(kReadFloat244);
  return static_cast<double>(float{vdk::guest::At<vdk::be_f32>(record + 0xF4)});
}
VDK_GUEST_FUNCTION(kReadFloat244, ReadFloat244);

uint32_t ReadWord248(uint32_t record) {
  vdk::guest::Enter(kReadWord248);
  return WordAt(record + 0xF8);
}
VDK_GUEST_FUNCTION(kReadWord248, ReadWord248);

uint32_t ReadWord216(uint32_t record) {
  vdk::guest::Enter(kReadWord216);
  return WordAt(record + 0xD8);
}
VDK_GUEST_FUNCTION(kReadWord216, ReadWord216);

// This body runs for each address in the set, so anything added here would take effect at all of
// them.
void EmptyMaterialEntry() {
  vdk::guest::Enter(kEmptyMaterialEntries);
}
VDK_GUEST_FUNCTION(kEmptyMaterialEntries, EmptyMaterialEntry);

}  // namespace tavo::render::passes
