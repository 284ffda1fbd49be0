// The route-following follower placement and the follower pose, called as their procedure
// handlers, with doubles for the object layer's route, the motion context steps, the segment
// distances, the placement on a segment, the transform library and the volume update.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "script/view_control/view_control_api.h"
#include "script_builtins_call_fixture.h"

namespace tavo::test::script {
namespace {

namespace vc = ::tavo::script::view_control;

constexpr uint32_t kImageOne = 0x82005388;
constexpr uint32_t kEpsilon = 0x820056A4;
constexpr uint32_t kMinusOne = 0x82005DBC;
constexpr uint32_t kAngleScale = 0x8200FC00;
constexpr uint32_t kTravelDirection = 0x8283CC3C;

constexpr uint32_t kSaveStateCopy = 0x82122AF0;
constexpr uint32_t kBuildContext = 0x82254010;
constexpr uint32_t kResolveReferences = 0x82269580;
constexpr uint32_t kRouteCursor = 0x82121238;
constexpr uint32_t kRoutePoint = 0x82121410;
constexpr uint32_t kStepRoute = 0x82121378;
constexpr uint32_t kDistanceToSegment = 0x82253BD8;
constexpr uint32_t kPlaceOnSegment = 0x82253D00;
constexpr uint32_t kUpdateFlagWords = 0x82253110;
constexpr uint32_t kSetTransformAxes = 0x82220AB8;
constexpr uint32_t kRotateTransform = 0x8221F448;
constexpr uint32_t kUpdateObjectVolume = 0x8211F938;

constexpr uint32_t kRecord = 0x82971000;  // the follower's state record
constexpr uint32_t kCurrent = 0x82971400;
constexpr uint32_t kInitial = 0x82971500;
constexpr uint32_t kSaved = 0x82971600;
constexpr uint32_t kCursor = 0x82971700;
constexpr uint32_t kPivot = 0x82971800;  // the pivot's node (+32 its transform)
constexpr uint32_t kPivotTransform = 0x82971900;
constexpr uint32_t kWaypoints = 0x82971A00;  // 16 bytes each
constexpr uint32_t kLocal = 0x82971C00;
constexpr uint32_t kGlobal = 0x82971D00;
constexpr uint32_t kMotion = 0x82971E00;  // the object's +8 record
constexpr uint32_t kMotionRecord = 0x82971F00;

class FollowerTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(kImageOne, 1.0f);
    PlantFloat(kEpsilon, 0.01f);
    PlantFloat(kMinusOne, -1.0f);
    PlantFloat(kAngleScale, 0.5f);
    PlantU32(kTravelDirection, static_cast<uint32_t>(1));
    PlantU32(kObject + 16, kRecord);
    PlantU32(kObject + 24, kCursor);
    PlantU32(kRecord + 4, kCurrent);
    PlantU32(kRecord + 8, kInitial);
    PlantU32(kRecord + 12, kSaved);
    PlantU32(kSaved + 104, kPivot);
    PlantU32(kPivot + 32, kPivotTransform);
    PlantVector(kPivotTransform + 52, 0, 0, 0);
    PlantFloat(kSaved + 24, 4.0f);  // min
    PlantFloat(kSaved + 28, 6.0f);  // max
    follower_ = {5, 0, 0};
    RegisterDouble<void(uint32_t)>(
        kSaveStateCopy, [this](uint32_t r) { Add("snapshot " + std::to_string(r == kRecord)); });
    RegisterDouble<void(uint32_t, uint32_t)>(kBuildContext, [this](uint32_t node, uint32_t c) {
      EXPECT_EQ(node, kOwner);
      PlantVector(c + 32, follower_[0], follower_[1], follower_[2]);
    });
    RegisterDouble<void(uint32_t)>(kResolveReferences, [this](uint32_t c) {
      Add("references");
      PlantVector(c + 80, 0, 0, 0);
    });
    RegisterDouble<int32_t(uint32_t)>(kRouteCursor, [this](uint32_t cursor) {
      EXPECT_EQ(cursor, kCursor);
      return index_;
    });
    RegisterDouble<uint32_t(uint32_t, int32_t)>(kRoutePoint, [this](uint32_t, int32_t i) {
      return i >= 0 && i < count_ ? kWaypoints + 16 * static_cast<uint32_t>(i) : 0u;
    });
    RegisterDouble<int32_t(uint32_t, int32_t)>(kStepRoute, [this](uint32_t, int32_t step) {
      Add("step " + std::to_string(step));
      return index_ + step;
    });
    RegisterDouble<float(uint32_t, uint32_t, uint32_t)>(
        kDistanceToSegment, [this](uint32_t, uint32_t a, uint32_t b) {
          const auto it = segments_.find({Index(a), Index(b)});
          return it == segments_.end() ? 100.0f : it->second;
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, float)>(
        kPlaceOnSegment, [this](uint32_t, uint32_t out, uint32_t a, uint32_t b, float want) {
          Add("place " + std::to_string(Index(a)) + " " + std::to_string(Index(b)) + " " +
              std::to_string(want));
          PlantVector(out, 7, 7, 7);
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint16_t)>(
        kUpdateFlagWords, [this](uint32_t r, uint32_t a, uint32_t b, uint32_t c, uint32_t snapshot,
                                 uint32_t set, uint16_t mask) {
          EXPECT_EQ(r, kRecord);
          EXPECT_EQ(a, kCurrent + 114);
          EXPECT_EQ(b, kInitial + 114);
          EXPECT_EQ(c, kSaved + 114);
          Add("flags " + std::to_string(snapshot) + " " + std::to_string(set) + " " +
              std::to_string(mask));
        });
  }

  // Waypoint i at (x, 0, 0) with the radius.
  void Waypoint(int32_t i, float x, float radius) {
    PlantVector(kWaypoints + 16 * static_cast<uint32_t>(i), x, 0, 0);
    PlantFloat(kWaypoints + 16 * static_cast<uint32_t>(i) + 12, radius);
  }
  // The waypoint index of an address (-1 for another address).
  static int32_t Index(uint32_t a) {
    return a >= kWaypoints && a < kWaypoints + 16 * 16 ? static_cast<int32_t>((a - kWaypoints) / 16)
                                                       : -1;
  }
  void Add(std::string line) { log_.push_back(std::move(line)); }
  uint32_t Follow() {
    log_.clear();
    return vc::ProcFollowRoute(kOwner, kNodes + 8, kValue);
  }
  std::vector<float> Fixed() const {
    return {ReadFloat(kRecord + 52), ReadFloat(kRecord + 56), ReadFloat(kRecord + 60)};
  }

  std::vector<std::string> log_;
  std::vector<float> follower_;
  int32_t index_ = 0;
  int32_t count_ = 0;
  std::map<std::pair<int32_t, int32_t>, float> segments_;
};

const std::string kFlags = "flags 1 1 8192";

TEST_F(FollowerTest, AFollowerInRangeKeepsItsPositionAndLeavesTheRouteAlone) {
  for (const float x : {4.0f, 5.0f, 6.0f}) {
    follower_ = {x, 0, 0};
    EXPECT_EQ(Follow(), kNodes + 8);
    EXPECT_EQ(log_, (std::vector<std::string>{"snapshot 1", kFlags})) << x;
    EXPECT_EQ(Fixed(), (std::vector<float>{x, 0, 0}));
  }
  PlantFloat(kSaved + 24, 5.0f);  // min equal to max: within the epsilon counts
  PlantFloat(kSaved + 28, 5.0f);
  follower_ = {5.005f, 0, 0};
  Follow();
  EXPECT_EQ(log_, (std::vector<std::string>{"snapshot 1", kFlags}));
}

TEST_F(FollowerTest, AtTheFirstWaypointTheMissingPreviousOneIsTheCurrentOne) {
  follower_ = {9, 0, 0};  // too far: want the maximum
  count_ = 3;
  index_ = 0;
  Waypoint(0, 9, 1);
  Waypoint(1, 20, 1);
  Waypoint(2, 30, 1);
  segments_[{0, 0}] = 3.0f;  // the zero-length backward segment
  segments_[{0, 1}] = 8.0f;
  Follow();
  EXPECT_EQ(log_, (std::vector<std::string>{"snapshot 1", "references", "step -1",
                                            "place 0 0 6.000000", kFlags}));
  EXPECT_EQ(static_cast<int32_t>(ReadU32(kTravelDirection)), -1);
  EXPECT_EQ(Fixed(), (std::vector<float>{7, 7, 7}));
  segments_[{0, 0}] = 9.0f;  // now the forward segment is nearer
  Follow();
  EXPECT_EQ(log_, (std::vector<std::string>{"snapshot 1", "references", "step 1",
                                            "place 1 0 6.000000", kFlags}));
  EXPECT_EQ(static_cast<int32_t>(ReadU32(kTravelDirection)), 1);
}

TEST_F(FollowerTest, AwayFromTheWaypointTheSegmentsDecide) {
  follower_ = {2, 0, 0};  // too near: want the minimum; away from waypoint 2 (at 20)
  count_ = 5;
  index_ = 2;
  for (int32_t i = 0; i < 5; ++i)
    Waypoint(i, 10.0f * static_cast<float>(i), 1);
  struct Case {
    float e0, e1, e2;  // to A-W, A-B, C-W (A = 1, B = 0, C = 3 while the direction is +1)
    std::vector<std::string> route;
    std::vector<float> fixed;
  };
  Waypoint(1, 2.5f, 1);  // the follower is within waypoint 1's radius
  for (const Case& c : {
           Case{2, 3, 5, {"place 2 1 4.000000"}, {7, 7, 7}},
           Case{3, 2, 5, {"step -1", "place 1 0 4.000000"}, {7, 7, 7}},
           Case{5, 3, 2, {}, {20, 0, 0}},
           Case{5, 1, 4, {"step -1", "place 1 0 4.000000"}, {7, 7, 7}},
       }) {
    PlantU32(kTravelDirection, static_cast<uint32_t>(1));
    segments_ = {{{1, 2}, c.e0}, {{1, 0}, c.e1}, {{3, 2}, c.e2}};
    Follow();
    std::vector<std::string> expected{"snapshot 1", "references"};
    expected.insert(expected.end(), c.route.begin(), c.route.end());
    expected.push_back(kFlags);
    EXPECT_EQ(log_, expected) << c.e0 << " " << c.e1 << " " << c.e2;
    EXPECT_EQ(Fixed(), c.fixed);
  }
  // The step back needs the follower at waypoint A; elsewhere it goes to A.
  Waypoint(1, 10.0f, 1);
  PlantU32(kTravelDirection, static_cast<uint32_t>(1));
  segments_ = {{{1, 2}, 5}, {{1, 0}, 1}, {{3, 2}, 4}};
  Follow();
  EXPECT_EQ(log_, (std::vector<std::string>{"snapshot 1", "references", kFlags}));
  EXPECT_EQ(Fixed(), (std::vector<float>{10, 0, 0}));
  EXPECT_EQ(static_cast<int32_t>(ReadU32(kTravelDirection)), 1);
}

// Equal distances to the two segments of the current waypoint count as nearer the next one: the
// follower goes to the current waypoint.
TEST_F(FollowerTest, EqualSegmentDistancesSendTheFollowerToTheCurrentWaypoint) {
  follower_ = {2, 0, 0};
  count_ = 5;
  index_ = 2;
  for (int32_t i = 0; i < 5; ++i)
    Waypoint(i, 10.0f * static_cast<float>(i), 1);
  segments_ = {{{1, 2}, 3}, {{1, 0}, 5}, {{3, 2}, 3}};
  Follow();
  EXPECT_EQ(log_, (std::vector<std::string>{"snapshot 1", "references", kFlags}));
  EXPECT_EQ(Fixed(), (std::vector<float>{20, 0, 0}));
}

// The step back turns the shared travel direction and tests the follower against the radius of
// the waypoint it steps back to, in either direction of travel.
TEST_F(FollowerTest, TheStepBackTurnsTheDirectionByTheRadiusOfTheWaypointBehind) {
  follower_ = {2, 0, 0};  // too near: want the minimum, 4
  count_ = 5;
  index_ = 2;
  for (int32_t i = 0; i < 5; ++i)
    Waypoint(i, 10.0f * static_cast<float>(i), 0.1f);
  struct Case {
    int32_t dir;
    int32_t behind;  // waypoint i - dir
    int32_t before;  // waypoint i - 2 dir
    int32_t ahead;   // waypoint i + dir
    float radius;    // the radius of the waypoint behind
    std::vector<std::string> route;
    std::vector<float> fixed;
    int32_t dir_after;
  };
  for (const Case& c : {
           Case{1, 1, 0, 3, 1.0f, {"step -1", "place 1 0 4.000000"}, {7, 7, 7}, -1},
           Case{-1, 3, 4, 1, 1.0f, {"step 1", "place 3 4 4.000000"}, {7, 7, 7}, 1},
           // Within waypoint i's radius would be 0.1: the follower is not at the one behind.
           Case{1, 1, 0, 3, 0.1f, {}, {2.5f, 0, 0}, 1},
       }) {
    for (int32_t i = 0; i < 5; ++i)
      Waypoint(i, 10.0f * static_cast<float>(i), 0.1f);
    Waypoint(c.behind, 2.5f, c.radius);
    PlantU32(kTravelDirection, static_cast<uint32_t>(c.dir));
    // e2 > e0 > e1: the step-back case.
    segments_ = {{{c.behind, 2}, 3}, {{c.behind, c.before}, 2}, {{c.ahead, 2}, 5}};
    Follow();
    std::vector<std::string> expected{"snapshot 1", "references"};
    expected.insert(expected.end(), c.route.begin(), c.route.end());
    expected.push_back(kFlags);
    EXPECT_EQ(log_, expected) << c.dir << " " << c.radius;
    EXPECT_EQ(Fixed(), c.fixed) << c.dir << " " << c.radius;
    EXPECT_EQ(static_cast<int32_t>(ReadU32(kTravelDirection)), c.dir_after) << c.dir;
  }
}

// With the minimum equal to the maximum, a follower outside the epsilon wants that distance.
TEST_F(FollowerTest, AnEqualMinimumAndMaximumOutsideTheEpsilonIsTheWantedDistance) {
  PlantFloat(kSaved + 24, 5.0f);
  PlantFloat(kSaved + 28, 5.0f);
  follower_ = {9, 0, 0};
  count_ = 3;
  index_ = 0;
  Waypoint(0, 9, 1);
  Waypoint(1, 20, 1);
  Waypoint(2, 30, 1);
  segments_[{0, 0}] = 3.0f;
  segments_[{0, 1}] = 8.0f;
  Follow();
  EXPECT_EQ(log_, (std::vector<std::string>{"snapshot 1", "references", "step -1",
                                            "place 0 0 5.000000", kFlags}));
}

TEST_F(FollowerTest, WithoutARouteRecordOrPivotNothingIsWritten) {
  PlantU32(kObject + 24, 0);
  Follow();
  EXPECT_TRUE(log_.empty());
  PlantU32(kObject + 24, kCursor);
  PlantU32(kObject + 16, 0);
  Follow();
  EXPECT_TRUE(log_.empty());
  PlantU32(kObject + 16, kRecord);
  for (const uint32_t block : {4u, 8u, 12u}) {  // a state record without one of its blocks
    PlantU32(kRecord + block, 0);
    Follow();
    EXPECT_TRUE(log_.empty()) << block;
  }
  PlantU32(kRecord + 4, kCurrent);
  PlantU32(kRecord + 8, kInitial);
  PlantU32(kRecord + 12, kSaved);
  PlantU32(kSaved + 104, 0);  // no pivot reference
  PlantVector(kRecord + 52, 1, 2, 3);
  follower_ = {9, 0, 0};
  Follow();
  EXPECT_EQ(log_, (std::vector<std::string>{"snapshot 1"}));
  EXPECT_EQ(Fixed(), (std::vector<float>{1, 2, 3}));
}

// ---- The pose

class FollowerPoseTest : public FollowerTest {
 protected:
  void SetUp() override {
    FollowerTest::SetUp();
    PlantU32(kOwner + 32, kLocal);
    PlantU32(kOwner + 36, kGlobal);
    PlantU32(kObject + 8, kMotion);
    PlantU32(kMotion, kMotionRecord);
    PlantU32(kMotionRecord + 12, 0x100);
    PlantU32(kLocal, 1);                 // identity
    PlantU32(kGlobal, 5);                // a general matrix
    PlantVector(kRecord + 52, 3, 4, 5);  // the fixed position
    PlantFloat(kCurrent + 44, 0.75f);    // the turn
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kSetTransformAxes, [this](uint32_t t, uint32_t x, uint32_t y, uint32_t z) {
          EXPECT_EQ(t, kLocal);
          EXPECT_EQ(ReadU32(kLocal), 2u);  // made translation-only first
          Add("axes " + V(x) + " " + V(y) + " " + V(z));
        });
    RegisterDouble<void(uint32_t, uint32_t, float)>(
        kRotateTransform, [this](uint32_t t, uint32_t axis, float angle) {
          EXPECT_EQ(t, kLocal);
          Add("turn " + V(axis) + " " + std::to_string(angle));
        });
    RegisterDouble<void(uint32_t)>(kUpdateObjectVolume, [this](uint32_t node) {
      Add("volume " + std::to_string(node == kOwner));
      EXPECT_EQ(ReadFloat(kGlobal + 52), 3.0f);
    });
  }
  std::string V(uint32_t a) const {
    // A zero of either sign reads as 0.00.
    const auto f = [this](uint32_t at) {
      return std::to_string(ReadFloat(at) + 0.0f).substr(0, 4);
    };
    return f(a) + "," + f(a + 4) + "," + f(a + 8);
  }
  uint32_t Pose() {
    log_.clear();
    return vc::ProcApplyFollowerPose(kOwner, kNodes + 8, kValue);
  }
};

TEST_F(FollowerPoseTest, AnAimPointAtThePositionAndNoUpHintGiveTheUnitAxes) {
  PlantVector(kRecord + 40, 3, 4, 5);  // the aim point equals the position
  EXPECT_EQ(Pose(), kNodes + 8);
  EXPECT_EQ(log_, (std::vector<std::string>{"snapshot 1",
                                            "axes 0.00,1.00,0.00 1.00,0.00,0.00 0.00,0.00,1.00",
                                            "turn 0.00,-1.0,0.00 0.375000", "volume 1"}));
  EXPECT_EQ(ReadU8(kRecord + 598), 1);
  EXPECT_EQ(ReadFloat(kLocal + 52), 3.0f);
  EXPECT_EQ(ReadFloat(kLocal + 60), 5.0f);
  EXPECT_EQ(ReadFloat(kLocal + 64), 1.0f);
  for (uint32_t offset = 0; offset < 84; offset += 4)
    EXPECT_EQ(ReadU32(kGlobal + offset), ReadU32(kLocal + offset)) << offset;
  EXPECT_EQ(ReadU32(kMotionRecord + 12), 0x180u);
}

TEST_F(FollowerPoseTest, TheSecondAxisPointsAtTheAimPointAndTheUpHintGivesTheFirst) {
  PlantVector(kRecord + 40, 3, 14, 5);  // straight along y
  PlantVector(kRecord + 76, 0, 0, 2);
  Pose();
  EXPECT_EQ(log_.at(1), "axes -1.0,0.00,0.00 0.00,1.00,0.00 0.00,0.00,1.00");
}

// An up hint along the direction leaves no first axis from it: the fallback axes give one, and
// no axis is a NaN.
TEST_F(FollowerPoseTest, AnUpHintAlongTheDirectionStillGivesFiniteAxes) {
  PlantVector(kRecord + 40, 3, 4, 10);  // along z
  PlantVector(kRecord + 76, 0, 0, 2);
  Pose();
  EXPECT_EQ(log_.at(1), "axes 0.00,-1.0,0.00 0.00,0.00,1.00 1.00,0.00,0.00");
}

TEST_F(FollowerPoseTest, AnOwnerWithoutAStateRecordIsLeftAlone) {
  PlantU32(kObject + 16, 0);
  Pose();
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(ReadU32(kLocal), 1u);
  PlantU32(kObject + 16, kRecord);
  PlantU32(kRecord + 4, 0);  // no current block to take the turn from
  Pose();
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(ReadU32(kLocal), 1u);
  PlantU32(kRecord + 4, kCurrent);
  for (const uint32_t transform : {32u, 36u}) {  // a node without one of its transforms
    PlantU32(kOwner + transform, 0);
    Pose();
    EXPECT_TRUE(log_.empty()) << transform;
    PlantU32(kOwner + 32, kLocal);
    PlantU32(kOwner + 36, kGlobal);
  }
  EXPECT_EQ(ReadU32(kLocal), 1u);
}

}  // namespace
}  // namespace tavo::test::script
