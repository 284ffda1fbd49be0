// Wire bytes a test writes out by hand: little-endian integers of any width and the
// concatenation of parts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace online_wire_bytes {

using Bytes = std::vector<uint8_t>;

// The low `width` bytes of `value`, least significant first.
inline Bytes Le(uint64_t value, uint32_t width) {
  Bytes bytes;
  for (uint32_t i = 0; i < width; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  return bytes;
}
inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace online_wire_bytes
