// The save game's write and read around the body: the progress record filled from the state
// words, names cut at their fields, a save deferred while the device is gone, and a load that
// takes a body whole (the state words, the options through their setters in order, the
// variables) or, for a malformed body, changes nothing and reports a failed read.
//   Progress record 0x82BF75A0 (table 0..79, page words 80, stage 96, ring pages 100, constants
//   104/108, option bytes 113..116, tag 120, commit 124, run 128, total 132, index 136, extra 140,
//   resume level 144 (20), kept level 164 (16), flag words 184 (40)); options 0x82BF73E0.
//   The save's state words at 0x82B68080: page words +0, stage +16, tag +20, commit +24, run +28
//   (shown +32), total +36 (shown +40), index +44 (shown +48), extra +52, kept level name +56.
//   The save's image data at 0x82B68040: the record's float constant. Progress table 0x82BF7A00;
//   flag words 0x82875F4C; unlocked ring pages 0x82836F64; controller option words 0x82B66900;
//   progress level name 0x82BF7480. Storage state (0x82B69000): device +16, error bits +24, save
//   in progress +28, device lost +48, save pending +52, pending name +59.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/menus/menus_api.h"
#include "frontend/menus/save_game_api.h"
#include "game/frontend_menus_variable_fixture.h"

namespace {

namespace menus = tavo::frontend::menus;

constexpr uint32_t kOptions = 0x82BF73E0;
constexpr uint32_t kTable = 0x82BF7A00;
constexpr uint32_t kFlagWords = 0x82875F4C;
constexpr uint32_t kRingPages = 0x82836F64;
constexpr uint32_t kControllerOptions = 0x82B66900;
constexpr uint32_t kProgressLevel = 0x82BF7480;
constexpr uint32_t kStateWords = 0x82B68080;
constexpr uint32_t kImageData = 0x82B68040;
constexpr uint32_t kStorage = 0x82B69000;
constexpr uint32_t kBody = 0x82F40000;
// The saved-games list (52-byte entries, name at +8) and the cursor: current page slot, selected
// item, page records of 592 bytes with firstVisible at +588; the current save name (8 bytes).
constexpr uint32_t kSaveList = 0x82B6D000;
constexpr uint32_t kCurrentPageSlot = 0x82B66000;
constexpr uint32_t kSelectedItem = 0x82B66008;
constexpr uint32_t kPageRecords = 0x82B8A000;
constexpr uint32_t kCurrentSaveName = 0x82B67028;

constexpr uint32_t kIsGamePaused = 0x82102528;
constexpr uint32_t kPauseGame = 0x82102568;
constexpr uint32_t kCommitRevisitScores = 0x82104BE0;
constexpr uint32_t kApplyControllerOption = 0x8210C340;
constexpr uint32_t kInitProgressMasks = 0x82261B80;
constexpr uint32_t kSetVolumeD = 0x8210D8E0;
constexpr uint32_t kSetMovieAndSound = 0x8210D808;
constexpr uint32_t kSetVolumeA = 0x8210D870;
constexpr uint32_t kSetVolumeB = 0x8210D7D0;
constexpr uint32_t kSetVolumeC = 0x8210D8A8;
constexpr uint32_t kPollInput = 0x82297ED0;
constexpr uint32_t kEngineAlloc = 0x82189610;

class SaveGameTest : public VariableFixture {
 protected:
  void SetUp() override {
    VariableFixture::SetUp();
    RegisterDouble<uint8_t()>(kIsGamePaused, [this] { return paused_; });
    RegisterDouble<void()>(kPauseGame, [this] {
      paused_ = 1;
      calls_.push_back("pause");
    });
    RegisterDouble<void()>(kCommitRevisitScores, [this] { calls_.push_back("commit"); });
    RegisterDouble<void()>(kApplyControllerOption, [this] { calls_.push_back("controller"); });
    RegisterDouble<void()>(kInitProgressMasks, [this] { calls_.push_back("masks"); });
    RegisterDouble<void(uint32_t)>(kPollInput, [](uint32_t) {});
    const std::pair<uint32_t, const char*> setters[] = {{kSetVolumeD, "D"},
                                                        {kSetMovieAndSound, "movie"},
                                                        {kSetVolumeA, "A"},
                                                        {kSetVolumeB, "B"},
                                                        {kSetVolumeC, "C"}};
    for (const auto& [address, name] : setters) {
      RegisterDouble<void(int32_t)>(address, [this, name = std::string(name)](int32_t v) {
        calls_.push_back(name + "=" + std::to_string(v));
      });
    }
    PlantFloat(kImageData, 0.75f);
  }

  void PlantStateWords() {
    for (uint32_t i = 0; i < 20; ++i) PlantU32(kTable + 4 * i, 100 + i);
    for (uint32_t i = 0; i < 10; ++i) PlantU32(kFlagWords + 4 * i, 0xF0 + i);
    for (uint32_t i = 0; i < 4; ++i) PlantU32(kStateWords + 4 * i, 0x500 + i);
    PlantU32(kStateWords + 16, 0x600);   // stage
    PlantU32(kStateWords + 20, 0x601);   // tag
    PlantU32(kStateWords + 24, 0x602);   // commit
    PlantU32(kStateWords + 28, 0x603);   // run
    PlantU32(kStateWords + 36, 0x604);   // total
    PlantU32(kStateWords + 44, 0x605);   // index
    PlantU32(kStateWords + 52, 0x606);   // extra
    PlantString(kStateWords + 56, "keep");
    PlantU32(kRingPages, 4);
    for (uint32_t i = 0; i < 4; ++i) PlantU32(kControllerOptions + 4 * i, 0x101 * (i + 1));
    PlantString(kProgressLevel, "forest");
  }

  uint8_t paused_ = 0;
  std::vector<std::string> calls_;
};

// Without a usable device the body is built, nothing is written and the result is 0.
TEST_F(SaveGameTest, ASaveFillsTheProgressRecordFromTheStateWords) {
  PlantStateWords();
  EXPECT_EQ(menus::kSaveGameToStorage(Text(1, "slot"), 0), 0);
  EXPECT_EQ(ReadU32(kProgress + 0), 100u);
  EXPECT_EQ(ReadU32(kProgress + 76), 119u);
  EXPECT_EQ(ReadU32(kProgress + 80), 0x500u);
  EXPECT_EQ(ReadU32(kProgress + 92), 0x503u);
  EXPECT_EQ(ReadU32(kProgress + 96), 0x600u);
  EXPECT_EQ(ReadU32(kProgress + 100), 4u);
  EXPECT_EQ(ReadFloat(kProgress + 104), 0.75f);
  EXPECT_EQ(ReadFloat(kProgress + 108), 0.75f);
  EXPECT_EQ(ReadBytes(kProgress + 112, 5), (std::vector<uint8_t>{0, 0x01, 0x02, 0x03, 0x04}));
  EXPECT_EQ(ReadU32(kProgress + 120), 0x601u);
  EXPECT_EQ(ReadU32(kProgress + 124), 0x602u);
  EXPECT_EQ(ReadU32(kProgress + 128), 0x603u);
  EXPECT_EQ(ReadU32(kProgress + 132), 0x604u);
  EXPECT_EQ(ReadU32(kProgress + 136), 0x605u);
  EXPECT_EQ(ReadU32(kProgress + 140), 0x606u);
  EXPECT_EQ(ReadString(kProgress + 144), "forest");
  EXPECT_EQ(ReadString(kProgress + 164), "keep");
  EXPECT_EQ(ReadU32(kProgress + 184), 0xF0u);
  EXPECT_EQ(ReadU32(kProgress + 220), 0xF9u);
  EXPECT_EQ(ReadU8(kStorage + 28), 0);  // no save in progress left behind
}

// The resume level's 20 bytes and the kept level's 16 hold at most 19 and 15 characters.
TEST_F(SaveGameTest, NamesLongerThanTheirFieldsAreCutThere) {
  PlantStateWords();
  PlantString(kProgressLevel, std::string(25, 'r'));
  PlantString(kStateWords + 56, std::string(15, 'k'));
  PlantU8(kStateWords + 71, 'k');  // 16 characters: no zero inside the word's 16 bytes
  PlantU8(kStateWords + 72, 0);
  menus::kSaveGameToStorage(Text(1, "slot"), 0);
  EXPECT_EQ(ReadString(kProgress + 144), std::string(19, 'r'));
  EXPECT_EQ(ReadString(kProgress + 164), std::string(15, 'k'));
  EXPECT_EQ(ReadU8(kProgress + 180 - 1), 0);
}

// With the list location the resume level is the level list's entry at the current position,
// unless that is the list's last entry.
TEST_F(SaveGameTest, TheListLocationResumesAtTheListsCurrentLevel) {
  constexpr uint32_t kEngineState = 0x82C06220;
  constexpr uint32_t kLevelNames = kEngineState + 0x6CD;  // 30 bytes a name
  constexpr uint32_t kLevelCount = kEngineState + 0x1B32;
  constexpr uint32_t kLevelPosition = kEngineState + 0x1B33;
  PlantStateWords();
  PlantString(kLevelNames, "first");
  PlantString(kLevelNames + 30, "second");
  PlantString(kLevelNames + 60, "third");
  PlantU8(kLevelCount, 3);
  struct Case {
    uint8_t with_list, position;
    const char* resume;
  };
  const Case cases[] = {{1, 1, "second"}, {1, 0, "first"}, {1, 2, "forest"}, {0, 1, "forest"}};
  for (const Case& c : cases) {
    PlantU8(kLevelPosition, c.position);
    menus::kSaveGameToStorage(Text(1, "slot"), c.with_list);
    EXPECT_EQ(ReadString(kProgress + 144), c.resume) << int{c.with_list} << " " << int{c.position};
  }
}

// No buffer for the body: nothing is written anywhere, the save fails as a failed write (64).
TEST_F(SaveGameTest, ASaveWithoutABodyBufferFailsAsAWrite) {
  PlantStateWords();
  PlantU32(kStorage + 16, 1);
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kEngineAlloc, [](uint32_t, uint32_t) { return 0u; });
  EXPECT_EQ(menus::kSaveGameToStorage(Text(1, "slot"), 0), 0);
  EXPECT_EQ(ReadU32(kStorage + 24) & 0x40u, 0x40u);
  EXPECT_EQ(menus::kLoadGameFromStorage(Text(1, "slot")), 0);
  EXPECT_EQ(ReadU32(kStorage + 24) & 0x01u, 0x01u);
}

TEST_F(SaveGameTest, ASaveWhileTheDeviceIsGoneWaitsForIt) {
  PlantStateWords();
  PlantU32(kStorage + 16, 1);
  PlantU32(kStorage + 48, 1);
  EXPECT_EQ(menus::kSaveGameToStorage(Text(1, "slot"), 0), 0);
  EXPECT_EQ(ReadU8(kStorage + 28), 1);
  EXPECT_EQ(ReadU32(kStorage + 52), 1u);
  EXPECT_EQ(ReadString(kStorage + 59), "slot");
  EXPECT_EQ(calls_, (std::vector<std::string>{"pause"}));
  EXPECT_EQ(ReadU32(kProgress + 0), 0u);  // nothing gathered yet
  calls_.clear();
  EXPECT_EQ(menus::kSaveGameToStorage(Text(1, ""), 0), 0);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(SaveGameTest, ALoadTakesTheWholeBody) {
  PlantStateWords();
  for (uint32_t i = 0; i < 36; i += 4) PlantU32(kOptions + i, 10 + i);
  PlantU32(kOptions + 32, 300);  // the setter clamps it
  Declare("old", 3, 1, true, true);
  Declare("plain", 3, 1, false, false);
  menus::kSaveGameToStorage(Text(1, "slot"), 0);
  Declare("s", 1, 1, true, true);
  Set("s", 0, Value(3, 9));
  const uint32_t size = menus::BuildSaveBody(kBody);
  // The game moves on: every word changes, the saved variable goes.
  for (uint32_t i = 0; i < 20; ++i) PlantU32(kTable + 4 * i, 0);
  for (uint32_t i = 0; i < 0x60; i += 4) PlantU32(kStateWords + i, 0);
  PlantU32(kRingPages, 0);
  for (uint32_t i = 0; i < 16; i += 4) PlantU32(kControllerOptions + i, 0);
  menus::kDeleteScriptVariableByName(Text(1, "s"));
  Declare("old", 6, 1, true, true);
  // The saved-games list's cursor: page slot 3, first visible 2, selected 1 = entry 3.
  PlantU32(kCurrentPageSlot, 3);
  PlantU32(kPageRecords + 592 * 3 + 588, 2);
  PlantU32(kSelectedItem, 1);
  PlantString(kSaveList + 52 * 2 + 8, "SAV2");
  PlantString(kSaveList + 52 * 3 + 8, "SAV3");
  PlantString(kCurrentSaveName, "OLDNAME");
  calls_.clear();
  ASSERT_EQ(menus::TakeSaveBody(kBody, size, Text(1, "slot")), 1);
  EXPECT_EQ(ReadString(kCurrentSaveName), "SAV3");  // the entry under the cursor
  EXPECT_EQ(ReadU32(kTable + 76), 119u);
  EXPECT_EQ(ReadU32(kStateWords + 0), 0x500u);
  EXPECT_EQ(ReadU32(kStateWords + 16), 0x600u);
  EXPECT_EQ(ReadU32(kStateWords + 20), 0x601u);
  EXPECT_EQ(ReadU32(kStateWords + 28), 0x603u);
  EXPECT_EQ(ReadU32(kStateWords + 32), 0x603u);  // and its shown copy
  EXPECT_EQ(ReadU32(kStateWords + 40), 0x604u);
  EXPECT_EQ(ReadU32(kStateWords + 48), 0x605u);
  EXPECT_EQ(ReadU32(kStateWords + 52), 0x606u);
  EXPECT_EQ(ReadString(kStateWords + 56), "keep");
  EXPECT_EQ(ReadU32(kRingPages), 4u);
  EXPECT_EQ(ReadU32(kControllerOptions + 12), 0x04u);  // the low byte the record kept
  EXPECT_EQ(calls_, (std::vector<std::string>{"D=300", "movie=26", "A=30", "B=34", "C=38",
                                              "commit", "masks", "controller"}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"plain", "old", "s"}));
  EXPECT_EQ(ReadU8(Find("old") + 0x10), 0x33);
  EXPECT_EQ(ReadU8(Find("s") + 0x14), 9);
  EXPECT_EQ(ReadU8(0x8287615C), 1);  // save data present
}

// A body that fails the check changes nothing: the variables, the records and the state words
// stay, and the failed read is reported with the name.
TEST_F(SaveGameTest, AMalformedBodyChangesNothingAndIsReported) {
  PlantStateWords();
  Declare("old", 3, 1, true, true);
  menus::kSaveGameToStorage(Text(1, "slot"), 0);
  const uint32_t size = menus::BuildSaveBody(kBody);
  PlantU8(kBody + size - 1, 7);  // the end marker becomes a name length running past the body
  PlantU32(kTable, 55);
  const std::vector<uint8_t> record = ReadBytes(kProgress, 236);
  calls_.clear();
  EXPECT_EQ(menus::TakeSaveBody(kBody, size, Text(1, "slot")), 0);
  EXPECT_EQ(ReadU32(kTable), 55u);
  EXPECT_EQ(ReadBytes(kProgress, 236), record);
  EXPECT_EQ(Names(), (std::vector<std::string>{"old"}));
  EXPECT_EQ(ReadU32(kStorage + 24) & 1u, 1u);
  EXPECT_EQ(menus::TakeSaveBody(kBody, 200, Text(1, "slot")), 0) << "shorter than the records";
  EXPECT_EQ(ReadU32(kTable), 55u);
}

}  // namespace
