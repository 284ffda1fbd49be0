// Destruction of the classes that hold a counted reference: the message stream (its buffer) and
// the reference-counted base that holds one reference handed to its constructor. Each gives its
// reference up (Release, slot 2 of the referenced object) before its memory goes back with
// FrameworkDelete (category 3) on flag bit 0, and returns the object. The dual-base object's
// deleting destructor is foundation/classes/class_tables.h's. Records: strings_memory_records.h
// and foundation/buffers/buffers_records.h. Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::strings {

// The stream's buffer released (a stream always has one; 0 is skipped), the reference cleared;
// then the stream's 12 bytes on flag bit 0.
uint32_t MessageStreamDelete(uint32_t stream, uint32_t flags);

// The base's class table: slot 0 OwnedReferenceBaseDelete, slots 1 and 2 the reference-counted
// base's AddRef and Release.
uint32_t OwnedReferenceBaseTable();
// Count 1 and `reference` held as it is (no reference added). Returns the object.
uint32_t OwnedReferenceBaseInit(uint32_t object, uint32_t reference);
// The destructor body: the base's table, the held reference released when not 0, then the
// reference-counted base's destructor (count 0).
void OwnedReferenceBaseDestroy(uint32_t object);
// Slot 0: OwnedReferenceBaseDestroy, then FrameworkDelete on flag bit 0.
uint32_t OwnedReferenceBaseDelete(uint32_t object, uint32_t flags);

}  // namespace tavo::online::strings
