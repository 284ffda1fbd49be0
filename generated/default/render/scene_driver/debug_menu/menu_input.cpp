// The debug menu's frame step: the controls move the cursor and the page, choose a line, close a
// submenu and edit the value under the cursor; the current level's handler gets the key.
#include <vdk/guest/guest.h>

#include "render/scene_driver/debug_menu/debug_menu_api.h"
#include "render/scene_driver/debug_menu/debug_menu_internal.h"
#include "script/input/controls_api.h"
#include "sound/api/sound_api.h"

namespace tavo::render::scene_driver::debug_menu {
namespace {

// The control record of a slot; 0 (never pressed, state -2) past the control table.
uint32_t Control(uint32_t slot) { return script::input::ControlRecordAt(slot); }
bool Pressed(uint32_t slot) {
  return script::input::IsControlJustPressed(Control(slot)) == 1;
}
// Pressed, or held for more than kRepeatAfterFrames frames.
bool PressedOrRepeating(uint32_t slot) {
  const uint32_t record = Control(slot);
  if (script::input::IsControlJustPressed(record) == 1) return true;
  // Past the threshold this holds on every call, so a held control acts once per frame with no
  // pause between repeats.
  return script::input::kIsControlDown(record) == 1 &&
         script::input::GetControlState(record) > kRepeatAfterFrames;
}

// Key 0 also can't be chosen because StepMenuNavigation returns 0 for "nothing chosen".
bool Selectable(uint32_t key) {
  return key != kLabelKey && key != kEndKey;
}

}  // namespace

// Returns the chosen key, or 0 when no line was chosen this frame.
int32_t RunMenuFrame() {
  vdk::guest::Enter<"RunMenuFrame">();
  const int32_t key = StepMenuNavigation();
  // A frame that chooses a line leaves the value under the cursor alone.
  if (key == 0) AdjustMenuValue();
  // The level is looked up after the navigation step: when the back control has just closed a
  // submenu, the parent's handler is the one called, with key 0.
  if (const uint32_t handler = GetCurrentMenuLevel()->handler; handler != 0) {
    vdk::guest::Call<MenuHandler>(handler, key);
  }
  return key;
}

// Works on a local cursor c and writes it back at the end, where old tells whether the '>' mark
// has to move.
int32_t StepMenuNavigation() {
  vdk::guest::Enter<"StepMenuNavigation">();
  const int32_t old = kDebugMenu->cursor;
  // Ends the step at once, since closing a level changes the current table and cursor. On the root
  // level nothing closes, but the other controls are still skipped for the frame.
  if (Pressed(kBackSlot)) {
    CloseSubMenu();
    return 0;
  }
  const uint32_t table = kDebugMenu->current_table;
  const EntryPtr entries(table);
  const int32_t count = MenuEntryCount(table);
  // The outermost selectable entries are the wrap points, so wrapping doesn't land on a label at
  // either end.
  int32_t first = -1;
  int32_t last = -1;
  for (int32_t i = 0; i < count; ++i) {
    if (!Selectable(entries[i].key)) continue;
    if (first < 0) first = i;
    last = i;
  }
  if (first < 0) return 0;
  // The first entry with a non-zero key is selectable here: a terminator would end the table.
  // Normalise the cursor onto a selectable entry.
  int32_t c = old < 0 ? 0 : old;
  // Two passes cover labels at the end of the table. With keys 0, 5, 0, 255 and the cursor on 2,
  // the first pass runs to the end and resets to 0, and the second skips the leading label to
  // reach 1.
  for (int pass = 0; pass < 2; ++pass) {
    while (MenuEntryKey(table, c) == kLabelKey)
      kDebugMenu->cursor = ++c;
    if (MenuEntryKey(table, c) == kEndKey) kDebugMenu->cursor = c = 0;
  }
  if (Pressed(kSelectSlot)) return static_cast<int32_t>(entries[c].key);
  if (PressedOrRepeating(kNextEntrySlot)) {
    if (c == last) {
      c = first;
      SetCursorPageRow(static_cast<uint32_t>(first));
    } else {
      c += 1;
      kDebugMenu->cursor_row += 1;
      // Stops without a bound check: c was before last, so a selectable entry lies ahead.
      while (MenuEntryKey(table, c) == kLabelKey)
        c += 1;
    }
  } else if (PressedOrRepeating(kPreviousEntrySlot)) {
    if (c == first) {
      c = last;
      SetCursorPageRow(static_cast<uint32_t>(last));
    } else {
      c -= 1;
      kDebugMenu->cursor_row -= 1;
      while (c > 0 && MenuEntryKey(table, c) == kLabelKey)
        c -= 1;
    }
  }
  // page_count is what the previous frame's layout left, or 1 just after a table was opened.
  if (const int32_t pages = kDebugMenu->page_count; pages >= 2) {
    const int32_t page = kDebugMenu->cursor_page;
    if (Pressed(kPreviousPageSlot)) {
      kDebugMenu->cursor_page = page == 1 ? pages : page - 1;
      // Keeps the row while the page changes, and replaces any move made by the entry controls in
      // the same frame.
      c = SettleCursorFromPageRow(first);
    } else if (Pressed(kNextPageSlot)) {
      kDebugMenu->cursor_page = page == pages ? 1 : page + 1;
      c = SettleCursorFromPageRow(first);
    }
  }
  kDebugMenu->cursor = c;
  if (c != old) {
    // old can be -1 after an open or past the end of the table, and a label's first character is
    // part of its text, so none of these is blanked.
    if (old != -1 && old < count && entries[old].key != kLabelKey) {
      entries[old].text[0] = kBlankMark;
    }
    entries[c].text[0] = kCursorMark;
  }
  return 0;
}

// Runs in full each frame the cursor rests on a value line, even with no control pressed, so a
// value changed elsewhere is also brought into range and applied.
void AdjustMenuValue() {
  vdk::guest::Enter<"AdjustMenuValue">();
  const int32_t cursor = kDebugMenu->cursor;
  if (cursor == -1 || IsMenuValueItemActive(cursor) != 1) return;
  const DebugMenuValueItem& item = GetCurrentMenuLevel()->items[cursor];
  // The item holds the address of the integer, so the edit lands directly in the variable.
  const vdk::GuestPtr<vdk::be_s32> target(item.value);
  int32_t value = *target;
  // The guest's 32-bit sums wrap.
  if (PressedOrRepeating(kIncreaseSlot))
    value = static_cast<int32_t>(static_cast<uint32_t>(value) +
                                 static_cast<uint32_t>(static_cast<int32_t>(item.step)));
  // Not an else branch: with both controls active the two steps cancel out.
  if (PressedOrRepeating(kDecreaseSlot))
    value = static_cast<int32_t>(static_cast<uint32_t>(value) -
                                 static_cast<uint32_t>(static_cast<int32_t>(item.step)));
  // Clamps after stepping: 98 with step 5 and maximum 100 becomes 103, then 100. If the limits are
  // reversed, the maximum wins.
  if (value > item.maximum || item.minimum > item.maximum) {
    value = item.maximum;
  } else if (value < item.minimum) {
    value = item.minimum;
  }
  *target = value;
  ApplyMenuValueChange(static_cast<int32_t>(MenuEntryKey(GetCurrentMenuLevel()->table, cursor)));
}

void ApplyMenuValueChange(int32_t key) {
  vdk::guest::Enter<"ApplyMenuValueChange">();
  // Reads the percent from the globals, so AdjustMenuValue has to store the new value before it
  // calls this.
  if (key == kSoundValueKey) sound::api::SetSoundDuckPercent(kDebugMenu->sound_percent);
}

}  // namespace tavo::render::scene_driver::debug_menu
