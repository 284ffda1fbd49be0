// Typed element operations over the framework's two serialisers: the byte-addressed message
// stream (serialisation/streams/message_stream.h; each element little-endian on the wire) and the
// bit-addressed stream (serialisation/streams/bit_stream.h). Each fixes the element size (1, 4 or 8 bytes)
// and takes a count or handles one element. They are the operations of the per-type
// serialisation classes (unsigned 8-, 32- and 64-bit numbers, bool, the 64-bit value type).
// Sources and destinations are guest addresses of values in guest (big-endian) order.
//
// Nothing is checked here: a read past the end sets the stream's error flag and leaves the
// destination as it was; writes grow the stream's buffer.
//
// The one-element 32- and 64-bit message-stream writers, the one-element 8- and 64-bit readers
// and the byte array reader are serialisation's (stream_values.h: StreamWriteUInt32,
// StreamWriteUInt64, StreamReadUInt8, StreamReadUInt64, StreamReadUInt8s), which the same
// classes reach.
#pragma once

#include <cstdint>

namespace tavo::online::call_handlers {

// --- Message stream -------------------------------------------------------------------------

// `count` elements of 1, 4 or 8 bytes written or read.
void StreamWriteUInt8s(uint32_t stream, uint32_t source, uint32_t count);
void StreamWriteUInt32s(uint32_t stream, uint32_t source, uint32_t count);
void StreamReadUInt32s(uint32_t stream, uint32_t destination, uint32_t count);
void StreamWriteUInt64s(uint32_t stream, uint32_t source, uint32_t count);
void StreamReadUInt64s(uint32_t stream, uint32_t destination, uint32_t count);

// One element written or read; each returns the stream, so calls chain.
uint32_t StreamWriteUInt8(uint32_t stream, uint32_t source);
uint32_t StreamReadUInt32(uint32_t stream, uint32_t destination);

// One element written or read, no result.
void PutUInt8(uint32_t stream, uint32_t source);
void GetUInt8(uint32_t stream, uint32_t destination);
void PutUInt32(uint32_t stream, uint32_t source);
void GetUInt32(uint32_t stream, uint32_t destination);
void PutUInt64(uint32_t stream, uint32_t source);
void GetUInt64(uint32_t stream, uint32_t destination);
// A bool as one byte, 1 or 0 / a non-zero byte read as true (StreamWriteBoolByte and
// StreamReadBoolByte).
void PutBool(uint32_t stream, uint32_t source);
void GetBool(uint32_t stream, uint32_t destination);

// The 64-bit value at `value` copied into a temporary and written as eight bytes; returns the
// stream. Its reader reads eight bytes into a temporary that starts as a copy of the value, then
// copies it back: a read that comes up short leaves the value as it was.
uint32_t StreamWriteInt64Value(uint32_t stream, uint32_t value);
void StreamReadInt64Value(uint32_t stream, uint32_t value);

// --- Bit stream -----------------------------------------------------------------------------

// `count` whole bytes at the bit cursor, byte-aligned or not.
void BitStreamReadByteArray(uint32_t stream, uint32_t destination, uint32_t count);
// `count` 32-bit elements, or one (returning the bit stream). The console held the count writer
// and the one-element writer twice each; each pair is one function here.
void BitStreamWriteUInt32s(uint32_t stream, uint32_t source, uint32_t count);
void BitStreamReadUInt32s(uint32_t stream, uint32_t destination, uint32_t count);
uint32_t BitStreamWriteUInt32(uint32_t stream, uint32_t source);
uint32_t BitStreamReadUInt32(uint32_t stream, uint32_t destination);
// The pooled buffer a holder keeps in its first field after its class table, as a byte block (a
// 32-bit count, its size cut to its capacity, then the bytes). A holder outside guest memory or
// holding no buffer writes the empty block.
void BitStreamWriteHeldBlock(uint32_t stream, uint32_t holder);

}  // namespace tavo::online::call_handlers
