// Golden wire bytes of the framework's remote-call messages, written out by the tests: numbers
// least significant byte first, string fields as their u16 count (the NUL included), the bytes
// and the NUL, and byte runs joined in order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace online_wire {

using Bytes = std::vector<uint8_t>;

inline Bytes Le(uint64_t value, uint32_t width) {
  Bytes bytes;
  for (uint32_t i = 0; i < width; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  return bytes;
}
inline Bytes Le32(uint32_t value) { return Le(value, 4); }

inline Bytes StringFieldBytes(const std::string& text) {
  const uint32_t count = static_cast<uint32_t>(text.size()) + 1;
  Bytes bytes = Le(count, 2);
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

inline Bytes Concat(std::initializer_list<Bytes> runs) {
  Bytes all;
  for (const Bytes& run : runs) all.insert(all.end(), run.begin(), run.end());
  return all;
}

}  // namespace online_wire
