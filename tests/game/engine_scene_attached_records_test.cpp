// Visits of the records scripts attach to scene nodes.
//   Table 0x82C7FBE0 of 1364-byte records, count u32 0x82B3CAA4; record +0 key (the node),
//   +1284 u32 entry count, +1316 u32 flags (bit 0: only walks with mask bit 0x2000000).
//   The drawing pass DrawAttachedRecord 0x822F7FB0 (r3 context, r4 record, r5 key).
#include <cstdint>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/scene_attached_api.h"
#include "engine_scene_fixture.h"

namespace tavo::engine::scene::test {
namespace {

constexpr uint32_t kTable = 0x82C7FBE0;
constexpr uint32_t kRecordBytes = 1364;
constexpr uint32_t kRecordCount = 0x82B3CAA4;
constexpr uint32_t kNode = 0x82501000;
constexpr uint32_t kSpecial = 0x2000000;

uint32_t RecordAt(uint32_t i) {
  return kTable + kRecordBytes * i;
}

class SceneAttached : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        0x822F7FB0, [this](uint32_t context, uint32_t record, uint32_t key) {
          drawn_.emplace_back(context, record, key);
        });
    for (uint32_t i = 0; i < 10; ++i) Plant(i, 0, 0, 0);
  }
  void Plant(uint32_t i, uint32_t key, uint32_t entries, uint32_t flags) {
    PlantU32(RecordAt(i), key);
    PlantU32(RecordAt(i) + 1284, entries);
    PlantU32(RecordAt(i) + 1316, flags);
  }
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> drawn_;
};

TEST_F(SceneAttached, NoRecordsNoVisits) {
  PlantU32(kRecordCount, 0);
  Plant(0, kNode, 3, 0);
  EXPECT_EQ(kHasActiveAttachedRecord(0x11, kNode, 0), 0);
  EXPECT_EQ(kDrawNodeAttachedRecords(0x11, kNode, 0), 0);
  EXPECT_TRUE(drawn_.empty());
}

// Records 0 and 3 are the node's and active; 1 has no entries; 2 is another node's; 4 is for
// special walks only.
TEST_F(SceneAttached, ActiveRecordsOfTheNodeAreDrawnInTableOrder) {
  PlantU32(kRecordCount, 5);
  Plant(0, kNode, 2, 0);
  Plant(1, kNode, 0, 0);
  Plant(2, kNode + 128, 4, 0);
  Plant(3, kNode, 1, 0);
  Plant(4, kNode, 1, 1);
  struct Case {
    uint32_t mask;
    std::vector<uint32_t> records;
  };
  const Case cases[] = {{0, {0, 3}}, {kSpecial, {0, 3, 4}}, {~kSpecial, {0, 3}}};
  for (const Case& c : cases) {
    drawn_.clear();
    EXPECT_EQ(kDrawNodeAttachedRecords(0x77, kNode, c.mask), 1);
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> expected;
    for (uint32_t r : c.records) expected.emplace_back(0x77, RecordAt(r), kNode);
    EXPECT_EQ(drawn_, expected);
    EXPECT_EQ(kHasActiveAttachedRecord(0x77, kNode, c.mask), 1);
  }
  EXPECT_EQ(kHasActiveAttachedRecord(0x77, kNode + 256, 0), 0);
}

// The callback's answer is its low byte; every record is visited even after one answered.
TEST_F(SceneAttached, ForEachCallsEveryTakenRecordAndRemembersAnAnswer) {
  PlantU32(kRecordCount, 3);
  Plant(0, kNode, 1, 0);
  Plant(1, kNode, 1, 0);
  Plant(2, kNode, 1, 0);
  std::vector<uint32_t> seen;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      0x82600000, [&](uint32_t record, uint32_t context, uint32_t key) -> uint32_t {
        EXPECT_EQ(context, 5u);
        EXPECT_EQ(key, kNode);
        seen.push_back(record);
        return record == RecordAt(1) ? 0x100u : (record == RecordAt(2) ? 1u : 0u);
      });
  EXPECT_EQ(kForEachAttachedRecord(5, kNode, 0, 0x82600000), 1);
  EXPECT_EQ(seen, (std::vector<uint32_t>{RecordAt(0), RecordAt(1), RecordAt(2)}));
  Plant(2, kNode, 0, 0);
  EXPECT_EQ(kForEachAttachedRecord(5, kNode, 0, 0x82600000), 0);  // 0x100 has a zero low byte
}

// A count past the table's ten records visits the ten.
TEST_F(SceneAttached, ACountPastTheTableVisitsItsRecordsOnly) {
  PlantU32(kRecordCount, 0xFFFFFFFF);
  for (uint32_t i = 0; i < 10; ++i) Plant(i, kNode, 1, 0);
  PlantU32(RecordAt(10), kNode);
  PlantU32(RecordAt(10) + 1284, 1);
  EXPECT_EQ(kDrawNodeAttachedRecords(0, kNode, 0), 1);
  EXPECT_EQ(drawn_.size(), 10u);
}

}  // namespace
}  // namespace tavo::engine::scene::test
