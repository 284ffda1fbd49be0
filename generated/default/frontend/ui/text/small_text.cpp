// Small byte-string routines of the text system: search, length, decimal parse, upper case and
// the width of a text drawn with one advance per character and a slash markup. Every walk ends at
// the terminator, or where committed guest memory ends for a text that has none.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "frontend/ui/text/small_text_api.h"
#include "frontend/ui/text/text_markup_api.h"
#include "frontend/ui/text_drawing/text_line_records.h"

namespace tavo::frontend::ui {
namespace {

uint8_t ByteAt(uint32_t address) { return vdk::guest::At<vdk::be_u8>(address); }

constexpr uint8_t kSlash = '/';
constexpr uint8_t kColon = ':';
constexpr uint8_t kSpace = ' ';

}  // namespace

uint32_t FindChar(uint32_t text, uint8_t character) {
  vdk::guest::Enter<"FindChar">();
  const uint32_t n = MarkupTextLength(text);
  for (uint32_t i = 0; i < n; ++i) {
    if (ByteAt(text + i) == character) return text + i;
  }
  return 0;
}

uint32_t TextLength(uint32_t text) {
  vdk::guest::Enter<"TextLength">();
  return MarkupTextLength(text);
}

int32_t ParseDecimal(uint32_t text) {
  vdk::guest::Enter<"ParseDecimal">();
  uint32_t value = 0;  // wraps as the 32-bit multiply and add do
  const uint32_t n = MarkupTextLength(text);
  for (uint32_t i = 0; i < n; ++i) {
    const int32_t digit = static_cast<int8_t>(ByteAt(text + i)) - '0';
    value = value * 10u + static_cast<uint32_t>(digit);
  }
  return static_cast<int32_t>(value);
}

uint32_t ToUpperAscii(uint32_t code) {
  vdk::guest::Enter<"ToUpperAscii">();
  return code >= 'a' && code <= 'z' ? code - 32 : code;
}

int32_t MeasureMonospaceText(uint32_t text, int32_t advance) {
  vdk::guest::Enter<"MeasureMonospaceText">();
  uint32_t width = 0;  // 32-bit wrapping sums
  const uint32_t end = text + MarkupTextLength(text);
  uint32_t p = text;
  while (p < end) {
    const uint8_t b = ByteAt(p);
    if (b == kSlash) {
      const uint32_t code = p + 1 < end ? ToUpperAscii(ByteAt(p + 1)) : 0;
      if (code == 'L') break;
      p += 1;
      // Skip to the colon; a sequence without one ends the text.
      while (p < end && ByteAt(p) != kColon) ++p;
      if (p == end) break;
      p += 1;
      continue;
    }
    if (b == kSpace) {
      const float product = static_cast<float>(advance) * kTextLineConstants->monospace_space_factor;
      width -= static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(product));
    } else {
      width += static_cast<uint32_t>(advance);
    }
    ++p;
  }
  return static_cast<int32_t>(width);
}

}  // namespace tavo::frontend::ui
