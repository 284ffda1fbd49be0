// Little-endian fields of files and wire formats the host writes and reads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavo::os {

// The low `bytes` bytes of the value, least significant first.
inline void StoreLittleEndian(void* out, uint64_t value, size_t bytes) {
  auto* target = static_cast<uint8_t*>(out);
  for (size_t i = 0; i < bytes; ++i) target[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint32_t LoadLittleEndian32(const void* in) {
  const auto* source = static_cast<const uint8_t*>(in);
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= uint32_t{source[i]} << (8 * i);
  return value;
}

}  // namespace tavo::os
