// The key orders of the framework's ordered containers and sorted arrays, and the searches the
// layers above make under them.
//
//   16-bit sequence numbers: wrap-around order, core_runtime::SequenceLess (core_runtime/numbers/sequence_order.h; the
//     same function serves this layer's SequenceLess).
//   Socket-address keys (128-byte blocks: family, port, IPv4 address, the rest): ordered by
//     SocketAddressKeyValue as a signed number, foundation::AddressKeyLess; with a kind byte after
//     the block as a further key (unsigned), foundation::AddressBlockLess.
//   Signed keys: s32 compared signed. Plain keys: u32 or pointers compared unsigned.
//   Sorted arrays: 8-byte entries {u16 or 8-bit key, u32 value} ascending by the key, unsigned.
#pragma once

#include <cstdint>

#include "online/foundation/sockets/address_block_order.h"

namespace tavo::online::strings {

// (IPv4 address << 32) | port as a signed 64-bit number: the socket-address key order.
inline int64_t SocketAddressKeyValue(uint32_t key) {
  return foundation::AddressBlockKey(key);
}

// The lower bound of a map from sequence numbers ({u16 key, u32 value} elements): the first node
// whose key the key sought is not after (the end when none).
uint32_t SequenceMapLowerBound(uint32_t tree, uint16_t key);

// Bisection over the sorted-array entries [first, last): the first entry whose key is not below
// the key sought (last when none). A range whose last lies below its first is taken as empty;
// the count of entries is bounded by the range, so no entry outside it is read.
uint32_t SortedArrayLowerBound16(uint32_t first, uint32_t last, uint16_t key);
uint32_t SortedArrayLowerBound8(uint32_t first, uint32_t last, uint8_t key);

}  // namespace tavo::online::strings
