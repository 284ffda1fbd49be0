// The glyph metrics with the view, the global scales and the constants read once: what the
// advance and height routines compute for one glyph, for walks over many glyphs of one call
// (nothing they read changes during a measurement).
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "frontend/ui/text/fonts_api.h"
#include "frontend/ui/text/fonts_records.h"
#include "frontend/ui/text_records.h"

namespace tavo::frontend::ui {

class GlyphMetrics {
 public:
  // The metrics on the current text view with the current global scales.
  static GlyphMetrics Current() {
    const TextViewSize view = CurrentTextViewSize();
    const TextStyleGlobals& style = *kTextStyle;
    GlyphMetrics m;
    m.view_width_ = static_cast<float>(view.width);
    m.view_height_ = static_cast<float>(view.height);
    m.advance_unit_ = *kGlyphAdvanceUnit;
    m.height_unit_ = *kGlyphHeightUnit;
    m.horizontal_ = style.horizontal_scale;
    m.vertical_ = style.vertical_scale;
    m.missing_advance_ = *kMissingGlyphAdvance;
    m.missing_height_ = *kMissingGlyphHeight;
    return m;
  }

  // The glyph of a code in a font, null for a font number outside 0..9. The table is one run of
  // host memory (it lies in the image's data).
  static const GlyphEntry* Glyph(uint32_t font, uint8_t code) {
    if (!IsFontNumber(font)) return nullptr;
    return &kFontTable.get()[font].glyphs[code];
  }

  // advance width x view width x advance unit x horizontal scale x scale, in single precision.
  float Advance(const GlyphEntry* glyph, float scale) const {
    if (glyph == nullptr || glyph->present == 0) return missing_advance_;
    const float advance = static_cast<float>(static_cast<uint16_t>(glyph->advance));
    return advance * view_width_ * advance_unit_ * horizontal_ * scale;
  }

  // (height + vertical offset) x view height x height unit x vertical scale x scale: the two
  // terms' sum taken with one fused multiply-add, then times the scale.
  float Height(const GlyphEntry* glyph, float scale) const {
    if (glyph == nullptr || glyph->present == 0) return missing_height_;
    const float unit_height = height_unit_ * view_height_;
    const float height = static_cast<float>(static_cast<uint16_t>(glyph->height));
    const float offset = static_cast<float>(static_cast<int16_t>(glyph->vertical_offset));
    const float offset_term = unit_height * offset * vertical_;
    const float sum = static_cast<float>(
        vdk::ppc::MultiplyAddSingle(unit_height * height, vertical_, offset_term));
    return sum * scale;
  }

 private:
  float view_width_ = 0;
  float view_height_ = 0;
  float advance_unit_ = 0;
  float height_unit_ = 0;
  float horizontal_ = 0;
  float vertical_ = 0;
  float missing_advance_ = 0;
  float missing_height_ = 0;
};

}  // namespace tavo::frontend::ui
