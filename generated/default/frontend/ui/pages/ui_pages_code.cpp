// The two score code pages: page 15, a label and the code in a dark box, and page 27, one line of
// two labels and the code. Both rebuild the code every frame and show each '-' as '|'.
#include <vdk/guest/frame.h>

#include "frontend/menus/save_game_records.h"
#include "frontend/ui/pages/ui_pages_internal.h"

namespace tavo::frontend::ui {

namespace {

constexpr uint32_t kBoxColour = 0xBB000000;
constexpr uint32_t kLabelEntry = 51;
constexpr uint32_t kLineFirstEntry = 110;
constexpr uint32_t kLineSecondEntry = 111;

// The code of the player's progress into the code text, each '-' replaced by '|'.
void RebuildCode() {
  BuildScoreCode(kCodeTextBuffer, menus::GetProgressScore(0), menus::GetProgressCount(0),
                 menus::kPageSettingWords[3]);
  vdk::be_u8* text = &kUiPages->code_text[0];
  text[kCodeTextBytes - 1] = 0;  // the walk stops inside the buffer whatever the builder wrote
  for (uint32_t i = 0; i < kCodeTextBytes && text[i] != 0; ++i) {
    if (text[i] == '-') text[i] = '|';
  }
}

}  // namespace

void DrawCodePage() {
  vdk::guest::Enter<"DrawCodePage">();
  const UiPageConstants& constants = pages::Constants();
  const CodePageConstants& c = constants.code;
  RebuildCode();
  vdk::guest::StackLocal<pages::LineBuffer> line;
  pages::FormatLine(line, constants.formats.code, {kCodeTextBuffer});
  DrawUiText(GetFrontEndText(kLabelEntry), pages::kPageTextColour, c.label.x, c.label.y);
  FillUiRect(c.box_left, c.box_right, c.box_top, c.box_bottom, kBoxColour);
  DrawUiText(line.address(), pages::kPageTextColour, c.code.x, c.code.y);
}

void DrawCodeLinePage() {
  vdk::guest::Enter<"DrawCodeLinePage">();
  const UiPageConstants& constants = pages::Constants();
  RebuildCode();
  vdk::guest::StackLocal<pages::LineBuffer> line;
  pages::FormatLine(
      line, constants.formats.code_line,
      {GetFrontEndText(kLineFirstEntry), GetFrontEndText(kLineSecondEntry), kCodeTextBuffer});
  DrawUiText(line.address(), pages::kPageTextColour, constants.code.line.x, constants.code.line.y);
}

}  // namespace tavo::frontend::ui
