// The bytes of the framework's byte holders as the digest and sealing tests plant and read them:
// a pooled buffer made with a content (data +8, size +12) and read back, and a byte array's
// bytes (first +8, end +12).
#pragma once

#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>

#include "online/shared_objects/buffers/pooled_buffer.h"

// A pooled buffer of `capacity` made at `buffer`, with `bytes` as its content.
inline void MakeBufferWith(uint32_t buffer, const std::vector<uint8_t>& bytes,
                           uint32_t capacity = 1024) {
  using vdk::guest::At;
  tavo::online::shared_objects::PooledBufferCreate(buffer, capacity);
  const uint32_t data = At<vdk::be_u32>(buffer + 8);
  for (size_t i = 0; i < bytes.size(); ++i)
    At<uint8_t>(data + static_cast<uint32_t>(i)) = bytes[i];
  At<vdk::be_u32>(buffer + 12) = static_cast<uint32_t>(bytes.size());
}

inline std::vector<uint8_t> GuestBytes(uint32_t first, uint32_t count) {
  std::vector<uint8_t> bytes(count);
  for (uint32_t i = 0; i < count; ++i)
    bytes[i] = vdk::guest::At<uint8_t>(first + i);
  return bytes;
}

// A pooled buffer's content.
inline std::vector<uint8_t> BufferContent(uint32_t buffer) {
  return GuestBytes(vdk::guest::At<vdk::be_u32>(buffer + 8),
                    vdk::guest::At<vdk::be_u32>(buffer + 12));
}

// A byte array's bytes.
inline std::vector<uint8_t> ByteArrayContent(uint32_t array) {
  const uint32_t first = vdk::guest::At<vdk::be_u32>(array + 8);
  return GuestBytes(first, vdk::guest::At<vdk::be_u32>(array + 12) - first);
}
