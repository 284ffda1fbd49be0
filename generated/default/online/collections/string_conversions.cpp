// The framework string's concatenations, reserve, case-insensitive search and conversions.
#include "online/collections/string_conversions.h"

#include <string_view>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/collections/text_utilities.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/text/c_string.h"
#include "online/foundation/text/encoding.h"
#include "online/foundation/text/memory.h"
#include "online/foundation/text/text_records.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::collections {
namespace {

using core_runtime::AllocationCategory;
using foundation::text::LoadByte;
using foundation::text::LoadWord;
using foundation::text::StoreByte;
using foundation::text::StoreUnit;
using foundation::text::StoreWord;

constexpr uint32_t kCountWord = 4;
// The encoding number of the code page that measures UTF-8 text.
constexpr uint32_t kUtf8Measure = 1;

// A counted block (category 9) of `size` bytes after its count word, `count` in that word: the
// payload's address, or 0.
uint32_t NewBlock(uint64_t size, uint32_t count) {
  if (size == 0 || size > 0xFFFFFFFFu - kCountWord) return 0;
  const uint32_t block = core_runtime::FrameworkAllocate(static_cast<uint32_t>(size) + kCountWord,
                                                         AllocationCategory::kText);
  if (block == 0) return 0;
  StoreWord(block, count);
  return block + kCountWord;
}

void FreeBlock(uint32_t payload) {
  if (payload != 0) core_runtime::FrameworkRelease(payload - kCountWord, AllocationCategory::kText);
}

bool IsEmptyText(uint32_t text) {
  return text == 0 || LoadByte(text) == 0;
}

// Copies at most `limit` bytes of the C text up to its terminator to `destination`; the bytes
// copied.
uint32_t CopyBounded(uint32_t destination, uint32_t text, uint32_t limit) {
  if (text == 0) return 0;
  const uint32_t length = vdk::crt::Strnlen(text, limit);
  vdk::crt::Memmove(destination, text, length);
  return length;
}

// The concatenation of two C texts, each side null or empty taken as the copy of the other.
uint32_t ConcatTexts(uint32_t result, uint32_t a, uint32_t b) {
  if (IsEmptyText(a)) {
    strings::DuplicateString(result, b);
    return result;
  }
  if (IsEmptyText(b)) {
    strings::DuplicateString(result, a);
    return result;
  }
  return StringConcatParts(result, a, vdk::crt::Strlen(a), b, vdk::crt::Strlen(b));
}

// Well-formed UTF-8 of one- to three-byte characters up to the terminator (no overlong form, no
// encoded surrogate, no continuation byte outside a sequence).
bool IsWellFormedUtf8(uint32_t text) {
  for (uint32_t p = text;;) {
    const uint8_t lead = LoadByte(p);
    if (lead == 0) return true;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    uint32_t continuations;
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      continuations = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      continuations = 2;
      if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
      if (lead == 0xED) high = 0x9F;  // U+D800..U+DFFF
    } else {
      return false;
    }
    for (uint32_t i = 1; i <= continuations; ++i) {
      const uint8_t c = LoadByte(p + i);
      if (c < low || c > high) return false;
      low = 0x80;
      high = 0xBF;
    }
    p += continuations + 1;
  }
}

}  // namespace

void StringReserve(uint32_t string, uint32_t size) {
  vdk::guest::Enter<"StringReserve">();
  FreeBlock(LoadWord(string));
  const uint32_t chars = NewBlock(size, size);
  if (chars != 0) StoreByte(chars, 0);
  StoreWord(string, chars);
}

uint32_t StringConcatParts(uint32_t result, uint32_t a, uint32_t length_a, uint32_t b,
                           uint32_t length_b) {
  vdk::guest::Enter<"StringConcatParts">();
  strings::DuplicateString(result, foundation::EmptyStringLiteral());
  const uint64_t size = uint64_t{length_a} + length_b + 1;
  if (size > 0xFFFFFFFFu) {
    strings::StringDestroy(result);
    StoreWord(result, 0);
    return result;
  }
  StringReserve(result, static_cast<uint32_t>(size));
  const uint32_t chars = LoadWord(result);
  if (chars == 0) return result;
  const uint32_t copied_a = CopyBounded(chars, a, length_a);
  const uint32_t copied_b = CopyBounded(chars + copied_a, b, length_b);
  StoreByte(chars + copied_a + copied_b, 0);
  return result;
}

uint32_t StringConcat(uint32_t result, uint32_t a, uint32_t b) {
  vdk::guest::Enter<"StringConcat">();
  return ConcatTexts(result, LoadWord(a), LoadWord(b));
}

uint32_t StringConcatCStr(uint32_t result, uint32_t a, uint32_t b) {
  vdk::guest::Enter<"StringConcatCStr">();
  return ConcatTexts(result, LoadWord(a), b);
}

uint32_t CStrConcatString(uint32_t result, uint32_t a, uint32_t b) {
  vdk::guest::Enter<"CStrConcatString">();
  return ConcatTexts(result, a, LoadWord(b));
}

int32_t StringFindNoCase(uint32_t string, uint32_t needle) {
  vdk::guest::Enter<"StringFindNoCase">();
  return FindTextNoCase(LoadWord(string), needle);
}

uint32_t StringAssignWide(uint32_t string, uint32_t wide_text) {
  vdk::guest::Enter<"StringAssignWide">();
  // The old block goes after the new text is made: the 16-bit text may lie inside it.
  const uint32_t old = LoadWord(string);
  strings::StringFromWideChars(string, wide_text);
  FreeBlock(old);
  return string;
}

void WideStringFromUtf8(uint32_t text, uint32_t wide_string) {
  vdk::guest::Enter<"WideStringFromUtf8">();
  StoreWord(wide_string, 0);
  if (text == 0 || !IsWellFormedUtf8(text)) return;
  const uint32_t count = foundation::WideLengthOfMultiByte(kUtf8Measure, text);
  if (count == 0 || count > 0x7FFFFFFEu) return;
  const uint32_t capacity = count + 1;
  const uint32_t units = NewBlock(2 * uint64_t{capacity}, capacity);
  if (units == 0) return;
  StoreUnit(units, 0);
  if (foundation::Utf8ToUtf16(text, units, count) != static_cast<int32_t>(count)) {
    FreeBlock(units);
    return;
  }
  StoreWord(wide_string, units);
}

void Utf8BufferAssignLatin1(uint32_t buffer, uint32_t text, uint8_t terminate_last) {
  vdk::guest::Enter<"Utf8BufferAssignLatin1">();
  auto& record = vdk::guest::At<foundation::Utf8Buffer>(buffer);
  // The old block goes after the conversion: the text may lie inside it.
  const uint32_t old = record.data;
  record.data = 0;
  record.size = 0;
  if (text == 0) text = foundation::EmptyStringLiteral();
  const uint64_t capacity = 2 * uint64_t{vdk::crt::Strlen(text)} + 1;
  const uint32_t chars =
      capacity > 0xFFFFFFFFu ? 0 : NewBlock(capacity, static_cast<uint32_t>(capacity));
  if (chars != 0) {
    foundation::Latin1ToUtf8(text, chars, static_cast<uint32_t>(capacity));
    if (terminate_last != 0) StoreByte(chars + static_cast<uint32_t>(capacity) - 1, 0);
    record.data = chars;
    record.size = static_cast<uint32_t>(capacity);
  }
  FreeBlock(old);
}

}  // namespace tavo::online::collections
