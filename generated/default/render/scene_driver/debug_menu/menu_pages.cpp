// The debug menu's pages: the root menu with its switches, values and links, the mode, flag,
// level list, selector and spare pages, and their handlers (each refreshes its marks, then acts
// on the key).
#include <cstddef>
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/format.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_component_records.h"
#include "engine/scene/scene_records.h"
#include "render/core/core_records.h"
#include "render/scene_driver/debug_menu/debug_menu_api.h"
#include "render/scene_driver/debug_menu/debug_menu_internal.h"
#include "resource/level/level_records.h"

namespace tavo::render::scene_driver::debug_menu {
namespace {

// The engine state block's draw flags word (+0x60), whose bit value 4 the root page switches.
inline constexpr vdk::GuestPtr<vdk::be_u32> kEngineDrawFlags{
    engine::game::EngineStateFieldAddress(offsetof(engine::game::EngineStateBlock, engine_flags))};
// A mask, not a bit number: the value 4 is bit 2 of the word.
inline constexpr uint32_t kDrawFlagBit = 4;
// The object list is the engine's; a list that loops ends after this many nodes.
inline constexpr uint32_t kMaxListedObjects = 1u << 16;
// Size of the scratch buffers for a level line; the finished line is cut to kEntryTextBytes when
// it goes into the table.
inline constexpr uint32_t kLevelLineBytes = 64;

// Root keys.
enum RootKey : int32_t {
  // These values must match the keys in the root table's lines. Keys 6 and 17, the two value
  // lines, have no name here because the handler takes no action on them.
  kObjectFlagKey = 3,
  kDrawFlagKey = 4,
  kSwitch5Key = 5,
  kSwitch8Key = 8,
  kModePageKey = 9,
  kFlagPageKey = 10,
  kLevelPageKey = 11,
  kRestartKey = 12,
  kSelectorPageKey = 13,
  kSparePageKey = 16,
};
// The mode page: keys 18..21 are modes 2..5, key 22 mode 1.
inline constexpr int32_t kFirstModeKey = 18;
inline constexpr int32_t kAllModesKey = 22;
// The flag page: keys 23..25 are bits 0..2, key 26 all three.
inline constexpr int32_t kFirstFlagKey = 23;
inline constexpr int32_t kAllFlagsKey = 26;
// Bits 0, 1 and 2 together: 1 + 2 + 4.
inline constexpr uint8_t kAllFlagBits = 7;
// The selector page: keys 27..30 are choices 1..4.
inline constexpr int32_t kFirstSelectorKey = 27;
inline constexpr int32_t kSelectorChoices = 4;

uint32_t PageText(char (DebugMenuPageData::*field)[kPageTitleBytes]) {
  return kDebugMenuPages.Field(field).address();
}
template <size_t N>
uint32_t PageTable(DebugMenuEntry (DebugMenuPageData::*field)[N]) {
  return kDebugMenuPages.Field(field).address();
}

// The state record of each object of the engine's object list, in list order.
template <typename Visit>
void ForEachListedObject(Visit visit) {
  // The next link is read after the visit, so a visitor must leave the entry in place. Each entry
  // is expected to lead to a node whose owner is a game object, as neither is tested for 0.
  uint32_t entry = engine::objects::kStateNodeList->first;
  for (uint32_t n = 0; entry != 0 && n < kMaxListedObjects; ++n) {
    const auto& listed = vdk::guest::At<engine::objects::StateNodeEntry>(entry);
    const vdk::GuestPtr<engine::scene::SceneNode> node(listed.node);
    const vdk::GuestPtr<engine::objects::GameObject> object(node->owner);
    visit(engine::objects::component::StateRef(object->object_state));
    entry = listed.links.next;
  }
}

// Walks the whole list but keeps only the first visit's record. An empty list gives a default
// reference, which RootMenuHandler tests before it reads through it.
engine::objects::component::StateRef FirstListedObject() {
  engine::objects::component::StateRef first;
  bool found = false;
  ForEachListedObject([&](engine::objects::component::StateRef object) {
    if (!found) first = object;
    found = true;
  });
  return first;
}

}  // namespace

void OpenDebugRootMenu() {
  vdk::guest::Enter<"OpenDebugRootMenu">();
  // Must come before the page is opened, since the title and table addresses passed below point at
  // what this writes.
  WriteDebugMenuPages();
  OpenRootMenu(PageText(&DebugMenuPageData::root_title), PageTable(&DebugMenuPageData::root),
               kRootMenuHandler.kAddress);
  // One record describes both value items in turn, so all four fields are set again before the
  // second call. The value field holds the address of the menu global, not its current number.
  vdk::guest::StackLocal<DebugMenuValueSource> source;
  source->value = kDebugMenu.Field(&DebugMenuGlobals::root_value).address();
  source->step = 1;
  source->minimum = 1;
  source->maximum = 16;
  SetMenuValueItem(kRootValueItem, source.ptr());
  source->value = kDebugMenu.Field(&DebugMenuGlobals::sound_percent).address();
  source->step = 5;
  source->minimum = 0;
  source->maximum = 100;
  SetMenuValueItem(kSoundValueItem, source.ptr());
}

// The marks are set from the state found on entry and the key is acted on afterwards, so a switch
// flipped here shows its new mark only at the next call. A key without a case just refreshes the
// marks.
void RootMenuHandler(int32_t key) {
  vdk::guest::Enter(kRootMenuHandler);
  const engine::objects::component::StateRef first = FirstListedObject();
  SetEntryCheckMark(kObjectFlagKey, first && engine::objects::kGetStateByte597(first) != 0);
  // Reversed against the other switches: the line is checked while the bit is clear.
  SetEntryCheckMark(kDrawFlagKey, (*kEngineDrawFlags & kDrawFlagBit) == 0);
  SetEntryCheckMark(kSwitch5Key, kDebugMenu->root_switch5 != 0);
  SetEntryCheckMark(kSwitch8Key, kDebugMenu->root_switch8 != 0);
  switch (key) {
    case kObjectFlagKey:
      if (first) {
        // The new value is decided once, from the first object, and then passed to the setter for
        // every object visited. If the first reads 0, all are given 1, whatever they held before,
        // so a mixed list ends up uniform.
        const uint8_t value = engine::objects::kGetStateByte597(first) == 0 ? 1 : 0;
        ForEachListedObject([&](engine::objects::component::StateRef object) {
          engine::objects::kSetStateByte255(object, value);
        });
      }
      break;
    case kDrawFlagKey:
      *kEngineDrawFlags = *kEngineDrawFlags ^ kDrawFlagBit;
      break;
    case kSwitch5Key:
      kDebugMenu->root_switch5 = kDebugMenu->root_switch5 == 0 ? 1 : 0;
      break;
    case kSwitch8Key:
      // Keeps only the lowest bit, so 0 becomes 1 and 1 becomes 0.
      kDebugMenu->root_switch8 = (kDebugMenu->root_switch8 + 1) & 1;
      break;
    case kModePageKey:
      OpenSubMenu(PageText(&DebugMenuPageData::mode_title), PageTable(&DebugMenuPageData::mode),
                  kModeMenuHandler.kAddress);
      break;
    case kFlagPageKey:
      OpenSubMenu(PageText(&DebugMenuPageData::flag_title), PageTable(&DebugMenuPageData::flags),
                  kFlagMenuHandler.kAddress);
      break;
    case kLevelPageKey:
      // The level table is rebuilt from the current level names on each opening, and must be
      // complete before the page gets its address.
      BuildLevelMenuTable();
      OpenSubMenu(PageText(&DebugMenuPageData::level_title), LevelMenuEntries().address(),
                  kLevelMenuHandler.kAddress);
      break;
    case kRestartKey:
      // The restart key does nothing while the script pause flag is set.
      if (*engine::game::kScriptPauseFlag == 0) engine::game::kRestartRunningLevel();
      break;
    case kSelectorPageKey:
      OpenSubMenu(PageText(&DebugMenuPageData::selector_title),
                  PageTable(&DebugMenuPageData::selector), kSelectorMenuHandler.kAddress);
      break;
    case kSparePageKey:
      OpenSubMenu(PageText(&DebugMenuPageData::spare_title), PageTable(&DebugMenuPageData::spare),
                  kNullMenuHandler.kAddress);
      break;
    // The value lines, keys 6 and 17, end up here; their numbers are bound by SetMenuValueItem
    // when the menu opens.
    default:
      break;
  }
}
VDK_GUEST_FUNCTION(kRootMenuHandler, RootMenuHandler);

// Choosing the active mode again returns to mode 0, so at most one mode is active. As on the root
// page, the marks show the mode held before the key was handled.
void ModeMenuHandler(int32_t key) {
  vdk::guest::Enter(kModeMenuHandler);
  const uint8_t mode = kDebugMenu->mode;
  // Mode 1 checks all five lines; any other mode clears them first, so that the next step can
  // check a single one.
  for (int32_t k = kFirstModeKey; k <= kAllModesKey; ++k) SetEntryCheckMark(k, mode == 1);
  // Turns the mode back into its key: mode 2 gives 18 and mode 5 gives 21.
  if (mode >= 2 && mode <= 5) SetEntryCheckMark(mode + 16, 1);
  if (key >= kFirstModeKey && key < kAllModesKey) {
    // The reverse mapping: key 19 gives mode 3, or 0 if mode 3 was already active.
    const auto chosen = static_cast<uint8_t>(key - 16);
    kDebugMenu->mode = mode == chosen ? 0 : chosen;
  } else if (key == kAllModesKey) {
    kDebugMenu->mode = mode == 1 ? 0 : 1;
  }
}
VDK_GUEST_FUNCTION(kModeMenuHandler, ModeMenuHandler);

// Unlike the modes, the three bits are independent, and the last line sets or clears them
// together.
void FlagMenuHandler(int32_t key) {
  vdk::guest::Enter(kFlagMenuHandler);
  const uint8_t bits = kDebugMenu->flag_bits;
  for (int32_t bit = 0; bit < 3; ++bit) SetEntryCheckMark(kFirstFlagKey + bit, (bits >> bit) & 1);
  SetEntryCheckMark(kAllFlagsKey, (bits & kAllFlagBits) == kAllFlagBits);
  if (key >= kFirstFlagKey && key < kAllFlagsKey) {
    // Flips one bit and keeps the others: with bits 5, key 24 flips bit 1 and gives 7.
    kDebugMenu->flag_bits = bits ^ static_cast<uint8_t>(1u << (key - kFirstFlagKey));
  } else if (key == kAllFlagsKey) {
    // Clears only when all three bits are set; a partial set such as 5 is first filled up to 7.
    kDebugMenu->flag_bits = (bits & kAllFlagBits) == kAllFlagBits ? 0 : kAllFlagBits;
  }
}
VDK_GUEST_FUNCTION(kFlagMenuHandler, FlagMenuHandler);

// Works like the mode page with choices 1 to 4, but no choice checks every line: a stored value
// outside that range leaves the page without marks.
void SelectorMenuHandler(int32_t key) {
  vdk::guest::Enter(kSelectorMenuHandler);
  const uint8_t selector = kDebugMenu->selector;
  for (int32_t k = 0; k < kSelectorChoices; ++k) SetEntryCheckMark(kFirstSelectorKey + k, 0);
  // Choice 1 belongs to key 27, hence the offset of 26, used in reverse below.
  if (selector >= 1 && selector <= kSelectorChoices) SetEntryCheckMark(26 + selector, 1);
  if (key >= kFirstSelectorKey && key < kFirstSelectorKey + kSelectorChoices) {
    const auto chosen = static_cast<uint8_t>(key - 26);
    kDebugMenu->selector = selector == chosen ? 0 : chosen;
  }
}
VDK_GUEST_FUNCTION(kSelectorMenuHandler, SelectorMenuHandler);

// Gives the spare page a handler to pass on opening; it ignores the key, so choosing a line there
// changes no state through it.
void NullMenuHandler(int32_t) { vdk::guest::Enter(kNullMenuHandler); }
VDK_GUEST_FUNCTION(kNullMenuHandler, NullMenuHandler);

// The level is the one the cursor's line names (the key only says that a line was chosen).
void LevelMenuHandler(int32_t key) {
  vdk::guest::Enter(kLevelMenuHandler);
  // Level keys start at 1, so 0 means that no line was chosen.
  if (key == 0) return;
  const int32_t cursor = kDebugMenu->cursor;
  const EntryPtr table = LevelMenuEntries();
  // The cursor is a stored index and is checked against the table's entry count before it is used
  // to address an entry.
  if (cursor < 0 || cursor >= MenuEntryCount(table.address())) return;
  const std::string line = vdk::guest::ReadString(
      (table + cursor).Field(&DebugMenuEntry::text).address(), kEntryTextBytes - 1);
  // Two characters are the marks, so a shorter line holds no level name.
  if (line.size() < 3) return;
  kDebugMenu->root_switch8 = 0;
  kDebugMenu->level_switch = 0;
  kDebugMenu->flag_bits = 0;
  vdk::guest::StackLocal<char[kEntryTextBytes]> name;
  // Drops the first and last character whatever marks they hold at the moment: a 7 character line
  // yields a 5 character name.
  vdk::guest::WriteString(name.address(), line.substr(1, line.size() - 2), kEntryTextBytes);
  engine::game::kGoToNextLevel(name.address(), 1);
}
VDK_GUEST_FUNCTION(kLevelMenuHandler, LevelMenuHandler);

// The word lies past the context's state, in the word the start-up allocates beyond it and
// leaves 0; before the renderer has started there is no context and the marks show clear.
void RefreshRenderFlagMarks() {
  vdk::guest::Enter<"RefreshRenderFlagMarks">();
  const vdk::GuestPtr<core::RenderContext> context = *core::kRenderContextPointer;
  const uint32_t word = context ? uint32_t{context->flag_marks_end} : 0;
  for (int32_t bit = 0; bit < kRenderFlagMarkCount; ++bit) {
    // Bit 0 goes to the line with key kRenderFlagMarkKey, and each higher bit to the next key.
    SetEntryCheckMark(kRenderFlagMarkKey + bit, (word >> bit) & 1);
  }
}

// A name fills the line only as far as it fits: the lead mark, at most 29 characters and the
// check mark, so that every line keeps both marks within its 31 characters.
void BuildLevelMenuTable() {
  vdk::guest::Enter<"BuildLevelMenuTable">();
  const EntryPtr table = LevelMenuEntries();
  uint32_t count = *resource::level::kLevelNameCount;
  // Caps the list so that the end entry written at index count still has its place behind the
  // lines.
  if (count > kMaxLevelLines) count = kMaxLevelLines;
  vdk::guest::StackLocal<char[kLevelLineBytes]> name;
  vdk::guest::StackLocal<char[kLevelLineBytes]> line;
  for (uint32_t i = 0; i < count; ++i) {
    const std::string level = vdk::guest::ReadString(
        resource::level::kLevelNameList + resource::level::kLevelNameBytes * i,
        resource::level::kLevelNameBytes);
    vdk::guest::WriteString(name.address(), level, kEntryTextBytes - 2);
    vdk::crt::Snprintf(line.address(), kLevelLineBytes - 1,
                       kDebugMenuPages.Field(&DebugMenuPageData::level_line_format).address(),
                       {name.address()});
    vdk::guest::WriteString((table + i).Field(&DebugMenuEntry::text).address(),
                            vdk::guest::ReadString(line.address(), kLevelLineBytes - 1),
                            kEntryTextBytes);
    // Counting from 1 keeps key 0 free for "nothing chosen" in LevelMenuHandler.
    table[i].key = i + 1;
  }
  // With no level names this is the first entry, and the table is simply empty.
  table[count].text[0] = '\0';
  table[count].key = kEndKey;
}

void EmptyDebugRoutine() { vdk::guest::Enter<"EmptyDebugRoutine">(); }

// Reads the word 4 bytes into the record; the record address is not checked for 0.
uint32_t GetMenuRecordSecondWord(uint32_t record) {
  vdk::guest::Enter<"GetMenuRecordSecondWord">();
  return vdk::guest::At<vdk::be_u32>(record + 4);
}

}  // namespace tavo::render::scene_driver::debug_menu
