// The byte-ratio statistic (diagnostics_records.h): two running byte totals and their ratio.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// The first and second totals + each PooledBuffer's PooledBufferSize, modulo 2^32;
// returns the new second total.
uint32_t ByteRatioAdd(uint32_t stats, uint32_t first_buffer, uint32_t second_buffer);
// second / first; kByteRatioNone while the first total is 0.
inline constexpr float kByteRatioNone = 1.0f;
float ByteRatio(uint32_t stats);

}  // namespace tavo::online::foundation
