// C-string operations of the framework on guest memory.
#include "online/foundation/text/c_string.h"

#include <algorithm>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/foundation/framework/constant.h"
#include "online/foundation/text/memory.h"

namespace tavo::online::foundation {

// Works on NUL-terminated text in guest memory, reading and writing it byte by byte or handing it
// to the runtime's string and format calls. Functions named "String..." other than StringEquals
// first load a character address from the word they are given; the ASCII mappings then share
// ShiftLettersInPlace. The three appends meet in BoundedAppend, which keeps text and terminator
// inside the caller's capacity. HeldTextLength goes page by page and asks whether each run is held
// before scanning it, so it stops where memory ends.
uint32_t HeldTextLength(uint32_t text, uint32_t longest) {
  vdk::guest::Enter<"HeldTextLength">();
  constexpr uint64_t kPage = 0x1000;  // commits cover whole pages of at least this size
  uint64_t length = 0;
  // The position is 64 bits wide so that a text running to the top of the 32-bit space ends the
  // loop instead of wrapping to address 0.
  for (uint64_t at = text; text != 0 && at < (uint64_t{1} << 32) && length < longest;) {
    // An unaligned start gives a short first run: at 0x12F34 it is 0xCC bytes, and the later runs
    // are whole pages.
    const uint64_t run = kPage - at % kPage;
    const auto address = static_cast<uint32_t>(at);
    if (!vdk::guest::HoldsBytes(address, run)) break;
    const uint32_t found = vdk::crt::Strnlen(address, static_cast<uint32_t>(run));
    // A run is scanned in full even when `longest` ends inside it, so the sum is clamped: 200
    // found with a `longest` of 10 gives 10.
    if (found < run) return static_cast<uint32_t>(std::min<uint64_t>(length + found, longest));
    length += run;
    at += run;
  }
  return static_cast<uint32_t>(std::min<uint64_t>(length, longest));
}
namespace {

using text::LoadByte;
using text::LoadWord;
using text::StoreByte;

constinit const FrameworkConstantText kEmptyText{""};
constinit const FrameworkConstantText kOneStringFormat{"%s"};

// Formats at the end of the text in `capacity` bytes; the characters appended, or -1 when they
// did not fit with their terminator (the text is then cut to end at the last byte).
int32_t BoundedAppend(uint32_t text, uint32_t capacity, uint32_t format,
                      vdk::guest::VarArgs& args) {
  const uint32_t length = vdk::crt::Strnlen(text, capacity);
  // A capacity of 0 also leaves here, which keeps `text + capacity - 1` below from pointing in
  // front of the buffer.
  if (length >= capacity) return -1;  // full (or no terminator within the capacity)
  const uint32_t room = capacity - length;
  const int32_t written = vdk::crt::FormatToBufferN(text + length, room, format, args);
  // A count equal to the room is a failure too: with "abc" in 8 bytes the room is 5, and five new
  // characters leave no byte for the terminator.
  if (written < 0 || static_cast<uint32_t>(written) >= room) {
    StoreByte(text + capacity - 1, 0);
    return -1;
  }
  return written;
}

// The case change of every byte of `text` in [first, last] by `delta`, up to the NUL.
uint32_t ShiftLettersInPlace(uint32_t text, uint8_t first, uint8_t last, int delta) {
  if (text == 0) return 0;
  for (uint32_t p = text;; ++p) {
    const uint8_t c = LoadByte(p);
    if (c == 0) break;
    if (c >= first && c <= last) StoreByte(p, static_cast<uint8_t>(c + delta));
  }
  return text;
}

}  // namespace

uint32_t EmptyStringLiteral() {
  return kEmptyText.Address();
}

bool StringEquals(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"StringEquals">();
  if (a == b) return true;
  if (a == 0) a = EmptyStringLiteral();
  if (b == 0) b = EmptyStringLiteral();
  // Catches a null side compared with the empty literal's own address, after the replacement
  // above.
  if (a == b) return true;
  for (uint32_t i = 0;; ++i) {
    const uint8_t x = LoadByte(a + i);
    // Comparing before testing for NUL means a shorter text differs at its terminator, so neither
    // side is read past its end.
    if (x != LoadByte(b + i)) return false;
    if (x == 0) return true;
  }
}

uint32_t StringLength(uint32_t string) {
  vdk::guest::Enter<"StringLength">();
  // `string` is the address of the word, so the null test covers the loaded pointer and not
  // `string` itself.
  const uint32_t chars = LoadWord(string);
  return chars == 0 ? 0 : vdk::crt::Strlen(chars);
}

void StringToUpper(uint32_t string) {
  vdk::guest::Enter<"StringToUpper">();
  // A null character address needs no test here, as ShiftLettersInPlace returns at once for 0.
  AsciiUpperInPlace(LoadWord(string));
}

void StringToLower(uint32_t string) {
  vdk::guest::Enter<"StringToLower">();
  AsciiLowerInPlace(LoadWord(string));
}

int32_t StringFind(uint32_t string, uint32_t needle) {
  vdk::guest::Enter<"StringFind">();
  const uint32_t chars = LoadWord(string);
  // Each pointer is tested before its first byte is read. An empty needle gives -1 here, where a
  // plain substring search would match at index 0.
  if (chars == 0 || LoadByte(chars) == 0 || needle == 0 || LoadByte(needle) == 0) return -1;
  const uint32_t match = vdk::crt::Strstr(chars, needle);
  return match == 0 ? -1 : static_cast<int32_t>(match - chars);
}

uint32_t AsciiUpperInPlace(uint32_t text) {
  vdk::guest::Enter<"AsciiUpperInPlace">();
  return ShiftLettersInPlace(text, 'a', 'z', -32);
}

uint32_t AsciiLowerInPlace(uint32_t text) {
  vdk::guest::Enter<"AsciiLowerInPlace">();
  return ShiftLettersInPlace(text, 'A', 'Z', 32);
}

int32_t AppendFormatted(uint32_t text, uint32_t capacity, uint32_t format, uint32_t va_list) {
  vdk::guest::Enter<"AppendFormatted">();
  vdk::guest::VarArgs args = vdk::guest::VarArgs::FromVaList(vdk::guest::Base(), va_list);
  return BoundedAppend(text, capacity, format, args);
}

int32_t AppendFormattedArgs(uint32_t text, uint32_t capacity, uint32_t format,
                            vdk::guest::VarArgs& args) {
  return BoundedAppend(text, capacity, format, args);
}

void AppendText(uint32_t text, uint32_t string, uint32_t capacity) {
  vdk::guest::Enter<"AppendText">();
  // The string travels as the argument of "%s", not as the format, so percent signs in it are
  // appended unchanged. The result is dropped, so a cut is not reported.
  vdk::guest::VarArgs args = vdk::guest::VarArgs::FromHost({string});
  BoundedAppend(text, capacity, kOneStringFormat.Address(), args);
}

uint32_t CopyStringTo(uint32_t source, uint32_t destination) {
  vdk::guest::Enter<"CopyStringTo">();
  for (uint32_t i = 0;; ++i) {
    const uint8_t c = LoadByte(source + i);
    StoreByte(destination + i, c);
    // The result is a position in the source, not the destination, so a caller can step through
    // texts stored back to back. The destination must have room for the text and its NUL.
    if (c == 0) return source + i + 1;
  }
}

uint32_t SkipCharsInSet(uint32_t text, uint32_t set, uint32_t set_length) {
  vdk::guest::Enter<"SkipCharsInSet">();
  uint32_t p = text;
  uint32_t i = 0;
  // The terminator is never skipped, also when the set holds a zero byte.
  while (i < set_length && LoadByte(p) != 0) {
    if (LoadByte(set + i) == LoadByte(p)) {
      ++p;
      // A match restarts the set for the next character; reaching `set_length` without one means
      // the byte at p is no member.
      i = 0;
    } else {
      ++i;
    }
  }
  return p;
}

uint32_t FindFirstOfSet(uint32_t text, uint32_t set) {
  vdk::guest::Enter<"FindFirstOfSet">();
  for (uint32_t p = text;; ++p) {
    const uint8_t c = LoadByte(p);
    // The terminator is returned like a match, so a caller reads the byte there to tell the two
    // apart.
    if (c == 0) return p;
    for (uint32_t s = set;; ++s) {
      const uint8_t member = LoadByte(s);
      if (member == 0) break;
      if (member == c) return p;
    }
  }
}

}  // namespace tavo::online::foundation
