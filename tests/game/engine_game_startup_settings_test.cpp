// The start-up settings values on a real settings file, and the start level from the launch
// string's level option (the path builders, the launch string and the renderer's check are
// doubles).
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/file_system.h>

#include "engine/game/game_api.h"
#include "frontend/movie/movie_api.h"
#include "render/core/core_api.h"
#include "platform/files_temp_tree.h"
#include "support/guest_test.h"

namespace {

namespace game = tavo::engine::game;

constexpr uint32_t kSection = 0x820052F4;
constexpr uint32_t kFolderAKey = 0x82005488;
constexpr uint32_t kFolderBKey = 0x82005478;
constexpr uint32_t kSettingAKey = 0x82005498;
constexpr uint32_t kSettingBKey = 0x820054A8;
constexpr uint32_t kFolderDefault = 0x820A7432;
constexpr uint32_t kFolderA = 0x82BFE260;
constexpr uint32_t kFolderB = 0x82BFE380;
// The two level settings are cached in these words after the first read.
constexpr uint32_t kSettingA = 0x82836F34;
constexpr uint32_t kSettingB = 0x82836F38;
constexpr uint32_t kDataFileName = 0x820054B0;
constexpr uint32_t kLevelOption = 0x82005394;
constexpr uint32_t kScanFormat = 0x8200545C;
// The scan buffer for the level name starts out with these bytes, so they become the name when
// nothing follows the option.
constexpr uint32_t kInitialBytes = 0x820A7480;
constexpr uint32_t kLevelOptionFlag = 0x82C06094;
// The field runs from 0x3D up to 0x5B, which is 30 bytes: 29 characters and the terminator. The
// two neighbours below catch writes outside it.
constexpr uint32_t kStartLevelName = 0x82C06220 + 0x3D;
constexpr uint32_t kNextLevelNameLast = 0x82C06220 + 0x3C;  // the byte before the field
constexpr uint32_t kFrontEndHold = 0x82C06220 + 0x5B;       // the byte after it
constexpr uint32_t kVolumeName = 0x82875BE8;
constexpr uint32_t kVolumeRoot = 0x82BFE510;
constexpr uint32_t kLaunch = 0x82A00000;

// The settings come from a real file, while the routines around them are doubles. The path double
// decides which file is opened, and its counter tells how often a getter went to the file instead
// of its cached word.
class EngineSettingsStartupTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    ASSERT_EQ(vdk::files::FileSystem::Get().MountUtilityDrive(), vdk::files::kStatusSuccess);
    for (const auto& [address, text] : std::vector<std::pair<uint32_t, std::string>>{
             {0x82874CF0, "["}, {0x82874CF4, "]"}, {0x82874CF8, "["}, {0x82874CFC, "]"},
             {0x82874D00, "%d"}, {kFolderAKey, "FolderA"}, {kFolderBKey, "FolderB"},
             {kSettingAKey, "LevelA"}, {kSettingBKey, "LevelB"}, {kFolderDefault, "none"},
             {kLevelOption, "-level="}, {kScanFormat, "%s"}}) {
      PlantString(address, text);
    }
    // The X lies behind the terminator and must not become part of the header, which is [Startup].
    PlantBytes(kSection, std::vector<uint8_t>{'S', 't', 'a', 'r', 't', 'u', 'p', 0, 'X'});
    // Nine bytes planted without a terminator; the path double has to receive all nine.
    PlantBytes(kDataFileName, std::vector<uint8_t>{'s', 'e', 't', 't', 'i', 'n', 'g', 's', '!'});
    PlantBytes(kInitialBytes, std::vector<uint8_t>{'Q', 0});
    // These values mean not read yet, and they differ: -1 for A and -2 for B. That is why a -1
    // from the file is read again for A but is final for B.
    PlantU32(kSettingA, 0xFFFFFFFF);
    PlantU32(kSettingB, 0xFFFFFFFE);
    // The member is read at the time of the call, so a test can switch to another file by
    // assigning rooted_path_ after SetUp.
    RegisterDouble(game::kBuildRootedPath, [this](uint32_t buffer) {
      ++rooted_paths_;
      PlantString(buffer, rooted_path_);
    });
    RegisterDouble(tavo::frontend::movie::kBuildDataFilePath,
                   [this](uint32_t name) {
                     data_file_names_.push_back(ReadString(name));
                     return 0u;
                   });
    // The answer is always 1; the tests use only the number of calls.
    RegisterDouble(tavo::render::core::kRendererRunCheck, [this] {
      ++run_checks_;
      return 1u;
    });
    RegisterDouble(game::kGetLaunchString, [] { return kLaunch; });
  }
  void TearDown() override {
    vdk::files::FileSystem::Get().Configure({});
    GuestTest::TearDown();
  }
  void WriteSettings(const std::string& bytes) { tree_.Write("cache/utility/startup.ini", bytes); }
  tavo::test::TempTree tree_;
  std::string rooted_path_ = "z:\\startup.ini";
  int rooted_paths_ = 0;
  int run_checks_ = 0;
  std::vector<std::string> data_file_names_;
};

TEST_F(EngineSettingsStartupTest, RendererFoldersFromTheFileOrTheDefault) {
  // FolderB is left out on purpose, so one file shows both a value that is found and the default.
  WriteSettings("[Startup]\r\nFolderA=gfx\\hd\r\n");
  EXPECT_EQ(game::kGetRendererFolderA(), kFolderA);
  EXPECT_EQ(ReadString(kFolderA), "gfx\\hd");
  EXPECT_EQ(game::kGetRendererFolderB(), kFolderB);
  EXPECT_EQ(ReadString(kFolderB), "none");
  // Every call reads the file again.
  WriteSettings("[Startup]\nFolderA=sd\n");
  game::kGetRendererFolderA();
  EXPECT_EQ(ReadString(kFolderA), "sd");
  // Three getter calls built three paths, so the folders are not cached as the level settings are.
  EXPECT_EQ(rooted_paths_, 3);
}

TEST_F(EngineSettingsStartupTest, WithoutTheKeysOrTheFileTheDefaults) {
  // The pass without a file has to come first, because its folder getters create the file. The
  // second pass then writes its own contents over it.
  for (const bool file : {false, true}) {
    SCOPED_TRACE(file ? "a file without the keys" : "no file");
    if (file) WriteSettings("[Startup]\r\nOther=1\r\n");
    // The first pass leaves 1 and -1 in the cached words. Without this reset the second pass would
    // answer from them and never look at the file.
    PlantU32(kSettingA, 0xFFFFFFFF);
    PlantU32(kSettingB, 0xFFFFFFFE);
    EXPECT_EQ(game::kGetLevelSettingA(), 1);
    EXPECT_EQ(game::kGetLevelSettingB(), -1);
    game::kGetRendererFolderA();
    game::kGetRendererFolderB();
    // No file: the string reader makes it, empty, and its output stays empty (no section).
    EXPECT_EQ(ReadString(kFolderA), file ? "none" : "");
    EXPECT_EQ(ReadString(kFolderB), file ? "none" : "");
  }
}

TEST_F(EngineSettingsStartupTest, OnTheReadOnlyGameDriveAMissingFileGivesTheDefaults) {
  // The string reader cannot create the file on this drive, so the open fails and the default none
  // is returned. On the utility drive the same missing file gives an empty text.
  rooted_path_ = "game:\\startup.ini";
  EXPECT_EQ(game::kGetLevelSettingA(), 1);
  EXPECT_EQ(game::kGetLevelSettingB(), -1);
  game::kGetRendererFolderA();
  EXPECT_EQ(ReadString(kFolderA), "none");
  tree_.Write("game/startup.ini", "[Startup]\r\nFolderA=gfx\r\n");
  game::kGetRendererFolderA();
  EXPECT_EQ(ReadString(kFolderA), "gfx");
}

TEST_F(EngineSettingsStartupTest, LevelSettingsAreReadOnceAndCached) {
  WriteSettings("[Startup]\r\nLevelA=5\r\nLevelB=-1\r\n");
  EXPECT_EQ(game::kGetLevelSettingA(), 5);
  EXPECT_EQ(ReadU32(kSettingA), 5u);
  EXPECT_EQ(game::kGetLevelSettingB(), -1);
  // One path for each setting. The same count after the file has changed shows that neither getter
  // opened it again.
  EXPECT_EQ(rooted_paths_, 2);
  WriteSettings("[Startup]\r\nLevelA=6\r\nLevelB=8\r\n");
  EXPECT_EQ(game::kGetLevelSettingA(), 5);
  // A stored -1 is final for B.
  EXPECT_EQ(game::kGetLevelSettingB(), -1);
  EXPECT_EQ(rooted_paths_, 2);
}

TEST_F(EngineSettingsStartupTest, ALevelSettingAOfMinusOneIsReadAgain) {
  WriteSettings("[Startup]\r\nLevelA=-1\r\n");
  EXPECT_EQ(game::kGetLevelSettingA(), -1);
  // The cached -1 equals A's mark for not read, so the next call goes back to the file and finds
  // 4.
  WriteSettings("[Startup]\r\nLevelA=4\r\n");
  EXPECT_EQ(game::kGetLevelSettingA(), 4);
  EXPECT_EQ(rooted_paths_, 2);
}

TEST_F(EngineSettingsStartupTest, LoadStartupSettingsBuildsTheDataFilePathThenReadsBoth) {
  WriteSettings("[Startup]\r\nLevelA=2\r\nLevelB=3\r\n");
  // The result is LevelB's value; LevelA is 2 here, so the two cannot be confused.
  EXPECT_EQ(game::kLoadStartupSettings(), 3);
  EXPECT_EQ(data_file_names_, std::vector<std::string>{"settings!"});
  EXPECT_EQ(ReadU32(kSettingA), 2u);
  EXPECT_EQ(ReadU32(kSettingB), 3u);
}

TEST_F(EngineSettingsStartupTest, LaunchStringsAndTheStartLevel) {
  struct Case {
    const char* name;
    std::string launch;
    uint8_t flag;
    std::string start;  // the start level name afterwards (it starts as "OLD")
  };
  // Together with the seven characters of -level= this makes a launch string of 255 characters.
  const std::string long_name(248, 'A');
  // The name is scanned with %s, which skips leading white space and stops at the next: "  moat x"
  // gives moat. If nothing follows the option, the scan stores nothing and the buffer's initial Q
  // remains.
  const std::vector<Case> cases = {
      {"no option", "-windowed -fast", 0, "OLD"},
      {"the option", "-windowed -level=CASTLE$3 -fast", 1, "CASTLE$3"},
      {"the name runs to the end", "-level=tower", 1, "tower"},
      {"white space after the option first", "-level=  moat x", 1, "moat"},
      {"nothing after the option: the buffer's first bytes", "-x -level=", 1, "Q"},
      {"case-sensitive", "-LEVEL=CASTLE", 0, "OLD"},
      {"a 255-character launch string: 39 scanned, 29 kept", "-level=" + long_name, 1,
       std::string(29, 'A')},
      {"the first option counts", "-level=one -level=two", 1, "one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // OLD is planted again for each case, so a launch string without the option has to leave the
    // name untouched.
    PlantString(kStartLevelName, "OLD");
    PlantU8(kNextLevelNameLast, 0x5A);
    PlantU8(kFrontEndHold, 0x6B);
    // 0xEE is neither of the two answers, so a flag of 0 must have been stored and not just left
    // over.
    PlantU8(kLevelOptionFlag, 0xEE);
    PlantString(kLaunch, c.launch);
    // The renderer's check has to run exactly once per call, even when the launch string has no
    // option.
    const int checks = run_checks_;
    game::kApplyLevelOption();
    EXPECT_EQ(ReadU8(kLevelOptionFlag), c.flag);
    EXPECT_EQ(ReadString(kStartLevelName, 64), c.start);
    EXPECT_EQ(run_checks_, checks + 1);
    // The bytes on both sides of the field stay as planted, even for the name of 248 characters.
    EXPECT_EQ(ReadU8(kNextLevelNameLast), 0x5A);
    EXPECT_EQ(ReadU8(kFrontEndHold), 0x6B);

    // GetStartLevelName reads the same, returns the field and leaves the flag alone.
    PlantString(kStartLevelName, "OLD");
    PlantU8(kLevelOptionFlag, 0xEE);
    EXPECT_EQ(game::kGetStartLevelName(), kStartLevelName);
    EXPECT_EQ(ReadString(kStartLevelName, 64), c.start);
    EXPECT_EQ(ReadU8(kLevelOptionFlag), 0xEE);
    EXPECT_EQ(ReadU8(kFrontEndHold), 0x6B);
  }
}

TEST_F(EngineSettingsStartupTest, SetStartLevelNameCutsToTwentyNineCharacters) {
  PlantU8(kFrontEndHold, 0x6B);
  // The lengths lie on both sides of the limit: 29 characters fit whole, while 30 and 40 are cut
  // to 29. The launch address serves here only as scratch memory for the source text.
  for (const std::string& name : {std::string(""), std::string("CASTLE"), std::string(29, 'B'),
                                  std::string(30, 'C'), std::string(40, 'D')}) {
    PlantString(kLaunch, name);
    game::kSetStartLevelName(kLaunch);
    EXPECT_EQ(ReadString(kStartLevelName, 64), name.substr(0, 29));
    EXPECT_EQ(ReadU8(kFrontEndHold), 0x6B);
  }
}

TEST_F(EngineSettingsStartupTest, TheVolumeNameBufferIsClearedAndReturned) {
  PlantU8(kVolumeName, 0xAA);
  // The root names a drive that does not exist, so no volume name replaces the cleared first byte.
  PlantString(kVolumeRoot, "nodrive:\\");
  EXPECT_EQ(game::kGetVolumeName(), kVolumeName);
  EXPECT_EQ(ReadU8(kVolumeName), 0);
}

}  // namespace
