// A planted font pair for the line drawing: font 0 with A and V kerned, B on a second page with
// a zero kerning reference width, C on a page above the last, q absent, the backslash present;
// a 512 x 256 view whose units make a glyph's pixels its drawn size; two font page textures, the
// text material and a descriptor; the constants of the image with exact binary values. Quads are
// recorded by the sprite double.
#pragma once

#include <cstdint>
#include <string_view>

#include <gtest/gtest.h>

#include "frontend/ui/text_drawing/text_line_api.h"
#include "frontend_ui_font_fixture.h"
#include "frontend_ui_sprite_double.h"

namespace tavo::test {

// The font tables, style, font constants and the text block words the line drawing uses are
// FontPlanting's; so is the glyph planter.
class TextLineFixture : public FontPlanting<SpriteRecordingTest> {
 protected:
  // The line drawing's words and constants.
  static constexpr uint32_t kPrevious = 0x82B59000;
  static constexpr uint32_t kBoundTexture = 0x82B59004;
  static constexpr uint32_t kInverseWidth = 0x82B59008;
  static constexpr uint32_t kInverseHeight = 0x82B5900C;
  static constexpr uint32_t kJitter = 0x82B59010;
  static constexpr uint32_t kReportFlag = 0x82B59014;
  static constexpr uint32_t kPulseRate = 0x82B59040;
  static constexpr uint32_t kPulseRedFactor = 0x82B59044;
  static constexpr uint32_t kPulseRedBase = 0x82B59048;
  static constexpr uint32_t kPulseGreenFactor = 0x82B5904C;
  static constexpr uint32_t kJitterA = 0x82B59050;
  static constexpr uint32_t kJitterB = 0x82B59054;
  static constexpr uint32_t kRandomScale = 0x82B59058;
  static constexpr uint32_t kJitterAlphaFactor = 0x82B5905C;
  static constexpr uint32_t kJitterAlphaBase = 0x82B59060;
  static constexpr uint32_t kReportFormat = 0x82B59100;
  // Planted records.
  static constexpr uint32_t kView = 0x82C90000;
  static constexpr uint32_t kMaterial = 0x82C91000;
  static constexpr uint32_t kPage0 = 0x82C92000;  // 256 x 128
  static constexpr uint32_t kPage1 = 0x82C92200;  // 64 x 64
  static constexpr uint32_t kStrayPage = 0x82C92400;
  static constexpr uint32_t kDescriptor = 0x82C93000;
  static constexpr uint32_t kText = 0x82CA0000;

  void SetUp() override {
    SpriteRecordingTest::SetUp();
    InstallRegisteredFunctions();
    InstallSpriteDouble();
    PlantU32(kView + 8, 256);
    PlantU32(kView + 12, 512);
    PlantU32(kCurrentView, kView);
    PlantFloat(kStyleHorizontal, 1.0f);
    PlantFloat(kStyleVertical, 1.0f);
    PlantU8(kStyleFont, 0);
    PlantU8(kStyleBoundPage, 50);
    PlantFloat(kStyleWidth, 1.0f);
    PlantFloat(kStyleHeight, 1.0f);
    PlantFloat(kStyleSpacing, 1.0f);
    PlantFloat(kStyleColour + 0, 0.25f);
    PlantFloat(kStyleColour + 4, 0.5f);
    PlantFloat(kStyleColour + 8, 0.75f);
    PlantFloat(kStyleColour + 12, 1.0f);
    PlantFloat(kDefaultScale, 1.0f);
    PlantFloat(kAdvanceUnit, 1.0f / 512);
    PlantFloat(kHeightUnit, 1.0f / 256);
    PlantFloat(kMissingAdvance, 7.0f);
    PlantFloat(kMarkupUnit, 0.0625f);
    PlantU8(kTerminator, ';');
    PlantFloat(kColourUnit, 1.0f / 256);
    PlantFloat(kPulseRate, 2.0f);
    PlantFloat(kPulseRedFactor, 0.25f);
    PlantFloat(kPulseRedBase, 0.5f);
    PlantFloat(kPulseGreenFactor, 0.75f);
    PlantFloat(kJitterA, 0.5f);
    PlantFloat(kJitterB, 0.25f);
    PlantFloat(kRandomScale, 1.0f / 32768);
    PlantFloat(kJitterAlphaFactor, 128.0f);
    PlantFloat(kJitterAlphaBase, 64.0f);
    PlantU32(kMaterialWord, kMaterial);
    PlantTexture(kPage0, 256, 128, 0x8);
    PlantTexture(kPage1, 64, 64, 0);
    PlantTexture(kStrayPage, 32, 32, 0);
    PlantU32(kTextureSlots + 0, kPage0);
    PlantU32(kTextureSlots + 4, kPage1);
    PlantU32(kTextureSlots + 4 * 60, kStrayPage);  // past the 50 slots: never a font page
    // code, texture x and y, height, advance, reference width, vertical offset, page, present
    PlantGlyph(0, 'A', 16, 32, 20, 10, 5, 0, 0, 1);
    PlantGlyph(0, 'V', 32, 0, 20, 12, 4, 0, 0, 1);
    PlantGlyph(0, 'B', 8, 16, 16, 8, 0, -4, 1, 1);
    PlantGlyph(0, 'C', 0, 0, 20, 9, 256, 0, 60, 1);
    PlantGlyph(0, '\\', 48, 0, 10, 6, 256, 0, 0, 1);
    PlantGlyph(0, 'q', 0, 0, 20, 10, 256, 0, 0, 0);
    PlantGlyph(2, 'A', 0, 64, 40, 20, 256, 0, 0, 1);  // font 2: a larger A
    PlantPair(0, 0, 'A', 'V', -2);
    PlantPair(0, 1, 'V', 'B', 5);
    PlantU16(kFonts + kKerningCount, 2);
    PlantU32(kDescriptor + 20, 0x00102030);
  }

  void PlantTexture(uint32_t texture, uint16_t width, uint16_t height, uint32_t flags) {
    PlantU32(texture + 20, flags);
    PlantU16(texture + 24, height);
    PlantU16(texture + 26, width);
  }
  void PlantPair(uint32_t font, uint32_t index, uint16_t left, uint16_t right, int16_t amount) {
    const uint32_t p = kFonts + font * kFontBytes + kKerning + 6 * index;
    PlantU16(p + 0, left);
    PlantU16(p + 2, right);
    PlantU16(p + 4, static_cast<uint16_t>(amount));
  }
  void StartRange() {
    PlantFloat(kRange + 0, 1e9f);
    PlantFloat(kRange + 4, 1e9f);
    PlantFloat(kRange + 8, -1e9f);
    PlantFloat(kRange + 12, -1e9f);
    PlantU32(kTracking, 1);
  }
  void Draw(std::string_view text, float x, float y, uint8_t state = 0) {
    PlantString(kText, text);
    PlantU32(kDescriptor, kText);
    PlantU8(kDescriptor + 27, state);
    tavo::frontend::ui::DrawTextLine(kText, kDescriptor, x, y);
  }
};

}  // namespace tavo::test
