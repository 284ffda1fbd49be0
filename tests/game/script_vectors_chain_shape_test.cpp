// The chain update's shaping steps: growing the head, the straight chain's test, drawing back
// and measuring, drawing, sliding bends, unwrapping and wrapping, against a trace double that
// reports hits on planted boxes. Each routine is reached by its entry.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script_vectors_chain_update_fixture.h"

namespace tavo::test::script {
namespace {

using ChainShapeTest = ChainUpdateTest;

// ---- Head extension

TEST_F(ChainShapeTest, HeadMovesOneStepTowardsItsTarget) {
  struct Case {
    P3 head;
    uint32_t elapsed;
    float speed;
    uint32_t result;
    P3 moved;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0}, 2, 1000, 0, {2, 0, 0}},    // step speed × elapsed / 1000
      {{10, 0, 0}, 2, 1000, 1, {10, 0, 0}},  // on its target: arrived, not moved
      {{9, 0, 0}, 2, 1000, 1, {11, 0, 0}},   // the step reaches past it
      {{0, 0, 0}, 0, 1000, 0, {1, 0, 0}},    // no time: a step of 1
      {{10, 1e-30f, 1e-30f}, 2, 1000, 1, {10, 1e-30f, 1e-30f}},  // too close to measure: arrived
      {{3, 0, 0}, 2, 0, 0, {3, 0, 0}},                           // no speed: a step of 0
  };
  for (const Case& c : cases) {
    const uint32_t chain = PlantChain(0, {{0, 0, 0}, {10, 0, 0}, c.head}, 0);
    PlantFloat(chain + 32, c.speed);
    PlantU32(chain + 5284, 1000 + c.elapsed);
    EXPECT_EQ(vec::kExtendChainHead(chain), c.result) << c.head.x;
    ExpectNear(ReadP(Point(chain, 2)), c.moved, "head");
    EXPECT_TRUE(log_.empty());
  }
  // The trace runs from point 0 to point 0 plus the head's way to its target.
  EXPECT_EQ(V(kTraceStart), "0.0000,0.0000,0.0000");
  EXPECT_EQ(V(kTraceEnd), "7.0000,0.0000,0.0000");
}

TEST_F(ChainShapeTest, HeadThatMeetsSomethingStopsWithTheHitEffect) {
  boxes_ = {{{0.5f, -1, -1}, {0.75f, 1, 1}, 0x777}};  // within point 0 plus the head's way
  const uint32_t chain = PlantChain(0, {{0, 0, 0}, {10, 0, 0}, {9, 0, 0}}, 0);
  PlantU32(chain + 5284, 1002);  // would arrive
  EXPECT_EQ(vec::kExtendChainHead(chain), 2u);
  ExpectNear(ReadP(Point(chain, 2)), {9, 0, 0}, "head");
  EXPECT_EQ(log_, (CallLog{Effect(45, {0.5f, 0, 0}, {0.5f, 0, 0}, 0x22, 2.5f)}));
}

TEST_F(ChainShapeTest, HitPointOfSignedZerosIsNoHit) {
  RegisterDouble<void(uint32_t)>(0x822592A8,
                                 [this](uint32_t) { PlantVector(kHitPoint, -0.0f, 0.0f, -0.0f); });
  const uint32_t chain = PlantChain(0, {{0, 0, 0}, {10, 0, 0}, {0, 0, 0}}, 0);
  PlantU32(chain + 5284, 1002);
  EXPECT_EQ(vec::kExtendChainHead(chain), 0u);
  EXPECT_TRUE(log_.empty());
}

TEST_F(ChainShapeTest, StraightChainBreaksOnlyWhenBlocked) {
  const uint32_t chain = PlantChain(0, {{0, 0, 0}, {10, 0, 0}});
  vec::kCheckStraightChainBlocked(chain);
  EXPECT_EQ(ReadU32(chain + 24), 1u);
  EXPECT_TRUE(log_.empty());
  boxes_ = {{{6, -1, -1}, {7, 1, 1}, 0x777}};
  vec::kCheckStraightChainBlocked(chain);
  EXPECT_EQ(ReadU32(chain + 24), 3u);
  EXPECT_EQ(log_, (CallLog{Effect(45, {6, 0, 0}, {6, 0, 0}, 0x22, 1.5f)}));
  ExpectNear(ReadP(Point(chain, 0)), {10, 0, 0}, "reversed to follow the target");
}

// ---- Retraction and length

TEST_F(ChainShapeTest, RetractionTakesOneStepOffTheFarEnd) {
  struct Case {
    uint32_t elapsed;
    uint32_t count;
    P3 last;
  };
  const std::vector<Case> cases = {
      {5, 3, {10, 5, 0}},   // the last segment shortened
      {12, 2, {8, 0, 0}},   // one segment gone, the first shortened
      {10, 2, {10, 0, 0}},  // exactly the last segment: the walk stops at its start
      {40, 1, {0, 0, 0}},   // more than the whole length
  };
  for (const Case& c : cases) {
    const uint32_t chain = PlantChain(0, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 2);
    PlantU32(chain + 5284, 1000 + c.elapsed);
    EXPECT_EQ(vec::kRetractChain(chain), 0u);
    EXPECT_EQ(ReadU8(chain + 28), c.count);
    ExpectNear(ReadP(Point(chain, c.count - 1)), c.last, "last point");
  }
  const uint32_t chain = Slot(0);
  EXPECT_EQ(vec::kRetractChain(chain), 1u);  // one point left: done
  ExpectNear(ReadP(Point(chain, 0)), {0, 0, 0}, "untouched");
}

TEST_F(ChainShapeTest, LengthBetweenTwoPoints) {
  const uint32_t chain = PlantChain(0, {{0, 0, 0}, {3, 4, 0}, {3, 4, 12}});
  EXPECT_FLOAT_EQ(vec::kMeasureChainLength(chain, 0, 2), 17.0f);
  EXPECT_FLOAT_EQ(vec::kMeasureChainLength(chain, 1, 2), 12.0f);
  EXPECT_FLOAT_EQ(vec::kMeasureChainLength(chain, 2, 2), 0.0f);
  EXPECT_FLOAT_EQ(vec::kMeasureChainLength(chain, 2, 0), 0.0f);
  PlantFloat(Point(chain, 99), 1e6f);  // the record's last point: a walk to 255 stops there
  EXPECT_GT(vec::kMeasureChainLength(chain, 0, 255), 1e5f);
}

// ---- Drawing

TEST_F(ChainShapeTest, DrawingModesChooseTheSegments) {
  const uint32_t chain = PlantChain(0, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  vec::kDrawChain(chain, 0);
  EXPECT_EQ(log_, (CallLog{Effect(7, {0, 0, 0}, {2, 0, 0}, 0x22, 3.0f)}));
  log_.clear();
  vec::kDrawChain(chain, 2);
  EXPECT_EQ(log_, (CallLog{Effect(7, {0, 0, 0}, {1, 0, 0}, 0x22, 3.0f),
                           Effect(7, {1, 0, 0}, {2, 0, 0}, 0x22, 3.0f),
                           Effect(7, {2, 0, 0}, {3, 0, 0}, 0x22, 3.0f)}));
  log_.clear();
  vec::kDrawChain(chain, 4);
  PlantU8(chain + 28, 1);
  vec::kDrawChain(chain, 3);
  EXPECT_TRUE(log_.empty());
}

TEST_F(ChainShapeTest, SegmentEffectAndWordFollowTheChainsKind) {
  const uint32_t chain = PlantChain(0, {{0, 0, 0}, {10, 0, 0}});
  PlantU32(kEffectId, 21);  // scale floor(length × 0.5 + 0.25)
  vec::kDrawChainSegment(chain, 0, 1);
  PlantU32(chain + 20, 1);  // linked: table word 0
  vec::kDrawChainSegment(chain, 0, 1);
  PlantU32(kEffectId, 7);
  PlantU32(chain + 20, 0);
  PlantU32(chain + 8, 0x82950000);  // followed: effect 51, word 1
  vec::kDrawChainSegment(chain, 0, 1);
  vec::kDrawChainSegment(chain, 0, 100);  // past the points: nothing
  EXPECT_EQ(log_, (CallLog{Effect(21, {0, 0, 0}, {10, 0, 0}, 0x22, 5.0f),
                           Effect(21, {0, 0, 0}, {10, 0, 0}, 0x11, 5.0f),
                           Effect(51, {0, 0, 0}, {10, 0, 0}, 0x22, 3.0f)}));
}

TEST_F(ChainShapeTest, ProgressEffectAtItsShareOfTheLengthFromTheFarEnd) {
  struct Case {
    float progress;
    bool spawns;
    P3 at;
  };
  const std::vector<Case> cases = {
      {50, true, {10, 0, 1}},  // half the length: point 1, lifted by 1
      {25, true, {10, 5, 1}},  // a quarter
      {500, true, {0, 0, 1}},  // beyond the whole length: the walk stops at point 0
      {0, false, {}},
  };
  for (const Case& c : cases) {
    log_.clear();
    const uint32_t chain = PlantChain(0, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    PlantFloat(chain + 40, c.progress);
    vec::kSpawnChainProgressEffect(chain);
    if (c.spawns) {
      EXPECT_EQ(log_, (CallLog{Effect(7, c.at, c.at, 0x33, 1.0f)})) << c.progress;
    } else {
      EXPECT_TRUE(log_.empty());
    }
  }
}

// ---- Bend sliding

TEST_F(ChainShapeTest, FewerThanThreePointsSlideNothing) {
  PlantU32(kSecondFlag, 1);
  for (uint8_t count : {2, 1, 0}) {
    const uint32_t chain = PlantChain(0, {{0, 0, 0}, {10, 0, 0}});
    PlantU8(chain + 28, count);
    vec::kSlideChainBends(chain);
    EXPECT_EQ(traces_, 0u) << int{count};
    EXPECT_EQ(ReadU16(kRingIndex), 0u);
  }
}

TEST_F(ChainShapeTest, BendSlidesAlongItsAxisThenSmooths) {
  struct Case {
    P3 axis;
    bool blocked;  // something between points 0 and 2
    P3 bend;
  };
  const std::vector<Case> cases = {
      {{0, -1, 0}, false, {5, 2.25f, 0}},  // pushed by half the axis, then a quarter inwards
      {{0, -1, 0}, true, {5, 4.5f, 0}},    // the corner is still needed
      {{0, 0, 0}, false, {5, 2.5f, 0}},    // no axis: smoothing only
      {{0, 1, 0}, true, {5, 4.5f, 0}},     // pulled against the axis
      {{1, 0, 0}, true, {5, 5, 0}},        // the segments pull evenly: no slide
  };
  for (const Case& c : cases) {
    boxes_.clear();
    if (c.blocked) boxes_ = {{{4, -1, -1}, {6, 1, 1}, 0x777}};
    const uint32_t chain = PlantChain(0, {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}});
    PlantP(Point(chain, 1) + 12, c.axis);
    PlantP(Point(chain, 1) + 24, {0, 1, 0});
    vec::kSlideChainBends(chain);
    ExpectNear(ReadP(Point(chain, 1)), c.bend, "bend");
  }
  EXPECT_EQ(ReadU16(kRingIndex), 0u);  // no snapshot without the second flag
}

TEST_F(ChainShapeTest, BlockedSlideStaysButStillSmooths) {
  // Something just past the bend along its axis; the smoothing probe (along z) passes beside it.
  boxes_ = {{{4, 4.6f, -1}, {6, 4.8f, 1}, 0x777}};
  const uint32_t chain = PlantChain(0, {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}});
  PlantP(Point(chain, 1) + 12, {0, -1, 0});
  PlantP(Point(chain, 1) + 24, {0, 0, 1});
  vec::kSlideChainBend(chain, 0);
  ExpectNear(ReadP(Point(chain, 1)), {5, 2.5f, 0}, "smoothed from where it stood");
}

TEST_F(ChainShapeTest, SecondFlagRecordsTheShape) {
  PlantU32(kSecondFlag, 1);
  const uint32_t chain = PlantChain(2, {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}});
  PlantU32(chain + 5272, 9);
  vec::kSlideChainBendsEntry(chain);
  EXPECT_EQ(ReadU16(kRingIndex), 4u);  // the head, then the one interior point's three
  EXPECT_EQ(ReadEvent(0).kind, 107u);
  EXPECT_EQ(ReadEvent(0).byte, 3u);
  EXPECT_EQ(ReadEvent(0).tick, 9u);
  EXPECT_EQ(ReadEvent(1).kind, 104u);
}

// ---- Unwrapping

TEST_F(ChainShapeTest, BendsMergeIntoThePointBefore) {
  // Point 1 too close to point 0: merged; index 0 is examined again with the bend that
  // follows, which the chain still turns around.
  const uint32_t chain = PlantChain(0, {{0, 0, 0}, {0.1f, 0, 0}, {5, 5, 0}, {10, 0, 0}});
  PlantP(Point(chain, 0) + 24, {0, 0, 2});
  PlantP(Point(chain, 1) + 24, {0, 0, 4});
  PlantP(Point(chain, 2) + 24, {0, 1, 0});
  vec::kUnwrapChainPoints(chain);
  EXPECT_EQ(ReadU8(chain + 28), 3u);
  ExpectNear(ReadP(Point(chain, 0)), {0.05f, 0, 0}, "merged");
  ExpectNear(ReadP(Point(chain, 0) + 24), {0, 0, 3}, "merged offset");
  ExpectNear(ReadP(Point(chain, 1)), {5, 5, 0}, "kept bend");
  // An offset on the side both segments lie on: the bend goes.
  PlantP(Point(chain, 1) + 24, {0, -1, 0});
  EXPECT_EQ(vec::kUnwrapChainPoint(chain, 0), 1u);
  EXPECT_EQ(ReadU8(chain + 28), 2u);
  ExpectNear(ReadP(Point(chain, 1)), {10, 0, 0}, "target");
  vec::kUnwrapChainPoints(chain);  // two points: left alone
  EXPECT_EQ(ReadU8(chain + 28), 2u);
}

TEST_F(ChainShapeTest, LastBendIsExaminedToo) {
  // Point 1 stays (the chain turns around it); point 2 lies too close to the target and merges
  // into point 1.
  const uint32_t chain = PlantChain(0, {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}, {10.1f, 0, 0}});
  PlantP(Point(chain, 1) + 24, {0, 1, 0});
  PlantP(Point(chain, 2) + 24, {0, 0, 2});
  vec::kUnwrapChainPoints(chain);
  EXPECT_EQ(ReadU8(chain + 28), 3u);
  ExpectNear(ReadP(Point(chain, 1)), {7.5f, 2.5f, 0}, "merged");
  ExpectNear(ReadP(Point(chain, 1) + 24), {0, 0.5f, 1}, "merged offset");
  ExpectNear(ReadP(Point(chain, 2)), {10.1f, 0, 0}, "target");
}

// ---- Wrapping

TEST_F(ChainShapeTest, SegmentsThroughTheirOwnEndsOrNothingStay) {
  const uint32_t chain = PlantChain(0, {{0, 0, 0}, {10, 0, 0}});
  vec::kWrapChainSegment(chain, 0);
  boxes_ = {{{4, -1, -1}, {6, 1, 1}, kTargetNode}};
  vec::kUpdatePathSegment(chain, 0);
  boxes_[0].node = kSourceNode;
  vec::kWrapChainSegment(chain, 0);
  EXPECT_EQ(ReadU8(chain + 28), 2u);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(ReadU32(0x82839518), 2u);  // level geometry and objects
}

TEST_F(ChainShapeTest, StraightChainThroughAWallBreaks) {
  boxes_ = {{{4, -1, -1}, {6, 1, 1}, 0x777}};
  const uint32_t chain = PlantChain(0, {{0, 0, 0}, {10, 0, 0}});
  PlantU32(chain + 36, 1);
  vec::kWrapChainSegment(chain, 0);
  EXPECT_EQ(ReadU8(chain + 28), 2u);
  EXPECT_EQ(ReadU32(chain + 24), 3u);
  EXPECT_EQ(log_, (CallLog{Effect(45, {4, 0, 0}, {4, 0, 0}, 0x22, 1.5f)}));
}

TEST_F(ChainShapeTest, WrapInsertsABendOutOfTheObstacle) {
  struct Case {
    const char* what;
    Box box;
    P3 b, a_rest, b_rest;
    P3 bend, offset, axis, a_after, b_after;
  };
  const float r = 0.5f / std::sqrt(2.0f);
  const std::vector<Case> cases = {
      {"met from one side",
       {{4, -1, -1}, {6, 1, 1}, 0x777, true},
       {10, 0, 0},
       {0, 0, 0},
       {10, 0, 0},
       {3.5f, 0, 0},
       {-0.5f, 0, 0},
       {0, 0, 1},
       {0, 0, 0},
       {10, 0, 0}},
      {"opposite faces: the mid point",
       {{4, -1, -1}, {6, 1, 1}, 0x777},
       {10, 0, 0},
       {0, 1, 0},
       {10, 1, 0},
       {5, 0, 0},
       {0, 0, 0},
       {0, 0, 0},
       {0, 0, 0},
       {10, 0, 0}},
      {"a corner: probed, the ends back where they were",
       {{4, 2, -1}, {6, 5, 1}, 0x777},
       {10, 10, 0},
       {0, -1, 0},
       {10, 11, 0},
       {14.5f - r, 14.5f - r, 0},
       {-r, -r, 0},
       {0, 0, 0},
       {0, -1, 0},
       {10, 11, 0}},
      {"a probe of no length keeps to its start",
       {{4, 2, -1}, {6, 5, 1}, 0x777},
       {10, 10, 0},
       {0, 0, 0},
       {0, 0, 0},
       {4.5f, 4.5f, 0},
       {0, 0, 0},
       {0, 0, 0},
       {0, 0, 0},
       {0, 0, 0}},
      // The way the ends moved is so short its squares vanish: the probe's normal stays that
      // short rather than becoming infinite, so the bend keeps to the probe's start.
      {"a probe too short to measure keeps to its start",
       {{4, 2, -1}, {6, 5, 1}, 0x777},
       {10, 10, 0},
       {0, 0, 0},
       {1e-30f, 1e-30f, 1e-30f},
       {4.5f, 4.5f, 0},
       {0, 0, 0},
       {0, 0, 0},
       {0, 0, 0},
       {0, 0, 0}},
  };
  PlantVector(0x82C7E270, 0, 0, 1);  // the fallback axis
  for (const Case& c : cases) {
    boxes_ = {c.box};
    const uint32_t chain = PlantChain(0, {{0, 0, 0}, c.b});
    PlantP(Point(chain, 0) + 36, c.a_rest);
    PlantP(Point(chain, 1) + 36, c.b_rest);
    vec::kWrapChainSegment(chain, 0);
    ASSERT_EQ(ReadU8(chain + 28), 3u) << c.what;
    ExpectNear(ReadP(Point(chain, 1)), c.bend, c.what);
    ExpectNear(ReadP(Point(chain, 1) + 24), c.offset, c.what);
    ExpectNear(ReadP(Point(chain, 1) + 12), c.axis, c.what);
    ExpectNear(ReadP(Point(chain, 0)), c.a_after, c.what);
    ExpectNear(ReadP(Point(chain, 2)), c.b_after, c.what);
  }
  EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace tavo::test::script
