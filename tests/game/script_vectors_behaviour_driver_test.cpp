// The behaviour update: the stand-still timer, the engine reset, both sources, the end of a
// go-to-spot request, one restart on arrival, the state machine's steps (doubles at their
// addresses) and the exit's clearing.
#include <cstdint>
#include <string>
#include <vector>

#include "script/vectors/vectors_api.h"
#include "script_vectors_behaviour_fixture.h"

namespace tavo::test::script {
namespace {

namespace vectors = ::tavo::script::vectors;

class DriverTest : public BehaviourTest {
 protected:
  void SetUp() override {
    BehaviourTest::SetUp();
    const std::pair<uint32_t, const char*> steps[] = {
        {0x8226AF80, "alternate"}, {0x8226D1E8, "search"},   {0x8226D080, "step A"},
        {0x8226D5A8, "step B"},    {0x8226AE88, "retarget"}, {0x8226D6A0, "recheck"},
        {0x8226D000, "marked"},
    };
    for (const auto& [address, name] : steps) {
      RegisterDouble<void(uint32_t)>(address, [this, name = std::string(name)](uint32_t context) {
        EXPECT_EQ(context, kCtx);
        log_.push_back(name);
      });
    }
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x82253A18, [this](uint32_t, uint32_t, uint32_t, uint32_t yaw, uint32_t pitch, uint32_t) {
          PlantFloat(yaw, 0.0f);
          PlantFloat(pitch, 0.0f);
        });
    PlantFloat(kTuning + 32, 1.0f);  // stand-still speed
    PlantFloat(kTuning + 52, 0.5f);  // arrival radius
    PlantU16(kTuning + 72, 10);      // stand-still limit
    PlantU32(kFrameTime, 3);
    PlantFloat(kTickLength, 2.0f);  // limit 10 x 1 x 2 = 20
  }
  uint32_t State() const { return ReadU32(kRecord + 96); }
  std::vector<std::string> log_;
};

using Log = std::vector<std::string>;

TEST_F(DriverTest, StandingStillSetsTheBitAndCountsUpToTheLimit) {
  struct Case {
    float speed, timer, want_timer;
    bool still;
  };
  const Case cases[] = {
      {0.5f, 5.0f, 8.0f, true},
      {0.5f, 20.0f, 20.0f, true},  // at the limit: no more
      {1.0f, 5.0f, 0.0f, false},   // equal to the speed: moving
      {3.0f, 5.0f, 0.0f, false},
  };
  for (const Case& c : cases) {
    PlantU8(kRecord + 116, 0);
    PlantVec(kMotion + 248, {0, c.speed, 0});
    PlantFloat(kRecord + 112, c.timer);
    PlantU8(kGeometryFlag, 0);
    PlantU8(kRecheckFlag, 1);
    log_.clear();
    vectors::kUpdateObjectBehaviour(kCtx);
    EXPECT_EQ(ReadFloat(kRecord + 112), c.want_timer) << c.speed << " " << c.timer;
    EXPECT_EQ((ReadU8(kRecord + 116) & 0x04) != 0, c.still) << c.speed;
    EXPECT_EQ(ReadU8(kGeometryFlag), 1);
    EXPECT_EQ(ReadU8(kRecheckFlag), 0);
    EXPECT_EQ(log_, (Log{"alternate", "search", "step A", "step B", "retarget"}));
  }
}

// The context's sub-record word is the motion record's, from level data: one naming no whole
// sub-record is none, and the object stands still as one without a sub-record.
TEST_F(DriverTest, ASubRecordWordNamingNoMemoryIsNoSubRecord) {
  for (const uint32_t word : {0x00100000u, 0xFFFFFF00u, 0u}) {
    SCOPED_TRACE(word);
    PlantU32(kCtx + 0, word);
    PlantU8(kRecord + 116, 0);
    PlantFloat(kRecord + 112, 5.0f);
    log_.clear();
    vectors::kUpdateObjectBehaviour(kCtx);
    EXPECT_EQ(ReadFloat(kRecord + 112), 8.0f);
    EXPECT_NE(ReadU8(kRecord + 116) & 0x04, 0);
    EXPECT_EQ(log_, (Log{"alternate", "search", "step A", "step B", "retarget"}));
  }
}

TEST_F(DriverTest, AnEngineResetRestartsFromTheCurrentBlockAndEndsInStateZero) {
  PlantU8(kResetFlag, 1);
  PlantFloat(kCurrent + 56, 1.25f);
  PlantFloat(kCurrent + 24, 9.0f);
  PlantFloat(kCurrent + 44, 9.0f);
  PlantU16(kCurrent + 112, 0x1234);
  PlantU8(kRecord + 117, 0x0C);
  PlantU32(kRecord + 96, 2);
  vectors::kUpdateObjectBehaviour(kCtx);
  EXPECT_EQ(ReadFloat(kSaved + 56), 1.25f);
  EXPECT_EQ(ReadFloat(kSaved + 24), 2.0f);
  EXPECT_EQ(ReadFloat(kSaved + 28), 2.0f);
  for (uint32_t offset : {40u, 44u, 48u, 52u})
    EXPECT_EQ(ReadFloat(kSaved + offset), 0.0f);
  EXPECT_EQ(ReadU16(kSaved + 112), 0x0055);
  EXPECT_EQ(ReadU16(kSaved + 114), 0x000A);
  EXPECT_EQ(ReadU8(kRecord + 117), 0);
  EXPECT_EQ(State(), 0u);  // 4, then turned into 0 by the state machine
  EXPECT_EQ(log_, (Log{"alternate"}));
}

TEST_F(DriverTest, BothSourcesClearTheMarkAndPassThroughStateFive) {
  PlantU32(kSaved + 104, kNodeA);
  PlantU32(kSaved + 108, kNodeB);
  PlantU8(kRecord + 117, 0x08);
  PlantU32(kRecord + 96, 1);
  PlantFloat(kSaved + 24, 1.0f);
  PlantFloat(kSaved + 28, 2.0f);
  PlantFloat(kSaved + 44, 10.0f);
  PlantFloat(kSaved + 52, 10.0f);
  PlantFloat(kSaved + 100, 100.0f);
  PlantFloat(kSaved + 96, -100.0f);
  vectors::kUpdateObjectBehaviour(kCtx);
  EXPECT_EQ(ReadU8(kRecord + 117) & 0x08, 0);
  EXPECT_EQ(ReadU16(kSaved + 114) & 0x000A, 0x000A);
  EXPECT_EQ(State(), 0u);
  EXPECT_EQ(log_, (Log{"alternate"}));
  // The points and the spot were computed: the lead points are the nodes' positions.
  ExpectVec(kCtx + 80, {10, 0, 0});
  ExpectVec(kCtx + 104, {0, 10, 0});
}

TEST_F(DriverTest, ArrivalInStateOneRestartsOnceInStateZero) {
  PlantU16(kTuning + 124, 0x0010);
  PlantU8(kCtx + 144, 1);
  PlantU16(kSaved + 114, 0x2000);  // fixed position: the spot is the record's +52
  PlantVec(kCtx + 32, {1, 1, 1});
  PlantVec(kRecord + 52, {1, 1, 1.2f});
  PlantU32(kRecord + 96, 1);
  PlantU8(kRecord + 116, 0x01);
  PlantU8(kRecord + 117, 0x0A);
  PlantFloat(kInitial + 24, 4.0f);
  vectors::kUpdateObjectBehaviour(kCtx);
  EXPECT_EQ(log_, (Log{"alternate", "alternate", "search", "step A", "step B", "retarget"}));
  EXPECT_EQ(ReadFloat(kCurrent + 24), 4.0f);  // the initial block restored over the current
  EXPECT_EQ(ReadU8(kRecord + 117), 0);
  EXPECT_EQ(ReadU8(kRecord + 116) & 0x01, 0);
  // Not within the radius, without the tuning flag, or without the context's arrival check: no
  // restart, state 1 rechecks.
  const struct {
    uint16_t tuning;
    float z;
    uint8_t check;
  } cases[] = {{0x0010, 3.0f, 1}, {0x0000, 1.2f, 1}, {0x0010, 1.2f, 0}};
  for (const auto& c : cases) {
    PlantU16(kTuning + 124, c.tuning);
    PlantU8(kCtx + 144, c.check);
    PlantVec(kRecord + 52, {1, 1, c.z});
    PlantU32(kRecord + 96, 1);
    log_.clear();
    vectors::kUpdateObjectBehaviour(kCtx);
    EXPECT_EQ(log_, (Log{"alternate", "search", "step A", "step B", "recheck", "retarget"}));
    EXPECT_EQ(State(), 1u);
  }
}

TEST_F(DriverTest, AGoToSpotRequestEndsOnArrival) {
  PlantU8(kRecord + 117, 0x04);
  PlantU8(kRecord + 118, 7);
  PlantU16(kSaved + 114, 0x0040);
  PlantU16(kCurrent + 114, 0x0041);
  vectors::kUpdateObjectBehaviour(kCtx);  // no pivot: the spot is the position
  EXPECT_EQ(ReadU16(kSaved + 114), 0x0000);
  EXPECT_EQ(ReadU16(kCurrent + 114), 0x0001);
  EXPECT_EQ(ReadU8(kRecord + 117), 0);
  EXPECT_EQ(ReadU8(kRecord + 118), 0);
}

TEST_F(DriverTest, TheStateMachineAndTheExitByState) {
  struct Case {
    uint32_t state;
    uint8_t flags;
    Log log;
    uint32_t want_state;
    bool cleared;
  };
  const Case cases[] = {
      {2, 0, {"alternate", "marked"}, 2, false},
      {3, 0, {"alternate"}, 3, false},
      {7, 0, {"alternate"}, 7, false},
      {2, 0x02, {"alternate", "marked"}, 2, true},  // held: cleared at the exit
      {0, 0, {"alternate", "search", "step A", "step B", "retarget"}, 0, true},
  };
  for (const Case& c : cases) {
    PlantU32(kRecord + 96, c.state);
    PlantU8(kRecord + 116, c.flags);
    PlantU8(kRecord + 117, 0x08);
    for (uint32_t offset = 16; offset <= 36; offset += 4)
      PlantFloat(kRecord + offset, 5.0f);
    PlantFloat(kRecord + 100, 5.0f);
    PlantFloat(kRecord + 104, 5.0f);
    PlantFloat(kRecord + 108, 5.0f);
    PlantU8(kRecheckFlag, 1);
    log_.clear();
    vectors::kUpdateObjectBehaviour(kCtx);
    EXPECT_EQ(log_, c.log) << c.state;
    EXPECT_EQ(State(), c.want_state);
    const float want = c.cleared ? 0.0f : 5.0f;
    for (uint32_t offset = 16; offset <= 36; offset += 4)
      EXPECT_EQ(ReadFloat(kRecord + offset), want) << c.state << " +" << offset;
    EXPECT_EQ(ReadFloat(kRecord + 100), want);
    EXPECT_EQ(ReadFloat(kRecord + 104), 5.0f);
    EXPECT_EQ(ReadFloat(kRecord + 108), want);
    EXPECT_EQ(ReadU8(kRecord + 117) & 0x08, c.cleared ? 0 : 0x08);
    EXPECT_EQ(ReadU8(kRecheckFlag), 0);
  }
}

TEST_F(DriverTest, TheSpotIsRetestedOnlyWithASourceAndNothingHoldingIt) {
  // The re-test starts by asking for the source's look point; counting those asks counts it.
  int asks = 0;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82253538, [&](uint32_t, uint32_t) {
    ++asks;
    return 0u;
  });
  struct Case {
    const char* name;
    uint32_t source;
    uint8_t flags_116, flags_117;
    uint16_t flags_b;
    int want;
  };
  const Case cases[] = {
      {"retested", kNodeA, 0, 0, 0, 1},
      {"no source", 0, 0, 0, 0, 0},
      {"held", kNodeA, 0x02, 0, 0, 0},
      {"a mark pending", kNodeA, 0, 0x08, 0, 0},
      {"the spot held", kNodeA, 0, 0, 0x0020, 0},
      {"fixed", kNodeA, 0, 0, 0x2000, 0},
  };
  for (const Case& c : cases) {
    PlantU32(kSaved + 104, c.source);
    PlantU8(kRecord + 116, c.flags_116);
    PlantU8(kRecord + 117, c.flags_117);
    PlantU16(kSaved + 114, c.flags_b);
    PlantU32(kRecord + 96, 3);
    asks = 0;
    vectors::kUpdateObjectBehaviour(kCtx);
    EXPECT_EQ(asks, c.want) << c.name;
  }
}

}  // namespace
}  // namespace tavo::test::script
