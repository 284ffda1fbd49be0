// Accessors of the framework's byte buffer (PooledBufferView) and of its byte and bit cursors
// (buffers_records.h): size queries that first cut a size stored above the capacity,
// the cursors' bound tests and moves, comparisons, the one-byte message checksum, in-place byte
// swaps and the highest set bit. Addresses are guest addresses.
#pragma once

#include <cstdint>
#include <span>

namespace tavo::online::foundation {

// --- Buffer ---------------------------------------------------------------------------------

uint32_t PooledBufferData(uint32_t buffer);
// data + offset, unchecked.
uint32_t PooledBufferDataAt(uint32_t buffer, uint32_t offset);
// The size, first cut to the capacity (the cut size stored) when it lies above it.
uint32_t PooledBufferSize(uint32_t buffer);
uint32_t PooledBufferCapacity(uint32_t buffer);
// size = n, unchecked (a later size query cuts it).
void PooledBufferSetSize(uint32_t buffer, uint32_t n);
void PooledBufferClear(uint32_t buffer);
// PooledBufferSize, then one byte less; returns the new size (0 - 1 wraps as the console's did).
uint32_t PooledBufferDropLast(uint32_t buffer);
// Equal stored sizes (not cut) and equal bytes over the size cut to both capacities.
bool PooledBufferEquals(uint32_t a, uint32_t b);
// The message checksum of the first `length` bytes (cut to the buffer's size): the little-endian
// 32-bit sum of the whole four-byte groups, its four bytes added to the seed plus the bytes left.
uint8_t PooledBufferChecksum(uint32_t buffer, uint32_t length, uint8_t seed);
// The same over `length` guest bytes at `data`.
uint8_t MessageChecksum(uint32_t data, uint32_t length, uint8_t seed);
// The same over host bytes (bytes staged before they go into a buffer).
uint8_t MessageChecksumOfBytes(std::span<const uint8_t> bytes, uint8_t seed);

// --- Byte cursor ----------------------------------------------------------------------------

// Copies error flag, buffer and position, then takes a reference on the buffer. Returns stream.
uint32_t MessageStreamCopyInit(uint32_t stream, uint32_t other);
// Releases the held buffer, if any, and clears the pointer.
void ResetHeldReference(uint32_t stream);
uint32_t MessageStreamGetBuffer(uint32_t stream);
uint32_t MessageStreamGetPosition(uint32_t stream);
uint32_t MessageStreamSize(uint32_t stream);
uint32_t MessageStreamCapacity(uint32_t stream);
void MessageStreamRewind(uint32_t stream);
void MessageStreamClear(uint32_t stream);
// false when the capacity is below n, else size = n.
bool MessageStreamSetLength(uint32_t stream, uint32_t n);
// The read guard: false with the error flag set when fewer than n bytes remain after the
// position (stored size less position, unsigned), and for any n when the stream has no buffer.
bool MessageStreamRequireBytes(uint32_t stream, uint32_t n);
// false (nothing changed) when pos lies beyond the cut size, else position = pos.
bool MessageStreamSeek(uint32_t stream, uint32_t pos);
void MessageStreamSetError(uint32_t stream);
// Equal sizes, bytes and capacities of the two streams' buffers.
bool MessageStreamEquals(uint32_t a, uint32_t b);

// --- Bit cursor -----------------------------------------------------------------------------

void BitStreamReset(uint32_t stream);
void BitStreamSeekBit(uint32_t stream, uint32_t bit);
// Bits consumed: byte position * 8 + 7 - bit index.
uint32_t BitStreamBitPosition(uint32_t stream);
// bit limit >= bit position + n (unsigned, 32-bit as the console computed it).
bool BitStreamCanRead(uint32_t stream, uint32_t n);
uint32_t BitStreamBitLimit(uint32_t stream);
void BitStreamSetError(uint32_t stream);

// --- Byte order and bits --------------------------------------------------------------------

// Reverse the 2-, 4- or 8-byte value at the guest address in place; return the value as it reads
// afterwards (in guest byte order).
uint16_t SwapBytes16InPlace(uint32_t pointer);
uint32_t SwapBytes32InPlace(uint32_t pointer);
uint64_t SwapBytes64InPlace(uint32_t pointer);
// Index of the most significant set bit, -1 for 0.
int32_t HighestSetBit(uint32_t value);

}  // namespace tavo::online::foundation
