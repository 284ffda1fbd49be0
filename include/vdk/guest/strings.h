// Zero-terminated strings in guest memory (single-byte text, as the console keeps it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <vdk/guest/pointer.h>

namespace vdk::guest {

// The text at the address up to its terminating zero, or up to max_length characters when no
// zero comes first. Reads byte by byte, so a string that ends just before unmapped memory is fine.
inline std::string ReadString(uint32_t address, size_t max_length) {
  std::string text;
  for (size_t i = 0; i < max_length; ++i) {
    const char c = static_cast<char>(*HostOf(address + static_cast<uint32_t>(i)));
    if (c == '\0') break;
    text.push_back(c);
  }
  return text;
}

// Writes the text and a terminating zero into a field of capacity bytes, cutting the text to
// capacity - 1 characters. Returns the number of characters written (without the zero); a
// capacity of 0 writes nothing.
inline size_t WriteString(uint32_t address, std::string_view text, size_t capacity) {
  if (capacity == 0) return 0;
  const size_t length = text.size() < capacity ? text.size() : capacity - 1;
  for (size_t i = 0; i < length; ++i) {
    *HostOf(address + static_cast<uint32_t>(i)) = static_cast<uint8_t>(text[i]);
  }
  *HostOf(address + static_cast<uint32_t>(length)) = 0;
  return length;
}

}  // namespace vdk::guest
