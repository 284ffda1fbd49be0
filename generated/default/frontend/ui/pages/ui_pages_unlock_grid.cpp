// The unlock grid page (page 12): a grid of picture cells on the keyboard's selection words, an
// unlocked cell showing its tile of the picture sheet and a locked one the locked picture, the
// selected cell pulsing, and the selected cell's caption under the grid.
#include "frontend/ui/pages/ui_pages_internal.h"

namespace tavo::frontend::ui {

namespace {

constexpr uint32_t kLockedEntry = 107;
// The most cells drawn: the grid's words come from the front end's state, so a wild pair of
// counts still draws a bounded grid.
constexpr int32_t kMaxGridCells = 256;

}  // namespace

void DrawUnlockGridPage() {
  vdk::guest::Enter<"DrawUnlockGridPage">();
  const UiPageConstants& constants = pages::Constants();
  const UnlockGridConstants& g = constants.grid;
  const NameEntryKeyboard& k = *kNameEntryKeyboard;
  const int32_t columns = k.key_columns;
  const int32_t rows = k.key_rows;
  const int32_t unlocked = static_cast<int32_t>(menus::kUnlockedGridCells->get());
  const uint32_t sheet = *menus::kUnlockSheetMaterial;
  const uint32_t locked = *menus::kLockedPictureMaterial;
  const uint32_t view = *kCurrentTextView;
  int32_t c = 0;
  // A grid without columns or rows has no cells (and no rows to walk).
  const int32_t grid_rows = columns < 1 ? 0 : rows;
  for (int32_t row = 0; row < grid_rows && c < kMaxGridCells; ++row) {
    for (int32_t column = 0; column < columns && c < kMaxGridCells; ++column, ++c) {
      const float left = g.origin.x + static_cast<float>(column) * g.pitch.x;
      const float top = g.origin.y + static_cast<float>(row) * g.pitch.y;
      const float right = left + g.cell_size.x;
      const float bottom = top + g.cell_size.y;
      float u0 = 0.0f, u1 = 1.0f, v0 = 0.0f, v1 = 1.0f;
      uint32_t material = locked;
      if (c < unlocked) {
        material = sheet;
        u0 = static_cast<float>(column) * g.tile_size.x;
        u1 = u0 + g.tile_size.x;
        v0 = static_cast<float>(row) * g.tile_size.y;
        v1 = v0 + g.tile_size.y;
      }
      if (column == k.key_column && row == k.key_row) {
        DrawPulsingSprite(view, left, top, right, bottom, u0, u1, v0, v1, material);
      } else {
        render::passes::kDrawScreenSprite(view, left, top, right, bottom, u0, u1, v0, v1, material);
      }
    }
  }
  const int32_t selected = pages::GridIndex(k.key_row, columns, k.key_column);
  const uint32_t caption = GetFrontEndText(
      selected < unlocked ? static_cast<uint32_t>(pages::UnlockGridTextBase() + selected)
                          : kLockedEntry);
  DrawUiText(caption, pages::kPageTextColour, g.caption.x, g.caption.y);
}

}  // namespace tavo::frontend::ui
