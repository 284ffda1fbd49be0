// MeasureText on 200-character marked-up texts (glyphs of three fonts, scale, font, colour,
// alignment and line-break codes, a missing glyph here and there), ratio in one run against the
// same algorithm on native-endian host font tables: the glyph metrics of every character, the
// markup's argument ends and numbers, the line bookkeeping. Every word either side reads is
// planted first: the fonts, the view, the style, the global scales and the constants.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/strings.h>
#include <vdk/ppc/fpu.h>

#include "frontend/ui/text/text_markup_api.h"
#include "frontend/ui/ui_api.h"
#include "guest_pair_bench.h"

namespace {

using tavo::bench::Put;
using tavo::bench::PutF;

constexpr uint32_t kFontTable = 0x82C50880;
// A glyph entry lies at 50 + 14 * code inside its font record, so 'A' of font 1 is 4836 + 50 + 910
// = 5796 bytes from the table's start.
constexpr uint32_t kFontRecordSize = 4836;
constexpr uint32_t kCurrentTextView = 0x82BCE194;
constexpr uint32_t kStyle = 0x82B58800;
constexpr uint32_t kConstants = 0x82B58830;
constexpr uint32_t kView = 0x82600000;
constexpr uint32_t kTexts = 0x82610000;
constexpr uint32_t kTextStride = 0x100;
constexpr uint32_t kTextCount = 16;
// The host side allocates this many fonts, though the code lookup accepts numbers up to 9. The
// fragments must therefore select no font above 2.
constexpr uint32_t kFonts = 3;

struct HostGlyph {
  uint16_t texture_x, texture_y, height, advance, kerning_width;
  int16_t vertical_offset;
  uint8_t page, present;
};
struct HostFont {
  HostGlyph glyphs[256];
};
struct HostView {
  int32_t height, width;
};
struct HostStyle {
  float horizontal, vertical;
  uint8_t font;
  float width_scale, height_scale;
};
struct HostConstants {
  float missing_advance, missing_height, advance_unit, height_unit, markup_unit, line_gap;
  uint8_t terminator;
};

// Measure walks the text and asks Advance and Height for the metrics of plain characters; the
// three helpers Find, ArgumentEnd and Number read the markup. The pointers are borrowed, so the
// tables must outlive this object.
struct HostText {
  const HostFont* fonts;
  const HostView* view;
  const HostStyle* style;
  const HostConstants* k;

  // For 'A' in font 0 the advance is 10, so a 1280-wide view gives 10 * 1280 / 640 * 0.84375 =
  // 16.875, apart from rounding. Keep the order of the products: results are compared exactly, and
  // another order can round differently.
  float Advance(uint32_t font, uint8_t c, float scale) const {
    if (font >= 10) return k->missing_advance;
    const HostGlyph& g = fonts[font].glyphs[c];
    if (g.present == 0) return k->missing_advance;
    return static_cast<float>(g.advance) * static_cast<float>(view->width) * k->advance_unit *
           style->horizontal * scale;
  }
  float Height(uint32_t font, uint8_t c, float scale) const {
    if (font >= 10) return k->missing_height;
    const HostGlyph& g = fonts[font].glyphs[c];
    if (g.present == 0) return k->missing_height;
    // With height 720 the unit is 1.5. 'A' in font 0 has height 10 and offset -2, which gives 15 -
    // 3 = 12.
    const float unit = k->height_unit * static_cast<float>(view->height);
    const float offset = unit * static_cast<float>(g.vertical_offset) * style->vertical;
    // A separate product and sum may round differently from the multiply-add, which would break
    // the exact comparison with the guest.
    return static_cast<float>(vdk::ppc::MultiplyAddSingle(unit * static_cast<float>(g.height),
                                                          style->vertical, offset)) *
           scale;
  }
  static uint32_t Find(const char* s, uint32_t n, uint8_t c, uint32_t from) {
    // Without this test n - from would wrap to a huge length. Returning n for "not found" lets
    // callers compare with n alone.
    if (from >= n) return n;
    const void* p = std::memchr(s + from, c, n - from);
    return p == nullptr ? n : static_cast<uint32_t>(static_cast<const char*>(p) - s);
  }
  uint32_t ArgumentEnd(const char* s, uint32_t n, uint32_t start) const {
    // A terminator anywhere later in the text wins over a nearer backslash.
    const uint32_t t = Find(s, n, k->terminator, start);
    return t < n ? t : Find(s, n, '\\', start);
  }
  static int32_t Number(const char* s, uint32_t start, uint32_t end) {
    uint32_t v = 0;
    // Callers pass an end that is not below start; otherwise the unsigned difference would wrap.
    const uint32_t count = end - start < 95 ? end - start : 95;
    for (uint32_t i = 0; i < count; ++i)
      v = v * 10u + (uint8_t(s[start + i]) - uint32_t('0'));
    return static_cast<int32_t>(v);
  }

  // Font and scales are copied into locals, so codes act within this text alone and the shared
  // style stays untouched. The width is that of the widest line, and the height is the sum of the
  // finished lines plus the last one.
  void Measure(const char* s, float* width, float* height) const {
    uint32_t font = style->font;
    float ws = style->width_scale, hs = style->height_scale;
    float widest = 0, line = 0, lh = 0, finished = 0;
    const uint32_t n = static_cast<uint32_t>(std::strlen(s));
    uint32_t i = 0;
    while (i < n) {
      const uint8_t c = uint8_t(s[i]);
      if (c != '\\') {
        line = line + Advance(font, c, ws);
        const float h = Height(font, c, hs);
        if (h > lh) lh = h;
        ++i;
        continue;
      }
      const uint8_t l = i + 1 < n ? uint8_t(s[i + 1]) : 0;
      switch (l) {
        case 'b':
          i += 2;
          break;
        case 'l':
          if (line > widest) widest = line;
          // lh is not cleared at a break: it stays the tallest height met so far in the text. Two
          // lines of height 12 with a gap of 2 give 14 here and 12 + 14 = 26 in the end.
          finished = finished + (lh + k->line_gap);
          line = 0;
          i += 2;
          break;
        case 'j':
          // Skips the code and the letter after it. The index may pass n on a cut text, which
          // simply ends the loop.
          i += 3;
          break;
        case 'c': {
          // In \c255:128:0; at index 0 the colons are at 5 and 9 and the terminator is at 11, so
          // reading goes on at 12. A missing colon ends the text.
          const uint32_t a = Find(s, n, ':', i + 2);
          const uint32_t b = a < n ? Find(s, n, ':', a + 1) : n;
          i = b < n ? ArgumentEnd(s, n, b + 1) + 1 : n;
          break;
        }
        case 'f':
        case 'h':
        case 's':
        case 'w':
        case 'z': {
          const uint32_t end = ArgumentEnd(s, n, i + 2);
          // The s argument is skipped without effect on the measure.
          if (l != 's') {
            const int32_t v = Number(s, i + 2, end);
            // The unit is 0.1 here, so \w12; gives a scale of 1.2 and \h8; gives 0.8.
            const float value = static_cast<float>(v) * k->markup_unit;
            if (l == 'f') {
              // The low byte decides, and a number from 10 up keeps the current font.
              if ((uint32_t(v) & 0xFF) < 10) font = uint32_t(v) & 0xFF;
            } else if (l == 'h') {
              hs = value;
            } else if (l == 'w') {
              ws = value;
            } else {
              ws = value;
              hs = value;
            }
          }
          i = end < n ? end + 1 : n;
          break;
        }
        default:
          // An unknown code counts as two characters in width, but their heights are not taken
          // into lh.
          line = line + Advance(font, '\\', ws);
          line = line + Advance(font, l, ws);
          i += 2;
          break;
      }
    }
    // The last line has no break after it, so it is compared with the widest here.
    if (line > widest) widest = line;
    *width = widest;
    *height = lh + finished;
  }
};

// 200 characters each: words, scale and font changes, colours, alignment, line breaks.
std::vector<std::string> MakeTexts() {
  const char* fragments[] = {"The quick brown fox ", "\\w12;jumps ", "\\h8;over ",   "\\f1;the ",
                             "\\c255:128:0;lazy ",   "\\f2;dog ",    "\\l",          "\\jc",
                             "\\z10;AVAWAY ",        "\\bpulse ",    "\\s2;spread ", "{missing} ",
                             "\\qnot markup "};
  std::vector<std::string> texts;
  for (uint32_t t = 0; t < kTextCount; ++t) {
    std::string text;
    // The multiplication scatters the order of fragments: text 0 takes numbers 0, 3, 11 and 2
    // first. Unsigned wrap of p is harmless because the index is reduced by the fragment count.
    for (uint32_t p = t; text.size() < 200; p = p * 7 + 3)
      text += fragments[p % (sizeof fragments / sizeof fragments[0])];
    text.resize(200);
    texts.push_back(text);
  }
  return texts;
}

void MeasureTextVsHostFonts(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment environment(16);
  std::vector<HostFont> host_fonts(kFonts);
  for (uint32_t f = 0; f < kFonts; ++f) {
    for (uint32_t c = 0; c < 256; ++c) {
      HostGlyph g{};
      g.texture_x = uint16_t(c * 3);
      g.texture_y = uint16_t(f * 40);
      g.height = uint16_t(10 + (c * 7 + f) % 13);
      g.advance = uint16_t(4 + (c * 5 + f) % 11);
      g.kerning_width = 256;
      g.vertical_offset = int16_t(int(c % 5) - 2);
      g.page = uint8_t(f);
      // Braces and control codes are absent, so {missing} takes the path of the fixed missing
      // advance and height.
      g.present = (c == '{' || c == '}' || c < 32) ? 0 : 1;
      host_fonts[f].glyphs[c] = g;
      // The guest entry is written field by field from the same glyph as the host's, so the two
      // tables can't drift apart.
      const uint32_t a = kFontTable + kFontRecordSize * f + 50 + 14 * c;
      vdk::guest::At<vdk::be_u16>(a + 0) = g.texture_x;
      vdk::guest::At<vdk::be_u16>(a + 2) = g.texture_y;
      vdk::guest::At<vdk::be_u16>(a + 4) = g.height;
      vdk::guest::At<vdk::be_u16>(a + 6) = g.advance;
      vdk::guest::At<vdk::be_u16>(a + 8) = g.kerning_width;
      vdk::guest::At<vdk::be_s16>(a + 10) = g.vertical_offset;
      vdk::guest::At<vdk::be_u8>(a + 12) = g.page;
      vdk::guest::At<vdk::be_u8>(a + 13) = g.present;
    }
  }
  // Height comes before width, as in the guest view at offsets 8 and 12.
  const HostView host_view{720, 1280};
  Put(kView + 8, 720);
  Put(kView + 12, 1280);
  Put(kCurrentTextView, kView);
  const HostStyle host_style{0.84375f, 1.0f, 0, 1.0f, 1.0f};
  PutF(kStyle + 4, host_style.horizontal);
  PutF(kStyle + 8, host_style.vertical);
  vdk::guest::At<vdk::be_u8>(kStyle + 12) = 0;
  PutF(kStyle + 16, 1.0f);
  PutF(kStyle + 20, 1.0f);
  // The guest words are not contiguous: the first four floats are followed by a jump to offset 32.
  // Values and offsets below must be kept in step.
  const HostConstants k{6.0f, 1.0f, 1.0f / 640.0f, 1.0f / 480.0f, 0.1f, 2.0f, ';'};
  PutF(kConstants + 0, k.missing_advance);
  PutF(kConstants + 4, k.missing_height);
  PutF(kConstants + 8, k.advance_unit);
  PutF(kConstants + 12, k.height_unit);
  PutF(kConstants + 32, k.markup_unit);
  PutF(kConstants + 36, k.line_gap);
  vdk::guest::At<vdk::be_u8>(kConstants + 40) = k.terminator;
  const std::vector<std::string> texts = MakeTexts();
  for (uint32_t t = 0; t < kTextCount; ++t)
    vdk::guest::WriteString(kTexts + kTextStride * t, texts[t], kTextStride);
  const HostText host{host_fonts.data(), &host_view, &host_style, &k};

  // Both sides must agree, bit for bit.
  for (uint32_t t = 0; t < kTextCount; ++t) {
    float w = 0, h = 0;
    host.Measure(texts[t].c_str(), &w, &h);
    const tavo::frontend::ui::TextSize size =
        tavo::frontend::ui::MeasureTextSize(kTexts + kTextStride * t);
    // This runs before the timing, and a difference ends the benchmark, so no ratio is reported
    // for two sides that disagree.
    if (size.width != w || size.height != h) {
      state.SkipWithError("the guest and host measures differ");
      return;
    }
  }

  // The result words lie in the view's memory beyond the two fields planted above, so writing them
  // doesn't disturb the view.
  const uint32_t out = kView + 0x40;
  float sink = 0;
  tavo::bench::TimePair(
      state, kTextCount,
      [&] {
        for (uint32_t t = 0; t < kTextCount; ++t) {
          float w, h;
          host.Measure(texts[t].c_str(), &w, &h);
          // Width and height are both kept alive; otherwise the compiler could drop the host's
          // height work, which nothing else reads.
          benchmark::DoNotOptimize(w);
          benchmark::DoNotOptimize(h);
          sink += w;
        }
      },
      [&] {
        for (uint32_t t = 0; t < kTextCount; ++t) {
          tavo::frontend::ui::kMeasureText(kTexts + kTextStride * t, out, out + 4);
          sink += tavo::bench::GetF(out);
        }
      },
      "host_ns", "guest_ns");
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(MeasureTextVsHostFonts)->Iterations(2000);

}  // namespace
