// Splitting an option line into arguments.
#include "online/strings/text/argument_splitting.h"

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/text/c_string.h"
#include "online/foundation/text/memory.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::strings {
namespace {

using foundation::text::LoadByte;
using foundation::text::LoadWord;
using foundation::text::StoreByte;
using foundation::text::StoreWord;

constexpr uint8_t kSpace = 0x20;
constexpr uint8_t kQuote = 0x22;

// The position of the next quote after `from`, or `length` when there is none.
uint32_t NextQuote(uint32_t text, uint32_t from, uint32_t length) {
  // `from` may equal `length`, as when the opening quote is the last byte. The loop then reads
  // nothing and the result is `length`, which callers take as a section left open to the end of
  // the text.
  uint32_t i = from;
  while (i < length && LoadByte(text + i) != kQuote)
    ++i;
  return i;
}

// A new string block of `capacity` bytes (count = capacity) whose first byte is the terminator.
uint32_t NewArgument(uint32_t capacity) {
  // The array comes uninitialised, so the first byte is cleared at once. The block is then a valid
  // empty text before any character is copied into it.
  const uint32_t chars = NewCountedArray8(capacity, core_runtime::kNoSourceFile, 0);
  if (chars != 0) StoreByte(chars, 0);
  return chars;
}

// A negative length counts as 0, so it gives the single empty argument of an empty text.
uint32_t Length(int32_t length) {
  return length > 0 ? static_cast<uint32_t>(length) : 0;
}

}  // namespace

uint32_t CountArguments(uint32_t text, int32_t signed_length) {
  vdk::guest::Enter<"CountArguments">();
  const uint32_t length = Length(signed_length);
  // The count starts at 1 and grows only when something follows a run of spaces, so trailing
  // spaces add nothing. For "a b " the run at 1 leads to b and gives 2; the run at 3 reaches the
  // end and leaves it at 2.
  uint32_t count = 1;
  uint32_t i = 0;
  while (i < length && LoadByte(text + i) == kSpace)
    ++i;
  while (i < length) {
    const uint8_t c = LoadByte(text + i);
    if (c == kSpace) {
      while (i < length && LoadByte(text + i) == kSpace)
        ++i;
      if (i < length) ++count;
      continue;
    }
    // This puts i on the closing quote and the next line steps past it, so spaces inside the
    // section never reach the test above. With no closing quote i is already `length` and must not
    // move on.
    if (c == kQuote) i = NextQuote(text, i + 1, length);
    if (i < length) ++i;
  }
  return count;
}

uint32_t SplitArgumentsFill(uint32_t text, int32_t signed_length, uint32_t vector, uint32_t slots) {
  vdk::guest::Enter<"SplitArgumentsFill">();
  const uint32_t length = Length(signed_length);
  if (slots == 0) return 0;
  uint32_t i = 0;
  while (i < length && LoadByte(text + i) == kSpace)
    ++i;
  // One block holding only the terminator, in agreement with the 1 that CountArguments returns for
  // such a text.
  if (i >= length) {
    StoreWord(vector, NewArgument(1));
    return 1;
  }
  uint32_t written = 0;
  while (i < length && written < slots) {
    // The argument's span: up to and including the space that ends it, quoted sections whole.
    uint32_t span = 0;
    // This pass only looks ahead with j; i stays at the argument's start for the copy below. For
    // "a b"c d with its quotes, the section gives 5, c makes 6 and the space 7. The block gets 8
    // bytes, while the copied text a bc needs 5.
    for (uint32_t j = i; j < length;) {
      const uint8_t c = LoadByte(text + j);
      if (c == kQuote) {
        const uint32_t close = NextQuote(text, j + 1, length);
        const uint32_t end = close < length ? close + 1 : length;
        span += end - j;
        j = end;
        continue;
      }
      ++span;
      ++j;
      if (c == kSpace) break;
    }
    const uint32_t chars = span < 0xFFFFFFFFu ? NewArgument(span + 1) : 0;
    // A refused block is stored as 0 and parsing goes on, so later arguments keep their own slots.
    StoreWord(vector + 4 * written, chars);
    ++written;
    // Copy: quotes dropped, a space outside quotes ends the argument. The copy is never longer
    // than the span.
    uint32_t out = 0;
    bool ended = false;
    // The copy pass is also what moves i to the next argument, so it runs even when there is no
    // block to write to.
    while (i < length && !ended) {
      const uint8_t c = LoadByte(text + i);
      if (c == kQuote) {
        const uint32_t close = NextQuote(text, i + 1, length);
        for (uint32_t k = i + 1; k < close; ++k) {
          if (chars != 0 && out < span) StoreByte(chars + out, LoadByte(text + k));
          ++out;
        }
        i = close < length ? close + 1 : length;
      } else if (c == kSpace) {
        // The whole run is consumed, so the outer loop resumes on a character or stops at the end.
        // This keeps the number written equal to CountArguments' result for the same text.
        while (i < length && LoadByte(text + i) == kSpace)
          ++i;
        ended = true;
      } else {
        if (chars != 0 && out < span) StoreByte(chars + out, c);
        ++out;
        ++i;
      }
    }
    // The index is at most span, the last byte of the span + 1 reserved.
    if (chars != 0) StoreByte(chars + (out < span ? out : span), 0);
  }
  return written;
}

void SplitCommandLine(uint32_t text, uint32_t out_vector, uint32_t out_count) {
  vdk::guest::Enter<"SplitCommandLine">();
  const uint32_t line = text != 0 ? text : foundation::EmptyStringLiteral();
  const uint32_t measured = vdk::crt::Strlen(line);
  const int32_t length = measured > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(measured);
  // Counting and filling must use the same text and length, since this count sets both the
  // vector's size and the slot limit given to SplitArgumentsFill.
  const uint32_t count = CountArguments(line, length);
  // Room for count + 1 references; the count word holds count.
  const uint32_t vector =
      count < 0x3FFFFFFEu ? NewCountedArray(count + 1, core_runtime::kNoSourceFile, 0) : 0;
  if (vector == 0) {
    StoreWord(out_vector, 0);
    StoreWord(out_count, 0);
    return;
  }
  // The allocation recorded count + 1. The word is lowered to count so that FreeArgumentVector
  // visits the arguments and not the closing null slot.
  StoreWord(vector - kCountWordSize, count);
  // The new array is uninitialised. Clearing it sets the closing null slot and makes every slot
  // harmless to release before it is filled.
  vdk::crt::Memset(vector, 0, 4 * (count + 1));
  StoreWord(out_count, count);
  StoreWord(out_vector, vector);
  SplitArgumentsFill(line, length, vector, count);
}

void FreeArgumentVector(uint32_t vector) {
  vdk::guest::Enter<"FreeArgumentVector">();
  if (vector == 0) return;
  const uint32_t count = LoadWord(vector - kCountWordSize);
  for (uint32_t i = 0; i < count; ++i)
    FreeStringBuffer(LoadWord(vector + 4 * i));
  // The vector goes last, because its count word and slots are read while the arguments are
  // released.
  FreeStringBuffer(vector);
}

}  // namespace tavo::online::strings
