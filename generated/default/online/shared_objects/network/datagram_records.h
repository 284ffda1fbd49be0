// Datagram records: the framework's UDP layer carries each datagram in a reference-counted record
// (core_runtime's plain NetPacket: the payload PooledBuffer it owns one reference of, the 128-byte
// socket-address block and the bookkeeping fields). The buffered datagram is the variant that
// makes its own 1,024-byte payload; the send path takes it from the 192-byte pool. The pool thunks
// here are how both classes are allocated.
//
// The buffered datagram's class lists the record's slots with its own deleting destructor in slot
// 0 (47's packets-and-meters run, address 8).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/collections/fixed_block_pools.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/online_methods.h"

namespace tavo::online::shared_objects {

inline constexpr vdk::guest::Entry<MethodRun(47, MethodGroup::kPacketsAndMeters).Address(8),
                                   uint32_t(uint32_t, uint32_t)>
    kBufferedDatagramDeletingDestroyEntry;

uint32_t BufferedDatagramTable();

// Builds the buffered datagram in `record` (a block of the 192-byte pool): a new pooled buffer of
// capacity 1,024 and size 0 (count 1, the record's reference), or no payload when the buffer
// pool gives no object; the record part as the plain record's constructor leaves it (count 1,
// family 2, every other field 0); then the class. Returns the record.
uint32_t BufferedDatagramInit(uint32_t record);
// The destructor shared by both record classes: the record's class back, the payload's one
// reference given up (none for a null payload), the reference-counted base left with count 0.
inline constexpr auto DatagramRecordDestroy = &core_runtime::NetPacketDestroy;
// Slot 0 of the buffered datagram: DatagramRecordDestroy, then with bit 0 of `flags` the block
// back to the 192-byte pool. Returns the record.
uint32_t BufferedDatagramDeletingDestroy(uint32_t record, uint32_t flags);

// The pool thunks: one block of the process-wide 240-byte (datagram record) or 192-byte
// (buffered datagram) pool, 0 when the pool gets no chunk; and the 192-byte and 48-byte pools'
// give-backs (0 ignored).
inline uint32_t Alloc240() {
  return collections::AllocBlock240();
}
inline uint32_t Alloc192() {
  return collections::AllocBlock192();
}
void Free192(uint32_t block);
void Free48(uint32_t block);

}  // namespace tavo::online::shared_objects
