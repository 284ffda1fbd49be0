// The ordinary pages' notice line, the score status (the progress total and count as digit
// fields) and the button legend of up to four hints, each shown while its prompt slot is 0.
#include <vdk/guest/frame.h>

#include "frontend/ui/pages/ui_pages_internal.h"

namespace tavo::frontend::ui {

namespace {

// Draws the status texts that ordinary pages share: a scrolling notice, two labelled numbers split
// into single fields, and the button legend. DrawScoreStatus ends by calling DrawButtonLegend, so
// a page that draws the status gets the legend too. What the legend shows depends on the page
// stack, the current page, the front-end mode and the prompt slots, read afresh on each call.
constexpr uint32_t kStatusColour = 0xFF7A7777;
constexpr uint32_t kLegendColour = 0xFFED9E4F;
constexpr uint32_t kNoticeColour = 0xFF000000;
constexpr uint32_t kNoticeEntry = 109;
constexpr uint32_t kTotalLabelEntry = 67;
constexpr uint32_t kCountLabelEntry = 42;
constexpr uint32_t kBackEntry = 35;
constexpr uint32_t kCloseEntry = 34;
constexpr uint32_t kChangeEntry = 30;
constexpr uint32_t kSelectEntry = 36;
constexpr uint32_t kThirdEntry = 43;
constexpr uint32_t kFourthEntry = 60;
constexpr int32_t kDigitFormatWord = 200;

// Callers pass the same buffer for each field, so a field is formatted and drawn before the next
// one overwrites it.
void DrawDigitField(vdk::guest::StackLocal<pages::LineBuffer>& line, uint32_t value,
                    const PagePoint& at) {
  DrawUiText(pages::FormatLine(line, pages::Constants().formats.digit, {kDigitFormatWord, value}),
             kStatusColour, at.x, at.y);
}

void DrawLegendLine(vdk::guest::StackLocal<pages::LineBuffer>& line, uint32_t entry, float y) {
  const UiPageConstants& constants = pages::Constants();
  pages::FormatLine(line, constants.formats.legend, {GetFrontEndText(entry)});
  DrawUiText(line.address(), kLegendColour, constants.score.legend_x, y);
}

bool CurrentIsOptionRowPage() {
  // Pages are told apart by comparing slot words, not page numbers.
  const uint32_t slot = *menus::kCurrentPageSlot;
  return slot == *menus::kControllerOptionsSlot || slot == *menus::kVolumeSlot;
}

}  // namespace

void DrawNoticeLine() {
  vdk::guest::Enter<"DrawNoticeLine">();
  const ScoreStatusConstants& c = pages::Constants().score;
  DrawScrollingTextLine(GetFrontEndText(kNoticeEntry), kNoticeColour, c.notice.x, c.notice.y,
                        c.notice_restart);
}

void DrawScoreStatus() {
  vdk::guest::Enter<"DrawScoreStatus">();
  const ScoreStatusConstants& c = pages::Constants().score;
  vdk::guest::StackLocal<pages::LineBuffer> line;
  DrawUiText(GetFrontEndText(kTotalLabelEntry), kStatusColour, c.total_label.x, c.total_label.y);
  uint32_t rest = menus::GetProgressScore(0);
  // The divisor reaches 0 after six fields, so kTotalDigitFields must not exceed 6. A total of
  // 12345 gives 0, 1, 2, 3, 4, 5; from 1000000 up the first field receives a value above 9.
  uint32_t divisor = 100000;
  for (uint32_t i = 0; i < kTotalDigitFields; ++i) {
    DrawDigitField(line, rest / divisor, c.total_digits[i]);
    rest %= divisor;
    divisor /= 10;
  }
  DrawUiText(GetFrontEndText(kCountLabelEntry), kStatusColour, c.count_label.x, c.count_label.y);
  const uint32_t count = menus::GetProgressCount(0);
  DrawDigitField(line, count / 10, c.count_digits[0]);
  // This is the remainder by ten: a count of 47 gives 4 and 7, while 100 puts 10 in the first
  // field.
  DrawDigitField(line, count - 10 * (count / 10), c.count_digits[1]);
  DrawButtonLegend();
}

void DrawButtonLegend() {
  vdk::guest::Enter<"DrawButtonLegend">();
  const ScoreStatusConstants& c = pages::Constants().score;
  vdk::guest::StackLocal<pages::LineBuffer> line;
  const bool pause_mode = *menus::kFrontEndMode == 1;
  // At depth 0 or more the back hint is drawn whatever the prompt slots hold. Below 0 the close
  // hint may take its place, but not on the pause menu, in mode 1 or while prompt slot 1 is
  // nonzero.
  if (*menus::kPageStackDepth >= 0) {
    DrawLegendLine(line, kBackEntry, c.legend_first_y[0]);
  } else if (*menus::kCurrentPageSlot != *menus::kPauseMenuSlot && !pause_mode &&
             *menus::PromptSlot(1) == 0) {
    DrawLegendLine(line, kCloseEntry, c.legend_first_y[1]);
  }
  if (*menus::PromptSlot(6) == 0) {
    DrawLegendLine(line, CurrentIsOptionRowPage() ? kChangeEntry : kSelectEntry, c.legend_y[0]);
  }
  // Mode 1 drops these two hints even when their prompt slots are 0.
  if (!pause_mode) {
    if (*menus::PromptSlot(4) == 0) DrawLegendLine(line, kThirdEntry, c.legend_y[1]);
    if (*menus::PromptSlot(5) == 0) DrawLegendLine(line, kFourthEntry, c.legend_y[2]);
  }
}

}  // namespace tavo::frontend::ui
