// The cross product and normalisation run from assembled calls, bit for bit: each cross
// component one rounded product subtracted in a fused multiply-subtract, the length accumulated
// x, y, z in fused multiply-adds; signed zeros, NaN, vectors too small to normalise, the result's
// type word, and an unserved index.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "script_builtins_call_fixture.h"

namespace tavo::test::script {
namespace {

inline constexpr uint32_t kCrossNormalise = 0x8225C7B0;
inline constexpr float kEpsilon = 1e-6f;  // 0x82014A94

struct V3 {
  float x, y, z;
};

// The console's multiply-subtract gives back a NaN subtrahend with its sign.
float FusedDifference(float a, float b, float p) {
  const double subtrahend = static_cast<double>(p);
  return static_cast<float>(std::fma(static_cast<double>(a), static_cast<double>(b),
                                     std::isnan(subtrahend) ? subtrahend : -subtrahend));
}
float Fused(float a, float b, float c) {
  return static_cast<float>(
      std::fma(static_cast<double>(a), static_cast<double>(b), static_cast<double>(c)));
}

class VectorCrossTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82014A94, kEpsilon);
  }
  V3 Result() const { return {ValueFloat(0), ValueFloat(1), ValueFloat(2)}; }
  static void ExpectBits(const V3& got, const V3& want) {
    EXPECT_EQ(std::bit_cast<uint32_t>(got.x), std::bit_cast<uint32_t>(want.x))
        << got.x << " " << want.x;
    EXPECT_EQ(std::bit_cast<uint32_t>(got.y), std::bit_cast<uint32_t>(want.y))
        << got.y << " " << want.y;
    EXPECT_EQ(std::bit_cast<uint32_t>(got.z), std::bit_cast<uint32_t>(want.z))
        << got.z << " " << want.z;
  }
};

V3 Cross(V3 a, V3 b) {
  return {FusedDifference(a.y, b.z, a.z * b.y), FusedDifference(a.z, b.x, a.x * b.z),
          FusedDifference(a.x, b.y, a.y * b.x)};
}

TEST_F(VectorCrossTest, CrossProductsBitForBit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    V3 a, b;
  };
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 0}},
      {{2, 4, 6}, {1, 2, 3}},  // parallel: zero
      {{1.1f, 2.3f, -0.7f}, {0.3f, -1.9f, 2.2f}},
      {{1.0f + 0x1p-12f, 1.0f - 0x1p-12f, 3.0f}, {1.0f - 0x1p-12f, 1.0f + 0x1p-12f, 0.5f}},
      {{-0.0f, 0.0f, -0.0f}, {0.0f, -0.0f, 0.0f}},  // signed zeros
      {{nan, 1, 2}, {3, 4, 5}},
      {{1e30f, 1e30f, 0}, {1e30f, -1e30f, 0}},  // products past the single range
  };
  for (const Case& c : cases) {
    const uint32_t a = PlantVector(kConstants, c.a.x, c.a.y, c.a.z);
    const uint32_t b = PlantVector(kConstants + 16, c.b.x, c.b.y, c.b.z);
    EXPECT_EQ(CallFunction(220, kCrossNormalise, {VectorArg(a), VectorArg(b)}), AfterArgs(2));
    ExpectBits(Result(), Cross(c.a, c.b));
    EXPECT_EQ(ValueType(), 21u);
  }
  // The fused subtraction differs from a rounded one here: A.y B.z - A.z B.y with
  // A.y B.z = 1 + 2^-11 + 2^-24, which a rounded product loses.
  const V3 a{1.0f, 1.0f + 0x1p-12f, 1.0f}, b{0, 1.0f, 1.0f + 0x1p-12f};
  const uint32_t pa = PlantVector(kConstants, a.x, a.y, a.z);
  const uint32_t pb = PlantVector(kConstants + 16, b.x, b.y, b.z);
  CallFunction(220, kCrossNormalise, {VectorArg(pa), VectorArg(pb)});
  EXPECT_NE(ValueFloat(0), a.y * b.z - a.z * b.y);
  EXPECT_EQ(ValueFloat(0), Cross(a, b).x);
  // The type word is the one the second argument left.
  CallFunction(220, kCrossNormalise, {VectorArg(pa), IntArg(5)});
  EXPECT_EQ(ValueType(), 6u);
  EXPECT_TRUE(errors().empty());
}

TEST_F(VectorCrossTest, NormalisationBitForBit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    V3 v;
    bool kept;
  };
  const Case cases[] = {
      {{3, 0, 4}, false},
      {{0.1f, -0.2f, 0.3f}, false},
      {{1e-7f, 2e-6f, 0}, false},  // one component not small
      {{0, 0, 0}, true},
      {{-0.0f, 1e-7f, -9e-7f}, true},  // all below the bound
      {{nan, 0, 0}, false},            // not a number is not small
      {{1e20f, 1e20f, 1e20f}, false},  // the squares overflow: scaled by zero
  };
  for (const Case& c : cases) {
    const uint32_t v = PlantVector(kConstants, c.v.x, c.v.y, c.v.z);
    EXPECT_EQ(CallFunction(221, kCrossNormalise, {VectorArg(v)}), AfterArgs(1));
    EXPECT_EQ(ValueType(), 21u);
    if (c.kept) {
      ExpectBits(Result(), c.v);
      continue;
    }
    const float sum = Fused(c.v.z, c.v.z, Fused(c.v.y, c.v.y, c.v.x * c.v.x));
    const float s = 1.0f / std::sqrt(sum);
    ExpectBits(Result(), {c.v.x * s, c.v.y * s, c.v.z * s});
  }
  const uint32_t v = PlantVector(kConstants, 3, 0, 4);
  CallFunction(221, kCrossNormalise, {VectorArg(v)});
  EXPECT_EQ(ValueFloat(0), 3.0f * (1.0f / 5.0f));
  EXPECT_EQ(ValueFloat(2), 4.0f * (1.0f / 5.0f));
  EXPECT_TRUE(errors().empty());
}

TEST_F(VectorCrossTest, AnUnservedIndexReportsAndKeepsTheArgument) {
  const uint32_t v = PlantVector(kConstants, 3, 0, 4);
  EXPECT_EQ(CallFunction(222, kCrossNormalise, {VectorArg(v), VectorArg(v)}), AfterArgs(1));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{39}));
  ExpectBits(Result(), {3, 0, 4});
}

}  // namespace
}  // namespace tavo::test::script
