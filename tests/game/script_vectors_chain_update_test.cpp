// The chain update built-in's state machine, its flags and status, and the linked chain's
// replay of the event ring.
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/random.h>

#include "script_vectors_chain_update_fixture.h"

namespace tavo::test::script {
namespace {

// Checks the update and the replay by planting records, running one call and reading memory, the
// effect log and the random sequence afterwards. The update tests go through Update(), with kClock
// moved first where time has to pass. The replay tests call kReplayLinkedChain directly on a
// linked chain whose events they put in the ring at kReadIndex. Rounds of a loop inside one test
// share memory, so each round plants again whatever the previous one may have changed.
static_assert(vec::kUpdatePaths.kAddress == 0x82270DB8);
static_assert(vec::kUpdatePathSegment.kAddress == vec::kWrapChainSegment.kAddress);

// ---- The update

TEST_F(ChainUpdateTest, OwnerWithoutAChainGetsStatusZero) {
  // Takes the first number after this seed, then seeds again. If the call drew even once, the
  // Rand() at the end would return the second number instead.
  vdk::crt::Srand(7);
  const int32_t first = vdk::crt::Rand();
  vdk::crt::Srand(7);
  PlantU32(kResult, 99);
  EXPECT_EQ(vec::kUpdatePaths(kOwner, kNodes, kResult), kNodes);
  EXPECT_EQ(ReadU32(kResult), 0u);
  EXPECT_EQ(ReadU32(kResult + 12), 6u);
  EXPECT_EQ(vdk::crt::Rand(), first);  // no draw
}

// The clock moves 100 ms per update against an interval of 166. The update at 2000 stamps, 2100 is
// only 100 ms later and does not, 2200 is 200 ms later and does. So even rounds stamp and may fire
// by a draw, while odd rounds must leave the flag at 0.
TEST_F(ChainUpdateTest, FlickerFiresOnlyOnceItsIntervalHasPassed) {
  const uint32_t chain = PlantChain(0, {{0, 0, 0}, {10, 0, 0}}, 4);
  PlantU32(chain + 4, kOwner);
  PlantU32(chain + 5256, 166);
  PlantU32(chain + 5260, 0);
  vdk::crt::Srand(1);
  uint32_t second_fired = 0;
  for (uint32_t n = 0; n < 12; ++n) {
    const uint32_t clock = 2000 + 100 * n;
    PlantU32(kClock, clock);
    EXPECT_EQ(Update(), 0u);
    const uint32_t flicker = ReadU32(chain + 5300);
    EXPECT_EQ(ReadU32(kFlickerFlag), flicker);
    if (n % 2 == 1) {
      EXPECT_EQ(flicker, 0u) << n;  // 100 ms after a stamp
    }
    EXPECT_EQ(ReadU32(chain + 5292), clock - (n % 2) * 100);
    EXPECT_EQ(ReadU32(chain + 5296), clock);  // interval 0: every update the clock moved
    second_fired += ReadU32(kSecondFlag);
    EXPECT_EQ(ReadU32(chain + 5272), n + 1);
    // Elapsed time: 2000 - 1000 from the planted last clock on the first update, then the 100 ms
    // step.
    EXPECT_EQ(ReadU32(chain + 5288), n == 0 ? 1000u : 100u);
    EXPECT_EQ(ReadU32(chain + 5280), clock);
  }
  // Twelve draws at nine in ten give about eleven, so more than 6 leaves room for the sequence.
  EXPECT_GT(second_fired, 6u);  // nine in ten draws
}

// Intervals of 0 would let both flags fire on a chain of its own. The flags start at 1, so reading
// 0 shows that the update cleared them and did not just skip them.
TEST_F(ChainUpdateTest, LinkedChainDrawsNothingAndKeepsItsStamps) {
  const uint32_t chain = PlantChain(0, {{0, 0, 0}, {10, 0, 0}}, 4);
  PlantU32(chain + 20, 1);
  PlantU32(chain + 5256, 0);
  PlantU32(chain + 5260, 0);
  PlantU32(chain + 5300, 1);
  PlantU32(kSecondFlag, 1);
  PlantU32(kFlickerFlag, 1);
  vdk::crt::Srand(3);
  const int32_t first = vdk::crt::Rand();
  vdk::crt::Srand(3);
  PlantU32(kClock, 5000);
  Update();
  EXPECT_EQ(vdk::crt::Rand(), first);
  EXPECT_EQ(ReadU32(chain + 5300), 0u);
  EXPECT_EQ(ReadU32(kSecondFlag), 0u);
  EXPECT_EQ(ReadU32(kFlickerFlag), 0u);
  EXPECT_EQ(ReadU32(chain + 5292), 0u);
  EXPECT_EQ(ReadU32(chain + 5296), 0u);
}

// In state 0 point 0 is the source end, point 1 the target end and the last point the moving head.
// The planted 7s show that both ends are pinned again. The head covers 2 units in 2 ms, from x = 0
// to 2, and the effect's values come from SetUp's id, parameter and scale words.
TEST_F(ChainUpdateTest, GrowingDrawsTheGrowingSegmentTwice) {
  const uint32_t chain = PlantChain(0, {{7, 7, 7}, {7, 7, 7}, {0, 0, 0}}, 0);
  PlantU32(kClock, 1002);
  EXPECT_EQ(Update(), 2u);
  ExpectNear(ReadP(Point(chain, 1)), {10, 0, 0}, "pinned to the target");
  ExpectNear(ReadP(Point(chain, 2)), {2, 0, 0}, "head");
  const std::string drawn = Effect(7, {0, 0, 0}, {2, 0, 0}, 0x22, 3.0f);
  EXPECT_EQ(log_, (CallLog{drawn, drawn}));
}

// The head goes from x = 9 to 11, past the target at 10, and the effects use 11. Without a chain
// back, the state becomes 1 with a hit effect. With one it becomes 3 and only the segment is
// drawn, from the head to the source. The loop round must come second, because slot 1 is not freed
// again.
TEST_F(ChainUpdateTest, ArrivalSpansOrClosesALoop) {
  for (bool loop : {false, true}) {
    log_.clear();
    const uint32_t chain = PlantChain(0, {{0, 0, 0}, {10, 0, 0}, {9, 0, 0}}, 0);
    if (loop) {  // a chain back from the target to the source
      PlantU8(Slot(1), 1);
      PlantU32(Slot(1) + 4, 0x82950001);
      PlantU32(Slot(1) + 12, kTargetNode);
      PlantU32(Slot(1) + 16, kSourceNode);
    }
    PlantU32(kClock, 1002);
    EXPECT_EQ(Update(), 1u);
    if (loop) {
      EXPECT_EQ(ReadU32(chain + 24), 3u);
      EXPECT_EQ(log_, (CallLog{Effect(7, {11, 0, 0}, {0, 0, 0}, 0x22, 3.0f)}));
    } else {
      EXPECT_EQ(ReadU32(chain + 24), 1u);
      EXPECT_EQ(log_, (CallLog{Effect(45, {11, 0, 0}, {11, 0, 0}, 0x22, 1.5f),
                               Effect(7, {0, 0, 0}, {11, 0, 0}, 0x22, 3.0f)}));
    }
  }
}

// With a single point left, state 2 ends with status 3 and state 3 with status 4, even with no
// time passed. The owner word is cleared too, so the next update finds no chain.
TEST_F(ChainUpdateTest, DrawnBackChainEndsWithItsStatusThenIsGone) {
  for (uint32_t state : {2u, 3u}) {
    const uint32_t chain = PlantChain(0, {{0, 0, 0}}, state);
    EXPECT_EQ(Update(), state == 2 ? 3u : 4u);
    EXPECT_EQ(ReadU8(chain + 28), 0u);
    EXPECT_EQ(ReadU32(chain + 24), 4u);
    EXPECT_EQ(ReadU32(chain + 4), 0u);
    EXPECT_EQ(Update(), 0u);
  }
  // The same kind makes a linked chain end in ReplayEndsWithTheChain.
  EXPECT_EQ(ReadEvent(0).kind, 106u);
}

// Progress must be above the limit of 100 to be kept: 100.5 stays with status 1, while exactly
// 100.0 is reset to 0 with status 5.
TEST_F(ChainUpdateTest, StraightChainStatusFollowsItsProgress) {
  struct Case {
    float progress;
    uint32_t status;
    float after;
  };
  const std::vector<Case> cases = {{100.5f, 1, 100.5f}, {100.0f, 5, 0.0f}, {3.0f, 5, 0.0f}};
  for (const Case& c : cases) {
    const uint32_t chain = PlantChain(0, {{0, 0, 0}, {10, 0, 0}});
    PlantU32(chain + 36, 1);
    PlantFloat(chain + 40, c.progress);
    EXPECT_EQ(Update(), c.status) << c.progress;
    EXPECT_FLOAT_EQ(ReadFloat(chain + 40), c.after);
  }
}

TEST_F(ChainUpdateTest, HostileNodesAndCountsStayInTheRecord) {
  // No source node, a target without a transform, no points, a count past the record's.
  PlantU32(kTargetNode + 36, 0);
  // A record holds 100 points, so 250 asks for more than there are. The counts 0 and 2 show that
  // neither end moves when no transform can be found.
  for (uint32_t count : {0u, 2u, 250u}) {
    const uint32_t chain = PlantChain(0, {{1, 2, 3}, {4, 5, 6}});
    PlantU32(chain + 12, 0);
    PlantU8(chain + 28, static_cast<uint8_t>(count));
    PlantU32(chain + 5256, 0);  // the flicker flag may fire: it only gates the log
    EXPECT_EQ(Update(), 1u) << count;
    if (count > 100) {  // its unset points merge away; the walks stop at the record's end
      EXPECT_LE(ReadU8(chain + 28), 100u);
      continue;
    }
    ExpectNear(ReadP(Point(chain, 0)), {1, 2, 3}, "not pinned");
    ExpectNear(ReadP(Point(chain, 1)), {4, 5, 6}, "not pinned");
  }
  EXPECT_EQ(ReadU32(Slot(1) + 4), 0u);  // the next record untouched
}

TEST_F(ChainUpdateTest, EndsPinnedOnlyToLiveNodes) {
  // A node laid out as one (its transform at +36) but not live: released, or never made.
  constexpr uint32_t kForged = 0x82966000;
  PlantU32(kForged + 36, kForged + 0x100);
  PlantP(kForged + 0x100 + 52, {7, 7, 7});
  struct Case {
    uint32_t source, target;
  };
  // One forged end at a time, then two values that are no nodes at all. Only the ends without a
  // live node are compared, since the live one is pinned.
  for (const Case& c : {Case{kForged, kTargetNode}, Case{kSourceNode, kForged},
                        Case{0x12345671, 0xFFFFFFF0}}) {
    SCOPED_TRACE(c.source);
    const uint32_t chain = PlantChain(0, {{1, 2, 3}, {4, 5, 6}});
    PlantU32(chain + 12, c.source);
    PlantU32(chain + 16, c.target);
    EXPECT_EQ(Update(), 1u);
    if (c.source != kSourceNode) ExpectNear(ReadP(Point(chain, 0)), {1, 2, 3}, "not pinned");
    if (c.target != kTargetNode) ExpectNear(ReadP(Point(chain, 1)), {4, 5, 6}, "not pinned");
  }
}

// ---- Replay

class ChainReplayTest : public ChainUpdateTest {
 protected:
  // A linked chain of group 3 in slot 4 with three points.
  uint32_t PlantFollower() {
    // Group 3 in slot 4 differs on purpose: entries must be matched by the group byte, not by the
    // slot number.
    const uint32_t chain = PlantChain(4, {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
    PlantU8(chain, 3);
    PlantU32(chain + 20, 1);
    PlantU32(chain + 5284, 4242);
    return chain;
  }
  // A replay raises the chain's count at +5268 before it compares ticks, so the default tick of 1
  // is due on the first call and a tick of 5 is not.
  Event E(uint8_t group, uint32_t kind, uint8_t byte, P3 v = {}, uint32_t tick = 1) {
    return {group, kind, tick, byte, W(v.x), W(v.y), W(v.z)};
  }
};

TEST_F(ChainReplayTest, EntriesNotYetDueWait) {
  const uint32_t chain = PlantFollower();
  PlantU16(kReadIndex, 7);
  PlantEvent(7, E(3, 104, 1, {1, 1, 1}, 5));
  vec::kReplayLinkedChain(chain);
  EXPECT_EQ(ReadU32(chain + 5268), 1u);
  EXPECT_EQ(ReadU16(kReadIndex), 7u);
  EXPECT_EQ(ReadU8(Entry(7)), 3u);
  ExpectNear(ReadP(Point(chain, 1)), {5, 0, 0}, "unchanged");
  // Copied from +5284 even though no entry was applied.
  EXPECT_EQ(ReadU32(chain + 5292), 4242u);
}

// The walk starts at 998 and wraps from 999 to 0. Applied entries get group 0xFF, so they can't be
// applied twice. The read index stays at 998 because the entry there belongs to group 5 and is
// still pending.
TEST_F(ChainReplayTest, OwnEntriesAppliedForeignOnesLeft) {
  const uint32_t chain = PlantFollower();
  PlantU16(kReadIndex, 998);
  PlantEvent(998, E(5, 104, 1, {9, 9, 9}));
  PlantEvent(999, E(3, 104, 1, {7, 8, 9}));
  PlantEvent(0, {3, 105, 1, 0, W(42), 0, 0});
  PlantEvent(1, E(3, 101, 2, {0, 0, 1}));
  PlantEvent(2, E(3, 102, 2, {0, 1, 0}));
  PlantEvent(3, E(0x90, 104, 0, {6, 6, 6}));  // not pending, not ours
  vec::kReplayLinkedChain(chain);
  ExpectNear(ReadP(Point(chain, 1)), {7, 8, 9}, "position");
  EXPECT_FLOAT_EQ(ReadFloat(chain + 40), 42.0f);
  ExpectNear(ReadP(Point(chain, 2) + 24), {0, 0, 1}, "offset");
  ExpectNear(ReadP(Point(chain, 2) + 12), {0, 1, 0}, "axis");
  ExpectNear(ReadP(Point(chain, 0)), {0, 0, 0}, "point 0");
  for (uint32_t k : {999u, 0u, 1u, 2u})
    EXPECT_EQ(ReadU8(Entry(k)), 0xFFu);
  EXPECT_EQ(ReadU8(Entry(998)), 5u);
  EXPECT_EQ(ReadU8(Entry(3)), 0x90u);
  EXPECT_EQ(ReadU16(kReadIndex), 998u);
}

TEST_F(ChainReplayTest, InsertsRemovalsAndCounts) {
  struct Case {
    const char* what;
    Event event;
    uint32_t count;
    std::vector<P3> points;
    std::vector<std::pair<uint32_t, P3>> also = {};  // points past the listed ones
  };
  const std::vector<Case> cases = {
      {"append", E(3, 100, 3, {1, 2, 3}), 4, {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {1, 2, 3}}},
      {"insert first", E(3, 100, 0, {1, 2, 3}), 4, {{1, 2, 3}, {0, 0, 0}, {5, 0, 0}, {10, 0, 0}}},
      // Past the count: the point is written where the leader put it and counted.
      {"insert past the count",
       E(3, 100, 5, {1, 2, 3}),
       4,
       {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}},
       {{5, {1, 2, 3}}}},
      {"insert past the points", E(3, 100, 100, {1, 2, 3}), 3, {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}},
      {"remove last", E(3, 103, 2), 2, {{0, 0, 0}, {5, 0, 0}}},
      {"remove first", E(3, 103, 0), 2, {{5, 0, 0}, {10, 0, 0}}},
      {"remove past the count: only the count drops", E(3, 103, 3), 2, {{0, 0, 0}, {5, 0, 0}}},
      {"snapshot count", E(3, 107, 5), 5, {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}},
  };
  for (const Case& c : cases) {
    // Restores three points and the count, but not the replay count, which keeps rising; tick 1
    // therefore stays due in each round. The read index is reset because an applied entry can move
    // it on.
    const uint32_t chain = PlantFollower();
    PlantU16(kReadIndex, 0);
    PlantEvent(0, c.event);
    vec::kReplayLinkedChain(chain);
    EXPECT_EQ(ReadU8(chain + 28), c.count) << c.what;
    for (uint32_t i = 0; i < c.points.size(); ++i) {
      ExpectNear(ReadP(Point(chain, i)), c.points[i], c.what);
    }
    for (const auto& [i, p] : c.also) {
      ExpectNear(ReadP(Point(chain, i)), p, c.what);
      ExpectNear(ReadP(Point(chain, i) + 36), p, c.what);
    }
    if (c.event.kind == 100 && c.count == 4) {
      ExpectNear(ReadP(Point(chain, c.event.byte) + 36), {1, 2, 3}, "rest");
    }
  }
}

// The count is one unsigned byte, so taking 1 from 0 would give 255. The entry is still marked as
// applied.
TEST_F(ChainReplayTest, RemovalFromNoPointsKeepsNoPoints) {
  const uint32_t chain = PlantFollower();
  PlantU8(chain + 28, 0);
  PlantEvent(0, E(3, 103, 0));
  vec::kReplayLinkedChain(chain);
  EXPECT_EQ(ReadU8(chain + 28), 0u);
  EXPECT_EQ(ReadU8(Entry(0)), 0xFFu);
}

// With the byte at +5252 set, the traces still run, but the entry stays pending and the flicker
// stamp is not copied.
TEST_F(ChainReplayTest, PausedReplaySlidesButAppliesNothing) {
  const uint32_t chain = PlantFollower();
  PlantU8(chain + 5252, 1);
  PlantEvent(0, E(3, 104, 1, {7, 8, 9}));
  vec::kReplayLinkedChain(chain);
  EXPECT_GT(traces_, 0u);
  EXPECT_EQ(ReadU8(Entry(0)), 3u);
  EXPECT_EQ(ReadU32(chain + 5292), 0u);
}

// Point 100 would lie at +5252, on the timing fields. Writing there, or moving point 99 up for the
// insert at 50, would overwrite them.
TEST_F(ChainReplayTest, InsertIntoAFullChainLeavesItsTimingFields) {
  const uint32_t chain = PlantFollower();
  PlantU8(chain + 28, 100);
  std::vector<uint32_t> timing;
  for (uint32_t at = 5252; at < 5304; at += 4)
    timing.push_back(ReadU32(chain + at));
  PlantEvent(0, E(3, 100, 100, {1, 2, 3}));
  PlantEvent(1, E(3, 100, 50, {1, 2, 3}));
  vec::kReplayLinkedChain(chain);
  EXPECT_EQ(ReadU8(chain + 28), 100u);
  // Index 4 is +5268 and index 10 is +5292, the two words a replay changes itself.
  timing[4] = 1;      // the replay count
  timing[10] = 4242;  // the flicker stamp
  for (uint32_t k = 0; k < timing.size(); ++k) {
    EXPECT_EQ(ReadU32(chain + 5252 + 4 * k), timing[k]) << 5252 + 4 * k;
  }
}

// Kind 106 frees the slot but leaves the count at 3. Applying entry 1 or 2 would change it to 4 or
// 1, so their 0xFF mark must be respected. The read index ends just past the applied entry.
TEST_F(ChainReplayTest, ReplayEndsWithTheChain) {
  const uint32_t chain = PlantFollower();
  PlantEvent(0, E(3, 106, 0));
  PlantEvent(1, E(0xFF, 100, 0, {1, 2, 3}));  // applied earlier
  PlantEvent(2, E(0xFF, 107, 1));
  vec::kReplayLinkedChain(chain);
  EXPECT_EQ(ReadU32(chain + 24), 4u);
  EXPECT_EQ(ReadU32(chain + 4), 0u);
  EXPECT_EQ(ReadU8(chain + 28), 3u);
  EXPECT_EQ(ReadU16(kReadIndex), 1u);
}

// With tick 0 each entry is due, so nothing in the ring stops the walk and it must end after one
// full turn. The read index 5400 becomes 5400 % 1000 = 400 and stays there, because entry 400
// belongs to group 9. The chain's own entry at 500 is still reached.
TEST_F(ChainReplayTest, RingWithoutAnEndIsWalkedOnce) {
  const uint32_t chain = PlantFollower();
  for (uint32_t k = 0; k < 1000; ++k)
    PlantEvent(k, E(9, 104, 1, {1, 1, 1}, 0));
  PlantEvent(500, E(3, 104, 1, {2, 2, 2}, 0));
  PlantU16(kReadIndex, 5400);  // out of the ring: its place in it
  vec::kReplayLinkedChain(chain);
  ExpectNear(ReadP(Point(chain, 1)), {2, 2, 2}, "own entry");
  EXPECT_EQ(ReadU16(kReadIndex), 400u);
}

}  // namespace
}  // namespace tavo::test::script
