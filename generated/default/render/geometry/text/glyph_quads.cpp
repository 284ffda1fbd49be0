// Text drawn as quads of the font material: one screen quad a glyph of the glyph table, placed by
// a pen that steps one cell a character.
#include <string>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>

#include "image_constants.h"
#include "render/core/core_api.h"
#include "render/core/views/view_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/geometry/text/text_records.h"
#include "render/passes/passes_api.h"
#include "render/resources/resources_records.h"

namespace tavo::render::geometry {

namespace {

// The pen starts this many pixels right of the text's x.
constexpr int64_t kTextQuadIndent = 50;
// The layout the pen works in, scaled to the view.
constexpr float kLayoutWidth = 640.0f;
constexpr float kLayoutHeight = 480.0f;

}  // namespace

std::vector<passes::ScreenQuadPairs> TextGlyphQuads(uint32_t text, int32_t x, int32_t y,
                                                    uint32_t view) {
  std::vector<passes::ScreenQuadPairs> quads;
  const vdk::GuestPtr<core::RenderView> v{view};
  const uint32_t view_width = v->width;
  const uint32_t view_height = v->height;
  const uint32_t texture = *kFontTexture;
  if (view_width == 0 || view_height == 0 || texture == 0) return quads;
  const vdk::GuestPtr<resources::TextureRecord> font{texture};
  const uint32_t texture_width = font->width;
  const uint32_t texture_height = font->height;
  if (texture_width == 0 || texture_height == 0) return quads;
  const float unit = *image::kOne;
  const float sx = static_cast<float>(view_width) / kLayoutWidth;
  const float sy = static_cast<float>(view_height) / kLayoutHeight;
  const float tw = static_cast<float>(texture_width);
  const float th = static_cast<float>(texture_height);
  const float top = static_cast<float>(y) * sy;
  const float bottom = static_cast<float>(int64_t{y} + kGlyphHeight) * sy;
  const TextDrawingGlobals& globals = *kTextDrawingGlobals;
  const std::string line = vdk::guest::ReadString(text, kMaxTextLength);
  int64_t pen = int64_t{x} + kTextQuadIndent;
  for (const char ch : line) {
    const FontGlyph* glyph = GlyphOf(globals.glyph_table, static_cast<uint8_t>(ch));
    if (glyph != nullptr) {
      // The table's column is a byte offset in a row of 16-bit pixels: half of it is the pixel.
      const uint32_t column = uint32_t{glyph->column} / 2;
      const uint32_t row = static_cast<uint32_t>(int16_t{glyph->row});
      if (column + kGlyphWidth <= texture_width && row + kGlyphHeight <= texture_height) {
        passes::ScreenQuadPairs pairs{};
        pairs.first[0] = static_cast<float>(pen) * sx;
        pairs.first[1] = static_cast<float>(pen + kGlyphWidth) * sx;
        pairs.second[0] = top;
        pairs.second[1] = bottom;
        pairs.third[0] = static_cast<float>(column + kGlyphWidth) / tw;
        pairs.third[1] = static_cast<float>(column) / tw;
        pairs.fourth[0] = unit - static_cast<float>(row + kGlyphHeight) / th;
        pairs.fourth[1] = unit - static_cast<float>(row) / th;
        quads.push_back(pairs);
      }
    }
    pen += kGlyphWidth;
  }
  return quads;
}

void DrawDebugTextQuads(uint32_t text, int32_t x, int32_t y) {
  vdk::guest::Enter<"DrawDebugTextQuads">();
  vdk::guest::StackLocal<core::RenderView> view;
  if (core::kCopyRenderView(0, 0, view.address()) == 0) return;
  const uint32_t material = *kFontMaterial;
  for (const passes::ScreenQuadPairs& pairs : TextGlyphQuads(text, x, y, view.address()))
    passes::DrawScreenQuad(view.address(), pairs, material);
}

}  // namespace tavo::render::geometry
