// The saved-games page (page 1, two lines a save, a rectangle behind the selected row) and the
// unlock list page (page 11, one caption a row, the locked caption past the unlocked entries):
// the rows of the page's window, then the list's scroll markers.
#include <vdk/guest/frame.h>
#include <vdk/guest/strings.h>

#include "frontend/ui/pages/ui_pages_internal.h"

namespace tavo::frontend::ui {

namespace {

constexpr uint32_t kSelectionColour = 0x8000AA88;
constexpr uint32_t kFirstLabelEntry = 65;
constexpr uint32_t kSecondLabelEntry = 66;
constexpr uint32_t kLockedEntry = 107;
constexpr int32_t kNoValue = -1;
constexpr uint32_t kSaveNameBytes = sizeof(menus::SaveListEntry::name);
constexpr uint32_t kSaveDateBytes = sizeof(menus::SaveListEntry::date_text);
// The unlock list has a caption for every index: only the row limit bounds its window.
constexpr uint32_t kEveryIndex = 0xFFFFFFFF;

// The window of the current page: list indices first .. first + rows - 1, the rows cut at the
// list pages' limit and the indices at the list's end.
struct Window {
  uint32_t first;
  uint32_t rows;
};

Window CurrentWindow(uint32_t list_entries) {
  const auto page = pages::CurrentPage();
  Window w{page->firstVisible, page->visibleRows};
  if (w.rows > menus::kPageRowCount) w.rows = menus::kPageRowCount;
  if (w.first >= list_entries)
    w.rows = 0;
  else if (w.rows > list_entries - w.first)
    w.rows = list_entries - w.first;
  return w;
}

// A text field of a list entry copied with its terminator into a local of its size plus one.
template <uint32_t kBytes>
uint32_t CopyField(vdk::guest::StackLocal<vdk::be_u8[kBytes + 1]>& local, uint32_t field) {
  vdk::guest::WriteString(local.address(), vdk::guest::ReadString(field, kBytes), kBytes + 1);
  return local.address();
}

}  // namespace

void DrawSavedGamesPage() {
  vdk::guest::Enter<"DrawSavedGamesPage">();
  const UiPageConstants& constants = pages::Constants();
  const UiPageFormats& f = constants.formats;
  const Window w = CurrentWindow(menus::kSaveListCapacity);
  const int32_t selected = pages::SelectedItem();
  vdk::guest::StackLocal<pages::LineBuffer> line;
  vdk::guest::StackLocal<vdk::be_u8[kSaveNameBytes + 1]> name;
  vdk::guest::StackLocal<vdk::be_u8[kSaveDateBytes + 1]> date;
  for (uint32_t k = 0; k < w.rows; ++k) {
    const float slide = pages::SlideX();
    const auto entry = menus::kSaveList + w.first + k;
    if (static_cast<int32_t>(k) == selected) {
      const int32_t kk = static_cast<int32_t>(k);
      FillUiRect(slide - constants.saved_list.rect_left_offset,
                 slide + constants.saved_list.rect_right_offset, static_cast<float>(31 + 18 * kk),
                 static_cast<float>(42 + 18 * kk), kSelectionColour);
    }
    const float x = slide * pages::PositionScale();
    const int32_t kk = static_cast<int32_t>(k);
    pages::FormatLine(
        line, f.saved_first_line,
        {CopyField<kSaveNameBytes>(name, vdk::guest::AddressOf(&entry->name[0])),
         CopyField<kSaveDateBytes>(date, vdk::guest::AddressOf(&entry->date_text[0]))});
    DrawUiText(line.address(), pages::kPageTextColour, x, static_cast<float>(360 + 180 * kk));
    const int32_t value_a = entry->score;
    const uint32_t label_a = GetFrontEndText(kFirstLabelEntry);
    const uint32_t label_b = GetFrontEndText(kSecondLabelEntry);
    if (value_a == kNoValue) {
      pages::FormatLine(line, f.saved_no_value, {label_a, label_b});
    } else {
      pages::FormatLine(line, f.saved_value,
                        {label_a, value_a, label_b, entry->progress_word.get()});
    }
    DrawUiText(line.address(), pages::kPageTextColour, x, static_cast<float>(410 + 180 * kk));
  }
  DrawListScrollMarkers();
}

void DrawUnlockListPage() {
  vdk::guest::Enter<"DrawUnlockListPage">();
  const UiPageFormats& f = pages::Constants().formats;
  const Window w = CurrentWindow(kEveryIndex);
  const int32_t selected = pages::SelectedItem();
  const uint32_t unlocked = static_cast<uint32_t>(menus::kUnlockedListItems->get());
  const uint32_t base = pages::UnlockListTextBase();
  vdk::guest::StackLocal<pages::LineBuffer> line;
  for (uint32_t k = 0; k < w.rows; ++k) {
    const uint32_t i = w.first + k;
    const uint32_t caption = GetFrontEndText(i < unlocked ? base + i : kLockedEntry);
    const float x = pages::SlideX() * pages::PositionScale();
    const float y = static_cast<float>(380 + 100 * static_cast<int32_t>(k));
    if (static_cast<int32_t>(k) == selected) {
      DrawSelectedItem(caption, x, y);
    } else {
      pages::FormatLine(line, f.unlock_caption, {caption});
      DrawUiText(line.address(), pages::kPageTextColour, x, y);
    }
  }
  DrawListScrollMarkers();
}

}  // namespace tavo::frontend::ui
