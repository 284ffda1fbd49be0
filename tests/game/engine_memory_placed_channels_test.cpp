// Channels 2 to 7 (the level's memory) lie at their fixed places; a pool that does not fit its
// place, or a taken place, is a pool not created.
#include <cstdint>

#include <vdkruntime/heap/process_heap.h>

#include "engine_memory_fixture.h"

namespace tavo::engine::memory::test {
namespace {

using PlacedChannelsTest = EngineMemoryTest;

constexpr uint32_t kPoolNotCreated = 31;

TEST_F(PlacedChannelsTest, LevelChannelsLieAtTheirPlaces) {
  StartEngineMemory();
  struct Case {
    void (*setup)(uint32_t);
    uint8_t channel;
    uint32_t size;
    uint32_t base;
  };
  const Case cases[] = {
      {SetupChannel2, 2, 0x100000, 0x40C00000}, {SetupChannel3, 3, 0x480000, 0x40D10000},
      {SetupChannel4, 4, 50000, 0x411A0000},    {SetupChannel5, 5, 102400, 0x411B0000},
      {SetupChannel6, 6, 50000, 0x411D0000},    {SetupChannel7, 7, 102400, 0x411E0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.channel));
    c.setup(c.size);
    EXPECT_EQ(kChannels->created[c.channel], 1);
    EXPECT_EQ(PoolRecordOf(kEngineModuleNumber, c.channel)->start, c.base);
  }
  // Blocks of the channel come from its place.
  SelectChannelPair1();
  const uint32_t block = kEngineAlloc(64, 0);
  EXPECT_GE(block, 0x40C00000u);
  EXPECT_LT(block, 0x40D00000u);
  // Released and created again: the same places.
  ReleaseChannelPair1();
  ReleaseChannelPair2();
  ReleaseChannelPair3();
  SetupChannel2(0x100000);
  EXPECT_EQ(PoolRecordOf(kEngineModuleNumber, 2)->start, 0x40C00000u);
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(PlacedChannelsTest, APoolLargerThanItsPlaceOrATakenPlaceIsNotCreated) {
  StartEngineMemory();
  SetupChannel4(0x10000);  // its place holds 0x10000 bytes with the pool header and the gap
  EXPECT_FALSE(IsUsed(*PoolRecordOf(kEngineModuleNumber, 4)));
  EXPECT_EQ(TakeReports(), (std::vector<Report>{HeapReport(kPoolNotCreated)}));
  const uint32_t squatter = vdk::heap::ProcessHeap()->AllocateAt(0x411B0000 + 0x100, 16);
  ASSERT_NE(squatter, 0u);
  SetupChannel5(102400);
  EXPECT_FALSE(IsUsed(*PoolRecordOf(kEngineModuleNumber, 5)));
  EXPECT_EQ(TakeReports(), (std::vector<Report>{HeapReport(kPoolNotCreated)}));
  vdk::heap::ProcessHeap()->Free(squatter);
  SetupChannel5(102400);
  EXPECT_EQ(PoolRecordOf(kEngineModuleNumber, 5)->start, 0x411B0000u);
}

}  // namespace
}  // namespace tavo::engine::memory::test
