// The set of live records: a record is found by its kind and start (holding at least the size
// asked for), a range inside one record of the kind is found from any of its pages, and a record
// removed, replaced or of another kind is not found.
#include <cstdint>

#include <gtest/gtest.h>

#include "engine/objects/live_records.h"

namespace tavo::engine::objects {
namespace {

class LiveRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearLiveRecords(); }
  void TearDown() override { ClearLiveRecords(); }
};

TEST_F(LiveRecordsTest, ARecordIsFoundByItsKindStartAndSize) {
  AddLiveRecord(LiveKind::kGameObject, 0x82600010, 44);
  struct Case {
    LiveKind kind;
    uint32_t address;
    uint32_t size;
    bool live;
  };
  const Case cases[] = {
      {LiveKind::kGameObject, 0x82600010, 44, true},
      {LiveKind::kGameObject, 0x82600010, 1, true},
      {LiveKind::kGameObject, 0x82600010, 45, false},  // larger than the record
      {LiveKind::kGameObject, 0x82600014, 4, false},   // inside it, not its start
      {LiveKind::kHandle, 0x82600010, 44, false},      // another kind
      {LiveKind::kGameObject, 0, 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsLiveRecord(c.kind, c.address, c.size), c.live) << std::hex << c.address;
  }
  RemoveLiveRecord(LiveKind::kGameObject, 0x82600010);
  EXPECT_FALSE(IsLiveRecord(LiveKind::kGameObject, 0x82600010, 44));
  AddLiveRecord(LiveKind::kGameObject, 0, 44);  // address 0 is never live
  EXPECT_FALSE(LiesInLiveRecord(LiveKind::kGameObject, 0, 4));
}

TEST_F(LiveRecordsTest, ARangeInsideARecordIsFoundFromEveryPageItTouches) {
  AddLiveRecord(LiveKind::kStorageBlock, 0x82600F00, 0x1300);  // pages 0x82600 to 0x82602
  AddLiveRecord(LiveKind::kStorageBlock, 0x82602200, 0x20);    // a second block on the last page
  struct Case {
    uint32_t address;
    uint32_t size;
    bool inside;
  };
  const Case cases[] = {
      {0x82600F00, 0x1300, true},   {0x82601800, 8, true},
      {0x82602000, 0x200, true},    {0x82601FFC, 8, true},  // across a page boundary
      {0x82602100, 0x101, false},  // past the first block's end
      {0x82600EFC, 8, false},      // before its start
      {0x82602200, 0x20, true},     {0x82602210, 0x11, false},
      {0xFFFFFFF0, 0x20, false},   // past the end of the address space
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LiesInLiveRecord(LiveKind::kStorageBlock, c.address, c.size), c.inside)
        << std::hex << c.address << " " << c.size;
  }
  EXPECT_FALSE(LiesInLiveRecord(LiveKind::kList, 0x82601800, 8));
  // A record made again with another size replaces the first on every page.
  AddLiveRecord(LiveKind::kStorageBlock, 0x82600F00, 0x100);
  EXPECT_FALSE(LiesInLiveRecord(LiveKind::kStorageBlock, 0x82601800, 8));
  EXPECT_TRUE(LiesInLiveRecord(LiveKind::kStorageBlock, 0x82600F80, 8));
  RemoveLiveRecord(LiveKind::kStorageBlock, 0x82600F00);
  EXPECT_FALSE(LiesInLiveRecord(LiveKind::kStorageBlock, 0x82600F80, 8));
  EXPECT_TRUE(LiesInLiveRecord(LiveKind::kStorageBlock, 0x82602200, 0x20));
}

// A channel's release removes the records of every kind made in it, over every page they
// cover, and leaves those of other channels and those of no channel.
TEST_F(LiveRecordsTest, AChannelsReleaseRemovesEveryRecordMadeInIt) {
  AddLiveRecord(LiveKind::kGameObject, 0x82600010, 44, 2);
  AddLiveRecord(LiveKind::kHandle, 0x82600100, 128, 2);
  AddLiveRecord(LiveKind::kStorageBlock, 0x82600F00, 0x1300, 2);  // three pages
  AddLiveRecord(LiveKind::kStorageBlock, 0x82602200, 0x20, 0);    // the game's own channel
  AddLiveRecord(LiveKind::kVariableBlock, 0x82600200, 12);        // no channel
  AddLiveRecord(LiveKind::kGameObject, 0x82600300, 44, 2);
  AddLiveRecord(LiveKind::kGameObject, 0x82600300, 44, 0);  // made again in another channel
  RemoveLiveRecordsOfChannel(2);
  EXPECT_FALSE(IsLiveRecord(LiveKind::kGameObject, 0x82600010, 44));
  EXPECT_FALSE(IsLiveRecord(LiveKind::kHandle, 0x82600100, 128));
  for (const uint32_t address : {0x82600F00u, 0x82601800u, 0x82602100u})
    EXPECT_FALSE(LiesInLiveRecord(LiveKind::kStorageBlock, address, 4)) << std::hex << address;
  EXPECT_TRUE(LiesInLiveRecord(LiveKind::kStorageBlock, 0x82602200, 0x20));
  EXPECT_TRUE(IsLiveRecord(LiveKind::kVariableBlock, 0x82600200, 12));
  EXPECT_TRUE(IsLiveRecord(LiveKind::kGameObject, 0x82600300, 44));
  RemoveLiveRecordsOfChannel(kNoLiveChannel);  // names no channel: nothing removed
  EXPECT_TRUE(IsLiveRecord(LiveKind::kVariableBlock, 0x82600200, 12));
}

}  // namespace
}  // namespace tavo::engine::objects
