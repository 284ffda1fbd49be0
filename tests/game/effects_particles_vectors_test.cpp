// The effect vector routines: the cross product with its fourth float, the perpendicular pair,
// the direction basis, the exact comparison, the heading offset, the focus position, the
// table-reached helpers, the text forwarders and the empty hooks.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "effects/particles/particles_api.h"
#include "frontend/ui/ui_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace fx = effects::particles;

// The four vectors lie 16 bytes apart, leaving room for the fourth float that the cross product
// writes. Routines with three-float outputs must leave that last word alone.
constexpr uint32_t kA = 0x82400000;
constexpr uint32_t kB = 0x82400010;
constexpr uint32_t kOut = 0x82400020;
constexpr uint32_t kOut2 = 0x82400030;
// The focus position is reached through a chain: this word holds the handle, the handle holds the
// object at offset 4, the object holds the transform at offset 36, and the translation starts at
// offset 52 of the transform.
constexpr uint32_t kFocusHandleWord = 0x82C06820;
constexpr uint32_t kHandle = 0x82400100;
constexpr uint32_t kObject = 0x82400200;
constexpr uint32_t kTransform = 0x82400300;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A multiply-add whose product is not rounded by itself, since two floats multiply exactly in
// double. Expected values that are compared exactly have to use it where the routine fuses.
float Fma(float a, float b, float c) {
  return static_cast<float>(std::fma(static_cast<double>(a), b, static_cast<double>(c)));
}

class EffectsParticlesVectorsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    // The routines load these two constants from guest memory, so a test may plant other values
    // over them to make their effect visible.
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
  }
  void PlantVector(uint32_t at, float x, float y, float z) {
    PlantFloat(at, x);
    PlantFloat(at + 4, y);
    PlantFloat(at + 8, z);
  }
  std::vector<float> Vec(uint32_t at, int n = 3) {
    std::vector<float> v;
    for (int k = 0; k < n; ++k) v.push_back(ReadFloat(at + 4 * k));
    return v;
  }
};

TEST_F(EffectsParticlesVectorsTest, TheCrossProductWritesTheUnitFourthFloat) {
  PlantVector(kA, 1.0f, 2.0f, 3.0f);
  PlantVector(kB, 4.0f, 5.0f, 6.0f);
  // A value other than 1 shows that the fourth float is loaded from this address and not fixed in
  // the routine.
  PlantFloat(0x82005388, 0.75f);  // the image's value, whatever it is
  fx::kEffectCrossProduct(kOut, kA, kB);
  EXPECT_EQ(Vec(kOut, 4), (std::vector<float>{-3.0f, 6.0f, -3.0f, 0.75f}));
}

TEST_F(EffectsParticlesVectorsTest, TheCrossProductMayWriteOverEitherInput) {
  PlantVector(kA, 1.0f, 2.0f, 3.0f);
  PlantVector(kB, 4.0f, 5.0f, 6.0f);
  // The output is also the first input, so all components must be read before the first is stored.
  // Otherwise y would be computed with the new x, as 3 * 4 - (-3) * 6 = 30 instead of 6.
  fx::kCrossProduct3(kA, kA, kB);
  EXPECT_EQ(Vec(kA, 4), (std::vector<float>{-3.0f, 6.0f, -3.0f, 1.0f}));
  PlantVector(kA, 1.0f, 2.0f, 3.0f);
  // The same for the second input: with x already overwritten, y would come out as 3 * (-3) - 1 *
  // 6 = -15.
  fx::kEffectCrossProduct(kB, kA, kB);
  EXPECT_EQ(Vec(kB, 4), (std::vector<float>{-3.0f, 6.0f, -3.0f, 1.0f}));
}

TEST_F(EffectsParticlesVectorsTest, TheCrossProductFusesTheSecondProduct) {
  // x = a.y b.z - a.z b.y with a.z b.y rounded first and the rest fused.
  const float ay = 1.0f + 0x1p-12f, bz = 1.0f + 0x1p-12f, az = 1.0f, by = 1.0f + 0x1p-11f;
  PlantVector(kA, 0.0f, ay, az);
  PlantVector(kB, 0.0f, by, bz);
  // The exact product a.y b.z is 1 + 2^-11 + 2^-24. Rounded to a float it loses its last term and
  // the difference from a.z b.y would be 0; fused, the 2^-24 survives.
  fx::kEffectCrossProduct(kOut, kA, kB);
  EXPECT_EQ(ReadFloat(kOut), Fma(ay, bz, -(az * by)));
  EXPECT_EQ(ReadFloat(kOut), 0x1p-24f);
}

TEST_F(EffectsParticlesVectorsTest, ThePerpendicularPairTakesTheLongestCandidate) {
  struct Case {
    float v[3];
    float a[3];
  };
  const float h = 1.0f / std::sqrt(2.0f);
  // The expected axes follow from the candidates c1 = (-y, x, 0), c2 = (0, -z, y) and c3 = (-z, 0,
  // x), of which the longest is normalised and the earlier one is kept on a tie. For (3, 0, 4) the
  // squared lengths are 9, 16 and 25, so c3 wins and is divided by 5.
  const Case cases[] = {
      {{0.0f, 0.0f, 1.0f}, {0.0f, -1.0f, 0.0f}},  // c2 wins and keeps its place on the tie
      {{1.0f, 1.0f, 0.0f}, {-1.0f * h, 1.0f * h, 0.0f}},
      {{2.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},  // c1 (ties with c3)
      {{0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},  // c1 (ties with c2)
      {{3.0f, 0.0f, 4.0f}, {-4.0f / 5.0f, 0.0f, 3.0f / 5.0f}},
  };
  for (const Case& c : cases) {
    PlantVector(kA, c.v[0], c.v[1], c.v[2]);
    fx::kPerpendicularVector(kA, kOut, kOut2);
    const std::vector<float> a = Vec(kOut);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], c.a[k], 1e-6f) << c.v[0] << c.v[1] << c.v[2];
    // b = v x a, each component one rounded product and one fused.
    const float x = c.v[0], y = c.v[1], z = c.v[2];
    // The check starts from the first axis as stored, so it can be exact. The second axis keeps
    // the length of v: (3, 0, 4) with (-0.8, 0, 0.6) gives about (0, -5, 0).
    EXPECT_EQ(Vec(kOut2), (std::vector<float>{Fma(a[2], y, -(a[1] * z)), Fma(z, a[0], -(x * a[2])),
                                              Fma(x, a[1], -(y * a[0]))}));
  }
}

TEST_F(EffectsParticlesVectorsTest, ThePerpendicularPairComputesLengthAndScaleInSingle) {
  PlantVector(kA, 1.0f, 1.0f, 0.0f);
  fx::kPerpendicularVector(kA, kOut, kOut2);
  const float k = 1.0f / std::sqrt(2.0f);
  // An exact comparison, unlike the tolerance in the previous test, so a length or scale computed
  // in double could show up as a different last bit.
  EXPECT_EQ(Vec(kOut), (std::vector<float>{-1.0f * k, 1.0f * k, 0.0f * k}));
}

TEST_F(EffectsParticlesVectorsTest, TheHostFormGivesTheSameAxes) {
  PlantVector(kA, 0.3f, -2.0f, 0.7f);
  fx::kPerpendicularVector(kA, kOut, kOut2);
  // The host form takes and returns plain floats without guest memory, and its result must equal
  // that of the guest routine exactly.
  const fx::PerpendicularAxes axes = fx::ComputePerpendicularAxes(0.3f, -2.0f, 0.7f);
  EXPECT_EQ(Vec(kOut), (std::vector<float>{axes.a[0], axes.a[1], axes.a[2]}));
  EXPECT_EQ(Vec(kOut2), (std::vector<float>{axes.b[0], axes.b[1], axes.b[2]}));
}

TEST_F(EffectsParticlesVectorsTest, TheDirectionBasisOfTheXAxis) {
  PlantFloat(0x82005390, 0.25f);  // K0, so that side's z shows
  PlantVector(kA, 1.0f, 0.0f, 0.0f);
  fx::kBuildDirectionBasis(kA, kOut, kOut2);
  // side = (0, K1, K0 K1); third = d x side = (0 * 0.25 - 0 * 1, 0 * 0 - 1 * 0.25, 1 * 1 - 0 * 0).
  EXPECT_EQ(Vec(kOut), (std::vector<float>{-0.0f, 1.0f, 0.25f}));
  // Floats compare by value here, so 0 and -0 count as equal and the sign of a zero component is
  // not tested.
  EXPECT_EQ(Vec(kOut2), (std::vector<float>{0.0f, -0.25f, 1.0f}));
  static_assert(fx::kPerpendicularPair.kAddress == fx::kBuildDirectionBasis.kAddress);
}

TEST_F(EffectsParticlesVectorsTest, TheDirectionBasisScalesTheHorizontalPart) {
  PlantVector(kA, 3.0f, 4.0f, 2.0f);
  fx::kBuildDirectionBasis(kA, kOut, kOut2);
  // The scale is 1 / sqrt(16 + 9) = 0.2, which makes the side about (-0.8, 0.6, 0). The z of 2
  // does not enter the length, so only the horizontal part is normalised.
  const float s = 1.0f / std::sqrt(Fma(4.0f, 4.0f, 9.0f));
  EXPECT_EQ(Vec(kOut), (std::vector<float>{-4.0f * s, 3.0f * s, 0.0f * s}));
}

TEST_F(EffectsParticlesVectorsTest, ExactComparisonComponentByComponent) {
  struct Case {
    float a[3];
    float b[3];
    int32_t equal;
  };
  // The zero and NaN rows separate a float comparison from a comparison of words, which would
  // answer the other way in both: zeros of opposite sign are equal, and a NaN differs from itself.
  const Case cases[] = {
      {{1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}, 1},
      {{1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.5f}, 0},
      {{-0.0f, 0.0f, 0.0f}, {0.0f, -0.0f, 0.0f}, 1},
      {{kNaN, 2.0f, 3.0f}, {kNaN, 2.0f, 3.0f}, 0},
      {{1.0f, kNaN, 3.0f}, {1.0f, 2.0f, 3.0f}, 0},
  };
  for (const Case& c : cases) {
    PlantVector(kA, c.a[0], c.a[1], c.a[2]);
    PlantVector(kB, c.b[0], c.b[1], c.b[2]);
    // The second name is called with the operands swapped, so one table covers both names and both
    // orders.
    EXPECT_EQ(fx::kVec3Equal(kA, kB), c.equal);
    EXPECT_EQ(fx::kVectorsEqual(kB, kA), c.equal);
  }
}

TEST_F(EffectsParticlesVectorsTest, TheHeadingOffsetMovesForwardUpAndSideways) {
  const float forward = 2.0f, sideways = 0.5f, up = 1.5f, lift = 0.25f;
  PlantFloat(0x8200F3AC, forward);
  PlantFloat(0x82009990, sideways);
  PlantFloat(0x820056A4, up);
  PlantFloat(0x82005D9C, lift);
  PlantVector(kA, 10.0f, 20.0f, 30.0f);
  PlantVector(kB, 0.6f, 0.8f, -1.0f);
  fx::kOffsetAlongDirection(kA, kB);
  // Traced with these numbers: forward gives x = 11.2 and y = 21.6, then the sideways step along
  // (dy, -dx) gives about 11.6 and 21.3, and z becomes 30 - 1.5 + 0.25 = 28.75. The position is
  // updated in place.
  const float x1 = Fma(0.6f, forward, 10.0f);
  const float y1 = Fma(0.8f, forward, 20.0f);
  EXPECT_EQ(Vec(kA), (std::vector<float>{Fma(0.8f, sideways, x1), Fma(-0.6f, sideways, y1),
                                          Fma(-1.0f, up, 30.0f) + lift}));
  static_assert(fx::kOffsetAlongHeading.kAddress == 0x8218ABD0);
}

TEST_F(EffectsParticlesVectorsTest, TheFocusPositionIsTheObjectsTranslation) {
  PlantU32(kFocusHandleWord, kHandle);
  PlantU32(kHandle + 4, kObject);
  PlantU32(kObject + 36, kTransform);
  PlantVector(kTransform + 52, 4.0f, 5.0f, 6.0f);
  PlantVector(kOut, 1.0f, 1.0f, 1.0f);
  fx::kReadFocusPosition(kOut);
  EXPECT_EQ(Vec(kOut), (std::vector<float>{4.0f, 5.0f, 6.0f}));
}

TEST_F(EffectsParticlesVectorsTest, WithoutATransformTheFocusPositionIsLeftAlone) {
  // Each round breaks the chain one link later: no handle, no object, no transform. The output
  // keeps what the caller put there, so a caller needs a usable value in it beforehand.
  for (uint32_t which = 0; which < 3; ++which) {
    PlantU32(kFocusHandleWord, which == 0 ? 0 : kHandle);
    PlantU32(kHandle + 4, which == 1 ? 0 : kObject);
    PlantU32(kObject + 36, 0);
    PlantVector(kOut, 1.0f, 2.0f, 3.0f);
    fx::kGetFocusObjectPosition(kOut);
    EXPECT_EQ(Vec(kOut), (std::vector<float>{1.0f, 2.0f, 3.0f})) << which;
  }
}

TEST_F(EffectsParticlesVectorsTest, TheTableReachedHelpers) {
  PlantVector(kA, 1.0f, 2.0f, 3.0f);
  PlantVector(kB, 0.5f, 0.25f, 4.0f);
  // The x product is rounded first, then y and z are fused on: 0.5 + 0.5 + 12 = 13.
  EXPECT_EQ(fx::DotProduct3(kA, kB), Fma(3.0f, 4.0f, Fma(2.0f, 0.25f, 1.0f * 0.5f)));
  // The first vector is changed in place by twice the second: 1 + 1, 2 + 0.5 and 3 + 8.
  fx::AddScaledVector(kA, kB, 2.0f);
  EXPECT_EQ(Vec(kA), (std::vector<float>{2.0f, 2.5f, 11.0f}));
  const uint32_t words[] = {0x7FA00001, 1, 2, 3};  // a signalling NaN moves as its word
  // Planted and read back as words because passing a signalling NaN through a float register can
  // set its quiet bit, which would turn 0x7FA00001 into 0x7FE00001.
  for (uint32_t k = 0; k < 4; ++k) PlantU32(kB + 4 * k, words[k]);
  fx::CopyVector4(kOut, kB);
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(ReadU32(kOut + 4 * k), words[k]);
}

TEST_F(EffectsParticlesVectorsTest, TheForwardersPassTheirArgumentsOn) {
  int refreshed = 0;
  std::vector<uint32_t> reset;
  // Doubles take the place of the two interface routines, so the test sees only whether the call
  // and its argument arrive.
  RegisterDouble(frontend::ui::kRefreshTextEntryVisibility, [&] { ++refreshed; });
  RegisterDouble(frontend::ui::kResetTextEntries, [&](uint32_t value) { reset.push_back(value); });
  fx::kForwardRefreshTextEntries();
  fx::kForwardResetTextEntries(0x1FF);
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(reset, std::vector<uint32_t>{0x1FF});
}

TEST_F(EffectsParticlesVectorsTest, TheEmptyHooksChangeNothing) {
  // In the PowerPC calling convention r3 carries the first argument and the result, so a hook that
  // returned a value would overwrite the marker.
  ctx().r3.u64 = 0x1234;
  fx::kEmptyEffectHookA();
  fx::kEmptyEffectHookB();
  EXPECT_EQ(ctx().r3.u64, 0x1234u);
}

// Constants and a heading whose products are not exact, so that each fused step shows.
TEST_F(EffectsParticlesVectorsTest, TheHeadingOffsetFusesEachStep) {
  const float forward = 0.7f, sideways = 0.3f, up = 1.1f, lift = 0.13f;
  PlantFloat(0x8200F3AC, forward);
  PlantFloat(0x82009990, sideways);
  PlantFloat(0x820056A4, up);
  PlantFloat(0x82005D9C, lift);
  const float p[3] = {0x1.210a3ep+6f, 0x1.b55c28p+6f, -0x1.2051e8p+4f};  // about 72.26, 109.34, -18.02
  const float d[3] = {0x1.3a9fcp+1f, -0x1.624dd4p-2f, 0x1.1d2f1ap+0f};  // about 2.458, -0.346, 1.114
  PlantVector(kA, p[0], p[1], p[2]);
  PlantVector(kB, d[0], d[1], d[2]);
  fx::kOffsetAlongDirection(kA, kB);
  // Forward and sideways are two separate fused steps, each rounded once, and the second builds on
  // the rounded result of the first.
  const float x1 = std::fmaf(d[0], forward, p[0]);
  const float y1 = std::fmaf(d[1], forward, p[1]);
  // Only the products are fused; the lift is added to the already rounded height in a step of its
  // own.
  const std::vector<float> expected = {std::fmaf(d[1], sideways, x1), std::fmaf(-d[0], sideways, y1),
                                       std::fmaf(d[2], up, p[2]) + lift};
  const std::vector<float> unfused = {(p[0] + d[0] * forward) + d[1] * sideways,
                                      (p[1] + d[1] * forward) - d[0] * sideways,
                                      (p[2] + d[2] * up) + lift};
  EXPECT_EQ(Vec(kA), expected);
  // If the fused and the plain results were equal for a component, the comparison above could not
  // tell which form the routine uses.
  for (int i = 0; i < 3; ++i) EXPECT_NE(expected[i], unfused[i]) << i;  // roundings told apart
}

// Vectors of zero length, NaN or infinite components where the routines normalise: IEEE results,
// and nothing written beyond the three floats of each output.
TEST_F(EffectsParticlesVectorsTest, DegenerateVectorsWriteOnlyTheirOutputs) {
  const float inf = std::numeric_limits<float>::infinity();
  // Zero and purely vertical vectors leave the horizontal length at 0, so its reciprocal is
  // infinite. With 1e30 the squares overflow instead and the scale drops to 0.
  const float cases[][3] = {{0.0f, 0.0f, 0.0f}, {kNaN, 1.0f, 2.0f}, {inf, -inf, 0.0f},
                            {0.0f, 0.0f, 5.0f}, {1e30f, 1e30f, 1e30f}, {-0.0f, -0.0f, -0.0f}};
  for (const auto& v : cases) {
    PlantVector(kA, v[0], v[1], v[2]);
    // Markers in the word after each output catch a fourth float being written, which the cross
    // product does but these two routines must not.
    PlantU32(kOut + 12, 0x5A5A5A5A);
    PlantU32(kOut2 + 12, 0xA5A5A5A5);
    fx::kPerpendicularVector(kA, kOut, kOut2);
    fx::kBuildDirectionBasis(kA, kOut, kOut2);
    EXPECT_EQ(ReadU32(kOut + 12), 0x5A5A5A5Au);
    EXPECT_EQ(ReadU32(kOut2 + 12), 0xA5A5A5A5u);
  }
  // The zero vector: 1 / sqrt(0) is infinite, times the zero candidate NaN.
  PlantVector(kA, 0.0f, 0.0f, 0.0f);
  fx::kPerpendicularVector(kA, kOut, kOut2);
  // All components are NaN because infinity times 0 is NaN; the routine puts no default axis in
  // its place.
  for (float component : Vec(kOut)) EXPECT_TRUE(std::isnan(component));
}

// A horizontal part whose squares round differently when summed fused: the scale, the side and
// the third vector (d x side, the second product of each component rounded, the first fused).
TEST_F(EffectsParticlesVectorsTest, TheDirectionBasisFusesTheSumOfSquares) {
  PlantFloat(0x82005390, 0.25f);
  const float dx = 0x1.9566dp-2f, dy = -0x1.45c91cp-1f, dz = 0.8f;  // about 0.396, -0.636
  // The constant of 0.25 planted above gives the side a z other than 0, so the products with z in
  // the third vector count as well.
  PlantVector(kA, dx, dy, dz);
  fx::kBuildDirectionBasis(kA, kOut, kOut2);
  // The square of x is rounded first and the square of y is fused onto it; swapping the two could
  // change the last bit of the scale.
  const float s = 1.0f / std::sqrt(std::fmaf(dy, dy, dx * dx));
  // The volatile variables force both squares to be rounded and stored, so the compiler cannot
  // fuse them into the sum that serves as the contrast.
  volatile float xx = dx * dx;
  volatile float yy = dy * dy;
  ASSERT_NE(s, 1.0f / std::sqrt(xx + yy));  // the case tells the two sums apart
  const float sx = -dy * s, sy = dx * s, sz = 0.25f * s;
  EXPECT_EQ(Vec(kOut), (std::vector<float>{sx, sy, sz}));
  // The third vector is built from the side as already rounded to floats, so the expected values
  // use sx, sy and sz and not the unrounded terms.
  EXPECT_EQ(Vec(kOut2), (std::vector<float>{std::fmaf(dy, sz, -(dz * sy)),
                                            std::fmaf(dz, sx, -(dx * sz)),
                                            std::fmaf(dx, sy, -(dy * sx))}));
}

}  // namespace
}  // namespace tavo::test
