// 16-bit sequence numbers that wrap from 0xFFFF to 0, and the order of IPv4 socket addresses in
// the address-keyed maps of the core runtime.
//
// Sequence order: of two numbers less than half the range (0x8000) apart the numerically larger
// is the later one; at half the range or more they are taken to have wrapped, and the
// numerically smaller is the later one (so of two numbers exactly 0x8000 apart the larger is the
// older). The order is consistent only among numbers within half the range of one another.
//
// The guest forms take the addresses of the two u16 numbers; the value forms are the same
// computation for host callers and the maps' comparators.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// a - b as a signed distance, corrected for the wrap: in -0x8000..0x7FFF except that a pair
// exactly 0x8000 apart gives +0x8000 when a is the smaller.
constexpr int32_t SequenceDistanceOf(uint16_t a, uint16_t b) {
  const int32_t d = int32_t{a} - int32_t{b};
  if (d < 0x8000 && d > -0x8000) return d;
  return a < b ? d + 0x10000 : d - 0x10000;
}

// a comes before b (the ordering of the sequence-keyed maps).
constexpr bool SequenceLessOf(uint16_t a, uint16_t b) {
  return SequenceDistanceOf(b, a) > 0;
}

// SequenceDistanceOf of the numbers at `a` and `b`.
int32_t SequenceDistance(uint32_t a, uint32_t b);
// a comes after b: SequenceDistance(a, b) > 0, which is SequenceLess(b, a).
bool SequenceAfter(uint32_t a, uint32_t b);
// a comes before b. The strings layer's SequenceLess of the ordered containers' keys is this one.
bool SequenceLess(uint32_t a, uint32_t b);
// a equals b or comes after it: always !SequenceLess(a, b).
bool SequenceNotOlder(uint32_t a, uint32_t b);

// The map order of two 16-byte IPv4 socket addresses (family, port, address, 8 zero bytes):
// (address << 16 | port) compared unsigned, address first, then port; the family and the
// trailing bytes take no part.
bool SocketAddressLess(uint32_t x, uint32_t y);

}  // namespace tavo::online::core_runtime
