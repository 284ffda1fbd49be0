// The scrolling text line: a text that runs right to left through a window, drawn as the
// characters that cover the window (those scrolled out on the left are dropped, the rest cut at
// the window's right edge), one scroll step per frame.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "frontend/ui/text/text_markup_api.h"
#include "frontend/ui/text_records.h"
#include "frontend/ui/toolkit/ui_toolkit_api.h"

namespace tavo::frontend::ui {
namespace {

// The most characters the scratch buffer holds before its terminator.
constexpr uint32_t kScratchCharacters = kScrollScratchBytes - 1;

uint8_t ScrollTextByte(uint32_t text, uint32_t i, uint32_t length) {
  return i < length ? static_cast<uint8_t>(vdk::guest::At<vdk::be_u8>(text + i)) : 0;
}

// Past the colon_count-th colon after position i, or the text's end without one.
uint32_t ScrollPastColons(uint32_t text, uint32_t i, uint32_t length, int colon_count) {
  while (i < length) {
    if (ScrollTextByte(text, i, length) == ':' && --colon_count == 0) return i + 1;
    ++i;
  }
  return length;
}

// Skips the font and colour codes at position i and takes the character there: the position
// after it. Position length is the terminator, so taking it gives length + 1.
uint32_t ScrollTakeCharacter(uint32_t text, uint32_t i, uint32_t length) {
  while (i < length && ScrollTextByte(text, i, length) == kMarkupEscape) {
    const uint8_t code = ScrollTextByte(text, i + 1, length);
    if (code == 'f') {
      i = ScrollPastColons(text, i + 2, length, 1);
    } else if (code == 'c') {
      i = ScrollPastColons(text, i + 2, length, 3);
    } else {
      break;
    }
  }
  return i + 1;
}

// The first n characters of the text (n at most the scratch's room) into the scratch buffer.
void ScrollCopyToScratch(uint32_t scratch, uint32_t text, uint32_t n) {
  for (uint32_t k = 0; k < n; ++k)
    vdk::guest::At<vdk::be_u8>(scratch + k) =
        static_cast<uint8_t>(vdk::guest::At<vdk::be_u8>(text + k));
  vdk::guest::At<vdk::be_u8>(scratch + n) = 0;
}

}  // namespace

void DrawScrollingTextLine(uint32_t text, uint32_t colour, float x, float y,
                           float restart_distance) {
  vdk::guest::Enter<"DrawScrollingTextLine">();
  const UiToolkitBlock& k = *kUiToolkit;
  ScrollingTextState& state = *kScrollingText;
  uint32_t s = state.start;
  float o = state.offset;
  vdk::guest::StackLocal<vdk::be_u8[kScrollScratchBytes]> scratch;
  vdk::guest::StackLocal<vdk::be_u8[kScrollLineBytes]> out;

  // A start index the (changed) text no longer reaches leaves nothing to show until the drop
  // step restarts the line.
  const uint32_t total = MarkupTextLength(text);
  const uint32_t first = s < total ? s : total;
  const uint32_t rest = text + first;
  const uint32_t rest_length = total - first;

  const float m = o * static_cast<float>(k.scroll_to_screen);
  const float window = k.scroll_window;
  const float w = MeasureUiText(rest).width;
  if (m + w > window || m > -window) {
    uint32_t n = 0;
    for (;;) {
      n = ScrollTakeCharacter(rest, n, rest_length);
      if (n > rest_length) {
        n = rest_length + 1;
        break;
      }
      if (n >= kScratchCharacters) {  // the buffer's room: the line is cut here
        n = kScratchCharacters;
        break;
      }
      ScrollCopyToScratch(scratch.address(), rest, n);
      if (!(MeasureUiText(scratch.address()).width < m + window)) break;
    }
    if (n >= 1 && n <= 5) n -= 1;
    if (n > kScratchCharacters) n = kScratchCharacters;
    // n may count the terminator (the whole rest taken); the copy stops at the rest's end.
    ScrollCopyToScratch(scratch.address(), rest, n < rest_length ? n : rest_length);
    FormatUiLine(out.address(), kScrollLineBytes,
                 UiToolkitText(offsetof(UiToolkitBlock, scroll_line_format)), {scratch.address()});
  }
  kDrawColouredTextAt(*kCurrentTextView, out.address(), x - o, y, 0.0f, colour);

  o = o + static_cast<float>(k.scroll_step);
  const float threshold = *kPositionScale;
  if (o > threshold) {
    uint32_t taken = ScrollTakeCharacter(rest, 0, rest_length);
    if (taken > kScratchCharacters) taken = kScratchCharacters;
    ScrollCopyToScratch(scratch.address(), rest, taken < rest_length ? taken : rest_length);
    const float w1 = MeasureUiText(scratch.address()).width;
    o = o - w1 * threshold;
    s = first + taken;
    if (s > total) {
      o = -restart_distance;
      s = 0;
    }
  }
  state.start = s;
  state.offset = o;
}

}  // namespace tavo::frontend::ui
