// Delivering a received datagram to its connection owner: the owner's receive state
// (strings/events/strings_event_records.h, ConnectionOwnerView and OwnerReceiveState) holds the datagram
// last delivered, with a reference of its own, and its sender's address until it is read.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// Cuts the datagram's size to its capacity (the cut stored), then, when it holds any bytes, makes
// it the owner's received datagram: a reference of its own taken, the one it replaces released,
// the 32 bytes at `address` (zeros for 0) kept as its sender and the state marked pending.
// Returns the datagram's size; 0, with the state untouched, for a null or empty datagram or one
// whose record is not in guest memory. A replaced word naming no record there is not released.
uint32_t DeliverDatagram(uint32_t owner, uint32_t datagram, uint32_t address);

}  // namespace tavo::online::core_runtime
