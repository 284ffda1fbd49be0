// The debug menu's bitmap font: the character-to-cell table, text drawn cell by cell as screen
// rectangles, the title line, the nine-piece frame and one menu line with its colour and value.
#include <string_view>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/format.h>

#include "render/core/views/view_records.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"
#include "render/scene_driver/debug_menu/debug_menu_api.h"
#include "render/scene_driver/debug_menu/debug_menu_internal.h"

namespace tavo::render::scene_driver::debug_menu {
namespace {

// No text the menu draws is longer (titles hold 51 characters, lines 31).
inline constexpr uint32_t kMaxDrawnCharacters = 256;
// A decimal s32 takes at most 11 characters (-2147483648) and a terminator, so 16 bytes leave
// room.
inline constexpr uint32_t kValueTextBytes = 16;

// Characters laid into one row of the grid from a column on.
struct GlyphRun {
  std::string_view characters;
  uint32_t row;
  uint32_t first_column;
};
// Each run fills consecutive columns of one row: {"0123456", 2, 4} puts '0' in column 4 and '3' in
// column 7 of row 2. Columns end at 11, so no listed character reaches the column reserved for
// missing glyphs. The lead and check marks '>' and '^' need cells here, or the cursor and the
// switches would show nothing.
inline constexpr GlyphRun kGlyphRuns[] = {
    {"ABCDEFGHIJK", 0, 0}, {"LMNOPQRSTUV", 1, 0}, {"WXYZ", 2, 0},   {"0123456", 2, 4},
    {"^", 2, 11},          {"789", 3, 0},         {".!\":", 3, 3},  {"abcd", 3, 7},
    {">", 3, 11},          {"efghijklmno", 4, 0}, {"=", 4, 11},     {"pqrstuvwxyz", 5, 0},
    {"-", 5, 11}};

// Takes view and material from the globals, so kDebugMenu->view must be set before anything is
// drawn. The texture edges are handed over right before left and bottom before top, unlike the
// screen edges.
void DrawRect(float left, float right, float top, float bottom, float u_left, float u_right,
              float v_top, float v_bottom) {
  passes::kDrawScreenRectQuad(kDebugMenu->view, left, right, top, bottom, u_right, u_left,
                              v_bottom, v_top, kDebugMenu->font_material);
}

// Drops the fraction toward zero so that text starts on a whole pixel: 100.7 becomes 100.
float TruncatedToFloat(float value) {
  return static_cast<float>(vdk::ppc::ConvertToInt32TowardZero(value));
}

// The colour belongs to the shared font material, so it applies to what is drawn afterwards until
// the next call, not to a single text.
void SetFontColour(float r, float g, float b, float a) {
  vdk::guest::StackLocal<DebugMenuColour> colour;
  colour->components[0] = r;
  colour->components[1] = g;
  colour->components[2] = b;
  colour->components[3] = a;
  geometry::kSetMaterialColor(kDebugMenu->font_material, colour.address());
}

vdk::GuestPtr<core::RenderView> View(uint32_t view) { return vdk::GuestPtr<core::RenderView>(view); }

}  // namespace

void BuildDebugFontGlyphTable() {
  vdk::guest::Enter<"BuildDebugFontGlyphTable">();
  // The default comes first because the runs cover only part of the codes. 0xFF shifted right by 4
  // gives column 15, which DrawDebugText takes as "draw nothing"; the space relies on this.
  for (uint32_t c = 0; c < kGlyphCount; ++c) kDebugFontGlyphTable[c] = kNoGlyph;
  for (const GlyphRun& run : kGlyphRuns) {
    for (uint32_t i = 0; i < run.characters.size(); ++i) {
      // The cast keeps the index within 0..255 where char is signed.
      const auto code = static_cast<uint8_t>(run.characters[i]);
      // 'd' is character 3 of the run that starts at row 3, column 7, so its cell is (7 + 3) << 4
      // | 3 = 0xA3.
      kDebugFontGlyphTable[code] = (run.first_column + i) << 4 | run.row;
    }
  }
}

// x and y are the top left of the first character, and text is the guest address of a
// zero-terminated string. The advances come from the globals, which RunDebugMenuOverlay refreshes
// each frame before it draws.
void DrawDebugText(float x, float y, uint32_t text) {
  vdk::guest::Enter<"DrawDebugText">();
  const float du = kGlyphCellWidth / kFontTextureWidth;
  const float dv = kGlyphCellHeight / kFontTextureHeight;
  const float advance_x = kDebugMenu->advance_x;
  const float advance_y = kDebugMenu->advance_y;
  const float x0 = x;
  const vdk::GuestPtr<vdk::be_u8> characters(text);
  for (uint32_t i = 0; i < kMaxDrawnCharacters; ++i) {
    const uint8_t c = characters[i];
    if (c == 0) return;
    // A line break returns to the x the text began at, not to the edge of the view.
    if (c == '\n') {
      x = x0;
      y = y + advance_y;
      continue;
    }
    const uint32_t cell = kDebugFontGlyphTable[c];
    const uint32_t column = cell >> 4;
    const uint32_t row = cell & 15;
    if (column != kNoGlyphColumn) {
      const float u = static_cast<float>(column) * du;
      // V runs downward from 1, so row 0 is the top of the texture. With 8-texel cells in 128
      // texels, column 4 of row 2 spans u 0.25 to 0.3125 and v 0.875 to 0.8125.
      const float v = kColourFull - static_cast<float>(row) * dv;
      DrawRect(x, x + advance_x, y, y + advance_y, u, u + du, v, v - dv);
    }
    // Characters without a glyph still take up a cell; otherwise blanks would vanish and the lines
    // would lose their alignment.
    x = x + advance_x;
  }
}

void DrawDebugMenuTitle(uint32_t text, uint32_t view, float y) {
  vdk::guest::Enter<"DrawDebugMenuTitle">();
  const auto n = static_cast<uint32_t>(vdk::guest::ReadString(text, kMaxDrawnCharacters).size());
  const float width = static_cast<float>(static_cast<uint32_t>(View(view)->width));
  // Centres on the whole view, not on the frame: 10 characters of 8 pixels in a 640-pixel view
  // start at (640 - 80) * 0.5 = 280.
  const float x =
      TruncatedToFloat((width - static_cast<float>(n) * kDebugMenu->advance_x) * kCentreFactor);
  // y is the top of the first entry line. The title sits two lines above it, in the space the
  // caller adds to the frame.
  DrawDebugText(x, y - kDebugMenu->advance_y * kSpanFactor, text);
}

// x and y are the top left of the text area; the border lies outside it. lines and columns count
// characters, so the inside grows with the advances.
void DrawDebugMenuFrame(float x, float y, int32_t lines, int32_t columns, uint32_t view) {
  vdk::guest::Enter<"DrawDebugMenuFrame">();
  // Whole-number division keeps the border at an integer scale: 1280 gives 2, 1000 gives 1, and a
  // view narrower than 640 gives 0.
  const uint32_t sx = View(view)->width / kNominalWidth;
  const uint32_t sy = View(view)->height / kNominalHeight;
  const float bw = static_cast<float>(sx) * kFontFrameBorder;
  const float bh = static_cast<float>(sy) * kFontFrameBorder;
  const float bu = kFontFrameBorder / kFontTextureWidth;
  const float bv = kFontFrameBorder / kFontTextureHeight;
  const float l = x - bw;
  const float r = x + static_cast<float>(columns) * kDebugMenu->advance_x;
  const float rr = r + bw;
  const float t = y - bh;
  const float b = y + static_cast<float>(lines) * kDebugMenu->advance_y;
  const float bb = b + bh;
  const float c = kCentreFactor;
  const float e = kTextureEdge;
  const float f = kColourFull;
  const float s = kSpanFactor;
  // The pieces come from the lower half of the texture, v 0.5 down to 0, while the glyph rows 0 to
  // 5 end at v 0.625, so the two don't overlap. Corners keep their size; edges and centre stretch
  // one 8-texel piece over the whole span.
  DrawRect(l, x, t, y, e, bu, c, c - bv);                    // top-left corner
  DrawRect(x, r, t, y, bu, s * bu, c, c - bv);               // top edge
  DrawRect(r, rr, t, y, f - bu, f, c, c - bv);               // top-right corner
  DrawRect(l, x, y, b, e, bu, c - bv, c - s * bv);           // left edge
  DrawRect(r, rr, y, b, f - bu, f, c - bv, c - s * bv);      // right edge
  DrawRect(x, r, b, bb, bu, s * bu, bv, e);                  // bottom edge
  DrawRect(r, rr, b, bb, f - bu, f, bv, e);                  // bottom-right corner
  DrawRect(l, x, b, bb, e, bu, bv, e);                       // bottom-left corner
  DrawRect(x, r, y, b, bu, s * bu, s * bv, bv);              // centre
}

// index must lie within the current table, as it is not checked here. width is the column's width
// in characters and matters only for placing the value.
void DrawDebugMenuEntry(float x, float y, int32_t index, int32_t width) {
  vdk::guest::Enter<"DrawDebugMenuEntry">();
  const EntryPtr entry = EntryPtr(kDebugMenu->current_table) + index;
  // The label test comes first, so a label whose text happens to begin with '>' still gets the
  // label colour.
  if (entry->key == kLabelKey) {
    SetFontColour(kColourFull, kColourFull, kCentreFactor, kColourFull);
  } else if (entry->text[0] == kCursorMark) {
    SetFontColour(kColourFull, kCursorTint, kCursorTint, kColourFull);
  } else {
    SetFontColour(kColourFull, kColourFull, kColourFull, kColourFull);
  }
  DrawDebugText(x, y, entry.Field(&DebugMenuEntry::text).address());
  if (IsMenuValueItemActive(index) == 0) return;
  vdk::guest::StackLocal<char[kValueTextBytes]> value;
  vdk::crt::Snprintf(value.address(), kValueTextBytes - 1,
                     kDebugMenuPages.Field(&DebugMenuPageData::value_format).address(),
                     {GetMenuValueItemValue(index)});
  const auto n = static_cast<int32_t>(vdk::guest::ReadString(value.address(), kValueTextBytes).size());
  // Aligns the value to the right edge of the column: with width 20 and the text "-5" it starts 18
  // characters in. The entry's own text should end before that, since both are drawn on the same
  // line.
  DrawDebugText(x + static_cast<float>(width - n) * kDebugMenu->advance_x, y, value.address());
}

}  // namespace tavo::render::scene_driver::debug_menu
