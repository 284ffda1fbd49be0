// Hostile views, outputs and texts for the glyph metrics and the measurement: a view record that
// straddles the end of committed memory, outputs that do, marked-up texts that end with committed
// memory in the middle of a code or an argument, and font codes whose low byte leaves 0 to 9.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "frontend/ui/text/fonts_api.h"
#include "frontend/ui/text/text_markup_api.h"
#include "frontend/ui/ui_api.h"
#include "support/guest_test.h"

namespace {

namespace ui = tavo::frontend::ui;

constexpr uint32_t kFontTable = 0x82C50880;
constexpr uint32_t kCurrentTextView = 0x82BCE194;
constexpr uint32_t kStyle = 0x82B58800;
constexpr uint32_t kHorizontalScale = kStyle + 4;
constexpr uint32_t kVerticalScale = kStyle + 8;
constexpr uint32_t kFont = kStyle + 12;
constexpr uint32_t kMissingAdvance = 0x82B58830;
constexpr uint32_t kMissingHeight = 0x82B58834;
constexpr uint32_t kNeutralScale = 0x82B58840;
constexpr uint32_t kReferenceRatio = 0x82B58848;
constexpr uint32_t kWideViewFactor = 0x82B5884C;
constexpr uint32_t kArgumentTerminator = 0x82B58858;
constexpr uint32_t kView = 0x82600000;

// A page of its own: nothing is committed after it.
constexpr uint32_t kPage = 0x40000000;
constexpr uint32_t kPageEnd = kPage + 0x1000;

constexpr uint32_t Glyph(uint32_t font, uint32_t code) {
  return kFontTable + 4836 * font + 50 + 14 * code;
}

// View 16 wide and 8 high, advance unit 1/16 and height unit 1/8: one glyph pixel is one view
// pixel; markup numbers x 0.5; terminator ';'; missing glyphs 7 wide, 5 high.
class FrontendUiGlyphMetricsHostileTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    Commit(kPage, 0x1000);
    PlantFloat(kMissingAdvance, 7.0f);
    PlantFloat(kMissingHeight, 5.0f);
    PlantFloat(0x82B58838, 0.0625f);
    PlantFloat(0x82B5883C, 0.125f);
    PlantFloat(kNeutralScale, 1.0f);
    PlantFloat(kReferenceRatio, 0.75f);
    PlantFloat(kWideViewFactor, 1.25f);
    PlantFloat(0x82B58850, 0.5f);  // markup scale unit
    PlantFloat(0x82B58854, 3.0f);  // line gap
    PlantU8(kArgumentTerminator, ';');
    PlantFloat(kHorizontalScale, 1.0f);
    PlantFloat(kVerticalScale, 1.0f);
    PlantU8(kFont, 0);
    PlantFloat(kStyle + 16, 1.0f);
    PlantFloat(kStyle + 20, 1.0f);
    PlantView(kView, 16, 8);
    PlantU32(kCurrentTextView, kView);
    PlantGlyph(Glyph(0, 'A'), 2, 3);
    PlantGlyph(Glyph(9, 'A'), 4, 1);
  }
  void PlantView(uint32_t view, int32_t width, int32_t height) {
    PlantU32(view + 8, static_cast<uint32_t>(height));
    PlantU32(view + 12, static_cast<uint32_t>(width));
  }
  void PlantGlyph(uint32_t address, uint16_t advance, uint16_t height) {
    PlantU16(address + 4, height);
    PlantU16(address + 6, advance);
    PlantU8(address + 13, 1);
  }
  // The text's bytes (no terminator) placed so that its last byte is the page's last.
  uint32_t AtTheTop(const std::string& text) {
    const uint32_t at = kPageEnd - static_cast<uint32_t>(text.size());
    for (size_t k = 0; k < text.size(); ++k)
      PlantU8(at + static_cast<uint32_t>(k), static_cast<uint8_t>(text[k]));
    return at;
  }
};

// A view word naming a record whose size words straddle the end of memory: a view of no size,
// present glyphs measure 0, missing glyphs their constants; the aspect correction stays neutral.
TEST_F(FrontendUiGlyphMetricsHostileTest, AViewAcrossTheEndOfMemoryHasNoSize) {
  const uint32_t view = kPageEnd - 12;  // height at +8 inside, width at +12 past the end
  PlantU32(view + 8, 480);
  PlantU32(kCurrentTextView, view);
  EXPECT_EQ(ui::GetGlyphAdvance('A', 0, 1.0f), 0.0f);
  EXPECT_EQ(ui::GetGlyphHeight('A', 0, 1.0f), 0.0f);
  EXPECT_EQ(ui::GetGlyphAdvance('B', 0, 1.0f), 7.0f);
  EXPECT_EQ(ui::GetGlyphHeight('B', 0, 1.0f), 5.0f);
  PlantFloat(kHorizontalScale, 9.0f);
  PlantFloat(kVerticalScale, 9.0f);
  ui::ApplyTextAspectCorrection(view);
  EXPECT_EQ(ReadFloat(kHorizontalScale), 1.0f);
  EXPECT_EQ(ReadFloat(kVerticalScale), 1.0f);
  // A view of 0 by 0: the ratio is no number and compares as neither.
  PlantView(kView, 0, 0);
  ui::ApplyTextAspectCorrection(kView);
  EXPECT_EQ(ReadFloat(kHorizontalScale), 1.0f);
  EXPECT_EQ(ReadFloat(kVerticalScale), 1.0f);
}

// 640 x 480 (ratio 0.75 = reference), 1280 x 720 (0.5625: advances x 1.25 x 0.5625), 480 x 640
// (1.333..: heights x 0.75 / 1.333.. = 0.5625).
TEST_F(FrontendUiGlyphMetricsHostileTest, TheAspectCorrectionOnThreeViews) {
  struct Case {
    int32_t width, height;
    float horizontal, vertical;
  };
  const Case cases[] = {
      {640, 480, 1.0f, 1.0f},
      {1280, 720, 0.703125f, 1.0f},
      {480, 640, 1.0f, 0.5625f},
  };
  for (const Case& c : cases) {
    PlantView(kView, c.width, c.height);
    ui::ApplyTextAspectCorrection(kView);
    EXPECT_EQ(ReadFloat(kHorizontalScale), c.horizontal) << c.width << "x" << c.height;
    EXPECT_EQ(ReadFloat(kVerticalScale), c.vertical) << c.width << "x" << c.height;
  }
}

// An output float that straddles the end of memory is not written; the other one is.
TEST_F(FrontendUiGlyphMetricsHostileTest, AnOutputAcrossTheEndOfMemoryIsNotWritten) {
  PlantString(kPage, "AA");
  const uint32_t height_out = kPage + 0x100;
  PlantU32(kPageEnd - 4, 0xAAAAAAAA);
  ui::kMeasureText(kPage, kPageEnd - 2, height_out);
  EXPECT_EQ(ReadFloat(height_out), 3.0f);
  EXPECT_EQ(ReadU32(kPageEnd - 4), 0xAAAAAAAAu);
  ui::kMeasureText(kPage, height_out, kPageEnd - 1);
  EXPECT_EQ(ReadFloat(height_out), 4.0f);
}

// Texts whose last committed byte ends them in the middle of markup: the walk stops there.
TEST_F(FrontendUiGlyphMetricsHostileTest, TextsEndingWithMemoryInsideMarkup) {
  struct Case {
    const char* text;
    float width, height;
  };
  const Case cases[] = {
      {"A", 2, 3},
      {"A\\", 16, 3},           // the backslash and code 0: both missing, width only
      {"A\\w", 2, 3},           // a code with no argument at all
      {"A\\w4", 2, 3},          // an argument without an end
      {"A\\c1:2", 2, 3},        // a colour without its blue
      {"A\\c1", 2, 3},          // without its second colon
      {"A\\j", 2, 3},           // an alignment without its letter
      {"A\\l", 2, 9},           // a line break as the last byte: 3 + (3 + 3)
      {"A\\f9;A\\z4;", 6, 3},   // font 9's 'A' is 4 wide and 1 high
  };
  for (const Case& c : cases) {
    const ui::TextSize size = ui::MeasureTextSize(AtTheTop(c.text));
    EXPECT_EQ(size.width, c.width) << c.text;
    EXPECT_EQ(size.height, c.height) << c.text;
  }
}

// The font code keeps the number's low byte: 265 selects font 9, 266 (10) and 511 (255) are
// refused and the text keeps its font.
TEST_F(FrontendUiGlyphMetricsHostileTest, AFontCodeWhoseLowByteIsPastNineKeepsTheFont) {
  struct Case {
    const char* text;
    float width;
  };
  const Case cases[] = {
      {"\\f265;A", 4},
      {"\\f266;A", 2},
      {"\\f511;A", 2},
      {"\\f9;\\f266;A", 4},
      {"\\f4294967305;A", 4},  // wraps to 9
  };
  for (const Case& c : cases) {
    PlantString(kPage, c.text);
    EXPECT_EQ(ui::MeasureTextSize(kPage).width, c.width) << c.text;
  }
}

// advance x view width x advance unit x horizontal scale x scale, each product rounded to single
// precision from the left: 43 x 640 x 0x1.0804acp-9 x 0x1.751e88p+0 x 0x1.7dafe8p-2. Taken in
// double and rounded once, or associated any other way, the last bit differs (0x1.e1d86cp+4 or
// 0x1.e1d86ep+4).
TEST_F(FrontendUiGlyphMetricsHostileTest, TheAdvanceMultipliesFromTheLeftInSinglePrecision) {
  PlantGlyph(Glyph(0, 'W'), 43, 1);
  PlantView(kView, 640, 8);
  PlantFloat(0x82B58838, 0x1.0804acp-9f);
  PlantFloat(kHorizontalScale, 0x1.751e88p+0f);
  EXPECT_EQ(ui::GetGlyphAdvance('W', 0, 0x1.7dafe8p-2f), 0x1.e1d86ap+4f);
  PlantString(kPage, "W");
  PlantFloat(kStyle + 16, 0x1.7dafe8p-2f);
  EXPECT_EQ(ui::MeasureTextSize(kPage).width, 0x1.e1d86ap+4f);
}

}  // namespace
