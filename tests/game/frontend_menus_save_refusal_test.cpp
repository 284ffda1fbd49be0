// A save read back from the user data folder is outside data: a file cut anywhere, a wrong
// magic, a size past the buffer, a record whose count or name length runs past the body, a body
// shorter than the records, holding a variable type this game does not know or resuming a level
// the game data does not have (an empty name, an unknown one, one filling its 20 bytes) is refused
// with
// the failed read's message (save error 1 with the save's name), and nothing of it reaches the
// game: the progress and options records, the state words the load restores, the variables and
// the save-data flag stay as they were, and none of the setters a load applies runs.
//   Progress record 0x82BF75A0 (236 bytes), options 0x82BF73E0 (36), progress table 0x82BF7A00
//   (80), flag words 0x82875F4C (40), the save's state words 0x82B68080 (72), ring pages
//   0x82836F64, controller option words 0x82B66900 (16), save data present 0x8287615C.
//   Storage state 0x82B69000: device +16, error bits +24; its dialog state's name +0x158.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/file_system.h>
#include <vdkruntime/system/content.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/level_flow/level_names_records.h"
#include "engine/game/pause/pause_api.h"
#include "frontend/menus/menus_api.h"
#include "frontend/menus/save_game_api.h"
#include "frontend/services/signin_api.h"
#include "game/frontend_menus_variable_fixture.h"
#include "platform/files_temp_tree.h"
#include "script/input/controls_api.h"

namespace {

namespace menus = tavo::frontend::menus;
namespace services = tavo::frontend::services;
namespace sys = vdk::system;

constexpr uint32_t kOptions = 0x82BF73E0;
constexpr uint32_t kTable = 0x82BF7A00;
constexpr uint32_t kFlagWords = 0x82875F4C;
constexpr uint32_t kStateWords = 0x82B68080;
constexpr uint32_t kRingPages = 0x82836F64;
constexpr uint32_t kControllerOptions = 0x82B66900;
constexpr uint32_t kSaveDataPresent = 0x8287615C;
constexpr uint32_t kStorage = 0x82B69000;
constexpr uint32_t kChosenDevice = kStorage + 16;
constexpr uint32_t kErrorBits = kStorage + 24;
constexpr uint32_t kErrorName = kStorage + 0x158;
constexpr uint32_t kFailedRead = 1;  // save error 1: reading failed
constexpr uint32_t kHeader = 8;      // "AAAA" and the body's size
constexpr uint32_t kRecords = 260;   // the progress and options records at the body's start

class SaveRefusalTest : public VariableFixture {
 protected:
  void SetUp() override {
    VariableFixture::SetUp();
    RegisterDouble(tavo::engine::game::kIsGamePaused, []() -> uint8_t { return 1; });
    RegisterDouble(tavo::engine::game::kPauseGame, [] {});
    RegisterDouble(tavo::script::input::kPollInput, [](uint32_t) {});
    CountAppliedRecords();
    sys::ResetContentForTesting();
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    services::SignInConsole console;
    console.get_signin_state = [](uint32_t) { return 1u; };
    services::SetSignInConsole(std::move(console));
    PlantU32(kChosenDevice, sys::kSaveDeviceId);
    sys::SetDeviceSpaceForTesting(sys::DeviceSpace{1ull << 36, 100ull << 16});
  }
  void TearDown() override {
    services::SetSignInConsole({});
    sys::SetDeviceSpaceForTesting(std::nullopt);
    sys::ResetContentForTesting();
    vdk::files::FileSystem::Get().Configure({});
    VariableFixture::TearDown();
  }

  // Everything a load writes when it takes a body.
  std::vector<uint8_t> GameState() {
    std::vector<uint8_t> state;
    for (const auto& [address, bytes] : std::vector<std::pair<uint32_t, uint32_t>>{
             {kProgress, 236}, {kOptions, 36}, {kTable, 80}, {kFlagWords, 40},
             {kStateWords, 72}, {kRingPages, 4}, {kControllerOptions, 16},
             {kSaveDataPresent, 1}}) {
      const std::vector<uint8_t> part = ReadBytes(address, bytes);
      state.insert(state.end(), part.begin(), part.end());
    }
    return state;
  }
  // Writes a save named SAVE from state of its own (a saved word variable "keep" = 7 and a saved
  // text "say" = "hi") and returns its file.
  std::string WriteSave() {
    // The game data's levels: "meadow" and "harbour"; the save resumes at "harbour".
    namespace game = tavo::engine::game;
    const uint32_t table = game::kEngineStateBlock.address() +
                           static_cast<uint32_t>(offsetof(game::EngineStateBlock, level_names));
    PlantString(table, "meadow");
    PlantString(table + game::kLevelNameFieldBytes, "harbour");
    PlantU8(game::kEngineStateBlock.address() +
                static_cast<uint32_t>(offsetof(game::EngineStateBlock, level_name_count)),
            2);
    PlantString(game::kLevelNameMirror, "harbour");
    for (uint32_t i = 0; i < 20; ++i) PlantU32(kTable + 4 * i, 100 + i);
    for (uint32_t i = 0; i < 10; ++i) PlantU32(kFlagWords + 4 * i, 0xF0 + i);
    PlantU32(kStateWords + 16, 0x600);
    PlantString(kStateWords + 56, "kept");
    PlantU32(kRingPages, 4);
    PlantU32(kOptions + 16, 90);
    Declare("keep", 3, 1, true, true);
    Set("keep", 0, Value(6, 7));
    Declare("say", 6, 1, true, true);
    Set("say", 0, Value(9, Text(2, "hi")));
    EXPECT_EQ(menus::kSaveGameToStorage(Text(1, "SAVE"), 0), 1);
    return tree_.Read("user/content/saves/SAVE/SAVE");
  }
  // The game moves on after the save: other state words, other variables, no save data read.
  void MoveOn() {
    for (uint32_t i = 0; i < 20; ++i) PlantU32(kTable + 4 * i, 5);
    for (uint32_t i = 0; i < 10; ++i) PlantU32(kFlagWords + 4 * i, 0x11);
    PlantU32(kStateWords + 16, 0x9);
    PlantString(kStateWords + 56, "other");
    PlantU32(kRingPages, 1);
    PlantU32(kOptions + 16, 20);
    PlantU8(kSaveDataPresent, 0);
    menus::kDeleteScriptVariableByName(Text(3, "say"));
    Set("keep", 0, Value(6, 70));
    Declare("late", 3, 1, true, true);
    Set("late", 0, Value(6, 8));
  }
  uint8_t Load() { return menus::kLoadGameFromStorage(Text(1, "SAVE")); }

  tavo::test::TempTree tree_;
};

std::string SizeWord(uint32_t size) {
  return {static_cast<char>(size >> 24), static_cast<char>(size >> 16),
          static_cast<char>(size >> 8), static_cast<char>(size)};
}

TEST_F(SaveRefusalTest, EveryKindOfBrokenSaveIsRefusedAndChangesNothing) {
  const std::string good = WriteSave();
  // The body: the records, "keep" (5, "keep\0", 0x33, 1, 4 bytes), "say" (4, "say\0", 0x36, 1,
  // 3, "hi\0"), the end marker.
  const uint32_t body = kRecords + (1 + 5 + 2 + 4) + (1 + 4 + 2 + 1 + 3) + 1;
  ASSERT_EQ(good.size(), kHeader + body);
  ASSERT_EQ(good.substr(kHeader + kRecords, 5), std::string("\x05keep", 5));
  const uint32_t keep_count = kHeader + kRecords + 1 + 5 + 1;
  const uint32_t say = kHeader + kRecords + 12;
  const auto with = [&](uint32_t at, char byte) {
    std::string bytes = good;
    bytes[at] = byte;
    return bytes;
  };
  const std::string body_bytes = good.substr(kHeader);
  const uint32_t kResumeLevel = kHeader + 144;  // the progress record's 20-byte level name
  ASSERT_EQ(good.substr(kResumeLevel, 8), std::string("harbour\0", 8));
  const auto with_resume = [&](const std::string& name) {
    std::string bytes = good;
    bytes.replace(kResumeLevel, name.size(), name);
    return bytes;
  };
  struct Case {
    const char* what;
    std::string file;
  };
  const std::vector<Case> cases = {
      {"cut inside the magic", good.substr(0, 2)},
      {"cut inside the size word", good.substr(0, 6)},
      {"cut inside the records", good.substr(0, kHeader + 100)},
      {"cut inside the variables", good.substr(0, say + 3)},
      {"cut before the end marker", good.substr(0, good.size() - 1)},
      {"a wrong magic", with(3, 'B')},
      {"a size past the body buffer",
       "AAAA" + SizeWord(4097) + body_bytes + std::string(4097 - body, '\0')},
      {"a size word that leaves out the end marker",
       "AAAA" + SizeWord(body - 1) + body_bytes.substr(0, body - 1)},
      {"a count past the body's end", with(keep_count, '\x40')},
      {"a text length past the body's end", with(say + 1 + 4 + 2, '\x50')},
      {"a name length past the body's end", with(say, '\x7F')},
      {"a body shorter than this version's records",
       "AAAA" + SizeWord(200) + body_bytes.substr(0, 200)},
      {"an empty body", "AAAA" + SizeWord(0)},
      {"a variable type this version does not know", with(keep_count - 1, '\x37')},
      {"an empty resume level name", with(kResumeLevel, '\0')},
      {"a resume level the game data does not have", with(kResumeLevel, 'b')},
      {"a resume level name filling its field", with_resume(std::string(20, 'h'))},
      {"a listed level's name run on past its field", with_resume("harbourharbourharbou")},
  };
  for (const Case& c : cases) {
    MoveOn();
    tree_.Write("user/content/saves/SAVE/SAVE", c.file);
    PlantU32(kErrorBits, 0);
    PlantString(kErrorName, "");
    const std::vector<uint8_t> state = GameState();
    applied_ = 0;
    EXPECT_EQ(Load(), 0) << c.what;
    EXPECT_EQ(ReadU32(kErrorBits), kFailedRead) << c.what;
    EXPECT_EQ(ReadString(kErrorName, 24), "SAVE") << c.what;
    EXPECT_EQ(GameState(), state) << c.what;
    EXPECT_EQ(applied_, 0) << c.what;
    EXPECT_EQ(Names(), (std::vector<std::string>{"keep", "late"})) << c.what;
    EXPECT_EQ(ReadU32(Find("keep") + 0x14), 70u) << c.what;
    EXPECT_EQ(menus::HasNoSaveData(), 1) << c.what;
    menus::kDeleteScriptVariableByName(Text(3, "late"));
  }
  // The whole file, as written, is taken: the state of the save comes back.
  MoveOn();
  tree_.Write("user/content/saves/SAVE/SAVE", good);
  PlantU32(kErrorBits, 0);
  ASSERT_EQ(Load(), 1);
  EXPECT_EQ(ReadU32(kErrorBits), 0u);
  EXPECT_EQ(ReadU32(kTable + 76), 119u);
  EXPECT_EQ(ReadU32(kFlagWords + 36), 0xF9u);
  EXPECT_EQ(ReadU32(kStateWords + 16), 0x600u);
  EXPECT_EQ(ReadString(kStateWords + 56), "kept");
  EXPECT_EQ(ReadString(kProgress + 144, 20), "harbour");
  EXPECT_EQ(ReadU32(kRingPages), 4u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"keep", "say"}));
  EXPECT_EQ(ReadU32(Find("keep") + 0x14), 7u);
  EXPECT_EQ(ReadString(ReadU32(Find("say") + 0x14)), "hi");
  EXPECT_EQ(menus::HasNoSaveData(), 0);
}

}  // namespace
