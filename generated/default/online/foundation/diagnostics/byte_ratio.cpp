// The byte-ratio statistic's sums and ratio.
#include "online/foundation/diagnostics/byte_ratio.h"

#include <vdk/guest/guest.h>

#include "online/foundation/buffers/accessors.h"
#include "online/foundation/diagnostics/diagnostics_records.h"

namespace tavo::online::foundation {

using vdk::guest::At;

uint32_t ByteRatioAdd(uint32_t stats, uint32_t first_buffer, uint32_t second_buffer) {
  vdk::guest::Enter<"ByteRatioAdd">();
  ByteRatioStatsRecord& record = At<ByteRatioStatsRecord>(stats);
  // Unsigned addition wraps: a total of 0xFFFFFFF0 plus a buffer of 0x20 bytes becomes 0x10.
  record.first_total = record.first_total + PooledBufferSize(first_buffer);
  const uint32_t second = record.second_total + PooledBufferSize(second_buffer);
  record.second_total = second;
  return second;
}

float ByteRatio(uint32_t stats) {
  const ByteRatioStatsRecord& record = At<ByteRatioStatsRecord>(stats);
  const uint32_t first = record.first_total;
  // Keeps the division below from a zero divisor. With totals of 200 and 300 the result is 1.5.
  // Each total is rounded to single precision first, so above 2^24 the low bits can be lost.
  if (first == 0) return kByteRatioNone;
  return static_cast<float>(static_cast<uint32_t>(record.second_total)) / static_cast<float>(first);
}

}  // namespace tavo::online::foundation
