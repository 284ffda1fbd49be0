// Field codecs beside the record base's basic ones (field_codecs.h): a pooled buffer carried with
// a 32-bit count (payloads past a byte block's 65,535 bytes), a typed object carried as its type
// name and its own serialised message, and the one-element codecs of a 4-byte or 1-byte value.
// Counts are little-endian on the wire like every element (StreamWrite / StreamRead convert).
//
//   buffer field        u32 count n, then the n bytes; no terminator
//   typed-object field  the type name as a string field, u32 count n, then n bytes: the object's
//                       own message (its u32 length header, then its fields), n counting both
//
// Addresses are guest addresses; `stream` is a MessageStreamRecord, `buffer` a PooledBuffer.
#pragma once

#include <cstdint>

namespace tavo::online::protocol_types {

// The buffer's size (cut to its capacity) as a u32, then its bytes. Answers the bytes' write (the
// count's result is not looked at).
bool WriteBufferField(uint32_t stream, uint32_t buffer);
// A u32 count, then that many bytes appended after the buffer's contents (it is not emptied
// first). False, the buffer unchanged and the error flag set, when the count or its bytes are not
// there, in the message's size and in its buffer's storage (after a short payload the position
// stands after the count). False also, the bytes skipped all the same, when the buffer cannot
// take them (logged).
bool ReadBufferField(uint32_t stream, uint32_t buffer);
// The typed-object field of a marshalled record (data_record.h: its slot 2 gives the type name,
// slot 5 writes its fields into a message): the name, then the record's own message as a counted
// block. The codec object (the first argument) is not used; nothing is answered.
void WriteTypedObjectField(uint32_t codec, uint32_t stream, uint32_t object);

// One 4-byte or 1-byte element at `value`. The readers store nothing (the error flag set) when
// the element is not there. ReadWordElement serves both 4-byte value types.
bool WriteWordElement(uint32_t stream, uint32_t value);
bool ReadWordElement(uint32_t stream, uint32_t value);
bool WriteByteElement(uint32_t stream, uint32_t value);
bool ReadByteElement(uint32_t stream, uint32_t value);

}  // namespace tavo::online::protocol_types
