// Word scanners over a character array with an explicit length.
#include "online/foundation/text/word_split.h"

#include <vdk/guest/guest.h>

#include "online/foundation/text/memory.h"

namespace tavo::online::foundation {
namespace {

using text::LoadByte;

// Scans text bytes in guest memory by index, with every read guarded by a check against the
// length. SkipBlanks and ReadQuoted keep their progress in the caller's index word, so calls can
// be chained over one text, while CountWords walks from 0 and stores nothing. SkipSpaces is the
// shared step that passes a run of spaces.
constexpr uint8_t kSpace = ' ';
constexpr uint8_t kQuote = '"';

uint32_t SkipSpaces(uint32_t text, uint32_t length, uint32_t index) {
  while (index < length && LoadByte(text + index) == kSpace)
    ++index;
  return index;
}

}  // namespace

void SkipBlanks(uint32_t text, uint32_t length, uint32_t position) {
  vdk::guest::Enter<"SkipBlanks">();
  text::StoreWord(position, SkipSpaces(text, length, text::LoadWord(position)));
}

void ReadQuoted(uint32_t text, uint32_t length, uint32_t position, uint32_t out) {
  vdk::guest::Enter<"ReadQuoted">();
  uint32_t index = text::LoadWord(position);
  // Returning before the store leaves the index word as it was.
  if (index >= length || LoadByte(text + index) != kQuote) return;
  ++index;
  for (uint32_t written = 0; index < length; ++index) {
    const uint8_t c = LoadByte(text + index);
    if (c == kQuote) break;  // the closing quote stays at the position
    // With `out` 0 the run is only measured: the index still moves to the closing quote.
    if (out != 0) text::StoreByte(out + written++, c);
  }
  text::StoreWord(position, index);
}

uint32_t CountWords(uint32_t text, uint32_t length) {
  vdk::guest::Enter<"CountWords">();
  uint32_t index = SkipSpaces(text, length, 0);
  if (index >= length) return 0;
  uint32_t count = 1;
  for (; index < length; ++index) {
    if (LoadByte(text + index) == kSpace) {
      index = SkipSpaces(text, length, index);
      if (index >= length) break;  // trailing spaces add no word
      ++count;
    }
    // Spaces inside quotes must not split a word, so the scan jumps to the closing quote: a "b c"
    // d counts 3.
    if (LoadByte(text + index) == kQuote) {
      ++index;
      while (index < length && LoadByte(text + index) != kQuote)
        ++index;
      if (index >= length) break;
    }
  }
  return count;
}

}  // namespace tavo::online::foundation
