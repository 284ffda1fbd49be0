// The debug menu's page tables, titles and formats, written into their place once. Every
// selectable line has a lead mark first and a check mark last.
#include <initializer_list>
#include <string_view>

#include <vdk/guest/guest.h>

#include "render/scene_driver/debug_menu/debug_menu_api.h"
#include "render/scene_driver/debug_menu/debug_menu_internal.h"

namespace tavo::render::scene_driver::debug_menu {
namespace {

// Copies constant line lists, page titles and two format strings into the menu's guest memory,
// where the page handlers and the level list builder read them. WriteDebugMenuPages drives it all:
// WriteTable turns each list of lines into entries plus an end entry, and WriteText fills the
// titles. The tables_written flag in the shared menu globals lets the first call do the work and
// makes later ones return early. The build-time checks tie the list lengths to the guest arrays,
// so a line added here needs its entry count raised too.
struct Line {
  std::string_view text;
  uint32_t key;
};

// The root table: the lines with value items sit at indexes kRootValueItem and kSoundValueItem,
// the sound line with kSoundValueKey.
constexpr Line kRootLines[] = {
    {" Object flag      ", 3},  {" Draw flag        ", 4},  {" Switch 5         ", 5},
    {" Switch 8         ", 8},  {" Value            ", 6},  {" Sound            ", 17},
    {" Modes            ", 9},  {" Flags            ", 10}, {" Levels           ", 11},
    {" Restart level    ", 12}, {" Selector         ", 13}, {" Spare            ", 16}};
constexpr Line kModeLines[] = {
    {" Mode 2 ", 18}, {" Mode 3 ", 19}, {" Mode 4 ", 20}, {" Mode 5 ", 21}, {" Mode 1 ", 22}};
constexpr Line kFlagLines[] = {
    {" Flag 0 ", 23}, {" Flag 1 ", 24}, {" Flag 2 ", 25}, {" All flags ", 26}};
constexpr Line kSelectorLines[] = {
    {" Choice 1 ", 27}, {" Choice 2 ", 28}, {" Choice 3 ", 29}, {" Choice 4 ", 30}};
constexpr Line kSpareLines[] = {{" Render flag 0 ", 47}, {" Render flag 1 ", 48},
                                {" Render flag 2 ", 49}, {" Render flag 3 ", 50},
                                {" Render flag 4 ", 51}};
// One entry more than the lines leaves room for the end entry: the 12 root lines need a
// kRootEntries of 13.
static_assert(std::size(kRootLines) + 1 == kRootEntries);
static_assert(std::size(kModeLines) + 1 == kModeEntries);
static_assert(std::size(kFlagLines) + 1 == kFlagEntries);
static_assert(std::size(kSelectorLines) + 1 == kSelectorEntries);
static_assert(std::size(kSpareLines) + 1 == kSpareEntries);
// Value items are attached by index, not by key, so a line inserted above the sound line stops the
// build here. kRootValueItem has to be kept in step by hand.
static_assert(kRootLines[kSoundValueItem].key == kSoundValueKey);

// N counts the guest entries and M the lines, so index M is the last entry, which gets an empty
// text and kEndKey to close the table.
template <size_t N, size_t M>
void WriteTable(DebugMenuEntry (DebugMenuPageData::*field)[N], const Line (&lines)[M]) {
  static_assert(M + 1 == N);
  const EntryPtr table(kDebugMenuPages.Field(field).address());
  for (size_t i = 0; i < M; ++i) {
    vdk::guest::WriteString((table + i).Field(&DebugMenuEntry::text).address(), lines[i].text,
                            kEntryTextBytes);
    table[i].key = lines[i].key;
  }
  table[M].text[0] = '\0';
  table[M].key = kEndKey;
}

void WriteText(char (DebugMenuPageData::*field)[kPageTitleBytes], std::string_view text) {
  vdk::guest::WriteString(kDebugMenuPages.Field(field).address(), text, kPageTitleBytes);
}

}  // namespace

void WriteDebugMenuPages() {
  vdk::guest::Enter<"WriteDebugMenuPages">();
  if (kDebugMenu->tables_written != 0) return;
  WriteTable(&DebugMenuPageData::root, kRootLines);
  WriteTable(&DebugMenuPageData::mode, kModeLines);
  WriteTable(&DebugMenuPageData::flags, kFlagLines);
  WriteTable(&DebugMenuPageData::selector, kSelectorLines);
  WriteTable(&DebugMenuPageData::spare, kSpareLines);
  WriteText(&DebugMenuPageData::root_title, "DEBUG MENU");
  WriteText(&DebugMenuPageData::mode_title, "MODE");
  WriteText(&DebugMenuPageData::flag_title, "FLAGS");
  WriteText(&DebugMenuPageData::level_title, "LEVELS");
  WriteText(&DebugMenuPageData::selector_title, "SELECTOR");
  WriteText(&DebugMenuPageData::spare_title, "RENDER FLAGS");
  // BuildLevelMenuTable formats level names with this string; its two spaces become the lead and
  // check mark places that LevelMenuHandler strips again.
  vdk::guest::WriteString(kDebugMenuPages.Field(&DebugMenuPageData::level_line_format).address(),
                          " %s ", 8);
  vdk::guest::WriteString(kDebugMenuPages.Field(&DebugMenuPageData::value_format).address(),
                          "%d", 8);
  // Set last, after all tables and texts have been written.
  kDebugMenu->tables_written = 1;
}

}  // namespace tavo::render::scene_driver::debug_menu
