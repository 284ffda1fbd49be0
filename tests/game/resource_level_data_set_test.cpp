// The generated level data read back by the game's own readers: the data set is written into
// the game drive's folder, the image texts the layout names are planted where the image holds
// them, and the settings readers, the data-folder set-up, the boot's level folder scan, the world
// table load, the level loads and the sector file loads run on it as the game runs them.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/game/boot_engine_api.h"
#include "engine/game/boot_routines_api.h"
#include "engine/game/game_api.h"
#include "engine/game/settings_file_api.h"
#include "engine/game/startup_settings_api.h"
#include "engine/memory/memory_api.h"
#include "engine/memory/memory_records.h"
#include "frontend/movie/movie_api.h"
#include "motion/animation/view_slots_api.h"
#include "render/core/core_api.h"
#include "resource/level/level_load_api.h"
#include "game_data/level_data_set.h"
#include "resource_level_fixture.h"
#include "script/errors/errors_api.h"
#include "sound/api/sound_api.h"

namespace tavo::resource::level::test {
namespace {

namespace gd = tavo::test::game_data;

// The data set's snapshots carry the version the loader expects.
static_assert(gd::kSnapshotVersion == kSnapshotVersion);

constexpr uint32_t kState = 0x82C06220;
constexpr uint32_t kBlockStarts = 0x82C5FE80;
constexpr uint32_t kSceneRoot = 0x82C060A4;
constexpr uint32_t kSectorArray0 = 0x82BD04E0;  // element kind 0's array, a word per sector
constexpr uint32_t kSectorEntries = 0x82BD0680;
constexpr uint32_t kDataPathSlot = 0x82C5E640;
constexpr uint32_t kDataPrefixSlot = 0x82C5EA50;
constexpr uint32_t kLevelSettingA = 0x82836F34;
constexpr uint32_t kLevelSettingB = 0x82836F38;
// Test texts and buffers.
constexpr uint32_t kTexts = 0x82642000;
constexpr uint32_t kOut = 0x82643000;

class LevelDataSetTest : public LevelDataTest {
 protected:
  void SetUp() override {
    LevelDataTest::SetUp();
    // The image's texts and tables as the layout gives them.
    for (const gd::ImageText& text : gd::kAllImageTexts) {
      PlantBytes(text.address, std::vector<uint8_t>(text.place_bytes, 0));
      PlantString(text.address, text.text);
    }
    for (const gd::ImageBytes& value : gd::LevelDataImageValues())
      PlantBytes(value.address, value.bytes);
    // The name builders by data kind, as the layout assigns them.
    const auto code = [](gd::NameBuilder builder) {
      switch (builder) {
        case gd::NameBuilder::kFixedName: return kBuilderCode[0];
        case gd::NameBuilder::kOneName: return kBuilderCode[1];
        case gd::NameBuilder::kFolderName: return kBuilderCode[2];
        case gd::NameBuilder::kTwoNames: return kBuilderCode[3];
      }
      return 0u;
    };
    PlantU32(kBuilders + 4 * 0, code(gd::kGameDataBuilder));
    PlantU32(kBuilders + 4 * 1, code(gd::kSnapshotBuilder));
    PlantU32(kBuilders + 4 * 2, code(gd::kLevelFileBuilder));
    for (uint32_t kind = gd::kFirstSectorKind; kind <= gd::kLastSectorKind; ++kind)
      PlantU32(kBuilders + 4 * kind, code(gd::kSectorFileBuilder));
    // The data path is the game's own (the level data tests give a double).
    RegisterTyped<&frontend::movie::GetDataPathBuffer>(frontend::movie::kGetDataPathBuffer.kAddress);
    // The engine's memory as the start-up sets it up: the folder scan's lists take room.
    StartEngineMemory(0x10000);
    // The neighbours of the loads.
    RegisterDouble(engine::game::kAreLoadingFramesActive, [] { return uint8_t{0}; });
    RegisterDouble(engine::game::kGetLoadingFrameByte, [] { return uint8_t{0}; });
    RegisterDouble(engine::game::kSetLoadingControlByte,
                   [this](uint32_t v) { present_.push_back(v); });
    RegisterDouble(engine::game::kGetLoadingControlByte, [] { return uint8_t{0}; });
    RegisterDouble(render::core::kStartBackgroundRenderThread, [] {});
    RegisterDouble(render::core::kSendBackgroundRenderCommand, [](uint32_t, uint32_t) {});
    RegisterDouble(render::core::kSetRenderMemoryChannel, [](uint8_t) {});
    RegisterDouble(render::core::kRendererStubB, [](uint32_t) {});
    RegisterDouble(render::core::kCloseTextureArchive, [] {});
    RegisterDouble(render::core::kClearTextureArchive, [] {});
    RegisterDouble(sound::api::kLoadSoundBankList, [](uint32_t) {});
    RegisterDouble(sound::api::kResetGlobalSoundDatabase, [] { return 0u; });
    std::string error;
    ASSERT_TRUE(gd::WriteLevelDataSet(tree_ / "game", &error)) << error;
  }
  void TearDown() override {
    EXPECT_EQ(error_reports_, 0);
    engine::memory::ReleaseChannelPair1();
    LevelDataTest::TearDown();
  }
  uint32_t Text(std::string_view text, uint32_t at = 0) {
    PlantString(kTexts + at, text);
    return kTexts + at;
  }
  std::string Read(uint32_t address, uint32_t bytes = 256) {
    return vdk::guest::ReadString(address, bytes);
  }
  std::vector<uint32_t> present_;
};

// The layout's literal paths: what the tree holds and what the game's names come to.
TEST(LevelDataSetLayout, TheFilesLieWhereTheLoadersNameThem) {
  EXPECT_EQ(gd::SnapshotPath(gd::kLevels[0]), "data/meadow/meadow.snp");
  EXPECT_EQ(gd::LevelFilePath(gd::kLevels[1]), "data/summit/level.lvl");
  EXPECT_FALSE(gd::kLevels[0].has_level_file);
  EXPECT_TRUE(gd::kLevels[1].has_level_file);
  EXPECT_EQ(gd::SectorFilePath(7), "data/sector7/sector7");
  EXPECT_EQ(gd::SettingsFileText(),
            "[sound]\r\nRenderFolderA=\r\nRenderFolderB=\r\nLevelSettingA=1\r\nLevelB=-1\r\n");
  // Sizes of the files: the level file's header (4 + 12 + 40), a sector file (44 + 260 + 4 + 4).
  EXPECT_EQ(gd::LevelFile(0).size(), 56u);
  EXPECT_EQ(gd::SectorFile(5).size(), 312u);
  // The snapshot's stream with a level file, no allocations and no saved transforms ends its
  // sector tables at 1564; the two transforms (84 bytes each), the root node (128) and the view
  // slots (80) follow. Without a level file the stream holds 40 bytes more (steps 6, 7, 13, 17
  // and 24) and names the root node (at +72 + 20 + 4) and the view slots (at +72 + 268) itself.
  EXPECT_EQ(gd::LevelRootNode(1), 0x41400000u + 1564 + 168);
  EXPECT_EQ(gd::LevelViewSlotTable(1), 0x41400000u + 1564 + 168 + 128);
  // Then, 16-aligned, the level's script image (level 2's at 1952, level 1's at 1984).
  EXPECT_EQ(gd::LevelSnapshot(1).script, 1952u);
  EXPECT_EQ(gd::LevelSnapshot(0).script, 1984u);
  EXPECT_EQ(gd::LevelRootNode(0), 0x41400000u + 1604 + 168);
  EXPECT_EQ(gd::LevelViewSlotTable(0), 0x41400000u + 1604 + 168 + 128);
  const gd::Snapshot level1 = gd::LevelSnapshot(0);
  const std::vector<uint8_t>& first = level1.bytes.data();
  const auto word = [&first](size_t at) {
    return uint32_t{first[at]} << 24 | uint32_t{first[at + 1]} << 16 | uint32_t{first[at + 2]} << 8 |
           first[at + 3];
  };
  // The object channels: asked for by the level with a level file only.
  EXPECT_EQ(word(68), 0u);
  EXPECT_EQ(gd::LevelSnapshot(1).bytes.data()[71], 1u);
  // Stream at 72: 260 skipped bytes, two words, steps 6 and 7, then step 8's w0 and w1 (root).
  EXPECT_EQ(word(72 + 260 + 8 + 8 + 4), gd::LevelRootNode(0));
  // Step 13 after steps 9 to 12 (4 + 28 + 16).
  EXPECT_EQ(word(72 + 260 + 8 + 8 + 20 + 48), gd::LevelViewSlotTable(0));
}

// The image values: the transform record's size at type 226's entry, the version word last.
TEST(LevelDataSetLayout, TheImageValuesHoldTheSizesAndTheVersion) {
  const std::vector<gd::ImageBytes> values = gd::LevelDataImageValues();
  ASSERT_EQ(values.size(), std::size(gd::kStreamTypeSizes) + 1);
  bool found_transform = false;
  for (const gd::ImageBytes& v : values) {
    if (v.address == 0x8283E110 + 2 * 226) {
      EXPECT_EQ(v.bytes, (std::vector<uint8_t>{0, 84}));
      found_transform = true;
    }
  }
  EXPECT_TRUE(found_transform);
  EXPECT_EQ(values.back().address, 0x8283E2F4u);
  EXPECT_EQ(values.back().bytes, (std::vector<uint8_t>{0, 0, 0, 3}));
}

TEST(LevelDataSetWriter, ARootThatCannotHoldFilesIsReported) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("level_data_set_root_" + std::to_string(getpid()));
  { std::ofstream(file) << "a file, not a folder"; }
  std::string error;
  EXPECT_FALSE(gd::WriteLevelDataSet(file, &error));
  EXPECT_NE(error.find("game.ini"), std::string::npos);
  EXPECT_FALSE(gd::WriteLevelDataSet(file));  // no error text asked for
  std::filesystem::remove(file);
}

TEST_F(LevelDataSetTest, TheSettingsFileGivesItsValuesToBothReaders) {
  // Both names of the one file: the drive prefix's and the data root's.
  const uint32_t by_drive = Text("d:\\game.ini", 0);
  const uint32_t by_root = Text("game:\\game.ini", 0x100);
  const uint32_t fallback = Text("x", 0x200);
  for (const uint32_t path : {by_drive, by_root}) {
    EXPECT_EQ(engine::game::kGetProfileInt(gd::kSettingsSection.address,
                                           gd::kLevelSettingAKey.address, 99, path),
              1);
    EXPECT_EQ(engine::game::kGetProfileInt(gd::kSettingsSection.address,
                                           gd::kLevelSettingBKey.address, 99, path),
              -1);
    PlantString(kOut, "junk");
    engine::game::kGetProfileString(gd::kSettingsSection.address, gd::kRendererFolderAKey.address,
                                    fallback, kOut, 255, path);
    EXPECT_EQ(Read(kOut), "");  // the key is there, with an empty value
  }
  // The start-up values: read into their caches from the file.
  PlantU32(kLevelSettingA, static_cast<uint32_t>(-1));
  PlantU32(kLevelSettingB, static_cast<uint32_t>(-2));
  EXPECT_EQ(engine::game::kLoadStartupSettings(), -1);
  EXPECT_EQ(ReadU32(kLevelSettingA), 1u);
  EXPECT_EQ(ReadU32(kLevelSettingB), static_cast<uint32_t>(-1));
  // The data path the module initialisation leaves for the boot.
  EXPECT_EQ(Read(kDataPathSlot), gd::kDataPath);
}

TEST_F(LevelDataSetTest, TheFolderScanFindsBothLevelFolders) {
  engine::game::kLoadStartupSettings();
  engine::game::kSetUpDataFolders();
  EXPECT_EQ(Read(kDataPrefixSlot), gd::kDataPrefix);
  PlantU32(kState + 0x6C4, 0);
  engine::game::kBuildLevelFolderList();
  const uint32_t list = ReadU32(kState + 0x618);
  ASSERT_NE(list, 0u);
  // The sector folders hold no level file: only the two level folders stay.
  ASSERT_EQ(ReadU32(list + 8), gd::kLevelCount);
  std::set<std::string> names;
  uint32_t node = ReadU32(list);
  for (uint32_t i = 0; i < gd::kLevelCount && node != 0; ++i) {
    names.insert(Read(ReadU32(node + 12)));
    node = ReadU32(node);
  }
  EXPECT_EQ(names, (std::set<std::string>{"meadow", "summit"}));
  EXPECT_EQ(ReadU32(kState + 0x6C4), 0x00FF00FFu);
}

// The layout's launch line names the start level through the level option: the module
// initialisation's option step stores it as the start level name; a line without the option
// leaves the name alone.
TEST_F(LevelDataSetTest, TheLaunchLineNamesTheStartLevel) {
  RegisterDouble(render::core::kRendererRunCheck, [] { return 1u; });
  constexpr uint32_t kLaunchCopy = 0x82CA7780;
  constexpr uint32_t kLevelOptionFlag = 0x82C06094;
  PlantString(kState + 0x3D, "unchanged");
  PlantString(kLaunchCopy, "default.xex");
  engine::game::kApplyLevelOption();
  EXPECT_EQ(Read(kState + 0x3D, 30), "unchanged");
  EXPECT_EQ(ReadU8(kLevelOptionFlag), 0u);
  PlantString(kLaunchCopy, gd::kLaunchLine);
  engine::game::kApplyLevelOption();
  EXPECT_EQ(Read(kState + 0x3D, 30), "meadow");
  EXPECT_EQ(Read(kState + 0x3D, 30), gd::kStartLevel.name);
  EXPECT_EQ(ReadU8(kLevelOptionFlag), 1u);
}

TEST_F(LevelDataSetTest, TheWorldTableGivesTheTwoLevelNames) {
  PlantString(kState + 0x1F, "stale");
  // The boot's limit of sector 0's first element.
  PlantU32(kSectorEntries + 8, 1500);
  kLoadWorldTable();
  EXPECT_EQ(ReadU32(kSectorEntries + 8), 1500u);
  EXPECT_EQ(ReadU32(kBlockStarts), gd::kGameDataBase);
  EXPECT_EQ(ReadU8(kState + 0x1B32), 2u);
  EXPECT_EQ(Read(kState + 0x6CD, 30), "meadow");
  EXPECT_EQ(Read(kState + 0x6CD + 30, 30), "summit");
  // No next level name: the front-end start takes the start level.
  EXPECT_EQ(Read(kState + 0x1F, 30), "");
}

// Each level in both alternate-channel modes: its level file in slot 3 (mode 1) or 2 (mode 2),
// its snapshot in slot 1, the header word, the root node and the level's index.
TEST_F(LevelDataSetTest, EachLevelLoadsWithItsFileAndSnapshot) {
  kLoadWorldTable();
  struct Case {
    uint32_t level;
    uint32_t mode;
    uint32_t slot;
    uint32_t base;
  };
  for (const Case c : {Case{0, 1, 3, 0x41700000}, Case{1, 2, 2, 0x41500000},
                       Case{1, 1, 3, 0x41700000}, Case{0, 2, 2, 0x41500000}}) {
    SCOPED_TRACE(c.level * 10 + c.mode);
    mode_ = c.mode;
    present_.clear();
    PlantString(kState + 1, gd::kLevels[c.level].name);
    PlantU8(kState + 0x1B33, 0xEE);
    LoadLevelDataFile(kState + 1);
    const gd::Level& level = gd::kLevels[c.level];
    EXPECT_EQ(present_, std::vector<uint32_t>{level.has_level_file ? 1u : 0u});
    EXPECT_EQ(ReadU32(kBlockStarts + 4 * c.slot), level.has_level_file ? c.base : 0u);
    EXPECT_EQ(ReadU32(kBlockStarts + 4 * 1), gd::kSnapshotBase);
    // The header word: the view slot table's address, five zero slots in the snapshot.
    const uint32_t view_slots = ReadU32(kState + 0x5D8);
    EXPECT_EQ(view_slots, gd::LevelViewSlotTable(c.level));
    for (uint32_t k = 0; k < 80; k += 4) EXPECT_EQ(ReadU32(view_slots + k), 0u);
    // The level's first channel serves the level's allocations (the view slot cameras).
    EXPECT_NE(engine::memory::kEngineAlloc(220, 0), 0u);
    // The level load's view slot reset works on it (the drawn-object list empty).
    PlantU32(kState + 0x5DC, 0);
    motion::animation::kResetViewSlots();
    EXPECT_EQ(ReadU8(view_slots + 12), 0u);
    const uint32_t root = ReadU32(kSceneRoot);
    EXPECT_EQ(root, gd::LevelRootNode(c.level));
    EXPECT_EQ(ReadU8(kState + 0x1B33), c.level);
    // The root node: its local transform the identity, its one child the level's object node.
    EXPECT_EQ(ReadU32(ReadU32(root + 32)), 1u);
    EXPECT_EQ(ReadFloat(ReadU32(root + 32) + 4), 1.0f);
    EXPECT_EQ(ReadU32(root + 16), 1u);
    const uint32_t node = ReadU32(root + 8);
    EXPECT_EQ(ReadU32(root + 12), node);
    EXPECT_EQ(ReadU32(node), 2u);          // an object handle
    EXPECT_EQ(ReadU32(node + 28), root);   // under the root
    EXPECT_NE(ReadU32(node + 36), 0u);     // with a global transform the walk moves
    // The game object's word +12: the script's slot, whose holder's first instance is the
    // script instance at the image's start (the image's offsets 0x1E0, 0x320).
    const uint32_t script = 0x41400000u + (c.level == 0 ? 1984 : 1952);
    const uint32_t object = ReadU32(node + 4);
    EXPECT_EQ(ReadU32(object + 12), script + 0x1E0);
    EXPECT_EQ(ReadU32(script + 0x1E0), script + 0x320);
    EXPECT_EQ(ReadU32(script + 0x320 + 8), script);
    for (uint32_t k = 0; k < 12; k += 4) EXPECT_EQ(ReadU32(object + k), 0u) << k;
    // Sectors 1 to 4 hold no element in use.
    for (uint32_t n = 1; n <= 4; ++n) EXPECT_EQ(ReadU32(kSectorArray0 + 4 * n), 0u);
    // The object channel pair of the mode, for the level with a level file.
    const bool pair3 = level.has_level_file && c.mode == 1;
    const bool pair2 = level.has_level_file && c.mode != 1;
    for (const auto& [channel, created] :
         {std::pair{4, pair2}, std::pair{5, pair2}, std::pair{6, pair3}, std::pair{7, pair3}}) {
      EXPECT_EQ(engine::memory::kChannels->created[channel], created ? 1 : 0) << channel;
    }
    // The unload gives the level's blocks and channels back.
    engine::helpers::ReleaseBlockSlot(1);
    engine::helpers::ReleaseBlockSlot(c.slot);
    engine::memory::ReleaseChannelPair1();
    engine::memory::ReleaseChannelPair2();
    engine::memory::ReleaseChannelPair3();
  }
}

TEST_F(LevelDataSetTest, EachSectorFileLoadsIntoItsTables) {
  for (const gd::Level& level : gd::kLevels) {
    for (const uint32_t n : level.sectors) {
      SCOPED_TRACE(n);
      LoadSectorFile(Text(gd::SectorName(n)), n);
      const uint32_t base = 0x41900000 + n * 0x10000;
      EXPECT_EQ(ReadU32(kBlockStarts + 4 * (102 + n)), base);
      EXPECT_EQ(ReadU32(kSectorEntries + 260 * n + 8), 1u);
      // Element 0's word: the count words after it in the file (44 + 260 + 4).
      EXPECT_EQ(ReadU32(kSectorArray0 + 4 * n), base + 308);
      UnloadSector(n);
      EXPECT_EQ(ReadU32(kSectorArray0 + 4 * n), 0u);
      EXPECT_EQ(ReadU32(kBlockStarts + 4 * (102 + n)), 0u);
    }
  }
}

// Each of the data set's files cut short: its loader refuses it and the globals it would fill
// keep their values.
TEST_F(LevelDataSetTest, EachFileCutShortIsRefusedByItsLoader) {
  const gd::Level& level = gd::kLevels[0];
  const auto cut = [this](const std::string& path, size_t keep) {
    const std::string bytes = tree_.Read("game/" + path);
    ASSERT_GT(bytes.size(), keep);
    tree_.Write("game/" + path, bytes.substr(0, keep));
  };
  // The game data inside its name lists.
  cut(std::string(gd::kGameDataFile), 100);
  PlantU8(kState + 0x1B32, 0x33);
  kLoadWorldTable();
  EXPECT_EQ(ReadU8(kState + 0x1B32), 0x33u);
  // The snapshot inside its sector tables.
  cut(gd::SnapshotPath(level), 1000);
  PlantString(kState + 1, level.name);
  PlantU32(kState + 0x5D8, 0x5D85D8);
  LoadLevelDataFile(kState + 1);
  EXPECT_TRUE(present_.empty());
  EXPECT_EQ(ReadU32(kState + 0x5D8), 0x5D85D8u);
  // A sector file inside its elements.
  cut(gd::SectorFilePath(level.sectors[0]), 100);
  LoadSectorFile(Text(gd::SectorName(level.sectors[0])), level.sectors[0]);
  EXPECT_EQ(ReadU32(kSectorArray0 + 4 * level.sectors[0]), 0u);
  EXPECT_EQ(ReadU32(kBlockStarts + 4 * (102 + level.sectors[0])), 0u);
}

}  // namespace
}  // namespace tavo::resource::level::test
