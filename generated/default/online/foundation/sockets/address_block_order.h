// The orderings of socket-address blocks (sockets_records.h) used as map keys.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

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
