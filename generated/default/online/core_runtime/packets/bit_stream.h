// Bit streams over pooled buffers (foundation::BitStreamRecord) and bit cursors over byte
// buffers (packets_records.h): the bookkeeping of their limits and positions.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// A bit stream (foundation::BitStreamRecord) over its PooledBuffer. SyncLimit: the size cut to
// the capacity, then the bit limit size x 8 (wrapping). Clear: size, bit limit and byte position
// 0, bit index 7; the error byte kept. HasRoomToAppend: 1 when the cursor (byte position x 8 -
// bit index + 7 bits consumed) is at the bit limit and capacity x 8 holds `bits` more (in 64
// bits, so no sum wraps), else 0.
void BitStreamSyncLimit(uint32_t stream);
void BitStreamClear(uint32_t stream);
uint32_t BitStreamHasRoomToAppend(uint32_t stream, uint32_t bits);

// (byte pointer with its two low bits cleared) + bit position / 8.
uint32_t BitCursorByteAddress(uint32_t cursor);

}  // namespace tavo::online::core_runtime
