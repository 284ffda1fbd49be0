// The front end's menu input: controls 42 to 57 pressed through the input layer's control table
// on planted pages, as one table of (page, menu mode, control, the state words after), with the
// slide gate, the message page, the confirm box and the save-error gate; then the cursor moves,
// the page ring and the saved-game lists.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/input/input_system.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "frontend/menus/menus_api.h"
#include "sound/api/play_api.h"
#include "support/guest_test.h"

namespace {

namespace menus = tavo::frontend::menus;

// The page state block (front-end pages) and its words.
constexpr uint32_t kPageState = 0x82B66000;
// The state words lie at fixed offsets from one base, and the tests plant and read them directly.
// A slot here is an index into the page records, so slot 0 is a real page and cannot stand for
// "none".
constexpr uint32_t kCurrentSlot = kPageState + 0;
// PushPage, PopPage and the ring steps write the page they ask for here and leave kCurrentSlot
// alone. A test that wants the page change finished has to plant kCurrentSlot itself.
constexpr uint32_t kNextSlot = kPageState + 4;
constexpr uint32_t kSelected = kPageState + 8;
// Values used below: 0 takes ordinary input, 2 and 3 are slides, 7 is the confirm box and 8 the
// message page. A granted page change leaves 2 here.
constexpr uint32_t kMenuMode = kPageState + 12;
// Control 48, the step back, leaves 1 here; control 49, the step forward, leaves 0.
constexpr uint32_t kSlideDirection = kPageState + 16;
// Five words, at +20 to +36. The depth word follows directly at +40, so an entry 5 would land on
// it.
constexpr uint32_t kPageStack = kPageState + 20;
// The index of the top entry, not a count: 0xFFFFFFFF is an empty stack, 0 holds one page and 4 is
// full.
constexpr uint32_t kStackDepth = kPageState + 40;
constexpr uint32_t kRingCount = kPageState + 44;
// A second name for the same word, used where a test plants counts that do not fit the pages.
constexpr uint32_t kRingPageCount = kRingCount;
constexpr uint32_t kPrompt6 = kPageState + 48;
constexpr uint32_t kConfirmText = kPageState + 52;
constexpr uint32_t kMessageText = kPageState + 56;
constexpr uint32_t kNoticeLine = 0x82875F18;
// The 21 words planted from kSlotWordValues fill +76 to +159, right up to kNameEntrySaved at +160.
constexpr uint32_t kSlotWords = kPageState + 76;  // the page-slot words, in the build's order
constexpr uint32_t kNameEntrySaved = kPageState + 160;
constexpr uint32_t kUiEnabled = 0x82875F2C;  // the front-end screen flag
constexpr uint32_t kFrontEndMode = 0x82875F48;
// How many world pages the ring may stop on, counted from slot 0: with 2, slots 0 and 1 are open
// and 2 to 8 are skipped.
constexpr uint32_t kUnlockedRingPages = 0x82836F64;
constexpr uint32_t kPrompt1 = 0x8287612C;
// Prompt slots 2 to 5 as consecutive words, so slot 3 is at +4 and slot 4 at +8. Slot 1 is not
// next to them: kScriptProgressFlag lies between.
constexpr uint32_t kPrompts2To5 = 0x82876134;
constexpr uint32_t kScriptProgressFlag = 0x82876130;
// The page records: 592 bytes each.
constexpr uint32_t kPages = 0x82B8A000;
constexpr uint32_t kPageBytes = 592;
constexpr uint32_t kPageId = 4;
// One byte per row. Ten rows fill 558 to 567, and a row 10 would already read the first option
// byte at 568.
constexpr uint32_t kRowDisabled = 558;
constexpr uint32_t kOptionBytes = 568;
constexpr uint32_t kVisibleRows = 580;
constexpr uint32_t kItemCount = 584;
// The item shown on the top row. The item under the cursor is this plus kSelected, so first 5 with
// row 3 is item 8.
constexpr uint32_t kFirstVisible = 588;
// The name-entry keyboard (UI pages block).
constexpr uint32_t kKeyColumn = 0x82B6C000 + 16;
constexpr uint32_t kKeyRow = 0x82B6C000 + 20;
constexpr uint32_t kKeyColumns = 0x82B6C000 + 24;
constexpr uint32_t kKeyRows = 0x82B6C000 + 28;
// The highlight pulse's enable word and the confirm box's choice (UI toolkit block).
constexpr uint32_t kPulseEnabled = 0x82B6B000 + 16;
// 0 is the no answer and 1 is yes.
constexpr uint32_t kConfirmChoice = 0x82B6B000 + 20;
// The storage state: the pending save error bits.
constexpr uint32_t kSaveErrorBits = 0x82B69000 + 24;
// The menu navigation block: the picture and text-set indices.
constexpr uint32_t kPictureIndex = 0x82B67000 + 0x20;
constexpr uint32_t kTextSetIndex = 0x82B67000 + 0x24;
// The input block's control table: count at +5820, records (28 bytes, state at +16) at +5824.
constexpr uint32_t kInputBlock = 0x82C8C7A0;
// The test's own address for the records, which SetUp plants at +5824. Sixty records of 28 bytes
// end at 0x82CC0690, short of the directory at 0x82CC1000.
constexpr uint32_t kControls = 0x82CC0000;
constexpr uint32_t kControlBytes = 28;
constexpr uint32_t kControlCount = 60;
// The text store, planted so that front-end entry k reads "entry k".
constexpr uint32_t kLanguage = 0x82C07D58;
constexpr uint32_t kTextStore = 0x82BCE1A0;
constexpr uint32_t kFrontEndIds = 0x82B58100;
constexpr uint32_t kDirectory = 0x82CC1000;
constexpr uint32_t kTextArray = 0x82CC1100;
constexpr uint32_t kTexts = 0x82CC2000;
// Room for the longest planted text: "entry 199" takes nine characters and its terminator.
constexpr uint32_t kTextBytes = 16;
constexpr uint32_t kEntries = 200;
constexpr uint32_t kLevelName = 0x82CC8000;
// A byte holding how many items are open, counted from the first: with 2, items 0 and 1 can be
// chosen and item 2 is locked.
constexpr uint32_t kUnlockedListItems = 0x8288661E;
// The first special level's name word (menu navigation block) and the first level's name word
// (page state block), with a text for the latter.
constexpr uint32_t kSpecialLevelA = 0x82B67000 + 0x50;
constexpr uint32_t kFirstLevelName = kPageState + 180;
constexpr uint32_t kFirstLevelText = 0x82CC8100;

// The slots of the page roles after the build, in the order of the page-slot words.
constexpr uint32_t kUnlockablesSlot = 9;
constexpr uint32_t kTopMenuSlot = 10;
constexpr uint32_t kOptionsSlot = 11;
constexpr uint32_t kSaveListSlot = 12;
constexpr uint32_t kNameEntrySlot = 13;
constexpr uint32_t kControllerOptionsSlot = 16;
constexpr uint32_t kVolumeSlot = 17;
constexpr uint32_t kUnlockListSlot = 19;
constexpr uint32_t kPictureSlot = 21;
constexpr uint32_t kTextSetSlot = 25;
constexpr uint32_t kPauseMenuSlot = 27;
// Slot 13 stands here twice because two of the words name the same page, and no word names slot
// 26. The position in the list is the word's index, so an entry may not be dropped or reordered.
constexpr uint32_t kSlotWordValues[] = {9,  10, 11, 12, 13, 13, 14, 15, 16, 17, 18,
                                        19, 20, 21, 22, 23, 24, 25, 27, 28, 29};

// Visible is the number of rows on screen and items the length of the whole list. They differ for
// slot 19, which shows 4 of 9 and therefore scrolls.
struct PageShape {
  uint32_t slot, id, visible, items;
};
// Page ids and row counts of the built pages.
constexpr PageShape kShapes[] = {
    {9, 10, 3, 3},  {10, 3, 6, 6},  {11, 4, 5, 5},  {12, 1, 0, 0},  {13, 0, 0, 0},
    {14, 5, 0, 0},  {15, 7, 3, 3},  {16, 6, 3, 3},  {17, 8, 4, 4},  {18, 9, 0, 0},
    {19, 11, 4, 9}, {20, 12, 0, 0}, {21, 13, 0, 0}, {22, 14, 0, 0}, {23, 15, 0, 0},
    {24, 24, 0, 0}, {25, 25, 0, 0}, {27, 16, 7, 7}, {28, 17, 0, 0}, {29, 27, 0, 0},
};

// Address of a field in a page's record, with no range check on the slot. PageField(10, 4) is
// 0x82B8A000 + 5920 + 4, or 0x82B8B724.
uint32_t PageField(uint32_t slot, uint32_t offset) { return kPages + slot * kPageBytes + offset; }
// Address of the text planted for an entry. The checks compare the message and confirm words with
// this address and do not read the string.
uint32_t EntryText(uint32_t entry) { return kTexts + entry * kTextBytes; }

// The shared fixture: a front end with its pages built, its stack empty and all nine worlds
// unlocked. The planting and reading helpers are made public because the lambdas of the control
// table use them from outside the class.
class MenuNavigationTest : public GuestTest {
 public:
  using GuestTest::PlantU32;
  using GuestTest::ReadU32;
  using GuestTest::PlantU8;
  using GuestTest::ReadU8;
  using GuestTest::PlantString;
  // The names passed to the level change, in call order. It is public because a check lambda reads
  // it.
  std::vector<std::string> levels_;

 protected:
  // Doubles replace the sound, the clock, the current level name, the level change and the volume
  // setters, so a press shows up in guest words, levels_ and volumes_. Words not planted here or
  // in a test are expected to read zero, as kSelected does in many cases.
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    RegisterDouble(tavo::sound::api::kPlaySoundEvent,
                   [](uint32_t, int32_t, int32_t, uint32_t, uint32_t, uint32_t) {
                     return int32_t{1};
                   });
    // Returns the address of the string "level". A test makes a special level the current one by
    // giving its name word this address or another string with the same text.
    RegisterDouble(tavo::engine::game::kGetCurrentLevelName, [] { return kLevelName; });
    RegisterDouble(tavo::engine::game::kGetTimeMilliseconds, [] { return uint32_t{5000}; });
    // A zero name address is recorded as "(no name)" and not read, so a level change without a
    // name still shows up in levels_.
    RegisterDouble(tavo::engine::game::kGoToNextLevel,
                   [this](uint32_t name, uint32_t) {
                     levels_.push_back(name == 0 ? "(no name)" : ReadString(name, 32));
                   });
    for (const auto setter : {tavo::engine::game::kSetMovieAndSoundVolume.kAddress,
                              tavo::engine::game::kSetVolumeSettingA.kAddress,
                              tavo::engine::game::kSetVolumeSettingB.kAddress,
                              tavo::engine::game::kSetVolumeSettingC.kAddress,
                              tavo::engine::game::kSetVolumeSettingD.kAddress}) {
      // The five setters share this recorder, so volumes_ shows the values and their order but not
      // which setter received them.
      RegisterDouble<void(int32_t)>(setter, [this](int32_t volume) { volumes_.push_back(volume); });
    }
    PlantString(kLevelName, "level");
    PlantTexts();
    PlantPages();
    PlantU32(kInputBlock + 5820, kControlCount);
    PlantU32(kInputBlock + 5824, kControls);
  }

  void PlantTexts() {
    // Language 0 goes with the first word of the directory, the one planted below. Another
    // language would need its own directory word.
    PlantU8(kLanguage, 0);
    PlantU32(kTextStore + 12, kDirectory);
    PlantU32(kDirectory, kTextArray);
    for (uint32_t k = 0; k < kEntries; ++k) {
      // Ids and text indices are the same number, so front-end entry k resolves to EntryText(k)
      // and a check can name the entry directly.
      PlantU32(kFrontEndIds + 4 * k, k);
      PlantU32(kTextArray + 4 * k, EntryText(k));
      PlantString(EntryText(k), "entry " + std::to_string(k));
    }
  }

  // The pages as the build leaves them (the world pages 0..8 with id 2 and no rows).
  void PlantPages() {
    for (uint32_t i = 0; i < std::size(kSlotWordValues); ++i) {
      PlantU32(kSlotWords + 4 * i, kSlotWordValues[i]);
    }
    for (uint32_t slot = 0; slot < 9; ++slot) PlantU32(PageField(slot, kPageId), 2);
    for (const PageShape& shape : kShapes) {
      PlantU32(PageField(shape.slot, kPageId), shape.id);
      PlantU32(PageField(shape.slot, kVisibleRows), shape.visible);
      PlantU32(PageField(shape.slot, kItemCount), shape.items);
    }
    // The ring has 11 stops: the nine world pages in slots 0 to 8, then slot 9 and slot 10. With
    // nine unlocked pages none of them is skipped.
    PlantU32(kRingCount, 11);
    PlantU32(kUnlockedRingPages, 9);
    PlantU32(kStackDepth, 0xFFFFFFFF);
    // A value no page has. It shows that a press requested nothing, which a zero could not,
    // because slot 0 is the first world page.
    PlantU32(kNextSlot, 0xEE);
    PlantU32(kUiEnabled, 1);
    // This flag and the next are set so that the row rules they drive leave their rows enabled.
    // Tests that want a locked row or the revisit question clear them.
    PlantU32(kNoticeLine, 1);
    PlantU32(kScriptProgressFlag, 1);
  }

  // Writes 1 into the state word at +16 of the control's record. Nothing in the fixture takes it
  // back, so a test that dispatches more than once releases the old control before it presses the
  // next.
  void Press(uint32_t control) { PlantU32(kControls + control * kControlBytes + 16, 1); }
  void Release(uint32_t control) { PlantU32(kControls + control * kControlBytes + 16, 2); }

  // The volumes handed to the setters, in call order.
  std::vector<int32_t> volumes_;
};

// ---- Controls 42 to 57 as one table ----------------------------------------------------------

struct ControlCase {
  // Printed through SCOPED_TRACE, since the generated test name carries just an index.
  const char* what;
  uint32_t slot;     // the current page
  uint32_t mode;     // MenuMode before
  uint32_t control;  // pressed (0: none)
  // Runs after the slot and the mode are planted and before the press, so it can add to that state
  // or replace it. It may be null, and so may check.
  std::function<void(MenuNavigationTest&)> before;
  uint32_t mode_after;
  uint32_t next_slot_after;  // 0xEE: no page change requested
  // 1 while the front end stays open, 0 once the press has closed it.
  uint32_t ui_enabled_after;
  std::function<void(MenuNavigationTest&)> check;
};

// The parameter is an index into ControlCases(), and the test body fetches the case by reference.
class MenuControlTableTest : public MenuNavigationTest,
                             public ::testing::WithParamInterface<size_t> {};

// The list is a function-local static, built on the first call, so it is ready whenever the
// suite's instantiation asks for its size. The lambdas capture nothing and reach the running test
// through their argument.
const std::vector<ControlCase>& ControlCases() {
  static const std::vector<ControlCase> cases = {
      {"42 closes the front end from the top menu", kTopMenuSlot, 0, 42, nullptr, 0, 0xEE, 0,
       nullptr},
      {"55 closes it too", kTopMenuSlot, 0, 55, nullptr, 0, 0xEE, 0, nullptr},
      {"42 keeps the pause menu open", kPauseMenuSlot, 0, 42,
       [](MenuNavigationTest& t) { t.PlantU32(kFrontEndMode, 1); }, 0, 0xEE, 1, nullptr},
      {"42 keeps it open while prompt slot 1 is set", kTopMenuSlot, 0, 42,
       [](MenuNavigationTest& t) { t.PlantU32(kPrompt1, 1); }, 0, 0xEE, 1, nullptr},
      {"57 shows the help message page", kTopMenuSlot, 0, 57, nullptr, 8, 0xEE, 1,
       [](MenuNavigationTest& t) { EXPECT_EQ(t.ReadU32(kMessageText), EntryText(89)); }},
      {"50 jumps to the unlockables menu", kTopMenuSlot, 0, 50, nullptr, 2, kUnlockablesSlot, 1,
       [](MenuNavigationTest& t) { EXPECT_EQ(t.ReadU32(kStackDepth), 0xFFFFFFFFu); }},
      {"50 does nothing off the leaderboard while prompt slot 4 is set", kTopMenuSlot, 0, 50,
       [](MenuNavigationTest& t) { t.PlantU32(kPrompts2To5 + 8, 1); }, 0, 0xEE, 1, nullptr},
      {"51 jumps to the top menu", kOptionsSlot, 0, 51, nullptr, 2, kTopMenuSlot, 1, nullptr},
      {"46 on the keyboard's first column selects its last", kNameEntrySlot, 0, 46,
       [](MenuNavigationTest& t) {
         // Ten columns are numbered 0 to 9, so a step left from 0 has to give 9 and not an
         // unsigned wrap to 0xFFFFFFFF.
         t.PlantU32(kKeyColumns, 10);
         t.PlantU32(kKeyRows, 5);
         t.PlantU32(kKeyColumn, 0);
       },
       0, 0xEE, 1, [](MenuNavigationTest& t) { EXPECT_EQ(t.ReadU32(kKeyColumn), 9u); }},
      {"47 on the keyboard's last column selects its first", kNameEntrySlot, 0, 47,
       [](MenuNavigationTest& t) {
         // The step right goes from 9 to 10, which equals the column count and becomes 0. The row
         // count plays no part, so it is not planted.
         t.PlantU32(kKeyColumns, 10);
         t.PlantU32(kKeyColumn, 9);
       },
       0, 0xEE, 1, [](MenuNavigationTest& t) { EXPECT_EQ(t.ReadU32(kKeyColumn), 0u); }},
      {"46 on the controller options sets the row's option byte to 1", kControllerOptionsSlot, 0,
       46, [](MenuNavigationTest& t) { t.PlantU32(kSelected, 1); }, 0, 0xEE, 1,
       [](MenuNavigationTest& t) { EXPECT_EQ(t.ReadU8(PageField(kControllerOptionsSlot, kOptionBytes + 1)), 1u); }},
      {"48 from world page 0 goes to the top menu", 0, 0, 48, nullptr, 2, kTopMenuSlot, 1,
       [](MenuNavigationTest& t) { EXPECT_EQ(t.ReadU32(kSlideDirection), 1u); }},
      {"49 from the top menu goes to world page 0", kTopMenuSlot, 0, 49, nullptr, 2, 0, 1,
       [](MenuNavigationTest& t) { EXPECT_EQ(t.ReadU32(kSlideDirection), 0u); }},
      {"48 on the picture page from picture 0 shows picture 22", kPictureSlot, 0, 48,
       [](MenuNavigationTest& t) {
         t.PlantU32(kPrompts2To5 + 4, 1);  // prompt slot 3: no ring move
         t.PlantU32(kPictureIndex, 0);
       },
       0, 0xEE, 1, [](MenuNavigationTest& t) { EXPECT_EQ(t.ReadU32(kPictureIndex), 22u); }},
      {"49 on the picture page from picture 22 shows picture 0", kPictureSlot, 0, 49,
       [](MenuNavigationTest& t) {
         // Control 49 also steps the page ring. Prompt slot 2 holds that step back, as slot 3 does
         // for control 48, so the picture changes without a page request.
         t.PlantU32(kPrompts2To5, 1);  // prompt slot 2
         t.PlantU32(kPictureIndex, 22);
       },
       0, 0xEE, 1, [](MenuNavigationTest& t) { EXPECT_EQ(t.ReadU32(kPictureIndex), 0u); }},
      {"49 on the text sets stays at set 1", kTextSetSlot, 0, 49,
       [](MenuNavigationTest& t) {
         // The two text sets, 0 and 1, stop at their ends, while the 23 pictures wrap round. The
         // prompt again keeps the ring still so that the index is the one thing the press could
         // move.
         t.PlantU32(kPrompts2To5, 1);
         t.PlantU32(kTextSetIndex, 1);
       },
       0, 0xEE, 1, [](MenuNavigationTest& t) { EXPECT_EQ(t.ReadU32(kTextSetIndex), 1u); }},
      {"48 on the text sets stays at set 0", kTextSetSlot, 0, 48,
       [](MenuNavigationTest& t) {
         t.PlantU32(kPrompts2To5 + 4, 1);
         t.PlantU32(kTextSetIndex, 0);
       },
       0, 0xEE, 1, [](MenuNavigationTest& t) { EXPECT_EQ(t.ReadU32(kTextSetIndex), 0u); }},
      {"44 on the first row wraps to the last", kTopMenuSlot, 0, 44, nullptr, 0, 0xEE, 1,
       [](MenuNavigationTest& t) { EXPECT_EQ(t.ReadU32(kSelected), 5u); }},
      {"45 moves down a row", kTopMenuSlot, 0, 45, nullptr, 0, 0xEE, 1,
       [](MenuNavigationTest& t) { EXPECT_EQ(t.ReadU32(kSelected), 1u); }},
      {"43 on the top menu's options row pushes the options page", kTopMenuSlot, 0, 43,
       [](MenuNavigationTest& t) { t.PlantU32(kSelected, 1); }, 2, kOptionsSlot, 1,
       [](MenuNavigationTest& t) {
         // From an empty stack the depth goes from 0xFFFFFFFF to 0, and entry 0 holds the page
         // being left, not the page being opened.
         EXPECT_EQ(t.ReadU32(kStackDepth), 0u);
         EXPECT_EQ(t.ReadU32(kPageStack), kTopMenuSlot);
         // Opening the page by a push sets prompt slot 2, the word that holds back control 49's
         // ring step in the cases above.
         EXPECT_EQ(t.ReadU32(kPrompts2To5), 1u);
       }},
      {"43 on the top menu's first row in a level closes the front end", kTopMenuSlot, 0, 43,
       nullptr, 0, 0xEE, 0, nullptr},
      {"43 on an earlier world page asks to play it", 0, 0, 43,
       [](MenuNavigationTest& t) { t.PlantU32(kScriptProgressFlag, 0); }, 7, 0xEE, 1,
       [](MenuNavigationTest& t) { EXPECT_EQ(t.ReadU32(kConfirmText), EntryText(85)); }},
      {"43 on the furthest world page without a revisit does nothing", 8, 0, 43,
       [](MenuNavigationTest& t) { t.PlantU32(kScriptProgressFlag, 0); }, 0, 0xEE, 1, nullptr},
      {"43 on a locked row of the unlock list does nothing", kUnlockListSlot, 0, 43,
       [](MenuNavigationTest& t) { t.PlantU8(kUnlockedListItems, 2); t.PlantU32(kSelected, 2); },
       0, 0xEE, 1, nullptr},
      {"43 on an open row of the unlock list asks first", kUnlockListSlot, 0, 43,
       [](MenuNavigationTest& t) { t.PlantU8(kUnlockedListItems, 2); t.PlantU32(kSelected, 1); },
       7, 0xEE, 1,
       [](MenuNavigationTest& t) { EXPECT_EQ(t.ReadU32(kConfirmText), EntryText(81)); }},
      {"43 on the options' last row elsewhere asks first", kOptionsSlot, 0, 43,
       [](MenuNavigationTest& t) { t.PlantU32(kSelected, 4); }, 7, 0xEE, 1,
       [](MenuNavigationTest& t) {
         // Entry 87 is also the question of the top menu's quit row, so the text does not tell
         // which row asked. This case checks the reason word as well.
         EXPECT_EQ(t.ReadU32(kConfirmText), EntryText(87));
         EXPECT_EQ(t.ReadU32(kPageState + 60), 1u);  // ConfirmReason
       }},
      {"43 on the options' last row in the first special level starts a new game", kOptionsSlot,
       0, 43,
       [](MenuNavigationTest& t) {
         // The options page has five rows, so row 4 is its last.
         t.PlantU32(kSelected, 4);
         t.PlantU32(kSpecialLevelA, kLevelName);  // the current level is that level
         t.PlantString(kFirstLevelText, "first");
         t.PlantU32(kFirstLevelName, kFirstLevelText);
         // Any value other than 1 would do here; 7 makes the reset to 1 visible.
         t.PlantU32(kUnlockedRingPages, 7);
       },
       0, 0xEE, 0,
       [](MenuNavigationTest& t) {
         // The new game starts at once: a single level change with the planted name, the unlocked
         // worlds back from 7 to 1, and no reason word, since no question was asked.
         EXPECT_EQ(t.levels_, (std::vector<std::string>{"first"}));
         EXPECT_EQ(t.ReadU32(kUnlockedRingPages), 1u);
         EXPECT_EQ(t.ReadU32(kPageState + 60), 0u);  // ConfirmReason
       }},
      {"43 there without a first level's name keeps the progress and the front end",
       kOptionsSlot, 0, 43,
       [](MenuNavigationTest& t) {
         t.PlantU32(kSelected, 4);
         t.PlantU32(kSpecialLevelA, kLevelName);
         // The first level's name word is left unplanted. The progress has to survive, so this
         // case fails if the count is reset before the name is known to exist.
         t.PlantU32(kUnlockedRingPages, 7);
       },
       0, 0xEE, 1,
       [](MenuNavigationTest& t) {
         EXPECT_TRUE(t.levels_.empty());
         EXPECT_EQ(t.ReadU32(kUnlockedRingPages), 7u);
       }},
      {"43 on the top menu's quit row asks first", kTopMenuSlot, 0, 43,
       [](MenuNavigationTest& t) { t.PlantU32(kSelected, 5); }, 7, 0xEE, 1,
       [](MenuNavigationTest& t) {
         EXPECT_EQ(t.ReadU32(kConfirmText), EntryText(87));
         // The box opens on the no answer, so a second accept straight away does not confirm.
         EXPECT_EQ(t.ReadU32(kConfirmChoice), 0u);
       }},
      {"54 pops back to the page under the current one", kOptionsSlot, 0, 54,
       [](MenuNavigationTest& t) {
         // Depth 0 means one stored page. The pop requests it and leaves the stack empty at
         // 0xFFFFFFFF.
         t.PlantU32(kStackDepth, 0);
         t.PlantU32(kPageStack, kTopMenuSlot);
       },
       2, kTopMenuSlot, 1, [](MenuNavigationTest& t) { EXPECT_EQ(t.ReadU32(kStackDepth), 0xFFFFFFFFu); }},
      {"54 on the volume page asks whether to keep the levels", kVolumeSlot, 0, 54, nullptr, 7,
       0xEE, 1, [](MenuNavigationTest& t) { EXPECT_EQ(t.ReadU32(kConfirmText), EntryText(115)); }},
      {"54 with an empty stack closes the front end", kTopMenuSlot, 0, 54, nullptr, 0, 0xEE, 0,
       nullptr},
      {"52 does nothing", kTopMenuSlot, 0, 52, nullptr, 0, 0xEE, 1,
       [](MenuNavigationTest& t) { EXPECT_EQ(t.ReadU32(kSelected), 0u); }},
      {"53 off the leaderboard does nothing", kTopMenuSlot, 0, 53, nullptr, 0, 0xEE, 1, nullptr},
      {"a slide takes no accept", kTopMenuSlot, 3, 43,
       [](MenuNavigationTest& t) { t.PlantU32(kSelected, 1); }, 3, 0xEE, 1, nullptr},
      {"a slide takes no cursor move", kTopMenuSlot, 2, 45, nullptr, 2, 0xEE, 1,
       [](MenuNavigationTest& t) { EXPECT_EQ(t.ReadU32(kSelected), 0u); }},
      {"a slide takes the ring control", kTopMenuSlot, 3, 49, nullptr, 2, 0, 1, nullptr},
      {"the message page ends with 43", kTopMenuSlot, 8, 43, nullptr, 0, 0xEE, 1, nullptr},
      {"the message page ends with 54", kTopMenuSlot, 8, 54, nullptr, 0, 0xEE, 1, nullptr},
      {"the message page stays on 45", kTopMenuSlot, 8, 45, nullptr, 8, 0xEE, 1,
       [](MenuNavigationTest& t) { EXPECT_EQ(t.ReadU32(kSelected), 0u); }},
      {"the confirm box cancels with 54", kPauseMenuSlot, 7, 54,
       [](MenuNavigationTest& t) { t.PlantU32(kNameEntrySaved, 1); }, 0, 0xEE, 1,
       [](MenuNavigationTest& t) { EXPECT_EQ(t.ReadU32(kNameEntrySaved), 0u); }},
      {"the confirm box toggles with 46", kTopMenuSlot, 7, 46, nullptr, 7, 0xEE, 1,
       [](MenuNavigationTest& t) { EXPECT_EQ(t.ReadU32(kConfirmChoice), 1u); }},
      {"the confirm box's no answer clears the saved flag", kTopMenuSlot, 7, 43,
       [](MenuNavigationTest& t) {
         // The choice word is not planted, so it reads 0, the no answer. Row 5 is the quit row,
         // and the front end must still be open afterwards.
         t.PlantU32(kNameEntrySaved, 1);
         t.PlantU32(kSelected, 5);
       },
       0, 0xEE, 1, [](MenuNavigationTest& t) { EXPECT_EQ(t.ReadU32(kNameEntrySaved), 0u); }},
      {"the confirm box takes no cursor move", kTopMenuSlot, 7, 45, nullptr, 7, 0xEE, 1,
       [](MenuNavigationTest& t) { EXPECT_EQ(t.ReadU32(kSelected), 0u); }},
      {"a pending save error blocks the accept and stops the pulse", kTopMenuSlot, 0, 43,
       [](MenuNavigationTest& t) {
         // Row 1 would otherwise push the options page, giving mode 2 and slot 11. The pulse
         // starts at 1 so that the 0 afterwards proves it was cleared.
         t.PlantU32(kSaveErrorBits, 4);
         t.PlantU32(kSelected, 1);
         t.PlantU32(kPulseEnabled, 1);
       },
       0, 0xEE, 1, [](MenuNavigationTest& t) { EXPECT_EQ(t.ReadU32(kPulseEnabled), 0u); }},
      {"without a save error the pulse runs", kTopMenuSlot, 0, 0, nullptr, 0, 0xEE, 1,
       [](MenuNavigationTest& t) { EXPECT_EQ(t.ReadU32(kPulseEnabled), 1u); }},
  };
  return cases;
}

// Plants the page and mode, lets the case adjust them, presses at most one control and dispatches
// once. The three state words are compared for every case, and check adds what is particular to
// one.
TEST_P(MenuControlTableTest, OnePressGivesTheStateWords) {
  const ControlCase& c = ControlCases()[GetParam()];
  SCOPED_TRACE(c.what);
  PlantU32(kCurrentSlot, c.slot);
  PlantU32(kMenuMode, c.mode);
  if (c.before) c.before(*this);
  // Control 0 stands for no press; the dispatch still runs, which is how the pulse case works.
  if (c.control != 0) Press(c.control);
  menus::DispatchMenuInput();
  EXPECT_EQ(ReadU32(kMenuMode), c.mode_after);
  EXPECT_EQ(ReadU32(kNextSlot), c.next_slot_after);
  EXPECT_EQ(ReadU32(kUiEnabled), c.ui_enabled_after);
  if (c.check) c.check(*this);
}

// The end of the range is exclusive, so a case appended to the list is run without a change here.
INSTANTIATE_TEST_SUITE_P(Controls, MenuControlTableTest,
                         ::testing::Range<size_t>(0, ControlCases().size()));

// Three controls are down in one dispatch. The close is taken first, and row 1 is selected so that
// an accept, had it run as well, would have requested slot 11.
TEST_F(MenuNavigationTest, TheFirstControlInTheOrderWinsAndClosesOnce) {
  PlantU32(kCurrentSlot, kTopMenuSlot);
  Press(42);
  Press(55);
  Press(43);
  PlantU32(kSelected, 1);
  menus::DispatchMenuInput();
  EXPECT_EQ(ReadU32(kUiEnabled), 0u);
  EXPECT_EQ(ReadU32(kNextSlot), 0xEEu);  // the accept did not run
}

TEST_F(MenuNavigationTest, AControlPastTheTableCountsAsNotPressed) {
  // The record of control 45 does say pressed, but with a count of 44 it lies past the last valid
  // index, 43. Under the full table the same press moves the cursor to row 1.
  PlantU32(kInputBlock + 5820, 44);  // records 0..43 only
  PlantU32(kCurrentSlot, kTopMenuSlot);
  Press(45);
  menus::DispatchMenuInput();
  EXPECT_EQ(ReadU32(kSelected), 0u);
}

// ---- The confirm box's yes -------------------------------------------------------------------

TEST_F(MenuNavigationTest, YesOnAWorldPageStartsItsRevisit) {
  constexpr uint32_t kRevisitActive = 0x82876108;
  constexpr uint32_t kRevisitWorld = 0x8287611C;
  constexpr uint32_t kWorldLevelNames = 0x82B67000 + 0x68;
  constexpr uint32_t kWorldThree = 0x82CC8100;
  PlantString(kWorldThree, "world3");
  // The name words count from zero, so the page in slot 2 uses the third word, at +8. The revisit
  // word counts from one, which is why it reads 3 below.
  PlantU32(kWorldLevelNames + 4 * 2, kWorldThree);
  PlantU32(kCurrentSlot, 2);
  PlantU32(kMenuMode, 7);
  // The yes answer; together with mode 7 this sets up an open box without going through the
  // question first.
  PlantU32(kConfirmChoice, 1);
  Press(43);
  menus::DispatchMenuInput();
  EXPECT_EQ(ReadU32(kMenuMode), 0u);
  EXPECT_EQ(ReadU32(kRevisitActive), 1u);
  EXPECT_EQ(ReadU32(kRevisitWorld), 3u);
  EXPECT_EQ(levels_, (std::vector<std::string>{"world3"}));
  EXPECT_EQ(ReadU32(kUiEnabled), 0u);
}

TEST_F(MenuNavigationTest, YesOnTheVolumePageRevertsAndLeavesIt) {
  constexpr uint32_t kVolumeLevels = 0x82B66900 + 40;
  // Three level bytes start at +40 and their backup follows at +43. Yes copies the backup over the
  // levels, so 9 becomes 2, and then leaves the page through the stack.
  constexpr uint32_t kVolumeBackup = 0x82B66900 + 43;
  PlantU8(kVolumeLevels, 9);
  PlantU8(kVolumeBackup, 2);
  PlantU32(kCurrentSlot, kVolumeSlot);
  PlantU32(kStackDepth, 0);
  PlantU32(kPageStack, kOptionsSlot);
  PlantU32(kMenuMode, 7);
  PlantU32(kConfirmChoice, 1);
  Press(43);
  menus::DispatchMenuInput();
  EXPECT_EQ(ReadU8(kVolumeLevels), 2u);
  EXPECT_EQ(ReadU32(kNextSlot), kOptionsSlot);
  EXPECT_EQ(ReadU32(kMenuMode), 2u);
}

// ---- The keystrokes of the name-entry page ----------------------------------------------------

TEST_F(MenuNavigationTest, AKeyPressTypesOnTheNameEntryPageAndALineFeedAccepts) {
  // The object is not passed to DispatchMenuInput, yet the keystrokes pushed into it are the ones
  // typed, so it has to live until the last dispatch. Turning the SDL controllers off keeps real
  // devices out of the test.
  vdk::input::InputSystem input(vdk::input::InputOptions{.sdl_controllers = false});
  constexpr uint32_t kNameBuffer = 0x82B6C000;
  constexpr uint32_t kNameCursor = 0x82B6C000 + 12;
  constexpr uint32_t kNameCapacity = 0x82B6C000 + 32;
  PlantU32(kCurrentSlot, kNameEntrySlot);
  PlantU32(kKeyColumns, 10);
  PlantU32(kKeyRows, 5);
  // A row other than the confirm row, so that the refused accept at the end can be seen to move it
  // from 1 to 4.
  PlantU32(kKeyRow, 1);
  PlantU8(kNameCapacity, 7);
  PlantU32(kNameCursor, 0);
  input.PushKeystroke({0x41, 'a', vdk::input::kKeyDown});
  menus::DispatchMenuInput();
  // The key carries a lower-case 'a' and the name receives a capital.
  EXPECT_EQ(ReadString(kNameBuffer, 10), "A");
  input.PushKeystroke({0x41, 'a', vdk::input::kKeyUp});  // a release types nothing
  menus::DispatchMenuInput();
  EXPECT_EQ(ReadString(kNameBuffer, 10), "A");
  input.PushKeystroke({0x2E, '.', vdk::input::kKeyDown});  // not a name character
  menus::DispatchMenuInput();
  EXPECT_EQ(ReadString(kNameBuffer, 10), "A");
  EXPECT_EQ(ReadU32(kKeyRow), 1u);
  PlantU8(kNameBuffer, 0);  // an empty name: the accept refuses it
  input.PushKeystroke({0x0D, '\n', vdk::input::kKeyDown});
  menus::DispatchMenuInput();
  // With five rows the confirm row is the last, 5 - 1 = 4. The refusal moves the cursor there and
  // opens no box, so the mode stays 0.
  EXPECT_EQ(ReadU32(kKeyRow), 4u);  // the confirm row
  EXPECT_EQ(ReadU32(kMenuMode), 0u);
}

// ---- The cursor --------------------------------------------------------------------------------

TEST_F(MenuNavigationTest, TheCursorWrapsAFourRowListOfNineItems) {
  // The options page is borrowed and given a longer list than its own five rows.
  PlantU32(kCurrentSlot, kOptionsSlot);
  PlantU32(PageField(kOptionsSlot, kVisibleRows), 4);
  PlantU32(PageField(kOptionsSlot, kItemCount), 9);
  menus::MoveCursorUp();
  // Up from item 0 goes to item 8, shown on the last row: first visible 9 - 4 = 5, and 5 + 3 = 8.
  // Down from there returns both words to 0.
  EXPECT_EQ(ReadU32(kSelected), 3u);
  EXPECT_EQ(ReadU32(PageField(kOptionsSlot, kFirstVisible)), 5u);
  menus::MoveCursorDown();
  EXPECT_EQ(ReadU32(kSelected), 0u);
  EXPECT_EQ(ReadU32(PageField(kOptionsSlot, kFirstVisible)), 0u);
}

// Unlike MoveCursorUp and MoveCursorDown, these two do not wrap. The test tries both ends: item 0,
// and item 5 + 3 = 8, the last of nine.
TEST_F(MenuNavigationTest, TheScrollingListsStopAtTheirEnds) {
  PlantU32(kCurrentSlot, kUnlockListSlot);  // 4 rows of 9 items
  menus::ScrollListUp();
  EXPECT_EQ(ReadU32(kSelected), 0u);
  EXPECT_EQ(ReadU32(PageField(kUnlockListSlot, kFirstVisible)), 0u);
  PlantU32(kSelected, 3);
  PlantU32(PageField(kUnlockListSlot, kFirstVisible), 5);
  menus::ScrollListDown();
  EXPECT_EQ(ReadU32(kSelected), 3u);
  EXPECT_EQ(ReadU32(PageField(kUnlockListSlot, kFirstVisible)), 5u);
}

TEST_F(MenuNavigationTest, ADisabledRowIsSkipped) {
  PlantU32(kCurrentSlot, kTopMenuSlot);
  // Row 4 lies between the start and the expected row, so the move up from 5 has to pass over it
  // and stop at 3.
  PlantU8(PageField(kTopMenuSlot, kRowDisabled + 4), 1);
  PlantU32(kSelected, 5);
  menus::MoveCursorUp();
  EXPECT_EQ(ReadU32(kSelected), 3u);
}

// With no enabled row to stop on, the search has to end after one round instead of running on. The
// bounds of ten also keep the cursor inside the row bytes, although the visible count is
// 0xFFFFFFFF.
TEST_F(MenuNavigationTest, APageWhoseRowsAreAllDisabledStopsAfterOneRound) {
  PlantU32(kCurrentSlot, kOptionsSlot);
  PlantU32(PageField(kOptionsSlot, kVisibleRows), 0xFFFFFFFF);  // cut at ten rows
  PlantU32(PageField(kOptionsSlot, kItemCount), 3);
  for (uint32_t r = 0; r < 10; ++r) PlantU8(PageField(kOptionsSlot, kRowDisabled + r), 1);
  menus::MoveCursorDown();
  EXPECT_LT(ReadU32(kSelected), 10u);
  EXPECT_LT(ReadU32(PageField(kOptionsSlot, kFirstVisible)), 10u);
}

// The save list is planted with no rows and no items, so there is no last row to wrap to and the
// cursor has to stay at 0.
TEST_F(MenuNavigationTest, APageWithoutRowsTakesNoMoves) {
  PlantU32(kCurrentSlot, kSaveListSlot);
  menus::MoveCursorDown();
  EXPECT_EQ(ReadU32(kSelected), 0u);
}

// This slot times 592 is far outside the page records, so an accept, a cursor move and a step
// right must all give up before they use the record.
TEST_F(MenuNavigationTest, ACurrentSlotPastThePagesDoesNothing) {
  PlantU32(kCurrentSlot, 0x7FFFFFFF);
  Press(43);
  menus::DispatchMenuInput();
  Release(43);
  Press(45);
  menus::DispatchMenuInput();
  Release(45);
  Press(47);
  menus::DispatchMenuInput();
  EXPECT_EQ(ReadU32(kSelected), 0u);
  EXPECT_EQ(ReadU32(kNextSlot), 0xEEu);
}

// ---- The page ring and the stack ---------------------------------------------------------------

TEST_F(MenuNavigationTest, ThePreviousRingPageSkipsTheLockedWorlds) {
  // The step back from slot 0 wraps to the ring's last stop, 11 - 1 = 10.
  PlantU32(kCurrentSlot, 0);
  menus::ShowPreviousRingPage();
  EXPECT_EQ(ReadU32(kNextSlot), 10u);
  PlantU32(kUnlockedRingPages, 1);
  // With one world unlocked, the step back from slot 9 passes over 8 down to 1 and lands on 0.
  PlantU32(kCurrentSlot, 9);
  menus::ShowPreviousRingPage();
  EXPECT_EQ(ReadU32(kNextSlot), 0u);
  PlantU32(kUnlockedRingPages, 0);  // no world unlocked: the first world page still
  menus::ShowPreviousRingPage();
  EXPECT_EQ(ReadU32(kNextSlot), 0u);
}

TEST_F(MenuNavigationTest, ARingStepFromPastThePagesRequestsAPage) {
  PlantU32(kCurrentSlot, 31);  // past the 30 pages
  menus::ShowPreviousRingPage();
  EXPECT_EQ(ReadU32(kNextSlot), 10u);  // the ring's last page
  // An empty ring has no last page, and 0 - 1 would be 0xFFFFFFFF; the step asks for page 0.
  PlantU32(kRingPageCount, 0);
  PlantU32(kCurrentSlot, 0);
  menus::ShowPreviousRingPage();
  EXPECT_EQ(ReadU32(kNextSlot), 0u);
  // The count claims more stops than there are pages. The step from 29 would reach 30, past the
  // last record, so it starts again at 0.
  PlantU32(kRingPageCount, 40);
  PlantU32(kCurrentSlot, 29);
  menus::ShowNextRingPage();
  EXPECT_EQ(ReadU32(kNextSlot), 0u);
}

TEST_F(MenuNavigationTest, TheNextRingPageSkipsTheLockedWorlds) {
  // Slots 0 and 1 are open, so the step forward from 1 passes over 2 to 8 and lands on 9.
  PlantU32(kUnlockedRingPages, 2);
  PlantU32(kCurrentSlot, 1);
  menus::ShowNextRingPage();
  EXPECT_EQ(ReadU32(kNextSlot), 9u);
  // In mode 3 the step forward from slot 10 gives slot 9, not world page 0 as in the control
  // table, where the mode is 0.
  PlantU32(kFrontEndMode, 3);
  PlantU32(kCurrentSlot, 10);
  menus::ShowNextRingPage();
  EXPECT_EQ(ReadU32(kNextSlot), kUnlockablesSlot);
}

TEST_F(MenuNavigationTest, TheStackHoldsFivePagesAndPopsBackInOrder) {
  PlantU32(kCurrentSlot, kTopMenuSlot);
  for (uint32_t slot : {11u, 15u, 16u, 17u, 18u, 19u}) {
    menus::PushPage(slot);
    // Plays the end of the slide by making the requested page current. A refused push leaves the
    // old request in place, so the current slot then stays where it was.
    if (ReadU32(kNextSlot) == slot) PlantU32(kCurrentSlot, slot);
  }
  EXPECT_EQ(ReadU32(kStackDepth), 4u);  // the sixth push, at depth 4, was refused
  // The entries are the pages left behind: 10, 11, 15, 16 and 17. Entry 4, at +16, is therefore
  // 17, while 18 is the current page and is not on the stack.
  EXPECT_EQ(ReadU32(kPageStack + 16), 17u);
  EXPECT_EQ(ReadU32(kCurrentSlot), 18u);
  // The current slot stays at 18 during these pops, so the order has to come from the stack alone.
  // It also means the volume page is never the one being left.
  for (uint32_t expected : {17u, 16u, 15u, 11u, 10u}) {
    menus::PopPage();
    EXPECT_EQ(ReadU32(kNextSlot), expected);
  }
  EXPECT_EQ(ReadU32(kStackDepth), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(kPrompt6), 0u);
}

TEST_F(MenuNavigationTest, AStackDepthPastTheStackPopsItsTopEntry) {
  PlantU32(kCurrentSlot, kOptionsSlot);
  // In 32 bits this depth times 4 wraps to 0 and would read entry 0. The pop has to treat it as
  // the top index 4, so it takes the entry at +16 and leaves a depth of 3.
  PlantU32(kStackDepth, 0x40000000);
  PlantU32(kPageStack + 16, kTopMenuSlot);
  menus::PopPage();
  EXPECT_EQ(ReadU32(kNextSlot), kTopMenuSlot);
  EXPECT_EQ(ReadU32(kStackDepth), 3u);
}

TEST_F(MenuNavigationTest, LeavingTheVolumePageAppliesItsLevels) {
  constexpr uint32_t kVolumeLevels = 0x82B66900 + 40;
  // Levels run from 0 to 10. Here 10 gives 127, 5 gives 63 because 63.5 is cut down, and 0 gives
  // 0. The middle level drives three setters, hence five values from three bytes.
  PlantU8(kVolumeLevels, 10);
  PlantU8(kVolumeLevels + 1, 5);
  PlantU8(kVolumeLevels + 2, 0);
  PlantU32(kCurrentSlot, kVolumeSlot);
  // Set beforehand so that the pop can be seen to clear it.
  PlantU32(kPrompt6, 1);
  PlantU32(kStackDepth, 0);
  PlantU32(kPageStack, kOptionsSlot);
  menus::PopPage();
  EXPECT_EQ(ReadU32(kPrompt6), 0u);
  EXPECT_EQ(ReadU32(kNextSlot), kOptionsSlot);
  // Level k x 127 / 10: volume B, the movie-and-sound volume, D, C, then A.
  EXPECT_EQ(volumes_, (std::vector<int32_t>{127, 63, 63, 63, 0}));
}

// The stack is empty, which closes the front end when the top menu is popped. The pause menu in
// front-end mode 1 is the exception.
TEST_F(MenuNavigationTest, PoppingThePauseMenuKeepsTheFrontEndOpen) {
  PlantU32(kFrontEndMode, 1);
  PlantU32(kCurrentSlot, kPauseMenuSlot);
  menus::PopPage();
  EXPECT_EQ(ReadU32(kUiEnabled), 1u);
}

TEST_F(MenuNavigationTest, TheRowRulesLockTheirRows) {
  // The rules read the flags when ResetPageRows runs, so each condition is planted before its page
  // is reset.
  PlantU32(kScriptProgressFlag, 0);
  menus::ResetPageRows(kUnlockablesSlot);
  EXPECT_EQ(ReadU8(PageField(kUnlockablesSlot, kRowDisabled + 3)), 1u);
  // The same text as the current level's name at a different address, so the row locks only if the
  // names are compared as strings.
  PlantString(0x82CC9000, "level");
  PlantU32(0x82B67000 + 0x54, 0x82CC9000);  // SpecialLevelB is the current level
  menus::ResetPageRows(kTopMenuSlot);
  EXPECT_EQ(ReadU8(PageField(kTopMenuSlot, kRowDisabled + 0)), 1u);
  PlantU32(kNoticeLine, 0);
  menus::ResetPageRows(kOptionsSlot);
  EXPECT_EQ(ReadU8(PageField(kOptionsSlot, kRowDisabled + 2)), 1u);
}

}  // namespace
