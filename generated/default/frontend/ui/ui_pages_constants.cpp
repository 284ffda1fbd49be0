// The chosen values of the menu pages' image constants: positions in screen units (the view
// spans 0 to 100) and text positions ten times finer, the sprite rectangles and the format
// strings.
#include <vdk/guest/strings.h>

#include "frontend/ui/ui_pages_api.h"

namespace tavo::frontend::ui {

namespace {

void SetPoint(PagePoint& p, float x, float y) {
  p.x = x;
  p.y = y;
}

// The rectangle is given corner by corner, left, top, right, bottom, but the texture range axis by
// axis, both u values before both v values.
void SetSprite(PageSprite& s, float left, float top, float right, float bottom, float u0, float u1,
               float v0, float v1) {
  s.left = left;
  s.top = top;
  s.right = right;
  s.bottom = bottom;
  s.u_left = u0;
  s.u_right = u1;
  s.v_top = v0;
  s.v_bottom = v1;
}

// Copies the string into the guest-side field, with kPageFormatBytes as the limit; a new format
// has to fit that size.
void SetFormat(PageFormat& format, const char* text) {
  vdk::guest::WriteString(vdk::guest::AddressOf(&format[0]), text, kPageFormatBytes);
}

}  // namespace

// Fills the shared constants block in place from literals, so running it again restores the same
// values.
void InstallUiPageConstants() {
  UiPageConstants& c = *kUiPageConstants;

  VolumePageConstants& v = c.volume;
  v.bar_offset = 40.0f;
  v.bar_y[0] = 40.0f;
  v.bar_y[1] = 48.0f;
  v.bar_y[2] = 56.0f;
  // A pitch of 2.2 with a width of 1.8 leaves a gap of 0.4 between segments.
  v.segment_pitch = 2.2f;
  v.segment_width = 1.8f;
  v.segment_height = 3.0f;
  v.choice_scale = 10.0f;
  // This is bar_offset in text positions, 40 times the scale of 10, so the two should change
  // together.
  v.choice_offset = 400.0f;
  v.choice_y = 640.0f;

  NameEntryConstants& n = c.name_entry;
  n.frame_left_offset = 45.0f;
  n.frame_top = 28.0f;
  n.frame_right_offset = 45.0f;
  n.frame_bottom = 92.0f;
  // Equal to 32 in screen units, 4 below the frame's top of 28.
  n.prompt_y = 320.0f;
  n.name_pitch = 30.0f;
  n.column_pitch = 7.0f;
  n.confirm_x = 450.0f;

  SaveSlotConstants& s = c.save_slot;
  SetSprite(s.side_sprites[0], 5.0f, 40.0f, 10.0f, 60.0f, 0.0f, 0.25f, 0.0f, 0.25f);
  SetSprite(s.side_sprites[1], 90.0f, 40.0f, 95.0f, 60.0f, 0.25f, 0.5f, 0.0f, 0.25f);
  SetSprite(s.thumbnail, 30.0f, 25.0f, 70.0f, 65.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  // The y of 450 is 45 in screen units, the middle of the thumbnail's 25 to 65.
  SetPoint(s.empty_text, 400.0f, 450.0f);
  SetPoint(s.no_thumbnail_text, 400.0f, 450.0f);
  SetPoint(s.slot_line, 300.0f, 720.0f);

  c.saved_list.rect_left_offset = 45.0f;
  c.saved_list.rect_right_offset = 45.0f;

  UnlockGridConstants& g = c.grid;
  SetPoint(g.origin, 15.0f, 25.0f);
  // Cells of 12 at a pitch of 14 leave gaps of 2; the third column starts at 15 + 2 * 14 = 43.
  SetPoint(g.pitch, 14.0f, 14.0f);
  SetPoint(g.cell_size, 12.0f, 12.0f);
  SetPoint(g.tile_size, 0.25f, 0.25f);
  SetPoint(g.caption, 350.0f, 850.0f);

  TextSheetConstants& t = c.text_sheet;
  SetPoint(t.sheet_title, 100.0f, 150.0f);
  t.sheet_line_x = 100.0f;
  for (uint32_t i = 0; i < kTextSheetLineCount; ++i) {
    t.sheet_line_y[i] = 250.0f + 50.0f * static_cast<float>(i);
  }
  SetPoint(t.set_title, 100.0f, 150.0f);
  for (uint32_t i = 0; i < kTextSetLineCount; ++i) {
    // Lines fall at 300, 400 and so on. The sixth is at 800, and a seventh at 900 would run past
    // the hint at 880.
    SetPoint(t.set_lines[i], 100.0f, 300.0f + 100.0f * static_cast<float>(i));
  }
  SetPoint(t.set_hint, 100.0f, 880.0f);
  t.shadow_offset = 2.0f;

  PicturePageConstants& p = c.picture;
  SetSprite(p.background, 0.0f, 0.0f, 100.0f, 100.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  SetSprite(p.picture, 20.0f, 15.0f, 80.0f, 75.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  // The frame sprites are placed by hand around the picture's 20 to 80 by 15 to 75: this one
  // extends 2 units beyond each side, and the bands at 11 to 15 and 75 to 79 touch its top and
  // bottom. Moving the picture means moving them all.
  SetSprite(p.frame[0], 18.0f, 13.0f, 82.0f, 77.0f, 0.0f, 1.0f, 0.0f, 1.0f);  // the frame
  SetSprite(p.frame[1], 16.0f, 11.0f, 22.0f, 17.0f, 0.0f, 1.0f, 0.0f, 1.0f);  // corners
  SetSprite(p.frame[2], 20.0f, 11.0f, 80.0f, 15.0f, 0.0f, 1.0f, 0.0f, 1.0f);  // shaded bands
  SetSprite(p.frame[3], 20.0f, 75.0f, 80.0f, 79.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  SetSprite(p.frame[4], 20.0f, 79.0f, 80.0f, 86.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  SetSprite(p.frame[5], 78.0f, 11.0f, 84.0f, 17.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  SetSprite(p.frame[6], 78.0f, 73.0f, 84.0f, 79.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  p.frame_alpha = 200.0f;
  SetPoint(p.hint, 100.0f, 900.0f);
  // Caption and number sit at 82 in screen units, inside the lower band's 79 to 86.
  SetPoint(p.caption, 100.0f, 820.0f);
  SetPoint(p.number, 850.0f, 820.0f);

  CodePageConstants& k = c.code;
  SetPoint(k.label, 300.0f, 400.0f);
  k.box_left = 25.0f;
  k.box_right = 75.0f;
  k.box_top = 45.0f;
  k.box_bottom = 55.0f;
  // At 51 in screen units the code starts inside the box, which spans 45 to 55.
  SetPoint(k.code, 350.0f, 510.0f);
  SetPoint(k.line, 200.0f, 500.0f);

  ScoreStatusConstants& sc = c.score;
  SetPoint(sc.total_label, 50.0f, 930.0f);
  for (uint32_t i = 0; i < kTotalDigitFields; ++i) {
    // Fields start at 200, 225, 250 and so on. A tenth starts at 425, and an eleventh would land
    // on the count label at 450.
    SetPoint(sc.total_digits[i], 200.0f + 25.0f * static_cast<float>(i), 930.0f);
  }
  SetPoint(sc.count_label, 450.0f, 930.0f);
  SetPoint(sc.count_digits[0], 600.0f, 930.0f);
  SetPoint(sc.count_digits[1], 625.0f, 930.0f);
  sc.legend_x = 750.0f;
  sc.legend_first_y[0] = 880.0f;
  sc.legend_first_y[1] = 880.0f;
  // These continue from the first line at 880 in steps of 30.
  sc.legend_y[0] = 910.0f;
  sc.legend_y[1] = 940.0f;
  sc.legend_y[2] = 970.0f;
  SetPoint(sc.notice, 0.0f, 960.0f);
  // 1000 text positions are the view's full width of 100 screen units.
  sc.notice_restart = 1000.0f;

  UiPageFormats& f = c.formats;
  // Conversions must match, in order and type, the arguments given where each format is used;
  // nothing here checks them.
  SetFormat(f.name_prompt, "%s");
  SetFormat(f.name_highlighted, "%c");
  SetFormat(f.name_normal, "%c");
  SetFormat(f.name_cursor, "_");
  SetFormat(f.name_placeholder, ".");
  SetFormat(f.confirm_normal, "%s");
  SetFormat(f.confirm_highlighted, "%s");
  SetFormat(f.slot_line, "%s %s  %d/%d");
  SetFormat(f.saved_first_line, "%s  %s");
  SetFormat(f.saved_no_value, "%s -  %s -");
  SetFormat(f.saved_value, "%s %d  %s %d");
  SetFormat(f.unlock_caption, "%s");
  SetFormat(f.sheet_title, "%s");
  SetFormat(f.sheet_line, "%s");
  SetFormat(f.set_line, "%s");
  SetFormat(f.hint, "%s");
  SetFormat(f.picture_caption, "%s");
  SetFormat(f.picture_number, "%d");
  SetFormat(f.code, "%s");
  SetFormat(f.code_line, "%s %s %s");
  // A scale of 15 and a digit of 7 give \z15:7, with a single backslash in memory.
  SetFormat(f.digit, "\\z%d:%d");  // the markup scale, then the field
  SetFormat(f.legend, "%s");
}

}  // namespace tavo::frontend::ui
