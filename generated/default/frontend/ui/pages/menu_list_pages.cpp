// The plain menu list pages: the default list (every page id without a routine of its own), the
// top menu, the list with an option pair on each row, the spaced list, the one-line pages, the
// ring's level page and the last-row prompt line.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "frontend/menus/front_end_page_records.h"
#include "frontend/menus/progress_api.h"
#include "frontend/menus/progress_records.h"
#include "frontend/ui/text/text_markup_api.h"
#include "frontend/ui/text/text_store_api.h"
#include "frontend/ui/frame/ui_frame_api.h"
#include "frontend/ui/frame/ui_frame_records.h"
#include "frontend/ui/toolkit/ui_toolkit_api.h"

namespace tavo::frontend::ui {
namespace {

using menus::FrontEndPage;

// Rows of the spaced list: 400 + 110 x row, in text-position units.
constexpr int32_t kSpacedFirstRow = 400;
constexpr int32_t kSpacedRowPitch = 110;
// Text-id table entries of the ring page and the prompt line.
constexpr uint32_t kRingActionEntry = 32;
constexpr uint32_t kRingRevisitEntry = 31;
constexpr uint32_t kProgressFirstEntry = 29;
constexpr uint32_t kProgressSecondEntry = 42;
constexpr uint32_t kProgressThirdEntry = 28;
constexpr uint32_t kLastRowPromptEntry = 33;

uint32_t ListItemAddress(const FrontEndPage& page, uint32_t i) {
  return vdk::guest::AddressOf(&page.items[i][0]);
}

// The visible rows drawn: the page's count, never more than the rows a page holds.
uint32_t ListRowsOf(const FrontEndPage& page) {
  const uint32_t n = page.visibleRows;
  return n < menus::kPageRowCount ? n : menus::kPageRowCount;
}

// True when the item holds the line-break code within its 50 bytes.
bool ListItemHasLineBreak(const FrontEndPage& page, uint32_t i) {
  const auto& item = page.items[i];
  for (uint32_t k = 0; k + 1 < sizeof(item) && item[k] != 0; ++k) {
    if (item[k] == kMarkupEscape && item[k + 1] == 'l') return true;
  }
  return false;
}

float ListAnchorX() {
  return static_cast<float>(*kSlideX) * static_cast<float>(*kPositionScale);
}

float ListRowAdvance(const FrontEndPage& page, uint32_t i) {
  const UiToolkitBlock& k = *kUiToolkit;
  return ListItemHasLineBreak(page, i) ? static_cast<float>(k.list_two_lines)
                                       : static_cast<float>(k.list_one_line);
}

// Row i at (x, y): the selected row highlighted, any other in its colour.
void DrawListRow(const FrontEndPage& page, uint32_t i, float x, float y, uint32_t colour) {
  vdk::guest::StackLocal<vdk::be_u8[kListRowBytes]> line;
  if (i == *menus::kSelectedItem) {
    FormatUiLine(line.address(), kListRowBytes,
                 UiToolkitText(offsetof(UiToolkitBlock, selected_row_format)),
                 {ListItemAddress(page, i)});
    DrawSelectedItem(line.address(), x, y);
    return;
  }
  FormatUiLine(line.address(), kListRowBytes, UiToolkitText(offsetof(UiToolkitBlock, row_format)),
               {ListItemAddress(page, i)});
  DrawUiText(line.address(), colour, x, y);
}

// The rows of the list from height y; a disabled row is dim.
void DrawListRows(const FrontEndPage& page, float y) {
  const uint32_t n = ListRowsOf(page);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t colour = page.rowDisabled[i] == 0 ? kNormalTextColour : kDimTextColour;
    DrawListRow(page, i, ListAnchorX(), y, colour);
    y = y + ListRowAdvance(page, i);
  }
}

}  // namespace

void DrawMenuListPage() {
  vdk::guest::Enter<"DrawMenuListPage">();
  const vdk::GuestPtr<FrontEndPage> page = menus::CurrentPage();
  const UiToolkitBlock& k = *kUiToolkit;
  DrawListRows(*page, page->title[0] == 0 ? static_cast<float>(k.list_start_untitled)
                                          : static_cast<float>(k.list_start_titled));
}

void DrawTopMenuPage() {
  vdk::guest::Enter<"DrawTopMenuPage">();
  const vdk::GuestPtr<FrontEndPage> page = menus::CurrentPage();
  DrawListRows(*page, kUiToolkit->list_start_titled);
}

void DrawChoiceListPage() {
  vdk::guest::Enter<"DrawChoiceListPage">();
  DrawMenuListPage();
  const vdk::GuestPtr<FrontEndPage> page = menus::CurrentPage();
  const UiToolkitBlock& k = *kUiToolkit;
  float y = k.option_start;
  // A pair for each row that has an option byte (the record holds four).
  const uint32_t n = ListRowsOf(*page);
  const uint32_t pairs = n < sizeof(page->optionBytes) ? n : sizeof(page->optionBytes);
  for (uint32_t i = 0; i < pairs; ++i) {
    DrawChoicePair(page->optionBytes[i], ListAnchorX() + static_cast<float>(k.option_indent), y);
    y = y + ListRowAdvance(*page, i);
  }
}

void DrawSpacedListPage() {
  vdk::guest::Enter<"DrawSpacedListPage">();
  const vdk::GuestPtr<FrontEndPage> page = menus::CurrentPage();
  const UiToolkitBlock& k = *kUiToolkit;
  const uint32_t n = ListRowsOf(*page);
  for (uint32_t i = 0; i < n; ++i) {
    // The second row and its option pair sit shifted left; slideX gets its word back after.
    const uint32_t kept = *kSlideX.As<vdk::be_u32>();
    if (i == 1) *kSlideX = static_cast<float>(*kSlideX) - static_cast<float>(k.spaced_second_shift);
    const float y = static_cast<float>(kSpacedFirstRow + kSpacedRowPitch * static_cast<int32_t>(i));
    DrawListRow(*page, i, ListAnchorX(), y, kNormalTextColour);
    if (i == 1) {
      DrawChoicePair(page->optionBytes[1], ListAnchorX() + static_cast<float>(k.spaced_pair_indent),
                     k.spaced_pair_height);
      *kSlideX.As<vdk::be_u32>() = kept;
    }
  }
}

void DrawFirstItemPage() {
  vdk::guest::Enter<"DrawFirstItemPage">();
  const vdk::GuestPtr<FrontEndPage> page = menus::CurrentPage();
  vdk::guest::StackLocal<vdk::be_u8[kOneLinePageBytes]> line;
  FormatUiLine(line.address(), kOneLinePageBytes,
               UiToolkitText(offsetof(UiToolkitBlock, row_format)), {ListItemAddress(*page, 0)});
  DrawUiText(line.address(), kNormalTextColour, ListAnchorX(), kUiToolkit->one_line_page_height);
}

void DrawRingLevelPage() {
  vdk::guest::Enter<"DrawRingLevelPage">();
  const UiToolkitBlock& k = *kUiToolkit;
  const uint32_t r = *menus::kCurrentPageSlot;
  const float q = k.position_scale;

  // The action item; on the last page that may be visited only while one applies.
  uint32_t entry = kRingActionEntry;
  bool shown = true;
  const uint32_t unlocked = static_cast<uint32_t>(static_cast<int32_t>(*menus::kUnlockedRingPages));
  if (r == unlocked - 1) {
    if (*menus::kScriptProgressFlag != 0) {
      entry = kRingActionEntry;
    } else if (*menus::kRevisitActive != 0) {
      entry = kRingRevisitEntry;
    } else {
      shown = false;
    }
  }
  if (shown) {
    vdk::guest::StackLocal<vdk::be_u8[kListRowBytes]> action;
    FormatUiLine(action.address(), kListRowBytes,
                 UiToolkitText(offsetof(UiToolkitBlock, action_format)), {GetFrontEndText(entry)});
    DrawSelectedItem(action.address(), k.action_x,
                     static_cast<float>(*kSlideExtra) * q + static_cast<float>(k.action_offset));
  }

  // The world's progress: its count against its target, and its score.
  const uint32_t world = r + 1;
  const uint32_t score = menus::GetProgressScore(world);
  const uint32_t count = menus::GetProgressCount(world);
  const uint32_t target = world < menus::kProgressEntryCount ? menus::kProgressTargets[world] : 0;
  vdk::guest::StackLocal<vdk::be_u8[kOneLinePageBytes]> progress;
  FormatUiLine(progress.address(), kOneLinePageBytes,
               UiToolkitText(offsetof(UiToolkitBlock, progress_format)),
               {GetFrontEndText(kProgressFirstEntry), GetFrontEndText(kProgressSecondEntry), count,
                target, GetFrontEndText(kProgressThirdEntry), score});
  DrawUiText(progress.address(), kNormalTextColour, ListAnchorX(), k.progress_line_height);
}

void DrawLastRowPromptLine() {
  vdk::guest::Enter<"DrawLastRowPromptLine">();
  const vdk::GuestPtr<FrontEndPage> page = menus::CurrentPage();
  const UiToolkitBlock& k = *kUiToolkit;
  vdk::guest::StackLocal<vdk::be_u8[kListRowBytes]> line;
  FormatUiLine(line.address(), kListRowBytes,
               UiToolkitText(offsetof(UiToolkitBlock, single_text_format)),
               {GetFrontEndText(kLastRowPromptEntry)});
  const uint32_t colour =
      *menus::kSelectedItem == page->visibleRows - 1 ? kHighlightColour : kNormalTextColour;
  DrawUiText(line.address(), colour, k.prompt_x,
             static_cast<float>(*kSlideExtra) * static_cast<float>(k.position_scale));
}

}  // namespace tavo::frontend::ui
