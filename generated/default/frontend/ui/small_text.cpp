// Small byte-string routines of the text system: search, length, decimal parse, upper case and
// the width of a text drawn with one advance per character and a slash markup.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "frontend/ui/small_text_api.h"
#include "frontend/ui/text_line_records.h"

namespace tavo::frontend::ui {
namespace {

uint8_t ByteAt(uint32_t address) { return vdk::guest::At<vdk::be_u8>(address); }

constexpr uint8_t kSlash = '/';
constexpr uint8_t kColon = ':';
constexpr uint8_t kSpace = ' ';

}  // namespace

uint32_t FindChar(uint32_t text, uint8_t character) {
  vdk::guest::Enter<"FindChar">();
  for (uint32_t p = text;; ++p) {
    const uint8_t b = ByteAt(p);
    if (b == 0) return 0;
    if (b == character) return p;
  }
}

uint32_t TextLength(uint32_t text) {
  vdk::guest::Enter<"TextLength">();
  uint32_t n = 0;
  while (ByteAt(text + n) != 0) ++n;
  return n;
}

int32_t ParseDecimal(uint32_t text) {
  vdk::guest::Enter<"ParseDecimal">();
  uint32_t value = 0;  // wraps as the 32-bit multiply and add do
  for (uint32_t p = text;; ++p) {
    const uint8_t b = ByteAt(p);
    if (b == 0) break;
    const int32_t digit = static_cast<int8_t>(b) - '0';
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
  uint32_t p = text;
  for (uint8_t b = ByteAt(p); b != 0; b = ByteAt(p)) {
    if (b == kSlash) {
      const uint32_t code = ToUpperAscii(ByteAt(p + 1));
      if (code == 'L') break;
      p += 1;
      // Skip to the colon; a sequence without one ends the text.
      while (ByteAt(p) != kColon) {
        if (ByteAt(p) == 0) return static_cast<int32_t>(width);
        ++p;
      }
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
