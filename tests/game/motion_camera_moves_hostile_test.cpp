// The collision moves on hostile data: query counts far past the buffer or negative, NaN and
// infinite motions, a status flag without a status, and records of the smaller sizes whose
// later fields must be neither read nor written.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "motion_camera_moves_fixture.h"

namespace tavo::test::moves {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr uint32_t kBufferEnd = kBuffer + 75 * 104;
constexpr uint32_t kTarget = kBufferEnd + 8 * 104;  // a vector behind the records checked here

class HostileMovesTest : public MovesTest {
 protected:
  void SetUp() override {
    MovesTest::SetUp();
    PlantTranslation(kPrevious, {0, 0, 0});
    PlantTranslation(kCurrent, {1, 0, 0});
  }
  void Resolve() { camera::kResolveMoveStep(camera::RecordPtr(kRecord), kNode, 1.0f); }
};

struct CountBoundCase {
  const char* name;
  int32_t sweep_reported;
  int32_t down_reported;
};

class QueryCountBoundTest : public HostileMovesTest,
                            public ::testing::WithParamInterface<CountBoundCase> {};

TEST_P(QueryCountBoundTest, NoContactWalkLeavesTheSeventyFiveRecords) {
  const CountBoundCase& c = GetParam();
  // Floors everywhere, five of them behind the buffer: a walk past the 75th record would mark
  // them discarded.
  for (uint32_t i = 0; i < 80; ++i) PlantContact(kBuffer + 104 * i, Floor({1, 0, 0}));
  answers_.push_back({{}, c.sweep_reported, 1});
  answers_.push_back({{}, c.down_reported, 1});
  Resolve();
  for (uint32_t i = 75; i < 80; ++i) EXPECT_EQ(KindAt(kBuffer, static_cast<int>(i)), 1) << i;
  for (const Classified& k : classified_) {
    EXPECT_GE(k.count, 0);
    EXPECT_GE(k.first_index, 0);
    EXPECT_LE(k.first_index + k.count, 75);
    EXPECT_LE(k.limit, 75);
  }
  EXPECT_EQ(ReadU32(kCapacity), 75u);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, QueryCountBoundTest,
    ::testing::Values(CountBoundCase{"FarPastTheBuffer", 1000, 1000},
                      CountBoundCase{"SweepFillsTheBuffer", 75, 40},
                      CountBoundCase{"NegativeSweep", -5, 3},
                      CountBoundCase{"NegativeDown", 2, -100},
                      CountBoundCase{"Extremes", std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()}),
    [](const ::testing::TestParamInfo<CountBoundCase>& param) { return param.param.name; });

struct WildMotionCase {
  const char* name;
  uint32_t state;
  Vec3 move;
  Vec3 slide;
};

class WildMotionTest : public HostileMovesTest,
                       public ::testing::WithParamInterface<WildMotionCase> {};

TEST_P(WildMotionTest, EndsWithinTheNestingLimit) {
  const WildMotionCase& c = GetParam();
  PlantU32(kRecord + 12, c.state);
  PlantU32(kRecord + 328, 0);  // the status flag, where set, has no status behind it
  PlantTranslation(kCurrent, c.move);
  slide_ = c.slide;
  // Every query meets a floor and a wall: each outcome may recurse.
  default_answer_ = {{Floor({0, 0, 0}, {0, 0, kNaN}), Wall({-1, 0, 0}, {0.5f, 0, 0}, {kInf, 0, 0})}};
  Resolve();
  EXPECT_LE(static_cast<int32_t>(ReadU32(kNesting)), 4);
  EXPECT_LE(velocity_updates_, 3);
  EXPECT_EQ(ReadU32(kCapacity), 75u);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, WildMotionTest,
    ::testing::Values(WildMotionCase{"NaNMove", 0x4, {kNaN, 0, 0}, {0.5f, 0, 0}},
                      WildMotionCase{"InfiniteMove", 0x4, {kInf, 0, 0}, {kNaN, 0, 0}},
                      WildMotionCase{"InfiniteFall", 0x4, {0, 0, -kInf}, {0.5f, 0, 0}},
                      WildMotionCase{"HugeMove", 0x4, {1e38f, 1e38f, 0}, {1e38f, 0, 0}},
                      WildMotionCase{"StatusFlagWithoutStatus", 0x4004 | 0x800000,
                                     {1, 0, 0}, {0.5f, 0, 0}},
                      WildMotionCase{"BasicRecordWithStatusFlag", 0x4000, {kNaN, kInf, 0},
                                     {0.5f, 0, 0}}),
    [](const ::testing::TestParamInfo<WildMotionCase>& param) { return param.param.name; });

// A move that is not finite is not made: the body stays at its start, at rest, marked blocked
// and unsupported, whatever contacts a query would have met (the step asks for none).
TEST_P(WildMotionTest, AMoveThatIsNotFiniteLeavesTheBodyAtItsStart) {
  const WildMotionCase& c = GetParam();
  const Vec3 m = c.move;
  if (std::isfinite(m.x) && std::isfinite(m.y) && std::isfinite(m.z)) GTEST_SKIP();
  PlantU32(kRecord + 12, c.state | 0x10000);
  PlantU32(kRecord + 328, 0);
  PlantTranslation(kCurrent, c.move);
  PlantVector(kRecord + 60, {1, 2, 3});
  default_answer_ = {{Floor({0, 0, 0}), Wall({-1, 0, 0}, {0.5f, 0, 0})}};
  Resolve();
  EXPECT_EQ(Current(), Previous());
  EXPECT_EQ(ReadVector(kRecord + 60), (Vec3{0, 0, 0}));
  EXPECT_EQ(ReadU32(kRecord + 12) & 0x02010000u, 0x02000000u);
}

struct SizeCase {
  const char* name;
  uint32_t size_bits;
  uint32_t size;
  bool saved_start;  // the record has the saved start (+416)
};

class SmallRecordTest : public HostileMovesTest, public ::testing::WithParamInterface<SizeCase> {};

// A record of 332 or 468 bytes: the saved start (+416), the kept floor normal (+440) and the
// edge push (+500) lie past it or in parts it may lack; the moves neither read nor write there.
TEST_P(SmallRecordTest, TheMovesStayWithinTheRecordsSize) {
  const SizeCase& c = GetParam();
  PlantU32(kRecord + 12, c.size_bits);
  std::vector<uint8_t> pattern(808 - c.size, 0xA5);
  PlantBytes(kRecord + c.size, pattern);
  mode_byte_ = 2;      // asks for the saved start when the record has one
  ground_edge_ = 0;    // the edge slide-off runs on the first entry
  // An edge floor that slides off downhill, and a wall: the ground and wall outcome.
  Contact edge = Floor({1, 0, 0});
  edge.kind = 8;
  edge.second = {1, 1, -1};
  edge.value = 2;
  answers_.push_back({{Wall({-1, 0, 0}, {1, 0, 0})}});
  answers_.push_back({{edge, Wall({-1, 0, 0}, {1, 0, 0})}});
  Resolve();
  ASSERT_FALSE(queries_.empty());
  // The previous transform itself, or a copy placed at the saved start.
  EXPECT_EQ(queries_[0].start == kPrevious, !c.saved_start);
  std::vector<uint8_t> after(808 - c.size);
  for (uint32_t i = 0; i < after.size(); ++i) after[i] = ReadU8(kRecord + c.size + i);
  EXPECT_EQ(after, pattern);
}

INSTANTIATE_TEST_SUITE_P(Moves, SmallRecordTest,
                         ::testing::Values(SizeCase{"Basic332", 0x0, 332, false},
                                           SizeCase{"Extended468", 0x2, 468, true}),
                         [](const ::testing::TestParamInfo<SizeCase>& param) {
                           return param.param.name;
                         });

struct FloorNormalCase {
  const char* name;
  uint32_t size_bits;
  bool discarded;
};

class CullSizeTest : public MovesTest, public ::testing::WithParamInterface<FloorNormalCase> {};

// A wall behind the previous position is discarded by its point; the kept floor normal that
// shifts the point is read only from a record that has it (a NaN there keeps the wall).
TEST_P(CullSizeTest, TheKeptFloorNormalIsReadOnlyFromARecordThatHasIt) {
  const FloorNormalCase& c = GetParam();
  PlantU32(kRecord + 12, c.size_bits);
  PlantTranslation(kPrevious, {0, 0, 0});
  PlantVector(kRecord + 440, {kNaN, kNaN, kNaN});
  Contact wall = Wall({-1, 0, 0}, {-1, 0, 0});
  wall.value = 1;
  PlantContact(kBuffer, wall);
  PlantVector(kTarget, {1, 0, 0});
  camera::kCullContactsForMove(1, kBuffer, camera::RecordPtr(kRecord), kTarget, 0);
  EXPECT_EQ(KindAt(kBuffer, 0), c.discarded ? 99 : 1);
}

INSTANTIATE_TEST_SUITE_P(Moves, CullSizeTest,
                         ::testing::Values(FloorNormalCase{"Basic332", 0x0, true},
                                           FloorNormalCase{"Extended468", 0x2, false},
                                           FloorNormalCase{"Full808", 0x4, false}),
                         [](const ::testing::TestParamInfo<FloorNormalCase>& param) {
                           return param.param.name;
                         });

}  // namespace
}  // namespace tavo::test::moves
