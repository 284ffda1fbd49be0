// Byte buffers (the framework's reference-counted PooledBuffer) planted at a test's own
// addresses: the base class and a count of 1 (the test's reference, never dropped, so nothing is
// freed), then data, size and capacity.
#pragma once

#include <cstdint>
#include <span>

#include <vdk/guest/guest.h>

#include "online/foundation/objects/ref_counted.h"

inline constexpr uint32_t kPooledBufferData = 8, kPooledBufferSize = 12, kPooledBufferCapacity = 16;

inline void PlantPooledBuffer(uint32_t buffer, uint32_t data, uint32_t size, uint32_t capacity,
                              std::span<const uint8_t> bytes = {}) {
  tavo::online::foundation::RefCountedInit(buffer);
  vdk::guest::At<vdk::be_u32>(buffer + kPooledBufferData) = data;
  vdk::guest::At<vdk::be_u32>(buffer + kPooledBufferSize) = size;
  vdk::guest::At<vdk::be_u32>(buffer + kPooledBufferCapacity) = capacity;
  for (size_t i = 0; i < bytes.size(); ++i) {
    vdk::guest::At<uint8_t>(data + static_cast<uint32_t>(i)) = bytes[i];
  }
}

// The buffer's reference count.
inline uint32_t ReferenceCount(uint32_t buffer) {
  return vdk::guest::At<vdk::be_u32>(buffer + 4);
}
