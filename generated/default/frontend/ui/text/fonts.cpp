// Fonts and glyph metrics: the advance and height of one character, the glyph entries and the
// font textures, the aspect correction of the global text scales, and the resets of the text
// style and of the whole text system.
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "frontend/ui/text/fonts_api.h"
#include "frontend/ui/text/fonts_internal.h"
#include "frontend/ui/text/fonts_records.h"
#include "frontend/ui/text_records.h"
#include "frontend/ui/ui_api.h"
#include "render/core/core_api.h"
#include "render/resources/texture_lookup_api.h"

namespace tavo::frontend::ui {

vdk::GuestPtr<GlyphEntry> FindGlyph(uint32_t font, uint8_t code) {
  if (!IsFontNumber(font)) return vdk::GuestPtr<GlyphEntry>(0);
  return vdk::GuestPtr<GlyphEntry>(kFontTable.address() + font * sizeof(FontRecord) +
                                   offsetof(FontRecord, glyphs) + code * sizeof(GlyphEntry));
}

// The view word is set by the callers (a drawing target, 0 between calls): a word that names no
// readable view reads as a view of no size.
TextViewSize CurrentTextViewSize() {
  const uint32_t view = *kCurrentTextView;
  if (!vdk::guest::Holds<TextViewRecord>(view)) return {0, 0};
  const TextViewRecord& record = vdk::guest::At<TextViewRecord>(view);
  return {record.width, record.height};
}

float GetGlyphAdvance(uint8_t code, uint8_t font, float scale) {
  vdk::guest::Enter<"GetGlyphAdvance">();
  return GlyphMetrics::Current().Advance(GlyphMetrics::Glyph(font, code), scale);
}

float GetGlyphHeight(uint8_t code, uint8_t font, float scale) {
  vdk::guest::Enter<"GetGlyphHeight">();
  return GlyphMetrics::Current().Height(GlyphMetrics::Glyph(font, code), scale);
}

void SetGlyphEntry(uint32_t table, uint32_t font, uint32_t code, uint16_t texture_x,
                   uint16_t texture_y, uint16_t advance, uint16_t height, uint8_t page,
                   uint8_t present) {
  vdk::guest::Enter<"SetGlyphEntry">();
  // Only ten fonts of 256 glyphs each lie in a table: any other entry is another record's bytes.
  if (!IsFontNumber(font) || code >= kGlyphCount) return;
  const vdk::GuestPtr<FontRecord> fonts = table == 0 ? kFontTable : kSecondFontTable;
  GlyphEntry& glyph = fonts[static_cast<int32_t>(font)].glyphs[code];
  glyph.texture_x = texture_x;
  glyph.texture_y = texture_y;
  glyph.height = height;
  glyph.advance = advance;
  glyph.texture_page = page;
  glyph.present = present;
  glyph.kerning_width = kGlyphKerningWidth;
  glyph.vertical_offset = 0;
}

// The slot is filled through the renderer's texture cache (found again by name or made); a cache
// that gives no record (no memory) leaves the count as it was, so that no glyph page names an
// empty slot.
void LoadFontTexture(uint32_t name) {
  vdk::guest::Enter<"LoadFontTexture">();
  const uint8_t count = *kFontTextureCount;
  if (count >= kFontTexturePageCount) return;
  const vdk::GuestPtr<vdk::be_u32> slot = kFontTextureSlots + count;
  render::core::GetOrCreateTexture(slot, 0, name, 0, 0);
  const render::resources::TexturePtr texture(*slot);
  if (texture.address() == 0) return;
  render::resources::SetTextureFlagsWord(
      texture, render::resources::GetTextureFlagsWord(texture) | kFontTextureFlag);
  render::resources::SetTextureKind(texture, kFontTextureKind);
  *kFontTextureCount = static_cast<uint8_t>(count + 1);
}

void ResetGlobalTextScales() {
  vdk::guest::Enter<"ResetGlobalTextScales">();
  TextStyleGlobals& style = *kTextStyle;
  style.horizontal_scale = *kNeutralTextScale;
  style.vertical_scale = *kNeutralTextScale;
}

// On a view wider than the reference ratio the advances shrink with the ratio, on a narrower one
// the heights: glyphs keep their shape on any view. A ratio that compares as neither (a view of
// no width or height gives a NaN or an infinity) keeps what the comparisons leave.
void ApplyTextAspectCorrection(uint32_t view) {
  vdk::guest::Enter<"ApplyTextAspectCorrection">();
  ResetGlobalTextScales();
  if (!vdk::guest::Holds<TextViewRecord>(view)) return;
  const TextViewRecord& record = vdk::guest::At<TextViewRecord>(view);
  const float ratio = static_cast<float>(static_cast<int32_t>(record.height)) /
                      static_cast<float>(static_cast<int32_t>(record.width));
  const float reference = *kReferenceAspectRatio;
  TextStyleGlobals& style = *kTextStyle;
  if (ratio > reference) {
    style.vertical_scale = reference / ratio;
  } else if (ratio < reference) {
    style.horizontal_scale = *kWideViewFactor * ratio;
  }
}

void ResetTextStyle() {
  vdk::guest::Enter(kResetTextStyle);
  TextStyleGlobals& style = *kTextStyle;
  style.width_scale = *kDefaultScale;
  style.height_scale = *kDefaultScale;
  style.spacing = *kDefaultScale;
  style.bound_page = kNoBoundPage;
  style.font = 0;
}
VDK_GUEST_FUNCTION(kResetTextStyle, ResetTextStyle);

// The records and slots keep their bytes: only the counts are forgotten.
void ResetTextSystem() {
  vdk::guest::Enter(kResetTextSystem);
  *kFontTableCount = 0;
  *kSecondFontTableCount = 0;
  *kFontTextureCount = 0;
  const float unit = *kDefaultScale;
  kSetDefaultTextColour(unit, unit, unit);
  kClearOverlaySlots();
}
VDK_GUEST_FUNCTION(kResetTextSystem, ResetTextSystem);  // also: StartTextSystem

}  // namespace tavo::frontend::ui
