// Data files by kind: the name builders, lower-casing, the suffix, the data folder, the slot of
// each kind, loading into the slots' fixed places, and which block holds a resource.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/helpers/helpers_api.h"
#include "resource/level/level_api.h"
#include "resource_level_fixture.h"

namespace {

namespace level = tavo::resource::level;
namespace placement = tavo::resource::level::placement;
namespace helpers = tavo::engine::helpers;

constexpr uint32_t kGameDataPath = 0x82C9BEA0;
constexpr uint32_t kLaunchOptions = 0x82B7D300;
constexpr uint32_t kDataFolderFlag = 0x82B3CD88;

class ResourceLevelDataFilesTest : public LevelDataTest {};

TEST_F(ResourceLevelDataFilesTest, EachKindsBuilderNamesItsFileInLowerCase) {
  struct Case {
    uint32_t kind;
    const char* argument;
    const char* path;
  };
  const Case cases[] = {
      {0, "ignored", "game:\\data\\gdt"},
      {1, "Knaar_69", "game:\\data\\knaar_69.snp"},
      {2, "Level-B", "game:\\data\\level-b\\level-b.lvl"},
      {3, "MiXed", "game:\\data\\mixed_mixed.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const uint32_t path = level::BuildDataFileName(c.kind, Name(c.argument));
    ASSERT_EQ(path, kSharedPath);
    EXPECT_EQ(ReadString(path), c.path);
  }
}

// The boot asks the entry for kind 0 (the texture pack's base name) and the level load for kind 1
// of the level's name (the renderer's data path): the full paths, through the function table.
TEST_F(ResourceLevelDataFilesTest, TheBootAndTheLevelLoadTakeFullPathsFromTheEntry) {
  EXPECT_EQ(ReadString(level::kResetLevelDataLoader(0, 0)), "game:\\data\\gdt");
  EXPECT_EQ(ReadString(level::kResetLevelDataLoader(1, Name("Meadow"))),
            "game:\\data\\meadow.snp");
  EXPECT_EQ(level::kResetLevelDataLoader(250, Name("a")), 0u);
}

TEST_F(ResourceLevelDataFilesTest, TheSuffixFollowsTheLowerCasedNameInItsOwnCase) {
  PlantU32(kLaunchOptions, 2);
  EXPECT_EQ(ReadString(level::BuildDataFileName(1, Name("AB"))), "game:\\data\\ab.snp_Alt");
  PlantU32(kLaunchOptions, 1);
  EXPECT_EQ(ReadString(level::BuildDataFileName(1, Name("AB"))), "game:\\data\\ab.snp");
}

TEST_F(ResourceLevelDataFilesTest, TheDataRootPathServesWhileItsFlagIsSet) {
  PlantString(kRootPath, "update:");
  PlantU8(kDataFolderFlag, 1);
  EXPECT_EQ(ReadString(level::BuildDataFileName(1, Name("a"))), "update:\\data\\a.snp");
  PlantU8(kDataFolderFlag, 0);
  EXPECT_EQ(ReadString(level::BuildDataFileName(1, Name("a"))), "game:\\data\\a.snp");
}

TEST_F(ResourceLevelDataFilesTest, NamesOverTheirBuffersAreRefusedWithNothingWritten) {
  PlantString(kSharedPath, "before");
  // Twice 130 characters do not fit the builder's buffer: nothing is written.
  EXPECT_EQ(level::BuildDataFileName(2, Name(std::string(130, 'b'))), 0u);
  EXPECT_EQ(ReadString(kSharedPath), "before");
  // 250 characters fit a name of their own, not with the data folder in front.
  EXPECT_EQ(level::BuildDataFileName(1, Name(std::string(250, 'a'))), 0u);
  // A name that just fits is built.
  EXPECT_EQ(level::BuildDataFileName(1, Name(std::string(256 - 1 - 11 - 4, 'c'))), kSharedPath);
  // A kind past the table or without a builder names nothing.
  EXPECT_EQ(level::BuildDataFileName(250, Name("a")), 0u);
  EXPECT_EQ(level::BuildDataFileName(5, Name("a")), 0u);
}

TEST_F(ResourceLevelDataFilesTest, KindsLoadIntoTheirSlotsAtTheirPlaces) {
  tree_.Write("game/data/gdt", "GAMEDATA");
  tree_.Write("game/data/lv/lv.lvl", "LEVELFILE");
  tree_.Write("game/data/lv.snp", "SNAP");
  struct Case {
    uint32_t kind;
    uint32_t mode;
    uint32_t slot;
  };
  const Case cases[] = {{0, 1, 0}, {1, 1, 1}, {2, 2, 2}, {2, 1, 3}, {2, 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " mode " << c.mode);
    mode_ = c.mode;
    EXPECT_EQ(level::DataFileSlot(c.kind), c.slot);
    const uint32_t block = level::LoadDataFileOfKind(c.kind, Name("lv"));
    EXPECT_EQ(block, placement::kDataSlots[c.slot].base);
    EXPECT_EQ(ReadU32(kBases + 4 * c.slot), block);
    helpers::ReleaseBlockSlot(c.slot);
  }
  EXPECT_EQ(ReadString(kGameDataPath), "game:\\data\\gdt");
}

TEST_F(ResourceLevelDataFilesTest, OnlyKindZeroRecordsItsPath) {
  PlantString(kGameDataPath, "unchanged");
  tree_.Write("game/data/x.snp", "S");
  EXPECT_NE(level::LoadDataFileOfKind(1, Name("x")), 0u);
  EXPECT_EQ(ReadString(kGameDataPath), "unchanged");
}

TEST_F(ResourceLevelDataFilesTest, AResourceIsSharedOnlyInsideSlotZerosBlock) {
  // Slots 0, 1, 3 and 5 hold blocks [base, base + 0x100).
  const uint32_t bases[] = {0x41200000, 0x41400000, 0, 0x41700000, 0, 0x40100000};
  for (uint32_t slot = 0; slot < 6; ++slot) {
    PlantU32(kBases + 4 * slot, bases[slot]);
    PlantU32(kEnds + 4 * slot, bases[slot] == 0 ? 0 : bases[slot] + 0x100);
  }
  struct Case {
    uint32_t address;
    uint32_t shared;
    uint32_t slot;
  };
  const Case cases[] = {
      {0x41200000, 1, 0}, {0x412000FF, 1, 0}, {0x41200100, 0, 1},  // the end is outside
      {0x41400010, 0, 1}, {0x41700000, 0, 3}, {0x40100000, 0, 1},  // slot 5 counts as 1
      {0x50000000, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.address);
    EXPECT_EQ(level::kIsSharedResource(c.address), c.shared);
    EXPECT_EQ(level::GetResourceBlockSlot(c.address), c.slot);
  }
  for (uint32_t slot = 0; slot < 6; ++slot) {
    PlantU32(kBases + 4 * slot, 0);
    PlantU32(kEnds + 4 * slot, 0);
  }
}

TEST_F(ResourceLevelDataFilesTest, NumberedNamesTakeTheLowByte) {
  EXPECT_EQ(ReadString(level::FormatSoundSetName(300)), "44");
  EXPECT_EQ(level::FormatSoundSetName(7), 0x82B3CD8Cu);
  EXPECT_EQ(ReadString(level::FormatSoundSetName(255)), "255");
  // The bank name buffer lies in the image, its first character the image's prefix.
  constexpr uint32_t kBankName = 0x8283E2F8;
  PlantBytes(kBankName, std::vector<uint8_t>{'K', 'x', 'x', 'x', 'x', 'x', 'x', 'x'});
  PlantU32(kBankName + 8, 0x11223344);
  EXPECT_EQ(level::FormatNumberedName(300), kBankName);
  EXPECT_EQ(ReadString(kBankName), "K44");
  EXPECT_EQ(ReadString(level::FormatNumberedName(255)), "K255");
  EXPECT_EQ(ReadU32(kBankName + 8), 0x11223344u);  // the next image word stays
}

}  // namespace
