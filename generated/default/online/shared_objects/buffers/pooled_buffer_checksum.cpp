// The pooled byte buffer's trailing check byte: reading the last byte, checking and appending it.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/foundation/buffers/accessors.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/shared_objects/buffers/shared_objects_buffer_records.h"

namespace tavo::online::shared_objects {
namespace {

using vdk::guest::At;

// The size cut to the capacity (stored back); 0 for a buffer without storage in guest memory.
uint32_t HeldSize(uint32_t buffer) {
  const uint32_t size = foundation::PooledBufferSize(buffer);
  const uint32_t data = At<PooledBufferRecord>(buffer).data;
  return size != 0 && vdk::guest::HoldsBytes(data, size) ? size : 0;
}

}  // namespace

uint8_t PooledBufferLastByte(uint32_t buffer) {
  vdk::guest::Enter<"PooledBufferLastByte">();
  const uint32_t size = HeldSize(buffer);
  if (size == 0) return 0;
  return At<uint8_t>(At<PooledBufferRecord>(buffer).data + size - 1);
}

bool PooledBufferVerifyChecksum(uint32_t buffer, uint8_t seed) {
  vdk::guest::Enter<"PooledBufferVerifyChecksum">();
  const uint32_t size = HeldSize(buffer);
  if (size == 0) return false;
  // The held bytes less the last, checked against the last (the size is already cut and held).
  const uint32_t data = At<PooledBufferRecord>(buffer).data;
  return foundation::MessageChecksum(data, size - 1, seed) == At<uint8_t>(data + size - 1);
}

bool PooledBufferAppendChecksum(uint32_t buffer, uint8_t seed) {
  vdk::guest::Enter<"PooledBufferAppendChecksum">();
  const uint32_t size = foundation::PooledBufferSize(buffer);
  if (size != HeldSize(buffer) || !PooledBufferGrowFor(buffer, size + 1)) return false;
  const uint8_t check = foundation::PooledBufferChecksum(buffer, size, seed);
  PooledBufferRecord& record = At<PooledBufferRecord>(buffer);
  const uint32_t data = record.data;
  if (data == 0 || !vdk::guest::HoldsBytes(data + size, 1)) return false;
  At<uint8_t>(data + size) = check;
  record.size = size + 1;
  return true;
}

}  // namespace tavo::online::shared_objects
