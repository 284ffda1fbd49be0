// The pooled byte buffer's write side: the positioned write every append goes through, whole-buffer
// assignment and append, and byte access with growth.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/shared_objects/buffers/shared_objects_buffer_records.h"

namespace tavo::online::shared_objects {
namespace {

using vdk::guest::At;

// The largest size a buffer grows to: doubling from 1 reaches it within 32 bits.
constexpr uint64_t kLargestBufferSize = uint64_t{1} << 31;

// The bytes of `buffer` another buffer may take: the size cut to the capacity, none without
// storage (a size stored above the capacity names bytes the storage does not hold).
uint32_t ValidBytes(const PooledBufferRecord& record) {
  return record.data == 0 ? 0 : std::min<uint32_t>(record.size, record.capacity);
}

// The capacity doubled from max(capacity, 1) until it covers `size` (at most 2^31).
uint32_t DoubledCapacity(uint32_t capacity, uint32_t size) {
  uint64_t grown = capacity == 0 ? 1 : capacity;
  while (grown < size)
    grown *= 2;
  return static_cast<uint32_t>(grown);
}

}  // namespace

bool PooledBufferGrowFor(uint32_t buffer, uint32_t size) {
  if (size > kLargestBufferSize) return false;
  const uint32_t capacity = At<PooledBufferRecord>(buffer).capacity;
  const uint32_t grown = DoubledCapacity(capacity, size);
  // The capacity already covers the size: nothing to move.
  if (grown == capacity) return true;
  return PooledBufferSetCapacity(buffer, grown);
}

uint32_t PooledBufferWrite(uint32_t buffer, uint32_t source, uint32_t count, uint32_t offset) {
  vdk::guest::Enter<"PooledBufferWrite">();
  if (count == 0) return 1;
  PooledBufferRecord& record = At<PooledBufferRecord>(buffer);
  const uint32_t size = record.size;
  const uint64_t start = offset == kPooledBufferAppend ? size : offset;
  const uint64_t end = start + count;
  if (end > kLargestBufferSize || !vdk::guest::HoldsBytes(source, count)) return 0;
  const uint32_t new_size = static_cast<uint32_t>(std::max<uint64_t>(size, end));
  const uint32_t capacity = DoubledCapacity(record.capacity, new_size);
  // Growth gives the old storage back before the bytes are copied: a source inside that storage
  // (a buffer appended to itself) is held aside first.
  const uint32_t old_data = record.data;
  const uint32_t old_capacity = record.capacity;
  std::vector<uint8_t> held;
  if (capacity != old_capacity && old_data != 0 && source < uint64_t{old_data} + old_capacity &&
      old_data < uint64_t{source} + count) {
    held.resize(count);
    for (uint32_t i = 0; i < count; ++i)
      held[i] = At<uint8_t>(source + i);
  }
  if (capacity != old_capacity && !PooledBufferSetCapacity(buffer, capacity)) return 0;
  // A damaged record (a capacity without storage, storage outside guest memory) takes no bytes.
  const uint32_t data = record.data;
  const uint32_t target = data + static_cast<uint32_t>(start);
  if (data == 0 || uint64_t{data} + end > (uint64_t{1} << 32) ||
      !vdk::guest::HoldsBytes(target, count)) {
    return 0;
  }
  if (held.empty()) {
    vdk::crt::Memmove(target, source, count);
  } else {
    for (uint32_t i = 0; i < count; ++i)
      At<uint8_t>(target + i) = held[i];
  }
  record.size = new_size;
  return 1;
}

uint32_t PooledBufferAssign(uint32_t target, uint32_t source) {
  vdk::guest::Enter<"PooledBufferAssign">();
  if (target == source) return target;
  const PooledBufferRecord& from = At<PooledBufferRecord>(source);
  const uint32_t data = from.data;
  const uint32_t count = ValidBytes(from);
  PooledBufferRecord& to = At<PooledBufferRecord>(target);
  to.size = 0;
  // Room for exactly the source's bytes at once, so the write itself never reallocates.
  if (to.capacity < count) PooledBufferSetCapacity(target, count);
  PooledBufferWrite(target, data, count, kPooledBufferAppend);
  return target;
}

uint32_t PooledBufferAppend(uint32_t target, uint32_t source) {
  vdk::guest::Enter<"PooledBufferAppend">();
  const PooledBufferRecord& from = At<PooledBufferRecord>(source);
  PooledBufferWrite(target, from.data, ValidBytes(from), kPooledBufferAppend);
  return target;
}

uint32_t PooledBufferByteAt(uint32_t buffer, uint32_t index) {
  vdk::guest::Enter<"PooledBufferByteAt">();
  if (index >= kLargestBufferSize) return 0;
  PooledBufferRecord& record = At<PooledBufferRecord>(buffer);
  if (index >= record.capacity) {
    // One and a half times the index, and never less than room for the byte itself.
    const uint64_t grown = std::max<uint64_t>(uint64_t{index} * 15 / 10, uint64_t{index} + 1);
    if (!PooledBufferSetCapacity(buffer, static_cast<uint32_t>(grown))) return 0;
  }
  const uint32_t data = record.data;
  // A damaged record's storage may not hold the byte, nor may data + index wrap past 4 GB.
  if (data == 0 || uint64_t{data} + index >= (uint64_t{1} << 32) ||
      !vdk::guest::HoldsBytes(data + index, 1)) {
    return 0;
  }
  if (index >= record.size) record.size = index + 1;
  return data + index;
}

}  // namespace tavo::online::shared_objects
