// The generated level data read back by the game's own readers: the data set is written into
// the game drive's folder, the image texts the layout names are planted where the image holds
// them, and the settings readers, the data-folder set-up, the boot's level folder scan, the world
// table load, the level loads and the sector file loads run on it as the game runs them.
#include <unistd.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/game/boot/boot_engine_api.h"
#include "engine/game/boot/boot_routines_api.h"
#include "engine/game/game_api.h"
#include "engine/game/settings/settings_file_api.h"
#include "engine/game/settings/startup_settings_api.h"
#include "engine/game/drawing/view_drawing_api.h"
#include "engine/memory/memory_api.h"
#include "engine/memory/memory_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "frontend/movie/movie_api.h"
#include "motion/animation/view_slots/view_slots_api.h"
#include "render/core/core_api.h"
#include "resource/level/level_load_api.h"
#include "game_data/level_data_set.h"
#include "game_data/level_objects.h"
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
  EXPECT_EQ(gd::LevelRootNode(0), 0x41400000u + 1604 + 168);
  EXPECT_EQ(gd::LevelViewSlotTable(0), 0x41400000u + 1604 + 168 + 128);
  // Then both levels' global root node at 0x900 (its transforms before it), the dormant root node
  // at 0xA30 (its transforms before it) and, 16-aligned, the level's script image.
  for (uint32_t level = 0; level < gd::kLevelCount; ++level) {
    EXPECT_EQ(gd::LevelSnapshot(level).global_root, 0x900u);
    EXPECT_EQ(gd::LevelSnapshot(level).script, 0xA30u + 128);
  }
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
  ASSERT_EQ(values.size(), std::size(gd::kStreamTypeSizes) + gd::ObjectImageValues().size() + 1);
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
  // No next level name: the front-end start takes the start level, which the file names: the
  // title level (a launch line's level option names another in its place).
  EXPECT_EQ(Read(kState + 0x1F, 30), "");
  EXPECT_EQ(Read(kState + 0x3D, 30), gd::kTitleLevel.name);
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
    // The root node: a grouping node, its local transform the identity, its one child the
    // level's volume node. The global root: the level's two objects.
    EXPECT_EQ(ReadU32(root), 1u);
    EXPECT_EQ(ReadU32(ReadU32(root + 32)), 1u);
    EXPECT_EQ(ReadFloat(ReadU32(root + 32) + 4), 1.0f);
    EXPECT_EQ(ReadU32(root + 16), 1u);
    EXPECT_EQ(ReadU32(ReadU32(root + 8)), 4u);
    const uint32_t global_root = 0x41400900;
    EXPECT_EQ(ReadU32(global_root), 1u);
    EXPECT_EQ(ReadU32(global_root + 16), 2u);
    const uint32_t node = ReadU32(global_root + 8);
    EXPECT_EQ(ReadU32(ReadU32(global_root + 12) + 24), node);  // the last child's previous sibling
    EXPECT_EQ(ReadU32(node + 20), ReadU32(global_root + 12));
    EXPECT_EQ(ReadU32(node), 2u);                // an object handle
    EXPECT_EQ(ReadU32(node + 28), global_root);  // under the global root
    EXPECT_NE(ReadU32(node + 36), 0u);     // with a global transform the walk moves
    // The game object's word +12: the script's slot, whose holder's first instance is the
    // script instance at the image's start (the image's offsets 0x1E0, 0x320).
    const uint32_t script = 0x41400000u + 0xA30 + 128;
    const uint32_t object = ReadU32(node + 4);
    EXPECT_EQ(ReadU32(object + 12), script + 0x1E0);
    EXPECT_EQ(ReadU32(script + 0x1E0), script + 0x320);
    EXPECT_EQ(ReadU32(script + 0x320 + 8), script);
    // Its animation component and descriptor; no motion link, no state record.
    EXPECT_NE(ReadU32(object + 0), 0u);
    EXPECT_EQ(ReadU32(ReadU32(object + 4) + 12), node);
    EXPECT_EQ(ReadU32(object + 8), 0u);
    EXPECT_EQ(ReadU32(object + 16), 0u);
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
// keep their values (the refused level load also raises its one engine error).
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
  EXPECT_EQ(error_reports_, 1);  // the refused load's fatal engine error
  error_reports_ = 0;
  // A sector file inside its elements.
  cut(gd::SectorFilePath(level.sectors[0]), 100);
  LoadSectorFile(Text(gd::SectorName(level.sectors[0])), level.sectors[0]);
  EXPECT_EQ(ReadU32(kSectorArray0 + 4 * level.sectors[0]), 0u);
  EXPECT_EQ(ReadU32(kBlockStarts + 4 * (102 + level.sectors[0])), 0u);
}

// ---- The level's objects ------------------------------------------------------------------

namespace objects = engine::objects;

// The writer's offsets are the objects layer's records'.
static_assert(gd::kSceneNodeBytes == sizeof(engine::scene::SceneNode));
static_assert(gd::kGameObjectBytes == sizeof(objects::GameObject));
static_assert(gd::kDescriptorBytes == sizeof(objects::DescriptorComponent));
static_assert(gd::kAnimationComponentBytes == sizeof(objects::AnimationComponent));
static_assert(gd::kObjectStateRecordBytes == sizeof(objects::ObjectStateRecord));
static_assert(gd::kObjectStateBlockBytes == sizeof(objects::ObjectStateBlock));
static_assert(gd::kObjectStateWord == offsetof(objects::GameObject, object_state));
static_assert(gd::kObjectScriptSlotWord == offsetof(objects::GameObject, script_slot));
static_assert(gd::kDescriptorNodeWord == offsetof(objects::DescriptorComponent, node));
static_assert(gd::kDescriptorFlagsByte == offsetof(objects::DescriptorComponent, flags));
static_assert(gd::kDescriptorKindByte == offsetof(objects::DescriptorComponent, object_kind));
static_assert(gd::kAnimationLocal == offsetof(objects::AnimationComponent, local));
static_assert(gd::kAnimationGlobalWord == offsetof(objects::AnimationComponent, global));
static_assert(gd::kAnimationOpacityByte == offsetof(objects::AnimationComponent, byte_15a));
static_assert(gd::kBlockViewSlotWord == offsetof(objects::ObjectStateBlock, word_74));
static_assert(gd::kBlockViewBoundByte == offsetof(objects::ObjectStateBlock, flag_79));
static_assert(gd::kBlockChannelByte == offsetof(objects::ObjectStateBlock, byte_78));
static_assert(gd::kComponentKindTable == objects::kComponentKindTable.address());

// The component-kind table's entries: each kind's functions at its entry (24 bytes, kind k at
// 0x82836CF8 + 24k; create +8, destroy +12, reset +16), the game's own functions.
TEST(LevelDataSetLayout, TheComponentKindTableNamesEachKindsFunctions) {
  std::vector<gd::ImageBytes> values = gd::ObjectImageValues();
  ASSERT_EQ(values.size(), 7u);
  // Last, the global root word (the engine state block's +0x1B60): the levels' global root.
  EXPECT_EQ(values.back().address, 0x82C07D80u);
  EXPECT_EQ(values.back().bytes, (std::vector<uint8_t>{0x41, 0x40, 0x09, 0x00}));
  values.pop_back();
  // Before it the dormant root word (+0x1B58): the node after the global root in each snapshot.
  EXPECT_EQ(values.back().address, 0x82C07D78u);
  EXPECT_EQ(values.back().bytes, (std::vector<uint8_t>{0x41, 0x40, 0x0A, 0x30}));
  values.pop_back();
  const auto word = [](const gd::ImageBytes& v, size_t at) {
    return uint32_t{v.bytes[at]} << 24 | uint32_t{v.bytes[at + 1]} << 16 |
           uint32_t{v.bytes[at + 2]} << 8 | v.bytes[at + 3];
  };
  struct Case {
    uint32_t address, link, create, destroy, reset;
  };
  const Case cases[] = {
      {0x82836CF8, 0, objects::kCreateAnimationComponent.kAddress,
       objects::kDestroyAnimationComponent.kAddress, objects::kResetAnimationComponent.kAddress},
      {0x82836D10, objects::kLinkDescriptorFromTemplate.kAddress,
       objects::kCreateDescriptorComponent.kAddress, 0, objects::kResetDescriptorComponent.kAddress},
      {0x82836D40, 0, objects::kCreateComponent3.kAddress, 0,
       objects::kRestartObjectScript.kAddress},
      {0x82836D58, 0, objects::kCreateObjectStateRecord.kAddress, 0,
       objects::kResetObjectStateRecord.kAddress},
      {0x82836DB8, 0, objects::kAttachVolumeComponent.kAddress, 0,
       objects::kResetVolumeComponent.kAddress},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const gd::ImageBytes& v = values[i];
    EXPECT_EQ(v.address, cases[i].address);
    ASSERT_EQ(v.bytes.size(), 24u);
    EXPECT_EQ(word(v, 0), cases[i].link);
    EXPECT_EQ(word(v, 4), 0u);
    EXPECT_EQ(word(v, 8), cases[i].create);
    EXPECT_EQ(word(v, 12), cases[i].destroy);
    EXPECT_EQ(word(v, 16), cases[i].reset);
    EXPECT_EQ(word(v, 20), 0u);
  }
  // The table ends where the image's six check words start.
  EXPECT_LE(values.back().address + 24, 0x82836E00u);
}

// Each level's two objects in its snapshot, at literal offsets of their records: the one that
// runs the script and the viewer, whose four state blocks ask for view slot 0.
TEST(LevelDataSetLayout, EachLevelsObjectsHoldTheirRecords) {
  for (uint32_t level = 0; level < gd::kLevelCount; ++level) {
    SCOPED_TRACE(level);
    const gd::Snapshot s = gd::LevelSnapshot(level);
    const std::vector<uint8_t>& d = s.bytes.data();
    const auto word = [&d](size_t at) {
      return uint32_t{d.at(at)} << 24 | uint32_t{d.at(at + 1)} << 16 |
             uint32_t{d.at(at + 2)} << 8 | d.at(at + 3);
    };
    const auto at = [](size_t offset) { return 0x41400000u + static_cast<uint32_t>(offset); };
    const uint32_t root = 0x41400900;
    EXPECT_EQ(word(s.root_node + 0), 1u);  // a plain grouping node: it needs no owner
    // The level scene root's one child: the level's volume node.
    EXPECT_EQ(word(s.root_node + 16), 1u);
    EXPECT_EQ(word(s.root_node + 8), at(s.volume_node));
    EXPECT_EQ(word(s.root_node + 12), at(s.volume_node));
    {
      const size_t v = s.volume_node;
      const size_t volume = v + 128;
      const size_t cell = volume + 416;
      const size_t light = cell + 16;
      EXPECT_EQ(word(v + 0), 4u);  // owner kind 4: a volume
      EXPECT_EQ(word(v + 4), at(volume));
      EXPECT_EQ(word(v + 28), gd::LevelRootNode(level));
      EXPECT_EQ(word(word(v + 32) - 0x41400000u), 1u);  // local: identity
      EXPECT_EQ(word(word(v + 36) - 0x41400000u), 1u);  // global: identity
      EXPECT_EQ(word(volume + 0), 0u);  // no members yet
      EXPECT_EQ(word(volume + 12), at(cell));
      EXPECT_EQ(word(volume + 16), at(cell));
      EXPECT_EQ(word(volume + 20), 1u);
      EXPECT_EQ(word(volume + 44), 0u);  // no seam links
      EXPECT_EQ(word(volume + 96), 0xC9742400u);   // -1e6
      EXPECT_EQ(word(volume + 108), 0x49742400u);  // 1e6
      EXPECT_EQ(d[volume + 126], 0u);
      EXPECT_EQ(d[volume + 127], 64u);
      EXPECT_EQ(word(volume + 408), 0xFFFFFFFFu);
      EXPECT_EQ(word(cell + 0), at(light));
      EXPECT_EQ(word(cell + 4), 0u);
      EXPECT_EQ(word(cell + 12), at(v));
      EXPECT_EQ(d[light + 0], 1u);
      EXPECT_EQ(word(light + 8), 6u << 16);  // kind 6: the sector ambient light
      EXPECT_EQ(word(light + 52), 1u);
      const uint32_t colour = gd::kLevels[level].clear_colour;
      for (uint32_t k = 0; k < 3; ++k) {
        const uint32_t channel = (colour >> (16 - 8 * k)) & 0xFF;
        EXPECT_EQ(word(light + 252 + 4 * k), std::bit_cast<uint32_t>(channel / 255.0f)) << k;
      }
      // The volume node's box (every point) and its one child, the level's mesh node.
      EXPECT_EQ(word(v + 48), 0x10u);  // its volumes are boxes
      const size_t box = word(v + 52) - 0x41400000u;
      EXPECT_EQ(word(box + 0), 0xC9742400u);
      EXPECT_EQ(word(box + 20), 0x49742400u);
      EXPECT_EQ(word(v + 16), 1u);
      EXPECT_EQ(word(v + 8), at(s.mesh_node));
      EXPECT_EQ(word(v + 12), at(s.mesh_node));
      EXPECT_EQ(d.size(), box + 24);
    }
    {
      // The mesh node (owner kind 0x400) and its mesh record: the level asset's 4 or 5 vertices
      // and 2 or 3 faces, one entry of kind 1 naming its part.
      const uint32_t vertices = level == 0 ? 4 : 5;
      const uint32_t faces = level == 0 ? 2 : 3;
      const size_t n = s.mesh_node;
      EXPECT_EQ(word(n + 0), 0x400u);
      EXPECT_EQ(word(n + 4), at(s.mesh));
      EXPECT_EQ(word(n + 28), at(s.volume_node));
      const size_t m = s.mesh;
      EXPECT_EQ(word(m + 36), vertices << 16 | 1);
      EXPECT_EQ(word(m + 88), 0u);
      const size_t kinds = word(m + 16) - 0x41400000u;
      EXPECT_EQ(word(kinds), 1u << 16);
      const size_t part = word(word(m + 20) - 0x41400000u) - 0x41400000u;
      EXPECT_EQ(part, m + 92);
      EXPECT_EQ(word(part + 4), faces << 16 | vertices);  // triangles, texture coordinates
      EXPECT_EQ(word(part + 8), 1u << 16);                // one layer
      EXPECT_EQ(word(part + 40), vertices << 16);         // source vertices
      EXPECT_EQ(word(part + 76), 0xFFFFFFFFu);            // every pass
      // The first position: level 1's (-1, -1, 0), level 2's (0, 0, 0).
      const size_t positions = word(m + 0) - 0x41400000u;
      EXPECT_EQ(word(positions + 0), level == 0 ? 0xBF800000u : 0u);
      EXPECT_EQ(word(positions + 4), level == 0 ? 0xBF800000u : 0u);
      EXPECT_EQ(word(positions + 8), 0u);
      // The corners' positions: the asset's first face.
      const size_t corners = word(part + 12) - 0x41400000u;
      EXPECT_LT(word(corners) >> 16, vertices);
      const size_t material = word(part + 0) - 0x41400000u;
      EXPECT_EQ(word(material + 100), 1u);  // one stage
      EXPECT_EQ(d[material + 108], 0u);     // of blend mode 0
    }
    // The global root's children: the script's object, then the viewer.
    EXPECT_EQ(word(0x900 + 0), 1u);
    EXPECT_EQ(word(0x900 + 8), at(s.script_object.node));
    EXPECT_EQ(word(0x900 + 12), at(s.viewer.node));
    EXPECT_EQ(word(0x900 + 16), 2u);
    EXPECT_EQ(word(0x900 + 32), 0x41400900u - 168);  // its transforms before it
    EXPECT_EQ(word(0x900 - 168), 1u);
    // The dormant root after it: a grouping node without children or parent, its transforms
    // before it.
    EXPECT_EQ(word(0xA30 + 0), 1u);
    EXPECT_EQ(word(0xA30 + 8), 0u);
    EXPECT_EQ(word(0xA30 + 16), 0u);
    EXPECT_EQ(word(0xA30 + 28), 0u);
    EXPECT_EQ(word(0xA30 + 32), 0x41400A30u - 168);
    EXPECT_EQ(word(0xA30 + 36), 0x41400A30u - 84);
    EXPECT_EQ(word(0xA30 - 168), 1u);
    EXPECT_EQ(word(s.script_object.node + 20), at(s.viewer.node));
    EXPECT_EQ(word(s.viewer.node + 24), at(s.script_object.node));
    EXPECT_EQ(word(s.viewer.node + 20), 0u);
    for (const gd::ObjectRecords& o : {s.script_object, s.viewer}) {
      EXPECT_EQ(o.node % 16, 0u);
      EXPECT_EQ(word(o.node + 0), 2u);  // owner kind: a game object
      EXPECT_EQ(word(o.node + 4), at(o.game_object));
      EXPECT_EQ(word(o.node + 28), root);
      EXPECT_EQ(word(o.node + 32), at(o.animation + 0x18));  // local: the placement
      EXPECT_EQ(word(o.node + 44), 0xFFFFFFFFu);             // every walk may visit it
      EXPECT_EQ(word(o.game_object + 0), at(o.animation));
      EXPECT_EQ(word(o.game_object + 4), at(o.descriptor));
      EXPECT_EQ(word(o.game_object + 8), 0u);
      EXPECT_EQ(word(o.descriptor + 0), 0u);  // set up (not -1)
      EXPECT_EQ(word(o.descriptor + 0x0C), at(o.node));
      EXPECT_EQ(d[o.descriptor + 0x11], 0u);     // kind 0: the reset pass in every mode
      EXPECT_EQ(d[o.descriptor + 0x29], 0x14u);  // placed (awake) and kept on teardown
      EXPECT_EQ(d[o.descriptor + 0x28], 0u);     // no group object
      EXPECT_EQ(word(o.animation + 0x04), 0u);   // no animation state: no animation step
      EXPECT_EQ(word(o.animation + 0x14), 0u);
      EXPECT_EQ(word(o.animation + 0x18), 1u);   // the placement: an identity transform
      EXPECT_EQ(word(o.animation + 0x6C), word(o.node + 36));
      EXPECT_EQ(word(word(o.node + 36) - 0x41400000u), 1u);  // the global: identity too
      EXPECT_EQ(d[o.animation + 0x15A], 1u);
    }
    EXPECT_EQ(word(s.script_object.game_object + 12), at(s.script + 0x1E0));
    EXPECT_EQ(word(s.script_object.game_object + 16), 0u);
    EXPECT_EQ(s.script_object.state, 0u);
    EXPECT_EQ(word(s.viewer.game_object + 12), 0u);
    EXPECT_EQ(word(s.viewer.game_object + 16), at(s.viewer.state));
    EXPECT_EQ(s.viewer.blocks, s.viewer.state + 600);
    for (uint32_t k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      const size_t block = s.viewer.blocks + 124 * k;
      EXPECT_EQ(word(s.viewer.state + 4 * k), at(block));
      EXPECT_EQ(word(block + 0x68), 0u);  // no pivot
      EXPECT_EQ(word(block + 0x74), 0u);  // view slot 0
      EXPECT_EQ(d[block + 0x78], 0xFFu);
      EXPECT_EQ(d[block + 0x79], 1u);     // view-bound
    }
    // The viewer's volume component (no volume, its list node after it).
    EXPECT_EQ(word(s.viewer.game_object + 32), at(s.viewer.volume));
    EXPECT_EQ(s.viewer.volume, s.viewer.blocks + 4 * 124);
    EXPECT_EQ(word(s.viewer.volume + 0), 0u);
    EXPECT_EQ(word(s.viewer.volume + 4), at(s.viewer.volume + 28));
    EXPECT_EQ(word(s.script_object.game_object + 32), 0u);
  }
}

// The level start's reset of the world tree (mode 1, from the global root the image's word
// names, the kinds' functions from the image's table) lists the viewer in the state-node list,
// and the view slot reset then binds it to view slot 0; the script's object is reset too (its script slot's state word unset); the viewer is
// filed in the level's volume, whose light gives the view draw the level's clear colour. The
// tree's teardown leaves the kept objects' records alone (they lie in the snapshot block).
TEST_F(LevelDataSetTest, TheLevelStartResetBindsTheViewerToViewSlotZero) {
  std::vector<uint32_t> codes;
  RegisterDouble(script::errors::kRaiseError,
                 [&codes](uint16_t, uint8_t, uint32_t, uint16_t code, uint32_t, uint32_t, uint32_t,
                          uint32_t) { codes.push_back(code); });
  kLoadWorldTable();
  for (uint32_t level = 0; level < gd::kLevelCount; ++level) {
    SCOPED_TRACE(level);
    mode_ = 2;
    PlantString(kState + 1, gd::kLevels[level].name);
    LoadLevelDataFile(kState + 1);
    const gd::Snapshot s = gd::LevelSnapshot(level);
    ASSERT_EQ(ReadU32(kSceneRoot), gd::LevelRootNode(level));
    // The image's global root word names the global root the level's snapshot holds.
    const uint32_t root = gd::kGlobalRootNode;
    EXPECT_EQ(ReadU32(0x82C07D80), root);
    const uint32_t viewer = 0x41400000u + static_cast<uint32_t>(s.viewer.node);
    const uint32_t scripted = 0x41400000u + static_cast<uint32_t>(s.script_object.node);
    PlantU32(kState + 0x5DC, 0);
    PlantU32(kState + 0x5E0, 0);
    PlantU32(kState + 0x5E4, 0);
    motion::animation::kResetViewSlots();
    EXPECT_EQ(motion::animation::kGetViewSlotObject(0), 0u);
    // Twice, as the level load and then the level set-up reset the tree.
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass);
      objects::kResetObjectsInTree(1, objects::pool::NodeRef(ReadU32(0x82C07D80)));
      const uint32_t first = ReadU32(kState + 0x5DC);
      ASSERT_NE(first, 0u);
      EXPECT_EQ(ReadU32(first), viewer);
      motion::animation::kResetViewSlots();
      EXPECT_EQ(motion::animation::kGetViewSlotObject(0), viewer);
      for (uint32_t slot = 1; slot < 5; ++slot)
        EXPECT_EQ(motion::animation::kGetViewSlotObject(slot), 0u) << slot;
      // The viewer's current block: reloaded from its default block, still asking for slot 0.
      const uint32_t state = ReadU32(ReadU32(viewer + 4) + 16);
      EXPECT_EQ(ReadU32(ReadU32(state + 4) + 0x74), 0u);
      EXPECT_EQ(ReadU8(ReadU32(state + 4) + 0x79), 1u);
      // Both objects: the level start's reset bit set in their state flags.
      for (const uint32_t node : {viewer, scripted}) {
        EXPECT_EQ(ReadU8(ReadU32(ReadU32(node + 4) + 4) + 0x29) & 0x1C, 0x1Cu);
      }
      const uint32_t slot_record = ReadU32(ReadU32(scripted + 4) + 12);
      EXPECT_EQ(ReadU32(slot_record + 4), 0xCDCDCDCDu);
      // The viewer is filed in the level's volume: its volume word, the volume's member list.
      const uint32_t volume_node = 0x41400000u + static_cast<uint32_t>(s.volume_node);
      const uint32_t component = ReadU32(ReadU32(viewer + 4) + 32);
      EXPECT_EQ(ReadU32(component), volume_node);
      EXPECT_EQ(ReadU32(ReadU32(volume_node + 4)), component + 28);  // the members' head
      EXPECT_EQ(ReadU32(ReadU32(volume_node + 4) + 8), 1u);          // one member
      // The view draw's colour step on the viewer's volume: the level's clear colour (the
      // image's colour byte scale 255).
      PlantU32(0x82005DB8, std::bit_cast<uint32_t>(255.0f));
      PlantU32(0x829A3E64, 0xDEADBEEF);
      engine::game::kApplyAmbientLightColour(ReadU32(component));
      EXPECT_EQ(ReadU32(0x829A3E64), gd::kLevels[level].clear_colour);
    }
    // The teardown: the nodes are unlinked, the objects kept (nothing freed from the block).
    objects::kTearDownTree(objects::pool::NodeRef(root));
    EXPECT_EQ(ReadU32(ReadU32(viewer + 4) + 16), 0x41400000u + s.viewer.state);
    engine::helpers::ReleaseBlockSlot(1);
    engine::helpers::ReleaseBlockSlot(2);
    engine::memory::ReleaseChannelPair1();
    engine::memory::ReleaseChannelPair2();
    engine::memory::ReleaseChannelPair3();
  }
  EXPECT_EQ(codes, std::vector<uint32_t>{});
}

}  // namespace
}  // namespace tavo::resource::level::test
