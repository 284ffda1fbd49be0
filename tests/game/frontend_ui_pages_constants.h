// The chosen values of the menu pages' image constants (the constants are data of the console
// image: the game only reads them; the tests plant these): positions in screen units (the view
// spans 0 to 100) and text positions ten times finer, the sprite rectangles and the format
// strings.
#pragma once

#include <cstdint>

#include <vdk/guest/strings.h>

#include "frontend/ui/pages/ui_pages_records.h"

namespace tavo::test {

using frontend::ui::kPageFormatBytes;
using frontend::ui::PageFormat;
using frontend::ui::PagePoint;
using frontend::ui::PageSprite;

// Takes the point by reference, so the values land in the caller's field itself, here a field of
// the constants block.
inline void SetPagePoint(PagePoint& p, float x, float y) {
  p.x = x;
  p.y = y;
}

// The arguments give the rectangle corner by corner, but the texture coordinates axis by axis: u0
// and u1 first, then v0 and v1. All are plain floats, so swapping u1 and v0 would still compile.
inline void SetPageSprite(PageSprite& s, float left, float top, float right, float bottom, float u0,
                          float u1, float v0, float v1) {
  s.left = left;
  s.top = top;
  s.right = right;
  s.bottom = bottom;
  s.u_left = u0;
  s.u_right = u1;
  s.v_top = v0;
  s.v_bottom = v1;
}

// The text is written at the guest address of the field's first byte, with the size of one format
// field passed along.
inline void SetPageFormat(PageFormat& format, const char* text) {
  vdk::guest::WriteString(vdk::guest::AddressOf(&format[0]), text, kPageFormatBytes);
}

// Plants the chosen values into the pages' constants.
inline void PlantUiPageConstants() {
  namespace ui = frontend::ui;
  // c refers to the block itself, not to a copy, so that memory must be mapped before this runs.
  ui::UiPageConstants& c = *ui::kUiPageConstants;

  ui::VolumePageConstants& v = c.volume;
  v.bar_offset = 40.0f;
  v.bar_y[0] = 40.0f;
  v.bar_y[1] = 48.0f;
  v.bar_y[2] = 56.0f;
  // A pitch of 2.2 with segments 1.8 wide leaves a gap of 0.4 between neighbours.
  v.segment_pitch = 2.2f;
  v.segment_width = 1.8f;
  v.segment_height = 3.0f;
  v.choice_scale = 10.0f;
  v.choice_offset = 400.0f;
  v.choice_y = 640.0f;

  ui::NameEntryConstants& n = c.name_entry;
  n.frame_left_offset = 45.0f;
  n.frame_top = 28.0f;
  n.frame_right_offset = 45.0f;
  n.frame_bottom = 92.0f;
  n.prompt_y = 320.0f;
  n.name_pitch = 30.0f;
  n.column_pitch = 7.0f;
  n.confirm_x = 450.0f;

  ui::SaveSlotConstants& s = c.save_slot;
  // The side sprites mirror each other about the middle of the view, x 50; their different u
  // ranges tell them apart.
  SetPageSprite(s.side_sprites[0], 5.0f, 40.0f, 10.0f, 60.0f, 0.0f, 0.25f, 0.0f, 0.25f);
  SetPageSprite(s.side_sprites[1], 90.0f, 40.0f, 95.0f, 60.0f, 0.25f, 0.5f, 0.0f, 0.25f);
  SetPageSprite(s.thumbnail, 30.0f, 25.0f, 70.0f, 65.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  // In text units, so (400, 450) is screen (40, 45), inside the thumbnail's rectangle. Both
  // messages share the point and differ only by their text.
  SetPagePoint(s.empty_text, 400.0f, 450.0f);
  SetPagePoint(s.no_thumbnail_text, 400.0f, 450.0f);
  SetPagePoint(s.slot_line, 300.0f, 720.0f);

  c.saved_list.rect_left_offset = 45.0f;
  c.saved_list.rect_right_offset = 45.0f;

  ui::UnlockGridConstants& g = c.grid;
  SetPagePoint(g.origin, 15.0f, 25.0f);
  // A pitch of 14 with cells of 12 leaves 2 units between cells. These values and the 0.25 tile
  // are exact in binary, which suits the grid test's exact comparisons.
  SetPagePoint(g.pitch, 14.0f, 14.0f);
  SetPagePoint(g.cell_size, 12.0f, 12.0f);
  SetPagePoint(g.tile_size, 0.25f, 0.25f);
  SetPagePoint(g.caption, 350.0f, 850.0f);

  ui::TextSheetConstants& t = c.text_sheet;
  SetPagePoint(t.sheet_title, 100.0f, 150.0f);
  t.sheet_line_x = 100.0f;
  for (uint32_t i = 0; i < ui::kTextSheetLineCount; ++i) {
    // Gives each line its own height: 250, 300, 350 and so on.
    t.sheet_line_y[i] = 250.0f + 50.0f * static_cast<float>(i);
  }
  SetPagePoint(t.set_title, 100.0f, 150.0f);
  for (uint32_t i = 0; i < ui::kTextSetLineCount; ++i) {
    SetPagePoint(t.set_lines[i], 100.0f, 300.0f + 100.0f * static_cast<float>(i));
  }
  SetPagePoint(t.set_hint, 100.0f, 880.0f);
  t.shadow_offset = 2.0f;

  ui::PicturePageConstants& p = c.picture;
  SetPageSprite(p.background, 0.0f, 0.0f, 100.0f, 100.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  SetPageSprite(p.picture, 20.0f, 15.0f, 80.0f, 75.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  // Two units larger than the picture on every side: 18 to 82 around 20 to 80, and 13 to 77 around
  // 15 to 75.
  SetPageSprite(p.frame[0], 18.0f, 13.0f, 82.0f, 77.0f, 0.0f, 1.0f, 0.0f, 1.0f);  // the frame
  SetPageSprite(p.frame[1], 16.0f, 11.0f, 22.0f, 17.0f, 0.0f, 1.0f, 0.0f, 1.0f);  // corners
  SetPageSprite(p.frame[2], 20.0f, 11.0f, 80.0f, 15.0f, 0.0f, 1.0f, 0.0f, 1.0f);  // shaded bands
  SetPageSprite(p.frame[3], 20.0f, 75.0f, 80.0f, 79.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  SetPageSprite(p.frame[4], 20.0f, 79.0f, 80.0f, 86.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  // Entries 5 and 6 are corners again, top right and bottom right, so the array order is not
  // grouped by kind.
  SetPageSprite(p.frame[5], 78.0f, 11.0f, 84.0f, 17.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  SetPageSprite(p.frame[6], 78.0f, 73.0f, 84.0f, 79.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  // Below the full alpha of 255, so a draw using it can be told from an opaque one.
  p.frame_alpha = 200.0f;
  SetPagePoint(p.hint, 100.0f, 900.0f);
  // Caption and number share y 820, screen 82, which lies inside the lowest band (79 to 86).
  SetPagePoint(p.caption, 100.0f, 820.0f);
  SetPagePoint(p.number, 850.0f, 820.0f);

  ui::CodePageConstants& k = c.code;
  SetPagePoint(k.label, 300.0f, 400.0f);
  k.box_left = 25.0f;
  k.box_right = 75.0f;
  k.box_top = 45.0f;
  k.box_bottom = 55.0f;
  // Screen (35, 51), inside the box of 25 to 75 by 45 to 55.
  SetPagePoint(k.code, 350.0f, 510.0f);
  SetPagePoint(k.line, 200.0f, 500.0f);

  ui::ScoreStatusConstants& sc = c.score;
  SetPagePoint(sc.total_label, 50.0f, 930.0f);
  for (uint32_t i = 0; i < ui::kTotalDigitFields; ++i) {
    SetPagePoint(sc.total_digits[i], 200.0f + 25.0f * static_cast<float>(i), 930.0f);
  }
  SetPagePoint(sc.count_label, 450.0f, 930.0f);
  SetPagePoint(sc.count_digits[0], 600.0f, 930.0f);
  SetPagePoint(sc.count_digits[1], 625.0f, 930.0f);
  sc.legend_x = 750.0f;
  // Both first heights are equal; with legend_y they make one column at 880, 910, 940 and 970.
  sc.legend_first_y[0] = 880.0f;
  sc.legend_first_y[1] = 880.0f;
  sc.legend_y[0] = 910.0f;
  sc.legend_y[1] = 940.0f;
  sc.legend_y[2] = 970.0f;
  SetPagePoint(sc.notice, 0.0f, 960.0f);
  // Equals the full view extent in text units, 100 x 10.
  sc.notice_restart = 1000.0f;

  ui::UiPageFormats& f = c.formats;
  SetPageFormat(f.name_prompt, "%s");
  // Highlighted and normal keys print alike, so tests tell them apart by colour.
  SetPageFormat(f.name_highlighted, "%c");
  SetPageFormat(f.name_normal, "%c");
  SetPageFormat(f.name_cursor, "_");
  SetPageFormat(f.name_placeholder, ".");
  SetPageFormat(f.confirm_normal, "%s");
  SetPageFormat(f.confirm_highlighted, "%s");
  SetPageFormat(f.slot_line, "%s %s  %d/%d");
  SetPageFormat(f.saved_first_line, "%s  %s");
  // Takes only the two labels, giving "Score -  Level -"; saved_value takes label, number, label,
  // number, giving "Score 120  Level 3". The conversions must keep the order in which the page
  // passes its arguments.
  SetPageFormat(f.saved_no_value, "%s -  %s -");
  SetPageFormat(f.saved_value, "%s %d  %s %d");
  SetPageFormat(f.unlock_caption, "%s");
  SetPageFormat(f.sheet_title, "%s");
  SetPageFormat(f.sheet_line, "%s");
  SetPageFormat(f.set_line, "%s");
  SetPageFormat(f.hint, "%s");
  SetPageFormat(f.picture_caption, "%s");
  SetPageFormat(f.picture_number, "%d");
  SetPageFormat(f.code, "%s");
  SetPageFormat(f.code_line, "%s %s %s");
  // The doubled backslash stores a single one: scale 2 and field 7 print as a backslash followed
  // by z2:7.
  SetPageFormat(f.digit, "\\z%d:%d");  // the markup scale, then the field
  SetPageFormat(f.legend, "%s");
}

}  // namespace tavo::test
