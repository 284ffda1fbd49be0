// One glyph of the current text style: the font page bound when it changes, the kerning against
// the glyph drawn before (remembered across lines and texts), and one textured screen quad, a
// disturbed one while jitter is on, or, while range tracking is on, only the quad's extent.
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/random.h>

#include "frontend/ui/text/fonts_api.h"
#include "frontend/ui/text/fonts_records.h"
#include "frontend/ui/text_drawing/text_blocks_records.h"
#include "frontend/ui/text_drawing/text_line_api.h"
#include "frontend/ui/text_drawing/text_line_records.h"
#include "frontend/ui/text_records.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"
#include "render/resources/texture_lookup_api.h"

namespace tavo::frontend::ui {
namespace {

namespace resources = render::resources;

// The flag a font page's texture carries once a glyph has bound it.
constexpr uint32_t kFontPageTextureFlag = 0x200;

// Binds a font page: its texture gets the font page flag and becomes the text material's
// texture, after the material colour; the inverse page size maps texels to texture coordinates.
// A page outside the slots, an empty slot or a slot naming no texture record binds nothing.
bool BindFontPage(uint8_t page) {
  TextStyleGlobals& style = *kTextStyle;
  if (page >= kFontTexturePageCount) return false;
  if (page == style.bound_page) return true;
  const uint32_t texture = kFontTextureSlots[page];
  if (!vdk::guest::Holds<resources::TextureRecord>(texture)) return false;
  style.bound_page = page;
  kTextLine->bound_texture = texture;
  const resources::TexturePtr record{texture};
  resources::SetTextureFlagsWord(record, resources::GetTextureFlagsWord(record) |
                                             kFontPageTextureFlag);
  const uint32_t material = *kTextMaterial;
  if (material != 0) {
    render::geometry::kSetMaterialColor(material, kTextStyle.address() +
                                                      offsetof(TextStyleGlobals, material_colour));
    render::geometry::SetMaterialTexture(material, texture);
  }
  const float unit = *kDefaultScale;
  kTextLine->page_inverse_width = unit / static_cast<float>(resources::GetTextureWidth(record));
  kTextLine->page_inverse_height = unit / static_cast<float>(resources::GetTextureHeight(record));
  return true;
}

float RandomNumber() { return static_cast<float>(vdk::crt::Rand()); }

}  // namespace

float GetKerningOffset(uint8_t font, uint8_t previous, uint8_t current, uint32_t glyph) {
  vdk::guest::Enter<"GetKerningOffset">();
  if (!IsFontNumber(font)) return 0.0f;
  const FontRecord& record = kFontTable[font];
  uint32_t count = record.kerning_count;
  if (count > kKerningPairCapacity) count = kKerningPairCapacity;
  // The two codes of a pair compared at once: the pair's first four bytes against the same
  // bytes the codes make (each code a big-endian 16-bit field).
  const uint8_t key_bytes[4] = {0, previous, 0, current};
  uint32_t key;
  std::memcpy(&key, key_bytes, sizeof key);
  const auto* pairs = reinterpret_cast<const uint8_t*>(&record.kerning[0]);
  const auto codes_at = [pairs](uint32_t i) {
    uint32_t codes;
    std::memcpy(&codes, pairs + i * sizeof(KerningPair), sizeof codes);
    return codes;
  };
  // Four pairs a step up to the step that holds the first match, then one by one.
  uint32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    if ((codes_at(i) == key) | (codes_at(i + 1) == key) | (codes_at(i + 2) == key) |
        (codes_at(i + 3) == key)) {
      break;
    }
  }
  for (; i < count; ++i) {
    if (codes_at(i) != key) continue;
    const KerningPair& pair = record.kerning[i];
    const GlyphEntry& g = vdk::guest::At<GlyphEntry>(glyph);
    const uint16_t reference = g.kerning_width;
    if (reference == 0) return 0.0f;
    const float ratio = static_cast<float>(uint16_t{g.advance}) / static_cast<float>(reference);
    return static_cast<float>(int16_t{pair.amount}) * ratio;
  }
  return 0.0f;
}

float DrawGlyph(uint8_t code, float pen_x, float pen_y) {
  vdk::guest::Enter<"DrawGlyph">();
  TextStyleGlobals& style = *kTextStyle;
  const uint8_t font = style.font;
  const vdk::GuestPtr<GlyphEntry> glyph = FindGlyph(font, code);
  if (glyph.address() == 0) return *kMissingGlyphAdvance;
  const GlyphEntry& g = *glyph;
  if (g.present == 0) return *kMissingGlyphAdvance;

  const bool bound = BindFontPage(g.texture_page);

  const uint32_t view_address = *kCurrentTextView;
  const TextViewSize view = CurrentTextViewSize();
  const float view_width = static_cast<float>(view.width);
  const float view_height = static_cast<float>(view.height);
  const float width_scale = style.width_scale;
  const float height_scale = style.height_scale;
  const float advance = static_cast<float>(uint16_t{g.advance});
  const float height = static_cast<float>(uint16_t{g.height});
  const float gw = advance * view_width * *kGlyphAdvanceUnit * style.horizontal_scale * width_scale;
  const float height_unit = *kGlyphHeightUnit;
  const float vertical = style.vertical_scale;
  const float gh = height * view_height * height_unit * vertical * height_scale;
  const uint8_t previous = kTextLine->previous_glyph;
  const float k = previous != 0 ? GetKerningOffset(font, previous, code, glyph.address()) : 0.0f;
  const float left = pen_x + k * width_scale;
  const float offset = static_cast<float>(int16_t{g.vertical_offset});
  const float top = (pen_y - gh) + offset * view_height * height_unit * vertical * height_scale;

  if (*kRangeTrackingFlag != 0) {
    TextRangeRecord& range = *kTextRange;
    if (left < range.x_min) range.x_min = left;
    if (top < range.y_min) range.y_min = top;
    if (left + gw > range.x_max) range.x_max = left + gw;
    if (top + gh > range.y_max) range.y_max = top + gh;
  } else if (bound) {
    const float unit = *kDefaultScale;
    const float inverse_width = kTextLine->page_inverse_width;
    const float inverse_height = kTextLine->page_inverse_height;
    const float u_left = static_cast<float>(uint16_t{g.texture_x}) * inverse_width;
    const float u_right = u_left + advance * inverse_width;
    const float v_top = static_cast<float>(uint16_t{g.texture_y}) * inverse_height;
    const float v_bottom = v_top + height * inverse_height;
    const uint32_t material = *kTextMaterial;
    if (material != 0) CountGlyphQuad();
    if (kTextLine->jitter == 0) {
      render::passes::kDrawScreenRectQuad(view_address, left, left + gw, top, top + gh, u_right,
                                          u_left, unit - v_bottom, unit - v_top, material);
    } else {
      const TextLineConstants& c = *kTextLineConstants;
      const float random_scale = c.random_scale;
      const float factor_a = c.jitter_factor_a;
      const float factor_b = c.jitter_factor_b;
      const float r1 = RandomNumber();
      const float dx = factor_a * gw * (unit - r1 * random_scale);
      const float r2 = RandomNumber();
      const float extra_width = r2 * factor_b * gw * random_scale;
      const float r3 = RandomNumber();
      const float dy = factor_a * gh * (unit - r3 * random_scale);
      const float r4 = RandomNumber();
      const float extra_height = r4 * factor_b * gh * random_scale;
      const float r5 = RandomNumber();
      const float remembered = render::passes::kGetRenderAlpha();
      render::passes::kSetRenderAlpha(r5 * c.jitter_alpha_factor * random_scale +
                                      c.jitter_alpha_base);
      render::geometry::kApplyMaterialRenderStates();
      render::passes::kDrawScreenRectQuad(view_address, left + dx, left + gw + extra_width,
                                          top + dy, top + gh + extra_height, u_right, u_left,
                                          unit - v_bottom, unit - v_top, material);
      render::passes::kSetRenderAlpha(remembered);
    }
  }

  if (style.line_height < gh) style.line_height = gh;
  kTextLine->previous_glyph = code;
  return (k * width_scale + gw) * style.spacing;
}

}  // namespace tavo::frontend::ui
