// The line drawing on a planted font pair: quads with their texture rectangles and colours, the
// page binds, kerning (its memory across lines, a zero reference width, the pair count cut at the
// table's 200), missing glyphs, a page above the last, the markup codes drawn, malformed and
// over-long arguments, range tracking and the jitter with the generator seeded.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vdkruntime/crt/random.h>

#include "frontend/ui/text_drawing/text_line_api.h"
#include "frontend_ui_text_line_fixture.h"

namespace {

namespace ui = tavo::frontend::ui;
using tavo::test::RecordedQuad;
using tavo::test::SpriteEvent;

class FrontendUiTextLineTest : public tavo::test::TextLineFixture {
 protected:
  std::vector<float> Lefts() const {
    std::vector<float> lefts;
    for (const RecordedQuad& q : sprites_.quads) lefts.push_back(q.left);
    return lefts;
  }
};

struct QuadWant {
  float left, right, top, bottom, u_right, u_left, v_bottom, v_top;
  uint32_t texture;
};

void ExpectQuad(const RecordedQuad& q, const QuadWant& w) {
  EXPECT_EQ(q.left, w.left);
  EXPECT_EQ(q.right, w.right);
  EXPECT_EQ(q.top, w.top);
  EXPECT_EQ(q.bottom, w.bottom);
  EXPECT_EQ(q.u_right, w.u_right);
  EXPECT_EQ(q.u_left, w.u_left);
  EXPECT_EQ(q.v_bottom, w.v_bottom);
  EXPECT_EQ(q.v_top, w.v_top);
  EXPECT_EQ(q.texture, w.texture);
}

// A: 10 x 20 at texel (16, 32) of the 256 x 128 page; V: 12 x 20 at (32, 0), kerned after A by
// -2 x 12 / 4 = -6, so it starts at 110 - 6 and its pen advance is 6.
TEST_F(FrontendUiTextLineTest, AKernedPairDrawsTwoQuadsWithTheirTextureRectangles) {
  Draw("AV", 100, 200);
  ASSERT_EQ(sprites_.quads.size(), 2u);
  ExpectQuad(sprites_.quads[0],
             {100, 110, 180, 200, 0.1015625f, 0.0625f, 0.59375f, 0.75f, kPage0});
  ExpectQuad(sprites_.quads[1], {104, 116, 180, 200, 0.171875f, 0.125f, 0.84375f, 1.0f, kPage0});
  for (const RecordedQuad& q : sprites_.quads) {
    EXPECT_EQ(q.view, kView);
    EXPECT_EQ(q.material, kMaterial);
    EXPECT_EQ(q.colour[0], 0.25f);
    EXPECT_EQ(q.colour[3], 1.0f);
    EXPECT_EQ(q.render_alpha, 255.0f);
  }
  // One bind: the style colour, then the page's texture; the page is flagged and sized.
  ASSERT_EQ(sprites_.colours.size(), 1u);
  EXPECT_EQ(sprites_.colours[0].material, kMaterial);
  EXPECT_EQ(sprites_.colours[0].rgba[1], 0.5f);
  EXPECT_EQ(ReadU32(kMaterial + 104), kPage0);
  EXPECT_EQ(ReadU32(kPage0 + 20), 0x208u);
  EXPECT_EQ(ReadU8(kStyleBoundPage), 0);
  EXPECT_EQ(ReadU32(kBoundTexture), kPage0);
  EXPECT_EQ(ReadFloat(kInverseWidth), 1.0f / 256);
  EXPECT_EQ(ReadFloat(kInverseHeight), 1.0f / 128);
  EXPECT_EQ(ReadU8(kPrevious), 'V');
  EXPECT_EQ(ReadFloat(kStyleLineHeight), 20.0f);
}

TEST_F(FrontendUiTextLineTest, KerningMemoryCarriesAcrossLinesAndTexts) {
  Draw("A", 100, 200);
  Draw("V", 300, 50);
  ASSERT_EQ(sprites_.quads.size(), 2u);
  EXPECT_EQ(sprites_.quads[1].left, 294.0f);
  // Remembered from any earlier text: the word is never reset.
  sprites_.Clear();
  PlantU8(kPrevious, 'A');
  Draw("V", 0, 50);
  ASSERT_EQ(sprites_.quads.size(), 1u);
  EXPECT_EQ(sprites_.quads[0].left, -6.0f);
}

// The pair V, B exists but B's reference width is 0: no kerning, no division. B lies on the
// 64 x 64 second page (a second bind) and rises 4 pixels less by its offset.
TEST_F(FrontendUiTextLineTest, AZeroReferenceWidthHasNoKerning) {
  Draw("VB", 100, 200);
  ASSERT_EQ(sprites_.quads.size(), 2u);
  ExpectQuad(sprites_.quads[1], {112, 120, 180, 196, 0.25f, 0.125f, 0.5f, 0.75f, kPage1});
  EXPECT_EQ(sprites_.Binds(), (std::vector<uint32_t>{kPage0, kPage1}));
  EXPECT_EQ(sprites_.colours.size(), 2u);
  EXPECT_EQ(ReadU32(kPage1 + 20), 0x200u);
  EXPECT_EQ(ReadFloat(kInverseWidth), 1.0f / 64);
  EXPECT_EQ(ReadU8(kStyleBoundPage), 1);
}

// C lies on page 60: nothing is bound or drawn for it (the word past the slots is not read as a
// texture), its advance still moves the pen.
TEST_F(FrontendUiTextLineTest, APageAbove49DrawsNothing) {
  Draw("ACA", 100, 200);
  EXPECT_EQ(Lefts(), (std::vector<float>{100, 119}));
  EXPECT_EQ(ReadU32(kStrayPage + 20), 0u);
  EXPECT_EQ(sprites_.Binds(), (std::vector<uint32_t>{kPage0}));
  EXPECT_EQ(ReadU8(kStyleBoundPage), 0);
}

// A slot holding 0, or a word naming no committed record, binds nothing: the glyph advances
// without a quad. Without a text material nothing is given to a material; without a readable
// descriptor the line is drawn with a descriptor of zeros.
TEST_F(FrontendUiTextLineTest, EmptySlotsMaterialsAndDescriptorsAreRefused) {
  PlantGlyph(0, 'D', 0, 0, 20, 10, 256, 0, 2, 1);
  PlantGlyph(0, 'E', 0, 0, 20, 10, 256, 0, 3, 1);
  PlantU32(kTextureSlots + 8, 0);
  PlantU32(kTextureSlots + 12, 0x30000000);
  Draw("DEA", 100, 200);
  EXPECT_EQ(Lefts(), (std::vector<float>{120}));
  EXPECT_EQ(sprites_.Binds(), (std::vector<uint32_t>{kPage0}));

  PlantU32(kMaterialWord, 0);
  PlantU8(kStyleBoundPage, 50);
  sprites_.Clear();
  Draw("A", 100, 200);
  EXPECT_TRUE(sprites_.colours.empty());
  ASSERT_EQ(sprites_.quads.size(), 1u);
  EXPECT_EQ(sprites_.quads[0].material, 0u);

  sprites_.Clear();
  PlantString(kText, "\\c0:0:0;A");
  ui::DrawTextLine(kText, 0, 100, 200);
  ASSERT_EQ(sprites_.quads.size(), 1u);
  EXPECT_EQ(ReadFloat(kStyleColour), 0.0f);
}

// An absent glyph gives the missing advance (7) and nothing else: no quad, no kerning memory.
TEST_F(FrontendUiTextLineTest, MissingGlyphsOnlyAdvance) {
  Draw("A\\qB", 100, 200);
  EXPECT_EQ(Lefts(), (std::vector<float>{100, 110, 123}));
  ASSERT_EQ(sprites_.quads.size(), 3u);
  ExpectQuad(sprites_.quads[1],
             {110, 116, 190, 200, 0.2109375f, 0.1875f, 0.921875f, 1.0f, kPage0});
  EXPECT_EQ(ReadU8(kPrevious), 'B');
  sprites_.Clear();
  Draw("q", 0, 0);
  EXPECT_TRUE(sprites_.quads.empty());
  EXPECT_EQ(ReadU8(kPrevious), 'B');
}

// 65,535 pairs are counted, the table holds 200: a match past the table (in the next font's
// head) is never read.
TEST_F(FrontendUiTextLineTest, TheKerningPairCountIsCutAtTheTable) {
  for (uint32_t i = 0; i < 200; ++i) PlantPair(0, i, 1, 1, 0);
  PlantU16(kFonts + kKerningCount, 0xFFFF);
  const uint32_t past = kFonts + kKerning + 6 * 201;
  ASSERT_EQ(past, kFonts + kFontBytes + 4);
  PlantU16(past + 0, 'A');
  PlantU16(past + 2, 'V');
  PlantU16(past + 4, 100);
  Draw("AV", 100, 200);
  EXPECT_EQ(Lefts(), (std::vector<float>{100, 110}));
}

TEST_F(FrontendUiTextLineTest, ALineLongerThan65535CharactersIsDrawnWhole) {
  StartRange();
  Draw(std::string(65537, 'A'), 0, 200);
  EXPECT_TRUE(sprites_.quads.empty());
  EXPECT_EQ(ReadFloat(kRange + 0), 0.0f);
  EXPECT_EQ(ReadFloat(kRange + 8), 655370.0f);
}

// Range tracking draws nothing but widens the range with every glyph's rectangle and every pen
// position; the line height, the kerning memory and the pen advance as when drawing.
TEST_F(FrontendUiTextLineTest, RangeTrackingRecordsInsteadOfDrawing) {
  struct Case {
    const char* text;
    float x_min, y_min, x_max, y_max;
    uint8_t previous;
  };
  const Case cases[] = {
      {"AV", 100, 180, 116, 200, 'V'},
      {"A\\", 100, 180, 123, 200, '\\'},  // the pen after glyph 0's missing advance
      {"q", 107, 1e9f, 107, -1e9f, 0},    // only the pen position after it
      {"\\z32;A", 100, 160, 120, 200, 'A'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PlantU8(kPrevious, 0);
    PlantFloat(kStyleWidth, 1.0f);
    PlantFloat(kStyleHeight, 1.0f);
    PlantFloat(kStyleLineHeight, 0.0f);
    StartRange();
    Draw(c.text, 100, 200);
    EXPECT_TRUE(sprites_.quads.empty());
    EXPECT_EQ(ReadFloat(kRange + 0), c.x_min);
    EXPECT_EQ(ReadFloat(kRange + 4), c.y_min);
    EXPECT_EQ(ReadFloat(kRange + 8), c.x_max);
    EXPECT_EQ(ReadFloat(kRange + 12), c.y_max);
    EXPECT_EQ(ReadU8(kPrevious), c.previous);
  }
  EXPECT_EQ(ReadFloat(kStyleLineHeight), 40.0f);
}

// The drawing markup: each text drawn at (100, 200) from a reset style.
TEST_F(FrontendUiTextLineTest, TheMarkupTableDrawn) {
  struct Case {
    const char* text;
    std::vector<float> lefts;
    std::vector<float> rights;
    float top;  // of the last quad
    uint8_t font;
    float width, height, spacing;
  };
  const Case cases[] = {
      {"\\z32;A", {100}, {120}, 160, 0, 2, 2, 1},
      {"\\w8;A", {100}, {105}, 180, 0, 0.5f, 1, 1},
      {"\\h32;A", {100}, {110}, 160, 0, 1, 2, 1},
      {"\\f258;A", {100}, {120}, 160, 2, 1, 1, 1},   // font 258 & 255 = 2: its larger A
      {"\\f12;A", {100}, {110}, 180, 0, 1, 1, 1},    // no font 12: the font stays
      {"\\s2;AA", {100, 120}, {110, 130}, 180, 0, 1, 1, 2},  // advances doubled, widths not
      {"\\qA", {100, 113}, {106, 123}, 180, 0, 1, 1, 1},     // not markup: \ and the absent q
      {"\\1A", {100, 113}, {106, 123}, 180, 0, 1, 1, 1},
      {"A\\", {100, 110}, {110, 116}, 190, 0, 1, 1, 1},      // trailing: \ and glyph 0
      {"\\w8\\A", {100}, {105}, 180, 0, 0.5f, 1, 1},         // no terminator: the backslash ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PlantU8(kStyleFont, 0);
    PlantFloat(kStyleWidth, 1.0f);
    PlantFloat(kStyleHeight, 1.0f);
    PlantFloat(kStyleSpacing, 1.0f);
    PlantU8(kPrevious, 0);
    sprites_.Clear();
    Draw(c.text, 100, 200);
    std::vector<float> rights;
    for (const RecordedQuad& q : sprites_.quads) rights.push_back(q.right);
    EXPECT_EQ(Lefts(), c.lefts);
    EXPECT_EQ(rights, c.rights);
    if (!sprites_.quads.empty()) {
      EXPECT_EQ(sprites_.quads.back().top, c.top);
    }
    EXPECT_EQ(ReadU8(kStyleFont), c.font);
    EXPECT_EQ(ReadFloat(kStyleWidth), c.width);
    EXPECT_EQ(ReadFloat(kStyleHeight), c.height);
    EXPECT_EQ(ReadFloat(kStyleSpacing), c.spacing);
  }
}

TEST_F(FrontendUiTextLineTest, TheColourCodes) {
  struct Case {
    const char* text;
    float red, green, blue;
  };
  const Case cases[] = {
      {"\\c255:0:0;A", 255.0f / 256, 0, 0},
      {"\\c0:128:64;A", 0, 0.5f, 0.25f},
      {"\\c0:0:0;A", 0.0625f, 0.125f, 0.1875f},  // the descriptor's 0x102030
      {"\\bA", 0.5f, 0.75f, 0.75f},              // phase 0: sine 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PlantU8(kStyleBoundPage, 50);  // the colour is given again by the bind
    sprites_.Clear();
    Draw(c.text, 100, 200);
    ASSERT_EQ(sprites_.colours.size(), 2u);
    for (const auto& given : sprites_.colours) {
      EXPECT_EQ(given.material, kMaterial);
      EXPECT_EQ(given.rgba[0], c.red);
      EXPECT_EQ(given.rgba[1], c.green);
      EXPECT_EQ(given.rgba[2], c.blue);
      EXPECT_EQ(given.rgba[3], 1.0f);  // the fourth component is left
    }
    ASSERT_EQ(sprites_.quads.size(), 1u);
    EXPECT_EQ(sprites_.quads[0].colour[0], c.red);
  }
}

TEST_F(FrontendUiTextLineTest, ThePulseFollowsThePhase) {
  PlantFloat(kPhase, 0.25f);
  Draw("\\b", 0, 0);
  const float s = static_cast<float>(std::sin(static_cast<double>(0.25f * 2.0f)));
  ASSERT_EQ(sprites_.colours.size(), 1u);
  EXPECT_EQ(sprites_.colours[0].rgba[0], s * 0.25f + 0.5f);
  EXPECT_EQ(sprites_.colours[0].rgba[1], (s + 1.0f) * 0.75f);
  EXPECT_EQ(sprites_.colours[0].rgba[2], (s + 1.0f) * 0.75f);
}

// An argument with neither terminator nor backslash ends at the end of the text: bytes after
// the terminating zero are not read as part of it.
TEST_F(FrontendUiTextLineTest, AnArgumentWithoutTerminatorEndsWithTheText) {
  PlantString(kText + 5, "0;B");
  Draw("A\\w8", 100, 200);  // the text and, after its zero, "0;B"
  EXPECT_EQ(ReadFloat(kStyleWidth), 0.5f);
  EXPECT_EQ(Lefts(), (std::vector<float>{100}));
}

// A colour code without its colons ends at the end of the text; the parts it lacks are 0.
TEST_F(FrontendUiTextLineTest, AColourCodeWithoutColonStaysInsideTheText) {
  PlantString(kText, "\\c255");
  PlantString(kText + 6, ":128:64;B");
  PlantU32(kDescriptor, kText);
  ui::DrawTextLine(kText, kDescriptor, 100, 200);
  ASSERT_EQ(sprites_.colours.size(), 1u);
  EXPECT_EQ(sprites_.colours[0].rgba[0], 255.0f / 256);
  EXPECT_EQ(sprites_.colours[0].rgba[1], 0.0f);
  EXPECT_EQ(sprites_.colours[0].rgba[2], 0.0f);
  EXPECT_TRUE(sprites_.quads.empty());
}

// Arguments are read through a 96-byte buffer: only their first 95 characters count.
TEST_F(FrontendUiTextLineTest, ArgumentsLongerThanTheBufferAreCut) {
  Draw("\\w" + std::string(94, '0') + "816;A", 100, 200);
  EXPECT_EQ(ReadFloat(kStyleWidth), 0.5f);
  Draw("\\s" + std::string(94, '0') + "25;AA", 100, 200);
  EXPECT_EQ(ReadFloat(kStyleSpacing), 2.0f);
}

TEST_F(FrontendUiTextLineTest, TheFirstMalformedArgumentIsReportedOnce) {
  constexpr uint32_t kSlot3 = 0x82C5C6E0 + 3 * 40;
  std::vector<std::string> lines;
  RegisterDouble<uint32_t(uint32_t)>(0x82296640, [&](uint32_t text) {
    lines.push_back(ReadString(text));
    return 0u;
  });
  PlantString(kReportFormat, "slot %d text %x");
  PlantU32(kReportFlag, 1);
  PlantString(kText, "\\w8A");
  PlantU32(kSlot3, kText);
  ui::DrawTextLine(kText, kSlot3, 0, 0);
  ui::DrawTextLine(kText, kSlot3, 0, 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"slot 3 text 82ca0000"}));
  EXPECT_EQ(ReadU32(kReportFlag), 0u);
  // Without the image's flag nothing is reported.
  Draw("\\w8;A", 0, 0);
  EXPECT_EQ(lines.size(), 1u);
}

// State bit 128 disturbs every glyph with five numbers of the generator, r1..r5 in this order:
// the corners move, the quad grows, the render alpha is set around it and restored.
TEST_F(FrontendUiTextLineTest, JitterDisturbsGlyphsWithTheSeededGenerator) {
  uint32_t seed = 12345;
  float r[5];
  for (float& value : r) {
    seed = seed * 214013u + 2531011u;
    value = static_cast<float>((seed >> 16) & 0x7FFF);
  }
  const float scale = 1.0f / 32768;
  const float dx = 0.5f * 10.0f * (1.0f - r[0] * scale);
  const float extra_width = r[1] * 0.25f * 10.0f * scale;
  const float dy = 0.5f * 20.0f * (1.0f - r[2] * scale);
  const float extra_height = r[3] * 0.25f * 20.0f * scale;
  const float alpha = r[4] * 128.0f * scale + 64.0f;

  vdk::crt::Srand(12345);
  Draw("A", 100, 200, 128);
  ASSERT_EQ(sprites_.quads.size(), 1u);
  const RecordedQuad& q = sprites_.quads[0];
  EXPECT_EQ(q.left, 100 + dx);
  EXPECT_EQ(q.right, 100 + 10 + extra_width);
  EXPECT_EQ(q.top, 180 + dy);
  EXPECT_EQ(q.bottom, 180 + 20 + extra_height);
  EXPECT_EQ(q.u_left, 0.0625f);
  EXPECT_EQ(q.v_top, 0.75f);
  EXPECT_EQ(q.render_alpha, alpha);
  EXPECT_EQ(vdk::crt::RandSeed(), seed);
  EXPECT_EQ(sprites_.events,
            (std::vector<SpriteEvent>{SpriteEvent::kColour, SpriteEvent::kGetAlpha,
                                      SpriteEvent::kSetAlpha, SpriteEvent::kApplyStates,
                                      SpriteEvent::kQuad, SpriteEvent::kSetAlpha}));
  ASSERT_EQ(sprites_.alphas_set.size(), 2u);
  EXPECT_EQ(sprites_.alphas_set[0], alpha);
  EXPECT_EQ(sprites_.alphas_set[1], 255.0);
  EXPECT_EQ(ReadU32(kJitter), 0u);
  // The flag lives for one line: the next one without the bit is drawn plainly.
  sprites_.Clear();
  Draw("A", 100, 200);
  ASSERT_EQ(sprites_.quads.size(), 1u);
  EXPECT_EQ(sprites_.quads[0].left, 100.0f);
  EXPECT_EQ(vdk::crt::RandSeed(), seed);
}

TEST_F(FrontendUiTextLineTest, GetKerningOffsetTable) {
  const uint32_t glyph_v = kFonts + kGlyphs + 14 * 'V';
  const uint32_t glyph_b = kFonts + kGlyphs + 14 * 'B';
  EXPECT_EQ(ui::GetKerningOffset(0, 'A', 'V', glyph_v), -6.0f);
  EXPECT_EQ(ui::GetKerningOffset(0, 'V', 'A', glyph_v), 0.0f);   // order matters
  EXPECT_EQ(ui::GetKerningOffset(0, 'V', 'B', glyph_b), 0.0f);   // reference width 0
  EXPECT_EQ(ui::GetKerningOffset(1, 'A', 'V', glyph_v), 0.0f);   // font 1 has no pairs
  EXPECT_EQ(ui::GetKerningOffset(10, 'A', 'V', glyph_v), 0.0f);  // no font 10
}

// The first matching pair wins wherever it lies among the counted pairs, and none past the count.
TEST_F(FrontendUiTextLineTest, TheFirstCountedPairWins) {
  const uint32_t glyph_v = kFonts + kGlyphs + 14 * 'V';  // advance 12, reference 4: amount x 3
  struct Case {
    uint32_t count;
    uint32_t first, second;  // two matching pairs, amounts 1 and 2
    float offset;
  };
  const Case cases[] = {
      {7, 6, 5, 6.0f}, {7, 2, 3, 3.0f}, {7, 7, 8, 0.0f},      {200, 199, 198, 6.0f},
      {200, 4, 5, 3.0f}, {9, 8, 1, 6.0f}, {5, 4, 3, 6.0f}, {200, 200, 201, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    for (uint32_t i = 0; i < 200; ++i) PlantPair(0, i, 'A', 'W', 9);
    if (c.first < 200) PlantPair(0, c.first, 'A', 'V', 1);
    if (c.second < 200) PlantPair(0, c.second, 'A', 'V', 2);
    PlantU16(kFonts + kKerningCount, static_cast<uint16_t>(c.count));
    EXPECT_EQ(ui::GetKerningOffset(0, 'A', 'V', glyph_v), c.offset);
  }
}

// The line observer of the host's logs: each drawn line's bytes, markup included, with the glyph
// quads given to the screen (an absent glyph, a page outside the slots and a missing material
// give none); a line measured by range tracking, or drawn while no observer is set, reports
// nothing.
struct ObservedLine {
  std::string bytes;
  uint32_t quads;
  bool operator==(const ObservedLine&) const = default;
};
std::vector<ObservedLine> g_observed;
void ObserveLine(std::string_view line, uint32_t quads) {
  g_observed.push_back({std::string(line), quads});
}

TEST_F(FrontendUiTextLineTest, TheLineObserverGetsEachDrawnLineAndItsQuads) {
  g_observed.clear();
  ui::SetTextLineObserver(&ObserveLine);
  Draw("A\\qV", 100, 200);
  Draw("ACA", 100, 200);
  Draw("\\f2;A", 100, 200);
  Draw("", 100, 200);
  StartRange();
  Draw("AV", 100, 200);
  PlantU32(kTracking, 0);
  PlantU32(kMaterialWord, 0);
  Draw("AV", 100, 200);
  ui::SetTextLineObserver(nullptr);
  Draw("B", 100, 200);
  EXPECT_EQ(g_observed, (std::vector<ObservedLine>{
                            {"A\\qV", 3}, {"ACA", 2}, {"\\f2;A", 1}, {"", 0}, {"AV", 0}}));
}

// A line of 10,000 bytes reaches the observer as its first 4,096, with every glyph quad it drew.
TEST_F(FrontendUiTextLineTest, TheLineObserverGetsTheFirstBytesOfALongLine) {
  g_observed.clear();
  ui::SetTextLineObserver(&ObserveLine);
  Draw(std::string(10000, 'A'), 100, 200);
  ui::SetTextLineObserver(nullptr);
  ASSERT_EQ(g_observed.size(), 1u);
  EXPECT_EQ(g_observed[0].bytes, std::string(4096, 'A'));
  EXPECT_EQ(g_observed[0].quads, 10000u);
}

}  // namespace
