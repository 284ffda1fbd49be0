// The spot states: the periodic search (held objects never search, a clear line resets the
// blocked timer, a long-blocked line marks a reachable spot, a rejected spot moves to a found
// one), the periodic recheck and its pending byte, the move to the marked spot; the candidate
// search, the line test and the move routines are doubles at their addresses.
#include <cstdint>
#include <string>
#include <vector>

#include "script/vectors/vectors_api.h"
#include "script_vectors_behaviour_fixture.h"

namespace tavo::test::script {
namespace {

namespace vectors = ::tavo::script::vectors;
using Log = std::vector<std::string>;

// Replaces the searches, the tests and the two move routines with doubles that write their name
// and mode into one log, so a test reads both which steps ran and in what order. The answers come
// from found_, rejected_ and blocked_, which stay 0 until a test sets them: nothing found, spot
// accepted, line clear.
class SpotStatesTest : public BehaviourTest {
 protected:
  void SetUp() override {
    BehaviourTest::SetUp();
    // Each step adds 3 to a running timer. The periods are the tuning words times the tick length,
    // so 5 x 2 = 10 for the search.
    PlantU32(kFrameTime, 3);
    PlantFloat(kTickLength, 2.0f);
    PlantU16(kTuning + 68, 5);       // search period 10
    PlantU16(kTuning + 70, 4);       // recheck period 8
    PlantU16(kTuning + 74, 2);       // blocked period 4
    PlantFloat(0x820092F0, 100.0f);  // settle limit scale
    PlantFloat(0x8200F40C, 0.9f);    // parallel limit
    PlantU32(kCtx + 28, kNodeA);
    // The point is written only for a nonzero answer, and its x of 7 is what later shows up as
    // "begin 7" in the log.
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        0x8226CE08, [this](uint32_t, uint32_t out, uint32_t mode) {
          log_.push_back("find " + std::to_string(mode));
          if (found_ != 0) PlantVec(out, {7, 8, 9});
          return found_;
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        0x8226C1C0, [this](uint32_t context, uint32_t point, uint32_t mode) {
          EXPECT_EQ(point, context + 44);
          log_.push_back("rejected " + std::to_string(mode));
          return rejected_;
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        0x8226C158, [this](uint32_t context, uint32_t from, uint32_t to) {
          EXPECT_EQ(from, context + 68);
          EXPECT_EQ(to, context + 32);
          log_.push_back("line");
          return blocked_;
        });
    // Logs the target's x cut to a whole number, enough to tell a found candidate (7) from the
    // marked spot (5).
    RegisterDouble<void(uint32_t, uint32_t)>(0x8226C478, [this](uint32_t, uint32_t point) {
      const V3 p = Vec(point);
      log_.push_back("begin " + std::to_string(static_cast<int>(p.x)));
    });
    RegisterDouble<void(uint32_t)>(0x8226B5C0, [this](uint32_t) { log_.push_back("idle"); });
  }
  void Search() {
    log_.clear();
    vectors::kUpdateSpotSearch(kCtx);
  }
  // Offsets in use: 100 for the recheck timer, 104 for the search timer, 108 for the time the line
  // has been blocked.
  float Timer(uint32_t offset) const { return ReadFloat(kRecord + offset); }
  Log log_;
  uint32_t found_ = 0, rejected_ = 0, blocked_ = 0;
};

TEST_F(SpotStatesTest, TheSearchWaitsForItsPeriodAndAClearLineResetsTheBlockedTimer) {
  PlantFloat(kRecord + 104, 0.0f);
  PlantFloat(kRecord + 108, 2.0f);
  Search();  // 3 < 10
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(Timer(104), 3.0f);
  // 7 + 3 lands exactly on 10, so the comparison must be inclusive.
  PlantFloat(kRecord + 104, 7.0f);  // 10: the period is reached
  Search();
  // With a clear line the step ends there: the spot itself is not tested.
  EXPECT_EQ(log_, (Log{"line"}));
  EXPECT_EQ(Timer(104), 0.0f);
  EXPECT_EQ(Timer(108), 0.0f);
}

TEST_F(SpotStatesTest, HeldOrUnsearchableBehavioursAndOtherStatesNeverSearch) {
  struct Case {
    uint32_t state;
    uint8_t flags116;
    uint16_t flags_b;
  };
  // The first two rows are stopped by a flag in a state that could search (0 and 1); the last two
  // by the state alone.
  for (const Case& k : {Case{0, 0x02, 0}, Case{1, 0, 0x0008}, Case{2, 0, 0}, Case{3, 0, 0}}) {
    PlantU32(kRecord + 96, k.state);
    PlantU8(kRecord + 116, k.flags116);
    PlantU16(kSaved + 114, k.flags_b);
    PlantFloat(kRecord + 104, 1000.0f);
    // A blocked line would lead to further calls, so an empty log shows that not even the line was
    // tested.
    blocked_ = 1;
    Search();
    EXPECT_TRUE(log_.empty()) << k.state;
    // The timer is not advanced either: it stays at 1000 rather than 1003.
    EXPECT_EQ(Timer(104), 1000.0f);
  }
}

TEST_F(SpotStatesTest, ALongBlockedLineMarksAReachableSpot) {
  blocked_ = 1;
  found_ = 1;
  // Blocked 0 + 3 = 3: not past the period of 4; then the spot test.
  PlantFloat(kRecord + 104, 10.0f);
  PlantFloat(kRecord + 108, 0.0f);
  Search();
  EXPECT_EQ(log_, (Log{"line", "rejected 3"}));
  // The blocked timer grows by the frame time of the step that searched, not by the 10 that passed
  // since the last search.
  EXPECT_EQ(Timer(108), 3.0f);
  // 3 + 3 = 6 > 4: mark (mode 5, or 13 with the tuning flag).
  for (const auto& [tuning, mode] : {std::pair{0, 5}, std::pair{0x0004, 13}}) {
    PlantU16(kTuning + 124, static_cast<uint16_t>(tuning));
    // Marking leaves state 2, which never searches, so the second round needs the state put back.
    PlantU32(kRecord + 96, 1);
    PlantFloat(kRecord + 104, 10.0f);
    PlantFloat(kRecord + 108, 3.0f);
    Search();
    // Once past the blocked period the spot test is skipped and the search for a spot to mark runs
    // directly.
    EXPECT_EQ(log_, (Log{"line", "find " + std::to_string(mode)}));
    EXPECT_EQ(Timer(108), 0.0f);
    EXPECT_EQ(ReadU32(kRecord + 96), 2u);
    ExpectVec(kRecord + 28, {7, 8, 9}, 0);
  }
  // Nothing reachable: state and marked spot unchanged.
  found_ = 0;
  PlantU32(kRecord + 96, 1);
  PlantVec(kRecord + 28, {1, 1, 1});
  vectors::kMarkReachableSpot(kCtx);
  EXPECT_EQ(ReadU32(kRecord + 96), 1u);
  ExpectVec(kRecord + 28, {1, 1, 1}, 0);
}

TEST_F(SpotStatesTest, ARejectedSpotMovesToAFoundCandidateOrMarksOne) {
  blocked_ = 1;
  rejected_ = 1;
  for (const uint32_t found : {1u, 0u}) {
    found_ = found;
    PlantU32(kRecord + 96, 0);
    PlantU8(kRecord + 117, 0);
    // A rejected spot also restarts the recheck timer, whether or not a candidate is found.
    PlantFloat(kRecord + 100, 5.0f);
    PlantFloat(kRecord + 104, 10.0f);
    PlantFloat(kRecord + 108, 0.0f);
    Search();
    EXPECT_EQ(Timer(100), 0.0f);
    EXPECT_EQ(Timer(108), 0.0f);
    if (found != 0) {
      EXPECT_EQ(log_, (Log{"line", "rejected 3", "find 3", "begin 7"}));
      EXPECT_EQ(ReadU8(kRecord + 117), 0x08);
    } else {
      // When mode 3 finds nothing, the step falls back to marking with mode 5. That fails here
      // too, so no move begins and bit 0x08 stays clear.
      EXPECT_EQ(log_, (Log{"line", "rejected 3", "find 3", "find 5"}));
      EXPECT_EQ(ReadU8(kRecord + 117), 0);
    }
  }
  // Fixed behaviours stop before the spot test.
  PlantU16(kSaved + 114, 0x2000);
  // The last round marked nothing, so the state is still 0 and the blocked timer reaches only 3,
  // short of its period.
  PlantFloat(kRecord + 104, 10.0f);
  Search();
  EXPECT_EQ(log_, (Log{"line"}));
}

TEST_F(SpotStatesTest, TheRecheckKeepsItsPendingByteUntilItFindsSomething) {
  PlantU8(kRecord + 380, 1);
  PlantFloat(kRecord + 100, 0.0f);
  log_.clear();
  vectors::kRecheckSpotPeriodically(kCtx);  // 3 < 8
  EXPECT_TRUE(log_.empty());
  struct Case {
    uint32_t found;
    uint8_t flags117;
    Log want;
    uint8_t want_pending, want_moved, want117;
  };
  // Answer 0 keeps the request pending, 1 goes idle, 2 begins a move. Only the move clears bit
  // 0x08 and writes the recheck flag, which takes the bit's former value (1 or 0).
  const Case cases[] = {
      {0, 0x08, {"find 11"}, 1, 9, 0x08},
      {1, 0x08, {"find 11", "idle"}, 0, 9, 0x08},
      {2, 0x08, {"find 11", "begin 7"}, 0, 1, 0},
      {2, 0x00, {"find 11", "begin 7"}, 0, 0, 0},
  };
  for (const Case& k : cases) {
    found_ = k.found;
    PlantU8(kRecord + 380, 1);
    PlantU8(kRecord + 117, k.flags117);
    // 9 is a value the routine does not write, so finding it afterwards means the flag was left
    // alone.
    PlantU8(kRecheckFlag, 9);
    // 6 + 3 = 9 passes the recheck period of 4 x 2 = 8.
    PlantFloat(kRecord + 100, 6.0f);
    log_.clear();
    vectors::kRecheckSpotPeriodically(kCtx);
    EXPECT_EQ(log_, k.want) << k.found;
    EXPECT_EQ(ReadU8(kRecord + 380), k.want_pending);
    EXPECT_EQ(ReadU8(kRecheckFlag), k.want_moved);
    EXPECT_EQ(ReadU8(kRecord + 117), k.want117);
    EXPECT_EQ(Timer(100), 0.0f);
  }
  // The tuning flag, or nothing pending: the timer runs on and nothing is searched.
  PlantU8(kRecord + 380, 0);
  PlantFloat(kRecord + 100, 6.0f);
  log_.clear();
  vectors::kRecheckSpotPeriodically(kCtx);
  EXPECT_TRUE(log_.empty());
  // 9 is past the period of 8, yet without a pending request the timer is not reset.
  EXPECT_EQ(Timer(100), 9.0f);
}

TEST_F(SpotStatesTest, TheMarkedSpotPlacesAndAimsTheNodeAndBeginsTheMove) {
  // Both node routines append their arguments to one flat list, so its order also proves that
  // placing comes before aiming.
  std::vector<uint32_t> calls;
  RegisterDouble<void(uint32_t, uint32_t)>(0x82253218, [&](uint32_t node, uint32_t point) {
    calls.insert(calls.end(), {node, point});
  });
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(0x822532F0,
                                                     [&](uint32_t node, uint32_t aim, uint32_t up) {
                                                       calls.insert(calls.end(), {node, aim, up});
                                                     });
  PlantVec(kRecord + 28, {5, 6, 7});
  // State 1 has no marked spot to go to: the node is not touched and no move begins, although a
  // point is stored.
  PlantU32(kRecord + 96, 1);
  log_.clear();
  vectors::kMoveToMarkedSpot(kCtx);
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(calls.empty());
  PlantU32(kRecord + 96, 2);
  vectors::kMoveToMarkedSpot(kCtx);
  EXPECT_EQ(calls, (std::vector<uint32_t>{kNodeA, kRecord + 28, kNodeA, kCtx + 160, kCtx + 184}));
  // The marked point also becomes the context's position, the end point of the line test in the
  // search.
  ExpectVec(kCtx + 32, {5, 6, 7}, 0);
  EXPECT_EQ(log_, (Log{"begin 5"}));
}

}  // namespace
}  // namespace tavo::test::script
