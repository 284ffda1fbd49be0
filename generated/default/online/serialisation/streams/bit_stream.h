// The bit stream (foundation::BitStreamRecord): values packed one after the other with no padding,
// down to single bits, in a pooled buffer the stream holds one reference on.
//
// Wire format: bits fill each byte from the most significant bit down; bit n of the stream is
// bit (7 - n mod 8) of byte n / 8. A multi-byte element goes byte by byte, least significant byte
// first (in guest memory an element is the big-endian integer of its width, so its last byte goes
// first), each byte most significant bit first, with no alignment. A bit run goes as its whole
// bytes in address order, then its remaining bits from the top of the next byte. The stream has
// no header; a reader over received bytes takes byte count x 8 as its bit count
// (core_runtime::BitReaderInit). A byte block goes as a 32-bit byte count element, then the bytes
// as a bit run.
//
// Cursor: (byte position, bit index), bit index 7 when byte-aligned; bits before the cursor are
// byte position x 8 + 7 - bit index. The bit count is what a writer has written or what a reader
// may read. The appending writers move the cursor to the end first; the readers read at the
// cursor and stop at the bit count, setting the sticky error flag instead of reading past it.
//
// Every byte a writer touches lies within the buffer's size (the size is raised to cover it, the
// capacity grown by half as needed). A reader reaches only bytes within the bit count and the
// buffer's size (cut to its capacity; a byte beyond it reports system error 0xE0000019 and sets
// the error flag) and never grows the buffer; bound tests are made in 64 bits, so no count wraps
// below the end. A write that cannot be stored (no storage, or a bit count beyond 32 bits) stores
// nothing and sets the error flag; so does an operation whose source or destination does not lie
// in guest memory (logged).
//
// No lock: a stream is used by one thread at a time; the pools lock themselves.
#pragma once

#include <cstdint>

namespace tavo::online::serialisation {

// --- Construction ---------------------------------------------------------------------------

// Builds an empty writer at `stream`: a new buffer of capacity 1,024 from the pools (buffer 0
// when the object pool yields no block; capacity 0 when no storage block), error flag 0, byte
// position 0, bit index 7, bit count 0. Returns the stream. (A buffer object is given back with
// shared_objects::PooledBufferObjectFree.)
uint32_t BitStreamInit(uint32_t stream);

// --- Writing --------------------------------------------------------------------------------

// Moves the cursor to the end (byte position = bit count / 8, bit index = 7 - bit count mod 8)
// and makes the capacity hold `bits` more bits: when it is below bit count / 8 +
// (bits - bit index + 7) / 8 + 1, it becomes capacity x 1.5, or that size when it is larger.
void BitStreamReserveAtEnd(uint32_t stream, uint32_t bits);

// One bit at the cursor: an aligned cursor starts a clean byte (0x80 or 0), otherwise a 1 bit is
// ORed in; the cursor steps one bit; bit count + 1.
void BitStreamWriteBit(uint32_t stream, bool bit);
// BitStreamReserveAtEnd(stream, 1), then BitStreamWriteBit.
void BitStreamAppendBit(uint32_t stream, bool bit);
// Eight bits at the cursor: aligned, the byte is stored; otherwise its top bit index + 1 bits are
// ORed into the current byte and the rest start the next byte (stored, not ORed). Byte position
// + 1, bit count + 8, the bit index unchanged.
void BitStreamWriteByte(uint32_t stream, uint8_t value);

// Appends `bits` bits from guest memory at `source`: the whole bytes, then bits mod 8 bits from
// the top of the next source byte. A count of 0 writes nothing but moves the cursor to the end.
void BitStreamWriteBits(uint32_t stream, uint32_t source, uint32_t bits);
// BitStreamWriteBits(stream, source, count x 8).
void BitStreamWriteBytes(uint32_t stream, uint32_t source, uint32_t count);
// Appends `count` elements of `element_size` bytes from guest memory at `source`, each least
// significant byte first. A size of 0 or less writes nothing.
void BitStreamWrite(uint32_t stream, uint32_t source, int32_t element_size, uint32_t count);
// BitStreamWrite(stream, source, 8, count).
void BitStreamWriteUInt64s(uint32_t stream, uint32_t source, uint32_t count);
// BitStreamWrite(stream, source, 8, 1); returns the stream.
uint32_t BitStreamWriteUInt64(uint32_t stream, uint32_t source);

// --- Reading --------------------------------------------------------------------------------

// Reads one bit at the cursor into the byte at `destination` (1 or 0) and steps the cursor. With
// no bit left: the error flag set, cursor and destination unchanged. (The console had two entry
// points of this behaviour; both are this function.)
void BitStreamReadBit(uint32_t stream, uint32_t destination);
// Reads the 8 bits at the cursor into the byte at `destination`; byte position + 1, the bit index
// unchanged. Fewer than 8 bits left: the error flag set, nothing else changed.
void BitStreamReadByte(uint32_t stream, uint32_t destination);
// Reads `bits` bits into `destination`: the whole bytes, then bits mod 8 bits packed from the top
// of the next destination byte (its low bits 0). Fewer bits left: the error flag set, nothing
// read, the cursor unchanged.
void BitStreamReadBits(uint32_t stream, uint32_t destination, uint32_t bits);
// Reads `count` elements of `element_size` bytes into `destination`, the first wire byte of each
// into its least significant (last) byte. A byte with fewer than 8 bits left sets the error flag
// and is not stored, nor is any byte after it (the cursor stays, so none of them could be read).
// A byte the bit count allows but the buffer's size does not hold (a bit count set beyond the
// bytes) reports system error 0xE0000019, sets the error flag and ends the read. A size of 0 or
// less reads nothing.
void BitStreamRead(uint32_t stream, uint32_t destination, int32_t element_size, uint32_t count);

// --- Byte blocks ----------------------------------------------------------------------------

// Appends the pooled buffer's bytes (its size cut to its capacity) as a byte block: the 32-bit
// count, then the bytes. Returns the stream.
uint32_t BitStreamWriteBuffer(uint32_t stream, uint32_t buffer);
// Reads a byte block into the pooled buffer. When the count read fails (or the error flag was
// already set) the buffer is left as it was. A count larger than the whole bytes left sets the
// error flag and leaves the buffer as it was, so no storage is taken for bytes that are not
// there. Otherwise the capacity becomes exactly the count (kept when 0), the bytes are read and
// the size becomes the count. Returns the stream.
uint32_t BitStreamReadBuffer(uint32_t stream, uint32_t buffer);
// BitStreamReadBuffer into the destination stream's buffer, then in every case the destination's
// bit count = 8 x its buffer's size (cut to its capacity); its cursor is not moved. Returns
// `stream`.
uint32_t BitStreamReadBitStream(uint32_t stream, uint32_t destination);

}  // namespace tavo::online::serialisation
