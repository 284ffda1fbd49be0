// A planted font, view records and constants for the text blocks, boxes and backdrops: font 0
// with A (10 x 20), B (6 x 8), C (4 x 30) and a (7 x 12) on one page, z absent; a 1024 x 512
// view whose units make a glyph's pixels its drawn size; the engine's first view record of the
// same size; the text material and one font page texture; every constant with an exact binary
// value. Glyph quads go to the sprite double; the screen overlay rectangle to a recording double.
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "frontend_ui_font_fixture.h"
#include "frontend_ui_sprite_double.h"
#include "render/passes/passes_api.h"

namespace tavo::test {

// The left and top edges of a glyph quad.
struct GlyphCorner {
  float left, top;
  bool operator==(const GlyphCorner&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const GlyphCorner& c) {
  return os << "(" << c.left << ", " << c.top << ")";
}

// The font tables, style, font constants and the text block words shared with the line drawing
// are FontPlanting's.
class TextBlockFixture : public FontPlanting<SpriteRecordingTest> {
 protected:
  // The text block globals and constants.
  static constexpr uint32_t kLineBuffer = 0x82B59820;  // 320 bytes
  static constexpr uint32_t kPhaseStep = 0x82B59960;
  static constexpr uint32_t kPositionUnit = 0x82B59968;
  static constexpr uint32_t kBlockCentring = 0x82B5996C;
  static constexpr uint32_t kBoxCentring = 0x82B59970;
  static constexpr uint32_t kBoxUnit = 0x82B59974;
  static constexpr uint32_t kSlotBoxFactor = 0x82B59978;
  static constexpr uint32_t kShadowOffset = 0x82B5997C;
  static constexpr uint32_t kAlphaTextZ = 0x82B59980;
  static constexpr uint32_t kBackdropExtentX = 0x82B59984;
  static constexpr uint32_t kBackdropExtentY = 0x82B59988;
  static constexpr uint32_t kBackdropAlphaFactor = 0x82B5998C;
  // The default text colour word and the overlay slots.
  static constexpr uint32_t kDefaultColour = 0x82C5C588;
  static constexpr uint32_t kSlots = 0x82C5C6E0;  // 200 slots of 40 bytes
  // The engine's view records: 112 bytes each from the engine state block's +0x344.
  static constexpr uint32_t kEngineViews = 0x82C06564;
  // Planted records.
  static constexpr uint32_t kView = 0x82C90000;
  static constexpr uint32_t kMaterial = 0x82C91000;
  static constexpr uint32_t kPage = 0x82C92000;  // 256 x 256
  static constexpr uint32_t kDescriptor = 0x82C93000;
  static constexpr uint32_t kText = 0x82CA0000;

  // One rectangle given to the screen overlay routine, with the glyph quads drawn before it.
  struct RecordedOverlay {
    float left, top, right, bottom;
    uint32_t third, view;
    float alpha;
    size_t quads_before;
    uint32_t tracking;  // the range tracking flag at the call
    uint32_t view_height, view_width, view_origin_x, view_origin_y;  // of the view record
  };

  void SetUp() override {
    SpriteRecordingTest::SetUp();
    InstallRegisteredFunctions();
    InstallSpriteDouble();
    RegisterDouble(render::passes::kDrawScreenOverlay,
                   [this](uint32_t a, uint32_t b, uint32_t third, uint32_t view, float alpha) {
                     overlays_.push_back(
                         {ReadFloat(a), ReadFloat(a + 4), ReadFloat(b), ReadFloat(b + 4), third,
                          view, alpha, sprites_.quads.size(), ReadU32(kTracking), ReadU32(view + 8),
                          ReadU32(view + 12), ReadU32(view + 88), ReadU32(view + 92)});
                   });
    PlantView(kView, 1024, 512);
    PlantView(kEngineViews, 1024, 512);
    PlantFloat(kStyleHorizontal, 1.0f);
    PlantFloat(kStyleVertical, 1.0f);
    PlantU8(kStyleBoundPage, 50);
    PlantFloat(kStyleWidth, 1.0f);
    PlantFloat(kStyleHeight, 1.0f);
    PlantFloat(kStyleSpacing, 1.0f);
    PlantFloat(kMissingAdvance, 3.0f);
    PlantFloat(kMissingHeight, 5.0f);
    PlantFloat(kAdvanceUnit, 1.0f / 1024);
    PlantFloat(kHeightUnit, 1.0f / 512);
    PlantFloat(kNeutralScale, 1.0f);
    PlantFloat(kDefaultScale, 1.0f);
    PlantFloat(kReferenceRatio, 0.5f);
    PlantFloat(kWideViewFactor, 2.0f);
    PlantFloat(kMarkupUnit, 0.0625f);
    PlantFloat(kLineGap, 4.0f);
    PlantU8(kTerminator, ';');
    PlantFloat(kPhaseStep, 0.25f);
    PlantFloat(kColourUnit, 1.0f / 256);
    PlantFloat(kPositionUnit, 1.0f);
    PlantFloat(kBlockCentring, 0.5f);
    PlantFloat(kBoxCentring, 32.0f);
    PlantFloat(kBoxUnit, 64.0f);
    PlantFloat(kSlotBoxFactor, 200.0f);
    PlantFloat(kShadowOffset, 0.125f);
    PlantFloat(kAlphaTextZ, 0.5f);
    PlantFloat(kBackdropExtentX, 640.0f);
    PlantFloat(kBackdropExtentY, 480.0f);
    PlantFloat(kBackdropAlphaFactor, 0.5f);
    PlantU32(kMaterialWord, kMaterial);
    PlantU32(kPage + 20, 0);    // flags
    PlantU16(kPage + 24, 256);  // height
    PlantU16(kPage + 26, 256);  // width
    PlantU32(kTextureSlots, kPage);
    // code, height, advance, page, present
    PlantGlyph('A', 20, 10, 0, 1);
    PlantGlyph('B', 8, 6, 0, 1);
    PlantGlyph('C', 30, 4, 0, 1);
    PlantGlyph('a', 12, 7, 0, 1);
    PlantGlyph('z', 20, 10, 0, 0);
  }

  void PlantView(uint32_t view, int32_t width, int32_t height) {
    PlantU32(view + 8, static_cast<uint32_t>(height));
    PlantU32(view + 12, static_cast<uint32_t>(width));
  }
  // A glyph of font 0 at texture (0, 0), reference width 256 and no vertical offset.
  using FontPlanting::PlantGlyph;
  void PlantGlyph(uint8_t code, uint16_t height, uint16_t advance, uint8_t page, uint8_t present) {
    PlantGlyph(0, code, 0, 0, height, advance, 256, 0, page, present);
  }
  // A descriptor (or slot) at address: text, x, y, scale 1, colour, alpha, state.
  void PlantDescriptor(uint32_t address, uint32_t text, float x, float y, uint32_t colour,
                       uint8_t alpha, uint8_t state) {
    PlantU32(address + 0, text);
    PlantFloat(address + 4, x);
    PlantFloat(address + 8, y);
    PlantFloat(address + 12, 0.0f);
    PlantFloat(address + 16, 1.0f);
    PlantU32(address + 20, colour);
    PlantU8(address + 24, alpha);
    PlantU8(address + 27, state);
  }
  void PlantRange(float x_min, float y_min, float x_max, float y_max) {
    PlantFloat(kRange + 0, x_min);
    PlantFloat(kRange + 4, y_min);
    PlantFloat(kRange + 8, x_max);
    PlantFloat(kRange + 12, y_max);
  }

  // The left and top edges of every glyph quad drawn.
  std::vector<GlyphCorner> Corners() const {
    std::vector<GlyphCorner> out;
    for (const RecordedQuad& q : sprites_.quads)
      out.push_back({q.left, q.top});
    return out;
  }

  std::vector<RecordedOverlay> overlays_;
};

}  // namespace tavo::test
