// The loaded block of the level data that holds an address: a placed block slot's whole file
// (from its place's base to the file's length) or an allocated block of a level memory channel's
// pool, and nothing once the block is released or the channel destroyed.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <vdk/guest/frame.h>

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

void ExpectBlock(uint32_t address, uint32_t base, uint32_t size) {
  SCOPED_TRACE(address);
  const resource::level::LoadedPlacedBlock block = resource::level::FindLoadedPlacedBlock(address);
  EXPECT_EQ(block.base, base);
  EXPECT_EQ(block.size, size);
}

// A level memory channel's allocated block, never the allocator's own records: channel 3's
// free-list pool (place 0x40D10000) answers a live chunk's data (after its size word, to the
// chunk's end), channel 4's linear pool (place 0x411A0000, header of 4 bytes for alignment 4)
// its blocks handed out (after the header, to its top); nothing once the pair is released.
TEST_F(LoadedChannelPoolsTest, ALevelChannelsAllocatedBlockIsItsBlock) {
  StartEngineMemory();
  ExpectNone(0x40D10000);  // channel 3 not created yet
  SetupChannel3(0x480000);
  SetupChannel4(50000);
  // Nothing handed out yet: one free chunk, a bare header.
  for (uint32_t address : {0x40D10000u, 0x40D10004u, 0x40D10000u + 0x1234, 0x411A0000u,
                           0x411A0003u, 0x411A0004u})
    ExpectNone(address);
  kSelectChannelPair1();
  vdk::guest::StackLocal<vdk::be_u32> first;
  vdk::guest::StackLocal<vdk::be_u32> second;
  *first = kEngineAlloc(0x100, 1);  // chunk +0: 65 words
  *second = kEngineAlloc(0x20, 1);  // chunk +0x104: 9 words
  ASSERT_EQ(*first, 0x40D10004u);
  ASSERT_EQ(*second, 0x40D10108u);
  ExpectNone(0x40D10000);  // the first chunk's size word
  ExpectNone(0x40D10003);
  ExpectBlock(0x40D10004, 0x40D10004, 0x100);
  ExpectBlock(0x40D10103, 0x40D10004, 0x100);
  ExpectNone(0x40D10104);  // the second chunk's size word
  ExpectBlock(0x40D10108, 0x40D10108, 0x20);
  ExpectBlock(0x40D10127, 0x40D10108, 0x20);
  ExpectNone(0x40D10128);  // the free rest's size word, then its link
  ExpectNone(0x40D1012C);
  ExpectNone(0x40D10000 + 0x1234);
  kEngineFree(first.ptr(), 1);
  ExpectNone(0x40D10004);  // a free chunk
  ExpectNone(0x40D10008);
  ExpectBlock(0x40D10108, 0x40D10108, 0x20);

  kSelectChannelPair2();
  ASSERT_EQ(kEngineAlloc(0x40, 0), 0x411A0004u);
  ASSERT_EQ(kEngineAlloc(0x10, 0), 0x411A0044u);
  ExpectNone(0x411A0000);  // the pool's header: length, alignment, flags, one unused byte
  ExpectNone(0x411A0003);
  ExpectBlock(0x411A0004, 0x411A0004, 0x50);
  ExpectBlock(0x411A0053, 0x411A0004, 0x50);
  ExpectNone(0x411A0054);  // the guard bytes past the top
  ExpectNone(0x40D10000 + 0x480000);  // past channel 3's pool, in its place
  ExpectNone(0x411B0000);             // channel 5 not created
  ExpectNone(0x40C00000);             // channel 2 not created
  ReleaseChannelPair1();              // channels 2 and 3
  ExpectNone(0x40D10108);
  ExpectBlock(0x411A0004, 0x411A0004, 0x50);
  ReleaseChannelPair2();
  ExpectNone(0x411A0004);
  EXPECT_TRUE(TakeReports().empty());
}

// A pool record that a stray write left naming bytes outside the channel's place, or no bytes,
// is not trusted.
TEST_F(LoadedChannelPoolsTest, AForgedPoolRecordIsRefused) {
  StartEngineMemory();
  SetupChannel4(50000);
  kSelectChannelPair2();
  ASSERT_EQ(kEngineAlloc(0x40, 0), 0x411A0004u);
  const vdk::GuestPtr<PoolRecord> four = PoolRecordOf(kEngineModuleNumber, 4);
  const uint32_t start = four->start;
  const uint32_t last = four->last;
  ASSERT_EQ(start, 0x411A0000u);
  struct Case {
    uint32_t start, last;
  };
  for (const Case c : {Case{start, 0xFFFFFFFF}, Case{start, start - 1}, Case{start, 0x411B0000},
                       Case{0x41190000, last}, Case{0, last}}) {
    SCOPED_TRACE(c.last);
    four->start = c.start;
    four->last = c.last;
    ExpectNone(0x411A0004);
    ExpectNone(0x411A0010);
  }
  four->start = start;
  four->last = last;
  ExpectNone(last + 1);
  ExpectBlock(0x411A0010, 0x411A0004, 0x40);
  ReleaseChannelPair2();
}

}  // namespace
}  // namespace tavo::engine::memory::test
