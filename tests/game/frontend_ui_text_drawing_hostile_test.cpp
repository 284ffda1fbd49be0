// Hostile data for the text drawing: texts without a terminator at the end of committed memory,
// fonts and style numbers out of range, block prefixes with numbers past the 32-bit range, lines
// longer than the line buffer, slot numbers past the table, outputs naming no memory, and alpha
// floats far outside 0..255. The planted font, view (1024 x 512) and constants are the text block
// fixture's: a glyph's quad spans its advance in pixels and rises its height above the baseline.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/held.h>

#include "frontend/ui/text/small_text_api.h"
#include "frontend/ui/text_drawing/text_blocks_api.h"
#include "frontend/ui/text_drawing/text_line_api.h"
#include "frontend/ui/ui_api.h"
#include "frontend_ui_text_blocks_fixture.h"

namespace {

namespace ui = tavo::frontend::ui;
using tavo::test::GlyphCorner;
using CornerList = std::vector<GlyphCorner>;

// One committed page with nothing after it: texts at its end run into missing memory.
constexpr uint32_t kEdgePage = 0x30000000;
constexpr uint32_t kImageEnd = kEdgePage + 0x1000;
// Addresses no guest memory holds.
constexpr uint32_t kNowhere = 0x00000010;
constexpr uint32_t kPosition = 0x82C95000;  // three floats
constexpr uint32_t kBoxOut = 0x82C96000;    // four words

class FrontendUiTextDrawingHostileTest : public tavo::test::TextBlockFixture {
 protected:
  void SetUp() override {
    TextBlockFixture::SetUp();
    Commit(kEdgePage, 0x1000);
    PlantU32(kCurrentView, kView);
    PlantDescriptor(kDescriptor, kText, 0.25f, 0.5f, 0x00FF8040, 200, 0);
  }
  void PlantEdge(const std::string& bytes) {
    PlantBytes(kImageEnd - static_cast<uint32_t>(bytes.size()),
               std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
  uint32_t EdgeOf(const std::string& bytes) const {
    return kImageEnd - static_cast<uint32_t>(bytes.size());
  }
  void DrawBlock(const std::string& text) {
    PlantString(kText, text);
    ui::DrawTextBlock(kView, kDescriptor);
  }
  void PlantBoxSentinels() {
    for (uint32_t i = 0; i < 4; ++i) PlantU32(kBoxOut + 4 * i, 0xA5A5A5A5);
  }
  bool BoxUntouched() const {
    for (uint32_t i = 0; i < 4; ++i) {
      if (ReadU32(kBoxOut + 4 * i) != 0xA5A5A5A5) return false;
    }
    return true;
  }
};

TEST_F(FrontendUiTextDrawingHostileTest, ALineAtTheEndOfMemoryEndsThere) {
  ASSERT_FALSE(vdk::guest::HoldsBytes(kImageEnd, 1));
  // A trailing backslash: the backslash glyph and glyph 0, both absent (advance 3 each).
  PlantEdge("A\\");
  ui::DrawTextLine(EdgeOf("A\\"), kDescriptor, 100.0f, 200.0f);
  EXPECT_EQ(Corners(), (CornerList{{100, 180}}));

  // A colour code whose blue part runs into the end: red 1, green 2, blue 0 (in units of 1/256).
  sprites_.Clear();
  PlantEdge("AB\\c1:2");
  ui::DrawTextLine(EdgeOf("AB\\c1:2"), kDescriptor, 100.0f, 200.0f);
  EXPECT_EQ(Corners(), (CornerList{{100, 180}, {110, 192}}));
  ASSERT_FALSE(sprites_.colours.empty());
  EXPECT_EQ(sprites_.colours.back().rgba[0], 1.0f / 256);
  EXPECT_EQ(sprites_.colours.back().rgba[1], 2.0f / 256);
  EXPECT_EQ(sprites_.colours.back().rgba[2], 0.0f);

  // Every argument code at the very end: nothing is drawn after them, the style keeps font 0.
  for (const char* tail : {"A\\f", "A\\h", "A\\w", "A\\z", "A\\s", "A\\c", "A\\f12"}) {
    SCOPED_TRACE(tail);
    sprites_.Clear();
    PlantU8(kStyleFont, 0);
    PlantEdge(tail);
    ui::DrawTextLine(EdgeOf(tail), kDescriptor, 100.0f, 200.0f);
    EXPECT_EQ(sprites_.quads.size(), 1u);
    EXPECT_EQ(ReadU8(kStyleFont), 0u);
  }
}

TEST_F(FrontendUiTextDrawingHostileTest, AStyleFontOutsideTheTableDrawsNothing) {
  for (uint8_t font : {10, 200, 255}) {
    SCOPED_TRACE(font);
    sprites_.Clear();
    PlantU8(kStyleFont, font);
    PlantU8(0x82B59000, 0);  // no glyph remembered
    // The missing-glyph advance (3) and nothing else.
    EXPECT_EQ(ui::DrawGlyph('A', 100.0f, 200.0f), 3.0f);
    EXPECT_EQ(ReadU8(0x82B59000), 0u);
    PlantString(kText, "AAA");
    ui::DrawTextLine(kText, kDescriptor, 100.0f, 200.0f);
    EXPECT_TRUE(sprites_.quads.empty());
    EXPECT_EQ(ui::GetKerningOffset(font, 'A', 'A', kFonts + 50 + 14 * 'A'), 0.0f);
  }
}

TEST_F(FrontendUiTextDrawingHostileTest, AFullKerningCountWithAMatchInEveryPairKernsOnce) {
  // 65,535 pairs claimed; all 200 pairs of the table are (A, A) with amount 5: the first counts,
  // and a pair the table does not hold matches nowhere in the 200.
  for (uint32_t i = 0; i < 200; ++i) {
    const uint32_t pair = kFonts + 3634 + 6 * i;
    PlantU16(pair + 0, 'A');
    PlantU16(pair + 2, 'A');
    PlantU16(pair + 4, 5);
  }
  PlantU16(kFonts + 4834, 0xFFFF);
  // The reference width is 256 and the advance 10: 5 x 10 / 256.
  EXPECT_EQ(ui::GetKerningOffset(0, 'A', 'A', kFonts + 50 + 14 * 'A'), 5.0f * (10.0f / 256.0f));
  EXPECT_EQ(ui::GetKerningOffset(0, 'B', 'A', kFonts + 50 + 14 * 'A'), 0.0f);
}

TEST_F(FrontendUiTextDrawingHostileTest, BlockPrefixNumbersPastTheRangeSaturate) {
  struct Case {
    const char* text;
    CornerList corners;
  };
  const Case cases[] = {
      // Far below the range: the lowest integer, not positive, so no cap (advance 20 + 4).
      {"\\hm-99999999999:A\\lA", {{256, 236}, {256, 260}}},
      // The highest integer: larger than the advance, no change.
      {"\\HM2147483647:A\\lA", {{256, 236}, {256, 260}}},
      // Exactly past the highest integer: saturates there, no wrap to a small cap.
      {"\\hm2147483648:A\\lA", {{256, 236}, {256, 260}}},
      {"\\hm4294967298:A\\lA", {{256, 236}, {256, 260}}},
      // A sign and leading white space, then a cap of 7.
      {"\\hm  +7:A\\lA", {{256, 236}, {256, 243}}},
      // Digits stop at the first other character: 3.
      {"\\hm3x9:A\\lA", {{256, 236}, {256, 239}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    sprites_.Clear();
    DrawBlock(c.text);
    EXPECT_EQ(Corners(), c.corners);
  }
}

TEST_F(FrontendUiTextDrawingHostileTest, EveryLongLineIsCutAndTheWordsAfterTheBufferStay) {
  const std::string line(400, 'A');
  DrawBlock(line + "\\l" + line + "\\l" + line);
  EXPECT_EQ(sprites_.quads.size(), 3u * 319u);
  EXPECT_EQ(ReadU8(kLineBuffer + 319), 0u);
  EXPECT_EQ(ReadFloat(kPhaseStep), 0.25f);
  EXPECT_EQ(ReadFloat(kColourUnit), 1.0f / 256);
  // The third line starts two advances (24 each) below the first.
  ASSERT_EQ(sprites_.quads.size(), 957u);
  EXPECT_EQ(sprites_.quads[638].top, 236.0f + 48.0f);
  EXPECT_EQ(sprites_.quads[638].left, 256.0f);
}

TEST_F(FrontendUiTextDrawingHostileTest, BlocksAtTheEndOfMemoryEndThere) {
  struct Case {
    const char* bytes;
    CornerList corners;
  };
  const Case cases[] = {
      // A prefix without colon: the text goes on after the three characters.
      {"\\hmAA", {{256, 236}, {266, 236}}},
      // A bare alignment code: nothing to draw.
      {"\\j", {}},
      // A line break as the last two bytes: the second line is empty.
      {"A\\l", {{256, 236}}},
      // A backslash as the very last byte: the backslash glyph and glyph 0, both absent.
      {"AA\\", {{256, 236}, {266, 236}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    sprites_.Clear();
    PlantEdge(c.bytes);
    PlantDescriptor(kDescriptor, EdgeOf(c.bytes), 0.25f, 0.5f, 0, 255, 0);
    ui::DrawTextBlock(kView, kDescriptor);
    EXPECT_EQ(Corners(), c.corners);
  }
}

TEST_F(FrontendUiTextDrawingHostileTest, SlotBoxesPastTheTableOrIntoNoMemoryWriteNothing) {
  PlantString(kText, "A");
  for (uint32_t slot : {200u, 201u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(slot);
    PlantBoxSentinels();
    ui::kGetOverlaySlotTextBox(slot, kBoxOut, kBoxOut + 4, kBoxOut + 8, kBoxOut + 12);
    EXPECT_TRUE(BoxUntouched());
  }
  // Slot 3 with text on the default view, its outputs naming no memory: nothing happens; the
  // one output that is memory gets its edge. Position (0.25, 0.5) x 200 = (50, 100); the
  // box's bottom is y.
  ASSERT_FALSE(vdk::guest::HoldsBytes(kNowhere, 4));
  PlantDescriptor(kSlots + 40 * 3, kText, 0.25f, 0.5f, 0, 255, 0);
  PlantU8(kSlots + 40 * 3 + 33, 255);
  PlantBoxSentinels();
  ui::kGetOverlaySlotTextBox(3, kNowhere, kNowhere, kNowhere, kBoxOut + 12);
  EXPECT_EQ(ReadU32(kBoxOut + 0), 0xA5A5A5A5u);
  EXPECT_EQ(static_cast<int32_t>(ReadU32(kBoxOut + 12)), 100);
}

TEST_F(FrontendUiTextDrawingHostileTest, BackdropAlphasTakeTheLowByteOfTheSixtyFourBitTruncation) {
  PlantFloat(kPosition + 0, 0.25f);
  PlantFloat(kPosition + 4, 0.5f);
  PlantFloat(kPosition + 8, 0.0f);
  PlantString(kText, "A");
  struct Case {
    float alpha;
    uint8_t byte;
  };
  const Case cases[] = {
      {300.0f, 44},
      {-1.0f, 255},        // -1 is all ones
      {-300.75f, 212},     // -300 = ...FED4
      {65580.0f, 44},      // 65,536 + 44
      {1.0e30f, 255},      // saturates at the highest 64-bit integer
      {-1.0e30f, 0},       // the lowest 64-bit integer
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    overlays_.clear();
    sprites_.Clear();
    ui::DrawTextWithBackdropAlpha(kText, kPosition, c.alpha);
    ASSERT_EQ(overlays_.size(), 1u);
    EXPECT_EQ(overlays_[0].alpha, static_cast<float>(c.byte) * 0.5f);
    ASSERT_FALSE(sprites_.alphas_set.empty());
    EXPECT_EQ(sprites_.alphas_set.back(), static_cast<double>(c.byte));
  }
  // A position naming no memory draws nothing at all.
  overlays_.clear();
  sprites_.Clear();
  ui::DrawTextWithBackdropAlpha(kText, kNowhere, 255.0f);
  ui::DrawTextWithBackdrop(kText, kImageEnd - 8);  // only 8 of the 12 bytes are there
  EXPECT_TRUE(overlays_.empty());
  EXPECT_TRUE(sprites_.quads.empty());
}

TEST_F(FrontendUiTextDrawingHostileTest, MonospaceMeasuresOfHostileTexts) {
  PlantFloat(0x82B59064, 0.5f);  // the space factor
  struct Case {
    const char* text;
    int32_t advance;
    int32_t width;
  };
  const Case cases[] = {
      // A slash as the last byte ends the text.
      {"ab/", 4, 8},
      // A space with the lowest advance: -2^31 x 0.5 = -2^30 taken back gives +2^30.
      {" ", std::numeric_limits<int32_t>::min(), 1073741824},
      // Sums wrap at 32 bits: 3 x 2^30 = 0xC0000000.
      {"abc", 1073741824, static_cast<int32_t>(0xC0000000u)},
      // A slash and a lower-case l stops: the letter is upper-cased before the comparison.
      {"ab/lc:d", 4, 8},
      {"ab/Lcd", 4, 8},
      // Slash, colon: the bytes after the colon count.
      {"/:ab", 4, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PlantString(kText, c.text);
    EXPECT_EQ(ui::MeasureMonospaceText(kText, c.advance), c.width);
  }
  // The slash as the very last committed byte.
  PlantEdge("ab/");
  EXPECT_EQ(ui::MeasureMonospaceText(EdgeOf("ab/"), 4), 8);
  PlantEdge("12");
  EXPECT_EQ(ui::ParseDecimal(EdgeOf("12")), 12);
  EXPECT_EQ(ui::FindChar(EdgeOf("12"), 0), 0u);
  EXPECT_EQ(ui::FindChar(EdgeOf("12"), '2'), kImageEnd - 1);
}

// The box edges are single-precision values each truncated on its own: the right edge is the
// unrounded left edge plus the width, so a right-aligned box ends at its point. "A" measures 10
// by 20: 0.625 box units wide (10 x 64 / 1024), 2.5 high (20 x 64 / 512); centred it moves
// 10 x 32 / 1024 = 0.3125 to the left.
TEST_F(FrontendUiTextDrawingHostileTest, ARightAlignedBoxEndsAtItsPoint) {
  struct Case {
    const char* text;
    int32_t x, y;
    int32_t box[4];  // left, top, right, bottom
  };
  const Case cases[] = {
      {"\\jrA", 100, 200, {99, 197, 100, 200}},    // 99.375 .. 100
      {"\\jcA", 100, 200, {99, 197, 100, 200}},    // 99.6875 .. 100.3125
      {"\\jrA", -10, -3, {-10, -5, -10, -3}},      // -10.625 .. -10
      {"\\jlA", 100, 200, {100, 197, 100, 200}},   // 100 .. 100.625
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PlantBoxSentinels();
    PlantString(kText, c.text);
    ui::ComputeTextBox(kView, kText, kBoxOut, kBoxOut + 4, kBoxOut + 8, kBoxOut + 12, c.x, c.y);
    for (uint32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(static_cast<int32_t>(ReadU32(kBoxOut + 4 * i)), c.box[i]) << "edge " << i;
    }
  }
}

// Page 50 is the "none" the style's bound page holds after a reset: a glyph on it is refused
// like any page past the 50 slots, even while the bound page says 50; the word after the slots
// names a texture record and is never taken.
TEST_F(FrontendUiTextDrawingHostileTest, AGlyphOnPage50IsRefusedWhileNothingIsBound) {
  PlantGlyph('C', 30, 4, 50, 1);
  PlantU32(kTextureSlots + 4 * 50, kPage);
  for (uint8_t bound : {50, 0}) {
    SCOPED_TRACE(static_cast<int>(bound));
    sprites_.Clear();
    PlantU8(kStyleBoundPage, bound);
    PlantString(kText, "CA");
    ui::DrawTextLine(kText, kDescriptor, 100.0f, 200.0f);
    // C advances 4 and draws nothing; A is drawn on page 0.
    EXPECT_EQ(Corners(), (CornerList{{104, 180}}));
    EXPECT_EQ(ReadU8(kStyleBoundPage), 0u);
  }
}

// The letter "a" floor of the line advance takes the block's height scale: at scale 2 a line of
// B (8 high, 16 drawn) advances by 12 x 2 + 4 = 28, not by its own 16 + 4.
TEST_F(FrontendUiTextDrawingHostileTest, TheLetterAFloorTakesTheHeightScale) {
  PlantFloat(kDescriptor + 16, 2.0f);
  DrawBlock("B\\lB");
  EXPECT_EQ(Corners(), (CornerList{{256, 240}, {256, 268}}));
}

// The report of a malformed argument names the descriptor's slot number as the signed distance
// from the slot table in slots: a descriptor below the table gives a negative number.
TEST_F(FrontendUiTextDrawingHostileTest, TheReportCountsSlotsBelowTheTableNegative) {
  std::vector<std::string> lines;
  RegisterDouble<uint32_t(uint32_t)>(0x82296640, [&](uint32_t text) {
    lines.push_back(ReadString(text));
    return 0u;
  });
  constexpr uint32_t kBelowTable = 0x82C5C6E0 - 10 * 40;
  PlantString(0x82B59100, "slot %d");
  PlantU32(0x82B59014, 1);
  PlantString(kText, "\\w8A");
  PlantDescriptor(kBelowTable, kText, 0.0f, 0.0f, 0, 255, 0);
  ui::DrawTextLine(kText, kBelowTable, 0.0f, 0.0f);
  EXPECT_EQ(lines, (std::vector<std::string>{"slot -10"}));
}

}  // namespace
