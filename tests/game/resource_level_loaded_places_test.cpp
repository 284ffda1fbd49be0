// The loaded block of the level data that holds an address: a placed block slot's whole file
// (from its place's base to the file's length) or a level memory channel's pool, and nothing
// once the block is released or the channel destroyed.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/helpers/helpers_api.h"
#include "engine_memory_fixture.h"
#include "resource/level/loaded_places_api.h"
#include "resource_level_fixture.h"

namespace {

namespace helpers = tavo::engine::helpers;
namespace level = tavo::resource::level;

class LoadedPlacesTest : public LevelDataTest {
 protected:
  uint32_t Load(const std::string& file, uint32_t slot) {
    return helpers::LoadFileToBlockSlot(Name("game:\\" + file), slot);
  }
  static void ExpectBlock(uint32_t address, uint32_t base, uint32_t size) {
    SCOPED_TRACE(address);
    const level::LoadedPlacedBlock block = level::FindLoadedPlacedBlock(address);
    EXPECT_EQ(block.base, base);
    EXPECT_EQ(block.size, size);
    EXPECT_EQ(block.found(), size != 0);
  }
  static void ExpectNone(uint32_t address) { ExpectBlock(address, 0, 0); }
};

TEST_F(LoadedPlacesTest, APlacedSlotsFileIsItsBlockToTheFilesEnd) {
  tree_.Write("game/f.bin", std::string(100, 'x'));
  struct Case {
    uint32_t slot;
    uint32_t base;
  };
  // The game data, the snapshot, both level files, the first and last sector files.
  const Case cases[] = {{0, 0x41200000}, {1, 0x41400000},   {2, 0x41500000},
                        {3, 0x41700000}, {102, 0x41900000}, {201, 0x41F30000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    ASSERT_EQ(Load("f.bin", c.slot), c.base);
    ExpectBlock(c.base, c.base, 100);
    ExpectBlock(c.base + 99, c.base, 100);
    ExpectNone(c.base + 100);     // the place's room past the file
    ExpectNone(c.base + 0xFFFF);  // further in the place
    helpers::ReleaseBlockSlot(c.slot);
    ExpectNone(c.base);
    ExpectNone(c.base + 99);
  }
}

TEST_F(LoadedPlacesTest, BlocksOutsideThePlacesAreNotLevelData) {
  tree_.Write("game/f.bin", std::string(100, 'x'));
  const uint32_t anywhere = Load("f.bin", 4);  // slot 4 has no place
  ASSERT_NE(anywhere, 0u);
  ExpectNone(anywhere);
  ExpectNone(0x40000000);  // the window, below every place
  ExpectNone(0x41F40000);  // the vertex header pool's place
  ExpectNone(0xFFFFFFFF);
  ExpectNone(0);
}

// A slot's words that a stray write left naming a block outside its place are not trusted.
TEST_F(LoadedPlacesTest, ASlotRecordOutsideItsPlaceIsRefused) {
  PlantU32(kBases + 4 * 1, 0x413FFF00);  // begins before slot 1's place
  PlantU32(kEnds + 4 * 1, 0x41400100);
  ExpectNone(0x41400000);
  PlantU32(kBases + 4 * 1, 0x41400000);  // ends past it
  PlantU32(kEnds + 4 * 1, 0x41500010);
  ExpectNone(0x41400000);
  PlantU32(kBases + 4 * 1, 0x41400100);  // an end before its base
  PlantU32(kEnds + 4 * 1, 0x41400000);
  ExpectNone(0x41400100);
  PlantU32(kBases + 4 * 1, 0);
  PlantU32(kEnds + 4 * 1, 0);
}

}  // namespace

namespace tavo::engine::memory::test {
namespace {

using LoadedChannelPoolsTest = EngineMemoryTest;

void ExpectNone(uint32_t address) {
  SCOPED_TRACE(address);
  EXPECT_FALSE(resource::level::FindLoadedPlacedBlock(address).found());
}

// A level memory channel's pool, from its place's base to its last byte, until the channel pair is
// released.
TEST_F(LoadedChannelPoolsTest, ALevelChannelsPoolIsItsBlock) {
  StartEngineMemory();
  ExpectNone(0x40D10000);  // channel 3 not created yet
  SetupChannel3(0x480000);  // a free-list pool: exactly the size
  SetupChannel4(50000);     // a linear pool: the size and its header
  const resource::level::LoadedPlacedBlock three =
      resource::level::FindLoadedPlacedBlock(0x40D10000 + 0x1234);
  EXPECT_EQ(three.base, 0x40D10000u);
  EXPECT_EQ(three.size, 0x480000u);
  const vdk::GuestPtr<PoolRecord> four = PoolRecordOf(kEngineModuleNumber, 4);
  const resource::level::LoadedPlacedBlock block =
      resource::level::FindLoadedPlacedBlock(0x411A0000);
  EXPECT_EQ(block.base, 0x411A0000u);
  EXPECT_EQ(block.size, four->last - four->start + 1);
  EXPECT_GE(block.size, 50000u);
  ExpectNone(0x40D10000 + 0x480000);  // past channel 3's pool, in its place
  ExpectNone(0x411B0000);             // channel 5 not created
  ExpectNone(0x40C00000);             // channel 2 not created
  ReleaseChannelPair1();              // channels 2 and 3
  ExpectNone(0x40D10000);
  EXPECT_TRUE(resource::level::FindLoadedPlacedBlock(0x411A0000).found());
  ReleaseChannelPair2();
  ExpectNone(0x411A0000);
  EXPECT_TRUE(TakeReports().empty());
}

}  // namespace
}  // namespace tavo::engine::memory::test
