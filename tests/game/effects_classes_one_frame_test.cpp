// Effect kinds 17 and 18: the one-frame set-up and expiry, and kind 17's tube of quads.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "effects/classes/kinds/one_frame/one_frame_api.h"
#include "effects/particles/vectors/vectors_api.h"
#include "render/passes/passes_api.h"
#include "support/guest_test.h"

namespace {

namespace classes = tavo::effects::classes;
namespace particles = tavo::effects::particles;
namespace passes = tavo::render::passes;

// 0xD0 is 208, the instance size, so this is slot 1 of the instance table, at 0x82C09090. Slot 0
// is left alone, which makes the routines under test work from the address they are handed.
constexpr uint32_t kInstance = 0x82C08FC0 + 0xD0;
// Address of the word that holds the current view, not the view itself: the draw has to load
// 0x82D000C0 from here and pass that on.
constexpr uint32_t kView = 0x82C08FA0;
constexpr float kQuarter = 1.5707964f;

// Equality is exact, float by float, with no tolerance. Expected corners must therefore be
// computed with the same operations in the same precision as the draw, or the last bit may differ.
struct Corner {
  float x, y, z;
  bool operator==(const Corner&) const = default;
};

// One recorded quad call. It holds corner values rather than guest addresses, so a later write to
// the same guest memory cannot change a quad already recorded.
struct TubeQuad {
  uint32_t view;
  Corner c[4];
  float u0, v0, u1, v1;
  uint32_t material;
};

// Runs the set-up, expiry and draw routines directly on one planted instance, without the instance
// table's create and update passes. The perpendicular double supplies a fixed basis and the quad
// double records what the draw emits. SetUp plants a tube of three walked quads plus the closing
// one; a test that needs another walk overwrites the step or limit before it draws.
class EffectsClassesOneFrameTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8200FEF4, kQuarter);  // angle step
    PlantFloat(0x820093C0, 6.0f);      // angle limit
    PlantFloat(0x820056A4, 0.25f);     // texture step
    PlantDouble(0x820091B8, 0.0);      // first corner line's angle
    PlantU32(kView, 0x82D000C0);
    PlantU32(kInstance + 0x0C, 0x82D60000);
    // The draw tests never run the set-up, so the radius is planted where the set-up would store
    // its first float argument.
    PlantFloat(kInstance + 0x90, 2.0f);  // radius
    RegisterDouble(particles::kPerpendicularVector, [this](uint32_t v, uint32_t a, uint32_t b) {
      perpendicular_from_.push_back(
          {ReadFloat(v), ReadFloat(v + 4), ReadFloat(v + 8)});
      // The answer is x and y whatever the input, which is perpendicular only to an axis along z.
      // The tests that expect quads therefore place B straight above A in z.
      PlantCorner(a, {1.0f, 0.0f, 0.0f});
      PlantCorner(b, {0.0f, 1.0f, 0.0f});
    });
    RegisterDouble(passes::kAddMaterialQuad,
                   [this](uint32_t view, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3,
                          float u0, float v0, float u1, float v1, uint32_t material) {
                     quads_.push_back({view,
                                       {ReadCorner(c0), ReadCorner(c1), ReadCorner(c2),
                                        ReadCorner(c3)},
                                       u0, v0, u1, v1, material});
                   });
  }
  Corner ReadCorner(uint32_t a) const { return {ReadFloat(a), ReadFloat(a + 4), ReadFloat(a + 8)}; }
  void PlantCorner(uint32_t a, Corner c) {
    PlantFloat(a, c.x), PlantFloat(a + 4, c.y), PlantFloat(a + 8, c.z);
  }
  // The axis from A (+0x38) to B (+0x48).
  void Axis(Corner a, Corner b) {
    PlantCorner(kInstance + 0x38, a);
    PlantCorner(kInstance + 0x48, b);
  }

  std::vector<Corner> perpendicular_from_;
  std::vector<TubeQuad> quads_;
};

TEST_F(EffectsClassesOneFrameTest, SetupKeepsTheTwoFloatsAndAcceptsExpiryMarks) {
  // A flag bit other than the expiry bit is planted first, to show that the set-up leaves the
  // flags alone and that expiry ORs in bit 0: 0x20 becomes 0x21.
  PlantU32(kInstance, 0x20);
  // The four float arguments all differ, so storing the wrong one would show. Only the first two
  // are kept, at +0x90 and +0x94.
  EXPECT_EQ(classes::kSetupOneFrameEffect(17, kInstance, 0, 0, 0, 0, 0, 0, 0, 0, 3.5f, -1.25f,
                                          7.0f, 8.0f, 0, 0),
            1u);
  EXPECT_EQ(ReadFloat(kInstance + 0x90), 3.5f);
  EXPECT_EQ(ReadFloat(kInstance + 0x94), -1.25f);
  EXPECT_EQ(ReadU32(kInstance), 0x20u);
  classes::kExpireOneFrameEffect(kInstance);
  EXPECT_EQ(ReadU32(kInstance), 0x21u);
}

// The corner line's offset at angle theta: u (cos theta x R) + w (sin theta x R), with u = x and
// w = y as the double answers.
Corner Offset(double theta, float radius) {
  // The cosine is taken in double, rounded to float and only then scaled by the radius. Scaling
  // before rounding could give a different last bit and fail the exact comparisons.
  const float c = static_cast<float>(std::cos(theta)) * radius;
  const float s = static_cast<float>(std::sin(theta)) * radius;
  return {1.0f * c + 0.0f * s, 0.0f * c + 1.0f * s, 0.0f * c + 0.0f * s};
}
Corner Plus(Corner a, Corner b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

TEST_F(EffectsClassesOneFrameTest, TheTubeWalksTheCornerLinesAndClosesOnTheFirst) {
  const Corner a{0.0f, 0.0f, 0.0f}, b{0.0f, 0.0f, 10.0f};
  Axis(a, b);
  classes::kDrawTubeEffect(kInstance);
  ASSERT_EQ(perpendicular_from_.size(), 1u);
  EXPECT_EQ(perpendicular_from_[0], (Corner{0.0f, 0.0f, 1.0f}));  // D x (1 / L)
  // Angles pi/2, pi, 3pi/2 (2pi is not below 6), then the closing quad.
  ASSERT_EQ(quads_.size(), 4u);
  const Corner p0 = Offset(0.0, 2.0f);
  Corner prev_start = Plus(a, p0), prev_end = Plus(b, p0);
  // The angle is accumulated by float addition, as in the walk, rather than computed as a multiple
  // of the step, so both sides round alike. The texture coordinate s runs 0, 0.25, 0.5 over the
  // three quads.
  float theta = kQuarter, s = 0.0f;
  for (uint32_t i = 0; i < 3; ++i) {
    const Corner p = Offset(theta, 2.0f);
    const Corner cur_start = Plus(a, p), cur_end = Plus(b, p);
    const TubeQuad& q = quads_[i];
    EXPECT_EQ(q.view, 0x82D000C0u);
    EXPECT_EQ(q.material, 0x82D60000u);
    // Corners go round the quad: current start, previous start, previous end, current end. The
    // larger coordinate u0 = s + 0.25 belongs to the current line and u1 = s to the previous one,
    // so neighbouring quads share an edge and its texture coordinate.
    EXPECT_EQ(q.c[0], cur_start) << i;
    EXPECT_EQ(q.c[1], prev_start) << i;
    EXPECT_EQ(q.c[2], prev_end) << i;
    EXPECT_EQ(q.c[3], cur_end) << i;
    EXPECT_EQ(q.u0, s + 0.25f);
    EXPECT_EQ(q.v0, 0.0f);
    EXPECT_EQ(q.u1, s);
    EXPECT_EQ(q.v1, 1.0f);
    prev_start = cur_start, prev_end = cur_end;
    theta = theta + kQuarter, s = s + 0.25f;
  }
  const TubeQuad& last = quads_[3];
  // The closing quad must reuse the first corner line. Recomputing it at four float quarter turns
  // would give a sine of about 1.7e-7 instead of 0, and y would no longer equal 0 exactly.
  EXPECT_EQ(last.c[0], (Corner{2.0f, 0.0f, 0.0f}));  // first-start = A + (R, 0, 0)
  EXPECT_EQ(last.c[1], prev_start);
  EXPECT_EQ(last.c[2], prev_end);
  EXPECT_EQ(last.c[3], (Corner{2.0f, 0.0f, 10.0f}));
  EXPECT_EQ(last.u0, 1.0f);  // 0.75 + 0.25
  EXPECT_EQ(last.u1, 0.75f);
  EXPECT_EQ(last.v0, 0.0f);
  EXPECT_EQ(last.v1, 1.0f);
}

TEST_F(EffectsClassesOneFrameTest, AStepNotBelowTheLimitDrawsOneQuadAndTheClosingOne) {
  // The first quad is drawn at angle 7 before any comparison with the limit 6, so one walked quad
  // appears even though the step is already past it.
  PlantFloat(0x8200FEF4, 7.0f);
  Axis({1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 5.0f});
  classes::kDrawTubeEffect(kInstance);
  ASSERT_EQ(quads_.size(), 2u);
  EXPECT_EQ(quads_[0].u0, 0.25f);
  EXPECT_EQ(quads_[0].u1, 0.0f);
  EXPECT_EQ(quads_[1].u0, 0.5f);
  EXPECT_EQ(quads_[1].u1, 0.25f);
  // The axis here is (0, 0, 2) with length 2, so this also checks the scaling by 1 / L, which an
  // axis of length 1 would not reveal.
  EXPECT_EQ(perpendicular_from_[0], (Corner{0.0f, 0.0f, 1.0f}));
}

TEST_F(EffectsClassesOneFrameTest, AnAngleThatLandsOnTheLimitEndsTheWalk) {
  // Step 0.5, limit 1.5: quads at 0.5 and 1.0; 1.5 is not below the limit, so the closing quad
  // follows the second.
  PlantFloat(0x8200FEF4, 0.5f);
  // 0.5, 1.0 and 1.5 are exact in binary, so the third angle equals the limit without rounding
  // error and the test really exercises the equal case.
  PlantFloat(0x820093C0, 1.5f);
  Axis({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
  classes::kDrawTubeEffect(kInstance);
  ASSERT_EQ(quads_.size(), 3u);
  EXPECT_EQ(quads_[1].u0, 0.5f);
  EXPECT_EQ(quads_[2].u0, 0.75f);  // closing: s + step with s = 0.5
  EXPECT_EQ(quads_[2].u1, 0.5f);
}

TEST_F(EffectsClassesOneFrameTest, ATubeWithoutAnAxisDrawsNothing) {
  const Corner cases[][2] = {
      {{4.0f, 4.0f, 4.0f}, {4.0f, 4.0f, 4.0f}},        // coinciding points
      {{std::nanf(""), 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},  // a NaN coordinate
      {{-3e38f, 0.0f, 0.0f}, {3e38f, 0.0f, 0.0f}},     // a length beyond the float range
  };
  // The third pair differs by 6e38, which overflows a float to infinity. Nothing is cleared
  // between cases, so the two checks after the loop cover all three, and an empty perpendicular
  // list shows that each was rejected before a basis was asked for.
  for (const auto& c : cases) {
    Axis(c[0], c[1]);
    classes::kDrawTubeEffect(kInstance);
  }
  EXPECT_TRUE(quads_.empty());
  EXPECT_TRUE(perpendicular_from_.empty());
}

TEST_F(EffectsClassesOneFrameTest, AnAngleStepThatDoesNotAdvanceStillEnds) {
  PlantFloat(0x8200FEF4, 0.0f);
  Axis({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
  classes::kDrawTubeEffect(kInstance);
  // With a step of 0 the angle stays at 0, below the limit, for good. The walk has to notice the
  // lack of progress after its first quad and go on to the closing one.
  EXPECT_EQ(quads_.size(), 2u);
}

}  // namespace
