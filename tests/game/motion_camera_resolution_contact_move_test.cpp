// The contact-move mode: its own query (from the saved position for a high state byte), the
// ceiling height of the first updates, the hand-over of a floor, the stop against edges, the
// response and the move taken back when it ends against another plane.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "motion/camera/resolution/resolution_api.h"
#include "motion_camera_resolution_fixture.h"

namespace tavo::test {
namespace {

namespace camera = motion::camera;

constexpr V3 kUp{0.0f, 0.0f, 1.0f};
constexpr V3 kWallX{-1.0f, 0.0f, 0.0f};

class ContactMoveTest : public ResolutionTest {
 protected:
  void SetUp() override {
    ResolutionTest::SetUp();
    RegisterMoveDoubles();
    PlantVector(kPushOut, {});
    PlantU32(kRecord + 12, 0x4 | 0x100000 | 0x10000);
    PlantFloat(kCeilingHeight, 10.0f);
    PlantU32(kWarmup, 3);
    SetStart({0, 0, 0});
    SetCurrent({1, 1, 0});
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x821BC068, [this](uint32_t count_word, uint32_t contacts, uint32_t, uint32_t,
                           uint32_t start, uint32_t end, uint32_t flag) {
          starts_.push_back(ReadVector(start + 52));
          trace_.push_back("query " + std::to_string(flag) + " " +
                           std::to_string(contacts == kContacts) + " " +
                           std::to_string(end == kRecord + 204));
          const int32_t n = queries_.empty() ? 0 : queries_.front()();
          if (!queries_.empty()) queries_.erase(queries_.begin());
          PlantU32(count_word, static_cast<uint32_t>(n));
          return n > 0 ? 1u : 0u;
        });
  }
  void Update() { camera::kBehaviourRoutine100000(kRecord, kNode, 0.5f); }
  std::function<int32_t()> Finds(std::vector<Contact> list) {
    return [this, list] {
      PlantContacts(list);
      return static_cast<int32_t>(list.size());
    };
  }
  std::vector<V3> starts_;
};

TEST_F(ContactMoveTest, NoContactClearsTheSupportBitAndKeepsTheObjectUnderTheCeiling) {
  PlantFloat(kCeilingHeight, 1.0f);
  SetCurrent({1, 1, 2});
  Update();
  EXPECT_EQ(ReadU32(kRecord + 12) & 0x10000, 0u);
  EXPECT_EQ(CurrentT(), (V3{1, 1, 1.0f - kCeilingMargin}));
  EXPECT_EQ(trace_, (std::vector<std::string>{"query 0 1 1"}));
  // After ten updates the ceiling no longer applies.
  PlantU32(kWarmup, 10);
  SetCurrent({1, 1, 2});
  Update();
  EXPECT_EQ(CurrentT(), (V3{1, 1, 2}));
}

// The query records the ceiling height and restarts the warm-up count: the limit uses what it left.
TEST_F(ContactMoveTest, TheCeilingHeightAndWarmUpCountAreReadAfterTheQuery) {
  PlantU32(kWarmup, 10);
  SetCurrent({1, 1, 2});
  queries_ = {[this] {
    PlantFloat(kCeilingHeight, 1.0f);
    PlantU32(kWarmup, 0);
    return 0;
  }};
  Update();
  EXPECT_EQ(CurrentT(), (V3{1, 1, 1.0f - kCeilingMargin}));
}

TEST_F(ContactMoveTest, TheQueryStartsAtTheSavedPositionForAHighStateByteAndPassesBit400000) {
  PlantVector(kRecord + 416, {5, 6, 7});
  state_byte_ = 2;
  PlantU32(kRecord + 12, 0x4 | 0x100000 | 0x400000);
  Update();
  EXPECT_EQ(starts_.back(), (V3{5, 6, 7}));
  EXPECT_EQ(trace_.back(), "query 1 1 1");
  // A record without the extended part has no saved position: the move starts at its start.
  PlantU32(kRecord + 12, 0x100000);
  Update();
  EXPECT_EQ(starts_.back(), (V3{0, 0, 0}));
  state_byte_ = 1;
  PlantU32(kRecord + 12, 0x4 | 0x100000);
  Update();
  EXPECT_EQ(starts_.back(), (V3{0, 0, 0}));
}

TEST_F(ContactMoveTest, AFloorHandsTheMoveOverWhileTheGuardIsClear) {
  queries_ = {Finds({{.normal = kWallX}, {.normal = kUp}})};
  Update();
  EXPECT_EQ(trace_, (std::vector<std::string>{"query 0 1 1", "move and slide"}));
  // With the guard set the floor takes part in the response.
  trace_.clear();
  PlantU32(kSummary, 0x40);
  queries_ = {Finds({{.normal = kWallX}, {.normal = kUp}}), Finds({})};
  Update();
  EXPECT_EQ(trace_[1], "events 1");
}

TEST_F(ContactMoveTest, EdgesMetAgainstTheirNormalStopTheMoveWithZeroVelocity) {
  PlantVector(kRecord + 60, {3, 3, 3});
  SetCurrent({1, 0, 0});
  queries_ = {Finds({{.normal = kWallX, .kind = 7}, {.normal = kWallX, .kind = 8}})};
  Update();
  EXPECT_EQ(CurrentT(), (V3{0, 0, 0}));
  EXPECT_EQ(ReadVector(kRecord + 60), (V3{0, 0, 0}));
  EXPECT_EQ(trace_, (std::vector<std::string>{"query 0 1 1", "events 0"}));
}

TEST_F(ContactMoveTest, TheResponseEndsAtTheCorrectedPositionPlusTheWholeSlide) {
  PlantU32(kRecord + 8, 0x80);
  PlantFloat(kRecord + 28, 1.0f);
  PlantVector(kPushOut, {-0.5f, 0, 0});
  // No slide limit applies (the contact's limit is 0) and S stays.
  queries_ = {Finds({{.fraction = 0.5f, .normal = kWallX, .slide_limit = 0.0f}}), Finds({})};
  Update();
  EXPECT_EQ(CurrentT(), (V3{0.5f, 1.5f, 0.0f}));
  EXPECT_EQ(StartT(), (V3{0, 0, 0}));
  EXPECT_EQ(trace_, (std::vector<std::string>{"query 0 1 1", "events 0", "push out 0",
                                              "query 0 1 1", "velocity"}));
  EXPECT_EQ(ReadVector(kRecord + 692), (V3{0, 0, 0}));
}

TEST_F(ContactMoveTest, AnEndAgainstAnotherPlaneTakesTheMoveBack) {
  queries_ = {Finds({{.normal = kWallX}}), Finds({{.normal = {0, -1, 0}}})};
  Update();
  EXPECT_EQ(CurrentT(), (V3{0, 0, 0}));
  EXPECT_EQ(StartT(), (V3{0, 0, 0}));
  EXPECT_EQ(trace_.back(), "velocity");
  // The same plane again, or another plane on edge-transparent elements, keeps it.
  SetCurrent({1, 1, 0});
  queries_ = {Finds({{.normal = kWallX}}), Finds({{.normal = kWallX}})};
  Update();
  EXPECT_EQ(CurrentT(), (V3{1, 1, 0}));
  queries_ = {Finds({{.normal = kWallX}}), Finds({{.normal = {0, -1, 0},
                                                   .element_a = kTransparentElement,
                                                   .element_b = kTransparentElement}})};
  Update();
  EXPECT_EQ(CurrentT(), (V3{1, 1, 0}));
}

TEST_F(ContactMoveTest, AnEdgeTransparentSecondElementFlattensTheSlide) {
  PlantU32(kRecord + 8, 0x80);
  PlantFloat(kRecord + 28, 1.0f);
  // d = (1, 1, 0), n = (-0.8, 0, 0.6): the sliding part (0.36, 1, 0.48), half of it left after
  // the contact: (0.18, 0.5, 0.24), length sqrt(0.34). Flattened: (0.18, 0.5, 0) scaled to that
  // length. Only the second element carries the flag, so the contact is not edge-transparent.
  queries_ = {Finds({{.fraction = 0.5f,
                      .normal = {-0.8f, 0.0f, 0.6f},
                      .element_b = kTransparentElement}}),
              Finds({})};
  Update();
  const float scale = std::sqrt(0.34f) / std::sqrt(0.18f * 0.18f + 0.25f);
  const V3 end = CurrentT();
  EXPECT_NEAR(end.x, 1.0f + 0.18f * scale, 1e-5f);
  EXPECT_NEAR(end.y, 1.0f + 0.5f * scale, 1e-5f);
  EXPECT_EQ(end.z, 0.0f);
}

TEST_F(ContactMoveTest, ANormalThatDiffersByExactlyTheToleranceIsAnotherPlane) {
  queries_ = {Finds({{.normal = kWallX}}), Finds({{.normal = {-1.0f, kEps, 0.0f}}})};
  Update();
  EXPECT_EQ(CurrentT(), (V3{0, 0, 0}));
  EXPECT_EQ(StartT(), (V3{0, 0, 0}));
}

TEST_F(ContactMoveTest, TheFirstUpdatesBringTheEndDownToTheCeilingWithinTheFirstPlane) {
  PlantFloat(kCeilingHeight, 1.25f);  // height 1.0 after the margin
  SetCurrent({0, 0, 2});
  // A steep first plane (a wall): the end slides down along it to height 1.
  queries_ = {Finds({{.fraction = 1.0f, .normal = {0.0f, -0.8f, 0.6f}}}), Finds({})};
  Update();
  const V3 end = CurrentT();
  EXPECT_NEAR(end.z, 1.0f, 1e-5f);
  // up = (0, 0, 1) - 0.6 n = (0, 0.48, 0.64), |up|^2 = 0.64: moved by up (1 - 2) / 0.64.
  EXPECT_NEAR(end.y, -0.75f, 1e-5f);
  // An edge-transparent first plane is clamped but the end is not moved.
  SetCurrent({0, 0, 2});
  queries_ = {Finds({{.fraction = 1.0f,
                      .normal = {0.0f, -0.8f, 0.6f},
                      .element_a = kTransparentElement,
                      .element_b = kTransparentElement}}),
              Finds({})};
  Update();
  EXPECT_EQ(CurrentT(), (V3{0, 0, 2}));
}

TEST_F(ContactMoveTest, ByItsOtherName) {
  PlantFloat(kCeilingHeight, 1.0f);
  SetCurrent({1, 1, 2});
  camera::kContactMoveUpdate(kRecord, kNode, 0.5f);
  EXPECT_EQ(CurrentT(), (V3{1, 1, 1.0f - kCeilingMargin}));
}

TEST_F(ContactMoveTest, ACountPastTheArrayReadsNoFurtherThan75Records) {
  queries_ = {[this] {
    for (int i = 0; i < 75; ++i)
      PlantContact(i, {.kind = 99});
    PlantContact(75, {.normal = kUp});
    return 9999;
  }};
  Update();
  EXPECT_EQ(trace_, (std::vector<std::string>{"query 0 1 1"}));
  EXPECT_EQ(CurrentT(), (V3{1, 1, 0}));
}

}  // namespace
}  // namespace tavo::test
