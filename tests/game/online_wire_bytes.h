// Wire bytes the remote-call tests write their expectations with: a u32 least significant byte
// first, a string field (u16 count with the NUL, the characters, the NUL) and a concatenation.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace online_wire {

using Bytes = std::vector<uint8_t>;

inline Bytes U32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}
inline Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
inline Bytes Field(const std::string& text) {
  const auto count = static_cast<uint16_t>(text.size() + 1);
  Bytes field{static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)};
  field.insert(field.end(), text.begin(), text.end());
  field.push_back(0);
  return field;
}

}  // namespace online_wire
