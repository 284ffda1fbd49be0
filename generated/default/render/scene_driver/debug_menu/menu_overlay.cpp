// The debug menu's overlay driver: the one-time set-up of the font and the root menu, the
// visibility, and each visible frame's input step, layout in columns and drawing.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "render/core/core_api.h"
#include "render/core/views/view_records.h"
#include "render/geometry/geometry_api.h"
#include "render/parameters/parameters_api.h"
#include "render/passes/passes_api.h"
#include "render/resources/texture_lookup_api.h"
#include "render/scene_driver/debug_menu/debug_menu_api.h"
#include "render/scene_driver/debug_menu/debug_menu_internal.h"
#include "render/scene_driver/scene_driver_records.h"

namespace tavo::render::scene_driver::debug_menu {
namespace {

// The frame number that marks the font material.
inline constexpr int32_t kFontMaterialFrame = -9;
inline constexpr uint32_t kFontTextureFlag = 8;
inline constexpr uint8_t kFontBlendMode = 3;

int32_t Truncated(float value) { return vdk::ppc::ConvertToInt32TowardZero(value); }

}  // namespace

// Must run before the overlay can draw: until then font_material is 0 and RunDebugMenuOverlay
// returns early.
void InitDebugMenu(uint32_t font_texture_name) {
  vdk::guest::Enter<"InitDebugMenu">();
  geometry::kCreateMaterial(kDebugMenu.Field(&DebugMenuGlobals::font_material).address());
  geometry::kSetMaterialFrameNumber(kDebugMenu->font_material,
                                    static_cast<uint32_t>(kFontMaterialFrame));
  BuildDebugFontGlyphTable();
  // The texture's address is written into font_texture, which the lines below read back.
  core::GetOrCreateTexture(kDebugMenu.Field(&DebugMenuGlobals::font_texture).As<vdk::be_u32>(), 0,
                           font_texture_name, 0, 0);
  const resources::TexturePtr texture(kDebugMenu->font_texture);
  // Adds one flag and keeps those the texture already has.
  resources::SetTextureFlags(texture, resources::GetTextureFlags(texture) | kFontTextureFlag);
  geometry::SetMaterialTexture(kDebugMenu->font_material, kDebugMenu->font_texture);
  geometry::SetMaterialStageBlendMode(kDebugMenu->font_material, 0, kFontBlendMode);
  OpenDebugRootMenu();
  // The root menu is open from the start but stays hidden until the overlay byte is set.
  SetDebugMenuVisible(0);
}

// The menu is shown while the screen overlay byte is set: the frame code's overlay pass draws it
// over view 4 then.
void SetDebugMenuVisible(uint8_t flag) {
  vdk::guest::Enter<"SetDebugMenuVisible">();
  *kScreenOverlayFlag = flag;
}

uint8_t IsDebugMenuVisible() {
  vdk::guest::Enter<"IsDebugMenuVisible">();
  return *kScreenOverlayFlag;
}

void RunDebugMenuOverlay(uint32_t view_address) {
  vdk::guest::Enter(kRunDebugMenuOverlay);
  // Set before any drawing, because DrawRect takes the view from the globals.
  kDebugMenu->view = view_address;
  if (kDebugMenu->font_material == 0) return;
  const vdk::GuestPtr<core::RenderView> view(view_address);
  const uint32_t width = view->width;
  const uint32_t height = view->height;
  // Each axis scales by a whole factor of its own, which keeps the 8-texel glyphs evenly sized:
  // 1280 by 720 gives 1280 / 640 * 8 = 16 across and 720 / 480 * 8 = 8 down.
  const float advance_x = static_cast<float>(width / kNominalWidth) * kGlyphCellWidth;
  const float advance_y = static_cast<float>(height / kNominalHeight) * kGlyphCellHeight;
  kDebugMenu->advance_x = advance_x;
  kDebugMenu->advance_y = advance_y;
  // Input comes before layout: the step can close a submenu, so table, count and level are read
  // only afterwards. It also still needs the last frame's page_count, which is reset below.
  RunMenuFrame();

  // The table's entries and its longest line; more than a page's rows make columns.
  const uint32_t table = kDebugMenu->current_table;
  kDebugMenu->page_count = 1;
  const int32_t count = MenuEntryCount(table);
  uint32_t max_length = 0;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t length = EntryTextLength(EntryPtr(table) + i);
    if (length > max_length) max_length = length;
  }
  int32_t rows = count;
  if (count > static_cast<int32_t>(kEntriesPerPage)) {
    rows = kEntriesPerPage;
    // 45 entries give 20 rows and 45 / 20 + 1 = 3 columns.
    kDebugMenu->page_count = static_cast<uint8_t>(count / kEntriesPerPage + 1);
  }
  const LevelPtr level = GetCurrentMenuLevel();
  const uint32_t title = level.Field(&DebugMenuLevel::title).address();
  const auto title_length =
      static_cast<uint32_t>(vdk::guest::ReadString(title, kTitleBytes - 1).size());
  // max_length is also the distance between columns, so a long title widens it only when there is
  // a single column.
  if (kDebugMenu->page_count == 1 && title_length > max_length) max_length = title_length;

  const uint32_t chars = kDebugMenu->page_count * max_length;
  const float view_width = static_cast<float>(width);
  int32_t x0;
  int32_t frame_columns;
  // If all columns fit, the block is centred: 30 characters of 8 pixels in a 640-pixel view start
  // at (640 - 240) * 0.5 = 200.
  if (static_cast<float>(chars) * advance_x < view_width) {
    x0 = Truncated((view_width - static_cast<float>(chars) * advance_x) * kCentreFactor);
    frame_columns = static_cast<int32_t>(chars);
  } else {
    x0 = 1;
    // Otherwise the frame fills the view less a pixel on each side. At 640 pixels with lines of 31
    // characters, (640 - 2) / 8 gives 79 columns of text and 79 / 31 = 2 columns of entries.
    frame_columns = Truncated(static_cast<float>(width - 2) / advance_x);
    // The test for 0 avoids dividing by zero when every text is empty.
    kDebugMenu->page_count = static_cast<uint8_t>(
        max_length == 0 ? 0 : static_cast<uint32_t>(frame_columns) / max_length);
  }
  const int32_t y0 = Truncated(
      (static_cast<float>(height) - static_cast<float>(rows) * advance_y) * kCentreFactor);

  parameters::kDisableObjectShaderParams();
  passes::kSetRenderAlpha(kDebugMenuAlpha);
  {
    vdk::guest::StackLocal<DebugMenuColour> colour;
    // White for title and frame. The last entry drawn in the previous frame left its own colour in
    // the material.
    for (vdk::be_f32& component : colour->components) component = kColourFull;
    geometry::kSetMaterialColor(kDebugMenu->font_material, colour.address());
  }
  const float x_start = static_cast<float>(x0);
  const float y_start = static_cast<float>(y0);
  if (title_length != 0) {
    DrawDebugMenuTitle(title, view_address, y_start);
    // With a title the frame starts two lines higher and is two lines taller, so it encloses the
    // title while the entries stay at y_start.
    DrawDebugMenuFrame(x_start, y_start - advance_y * kSpanFactor, rows + 2, frame_columns,
                       view_address);
  } else {
    DrawDebugMenuFrame(x_start, y_start, rows, frame_columns, view_address);
  }

  // Runs on across columns: column 0 shows entries 0 to 19 and column 1 starts at 20, the same
  // split SetCursorPageRow uses.
  int32_t index = 0;
  float x = x_start;
  const uint32_t columns = kDebugMenu->page_count;
  for (uint32_t column = 0; column < columns; ++column) {
    float y = y_start;
    for (int32_t row = 0; row < rows; ++row) {
      // The last column is usually short; the return also ends the drawing.
      if (index >= count) return;
      // Passing the column width lines the values up at the column's right edge.
      DrawDebugMenuEntry(x, y, index, static_cast<int32_t>(max_length));
      // Cutting to whole pixels at each step keeps the glyph cells on the pixel grid.
      y = static_cast<float>(Truncated(y + advance_y));
      index += 1;
    }
    x = static_cast<float>(
        Truncated(x + static_cast<float>(max_length) * advance_x));
  }
}

VDK_GUEST_FUNCTION(kRunDebugMenuOverlay, RunDebugMenuOverlay);

}  // namespace tavo::render::scene_driver::debug_menu
