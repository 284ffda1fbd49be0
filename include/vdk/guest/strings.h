// Zero-terminated text in guest memory: single-byte strings, and wide strings of 16-bit code
// units in guest byte order (UTF-16, as the console keeps wide text).
//
// Every read and write takes its bound (a maximum length or a capacity) and never touches guest
// memory past it; text goes byte by byte through the current guest memory, so it may end just
// before unmapped memory, and addresses wrap at 32 bits.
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

// ---- Host text conversion ----------------------------------------------------------------------

// UTF-16 as UTF-8. An unpaired surrogate becomes U+FFFD.
inline std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDFFF) {
      const bool paired =
          c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
      c = paired ? 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00) : 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// UTF-8 as UTF-16. Each ill-formed part (a stray or missing continuation byte, an overlong form,
// an encoded surrogate, a value above U+10FFFF) becomes one U+FFFD, and decoding goes on at the
// next byte that can start a character.
inline std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<uint8_t>(text[i++]);
    if (lead < 0x80) {
      out.push_back(lead);
      continue;
    }
    // The sequence length and the range of the second byte that keeps the form shortest and
    // the value a scalar value.
    size_t extra = 0;
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    uint32_t c = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      c = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      c = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      out.push_back(u'\uFFFD');
      continue;
    }
    bool complete = true;
    for (size_t k = 0; k < extra; ++k, low = 0x80, high = 0xBF) {
      const auto next = i < text.size() ? static_cast<uint8_t>(text[i]) : uint8_t{0};
      if (i >= text.size() || next < low || next > high) {
        complete = false;
        break;
      }
      c = (c << 6) | (next & 0x3F);
      ++i;
    }
    if (!complete) {
      out.push_back(u'\uFFFD');
    } else if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

// ---- Wide strings ------------------------------------------------------------------------------
// Lengths and capacities count 16-bit units; a unit's address is the string's plus twice its
// index.

namespace detail {
inline uint16_t LoadWideUnit(uint32_t address) {
  return static_cast<uint16_t>(*HostOf(address) << 8 | *HostOf(address + 1));
}
inline void StoreWideUnit(uint32_t address, uint16_t unit) {
  *HostOf(address) = static_cast<uint8_t>(unit >> 8);
  *HostOf(address + 1) = static_cast<uint8_t>(unit);
}
inline uint32_t WideUnitAddress(uint32_t address, size_t index) {
  return address + 2 * static_cast<uint32_t>(index);
}
// The units and a terminating zero unit.
inline void StoreWideText(uint32_t address, std::u16string_view units) {
  for (size_t i = 0; i < units.size(); ++i)
    StoreWideUnit(WideUnitAddress(address, i), static_cast<uint16_t>(units[i]));
  StoreWideUnit(WideUnitAddress(address, units.size()), 0);
}
}  // namespace detail

// The number of units before the terminating zero unit, or max_length when none comes first
// (reading at most max_length units).
inline size_t WideStringLength(uint32_t address, size_t max_length) {
  size_t length = 0;
  while (length < max_length && detail::LoadWideUnit(detail::WideUnitAddress(address, length)))
    ++length;
  return length;
}

// The units at the address up to the terminating zero, at most max_length of them.
inline std::u16string ReadWideString(uint32_t address, size_t max_length) {
  std::u16string text;
  for (size_t i = 0; i < max_length; ++i) {
    const uint16_t unit = detail::LoadWideUnit(detail::WideUnitAddress(address, i));
    if (unit == 0) break;
    text.push_back(static_cast<char16_t>(unit));
  }
  return text;
}

// The same text as UTF-8 (an unpaired surrogate becomes U+FFFD).
inline std::string ReadWideStringUtf8(uint32_t address, size_t max_length) {
  return Utf16ToUtf8(ReadWideString(address, max_length));
}

namespace detail {
// The units of text that fit in capacity units with a zero after them, one less where the cut
// would separate a surrogate pair. Kept out of line: inlined into a caller with a short literal,
// the optimiser flags the cut branch's reads, which that caller never reaches.
[[gnu::noinline]] inline size_t WideLengthWithin(std::u16string_view text, size_t capacity) {
  size_t length = text.size();
  if (length >= capacity) {
    length = capacity - 1;
    if (length > 0 && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF &&
        text[length] >= 0xDC00 && text[length] <= 0xDFFF) {
      --length;
    }
  }
  return length;
}
}  // namespace detail

// Writes the text and a terminating zero unit into a field of capacity units, cutting the text to
// capacity - 1 units, and one unit less where the cut would separate a surrogate pair. Returns the
// number of units written (without the zero); a capacity of 0 writes nothing.
inline size_t WriteWideString(uint32_t address, std::u16string_view text, size_t capacity) {
  if (capacity == 0) return 0;
  const size_t length = detail::WideLengthWithin(text, capacity);
  detail::StoreWideText(address, text.substr(0, length));
  return length;
}

// Host UTF-8 text written as a wide string, as WriteWideString writes it (ill-formed UTF-8
// becomes U+FFFD).
inline size_t WriteWideStringUtf8(uint32_t address, std::string_view text, size_t capacity) {
  return WriteWideString(address, Utf8ToUtf16(text), capacity);
}

// Copies the wide string at source (up to its terminating zero) and a terminating zero into a
// field of capacity units at destination, cutting it to capacity - 1 units as they are; the two
// may overlap. Reads at most capacity - 1 units of the source. Returns the number of units copied
// (without the zero); a capacity of 0 writes nothing.
inline size_t CopyWideString(uint32_t destination, uint32_t source, size_t capacity) {
  if (capacity == 0) return 0;
  const std::u16string text = ReadWideString(source, capacity - 1);
  detail::StoreWideText(destination, text);
  return text.size();
}

}  // namespace vdk::guest
