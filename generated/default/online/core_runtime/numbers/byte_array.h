// The reference-counted byte array (numbers_records.h): its life cycle and the address of its
// bytes. The bytes' storage is a block of the framework allocator (category 7) of exactly the
// byte count; arrays hold keys, so the storage is wiped before it goes back.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::core_runtime {

// Slot 0 of the class: ByteArrayDestroy, then with bit 0 of flags the object itself goes back
// (category 3). Slots 1 and 2 are the reference-counted base's AddRef and Release.
inline constexpr vdk::guest::Entry<MethodRun(48, MethodGroup::kCipherAndStateMachines).Address(10),
                                   uint32_t(uint32_t, uint32_t)>
    kByteArrayDeletingDestroyEntry;

uint32_t ByteArrayTable();

// The first byte of a byte array's storage, or 0 when it holds no byte.
uint32_t ByteArrayData(uint32_t array);

// An empty array at `array`: the class, count 1, no storage. Returns the array.
uint32_t ByteArrayInit(uint32_t array);
// A new array at `out` (count 1) holding a copy of `count` bytes at guest address `bytes`; count 0
// gives an empty array. Bytes outside guest memory, or storage the allocator refuses, leave an
// empty array (logged). Returns `out`.
uint32_t ByteArrayFromBytes(uint32_t out, uint32_t bytes, uint32_t count);
// Replaces the array's bytes by a copy of `count` bytes at `bytes` (which may lie inside the
// array's own storage): the new storage is filled before the old is wiped and released. False,
// the array unchanged, when the bytes are outside guest memory or no storage can be had.
bool ByteArrayAssign(uint32_t array, uint32_t bytes, uint32_t count);
// The destructor: the storage wiped and released, the three words cleared, the object left a
// bare reference-counted base (count 0). A second destroy gives nothing back twice.
void ByteArrayDestroy(uint32_t array);
uint32_t ByteArrayDeletingDestroy(uint32_t array, uint32_t flags);

}  // namespace tavo::online::core_runtime
