// The resolution pass of a move: the restart from a penetrating start, the floor hand-over, the
// event start, the response vector from the slide and rebound factors, the slide and its limit,
// the height clamp of the contact-move mode and the write-back of both transforms.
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
constexpr uint32_t kOwnerNode = 0x82A04000;

class PassTest : public ResolutionTest {
 protected:
  void SetUp() override {
    ResolutionTest::SetUp();
    RegisterMoveDoubles();
    PlantVector(kPushOut, {});
  }
  void Resolve(int32_t count, uint32_t contacts = kContacts) {
    camera::kResolveMotionContacts(kRecord, kNode, count, contacts, 0.5f);
  }
  // Slide factor a (+28) and rebound factor b (+32) with +8 bit 0x80.
  void SetFactors(float a, float b) {
    PlantU32(kRecord + 8, ReadU32(kRecord + 8) | 0x80);
    PlantFloat(kRecord + 28, a);
    PlantFloat(kRecord + 32, b);
  }
  static void ExpectNear(V3 got, V3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
  }
};

TEST_F(PassTest, OnlyDiscardedContactsChangeNothingAndCallNothing) {
  SetStart({0, 0, 0});
  SetCurrent({2, 0, 0});
  PlantContacts({{.kind = 99}, {.normal = kWallX, .kind = 99}});
  Resolve(2);
  EXPECT_EQ(StartT(), (V3{0, 0, 0}));
  EXPECT_EQ(CurrentT(), (V3{2, 0, 0}));
  EXPECT_TRUE(trace_.empty());
  EXPECT_EQ(ReadU32(kPassCounter), 1u);
}

TEST_F(PassTest, WithoutOwnFactorsTheResponseIsZeroAndBothTransformsMeetAtTheEnd) {
  SetStart({0, 0, 0});
  SetCurrent({2, 0, 0});
  PlantVector(kPushOut, {-1, 0, 0});
  PlantContacts({{.normal = kWallX}});
  Resolve(1);
  EXPECT_EQ(CurrentT(), (V3{1, 0, 0}));
  EXPECT_EQ(StartT(), (V3{1, 0, 0}));
  EXPECT_EQ(trace_, (std::vector<std::string>{"events 0", "push out 0", "velocity"}));
  EXPECT_EQ(ReadFloat(kRecord + 268), 1.0f);
}

TEST_F(PassTest, SlideAndReboundFactorsWeighTheSlidingAndTheMirroredPart) {
  struct Case {
    float a, b;
    V3 current, start;
  };
  // d = (1, 1, 0) against a wall facing -x at fraction 0.5: sliding part (0, 1, 0), mirror
  // (-1, 1, 0); half of the response is left after the contact.
  const Case cases[] = {{1.0f, 0.0f, {1.0f, 1.5f, 0.0f}, {1.0f, 0.5f, 0.0f}},
                        {0.0f, 1.0f, {0.5f, 1.5f, 0.0f}, {1.5f, 0.5f, 0.0f}}};
  for (const Case& c : cases) {
    SetFactors(c.a, c.b);
    SetStart({0, 0, 0});
    SetCurrent({1, 1, 0});
    PlantContacts({{.normal = kWallX}});
    Resolve(1);
    ExpectNear(CurrentT(), c.current);
    ExpectNear(StartT(), c.start);
  }
}

TEST_F(PassTest, TheSlideIsCutToTheContactsLimitAndByItsFraction) {
  struct Case {
    float fraction, limit;
    float end_y;
  };
  const Case cases[] = {
      {0.5f, 0.1f, 1.1f},    // shortened to exactly the limit
      {0.5f, 0.0f, 1.0f},    // a zero limit removes the slide
      {1.0f, 100.0f, 1.0f},  // met at the end of the move: nothing left
      {1.5f, 100.0f, 0.5f},  // past the end: the slide points back
      {-0.2f, 100.0f, 1.0f}  // penetrating at the start: no slide
  };
  for (const Case& c : cases) {
    SetFactors(1.0f, 0.0f);
    SetStart({0, 0, 0});
    SetCurrent({1, 1, 0});
    PlantContacts({{.fraction = c.fraction, .normal = kWallX, .slide_limit = c.limit}});
    Resolve(1);
    ExpectNear(CurrentT(), {1.0f, c.end_y, 0.0f});
    ExpectNear(StartT(), {1.0f, c.end_y - 1.0f, 0.0f});
  }
}

TEST_F(PassTest, TheEventStartIsTheLargestOfFirstFloorAndEdgeIndex) {
  PlantContacts(
      {{.kind = 99},
       {.normal = kWallX},
       {.normal = kUp},
       {.normal = kWallX, .element_a = kTransparentElement, .element_b = kTransparentElement}});
  Resolve(4);
  EXPECT_EQ(trace_, (std::vector<std::string>{"events 3", "push out 3", "velocity"}));
  // An edge-transparent contact at index 0 leaves the edge index at 0; the floor gives 1.
  trace_.clear();
  PlantContacts(
      {{.normal = kWallX, .element_a = kTransparentElement, .element_b = kTransparentElement},
       {.normal = kUp},
       {.normal = kWallX}});
  Resolve(3);
  EXPECT_EQ(trace_.front(), "events 1");
}

TEST_F(PassTest, ElementsWithoutAMaterialAreNeverEdgeTransparent) {
  // Element words of 0 and material words of 0 or -1 carry no flags: the edge index stays 0.
  PlantContacts(
      {{.normal = kWallX},
       {.normal = kWallX, .element_a = kZeroMaterialElement, .element_b = kZeroMaterialElement},
       {.normal = kWallX, .element_a = 0, .element_b = 0},
       {.normal = kWallX, .element_a = kBareElement, .element_b = kTransparentElement}});
  Resolve(4);
  EXPECT_EQ(trace_.front(), "events 0");
}

TEST_F(PassTest, AFloorHandsTheContactMoveToTheRecursiveMoveWhileTheGuardIsClear) {
  PlantU32(kRecord + 12, 0x4 | 0x100000);
  SetStart({0, 0, 0});
  SetCurrent({1, 0, -1});
  PlantContacts({{.normal = kWallX}, {.normal = kUp}});
  RegisterDouble<void(uint32_t, uint32_t, float)>(0x821B84B8, [this](uint32_t, uint32_t, float) {
    trace_.push_back("move and slide");
    PlantU32(kSummary, 0x41);
  });
  Resolve(2);
  EXPECT_EQ(trace_, (std::vector<std::string>{"move and slide"}));
  EXPECT_EQ(ReadU32(kSummary), 0x01u);
  EXPECT_EQ(CurrentT(), (V3{1, 0, -1}));
  // With the guard set the floor takes part in the response instead.
  trace_.clear();
  PlantU32(kSummary, 0x40);
  Resolve(2);
  EXPECT_EQ(trace_.front(), "events 1");
  // A floor on edge-transparent elements is no hand-over floor.
  trace_.clear();
  PlantU32(kSummary, 0);
  PlantContacts(
      {{.normal = kUp, .element_a = kTransparentElement, .element_b = kTransparentElement}});
  Resolve(1);
  EXPECT_EQ(trace_.front(), "events 0");
}

TEST_F(PassTest, DuringAnEdgeSlideOffFloorsAreDiscardedAndNeverHandedOver) {
  PlantU32(kRecord + 12, 0x4 | 0x40 | 0x100000);
  PlantContacts({{.normal = kUp}, {.normal = kWallX}, {.normal = kUp, .kind = 7}});
  Resolve(3);
  EXPECT_EQ(KindOf(0), 99);
  EXPECT_EQ(KindOf(1), 0);
  EXPECT_EQ(KindOf(2), 99);
  EXPECT_EQ(trace_.front(), "events 1");
}

class RestartTest : public PassTest {
 protected:
  void SetUp() override {
    PassTest::SetUp();
    PlantU32(kPassCounter, 0);
    SetStart({0, 0, 0});
    SetCurrent({2, 0, 0});
    RegisterDouble<uint32_t(uint32_t)>(0x821B1C88,
                                       [](uint32_t node) { return node == kOwnerNode ? 1u : 0u; });
    RegisterDouble<uint32_t(uint32_t)>(0x821B3518, [](uint32_t node) { return node; });
    RegisterDouble<uint32_t(uint32_t)>(0x82125120, [](uint32_t) { return 0x4000000u; });
    PlantContacts({{.normal = kWallX, .flags = 0x2, .owner = kOwnerNode}});
  }
  // The start-position query finds the penetrating contact with its push-out.
  std::function<int32_t()> PenetratingStart(V3 push) {
    return [this, push] {
      PlantContact(0, {.normal = kUp, .flags = 0x2, .push = push});
      return 1;
    };
  }
};

TEST_F(RestartTest, APushingObjectRestartsFromThePushedOutStartKeepingTheDisplacement) {
  PlantVector(kPushOut, {0, 0, 0.5f});
  queries_ = {PenetratingStart({0, 0, 1.0f}), [] { return 1; }};
  Resolve(1);
  EXPECT_EQ(StartT(), (V3{0, 0, 1.5f}));
  EXPECT_EQ(CurrentT(), (V3{2, 0, 1.5f}));
  EXPECT_EQ(trace_,
            (std::vector<std::string>{"query 1 1", "prune", "discard zero push", "query 0 1",
                                      "prune", "discard zero push", "push out 1", "probe"}));
}

TEST_F(RestartTest, WhenTheMoveFindsNothingItEndsAtThePushedOutPoint) {
  queries_ = {PenetratingStart({0, 0, 1.0f}), [] { return 0; }};
  Resolve(1);
  EXPECT_EQ(CurrentT(), (V3{0, 0, 1.0f}));
  EXPECT_EQ(StartT(), (V3{-2, 0, 1.0f}));
  EXPECT_EQ(trace_.back(), "probe");
}

TEST_F(RestartTest, NothingPenetratingAfterTheQueryProbesWithoutMoving) {
  queries_ = {[this] {
    PlantContact(0, {.normal = kUp});
    return 1;
  }};
  Resolve(1);
  EXPECT_EQ(CurrentT(), (V3{2, 0, 0}));
  EXPECT_EQ(trace_, (std::vector<std::string>{"query 1 1", "prune", "discard zero push", "probe"}));
}

TEST_F(RestartTest, AnEmptyStartQueryLeavesAnEmptyListThatChangesNothing) {
  queries_ = {[] { return 0; }};
  Resolve(1);
  EXPECT_EQ(CurrentT(), (V3{2, 0, 0}));
  EXPECT_EQ(StartT(), (V3{0, 0, 0}));
  EXPECT_EQ(trace_, (std::vector<std::string>{"query 1 1"}));
}

TEST_F(RestartTest, OnlyTheFirstPassRestarts) {
  PlantU32(kPassCounter, 1);
  Resolve(1);
  EXPECT_EQ(ReadU32(kPassCounter), 2u);
  EXPECT_EQ(trace_.front(), "events 0");
}

TEST_F(PassTest, AllEdgeContactsUseTheirSummedNormalOrTheFirstWhenTheyCancel) {
  SetFactors(1.0f, 0.0f);
  SetStart({0, 0, 0});
  SetCurrent({1, 1, 0});
  // Two edge walls whose normals sum to (-1, -1, 0): the move (1, 1, 0) runs straight into the
  // corner, so nothing slides.
  PlantContacts({{.fraction = 0.0f, .normal = kWallX, .kind = 7},
                 {.fraction = 0.0f, .normal = {0, -1, 0}, .kind = 8}});
  Resolve(2);
  ExpectNear(CurrentT(), {1, 1, 0});
  ExpectNear(StartT(), {1, 1, 0});
  // Opposite normals cancel: the first's normal slides the move along y.
  SetStart({0, 0, 0});
  SetCurrent({1, 1, 0});
  PlantContacts({{.fraction = 0.0f, .normal = kWallX, .kind = 7},
                 {.fraction = 0.0f, .normal = {1, 0, 0}, .kind = 8}});
  Resolve(2);
  ExpectNear(CurrentT(), {1, 2, 0});
}

TEST_F(PassTest, EdgeFloorsTakeTheNormalOfTheContactWhoseEdgeRunsAlongIt) {
  SetFactors(1.0f, 0.0f);
  SetStart({0, 0, 0});
  SetCurrent({1, 0, -1});
  // Both edges; their summed normal is a floor, so the contact whose edge direction g (point -
  // second point + edge vector, made unit) lies most along its own normal gives the normal:
  // contact 1, g = (0, 0, 1), n . g = 0.8 against 0 for contact 0.
  PlantContacts({{.fraction = 0.0f, .normal = kUp, .kind = 7, .edge = {2, 0, 0}},
                 {.fraction = 0.0f, .normal = {0, -0.6f, 0.8f}, .kind = 8, .edge = {0, 0, 3}}});
  Resolve(2);
  // n = (0, -0.6, 0.8): d . n = -0.8, the sliding part (1, -0.48, -0.36) is the response and,
  // met at fraction 0, the whole slide; the first contact is a floor, so the end keeps it.
  ExpectNear(CurrentT(), {2.0f, -0.48f, -1.36f});
  ExpectNear(StartT(), {1.0f, 0.0f, -1.0f});
}

TEST_F(PassTest, OfTwoEdgesEquallyAlongTheirNormalsTheEarlierGivesTheNormal) {
  SetFactors(1.0f, 0.0f);
  SetStart({0, 0, 0});
  SetCurrent({1, 0, -1});
  // Both have g = (0, 0, 1) and n . g = 0.8; the summed normal (0, 0, 1.6) is a floor. Only a
  // greater alignment replaces the best, so contact 0's normal is used.
  PlantContacts({{.fraction = 0.0f, .normal = {0, -0.6f, 0.8f}, .kind = 7, .edge = {0, 0, 3}},
                 {.fraction = 0.0f, .normal = {0, 0.6f, 0.8f}, .kind = 8, .edge = {0, 0, 3}}});
  Resolve(2);
  ExpectNear(CurrentT(), {2.0f, -0.48f, -1.36f});
  ExpectNear(StartT(), {1.0f, 0.0f, -1.0f});
}

TEST_F(PassTest, TheContactMoveKeepsTheEndUnderTheCeilingAndFlattensTheSlide) {
  PlantU32(kRecord + 12, 0x4 | 0x100000);
  PlantFloat(kCeilingHeight, 1.0f);
  SetFactors(1.0f, 0.0f);
  SetStart({0, 0, 0.5f});
  SetCurrent({1, 0, 1.5f});
  // A wall facing -x at fraction 0: d = (1, 0, 1), sliding part (0, 0, 1), so the slide would
  // rise; the end is brought back to the start height and a slide with no horizontal part has
  // its height dropped.
  PlantContacts({{.fraction = 0.0f, .normal = kWallX}});
  Resolve(1);
  ExpectNear(CurrentT(), {1.0f, 0.0f, 0.5f});
}

TEST_F(PassTest, TheAttachedTransformFollowsTheNewStart) {
  SetFactors(1.0f, 0.0f);
  SetStart({0, 0, 0});
  SetCurrent({1, 1, 0});
  PlantContacts({{.normal = kWallX}});
  Resolve(1);
  EXPECT_EQ(ReadU32(kRecord + 640), 2u);
  ExpectNear(ReadVector(kRecord + 692), StartT());
  // Without option 0x4 it is left alone.
  PlantIdentity(kRecord + 640);
  PlantU32(kRecord + 12, 0x2);
  Resolve(1);
  EXPECT_EQ(ReadU32(kRecord + 640), 1u);
}

TEST_F(PassTest, ACountPastTheArrayReadsNoFurtherThan75Records) {
  for (int i = 0; i < 75; ++i)
    PlantContact(i, {.kind = 99});
  PlantContact(75, {.normal = kWallX});
  Resolve(100000);
  EXPECT_TRUE(trace_.empty());
}

TEST_F(PassTest, WallRedirectScalesTheResponseToTheAttemptedRise) {
  // State bit 0x100 with a wall-like normal: ratio = d.z / R.z.
  PlantU32(kRecord + 8, 0x80 | 0x100);
  PlantFloat(kRecord + 28, 1.0f);
  PlantFloat(kRecord + 32, 0.0f);
  PlantU32(kRedirectGuard, 1);
  SetStart({0, 0, 0});
  SetCurrent({1, 0, 0.5f});
  // A wall-like normal (nz' = 0.6 inside the band of 0.7, not floor-like).
  PlantContacts({{.fraction = 0.0f, .normal = {-0.8f, 0.0f, 0.6f}}});
  Resolve(1);
  // dn = -0.5; sliding part R = d + 0.5 n = (0.6, 0, 0.8); ratio = 0.5 / 0.8 = 0.625 (not above
  // 1): R = 0.625 R = (0.375, 0, 0.5). The fraction 0 leaves the whole slide: E = C + R.
  ExpectNear(CurrentT(), {1.375f, 0.0f, 1.0f});
  ExpectNear(StartT(), {1.0f, 0.0f, 0.5f});
}

// Along a wall the guard word decides whether a response against the attempted rise is kept;
// a ratio above one rebuilds the response in the wall's own axes.
TEST_F(PassTest, WallRedirectKeepsOrRebuildsTheResponse) {
  PlantU32(kRecord + 8, 0x80 | 0x100);
  PlantFloat(kRecord + 28, 1.0f);
  PlantFloat(kRecord + 32, 0.0f);
  const Contact wall{.fraction = 0.0f, .normal = {-0.8f, 0.0f, 0.6f}};
  struct Case {
    uint32_t guard;
    V3 d;
    V3 end;
    V3 start;
  };
  // d = (1, 0, -0.5): dn = -1.1, R = d + 1.1 n = (0.12, 0, 0.16), ratio = -3.125, not above the
  // alignment start (-2): kept without the guard word, scaled by the ratio with it.
  // d = (1, 0, 2): dn = 0.4, R = (1.32, 0, 1.76), ratio 1.136: v = (0, -0.8, 0),
  // w = n x v = (0.48, 0, 0.64), R = (R.n) n + (R.v) v + (2 / 0.64) w = (1.5, 0, 2).
  for (const Case& c : {Case{0, {1, 0, -0.5f}, {1.12f, 0, -0.34f}, {1, 0, -0.5f}},
                        Case{1, {1, 0, -0.5f}, {0.625f, 0, -1.0f}, {1, 0, -0.5f}},
                        Case{0, {1, 0, 2}, {2.5f, 0, 4}, {1, 0, 2}}}) {
    SCOPED_TRACE(c.guard);
    PlantU32(kRedirectGuard, c.guard);
    SetStart({0, 0, 0});
    SetCurrent(c.d);
    PlantContacts({wall});
    Resolve(1);
    ExpectNear(CurrentT(), c.end);
    ExpectNear(StartT(), c.start);
  }
}

}  // namespace
}  // namespace tavo::test
