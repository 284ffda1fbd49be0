// The two text sheet pages: page 5, a title and eleven shadowed lines, and page 25, a title, one
// of two sets of four lines and a hint; and the black drop shadow they draw with.
#include <vdk/guest/frame.h>

#include "frontend/ui/pages/ui_pages_internal.h"

namespace tavo::frontend::ui {

namespace {

constexpr uint32_t kTitleColour = 0xFFF8E0AC;
constexpr uint32_t kSheetLineColour = 0xFFFFF9CD;
constexpr uint32_t kBlackShadowColour = 0xFF010101;
constexpr uint32_t kSetLineColour = 0xFF001C5A;
constexpr uint32_t kSetShadowColour = 0xFFFCF6BA;
constexpr uint32_t kHintColour = 0xFFFCA12B;

constexpr uint32_t kSheetTitleEntry = 186;
constexpr uint32_t kSheetLineEntries[kTextSheetLineCount] = {187, 190, 193, 196, 198, 199,
                                                             200, 201, 203, 205, 206};
constexpr uint32_t kSetTitleEntry = 116;
constexpr uint32_t kSetLineEntries[2][kTextSetLineCount] = {{156, 157, 158, 159},
                                                            {160, 161, 162, 163}};
constexpr uint32_t kHintEntry = 35;

// The entry's text through the format into the line buffer.
uint32_t FormatEntry(vdk::guest::StackLocal<pages::LineBuffer>& line, const PageFormat& format,
                     uint32_t entry) {
  return pages::FormatLine(line, format, {GetFrontEndText(entry)});
}

// Both pages' titles: the entry through the shared title format, in the title colour.
void DrawSheetTitle(vdk::guest::StackLocal<pages::LineBuffer>& line, uint32_t entry,
                    const PagePoint& at) {
  DrawUiText(FormatEntry(line, pages::Constants().formats.sheet_title, entry), kTitleColour, at.x,
             at.y);
}

}  // namespace

void DrawUiTextBlackShadow(uint32_t text, uint32_t colour, float x, float y) {
  vdk::guest::Enter<"DrawUiTextBlackShadow">();
  const float d = pages::Constants().text_sheet.shadow_offset;
  const uint32_t view = *kCurrentTextView;
  kDrawColouredTextAt(view, text, x + d, y + d, pages::kUiTextDepth, kBlackShadowColour);
  kDrawColouredTextAt(view, text, x, y, pages::kUiTextDepth, colour);
}

void DrawTextSheetPage() {
  vdk::guest::Enter<"DrawTextSheetPage">();
  const UiPageConstants& constants = pages::Constants();
  const TextSheetConstants& c = constants.text_sheet;
  vdk::guest::StackLocal<pages::LineBuffer> line;
  DrawSheetTitle(line, kSheetTitleEntry, c.sheet_title);
  for (uint32_t i = 0; i < kTextSheetLineCount; ++i) {
    DrawUiTextBlackShadow(FormatEntry(line, constants.formats.sheet_line, kSheetLineEntries[i]),
                          kSheetLineColour, c.sheet_line_x, c.sheet_line_y[i]);
  }
}

void DrawTextSetPage() {
  vdk::guest::Enter<"DrawTextSetPage">();
  const UiPageConstants& constants = pages::Constants();
  const TextSheetConstants& c = constants.text_sheet;
  vdk::guest::StackLocal<pages::LineBuffer> line;
  DrawSheetTitle(line, kSetTitleEntry, c.set_title);
  const int32_t set = static_cast<int32_t>(menus::kTextSetIndex->get());
  if (set == 0 || set == 1) {
    for (uint32_t i = 0; i < kTextSetLineCount; ++i) {
      DrawUiTextShadowColour(FormatEntry(line, constants.formats.set_line, kSetLineEntries[set][i]),
                             kSetLineColour, kSetShadowColour, c.set_lines[i].x, c.set_lines[i].y);
    }
  }
  DrawUiText(FormatEntry(line, constants.formats.hint, kHintEntry), kHintColour, c.set_hint.x,
             c.set_hint.y);
}

}  // namespace tavo::frontend::ui
