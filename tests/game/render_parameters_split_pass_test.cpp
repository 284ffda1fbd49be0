// The split pass over the period's draw records: off unless the first record asks for it, the
// records sorted into the splits by an inclusive box test, each split's caster bounds, the split
// world matrix handed to the split callback, and the lists emptied with their storage kept; the
// box merge and the sphere box; the lists' growth.
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>

#include "render/parameters/parameters_api.h"
#include "render_parameters_draw_fixture.h"

namespace tavo::render::parameters::test {
namespace {

constexpr uint32_t kSplitFlag = 0x02000000;
// The renderer's shadow map word (the frame surfaces' +116) and the planted set.
constexpr uint32_t kShadowMapWord = 0x82B82080 + 116;
constexpr uint32_t kSet = 0x380A0000;
constexpr uint32_t kSplitLists = 0x82CAD000;
constexpr uint32_t kSplitCode = 0x82100110;
constexpr uint32_t kBoxes = 0x38060200;
constexpr uint32_t kCopyDataRootPath = 0x82226A20;

struct Box {
  std::array<float, 3> min, max;
};

struct SplitCall {
  uint32_t record, flag, split;
  bool product_is_records_times_splits;
  bool operator==(const SplitCall&) const = default;
};

class SplitPassTest : public render::test::DrawRecordTest {
 protected:
  void SetUp() override {
    DrawRecordTest::SetUp();
    pool_ = DrawRecordPool();
    ASSERT_NE(pool_, 0u);
    BeginDrawRecordFrame();
    PlantU32(kShadowMapWord, kSet);
    PlantU32(kCallbacks + 8, kSplitCode);
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kSplitCode, [this](uint32_t record, uint32_t f) {
      // The product handed over, against the record's matrix times the current split's matrix
      // as the set holds it now (the volumes' preparation refits the split matrices).
      std::array<uint32_t, 16> handed{};
      for (uint32_t i = 0; i < 16; ++i) handed[i] = ReadU32(kSet + 1056 + 4 * i);
      SetSplitWorldMatrix(kSet, record + 2484);
      bool same = true;
      for (uint32_t i = 0; i < 16; ++i) same = same && ReadU32(kSet + 1056 + 4 * i) == handed[i];
      split_calls.push_back({record, f, ReadU32(kSet + 1236), same});
      return 1u;
    });
    // The shadow apply after a drawn pass asks for the data root to load its texture: none.
    RegisterDouble<uint32_t(uint32_t)>(kCopyDataRootPath, [this](uint32_t) {
      ++shadow_applies;
      return 0u;
    });
    PlantVolumes();
  }
  // The split volumes along x: 0..10, 5..15 (overlapping the first), 20..30 and 40..50; y and
  // z 0..10. A pass refits them.
  void PlantVolumes() {
    const float low[4] = {0, 5, 20, 40};
    for (uint32_t k = 0; k < 4; ++k) PlantVolume(k, {{low[k], 0, 0}, {low[k] + 10, 10, 10}});
  }
  void TearDown() override {
    ReleaseSplitRecordLists();
    DrawRecordTest::TearDown();
  }

  uint32_t Record(uint32_t i) const { return pool_ + i * render::test::kRecordSize; }
  void PlantVolume(uint32_t k, const Box& b) {
    for (uint32_t a = 0; a < 3; ++a) {
      PlantFloat(kSet + 256 * k + 200 + 4 * a, b.min[a]);
      PlantFloat(kSet + 256 * k + 212 + 4 * a, b.max[a]);
    }
  }
  void PlantScaledIdentity(uint32_t at, float s) {
    for (uint32_t i = 0; i < 16; ++i) PlantFloat(at + 4 * i, i % 5 == 0 ? s : 0.0f);
  }
  Box CasterBounds(uint32_t k) const {
    Box b{};
    for (uint32_t a = 0; a < 3; ++a) {
      b.min[a] = ReadFloat(kSet + 256 * k + 228 + 4 * a);
      b.max[a] = ReadFloat(kSet + 256 * k + 240 + 4 * a);
    }
    return b;
  }
  // Records the next record of this period around (x, 5, 5) with radius 1.
  uint32_t Add(uint32_t n, uint32_t drawable_flags, uint32_t render_flags, float x) {
    const uint32_t record = AllocateDrawRecord(2564, pool_, 100);
    EXPECT_NE(record, 0u);
    PlantFloat(kCentre, x);
    PlantFloat(kCentre + 4, 5.0f);
    PlantFloat(kCentre + 8, 5.0f);
    PlantScaledIdentity(kMatrix, 1.0f);
    FillDrawRecord(record, Drawable(n, drawable_flags), 0, render_flags, 0, kMatrix, kCentre, 1.0f);
    // The record's own matrix: twice the identity (its centre already transformed).
    PlantScaledIdentity(record + 2484, 2.0f);
    return record;
  }

  uint32_t pool_ = 0;
  std::vector<SplitCall> split_calls;
  uint32_t shadow_applies = 0;  // the splits' closing steps ran (their texture load asked)
};

TEST_F(SplitPassTest, IsOffUnlessTheFirstRecordAsksForIt) {
  Add(0, 5, 0, 2.0f);
  Add(1, 5, kSplitFlag, 2.0f);
  PlantFloat(kSet + 228, 77.0f);
  flags_calls.clear();
  EXPECT_EQ(DrawSplitPass(pool_, 100, kCallbacks), 0u);
  EXPECT_TRUE(flags_calls.empty());
  EXPECT_TRUE(split_calls.empty());
  EXPECT_EQ(ReadFloat(kSet + 228), 77.0f);
  EXPECT_EQ(ReadU32(kSplitLists), 0u);
}

TEST_F(SplitPassTest, IsOffWithoutTheRenderersSplitSet) {
  Add(0, 5, kSplitFlag, 2.0f);
  PlantU32(kShadowMapWord, 0);
  EXPECT_EQ(DrawSplitPass(pool_, 100, kCallbacks), 0u);
  EXPECT_TRUE(split_calls.empty());
}

TEST_F(SplitPassTest, SortsTheRecordsIntoEverySplitTheirBoxTouches) {
  const uint32_t r0 = Add(0, 5, kSplitFlag, 2.0f);  // box x 1..3: split 0
  const uint32_t r1 = Add(1, 4, 0, 7.0f);           // 6..8: splits 0 and 1
  const uint32_t r2 = Add(2, 5, 0, 19.0f);          // 18..20: split 2, by its face at 20
  const uint32_t r3 = Add(3, 5, 0, 45.0f);          // stale below
  Add(4, 1, 0, 45.0f);                              // not asking for the split pass
  const uint32_t r5 = Add(5, 4, 0, 45.5f);          // 44.5..46.5: split 3
  Add(6, 5, 0, 60.0f);                              // outside every volume
  PlantU32(r3, ReadU32(render::test::kFrameStamp) - 1);
  callbacks.clear();
  EXPECT_EQ(DrawSplitPass(pool_, 100, kCallbacks), 1u);
  // Split by split, each in the order the records were gathered.
  const auto call = [](uint32_t record, uint32_t k) { return SplitCall{record, 1, k, true}; };
  EXPECT_EQ(split_calls,
            (std::vector<SplitCall>{call(r0, 0), call(r1, 0), call(r1, 1), call(r2, 2), call(r5, 3)}));
  EXPECT_TRUE(callbacks.empty());  // entry 0 is the replays'
  const Box expected[4] = {{{1, 4, 4}, {8, 6, 6}},
                           {{6, 4, 4}, {8, 6, 6}},
                           {{18, 4, 4}, {20, 6, 6}},
                           {{44.5f, 4, 4}, {46.5f, 6, 6}}};
  for (uint32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(CasterBounds(k).min, expected[k].min) << k;
    EXPECT_EQ(CasterBounds(k).max, expected[k].max) << k;
    EXPECT_EQ(ReadU8(kSet + 256 * k + 252), 1u) << k;
  }
  // Every list is empty again and keeps its storage.
  for (uint32_t k = 0; k < 4; ++k) {
    const uint32_t list = kSplitLists + 16 * k;
    EXPECT_NE(ReadU32(list), 0u) << k;
    EXPECT_EQ(ReadU32(list + 4), ReadU32(list)) << k;
    EXPECT_GT(ReadU32(list + 8), ReadU32(list)) << k;
  }
}

TEST_F(SplitPassTest, ASplitWithoutRecordsKeepsTheStartBoundsAndNothingIsDrawn) {
  Add(0, 5, kSplitFlag, 60.0f);
  EXPECT_EQ(DrawSplitPass(pool_, 100, kCallbacks), 1u);
  EXPECT_TRUE(split_calls.empty());
  for (uint32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(CasterBounds(k).min, (std::array<float, 3>{1.0e30f, 1.0e30f, 1.0e30f})) << k;
    EXPECT_EQ(CasterBounds(k).max, (std::array<float, 3>{-1.0e30f, -1.0e30f, -1.0e30f})) << k;
    EXPECT_EQ(ReadU8(kSet + 256 * k + 252), 1u) << k;
    EXPECT_EQ(ReadU32(kSplitLists + 16 * k), 0u) << k;  // nothing appended, nothing allocated
  }
}

TEST_F(SplitPassTest, TheSplitsCloseWhenSomethingWasDrawnElseTheSceneTargetsReturn) {
  struct Case {
    float x;  // the one record's centre: inside split 0, or outside every split
    uint32_t drawn, closed, restored;
  };
  const Case cases[] = {{2.0f, 1, 1, 0}, {60.0f, 0, 0, 1}};
  for (const Case& c : cases) {
    BeginDrawRecordFrame();
    split_calls.clear();
    shadow_applies = 0;
    PlantVolumes();
    Add(0, 5, kSplitFlag, c.x);
    // The scene restore sets sampler 0 back to point filtering; the split drawing leaves it.
    vdk::graphics::SetSamplerState(device_, 0, vdk::graphics::ss::kMagFilter, 1);
    EXPECT_EQ(DrawSplitPass(pool_, 100, kCallbacks), 1u) << c.x;
    EXPECT_EQ(split_calls.size(), c.drawn) << c.x;
    EXPECT_EQ(shadow_applies, c.closed) << c.x;
    EXPECT_EQ(vdk::graphics::GetSamplerState(device_, 0, vdk::graphics::ss::kMagFilter),
              c.restored != 0 ? 0u : 1u)
        << c.x;
  }
}

TEST_F(SplitPassTest, TheFlagOfTheFirstRecordCountsWhateverItsStamp) {
  Add(0, 5, kSplitFlag, 2.0f);
  BeginDrawRecordFrame();  // record 0 is stale now; the pass still runs and draws nothing
  EXPECT_EQ(DrawSplitPass(pool_, 100, kCallbacks), 1u);
  EXPECT_TRUE(split_calls.empty());
}

struct MergeCase {
  Box box;
  uint8_t box_valid;
  Box other;
  uint8_t other_valid;
  Box result;
  uint8_t result_valid;
};

TEST_F(SplitPassTest, MergingABoxGrowsAValidOneAndCopiesIntoAnEmptyOne) {
  const Box a{{0, 0, 0}, {1, 1, 1}};
  const Box b{{-1, 0.5f, 0}, {0.5f, 2, 1}};
  const Box both{{-1, 0, 0}, {1, 2, 1}};
  const MergeCase cases[] = {
      {a, 1, b, 1, both, 1},
      {a, 1, b, 0, both, 1},  // the other's valid byte is not consulted
      {a, 0, b, 1, b, 1},
      {a, 0, b, 0, a, 0},
  };
  for (const MergeCase& c : cases) {
    const uint32_t box = kBoxes, other = kBoxes + 32;
    for (uint32_t a3 = 0; a3 < 3; ++a3) {
      PlantFloat(box + 4 * a3, c.box.min[a3]);
      PlantFloat(box + 12 + 4 * a3, c.box.max[a3]);
      PlantFloat(other + 4 * a3, c.other.min[a3]);
      PlantFloat(other + 12 + 4 * a3, c.other.max[a3]);
    }
    PlantU8(box + 24, c.box_valid);
    PlantU8(other + 24, c.other_valid);
    MergeFlaggedBox(box, other);
    for (uint32_t a3 = 0; a3 < 3; ++a3) {
      EXPECT_EQ(ReadFloat(box + 4 * a3), c.result.min[a3]);
      EXPECT_EQ(ReadFloat(box + 12 + 4 * a3), c.result.max[a3]);
    }
    EXPECT_EQ(ReadU8(box + 24), c.result_valid);
  }
}

TEST_F(SplitPassTest, ASphereGivesAValidBoxAroundItsCentre) {
  PlantFloat(kCentre, 1.0f);
  PlantFloat(kCentre + 4, -2.0f);
  PlantFloat(kCentre + 8, 3.5f);
  PlantU8(kBoxes + 24, 0);
  SetFlaggedBoxFromSphere(kBoxes, kCentre, 0.5f);
  const float expected[6] = {0.5f, -2.5f, 3.0f, 1.5f, -1.5f, 4.0f};
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(ReadFloat(kBoxes + 4 * i), expected[i]) << i;
  EXPECT_EQ(ReadU8(kBoxes + 24), 1u);
}

TEST_F(SplitPassTest, TheSplitWorldMatrixIsTheMatrixTimesTheCurrentSplits) {
  // Split 2's matrix: 3 x identity with row 3 (0 0 300 3); split 1's is left zero.
  PlantScaledIdentity(kSet + 2 * 256 + 136, 3.0f);
  PlantFloat(kSet + 2 * 256 + 136 + 56, 300.0f);
  PlantU32(kSet + 1236, 2);
  // Rows (1 2 0 0) (0 1 0 0) (0 0 1 0) (0 0 0 1) times split 2's 3 x identity with row 3
  // (0 0 300 3).
  PlantScaledIdentity(kMatrix, 1.0f);
  PlantFloat(kMatrix + 4, 2.0f);
  SetSplitWorldMatrix(kSet, kMatrix);
  const float expected[16] = {3, 6, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 300, 3};
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(ReadFloat(kSet + 1056 + 4 * i), expected[i]) << i;
}

TEST_F(SplitPassTest, ASplitIndexOutsideTheSetIsAddressedInGuestArithmetic) {
  // Index -1: the matrix 256 bytes before split 0's (the set's +136), the address wrapping at
  // 32 bits as the console's does.
  PlantU32(kSet + 1236, 0xFFFFFFFFu);
  PlantScaledIdentity(kSet + 136 - 256, 4.0f);
  PlantScaledIdentity(kMatrix, 1.0f);
  SetSplitWorldMatrix(kSet, kMatrix);
  for (uint32_t i = 0; i < 16; ++i) {
    EXPECT_EQ(ReadFloat(kSet + 1056 + 4 * i), i % 5 == 0 ? 4.0f : 0.0f) << i;
  }
}

TEST_F(SplitPassTest, AListGrowsByHalfAndKeepsItsOrder) {
  const uint32_t list = kSplitLists + 16;
  // Capacities 1, 2, 3, 4, 6, 9, 13: the storage grows by half, at least by one.
  const uint32_t capacity_after[10] = {1, 2, 3, 4, 6, 6, 9, 9, 9, 13};
  for (uint32_t i = 0; i < 10; ++i) {
    AppendSplitRecord(list, 0x1000 + i);
    EXPECT_EQ((ReadU32(list + 8) - ReadU32(list)) / 4, capacity_after[i]) << i;
    EXPECT_EQ((ReadU32(list + 4) - ReadU32(list)) / 4, i + 1) << i;
  }
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(ReadU32(ReadU32(list) + 4 * i), 0x1000 + i);
  const uint32_t storage = ReadU32(list);
  ClearSplitRecordList(list);
  EXPECT_EQ(ReadU32(list), storage);
  EXPECT_EQ(ReadU32(list + 4), storage);
  ReleaseSplitRecordLists();
  for (uint32_t w = 0; w < 4; ++w) EXPECT_EQ(ReadU32(list + 4 * w), 0u);
}

}  // namespace
}  // namespace tavo::render::parameters::test
