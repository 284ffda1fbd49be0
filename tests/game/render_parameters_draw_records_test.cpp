// The draw record pool: periods by stamp, the first record's viewport vectors, the fill (captured
// states, transformed centre, split count), and the two replays over a period's prefix.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>

#include "render/parameters/parameters_api.h"
#include "render_parameters_draw_fixture.h"

namespace tavo::render::parameters::test {
namespace {

using render::test::Call4;

class DrawRecordsTest : public render::test::DrawRecordTest {
 protected:
  void SetUp() override {
    DrawRecordTest::SetUp();
    pool_ = DrawRecordPool();
    ASSERT_NE(pool_, 0u);
    BeginDrawRecordFrame();  // a fresh pool of stamp 0 is all in use until the first period
    PlantIdentity(kMatrix);
    PlantFloat(kCentre, 0.0f);
    PlantFloat(kCentre + 4, 0.0f);
    PlantFloat(kCentre + 8, 0.0f);
  }
  void PlantIdentity(uint32_t at) {
    for (uint32_t i = 0; i < 16; ++i) PlantFloat(at + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
  }
  uint32_t Record(uint32_t i) const { return pool_ + i * render::test::kRecordSize; }
  // Allocates and fills the next record with a drawable of these flags and this group.
  uint32_t Add(uint32_t n, uint32_t flags, uint8_t group) {
    const uint32_t record = AllocateDrawRecord(2564, pool_, 100);
    if (record != 0) FillDrawRecord(record, Drawable(n, flags), 0x100 + n, 0, group, kMatrix, kCentre, 1.0f);
    return record;
  }
  uint32_t pool_ = 0;
};

TEST_F(DrawRecordsTest, RecordsAreTakenInOrderAndAPeriodFreesThemAll) {
  EXPECT_EQ(ReadU8(render::test::kInUse), 0u);
  EXPECT_EQ(AllocateDrawRecord(2564, pool_, 100), Record(0));
  EXPECT_EQ(ReadU8(render::test::kInUse), 1u);
  // Not stamped until filled: the same record again.
  EXPECT_EQ(AllocateDrawRecord(2564, pool_, 100), Record(0));
  for (uint32_t i = 0; i < 100; ++i) EXPECT_EQ(Add(i, 1, 0), Record(i));
  EXPECT_EQ(AllocateDrawRecord(2564, pool_, 100), 0u);  // the 101st
  EXPECT_EQ(IsDrawRecordCurrent(Record(5)), 1u);
  EXPECT_EQ(IsDrawRecordStale(Record(5)), 0u);
  const uint32_t stamp = ReadU32(render::test::kFrameStamp);
  BeginDrawRecordFrame();
  EXPECT_EQ(ReadU32(render::test::kFrameStamp), stamp + 1);
  EXPECT_EQ(ReadU8(render::test::kInUse), 0u);
  EXPECT_EQ(IsDrawRecordStale(Record(5)), 1u);
  EXPECT_EQ(AllocateDrawRecord(2564, pool_, 100), Record(0));
}

TEST_F(DrawRecordsTest, EachPeriodsRecordsAreAPrefixOfThePool) {
  // Ten records in one period, three in the next: the next period's walk ends after its three,
  // although the older seven still hold drawables that would draw.
  for (uint32_t i = 0; i < 10; ++i) Add(i, 1, 0);
  BeginDrawRecordFrame();
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(Add(20 + i, 1, 0), Record(i)) << i;
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(IsDrawRecordCurrent(Record(i)), i < 3 ? 1u : 0u) << i;
  ReplayDrawRecords(pool_, 100, kCallbacks, 0);
  EXPECT_EQ(callbacks, (std::vector<Call4>{{Record(0), 1, 0, 0}, {Record(1), 1, 0, 0},
                                           {Record(2), 1, 0, 0}}));
  // The 101st of a full period is refused and the period stays in use.
  for (uint32_t i = 3; i < 100; ++i) Add(30 + i, 1, 0);
  EXPECT_EQ(AllocateDrawRecord(2564, pool_, 100), 0u);
  EXPECT_EQ(ReadU8(render::test::kInUse), 1u);
}

TEST_F(DrawRecordsTest, AFullPoolLeavesThePeriodUnusedAndTheStampWraps) {
  // Every record stamped with the current period without an allocation: nothing to take.
  const uint32_t stamp = ReadU32(render::test::kFrameStamp);
  for (uint32_t i = 0; i < 100; ++i) PlantU32(Record(i), stamp);
  EXPECT_EQ(AllocateDrawRecord(2564, pool_, 100), 0u);
  EXPECT_EQ(ReadU8(render::test::kInUse), 0u);
  ReplayDrawRecords(pool_, 100, kCallbacks, 0);
  EXPECT_TRUE(flags_calls.empty());
  // The last stamp wraps to 0: records stamped 0 are this period's, the others free.
  PlantU32(render::test::kFrameStamp, 0xFFFFFFFFu);
  PlantU32(Record(0), 0);
  BeginDrawRecordFrame();
  EXPECT_EQ(ReadU32(render::test::kFrameStamp), 0u);
  EXPECT_EQ(IsDrawRecordCurrent(Record(0)), 1u);
  EXPECT_EQ(IsDrawRecordStale(Record(1)), 1u);
  EXPECT_EQ(AllocateDrawRecord(2564, pool_, 100), Record(1));
}

TEST_F(DrawRecordsTest, ThePeriodsFirstRecordTakesTheViewportVectors) {
  PlantViewport(kData, 0, 0, 1280, 720, 0.0f, 1.0f);
  vdk::graphics::SetViewport(device_, kData);
  PlantFloat(render::test::kViewportScale + 8, 7.0f);  // z is not written
  ASSERT_EQ(AllocateDrawRecord(2564, pool_, 100), Record(0));
  const uint32_t s = render::test::kViewportScale, o = render::test::kViewportOffset;
  EXPECT_EQ(ReadFloat(s), 640.0f);
  EXPECT_EQ(ReadFloat(s + 4), -360.0f);
  EXPECT_EQ(ReadFloat(s + 8), 7.0f);
  EXPECT_EQ(ReadFloat(s + 12), 0.0f);
  EXPECT_EQ(ReadFloat(o), 640.0f);
  EXPECT_EQ(ReadFloat(o + 4), 360.0f);
  EXPECT_EQ(ReadFloat(o + 8), 0.0f);
  EXPECT_EQ(ReadFloat(o + 12), 0.0f);
  // Later records leave them alone.
  Add(0, 1, 0);
  PlantViewport(kData, 100, 50, 200, 100, 0.0f, 1.0f);
  vdk::graphics::SetViewport(device_, kData);
  EXPECT_EQ(AllocateDrawRecord(2564, pool_, 100), Record(1));
  EXPECT_EQ(ReadFloat(s), 640.0f);
  EXPECT_EQ(ReadFloat(o + 4), 360.0f);
  // A view's own viewport in the next period: the offset adds its left and top.
  BeginDrawRecordFrame();
  ASSERT_EQ(AllocateDrawRecord(2564, pool_, 100), Record(0));
  EXPECT_EQ(ReadFloat(s), 100.0f);
  EXPECT_EQ(ReadFloat(s + 4), -50.0f);
  EXPECT_EQ(ReadFloat(o), 200.0f);
  EXPECT_EQ(ReadFloat(o + 4), 100.0f);
}

TEST_F(DrawRecordsTest, AFillCapturesTheStatesAndTransformsTheCentre) {
  vdk::graphics::SetRenderState(device_, 52, 6);  // cull mode
  vdk::graphics::SetRenderState(device_, 56, 1);
  const uint32_t ids[6] = {52, 0, 56, 0, 0, 0};  // identifier 0 is not captured
  for (uint32_t k = 0; k < 6; ++k) PlantU32(render::test::kStateIds + 4 * k, ids[k]);
  PlantIdentity(kMatrix);
  PlantFloat(kMatrix + 48, 10.0f);  // translation row
  PlantFloat(kMatrix + 52, 20.0f);
  PlantFloat(kMatrix + 56, 30.0f);
  PlantFloat(kMatrix + 0, 2.0f);  // x scaled by 2
  PlantFloat(kCentre, 1.0f);
  PlantFloat(kCentre + 4, 2.0f);
  PlantFloat(kCentre + 8, 3.0f);
  const uint32_t record = AllocateDrawRecord(2564, pool_, 100);
  PlantU32(record + 4, 0xFFFFFFFF);  // constants are cleared
  PlantU32(record + 2424, 99);
  FillDrawRecord(record, Drawable(0, 4), 0x1234, 0x02000000, 1, kMatrix, kCentre, 5.5f);
  EXPECT_EQ(ReadU32(record), ReadU32(render::test::kFrameStamp));
  EXPECT_EQ(ReadU32(record + 4), 0u);
  const uint32_t expected[6][2] = {{52, 6}, {0, 0}, {56, 1}, {0, 0}, {0, 0}, {0, 0}};
  for (uint32_t k = 0; k < 6; ++k) {
    EXPECT_EQ(ReadU32(record + 2420 + 8 * k), expected[k][0]) << k;
    EXPECT_EQ(ReadU32(record + 2424 + 8 * k), expected[k][1]) << k;
  }
  EXPECT_EQ(ReadU32(record + 2468), 0x1234u);
  EXPECT_EQ(ReadU32(record + 2472), 0x02000000u);
  EXPECT_EQ(ReadU8(record + 2476), 1u);
  EXPECT_EQ(ReadU32(record + 2480), Drawable(0, 4));
  EXPECT_EQ(ReadFloat(record + 2484), 2.0f);
  EXPECT_EQ(ReadFloat(record + 2484 + 48), 10.0f);
  EXPECT_EQ(ReadFloat(record + 2548), 12.0f);
  EXPECT_EQ(ReadFloat(record + 2552), 22.0f);
  EXPECT_EQ(ReadFloat(record + 2556), 33.0f);
  EXPECT_EQ(ReadFloat(record + 2560), 5.5f);
  EXPECT_EQ(ReadU32(render::test::kSplitRecordCount), 1u);
}

TEST_F(DrawRecordsTest, TheCentreIsTransformedByTheMatrixRows) {
  // Rows (1 2 3 0) (4 5 6 0) (7 8 9 0) (10 20 30 1): x * row 0 + y * row 1 + z * row 2 + row 3.
  const float m[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 20, 30, 1};
  for (uint32_t i = 0; i < 16; ++i) PlantFloat(kMatrix + 4 * i, m[i]);
  PlantFloat(kCentre, 1.0f);
  PlantFloat(kCentre + 4, 2.0f);
  PlantFloat(kCentre + 8, 3.0f);
  const uint32_t record = Add(0, 1, 0);
  EXPECT_EQ(ReadFloat(record + 2548), 40.0f);
  EXPECT_EQ(ReadFloat(record + 2552), 56.0f);
  EXPECT_EQ(ReadFloat(record + 2556), 72.0f);
}

TEST_F(DrawRecordsTest, OnlyDrawablesAskingForTheSplitPassAreCounted) {
  struct Case {
    uint32_t flags, counted;
  };
  const Case cases[] = {{1, 0}, {4, 1}, {5, 1}, {0, 0}};
  uint32_t n = 0, total = 0;
  for (const Case& c : cases) {
    Add(n++, c.flags, 0);
    total += c.counted;
    EXPECT_EQ(ReadU32(render::test::kSplitRecordCount), total) << c.flags;
  }
  BeginDrawRecordFrame();
  EXPECT_EQ(ReadU32(render::test::kSplitRecordCount), 0u);
}

TEST_F(DrawRecordsTest, APeriodWithoutRecordsReplaysNothing) {
  ReplayDrawRecords(pool_, 100, kCallbacks, 0);
  EXPECT_TRUE(flags_calls.empty());
  EXPECT_TRUE(callbacks.empty());
  EXPECT_EQ(ReadU32(render::test::kTrackedStates), 0u);  // no snapshot yet
}

TEST_F(DrawRecordsTest, TheReplayWalksThePrefixAndDrawsItsGroup) {
  // Records 0..4 of this period (record 3 not drawn by the replay), record 5 stale, then a
  // record that only seems current.
  const uint8_t groups[5] = {0, 1, 0, 0, 1};
  for (uint32_t i = 0; i < 5; ++i) Add(i, i == 3 ? 4u : 5u, groups[i]);
  PlantU32(Record(6), ReadU32(render::test::kFrameStamp));
  PlantU32(Record(6) + 2480, Drawable(6, 1));
  ReplayDrawRecords(pool_, 100, kCallbacks, 0);
  EXPECT_EQ(callbacks, (std::vector<Call4>{{Record(0), 1, 0, 0}, {Record(2), 1, 0, 0}}));
  // Every replayed record of both groups is prepared with the option pair.
  EXPECT_EQ(prepares, (std::vector<Call4>{{Drawable(0, 5), 0x10007, 0, 1},
                                          {Drawable(1, 5), 0x10007, 0, 1},
                                          {Drawable(2, 5), 0x10007, 0, 1},
                                          {Drawable(4, 5), 0x10007, 0, 1}}));
  EXPECT_EQ(flags_calls.size(), 5u + 5u);  // the fills, then records 0..4 of the walk
  callbacks.clear();
  ReplayDrawRecords(pool_, 100, kCallbacks, 1);
  EXPECT_EQ(callbacks, (std::vector<Call4>{{Record(1), 1, 0, 0}, {Record(4), 1, 0, 0}}));
  // Both replays ran with split-flagged records: two more.
  EXPECT_EQ(ReadU32(render::test::kSplitFrameCount), 2u);
}

TEST_F(DrawRecordsTest, ARecordsStatesAreAppliedFromTheFirstPair) {
  // Two pairs of one state: the later pair's value is the one left on the device.
  const uint32_t record = Add(0, 1, 0);
  const uint32_t pairs[6][2] = {{52, 2}, {0, 9}, {52, 6}, {0, 0}, {0, 0}, {0, 0}};
  for (uint32_t k = 0; k < 6; ++k) {
    PlantU32(record + 2420 + 8 * k, pairs[k][0]);
    PlantU32(record + 2424 + 8 * k, pairs[k][1]);
  }
  vdk::graphics::SetRenderState(device_, 52, 1);
  ApplyDrawRecordStates(record);
  EXPECT_EQ(vdk::graphics::GetRenderState(device_, 52), 6u);
}

TEST_F(DrawRecordsTest, TheReplayRestoresEachRecordsStatesAndSnapshotsTheTrackedOnes) {
  PlantU32(render::test::kStateIds, 52);
  vdk::graphics::SetRenderState(device_, 52, 2);
  Add(0, 1, 0);
  vdk::graphics::SetRenderState(device_, 52, 6);
  vdk::graphics::SetRenderState(device_, 40, 1);
  ReplayDrawRecords(pool_, 100, kCallbacks, 1);
  EXPECT_EQ(vdk::graphics::GetRenderState(device_, 52), 2u);  // the record's value again
  const uint32_t ids[15] = {40, 48, 96, 108, 128, 120, 116, 132, 136, 140, 124, 60, 72, 76, 56};
  for (uint32_t k = 0; k < 15; ++k) {
    EXPECT_EQ(ReadU32(render::test::kTrackedStates + 8 * k), ids[k]) << k;
  }
  EXPECT_EQ(ReadU32(render::test::kTrackedStates + 4), 1u);  // state 40 captured
  // Applied back, the snapshot sets the device.
  vdk::graphics::SetRenderState(device_, 40, 0);
  SnapshotRenderStates(0);
  EXPECT_EQ(vdk::graphics::GetRenderState(device_, 40), 1u);
  EXPECT_EQ(ReadU32(render::test::kSplitFrameCount), 0u);
}

}  // namespace
}  // namespace tavo::render::parameters::test
