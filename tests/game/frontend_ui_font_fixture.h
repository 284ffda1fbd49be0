// The addresses of the font tables, the text style and the font, markup and text block words the
// text tests plant, and one planter of a whole glyph entry, for any guest test fixture; and the
// font metrics fixture the font and markup tests share: a 64 x 32 view with advance unit 1/16 and
// height unit 1/8 (one glyph pixel is 4 view pixels each way at the neutral scales), missing
// glyphs 7 wide and 2 high.
#pragma once

#include <cstdint>

#include "support/guest_test.h"

namespace tavo::test {

template <class Fixture>
class FontPlanting : public Fixture {
 protected:
  // The level data's two font tables, their counts and the font texture slots.
  static constexpr uint32_t kFonts = 0x82C50880;        // 10 records of 4,836 bytes
  static constexpr uint32_t kSecondFonts = 0x82C44B80;  // 10 more
  static constexpr uint32_t kFontBytes = 4836;
  static constexpr uint32_t kGlyphs = 50;     // 256 entries of 14 bytes
  static constexpr uint32_t kKerning = 3634;  // 200 pairs of 6 bytes
  static constexpr uint32_t kKerningCount = 4834;
  static constexpr uint32_t kFontCount = 0x82B3C294;
  static constexpr uint32_t kSecondFontCount = 0x82B3C295;
  static constexpr uint32_t kTextureCount = 0x82B3C296;
  static constexpr uint32_t kTextureSlots = 0x82C44AA0;  // 50 words
  // The text style and the current text view.
  static constexpr uint32_t kStyle = 0x82B58800;
  static constexpr uint32_t kStyleHorizontal = kStyle + 4;
  static constexpr uint32_t kStyleVertical = kStyle + 8;
  static constexpr uint32_t kStyleFont = kStyle + 12;
  static constexpr uint32_t kStyleBoundPage = kStyle + 13;
  static constexpr uint32_t kStyleWidth = kStyle + 16;
  static constexpr uint32_t kStyleHeight = kStyle + 20;
  static constexpr uint32_t kStyleSpacing = kStyle + 24;
  static constexpr uint32_t kStyleLineHeight = kStyle + 28;
  static constexpr uint32_t kStyleColour = kStyle + 32;
  static constexpr uint32_t kCurrentView = 0x82BCE194;
  // The font and markup constants.
  static constexpr uint32_t kMissingAdvance = 0x82B58830;
  static constexpr uint32_t kMissingHeight = 0x82B58834;
  static constexpr uint32_t kAdvanceUnit = 0x82B58838;
  static constexpr uint32_t kHeightUnit = 0x82B5883C;
  static constexpr uint32_t kNeutralScale = 0x82B58840;
  static constexpr uint32_t kDefaultScale = 0x82B58844;
  static constexpr uint32_t kReferenceRatio = 0x82B58848;
  static constexpr uint32_t kWideViewFactor = 0x82B5884C;
  static constexpr uint32_t kMarkupUnit = 0x82B58850;
  static constexpr uint32_t kLineGap = 0x82B58854;
  static constexpr uint32_t kTerminator = 0x82B58858;
  // The material text is drawn with: the renderer's font material word.
  static constexpr uint32_t kMaterialWord = 0x82AABB58;
  // The text block globals the line drawing also uses.
  static constexpr uint32_t kPhase = 0x82B59804;
  static constexpr uint32_t kRange = 0x82B59808;  // x min, y min, x max, y max
  static constexpr uint32_t kTracking = 0x82B59818;
  static constexpr uint32_t kColourUnit = 0x82B59964;

  // Every field of the glyph entry of code in font of the first table: texture x and y, height,
  // advance, reference width, vertical offset, page, present.
  void PlantGlyph(uint32_t font, uint8_t code, uint16_t tx, uint16_t ty, uint16_t height,
                  uint16_t advance, uint16_t reference, int16_t offset, uint8_t page,
                  uint8_t present) {
    const uint32_t g = kFonts + font * kFontBytes + kGlyphs + 14 * code;
    this->PlantU16(g + 0, tx);
    this->PlantU16(g + 2, ty);
    this->PlantU16(g + 4, height);
    this->PlantU16(g + 6, advance);
    this->PlantU16(g + 8, reference);
    this->PlantU16(g + 10, static_cast<uint16_t>(offset));
    this->PlantU8(g + 12, page);
    this->PlantU8(g + 13, present);
  }
};

class FontMetricsTest : public FontPlanting<GuestTest> {
 protected:
  static constexpr uint32_t kView = 0x82600000;

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(kMissingAdvance, 7.0f);
    PlantFloat(kMissingHeight, 2.0f);
    PlantFloat(kAdvanceUnit, 0.0625f);
    PlantFloat(kHeightUnit, 0.125f);
    PlantFloat(kStyleHorizontal, 1.0f);
    PlantFloat(kStyleVertical, 1.0f);
    PlantU32(kView + 8, 32);
    PlantU32(kView + 12, 64);
    PlantU32(kCurrentView, kView);
  }
};

}  // namespace tavo::test
