// Opening and closing the front end, the hand-over to the game, the return to the title, the
// script entry points, and the volume and controller options, through recording doubles of the
// engine's clock, input, volume, level and renderer entries.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/file_system.h>
#include <vdkruntime/system/content.h>

#include "frontend/menus/menus_api.h"
#include "frontend_ui_draw_recorder.h"
#include "game/frontend_menus_storage_fixture.h"
#include "platform/files_temp_tree.h"

namespace {

namespace menus = tavo::frontend::menus;

// Base of the menu state words that follow. The tests plant and read them directly, so an offset
// here has to match the place where the menu code keeps that word.
constexpr uint32_t kState = 0x82B66000;
// The front end's open flag is the engine's front-end screen flag: the overlay pass draws the
// pages while it is set, and every object's step returns at once.
constexpr uint32_t kUiEnabled = 0x82875F2C;
// The slot words hold an index into the page records at kPages. A page stack depth of 0xFFFFFFFF
// is the depth the tests expect right after the front end opens.
constexpr uint32_t kCurrentPageSlot = kState + 0, kSelectedItem = kState + 8,
                   kMenuMode = kState + 12, kPageStackDepth = kState + 40,
                   kUnlockablesMenuSlot = kState + 76, kTopMenuSlot = kState + 80,
                   kNameEntryScriptSlot = kState + 96, kControllerOptionsSlot = kState + 108,
                   kVolumeSlot = kState + 112, kPauseMenuSlot = kState + 148,
                   kCodeLineSlot = kState + 156, kNameEntrySaved = kState + 160,
                   kUnlockablesArgument = kState + 164, kClockPaused = kState + 168,
                   kMenuSlideTargetX = kState + 172, kFirstLevelName = kState + 180,
                   kTitleLevelName = kState + 184;
constexpr uint32_t kNoticeLineShown = 0x82875F18;
// Values the tests expect here: 0 top menu, 1 pause menu, 2 name entry, 3 unlockables, 4 code
// line.
constexpr uint32_t kFrontEndMode = 0x82875F48;
// Prompt slot 1 does not adjoin the other four: the word at 0x82876130 lies between them, so they
// are read as two ranges.
constexpr uint32_t kPromptSlot1 = 0x8287612C;
constexpr uint32_t kPromptSlots2To5 = 0x82876134;
constexpr uint32_t kOptions = 0x82B66900;  // words +0, backup +16, word-3 choice +32, pad +36
// Three level bytes, then their three backup bytes, each in the order B, movie and sound, A. The
// stored volumes at kAudioSettings have another order.
constexpr uint32_t kVolumeLevels = kOptions + 40, kVolumeBackup = kOptions + 43;
constexpr uint32_t kPages = 0x82B8A000;
// Row-disabled bytes and option bytes are both indexed by row inside a page record; 568 - 558
// leaves ten row-disabled bytes before the options begin.
constexpr uint32_t kPageBytes = 592, kRowDisabled = 558, kOptionBytes = 568;
constexpr uint32_t kFrameCounter = 0x82C06220 + 0x64;
constexpr uint32_t kAudioSettings = 0x82BF73E0;  // +16 movie and sound, +20 A, +24 B
constexpr uint32_t kRevisitActive = 0x82876108, kRevisitScore = 0x8287610C,
                   kRevisitScoreSaved = 0x82876110, kLastWorld = 0x82836F68,
                   kUnlockedRingPages = 0x82836F64, kCurrentWorld = 0x82836F60;
constexpr uint32_t kProgressFlagWords = 0x82875F4C;
constexpr uint32_t kLastLevelName = 0x82BF7480;
// An array of words, each the guest address of a level name, not the names themselves.
constexpr uint32_t kLevelNames = 0x82B66804;
constexpr uint32_t kTexts = 0x82A00000;

// The UI sounds go to the draw recorder's sound doubles (their table bound, every sound silent
// but recorded). The save device is a temporary user data folder: the name-entry entry point
// starts the storage worker, which chooses that device at once and ends; the test waits for it.
class FrontEndActivationTest : public tavo::test::UiDrawRecorderTest {
 protected:
  void TearDown() override {
    // The wait comes first because the worker may still be using the save device, whose content
    // state and file roots the next calls take away.
    EXPECT_TRUE(tavo::test::WaitForStorageWorkerToLeave(base())) << "the storage worker runs on";
    vdk::system::ResetContentForTesting();
    vdk::files::FileSystem::Get().Configure({});
    UiDrawRecorderTest::TearDown();
  }
  // The file roots are set before any menu code can start the storage worker, and the doubles are
  // registered over the functions installed just before them.
  void SetUp() override {
    UiDrawRecorderTest::SetUp();
    vdk::system::ResetContentForTesting();
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    vdk::system::SetDeviceSpaceForTesting(vdk::system::DeviceSpace{1ull << 36, 100ull << 16});
    InstallRegisteredFunctions();
    InstallDrawRecorder();
    PlantU32(0x82B6A05C, 1);              // the UI sound table is bound
    PlantU32(kOptions + 36, 0xFFFFFFFF);  // no pad device waits (as after the start-up)
    // Builds a double that only records its label. The inner lambda holds its own copy of the
    // text, so it stays valid after SetUp returns and this local is gone.
    auto log = [this](std::string what) { return [this, what] { log_.push_back(what); }; };
    RegisterDouble<void()>(0x8210D6E0, log("pause clock"));
    RegisterDouble<void()>(0x8210D760, log("resume clock"));
    // The argument is recorded because it shows the frame counter at each poll: from 100, the
    // first poll reads 101.
    RegisterDouble<void(uint32_t)>(
        0x82297ED0, [this](uint32_t t) { log_.push_back("poll " + std::to_string(t)); });
    RegisterDouble<void()>(0x82297628, log("input flag"));
    RegisterDouble<void()>(0x82297630, log("input flag from global"));
    // Both pad doubles record only their first word, which in the pad test equals the frame
    // counter at the time of the call.
    RegisterDouble<void(uint32_t, uint8_t, int8_t)>(
        0x822975C0,
        [this](uint32_t w, uint8_t, int8_t) { log_.push_back("pad B " + std::to_string(w)); });
    RegisterDouble<int32_t(uint32_t, uint8_t, float, float, float, float, float, float)>(
        0x822975A0, [this](uint32_t w, uint8_t, float, float, float, float, float, float) {
          log_.push_back("pad A " + std::to_string(w));
          return 0;
        });
    const std::pair<uint32_t, const char*> setters[] = {{0x8210D7D0, "B"},
                                                        {0x8210D808, "movie and sound"},
                                                        {0x8210D8E0, "D"},
                                                        {0x8210D8A8, "C"},
                                                        {0x8210D870, "A"}};
    for (const auto& [address, name] : setters) {
      // The lambda keeps its own string, as it runs long after this loop and its array have ended.
      const std::string n = name;
      RegisterDouble<void(int32_t)>(address, [this, n](int32_t v) {
        log_.push_back("volume " + n + " " + std::to_string(v));
      });
    }
    // No level is loaded: the name is read from guest memory at the time of the call and recorded
    // with the mode.
    RegisterDouble<void(uint32_t, uint32_t)>(0x82102CA8, [this](uint32_t name, uint32_t mode) {
      log_.push_back("go to " + ReadString(name, 64) + " " + std::to_string(mode));
    });
    RegisterDouble<void()>(0x821C4DD0, log("release auxiliary textures"));
    // Reads the member at each call, so a test can change the paused state after SetUp.
    RegisterDouble<uint8_t()>(0x82102528, [this] { return paused_; });
    RegisterDouble<void()>(0x821025B0, log("resume game"));
    // Reports success with 1 and records the name and list flag; nothing is written.
    RegisterDouble<uint8_t(uint32_t, uint8_t)>(0x8210C5F0, [this](uint32_t name, uint8_t list) {
      log_.push_back("save " + ReadString(name, 8) + " " + std::to_string(list));
      return uint8_t{1};
    });
    RegisterDouble<uint32_t(uint32_t)>(0x82113D28, [this](uint32_t force) {
      log_.push_back("select device " + std::to_string(force));
      return 0u;
    });
    // The page roles' slots as the build sets them.
    const std::pair<uint32_t, uint32_t> slots[] = {
        {kUnlockablesMenuSlot, 9},    {kTopMenuSlot, 10}, {kNameEntryScriptSlot, 13},
        {kControllerOptionsSlot, 16}, {kVolumeSlot, 17},  {kPauseMenuSlot, 27},
        {kCodeLineSlot, 29}};
    // The openers look up their page through these words, so without them every role would lead to
    // whatever slot the word happened to hold.
    for (const auto& [word, slot] : slots)
      PlantU32(word, slot);
    // A known start for the counter, from which the poll and pad numbers expected below follow.
    PlantU32(kFrameCounter, 100);
  }
  // Slot 10 lies 10 x 592 = 5920 bytes in, at 0x82B8B720.
  uint32_t Page(uint32_t slot) const { return kPages + kPageBytes * slot; }
  // Gives the five prompt words in order, slot 1 first, bridging the gap between the two ranges.
  std::vector<uint32_t> PromptSlots() {
    std::vector<uint32_t> v{ReadU32(kPromptSlot1)};
    for (uint32_t i = 0; i < 4; ++i)
      v.push_back(ReadU32(kPromptSlots2To5 + 4 * i));
    return v;
  }
  // One log for all the doubles, so the order of calls to different engine entries can be checked
  // too.
  std::vector<std::string> log_;
  uint8_t paused_ = 0;
  // Outlives TearDown, which drops the file system's roots before the folder is removed.
  tavo::test::TempTree tree_;
};

// Each opening polls the input twice and moves the frame counter on by two, 100 to 102 and then to
// 104, but only the first pauses the clock.
TEST_F(FrontEndActivationTest, OpeningTwicePausesTheClockOnceAndClosingResumesItOnce) {
  // Row 2 of the top menu starts disabled and the selection and stack depth start stale, so the
  // checks below prove that opening resets them.
  PlantU8(Page(10) + kRowDisabled + 2, 1);
  PlantU32(kSelectedItem, 4);
  PlantU32(kPageStackDepth, 2);
  menus::OpenFrontEnd();
  EXPECT_EQ(log_, (std::vector<std::string>{"pause clock", "poll 101", "poll 102"}));
  EXPECT_EQ(ReadU8(Page(10) + kRowDisabled + 2), 0u);
  EXPECT_EQ(ReadU32(kUiEnabled), 1u);
  EXPECT_EQ(ReadU32(kMenuMode), 3u);
  EXPECT_EQ(ReadU32(kPageStackDepth), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(kSelectedItem), 0u);
  EXPECT_EQ(ReadU32(kFrameCounter), 102u);
  log_.clear();
  PlantU32(kSelectedItem, 2);
  menus::OpenFrontEnd();
  EXPECT_EQ(log_, (std::vector<std::string>{"poll 103", "poll 104"}));
  EXPECT_EQ(ReadU32(kSelectedItem), 0u);

  log_.clear();
  PlantU32(kNoticeLineShown, 1);
  // Word 0 decides which input call ends the closing: nonzero takes the flag from the global, zero
  // sets it the other way.
  PlantU32(kOptions, 1);  // controller word 0
  menus::CloseFrontEnd();
  EXPECT_EQ(ReadU32(kUiEnabled), 0u);
  EXPECT_EQ(ReadU32(kNoticeLineShown), 0u);
  EXPECT_EQ(log_.back(), "input flag from global");
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "resume clock"), 1);
  log_.clear();
  PlantU32(kOptions, 0);
  // Closing a front end that is already closed must not resume the clock again, though it still
  // sets the input flag.
  menus::CloseFrontEnd();
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "resume clock"), 0);
  EXPECT_EQ(log_.back(), "input flag");
}

TEST_F(FrontEndActivationTest, StartingALevelClosesTheFrontEndFirst) {
  PlantString(kTexts, "level9");
  menus::OpenFrontEnd();
  log_.clear();
  menus::StartLevelFromFrontEnd(kTexts);
  // Stops the test before front() and back() are used on an empty log, which would be undefined.
  ASSERT_GE(log_.size(), 2u);
  // The clock has to run again before the level change is asked for; calls between the two are
  // left open.
  EXPECT_EQ(log_.front(), "resume clock");
  EXPECT_EQ(log_.back(), "go to level9 0");
  EXPECT_EQ(ReadU32(kUiEnabled), 0u);
}

TEST_F(FrontEndActivationTest, ANewGameUnlocksOnlyTheFirstWorldPage) {
  PlantString(kTexts, "first");
  PlantU32(kFirstLevelName, kTexts);
  // Nonzero values, so that the zeros checked after the new game can only come from its reset.
  for (uint32_t a : {kRevisitActive, kRevisitScore, kRevisitScoreSaved})
    PlantU32(a, 5);
  PlantU32(kUnlockedRingPages, 7);
  PlantU32(kLastWorld, 6);
  menus::StartNewGame();
  for (uint32_t a : {kRevisitActive, kRevisitScore, kRevisitScoreSaved})
    EXPECT_EQ(ReadU32(a), 0u);
  EXPECT_EQ(ReadU32(kUnlockedRingPages), 1u);
  EXPECT_EQ(ReadU32(kLastWorld), 1u);
  EXPECT_EQ(log_.back(), "go to first 0");
}

TEST_F(FrontEndActivationTest, ReturningToTheTitleSavesOnlyInAListedLevel) {
  PlantString(kTexts, "title");
  PlantU32(kTitleLevelName, kTexts);
  PlantString(kTexts + 0x40, "L3");
  // Entry 3 of the name table (12 / 4). The current level counts as listed when its name matches
  // an entry, as "L3" does and "other" does not.
  PlantU32(kLevelNames + 12, kTexts + 0x40);
  for (bool listed : {false, true}) {
    SCOPED_TRACE(listed);
    log_.clear();
    PlantString(kLastLevelName, listed ? "L3" : "other");
    for (uint32_t i = 0; i < 10; ++i)
      PlantU32(kProgressFlagWords + 4 * i, 0xFF);
    PlantU32(kRevisitActive, 1);
    PlantU32(kUnlockedRingPages, 5);
    // Tied to the listing only to cover both states in two passes: the resume expected at the end
    // follows this value, not the level's name.
    paused_ = listed ? 1 : 0;
    menus::kReturnToTitle();
    // The two spaces are deliberate: the save is asked for with an empty name, so the record is
    // "save ", nothing, and " 0".
    const bool saved = std::find(log_.begin(), log_.end(), "save  0") != log_.end();
    EXPECT_EQ(saved, listed);
    // The progress is cleared in both passes, whether or not a save was made.
    for (uint32_t i = 0; i < 10; ++i)
      EXPECT_EQ(ReadU32(kProgressFlagWords + 4 * i), 0u);
    EXPECT_EQ(ReadU32(kRevisitActive), 0u);
    EXPECT_EQ(ReadU32(kUnlockedRingPages), 1u);
    EXPECT_NE(std::find(log_.begin(), log_.end(), "go to title 0"), log_.end());
    EXPECT_EQ(std::find(log_.begin(), log_.end(), "resume game") != log_.end(), listed);
  }
}

TEST_F(FrontEndActivationTest, TheScriptEntryPointsOpenTheirPages) {
  PlantFloat(kMenuSlideTargetX, 0.25f);
  struct Case {
    const char* what;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*open)();
    uint32_t slot, mode;
    std::vector<uint32_t> prompts;
  };
  const Case cases[] = {
      {"top menu", [] { menus::kOpenFrontEndMenu(); }, 10, 0, {0, 0, 0, 0, 0}},
      {"name entry", [] { menus::kOpenFrontEndOnNameEntry(); }, 13, 2, {0, 1, 1, 1, 1}},
      {"code line", [] { menus::OpenFrontEndOnCodeLine(); }, 29, 4, {0, 1, 1, 1, 1}},
      {"unlockables 0", [] { menus::kOpenFrontEndOnUnlockables(0); }, 9, 3, {1, 0, 0, 0, 0}},
      {"unlockables 1", [] { menus::kOpenFrontEndOnUnlockables(1); }, 9, 3, {0, 0, 0, 0, 0}},
  };
  // The front end stays open from case to case, and prompt slots 2 to 5 keep their values:
  // "unlockables 0" after "code line" shows the openers also turn prompts off.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Slot 1 is put back to 0 each time, so the 1 left by "unlockables 0" cannot reach the case
    // after it.
    PlantU32(kPromptSlot1, 0);
    PlantU32(kCurrentWorld, 4);
    PlantU32(kNameEntrySaved, 1);
    c.open();
    EXPECT_EQ(ReadU32(kCurrentPageSlot), c.slot);
    EXPECT_EQ(ReadU32(kFrontEndMode), c.mode);
    EXPECT_EQ(PromptSlots(), c.prompts);
    EXPECT_EQ(ReadU32(kUiEnabled), 1u);
    EXPECT_EQ(ReadU32(kPageStackDepth), 0xFFFFFFFFu);
    // The unlockables openers alone are checked for this reset: no current world (0xFFFFFFFF), one
    // ring page unlocked and the name-entry mark cleared.
    if (c.mode == 3) {
      EXPECT_EQ(ReadU32(kCurrentWorld), 0xFFFFFFFFu);
      EXPECT_EQ(ReadU32(kUnlockedRingPages), 1u);
      EXPECT_EQ(ReadU32(kNameEntrySaved), 0u);
      // The two cases differ in prompt slot 1, which tells them apart here: 1 means the opener was
      // called with 0.
      EXPECT_EQ(ReadU32(kUnlockablesArgument), c.prompts[0] == 1 ? 0u : 1u);
    }
  }
  EXPECT_EQ(ReadU32(kNoticeLineShown), 1u);  // the top menu's notice line stays
}

TEST_F(FrontEndActivationTest, VolumeLevelsApplyAsVolumesAndBackToLevels) {
  menus::ResetOptionDefaults();
  // The default is the middle level: 5 x 127 / 10 = 63.5, cut to 63, sent to all five setters.
  EXPECT_EQ(log_, (std::vector<std::string>{"volume B 63", "volume movie and sound 63",
                                            "volume D 63", "volume C 63", "volume A 63"}));
  EXPECT_EQ(ReadU32(kOptions), 1u);
  for (uint32_t i = 1; i < 4; ++i)
    EXPECT_EQ(ReadU32(kOptions + 4 * i), 0u);

  // Stored volumes B 127, movie and sound 0, A 57 give levels 10, 0, 4; a volume past 127 (a
  // save's raw word) is taken as 127.
  PlantU32(kAudioSettings + 24, 127);
  PlantU32(kAudioSettings + 16, 0);
  // 57 x 10 / 127 is about 4.49, which gives level 4.
  PlantU32(kAudioSettings + 20, 57);
  PlantU32(kOptions + 12, 0x102);  // controller word 3: its low byte shows on the volume page
  menus::kBeginVolumeEdit();
  EXPECT_EQ(ReadBytes(kVolumeLevels, 3), (std::vector<uint8_t>{10, 0, 4}));
  EXPECT_EQ(ReadBytes(kVolumeBackup, 3), (std::vector<uint8_t>{10, 0, 4}));
  // The volume page's fourth option byte shows 0x102 cut to its low byte, 2.
  EXPECT_EQ(ReadU8(Page(17) + kOptionBytes + 3), 2u);
  PlantU32(kAudioSettings + 24, 5000);
  // As a signed word this is -16, so it ends at level 0 and not at the upper limit as 5000 does.
  PlantU32(kAudioSettings + 20, 0xFFFFFFF0);
  menus::kBeginVolumeEdit();
  EXPECT_EQ(ReadBytes(kVolumeLevels, 3), (std::vector<uint8_t>{10, 0, 0}));

  // A raised level reverted by the confirm box's yes: the old levels, applied again.
  PlantU8(kVolumeBackup, 3);
  // The edited level differs from its backup, so the 3 read afterwards must have come from the
  // backup.
  PlantU8(kVolumeLevels, 9);
  log_.clear();
  menus::RevertVolumeEdit();
  EXPECT_EQ(ReadU8(kVolumeLevels), 3u);
  // Level 3 is applied as 3 x 127 / 10 = 38.1, cut to 38; the dropped level 9 would have given
  // 114.
  EXPECT_EQ(log_.front(), "volume B 38");
}

TEST_F(FrontEndActivationTest, ControllerOptionsAndThePadDevice) {
  for (uint32_t i = 0; i < 4; ++i)
    PlantU32(kOptions + 4 * i, 10 + i);
  menus::BeginControllerOptionsEdit();
  // The page shows the words in another order than they are stored: words 2, 1, 0, then 3.
  EXPECT_EQ(ReadBytes(Page(16) + kOptionBytes, 4), (std::vector<uint8_t>{12, 11, 10, 13}));
  EXPECT_EQ(ReadU32(kOptions + 32), 13u);
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(ReadU32(kOptions + 16 + 4 * i), 10 + i);

  PlantU32(kOptions, 0);
  log_.clear();
  menus::SetPadOptionWord(1);
  EXPECT_EQ(log_, (std::vector<std::string>{"input flag from global", "pad A 100"}));
  // The waiting word takes the frame counter, 100, the same number handed to the pad call.
  EXPECT_EQ(ReadU32(kOptions + 36), 100u);
  log_.clear();
  menus::SetPadOptionWord(1);  // unchanged: nothing
  EXPECT_TRUE(log_.empty());
  PlantU32(kFrameCounter, 140);
  // Turning the option off changes the input flag but does not hand the device over, even 40
  // frames later.
  menus::SetPadOptionWord(0);
  EXPECT_EQ(log_, (std::vector<std::string>{"input flag"}));
  EXPECT_EQ(ReadU32(kOptions + 36), 100u);  // still waiting

  // Reverting the words hands the waiting device over once.
  log_.clear();
  menus::RevertControllerOptions();
  // The device is handed over with the current counter, 140, not the 100 it was stored with. The
  // restored word 0 is 10, nonzero, hence the flag from the global.
  EXPECT_EQ(log_, (std::vector<std::string>{"pad B 140", "input flag from global"}));
  EXPECT_EQ(ReadU32(kOptions), 10u);
  EXPECT_EQ(ReadU32(kOptions + 36), 0xFFFFFFFFu);
  log_.clear();
  menus::kApplyControllerOption();
  // With the waiting word back at 0xFFFFFFFF, applying the option again makes no pad call.
  EXPECT_EQ(log_, (std::vector<std::string>{"input flag from global"}));
}

}  // namespace

namespace {

// The platform's pause request for the signed-in user of the test platform: the options reset,
// the pause menu on row 0 (no save content exists), the device selection forced.
TEST_F(FrontEndActivationTest, ThePauseRequestOpensThePauseMenu) {
  // Starts at 0 so that the 1 expected below shows the options were reset to their defaults.
  PlantU32(kOptions, 0);
  PlantU32(kCurrentPageSlot, 10);
  PlantU32(kNameEntrySaved, 1);
  PlantFloat(kMenuSlideTargetX, 0.5f);
  menus::kOpenPauseMenuFromPlatform();
  EXPECT_EQ(ReadU32(kOptions), 1u);
  // The option reset comes before everything else the request does, and the forced device
  // selection comes last.
  EXPECT_EQ(log_.front(), "volume B 63");
  EXPECT_EQ(ReadU32(kUiEnabled), 1u);
  EXPECT_EQ(ReadU32(kCurrentPageSlot), 27u);
  EXPECT_EQ(ReadU32(kFrontEndMode), 1u);
  EXPECT_EQ(ReadU32(kNameEntrySaved), 0u);
  EXPECT_EQ(PromptSlots(), (std::vector<uint32_t>{0, 1, 1, 1, 1}));
  EXPECT_EQ(ReadFloat(0x82B6A004), 0.5f);  // the slide target
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "pause clock"), 1);
  EXPECT_EQ(log_.back(), "select device 1");
  EXPECT_EQ(ReadU32(kSelectedItem), 0u);
}

// The request is for the user whose profile the storage code reads: that user becomes the active
// one and must be signed in (only user 2 is, here).
TEST_F(FrontEndActivationTest, ThePauseRequestActsForTheProfileUser) {
  tavo::frontend::services::SignInConsole console;
  // User 0 reads as signed out and user 2 as signed in, so the loop covers a refused and an
  // accepted request.
  console.get_signin_state = [](uint32_t user) { return user == 2 ? 1u : 0u; };
  tavo::frontend::services::SetSignInConsole(std::move(console));
  constexpr uint32_t kProfileUser = 0x82B69000 + 58;
  constexpr uint32_t kActiveUserIndex = 0x82B62000 + 320;
  for (const uint32_t user : {0u, 2u}) {
    SCOPED_TRACE(user);
    // Closed again before each request, so an open flag can only come from this round.
    PlantU32(kUiEnabled, 0);
    vdk::guest::At<vdk::be_u8>(kProfileUser) = static_cast<uint8_t>(user);
    menus::kOpenPauseMenuFromPlatform();
    // The active user changes even when the request is refused; only the opening depends on the
    // sign-in state.
    EXPECT_EQ(ReadU32(kActiveUserIndex), user);
    EXPECT_EQ(ReadU32(kUiEnabled), user == 2 ? 1u : 0u);
  }
}

}  // namespace
