// Operation order, bit for bit, where a reordered, fused or unfused step changes the last bit:
// the projection, the plain and per-frame blends (every power of the frame count, the half frame
// that rounds the count, a zero t of either sign), the planar direction and the direction
// comparison (each cross-product selector, the clamps of a dot past one).

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "script_queries_numbers_fixture.h"

namespace tavo::test::script {
namespace {

constexpr uint32_t kPlanarDirection = 0x822595D8;
constexpr uint32_t kDirectionComparison = 0x8225E718;

struct V {
  float x, y, z;
};

// Values whose fused and unfused sums differ in the last bit.
constexpr V kA{1.0f - 79 * 0x1p-12f, 1.0f + 103 * 0x1p-12f, 1.0f + 78 * 0x1p-12f};
constexpr V kB{1.0f - 134 * 0x1p-12f, 1.0f - 11 * 0x1p-12f, 1.0f + 109 * 0x1p-12f};

float Dot(const V& a, const V& b) {
  return Fused(a.z, b.z, Fused(a.y, b.y, a.x * b.x));
}

class NumberOrderTest : public NumberFunctionTest {
 protected:
  uint32_t next_vector_ = kConstants;
  ArgNode Vec(const V& v) {
    const uint32_t at = next_vector_;
    next_vector_ += 12;
    return VectorArg(PlantVector(at, v.x, v.y, v.z));
  }
  void ExpectVector(const V& v) {
    EXPECT_EQ(ValueWord(0), Bits(v.x));
    EXPECT_EQ(ValueWord(1), Bits(v.y));
    EXPECT_EQ(ValueWord(2), Bits(v.z));
  }
};

TEST_F(NumberOrderTest, ProjectionScalesTheDirectionByOneOverItsLengthThenFusesTheDot) {
  EXPECT_EQ(CallFunction(262, kVectorOperation, {Vec(kA), Vec(kB)}), AfterArgs(2));
  const float k = 1.0f / std::sqrt(Dot(kB, kB));
  const V n{k * kB.x, k * kB.y, k * kB.z};
  const float dot = Dot(n, kA);
  ExpectVector({n.x * dot, n.y * dot, n.z * dot});
  EXPECT_EQ(ValueType(), 21u);
}

TEST_F(NumberOrderTest, BlendRoundsTheDifferenceTheProductAndTheSumEachOnce) {
  const float t = 0.3f + 249 * 0x1p-20f;
  const float fused = Fused(t, kA.x - kB.x, kB.x);
  ASSERT_NE(Bits(fused), Bits(kB.x + t * (kA.x - kB.x)));  // the case tells the forms apart
  EXPECT_EQ(CallFunction(263, kVectorOperation, {Vec(kA), FloatArg(t), Vec(kB)}), AfterArgs(3));
  ExpectVector({kB.x + t * (kA.x - kB.x), kB.y + t * (kA.y - kB.y), kB.z + t * (kA.z - kB.z)});
}

TEST_F(NumberOrderTest, PerFrameBlendUsesEachPowerInItsOwnOrder) {
  const float t = 1.0f + 19 * 0x1p-12f;
  const float t2 = t * t;
  const float t3 = t * t2;
  struct Case {
    uint32_t frames;
    float w;
  };
  const std::vector<Case> cases = {
      {1, t}, {2, t2}, {3, t3}, {4, t2 * t2}, {5, t * (t2 * t2)}, {6, t3 * t3}, {0, t3 * t3},
  };
  ASSERT_NE(Bits(t2 * t2), Bits(t * t3));  // the orders differ for this t
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    SetFrames(c.frames);
    EXPECT_EQ(CallFunction(264, kVectorOperation, {Vec({1, 2, 3}), FloatArg(t), Vec({0, 0, 0})}),
              AfterArgs(3));
    ExpectVector({c.w, c.w * 2, c.w * 3});
    next_vector_ = kConstants;
  }
}

TEST_F(NumberOrderTest, TheFrameCountAddsHalfAFrameBeforeTruncating) {
  struct Case {
    uint32_t count;  // ticks of length 16
    float w;         // of t = 0.5
  };
  // 26 / 16 = 1.625 counts two frames; 23 / 16 = 1.4375 one.
  for (const Case& c : std::vector<Case>{{26, 0.25f}, {23, 0.5f}, {40, 0.125f}}) {
    SCOPED_TRACE(c.count);
    PlantU32(0x82C062D4, c.count);
    EXPECT_EQ(CallFunction(264, kVectorOperation, {Vec({1, 2, 3}), FloatArg(0.5f), Vec({0, 0, 0})}),
              AfterArgs(3));
    ExpectVector({c.w, c.w * 2, c.w * 3});
    next_vector_ = kConstants;
  }
}

TEST_F(NumberOrderTest, PerFrameBlendWithANegativeZeroTKeepsItsSign) {
  // w stays t itself (-0), no power of it: -0 x 1 added to b = -0 keeps -0; (-0)^2 = +0 would not.
  SetFrames(2);
  EXPECT_EQ(CallFunction(264, kVectorOperation,
                         {Vec({1, 1, 1}), FloatArg(-0.0f), Vec({-0.0f, -0.0f, -0.0f})}),
            AfterArgs(3));
  ExpectVector({-0.0f, -0.0f, -0.0f});
}

TEST_F(NumberOrderTest, PlanarDirectionFollowsItsStepsBitForBit) {
  const float k1 = 0.7f;
  const float k3 = 0.3f;
  PlantFloat(0x820092EC, k1);
  PlantFloat(0x82005390, k3);
  // Values for which regrouping any product, or an unfused sum of squares, changes a last bit.
  const float a = 1.0f - 6 * 0x1p-12f;
  const float b = 1.0f + 21 * 0x1p-11f;
  const float n = 3.0f;
  EXPECT_EQ(CallFunction(77, kPlanarDirection, {FloatArg(a), FloatArg(b), IntArg(3)}),
            AfterArgs(3));
  const float p = k1 * -a;
  const float q = -b * k1;
  const float x = q * n;
  const float y = p * n;
  const float s = 1.0f / std::sqrt(Fused(x, x, y * y));
  ExpectVector({(x * s) * n, n * (s * k3), n * (y * s)});
  EXPECT_EQ(ValueType(), 21u);
}

// The comparison's third argument: a selector given as an integer argument.
class DirectionOrderTest : public NumberOrderTest {
 protected:
  uint32_t Compare(uint32_t index, const V& a, const V& b, int32_t selector) {
    next_vector_ = kConstants;
    if (index == 269) return CallFunction(index, kDirectionComparison, {Vec(a), Vec(b)});
    return CallFunction(index, kDirectionComparison, {Vec(a), Vec(b), IntArg(selector)});
  }
};

TEST_F(DirectionOrderTest, EachSelectorTakesItsOwnCrossProductComponent) {
  const float quarter = acosf(0.0f) * kResultFactor;
  struct Case {
    V a, b;
    int32_t selector;
    float sign;
  };
  // c = a x b: (0,1,0) x (0,0,-1) = (-1,0,0); (0,0,1) x (-1,0,0) = (0,-1,0).
  const std::vector<Case> cases = {
      {{0, 1, 0}, {0, 0, -1}, 1, -1.0f}, {{0, 1, 0}, {0, 0, -1}, 0, 1.0f},
      {{0, 1, 0}, {0, 0, -1}, 2, 1.0f},  {{0, 0, 1}, {-1, 0, 0}, 2, -1.0f},
      {{0, 0, 1}, {-1, 0, 0}, 0, 1.0f},  {{0, 0, 1}, {-1, 0, 0}, 1, 1.0f},
      {{0, 0, 1}, {1, 0, 0}, 2, 1.0f},   {{0, 1, 0}, {0, 0, 1}, 1, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.x << c.a.y << c.a.z << " s " << c.selector);
    EXPECT_EQ(Compare(268, c.a, c.b, c.selector), AfterArgs(3));
    EXPECT_EQ(ValueWord(0), Bits(c.sign * quarter));
    EXPECT_EQ(Compare(270, c.a, c.b, c.selector), AfterArgs(3));
    EXPECT_EQ(ValueWord(0), Bits(c.sign));
  }
}

TEST_F(DirectionOrderTest, ADotPastOneIsHeldAtOneAndPastTheLowerLimitAtIt) {
  // Normalised, (1, 12, 3) dotted with itself rounds to 1 + 2^-23.
  const V a{1, 12, 3};
  EXPECT_EQ(Compare(269, a, a, 0), AfterArgs(2));
  EXPECT_EQ(ValueWord(0), Bits(1.0f));
  EXPECT_EQ(Compare(268, a, a, 0), AfterArgs(3));
  EXPECT_EQ(ValueWord(0), Bits(acosf(1.0f) * kResultFactor));
  const V opposite{-1, -12, -3};
  EXPECT_EQ(Compare(269, a, opposite, 0), AfterArgs(2));
  EXPECT_EQ(ValueWord(0), Bits(-1.0f));
  EXPECT_EQ(Compare(268, a, opposite, 3), AfterArgs(3));
  EXPECT_EQ(ValueWord(0), Bits(acosf(-1.0f) * kResultFactor));
}

TEST_F(DirectionOrderTest, SineLengthSumsTheSquaredCrossComponentsXFirst) {
  auto unit = [](const V& v) {
    const float s = 1.0f / std::sqrt(Dot(v, v));
    return V{v.x * s, v.y * s, v.z * s};
  };
  const V a = unit(kA);
  const V b = unit({kB.x, -kB.y, 0.5f});
  const float cx = Fused(a.y, b.z, -(a.z * b.y));
  const float cy = Fused(a.z, b.x, -(a.x * b.z));
  const float cz = Fused(a.x, b.y, -(a.y * b.x));
  const float length = std::sqrt(Fused(cz, cz, Fused(cy, cy, cx * cx)));
  EXPECT_EQ(Compare(270, kA, {kB.x, -kB.y, 0.5f}, 3), AfterArgs(3));
  EXPECT_EQ(ValueWord(0), Bits(length));
  EXPECT_EQ(Compare(269, kA, {kB.x, -kB.y, 0.5f}, 0), AfterArgs(2));
  EXPECT_EQ(ValueWord(0), Bits(Dot(a, b)));
}

}  // namespace
}  // namespace tavo::test::script
