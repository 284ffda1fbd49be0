// Fonts and glyph metrics: advances and heights of planted glyphs on a planted view, the glyph
// entry writer, the font texture loader through the texture cache, the aspect correction on views
// above, at and below the reference ratio, and the two resets.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/memory/memory_api.h"
#include "frontend/ui/text/fonts_api.h"
#include "frontend/ui/ui_api.h"
#include "frontend_ui_font_fixture.h"
#include "support/guest_test.h"

namespace {

namespace ui = tavo::frontend::ui;

// The font tables, the style and the font constants are FontPlanting's; the view is
// FontMetricsTest's.
constexpr uint32_t kName = 0x82600100;
constexpr uint32_t kDataPath = 0x82600200;
constexpr uint32_t kTextureBlock = 0x82610000;

class FrontendUiFontsTest : public tavo::test::FontMetricsTest {
 protected:
  void SetUp() override {
    FontMetricsTest::SetUp();
    PlantFloat(kNeutralScale, 1.0f);
    PlantFloat(kDefaultScale, 1.0f);
    PlantFloat(kReferenceRatio, 0.75f);
    PlantFloat(kWideViewFactor, 2.0f);
  }
  static constexpr uint32_t Glyph(uint32_t table, uint32_t font, uint32_t code) {
    return table + kFontBytes * font + kGlyphs + 14 * code;
  }
  // A glyph metric of a code and font at the given scale, the global scale planted first.
  struct MetricCase {
    uint8_t code, font;
    float scale, global, expected;
  };
  void ExpectMetrics(float (*metric)(uint8_t, uint8_t, float), uint32_t global_scale,
                     std::span<const MetricCase> cases) {
    for (const MetricCase& c : cases) {
      PlantFloat(global_scale, c.global);
      EXPECT_EQ(metric(c.code, c.font, c.scale), c.expected)
          << int(c.code) << " font " << int(c.font);
    }
  }
  void PlantView(int32_t width, int32_t height) {
    PlantU32(kView + 8, static_cast<uint32_t>(height));
    PlantU32(kView + 12, static_cast<uint32_t>(width));
  }
  void PlantGlyph(uint32_t address, uint16_t height, uint16_t advance, int16_t offset,
                  uint8_t present = 1) {
    PlantU16(address + 4, height);
    PlantU16(address + 6, advance);
    PlantU16(address + 10, static_cast<uint16_t>(offset));
    PlantU8(address + 13, present);
  }
};

// View 64 wide: each advance pixel is 64 x 0.0625 = 4 view pixels at neutral scales.
TEST_F(FrontendUiFontsTest, AdvanceScalesByTheViewWidthTheGlobalAndTheGivenScale) {
  PlantGlyph(Glyph(kFonts, 0, 'A'), 3, 10, 0);
  PlantGlyph(Glyph(kFonts, 3, 'A'), 3, 5, 0);
  PlantGlyph(Glyph(kFonts, 0, 'B'), 3, 10, 0, 0);  // not present
  // Where a font 10 would lie (past the table): no font is read there.
  PlantGlyph(Glyph(kFonts, 10, 'A'), 3, 99, 0);
  // code, font, scale, horizontal scale, advance
  const MetricCase cases[] = {
      {'A', 0, 1.0f, 1.0f, 40.0f}, {'A', 0, 0.5f, 1.0f, 20.0f},  {'A', 0, 1.0f, 0.25f, 10.0f},
      {'A', 3, 1.0f, 1.0f, 20.0f}, {'B', 0, 1.0f, 1.0f, 7.0f},   {'B', 0, 3.0f, 0.5f, 7.0f},
      {'A', 10, 1.0f, 1.0f, 7.0f}, {'A', 255, 1.0f, 1.0f, 7.0f},
  };
  ExpectMetrics(&ui::GetGlyphAdvance, kStyleHorizontal, cases);
  PlantView(128, 32);
  PlantFloat(kStyleHorizontal, 1.0f);
  EXPECT_EQ(ui::GetGlyphAdvance('A', 0, 1.0f), 80.0f);
  // No view set: a view of no size.
  PlantU32(kCurrentView, 0);
  EXPECT_EQ(ui::GetGlyphAdvance('A', 0, 1.0f), 0.0f);
}

// View 32 high: each height pixel is 32 x 0.125 = 4 view pixels at neutral scales.
TEST_F(FrontendUiFontsTest, HeightAddsTheSignedOffsetAndScales) {
  PlantGlyph(Glyph(kFonts, 0, 'A'), 12, 1, 0);
  PlantGlyph(Glyph(kFonts, 0, 'g'), 12, 1, -2);
  PlantGlyph(Glyph(kFonts, 0, '^'), 12, 1, 3);
  PlantGlyph(Glyph(kFonts, 0, 'B'), 12, 1, 0, 0);
  PlantGlyph(Glyph(kFonts, 10, 'A'), 50, 1, 0);
  // code, font, scale, vertical scale, height
  const MetricCase cases[] = {
      {'A', 0, 1.0f, 1.0f, 48.0f}, {'g', 0, 1.0f, 1.0f, 40.0f},  {'^', 0, 1.0f, 1.0f, 60.0f},
      {'A', 0, 0.5f, 1.0f, 24.0f}, {'A', 0, 1.0f, 0.25f, 12.0f}, {'B', 0, 1.0f, 1.0f, 2.0f},
      {'A', 10, 1.0f, 1.0f, 2.0f},
  };
  ExpectMetrics(&ui::GetGlyphHeight, kStyleVertical, cases);
}

// Height 1, offset -1, a view 1 high, height unit and vertical scale both 1 + 2^-12: the height
// term is (1 + 2^-12)^2 = 1 + 2^-11 + 2^-24 exactly, the offset term rounds to -(1 + 2^-11). One
// fused multiply-add keeps the 2^-24; a multiply and an add apart round it away to 0.
TEST_F(FrontendUiFontsTest, HeightSumsItsTwoTermsWithOneFusedMultiplyAdd) {
  PlantGlyph(Glyph(kFonts, 0, 'A'), 1, 1, -1);
  PlantView(64, 1);
  PlantFloat(kHeightUnit, 1.000244140625f);
  PlantFloat(kStyleVertical, 1.000244140625f);
  EXPECT_EQ(ui::GetGlyphHeight('A', 0, 1.0f), 5.9604644775390625e-8f);
  EXPECT_EQ(ui::GetGlyphHeight('A', 0, 2.0f), 1.1920928955078125e-7f);
}

TEST_F(FrontendUiFontsTest, SetGlyphEntryWritesEveryFieldOfTheSelectedTable) {
  struct Case {
    uint32_t table, font, code, address;
  };
  const Case cases[] = {
      {0, 0, 'A', 0x82C50880 + 50 + 14 * 65},
      {0, 9, 255, 0x82C50880 + 4836 * 9 + 50 + 14 * 255},
      {1, 2, 'z', 0x82C44B80 + 4836 * 2 + 50 + 14 * 122},
      {7, 0, 0, 0x82C44B80 + 50},
  };
  for (const Case& c : cases) {
    PlantU16(c.address + 8, 0xEEEE);
    PlantU16(c.address + 10, 0xEEEE);
    ui::SetGlyphEntry(c.table, c.font, c.code, 0x1234, 0x5678, 9, 11, 49, 1);
    EXPECT_EQ(ReadU16(c.address + 0), 0x1234) << c.address;
    EXPECT_EQ(ReadU16(c.address + 2), 0x5678);
    EXPECT_EQ(ReadU16(c.address + 4), 11);  // height
    EXPECT_EQ(ReadU16(c.address + 6), 9);   // advance
    EXPECT_EQ(ReadU16(c.address + 8), 256);
    EXPECT_EQ(ReadU16(c.address + 10), 0);
    EXPECT_EQ(ReadU8(c.address + 12), 49);
    EXPECT_EQ(ReadU8(c.address + 13), 1);
  }
}

// Font 10 of the second table would be the first font table's head and glyphs; codes past 255 of
// a font its kerning table and the next font: all are refused.
TEST_F(FrontendUiFontsTest, SetGlyphEntryRefusesAFontPastNineAndACodePast255) {
  const std::vector<uint8_t> before = ReadBytes(kFonts, 600);
  ui::SetGlyphEntry(1, 10, 20, 1, 2, 3, 4, 5, 1);
  ui::SetGlyphEntry(1, 10, 0, 1, 2, 3, 4, 5, 1);
  ui::SetGlyphEntry(0, 200, 0, 1, 2, 3, 4, 5, 1);
  EXPECT_EQ(ReadBytes(kFonts, 600), before);
  const std::vector<uint8_t> tail = ReadBytes(kFonts + 3634, 1300);
  ui::SetGlyphEntry(0, 0, 256, 1, 2, 3, 4, 5, 1);  // the kerning pairs at +3634
  ui::SetGlyphEntry(0, 0, 342, 1, 2, 3, 4, 5, 1);  // font 1 at +4836
  ui::SetGlyphEntry(0, 0, 0x10000, 1, 2, 3, 4, 5, 1);
  EXPECT_EQ(ReadBytes(kFonts + 3634, 1300), tail);
}

class FrontendUiFontTexturesTest : public FrontendUiFontsTest {
 protected:
  void SetUp() override {
    FrontendUiFontsTest::SetUp();
    PlantString(kName, "fonts\\page.xyz");
    // The game's data path the texture names are taken relative to.
    PlantString(kDataPath, "game:\\data");
    RegisterDouble<uint32_t()>(0x82226B10, [] { return kDataPath; });
    RegisterDouble(tavo::engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t) {
      sizes_.push_back(size);
      return fail_ ? 0u : kTextureBlock + 0x200 * static_cast<uint32_t>(sizes_.size() - 1);
    });
  }
  std::vector<uint32_t> sizes_;
  bool fail_ = false;
};

// A texture record is 336 bytes: flags word +20, kind byte +5.
TEST_F(FrontendUiFontTexturesTest, AppendsTheCachedTextureWithFlag8AndKind30) {
  PlantU8(kTextureCount, 3);
  ui::LoadFontTexture(kName);
  EXPECT_EQ(sizes_, std::vector<uint32_t>{336});
  EXPECT_EQ(ReadU32(kTextureSlots + 12), kTextureBlock);
  EXPECT_EQ(ReadU32(kTextureBlock + 20) & 0x8, 0x8u);
  EXPECT_EQ(ReadU8(kTextureBlock + 5), 30);
  EXPECT_EQ(ReadU8(kTextureCount), 4);
  ui::LoadFontTexture(kName);
  EXPECT_EQ(ReadU32(kTextureSlots + 16), kTextureBlock + 0x200);
  EXPECT_EQ(ReadU8(kTextureCount), 5);
}

// A texture the renderer has loaded already (the allocation list at 0x82C3C400: channel words,
// then the records at +0x1020; the record's name at +74) is found again by name: no record is
// made, and the count still rises.
TEST_F(FrontendUiFontTexturesTest, ATextureFoundAgainIsAppendedToo) {
  constexpr uint32_t kLoaded = kTextureBlock + 0x800;
  PlantU32(0x82C3C400, 1);
  PlantU32(0x82C3C400 + 0x1020, kLoaded);
  PlantString(kLoaded + 74, "fonts\\page.xyz");
  PlantU32(kLoaded + 20, 0x1000);
  PlantU8(kLoaded + 5, 20);
  PlantU8(kTextureCount, 0);
  ui::LoadFontTexture(kName);
  EXPECT_TRUE(sizes_.empty());
  EXPECT_EQ(ReadU32(kTextureSlots), kLoaded);
  EXPECT_EQ(ReadU32(kLoaded + 20), 0x1008u);
  EXPECT_EQ(ReadU8(kLoaded + 5), 30);
  EXPECT_EQ(ReadU8(kTextureCount), 1);
}

TEST_F(FrontendUiFontTexturesTest, AFullSlotArrayChangesNothing) {
  for (uint8_t count : {uint8_t{50}, uint8_t{51}, uint8_t{255}}) {
    PlantU8(kTextureCount, count);
    const std::vector<uint8_t> slots = ReadBytes(kTextureSlots, 56 * 4);
    ui::LoadFontTexture(kName);
    EXPECT_TRUE(sizes_.empty());
    EXPECT_EQ(ReadU8(kTextureCount), count);
    EXPECT_EQ(ReadBytes(kTextureSlots, 56 * 4), slots);
  }
}

TEST_F(FrontendUiFontTexturesTest, NoRecordFromTheCacheCountsNothing) {
  PlantU8(kTextureCount, 7);
  fail_ = true;
  ui::LoadFontTexture(kName);
  EXPECT_EQ(ReadU32(kTextureSlots + 28), 0u);
  EXPECT_EQ(ReadU8(kTextureCount), 7);
}

// Reference ratio 0.75, wide-view factor 2, neutral 1.
TEST_F(FrontendUiFontsTest, AspectCorrectionAboveAtAndBelowTheReferenceRatio) {
  struct Case {
    int32_t width, height;
    float horizontal, vertical;
  };
  const Case cases[] = {
      {640, 480, 1.0f, 1.0f},     // 0.75: both neutral
      {1280, 720, 1.125f, 1.0f},  // 0.5625, wider: advances shrink with the ratio (2 x 0.5625)
      {512, 1024, 1.0f, 0.375f},  // 2.0, narrower: heights shrink (0.75 / 2)
      {1024, 256, 0.5f, 1.0f},    // 0.25
  };
  for (const Case& c : cases) {
    PlantFloat(kStyleHorizontal, 9.0f);
    PlantFloat(kStyleVertical, 9.0f);
    PlantView(c.width, c.height);
    ui::ApplyTextAspectCorrection(kView);
    EXPECT_EQ(ReadFloat(kStyleHorizontal), c.horizontal) << c.width << "x" << c.height;
    EXPECT_EQ(ReadFloat(kStyleVertical), c.vertical) << c.width << "x" << c.height;
    ui::ResetGlobalTextScales();
    EXPECT_EQ(ReadFloat(kStyleHorizontal), 1.0f);
    EXPECT_EQ(ReadFloat(kStyleVertical), 1.0f);
  }
  // A view of no width (the ratio an infinity) and one that is not readable.
  PlantView(0, 480);
  ui::ApplyTextAspectCorrection(kView);
  EXPECT_EQ(ReadFloat(kStyleHorizontal), 1.0f);
  EXPECT_EQ(ReadFloat(kStyleVertical), 0.0f);
  PlantFloat(kStyleVertical, 9.0f);
  ui::ApplyTextAspectCorrection(0);
  EXPECT_EQ(ReadFloat(kStyleHorizontal), 1.0f);
  EXPECT_EQ(ReadFloat(kStyleVertical), 1.0f);
}

TEST_F(FrontendUiFontsTest, ResetTextStyleResetsFontScalesSpacingAndPageOnly) {
  PlantFloat(kDefaultScale, 0.75f);
  PlantU8(kStyleFont, 7);
  PlantU8(kStyleBoundPage, 3);
  PlantFloat(kStyleWidth, 5.0f);
  PlantFloat(kStyleHeight, 6.0f);
  PlantFloat(kStyleSpacing, 2.0f);
  PlantFloat(kStyleLineHeight, 33.0f);
  for (uint32_t k = 0; k < 4; ++k)
    PlantFloat(kStyleColour + 4 * k, 0.5f + k);
  PlantU32(0x82C5C588, 0x00123456);  // the default text colour
  tavo::frontend::ui::kResetTextStyle();
  EXPECT_EQ(ReadU8(kStyleFont), 0);
  EXPECT_EQ(ReadU8(kStyleBoundPage), 50);
  EXPECT_EQ(ReadFloat(kStyleWidth), 0.75f);
  EXPECT_EQ(ReadFloat(kStyleHeight), 0.75f);
  EXPECT_EQ(ReadFloat(kStyleSpacing), 0.75f);
  EXPECT_EQ(ReadFloat(kStyleLineHeight), 33.0f);
  for (uint32_t k = 0; k < 4; ++k)
    EXPECT_EQ(ReadFloat(kStyleColour + 4 * k), 0.5f + k);
  EXPECT_EQ(ReadU32(0x82C5C588), 0x00123456u);
  EXPECT_EQ(ReadFloat(kStyleHorizontal), 1.0f);
}

TEST_F(FrontendUiFontsTest, ResetTextSystemForgetsTheCountsThenResetsTheOverlaySlots) {
  std::vector<std::string> calls;
  RegisterDouble(ui::kSetDefaultTextColour, [&](float r, float g, float b) {
    calls.push_back("colour " + std::to_string(r) + " " + std::to_string(g) + " " +
                    std::to_string(b));
  });
  RegisterDouble(ui::kClearOverlaySlots, [&] { calls.push_back("clear"); });
  PlantFloat(kDefaultScale, 0.5f);
  PlantU8(kFontCount, 10);
  PlantU8(kSecondFontCount, 4);
  PlantU8(kTextureCount, 50);
  PlantGlyph(Glyph(kFonts, 0, 'A'), 12, 10, 0);
  PlantU32(kTextureSlots, 0x82610000);
  ui::kResetTextSystem();
  EXPECT_EQ(ReadU8(kFontCount), 0);
  EXPECT_EQ(ReadU8(kSecondFontCount), 0);
  EXPECT_EQ(ReadU8(kTextureCount), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"colour 0.500000 0.500000 0.500000", "clear"}));
  // The records and slots keep their bytes: glyph lookups still read them.
  EXPECT_EQ(ReadU32(kTextureSlots), 0x82610000u);
  EXPECT_EQ(ui::GetGlyphAdvance('A', 0, 1.0f), 40.0f);
}

}  // namespace
