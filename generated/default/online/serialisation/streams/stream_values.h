// Typed values on the message stream (message_stream.h): one-byte booleans, bytes, 16-, 32- and
// 64-bit integers and arrays of them, each least significant byte first on the wire, and the
// counted string: a 16-bit little-endian count n that includes the terminating zero, then the n
// bytes (abc: 04 00 61 62 63 00; the empty string: 01 00 00). Sources and destinations are guest
// addresses of the values in guest (big-endian) order.
//
// Readers take bytes only from what the stream holds after its position; a reader that comes up
// short sets the stream's error flag (readers that answer the stream leave its test to the
// caller).
#pragma once

#include <cstdint>

namespace tavo::online::serialisation {

// --- Writers --------------------------------------------------------------------------------

// One byte: 1 when the byte at `source` is non-zero, else 0. Returns the stream.
uint32_t StreamWriteBoolByte(uint32_t stream, uint32_t source);
// StreamWrite with element size 2 (count values), 2, 4 and 8 (one value). True when written.
bool StreamWriteUInt16s(uint32_t stream, uint32_t source, uint32_t count);
bool StreamWriteUInt16(uint32_t stream, uint32_t source);
// The same write under its short name (it answers true when written, not the stream).
inline constexpr auto StreamWriteU16 = &StreamWriteUInt16;
// The one-element 32- and 64-bit writers are also the typed stream elements the per-type
// serialisation classes of u32 and u64 values reach through their method tables.
bool StreamWriteUInt32(uint32_t stream, uint32_t source);
bool StreamWriteUInt64(uint32_t stream, uint32_t source);
// The 64-bit value at `source` copied first, then written as StreamWriteUInt64 does.
bool StreamWriteUInt64Value(uint32_t stream, uint32_t source);

// Appends a counted string of the `length` characters at `characters` and a terminating zero:
// true with nothing written for null characters. The length must not exceed the limit
// min(maximum, 65536) - 1, and a maximum of 0 admits nothing; beyond the limit the error flag is
// set, nothing is written and the result is false. The count (length + 1) must fit its 16 bits,
// so 65534 characters are the most any string carries. Characters outside guest memory are
// refused the same way.
bool StreamWriteCountedString(uint32_t stream, uint32_t characters, uint32_t maximum,
                              uint32_t length);
// The C-string writers measure the text only over memory guest memory holds: a text whose zero
// does not lie there within 65,536 bytes is refused as too long (error flag set, nothing written).
//
// The zero-terminated text as a counted string: false for a null text (nothing written).
bool StreamWriteCString(uint32_t stream, uint32_t text);
// The text as a counted string when its length is below min(size, 65536); otherwise the error
// flag is set, nothing is written and the result is false. A null text writes nothing and
// answers false.
bool StreamWriteCStringBounded(uint32_t stream, uint32_t text, uint32_t size);

// --- Readers --------------------------------------------------------------------------------

// `count` single bytes; stops at the first missing one. True when every byte was read.
bool StreamReadByteArray(uint32_t stream, uint32_t destination, uint32_t count);
// The same read under its typed-array name (also the byte class's typed array element).
inline constexpr auto StreamReadUInt8s = &StreamReadByteArray;
// `count` 16-bit values (StreamRead with element size 2).
bool StreamReadUInt16s(uint32_t stream, uint32_t destination, uint32_t count);
// One byte: true when it was read / the stream. StreamReadUInt8 is also the byte class's typed
// stream element (StreamReadBoolByte reads its byte the same way).
bool StreamReadByte(uint32_t stream, uint32_t destination);
uint32_t StreamReadUInt8(uint32_t stream, uint32_t destination);
// One 16-bit value (wire 34 12 gives 0x1234). Returns the stream.
uint32_t StreamReadUInt16(uint32_t stream, uint32_t destination);
// One 64-bit value; the destination is written only when all eight bytes were there. True then.
// Also the u64 class's typed stream element.
bool StreamReadUInt64(uint32_t stream, uint32_t destination);
// One byte stored as 1 when non-zero, else 0; 0 when the byte was missing. Returns the stream.
uint32_t StreamReadBoolByte(uint32_t stream, uint32_t destination);
// A counted string into the `size` bytes at `destination`. False, the destination untouched, when
// the count is missing or 0. A string longer than the size is consumed whole but arrives cut: the
// first size - 1 characters and a zero, the error flag set, false. A string whose last byte is not
// its zero, or that runs short, is ended with a zero inside the destination, the error flag set,
// false. A size of 0 writes nothing (the string is consumed, the flag set, false).
bool StreamReadCStringInto(uint32_t stream, uint32_t destination, uint16_t size);

}  // namespace tavo::online::serialisation
