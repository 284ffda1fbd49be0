// One line drawn, ratio in one run: DrawTextLine on 200-character marked-up texts (colour, width,
// zoom, font and spacing codes, kerned pairs, glyphs on two font pages so that the page is bound
// again as the letters change case) into a null screen quad and material colour, against the
// same algorithm on native-endian host font tables drawing into a null quad sink. Everything the
// line reads is planted before the run: the fonts, the pages, the view, the style and the
// line drawing's words.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>

#include "frontend/ui/text/fonts_records.h"
#include "frontend/ui/text_drawing/text_blocks_records.h"
#include "frontend/ui/text_drawing/text_line_api.h"
#include "frontend/ui/text_drawing/text_line_records.h"
#include "frontend/ui/text_records.h"
#include "guest_pair_bench.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"

namespace {

namespace ui = tavo::frontend::ui;
using tavo::bench::Put;
using tavo::bench::PutF;

constexpr uint32_t kTexts = 8;
// Texts sit 256 bytes apart from this address, so the eight of them take 0x800 bytes. A slot holds
// 200 characters and the closing zero with room to spare.
constexpr uint32_t kTextBase = 0x82CA0000;
constexpr uint32_t kView = 0x82C90000;
constexpr uint32_t kMaterial = 0x82C91000;
constexpr uint32_t kPage0 = 0x82C92000;
constexpr uint32_t kPage1 = 0x82C92200;
constexpr uint32_t kDescriptor = 0x82C93000;
constexpr uint32_t kPairs = 60;

uint64_t g_quads = 0;

// ---- The null renderer services of the guest side.
void NullQuad(uint32_t, float left, float, float, float, float, float, float, float, uint32_t) {
  // The comparison holds for ordinary coordinates and fails for NaN, so a quad whose left edge is
  // NaN is not counted. Reading the argument also ties the count to the computed position.
  g_quads += left > -1e30f;
}
void NullColour(uint32_t, uint32_t) {}

// ---- The same algorithm on host tables.
struct HostGlyph {
  uint16_t tx, ty, height, advance, reference;
  int16_t offset;
  uint8_t page, present;
};
struct HostPair {
  uint16_t previous, current;
  int16_t amount;
};
struct HostFont {
  HostGlyph glyphs[256];
  HostPair pairs[200];
  uint16_t pair_count;
};
struct HostTexture {
  uint32_t flags;
  uint16_t width, height;
};
struct HostStyle {
  // Page 50 is one past the last slot. Bind refuses numbers from 50 up before it compares with
  // bound_page, so this start value can never match and the first usable page really is bound.
  uint8_t font = 0, bound_page = 50;
  float width = 1, height = 1, spacing = 1, line_height = 0, horizontal = 1, vertical = 1;
  float colour[4] = {1, 1, 1, 1};
};
// Draw walks a text and hands characters to Glyph, which calls Bind for the page and Kerning for
// the pair. Markup codes change style, and both style and previous outlive the call: a font or
// width code in one text still holds for the next one until reset_host runs.
struct HostLine {
  std::vector<HostFont> fonts = std::vector<HostFont>(10);
  HostTexture* pages[50] = {};
  HostStyle style;
  int32_t view_width = 640, view_height = 480;
  float advance_unit = 1.0f / 640, height_unit = 1.0f / 480, unit = 1, missing = 4;
  float markup_unit = 0.01f, colour_unit = 1.0f / 255;
  uint8_t terminator = ';';
  uint8_t previous = 0;
  float inverse_width = 0, inverse_height = 0;
  void (*quad)(float, float, float, float, float, float, float, float) = nullptr;
  void (*colour)(const float*) = nullptr;

  // The first matching pair wins. The planted pairs repeat their letters after 26 entries, so
  // 'A','A' is found at index 0 with amount -2, not at index 26 with -1. The amount is scaled by
  // the current glyph: 'A' has advance 10 and reference 256, giving -2 * 10 / 256 = -0.078125.
  float Kerning(uint8_t font, uint8_t left, uint8_t right, const HostGlyph& g) const {
    const HostFont& f = fonts[font];
    const uint32_t count = f.pair_count > 200 ? 200 : f.pair_count;
    for (uint32_t i = 0; i < count; ++i) {
      if (f.pairs[i].previous != left || f.pairs[i].current != right) continue;
      // A zero reference width would divide by zero below, so the pair counts as no kerning.
      if (g.reference == 0) return 0;
      return static_cast<float>(f.pairs[i].amount) *
             (static_cast<float>(g.advance) / static_cast<float>(g.reference));
    }
    return 0;
  }
  // Makes the page current and caches its inverse size for the glyphs that follow. False means
  // that nothing can be drawn from it; bound_page is then left alone, so the earlier page and its
  // inverses still belong together. A real change of page sends the colour again.
  bool Bind(uint8_t page) {
    if (page >= 50) return false;
    if (page == style.bound_page) return true;
    HostTexture* t = pages[page];
    if (t == nullptr) return false;
    style.bound_page = page;
    t->flags |= 0x200;
    colour(style.colour);
    inverse_width = unit / static_cast<float>(t->width);
    inverse_height = unit / static_cast<float>(t->height);
    return true;
  }
  // Returns how far x moves. A bad font or an absent glyph gives the fixed missing advance and
  // leaves previous as it was, so the next glyph is kerned against the last one present. If the
  // page can't be bound, the quad is skipped but the advance, line height and previous are still
  // updated.
  float Glyph(uint8_t code, float x, float y) {
    if (style.font >= 10) return missing;
    const HostGlyph& g = fonts[style.font].glyphs[code];
    if (g.present == 0) return missing;
    const bool bound = Bind(g.page);
    const float w = static_cast<float>(view_width);
    const float h = static_cast<float>(view_height);
    const float advance = g.advance;
    const float height = g.height;
    // With a 640-wide view and a unit of 1/640 the two cancel out, so 'A' with advance 10 is 10
    // wide at scale 1; after \w120; it is 12 wide.
    const float gw = advance * w * advance_unit * style.horizontal * style.width;
    const float gh = height * h * height_unit * style.vertical * style.height;
    const float k = previous != 0 ? Kerning(style.font, previous, code, g) : 0.0f;
    const float left = x + k * style.width;
    // y is the baseline side of the glyph and top is measured up from it. 'A' has height 14 and
    // offset 1, so at y = 100 the top is 100 - 14 + 1 = 87.
    const float top = (y - gh) + static_cast<float>(g.offset) * h * height_unit * style.vertical *
                                     style.height;
    if (bound) {
      const float ul = g.tx * inverse_width;
      const float ur = ul + advance * inverse_width;
      const float vt = g.ty * inverse_height;
      const float vb = vt + height * inverse_height;
      // The right texture edge is passed before the left one, and v is flipped by subtracting from
      // unit. For 'A' at texel (16, 64) on the 256 by 256 page, ul is 16/256 and ur is 26/256.
      quad(left, left + gw, top, top + gh, ur, ul, unit - vb, unit - vt);
    }
    if (style.line_height < gh) style.line_height = gh;
    previous = code;
    // Spacing scales the kerning as well as the width, while the quad above was placed with
    // unspaced kerning.
    return (k * style.width + gw) * style.spacing;
  }
  // Reads at most 95 characters, and an empty range gives 0. Characters are not checked for being
  // digits, and the sum is unsigned so that a long number wraps instead of overflowing a signed
  // value.
  static int32_t Number(const char* from, const char* to) {
    if (to - from > 95) to = from + 95;
    uint32_t v = 0;
    for (const char* p = from; p < to; ++p) v = v * 10 + static_cast<uint32_t>(*p - '0');
    return static_cast<int32_t>(v);
  }
  // The terminator is searched through the whole rest of the line first. A backslash ends the
  // argument only if no terminator follows, and with neither the argument runs to the end of the
  // line.
  const char* ArgumentEnd(const char* p, const char* end) const {
    const char* t = p;
    while (t < end && static_cast<uint8_t>(*t) != terminator) ++t;
    if (t < end) return t;
    for (t = p; t < end && *t != '\\'; ++t) {}
    return t;
  }
  void Draw(const char* line, uint32_t descriptor_colour, float x, float y) {
    const size_t n = std::strlen(line);
    const char* end = line + n;
    for (size_t i = 0; i < n; ++i) {
      const uint8_t c = static_cast<uint8_t>(line[i]);
      if (c != '\\') {
        x = x + Glyph(c, x, y);
        continue;
      }
      // A backslash in last place gets letter 0, which falls to the default case.
      const char letter = i + 1 < n ? line[i + 1] : 0;
      const char* start = line + i + 2;
      switch (letter) {
        case 'c': {
          const char* r = start;
          while (r < end && *r != ':') ++r;
          // Stepping past the colon only when one was found keeps g0 within the line. Missing
          // fields are then empty and read as 0.
          const char* g0 = r < end ? r + 1 : r;
          const char* g = g0;
          while (g < end && *g != ':') ++g;
          const char* b0 = g < end ? g + 1 : g;
          const char* b = b0 >= end ? end : ArgumentEnd(b0, end);
          float red = static_cast<float>(Number(start, r)) * colour_unit;
          float green = static_cast<float>(Number(g0, g)) * colour_unit;
          float blue = static_cast<float>(Number(b0, b)) * colour_unit;
          // Black stands for the descriptor's own colour. \c0:0:0; with 0x00FFEEDD gives 255, 238
          // and 221, each times 1/255.
          if (red == 0 && green == 0 && blue == 0) {
            red = static_cast<float>((descriptor_colour >> 16) & 0xFF) * colour_unit;
            green = static_cast<float>((descriptor_colour >> 8) & 0xFF) * colour_unit;
            blue = static_cast<float>(descriptor_colour & 0xFF) * colour_unit;
          }
          style.colour[0] = red;
          style.colour[1] = green;
          style.colour[2] = blue;
          colour(style.colour);
          // i is left on the terminator, and the loop's own increment steps over it.
          i = static_cast<size_t>(b - line);
          break;
        }
        case 's': {
          const char* e = start >= end ? end : ArgumentEnd(start, end);
          // The copy gives strtod a closing zero right after the argument. An empty argument
          // yields a spacing of 0.
          const std::string argument(start, e - start > 95 ? start + 95 : e);
          style.spacing = static_cast<float>(std::strtod(argument.c_str(), nullptr));
          i = static_cast<size_t>(e - line);
          break;
        }
        case 'f':
        case 'h':
        case 'w':
        case 'z': {
          const char* e = start >= end ? end : ArgumentEnd(start, end);
          const int32_t v = Number(start, e);
          if (letter == 'f') {
            // The low byte alone is tested, so 256 selects font 0, while 10 leaves the font
            // unchanged.
            if (static_cast<uint8_t>(v) < 10) style.font = static_cast<uint8_t>(v);
          } else {
            const float s = static_cast<float>(v) * markup_unit;
            // The two tests cover three codes: w sets the width, h the height, and z passes both.
            // 120 becomes 1.2.
            if (letter != 'h') style.width = s;
            if (letter != 'w') style.height = s;
          }
          i = static_cast<size_t>(e - line);
          break;
        }
        // An unknown code is drawn as text, backslash and letter both, so \q gives two glyphs.
        default:
          x = x + Glyph('\\', x, y);
          x = x + Glyph(static_cast<uint8_t>(letter), x, y);
          i = i + 1;
      }
    }
  }
};

uint64_t g_host_quads = 0;
void HostQuad(float left, float, float, float, float, float, float, float) {
  g_host_quads += left > -1e30f;
}
void HostColour(const float*) {}

// 200-character texts: words of both cases between markup codes.
std::vector<std::string> MakeTexts() {
  static const char* const kFragments[] = {
      "\\c255:128:0;", "AVATAR ", "\\w120;", "kerning ", "\\z90;", "WAVE ",
      "\\f1;",         "lines ",  "\\s1;",   "To ",      "\\c0:0:0;", "Yes AV ",
      "\\f0;",         "vast ",   "\\h110;", "Text ",    "\\q",      "\\w100;"};
  std::vector<std::string> texts;
  for (uint32_t t = 0; t < kTexts; ++t) {
    std::string s;
    // Text t starts at fragment t and goes round the list, so the eight texts meet the same codes
    // in a different order.
    for (uint32_t k = t; s.size() < 200; ++k) s += kFragments[k % std::size(kFragments)];
    s.resize(200);
    // The cut at 200 can split a code. A lone backslash at the end is replaced, so no text ends in
    // one.
    if (s.back() == '\\') s.back() = 'x';
    texts.push_back(s);
  }
  return texts;
}

void DrawTextLineVsHostTables(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment environment;
  tavo::bench::TableOverrides overrides;
  overrides.Install(tavo::render::passes::kDrawScreenRectQuad.kAddress,
                    vdk::guest::HostFunction<&NullQuad>(),
                    vdk::guest::TypedHostFunction<&NullQuad>());
  overrides.Install(tavo::render::geometry::kSetMaterialColor.kAddress,
                    vdk::guest::HostFunction<&NullColour>(),
                    vdk::guest::TypedHostFunction<&NullColour>());

  HostLine host;
  HostTexture host_pages[2] = {{0, 256, 256}, {0, 512, 256}};
  host.pages[0] = &host_pages[0];
  host.pages[1] = &host_pages[1];
  host.quad = &HostQuad;
  host.colour = &HostColour;

  // Fonts 0 and 1: every printable code present, capitals on page 0, the rest on page 1; kerning
  // pairs between capitals.
  for (uint32_t f = 0; f < 10; ++f) {
    HostFont& hf = host.fonts[f];
    for (uint32_t c = 0; c < 256; ++c) {
      HostGlyph g{};
      // For 'A' (65) this gives texel (16, 64), height 14, advance 10, offset 1 and page 0. Fonts
      // from 2 up keep all glyphs absent.
      if (f < 2 && c >= 32 && c < 127) {
        g = {static_cast<uint16_t>((c % 16) * 16), static_cast<uint16_t>((c / 16) * 16),
             static_cast<uint16_t>(14 + c % 5), static_cast<uint16_t>(8 + c % 7), 256,
             static_cast<int16_t>(c % 3 - 1), static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? 0 : 1),
             1};
      }
      hf.glyphs[c] = g;
      ui::GlyphEntry& e = ui::kFontTable[f].glyphs[c];
      e.texture_x = g.tx;
      e.texture_y = g.ty;
      e.height = g.height;
      e.advance = g.advance;
      e.kerning_width = g.reference;
      e.vertical_offset = g.offset;
      e.texture_page = g.page;
      e.present = g.present;
    }
    hf.pair_count = f < 2 ? kPairs : 0;
    for (uint32_t i = 0; i < 200; ++i) {
      const HostPair p = i < kPairs ? HostPair{static_cast<uint16_t>('A' + i % 26),
                                               static_cast<uint16_t>('A' + (i * 7) % 26),
                                               static_cast<int16_t>(i % 5 - 2)}
                                    : HostPair{0, 0, 0};
      // Host and guest tables are filled from the same values in the same loop; a change to one
      // side alone would make the two lines differ.
      hf.pairs[i] = p;
      ui::kFontTable[f].kerning[i].previous = p.previous;
      ui::kFontTable[f].kerning[i].current = p.current;
      ui::kFontTable[f].kerning[i].amount = p.amount;
    }
    ui::kFontTable[f].kerning_count = hf.pair_count;
  }
  for (uint32_t p = 0; p < 2; ++p) {
    const uint32_t texture = p == 0 ? kPage0 : kPage1;
    Put(texture + 20, 0);
    vdk::guest::At<vdk::be_u16>(texture + 24) = host_pages[p].height;
    vdk::guest::At<vdk::be_u16>(texture + 26) = host_pages[p].width;
    ui::kFontTextureSlots[p] = texture;
  }
  // Clears the 98 words of the material record.
  for (uint32_t offset = 0; offset < 392; offset += 4) Put(kMaterial + offset, 0);
  Put(kView + 8, host.view_height);
  Put(kView + 12, host.view_width);
  *ui::kCurrentTextView = kView;
  *ui::kTextMaterial = kMaterial;
  *ui::kRangeTrackingFlag = 0;
  *ui::kGlyphAdvanceUnit = host.advance_unit;
  *ui::kGlyphHeightUnit = host.height_unit;
  *ui::kDefaultScale = host.unit;
  *ui::kMissingGlyphAdvance = host.missing;
  *ui::kMarkupScaleUnit = host.markup_unit;
  *ui::kArgumentTerminator = host.terminator;
  *ui::kTextColourUnit = host.colour_unit;
  // The host line has no counterpart to these two words, so they are held at zero.
  ui::kTextLine->jitter = 0;
  ui::kTextLine->markup_report = 0;
  Put(kDescriptor + 20, 0x00FFEEDD);
  vdk::guest::At<vdk::be_u8>(kDescriptor + 27) = 0;

  const std::vector<std::string> texts = MakeTexts();
  std::vector<uint32_t> guest_texts;
  for (uint32_t t = 0; t < kTexts; ++t) {
    const uint32_t address = kTextBase + t * 256;
    vdk::guest::WriteString(address, texts[t], 256);
    guest_texts.push_back(address);
  }
  Put(kDescriptor, guest_texts[0]);

  // Undoes what the markup codes changed, so that a pass starts from plain style. The bound page
  // and previous glyph are not reset here or in reset_host; both sides carry them from pass to
  // pass.
  const auto reset_guest = [&] {
    ui::TextStyleGlobals& s = *ui::kTextStyle;
    s.horizontal_scale = 1.0f;
    s.vertical_scale = 1.0f;
    s.font = 0;
    s.width_scale = 1.0f;
    s.height_scale = 1.0f;
    s.spacing = 1.0f;
    s.line_height = 0.0f;
  };
  const auto reset_host = [&] {
    host.style.font = 0;
    host.style.width = host.style.height = host.style.spacing = 1.0f;
    host.style.line_height = 0.0f;
  };
  reset_guest();
  ui::kTextStyle->bound_page = 50;
  ui::kTextLine->previous_glyph = 0;

  float guest_height = 0;
  tavo::bench::TimePair(
      state, kTexts,
      [&] {
        for (uint32_t t = 0; t < kTexts; ++t) host.Draw(texts[t].c_str(), 0x00FFEEDD, 10, 100);
      },
      [&] {
        for (uint32_t t = 0; t < kTexts; ++t) ui::DrawTextLine(guest_texts[t], kDescriptor, 10, 100);
        guest_height = ui::kTextStyle->line_height;
      },
      "host_ns", "guest_ns", reset_host, reset_guest);
  benchmark::DoNotOptimize(guest_height);
  // Equal counts show that both sides emitted the same number of quads; positions are not
  // compared. The zero test catches a run in which neither side drew.
  if (g_quads == 0 || g_quads != g_host_quads) state.SkipWithError("the two sides drew apart");
}
BENCHMARK(DrawTextLineVsHostTables)->Iterations(2000);

}  // namespace
