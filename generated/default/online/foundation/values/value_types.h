// Small value types and one-line routines of the framework's message and connection code: the
// 16-bit wrapping value, the entry ordered by a 64-bit key, and a few free routines.
// Records are guest addresses (values_records.h).
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// --- ValueHalfword (order: core_runtime::SequenceLess) --------------------------------------

void ValueHalfwordClear(uint32_t v);
// v = x. (Two identical members.)
void ValueHalfwordSet(uint32_t v, uint16_t x);
// v = other's value. (Two identical members.)
void ValueHalfwordCopy(uint32_t v, uint32_t other);
// v = v + 1, 0xFFFF becoming 0; returns v.
uint32_t ValueHalfwordIncrement(uint32_t v);
// out = (a + n) modulo 65536.
void ValueHalfwordSum(uint32_t out, uint32_t a, uint32_t n);
bool ValueHalfwordEquals(uint32_t a, uint32_t b);
bool ValueHalfwordDiffers(uint32_t a, uint32_t b);
uint16_t ValueHalfwordGet(uint32_t v);
// The member with an empty body (the destructor).
void ValueHalfwordDestroy(uint32_t v);

// --- KeyedEntry ------------------------------------------------------------------------------

// word, sort key and value 0.
void KeyedEntryClear(uint32_t entry);
void KeyedEntrySetWord(uint32_t entry, uint32_t word);
uint32_t KeyedEntryGetWord(uint32_t entry);
void KeyedEntrySetValue(uint32_t entry, uint64_t value);
// Writes the 8-byte sort key at `out`.
void KeyedEntryGetKey(uint32_t out, uint32_t entry);
// a's sort key below b's, signed.
bool KeyedEntryLess(uint32_t a, uint32_t b);

// --- Free routines ---------------------------------------------------------------------------

// The byte at `out` = the sum of x's four bytes modulo 256.
void ByteSum(uint32_t out, uint32_t x);
// (high << 16) | low; low is not masked to 16 bits.
uint32_t PackHalves(uint32_t low, uint32_t high);
// The entry `index` (0 to 12, signed) of a 13-entry table of kEntrySize-byte entries; 0 for an
// index outside the table.
inline constexpr int32_t kTableEntryCount = 13;
template <uint32_t kEntrySize>
uint32_t TableEntry(uint32_t table, int32_t index) {
  if (index < 0 || index >= kTableEntryCount) return 0;
  return table + static_cast<uint32_t>(index) * kEntrySize;
}
// True for the codes 1, 2, 3, 4, 6 and 7.
bool CodeInActiveSet(uint32_t code);
// 31 while switch byte 1 (sockets/network_settings.h) is set, else 29.
uint16_t SwitchedLimit();

// --- Address orderings of socket-address blocks used as map keys ----------------------------

// The key of a socket-address block: (IPv4 address << 32) | port, as a signed 64-bit number, so
// addresses from 128.0.0.0 up order before the lower ones; within one address ports ascend.
// (The unsigned form of the same number is the socket helpers' ordering key.)
int64_t AddressBlockKey(uint32_t block);
// a before b by key; equal keys by the flag byte after the 128-byte storage (unsigned). The order
// of the maps keyed by an address and a kind byte.
bool AddressBlockLess(uint32_t a, uint32_t b);
// a before b by key alone (equal keys are equivalent whatever their flag bytes); the comparator
// object is not read. The order of the maps keyed by a socket address.
bool AddressKeyLess(uint32_t comparator, uint32_t a, uint32_t b);

}  // namespace tavo::online::foundation
