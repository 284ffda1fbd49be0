// Text markup and measurement: the argument end and the number reading the markup shares with
// the line drawing, and the measurement of planted fonts through every markup code, malformed
// markup and texts past 65,535 characters or past committed memory.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "frontend/ui/text/text_markup_api.h"
#include "frontend/ui/ui_api.h"
#include "frontend_ui_font_fixture.h"
#include "support/guest_test.h"

namespace {

namespace ui = tavo::frontend::ui;

// The font table, the style and the font and markup constants are FontPlanting's; the view is
// FontMetricsTest's.
constexpr uint32_t kText = 0x82610000;
constexpr uint32_t kWidthOut = 0x82600040;
constexpr uint32_t kHeightOut = 0x82600044;
constexpr uint32_t kOwnPage = 0x40000000;  // committed by the test, nothing after it

// A view 64 by 32 with advance unit 1/16 and height unit 1/8: one glyph pixel is 4 view pixels
// each way at the neutral scales; the markup's numbers times 0.5; line gap 3; terminator ';';
// missing glyphs 7 wide and 2 high.
class FrontendUiTextMarkupTest : public tavo::test::FontMetricsTest {
 protected:
  static constexpr uint32_t Glyph(uint32_t font, uint32_t code) {
    return kFonts + 4836 * font + 50 + 14 * code;
  }
  void SetUp() override {
    FontMetricsTest::SetUp();
    PlantFloat(kMarkupUnit, 0.5f);
    PlantFloat(kLineGap, 3.0f);
    PlantU8(kTerminator, ';');
    PlantU8(kStyleFont, 0);
    PlantFloat(kStyleWidth, 1.0f);
    PlantFloat(kStyleHeight, 1.0f);
    // Font 0: (code, advance, height) in glyph pixels.
    const struct {
      uint8_t code;
      uint16_t advance, height;
    } glyphs[] = {{'A', 2, 3}, {'B', 3, 5}, {'l', 1, 4}, {'\\', 1, 6},
                  {'q', 2, 7}, {'0', 1, 1}, {'5', 1, 1}, {'x', 1, 1}};
    for (const auto& g : glyphs)
      PlantGlyph(Glyph(0, g.code), g.advance, g.height);
    PlantGlyph(Glyph(2, 'A'), 5, 2);
    // Where fonts 10 and 12 would lie, past the table: never read.
    PlantGlyph(Glyph(10, 'A'), 50, 50);
    PlantGlyph(Glyph(12, 'A'), 50, 50);
  }
  void PlantGlyph(uint32_t address, uint16_t advance, uint16_t height) {
    PlantU16(address + 4, height);
    PlantU16(address + 6, advance);
    PlantU8(address + 13, 1);
  }
  ui::TextSize Measure(const std::string& text) {
    PlantString(kText, text);
    return ui::MeasureTextSize(kText);
  }
};

TEST_F(FrontendUiTextMarkupTest, ArgumentEndsAtTheTerminatorElseTheBackslashElseTheEnd) {
  struct Case {
    const char* text;
    uint32_t end;
  };
  const Case cases[] = {
      {"12;x", 2}, {"12\\lx", 2}, {"1\\2;", 3},  // a terminator anywhere later wins
      {"12", 2},   {"", 0},       {";", 0},
  };
  for (const Case& c : cases) {
    PlantString(kText, c.text);
    EXPECT_EQ(ui::FindMarkupArgumentEnd(kText), kText + c.end) << c.text;
  }
}

TEST_F(FrontendUiTextMarkupTest, NumbersReadAsDecimalWithoutChecksInWrappingArithmetic) {
  struct Case {
    const char* text;
    uint32_t length;
    int32_t value;
  };
  const Case cases[] = {
      {"12", 2, 12},
      {"258", 3, 258},
      {"1a", 2, 59},          // 'a' - '0' is 49
      {"-1", 2, -29},         // '-' - '0' is -3, then -3 x 10 + 1
      {"4294967296", 10, 0},  // 2^32 wraps to 0
      {"2147483648", 10, INT32_MIN},
      {"12", 0, 0},
  };
  for (const Case& c : cases) {
    PlantString(kText, c.text);
    EXPECT_EQ(ui::ParseMarkupNumber(kText, kText + c.length), c.value) << c.text;
  }
  // Only the buffer's 95 characters are read: 95 zeros and a 7 read as 0.
  std::string zeros(96, '0');
  zeros[95] = '7';
  PlantString(kText, zeros);
  EXPECT_EQ(ui::ParseMarkupNumber(kText, kText + 96), 0);
  EXPECT_EQ(ui::ParseMarkupNumber(kText + 1, kText + 96), 7);
}

// Widths and heights in view pixels: A 8 x 12, B 12 x 20, l 4 x 16, backslash 4 x 24, q 8 x 28,
// font 2's A 20 x 8, a missing glyph 7 x 2.
TEST_F(FrontendUiTextMarkupTest, MeasuresTheMarkupTable) {
  struct Case {
    const char* text;
    float width, height;
  };
  const Case cases[] = {
      {"", 0, 0},
      {"\\l", 0, 3},  // only the gap
      {"A", 8, 12},
      {"AB", 20, 20},
      {"A\\lB", 12, 35},      // 12 + 3 + the larger of 12 and 20
      {"A\\lA\\lB", 12, 50},  // the line height keeps the tallest of all lines
      {"B\\lA", 12, 43},      // 20 + 3 + 20
      {"A\\qB", 32, 20},      // backslash and q measured, for width only
      {"\\bA\\bA", 16, 12},
      {"\\c255:0:0;A", 8, 12},
      {"\\c0:0:0;AB", 20, 20},
      {"\\f2;A", 20, 8},
      {"\\f258;A", 20, 8},  // the low 8 bits
      {"\\f2;A\\f0;A", 28, 12},
      {"\\h4;A", 8, 24},
      {"\\w4;A", 16, 12},
      {"\\z4;A", 16, 24},
      {"\\z1;AB", 10, 10},
      {"\\s9;A", 8, 12},
      {"\\jcA", 8, 12},
      {"\\jrAB", 20, 20},
      {"\\dA", 19, 12},  // backslash 4, d missing 7, A 8
      {"\\aA", 19, 12},
      {"\\QA", 19, 12},
      {"\\5A", 16, 12},  // the digit 5 is a glyph of 4
      {"\\xA", 16, 12},
      {"A\\", 19, 12},       // trailing backslash: the glyph of code 0 (missing)
      {"\\w4\\lA", 24, 16},  // no terminator: the backslash ends and is consumed
      {"A\\w4", 8, 12},      // no terminator nor backslash: the end of the text
      {"A\\f2", 8, 12},
      {"A\\c255:0", 8, 12},      // one colon only: the end of the text
      {"A\\c255", 8, 12},        // no colon
      {"A\\c1:2:3", 8, 12},      // blue runs to the end of the text
      {"A\\c1:2:3\\B", 20, 20},  // blue ends at the backslash, B measured
  };
  for (const Case& c : cases) {
    const ui::TextSize size = Measure(c.text);
    EXPECT_EQ(size.width, c.width) << c.text;
    EXPECT_EQ(size.height, c.height) << c.text;
  }
}

// Measurement applies no kerning (nor the spacing factor): a pair A then B of amount 100 (pairs
// at +3634, their count at +4834) leaves "AB" 8 + 12 wide.
TEST_F(FrontendUiTextMarkupTest, KerningAndSpacingDoNotMeasure) {
  PlantU16(kFonts + 3634, 'A');
  PlantU16(kFonts + 3636, 'B');
  PlantU16(kFonts + 3638, 100);
  PlantU16(kFonts + 4834, 1);
  PlantU16(Glyph(0, 'B') + 8, 256);
  PlantFloat(kStyle + 24, 3.0f);  // the spacing factor
  const ui::TextSize size = Measure("AB\\s5;AB");
  EXPECT_EQ(size.width, 40);
  EXPECT_EQ(size.height, 20);
}

// Font numbers outside 0..9 are refused: the text keeps the font it had.
TEST_F(FrontendUiTextMarkupTest, AFontCodePastNineKeepsTheFont) {
  struct Case {
    const char* text;
    float width, height;
  };
  const Case cases[] = {
      {"\\f10;A", 8, 12},
      {"\\f12;A", 8, 12},
      {"\\f2;\\f10;A", 20, 8},
      {"\\f266;A", 8, 12},  // low byte 10
  };
  for (const Case& c : cases) {
    const ui::TextSize size = Measure(c.text);
    EXPECT_EQ(size.width, c.width) << c.text;
    EXPECT_EQ(size.height, c.height) << c.text;
  }
  // The style's own font past nine measures as missing glyphs.
  PlantU8(kStyleFont, 12);
  const ui::TextSize size = Measure("A");
  EXPECT_EQ(size.width, 7);
  EXPECT_EQ(size.height, 2);
}

// "\w", that many zeros, then "4;A".
std::string WithZeros(size_t zeros) {
  std::string text = "\\w";
  text.append(zeros, '0');
  text.append("4;A");
  return text;
}

// An argument longer than the 96-byte buffer is cut to its first 95 characters: 95 zeros and a
// 4 read as width scale 0.
TEST_F(FrontendUiTextMarkupTest, AnArgumentPastTheBufferIsCut) {
  const ui::TextSize cut = Measure(WithZeros(95));
  EXPECT_EQ(cut.width, 0);
  EXPECT_EQ(cut.height, 12);
  const ui::TextSize whole = Measure(WithZeros(94));
  EXPECT_EQ(whole.width, 16);
}

TEST_F(FrontendUiTextMarkupTest, TheStartingStyleComesFromTheGlobalsAndIsLeftAsItWas) {
  PlantU8(kStyleFont, 2);
  PlantFloat(kStyleWidth, 2.0f);
  PlantFloat(kStyleHeight, 0.5f);
  const std::vector<uint8_t> before = ReadBytes(kStyle, 48);
  ui::TextSize size = Measure("A\\f0;\\z4;A");
  EXPECT_EQ(size.width, 40 + 16);
  EXPECT_EQ(size.height, 24);
  EXPECT_EQ(ReadBytes(kStyle, 48), before);
  size = Measure("A");  // the markup's changes end with the call
  EXPECT_EQ(size.width, 40);
  EXPECT_EQ(size.height, 4);
  // The global scales go into the metrics.
  PlantU8(kStyleFont, 0);
  PlantFloat(kStyleWidth, 1.0f);
  PlantFloat(kStyleHeight, 1.0f);
  PlantFloat(kStyleHorizontal, 0.5f);
  PlantFloat(kStyleVertical, 0.25f);
  size = Measure("A");
  EXPECT_EQ(size.width, 4);
  EXPECT_EQ(size.height, 3);
}

// 70,000 glyphs: a 16-bit count would measure 4,464 of them.
TEST_F(FrontendUiTextMarkupTest, ATextPast65535CharactersIsMeasuredWhole) {
  const ui::TextSize size = Measure(std::string(70000, 'A'));
  EXPECT_EQ(size.width, 560000.0f);
  EXPECT_EQ(size.height, 12);
}

TEST_F(FrontendUiTextMarkupTest, ATextWithoutTerminatorEndsWhereCommittedMemoryEnds) {
  Commit(kOwnPage, 0x1000);
  for (uint32_t k = 0; k < 0x1000; ++k)
    PlantU8(kOwnPage + k, 'A');
  EXPECT_EQ(ui::MarkupTextLength(kOwnPage), 0x1000u);
  EXPECT_EQ(ui::MeasureTextSize(kOwnPage).width, 8.0f * 0x1000);
  // A trailing backslash there measures code 0 without reading past the page.
  PlantU8(kOwnPage + 0xFFF, '\\');
  EXPECT_EQ(ui::MeasureTextSize(kOwnPage).width, 8.0f * 0xFFF + 4 + 7);
  PlantU8(kOwnPage + 0xFFE, '\\');
  PlantU8(kOwnPage + 0xFFF, 'w');
  EXPECT_EQ(ui::MeasureTextSize(kOwnPage).width, 8.0f * 0xFFE);
  EXPECT_EQ(ui::FindMarkupArgumentEnd(kOwnPage + 0xFFF), kOwnPage + 0x1000);
  EXPECT_EQ(ui::MarkupTextLength(0), 0u);
  EXPECT_EQ(ui::MeasureTextSize(0).width, 0.0f);
}

TEST_F(FrontendUiTextMarkupTest, TheEntryStoresWidthAndHeightAndSkipsAnOutputThatHoldsNothing) {
  PlantString(kText, "A\\lB");
  PlantFloat(kWidthOut, -1.0f);
  PlantFloat(kHeightOut, -1.0f);
  ui::kMeasureText(kText, kWidthOut, kHeightOut);
  EXPECT_EQ(ReadFloat(kWidthOut), 12.0f);
  EXPECT_EQ(ReadFloat(kHeightOut), 35.0f);
  PlantFloat(kWidthOut, -1.0f);
  ui::kMeasureText(kText, 0, kHeightOut);
  ui::kMeasureText(kText, kWidthOut, 0);
  EXPECT_EQ(ReadFloat(kWidthOut), 12.0f);
}

}  // namespace
