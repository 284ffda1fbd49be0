// The debug menu's model: the level stack, the lead and check marks, the cursor's page and row,
// and the value items of the current level.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/heap/allocation.h>

#include "render/scene_driver/debug_menu/debug_menu_api.h"
#include "render/scene_driver/debug_menu/debug_menu_internal.h"

namespace tavo::render::scene_driver::debug_menu {
namespace {

// Zero filling gives new levels no handler and no active value items.
uint32_t ZeroedBlock(uint32_t size) {
  const uint32_t block = vdk::crt::Malloc(size);
  vdk::crt::Memset(block, 0, size);
  return block;
}

EntryPtr CurrentTable() { return EntryPtr(kDebugMenu->current_table); }

// The level's fields as OpenRootMenu fills them; the title is cut to the field.
void FillLevel(LevelPtr level, uint32_t title, uint32_t table, uint32_t handler) {
  // The title is copied into the level, but the table is kept by address. It must outlive the
  // level and be writable, because the marks are written into its texts.
  vdk::guest::WriteString(level.Field(&DebugMenuLevel::title).address(),
                          vdk::guest::ReadString(title, kTitleBytes - 1), kTitleBytes);
  level->table = table;
  level->saved_cursor = 0;
  level->handler = handler;
}

// The steps every open ends with, on the level that is current then.
void ShowTable(uint32_t table) {
  // Must come first: the mark and cursor calls below work on current_table. The level must be
  // pushed by now too, since the value items cleared at the end are those of the current level.
  kDebugMenu->current_table = table;
  // With -1 the next StepMenuNavigation sees a changed cursor and writes the '>' mark.
  kDebugMenu->cursor = -1;
  kDebugMenu->page_count = 1;
  // Removes marks that an earlier showing left in the table's texts.
  SetAllLeadMarks(0);
  PlaceCursorOnFirstEntry();
  // Value items therefore have to be set after the open call; set before it, they would be
  // switched off here.
  ClearMenuValueItems();
}

// The entry's last character (the check mark), or -1 for an empty text.
int32_t LastCharacter(EntryPtr entry) {
  const uint32_t length = EntryTextLength(entry);
  return length == 0 ? -1 : static_cast<int32_t>(length - 1);
}

}  // namespace

LevelPtr MenuLevels() {
  // Made on demand, so callers need no set-up order: 10 * 2064 = 20640 bytes.
  if (kDebugMenu->levels == 0) kDebugMenu->levels = ZeroedBlock(kLevelCount * sizeof(DebugMenuLevel));
  return LevelPtr(kDebugMenu->levels);
}

// A fresh list has key 0 throughout and thus no terminator; until it is filled, MenuEntryCount
// stops at its cap of 100.
EntryPtr LevelMenuEntries() {
  if (kDebugMenu->level_table == 0) {
    kDebugMenu->level_table = ZeroedBlock(kLevelTableEntries * sizeof(DebugMenuEntry));
  }
  return EntryPtr(kDebugMenu->level_table);
}

// Stopping at 31 keeps the read inside the text field even if it has no terminator. Trailing
// blanks count, so the place of an unset check mark is part of the length.
uint32_t EntryTextLength(EntryPtr entry) {
  uint32_t length = 0;
  while (length < kEntryTextBytes - 1 && entry->text[length] != '\0') ++length;
  return length;
}

int32_t MenuEntryCount(uint32_t table) {
  const EntryPtr entries(table);
  int32_t count = 0;
  while (count < kMaxMenuEntries && entries[count].key != kEndKey) ++count;
  return count;
}

// Answers kEndKey for any index outside the table, which lets the cursor walks step past either
// end without reading there. Each call counts the table again.
uint32_t MenuEntryKey(uint32_t table, int32_t index) {
  if (index < 0 || index >= MenuEntryCount(table)) return kEndKey;
  return EntryPtr(table)[index].key;
}

void OpenRootMenu(uint32_t title, uint32_t table, uint32_t handler) {
  vdk::guest::Enter<"OpenRootMenu">();
  kDebugMenu->depth = 0;
  // MenuLevels() points at level 0, the one depth 0 has just made current.
  FillLevel(MenuLevels(), title, table, handler);
  ShowTable(table);
}

void OpenSubMenu(uint32_t title, uint32_t table, uint32_t handler) {
  vdk::guest::Enter<"OpenSubMenu">();
  // Depth runs 0..9, so a level can be pushed only from 0..8.
  if (kDebugMenu->depth < kLevelCount - 1) {
    // Saved before depth changes, because GetCurrentMenuLevel follows depth and would otherwise
    // return the new level.
    GetCurrentMenuLevel()->saved_cursor = static_cast<uint16_t>(kDebugMenu->cursor);
    kDebugMenu->depth += 1;
    FillLevel(GetCurrentMenuLevel(), title, table, handler);
  }
  ShowTable(table);
}

void CloseSubMenu() {
  vdk::guest::Enter<"CloseSubMenu">();
  if (kDebugMenu->depth == 0) return;
  const int32_t cursor = kDebugMenu->cursor;
  // Blanks the mark in the submenu's table while that is still the current one; the cursor may be
  // -1 or past the end.
  if (cursor != -1 && cursor < MenuEntryCount(CurrentTable().address())) {
    CurrentTable()[cursor].text[0] = kBlankMark;
  }
  kDebugMenu->depth -= 1;
  // Taken after the decrement, so this is the level below. Its value items were not touched while
  // the submenu was open and work again at once.
  const LevelPtr parent = GetCurrentMenuLevel();
  kDebugMenu->current_table = parent->table;
  // A cursor saved as -1 comes back as 65535. MenuEntryKey reports that as the end of the table,
  // and StepMenuNavigation then restarts from entry 0.
  kDebugMenu->cursor = static_cast<int32_t>(static_cast<uint16_t>(parent->saved_cursor));
}

LevelPtr GetCurrentMenuLevel() {
  vdk::guest::Enter<"GetCurrentMenuLevel">();
  // The clamp keeps the index inside the ten levels whatever depth holds.
  const uint32_t depth = kDebugMenu->depth < kLevelCount ? kDebugMenu->depth : kLevelCount - 1;
  return MenuLevels() + depth;
}

void SetAllLeadMarks(uint8_t flag) {
  vdk::guest::Enter<"SetAllLeadMarks">();
  const EntryPtr table = CurrentTable();
  const int32_t count = MenuEntryCount(table.address());
  for (int32_t i = 0; i < count; ++i) {
    // Labels keep their first character, and an empty text stays empty, since a mark in place of
    // its terminator would make it non-empty.
    if (table[i].key != kLabelKey && table[i].text[0] != '\0') {
      table[i].text[0] = flag != 0 ? kCheckMark : kBlankMark;
    }
  }
}

// Marks every entry with this key in the table now shown, so the page must be open before its
// marks are set.
void SetEntryCheckMark(int32_t key, uint8_t on) {
  vdk::guest::Enter<"SetEntryCheckMark">();
  const EntryPtr table = CurrentTable();
  const int32_t count = MenuEntryCount(table.address());
  for (int32_t i = 0; i < count; ++i) {
    if (table[i].key != static_cast<uint32_t>(key)) continue;
    if (const int32_t last = LastCharacter(table + i); last >= 0) {
      // Overwrites the last character, so each switchable text must end in a place kept for the
      // mark. Unsetting writes a blank, not a terminator, and the length stays the same for the
      // next call.
      table[i].text[last] = on != 0 ? kCheckMark : kBlankMark;
    }
  }
}

uint32_t IsEntryChecked(int32_t key) {
  vdk::guest::Enter<"IsEntryChecked">();
  const EntryPtr table = CurrentTable();
  const int32_t count = MenuEntryCount(table.address());
  for (int32_t i = 0; i < count; ++i) {
    if (table[i].key != static_cast<uint32_t>(key)) continue;
    const int32_t last = LastCharacter(table + i);
    // Only the first entry with the key decides.
    return last >= 0 && table[i].text[last] == kCheckMark ? 1 : 0;
  }
  return 0;
}

void SetCursorPageRow(uint32_t index) {
  vdk::guest::Enter<"SetCursorPageRow">();
  // Both are 1-based: index 45 is page 45 / 20 + 1 = 3, row 45 % 20 + 1 = 6.
  kDebugMenu->cursor_page = static_cast<int32_t>(index / kEntriesPerPage + 1);
  kDebugMenu->cursor_row = static_cast<int32_t>(index % kEntriesPerPage + 1);
}

// Sets only page and row; the cursor itself stays -1 until the next navigation step. Without a
// selectable entry both keep their old values.
void PlaceCursorOnFirstEntry() {
  vdk::guest::Enter<"PlaceCursorOnFirstEntry">();
  const uint32_t table = kDebugMenu->current_table;
  const int32_t count = MenuEntryCount(table);
  for (int32_t i = 0; i < count; ++i) {
    if (MenuEntryKey(table, i) != kLabelKey) {
      SetCursorPageRow(static_cast<uint32_t>(i));
      return;
    }
  }
}

// A table without a selectable entry, or a wrap index that leads to none, ends the search after
// one pass over the table more than the walk needs: the index then stays at the wrap index.
int32_t SettleCursorFromPageRow(int32_t wrap) {
  vdk::guest::Enter<"SettleCursorFromPageRow">();
  const uint32_t table = kDebugMenu->current_table;
  // The inverse of SetCursorPageRow: page 3, row 6 gives 20 * 2 + 6 - 1 = 45.
  int32_t index = kEntriesPerPage * (kDebugMenu->cursor_page - 1) + kDebugMenu->cursor_row - 1;
  if (index < 0) index = 0;
  const int32_t steps = 2 * (MenuEntryCount(table) + 1);
  for (int32_t step = 0; step < steps; ++step) {
    const uint32_t key = MenuEntryKey(table, index);
    if (key == kEndKey) {
      // A short last page may lack the row: with 45 entries, page 3 row 10 means index 49, which
      // is past the end and goes to wrap.
      index = wrap;
    } else if (key == kLabelKey) {
      index += 1;
    } else {
      // Labels may have been skipped or the search wrapped, so page and row are set again to match
      // the entry found.
      SetCursorPageRow(static_cast<uint32_t>(index));
      return index;
    }
  }
  return wrap;
}

void ClearMenuValueItems() {
  vdk::guest::Enter<"ClearMenuValueItems">();
  const LevelPtr level = GetCurrentMenuLevel();
  // Only the active byte is cleared; the addresses and limits stay behind, so readers must test
  // active first.
  for (uint32_t i = 0; i < kValueItemCount; ++i) level->items[i].active = 0;
}

// index is the entry's position in the table, not its key; 100 and above are ignored.
// source->value is the address of an s32 that is read and written while the item is active, so it
// must stay valid that long.
void SetMenuValueItem(uint8_t index, vdk::GuestPtr<DebugMenuValueSource> source) {
  vdk::guest::Enter<"SetMenuValueItem">();
  if (index >= kValueItemCount) return;
  DebugMenuValueItem& item = GetCurrentMenuLevel()->items[index];
  item.value = source->value;
  item.step = source->step;
  item.minimum = source->minimum;
  item.maximum = source->maximum;
  item.active = 1;
}

uint8_t IsMenuValueItemActive(int32_t index) {
  vdk::guest::Enter<"IsMenuValueItemActive">();
  if (index < 0 || index >= static_cast<int32_t>(kValueItemCount)) return 0;
  return GetCurrentMenuLevel()->items[index].active;
}

// Doesn't look at active, so ask IsMenuValueItemActive first, as DrawDebugMenuEntry does: an
// inactive item may hold an old address or 0.
int32_t GetMenuValueItemValue(int32_t index) {
  vdk::guest::Enter<"GetMenuValueItemValue">();
  if (index < 0 || index >= static_cast<int32_t>(kValueItemCount)) return 0;
  return *vdk::GuestPtr<vdk::be_s32>(GetCurrentMenuLevel()->items[index].value);
}

}  // namespace tavo::render::scene_driver::debug_menu
