// Scaling a transform: each of the four operations through every kind, the unit and equal-factor
// checks before the kind (strictly within the tolerance, a NaN failing), and invalid kinds.
#include <limits>

#include "engine/transform/transform_ops_api.h"
#include "engine_transform_ops_fixture.h"

namespace tavo::engine::transform::test {
namespace {

constexpr uint32_t kFactors = 0x82A00500;
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

using ScaleTest = TransformOpsTest;

// Expected results for s = 0.5 and v = (0.5, 2, 4), by input kind (index 0 unused).
const Expected kScaleUniform[9] = {
    {},
    {3, {0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f}, {0.5f, 0.5f, 0.5f, 1}},
    {3, {0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f}, {0.5f, 0.5f, 0.5f, 1}},
    {3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 1, 1, 1}},
    {4, {1, 0, 0, 0, 2, 0, 0, 0, 4}, {1, 2, 4, 1}},
    {6, {0, 0.5f, 0, -0.5f, 0, 0, 0, 0, 0.5f}, {0.5f, 0.5f, 0.5f, 1}},
    {6, {0, 1, 0, -1, 0, 0, 0, 0, 1}, {1, 1, 1, 1}},
    {7, {0, 1, 0, -2, 0, 0, 0, 0, 4}, {1, 2, 4, 1}},
    {8, {0, 0.5f, 0, 0, 0, 1, 1.5f, 0, 0}, {0, 0, 2, 0}},  // the quaternion kept
};
const Expected kScalePerAxis[9] = {
    {},
    {4, {0.5f, 0, 0, 0, 2, 0, 0, 0, 4}, {0.5f, 2, 4, 1}},
    {4, {0.5f, 0, 0, 0, 2, 0, 0, 0, 4}, {0.5f, 2, 4, 1}},
    {4, {1, 0, 0, 0, 4, 0, 0, 0, 8}, {1, 4, 8, 1}},
    {4, {1, 0, 0, 0, 8, 0, 0, 0, 32}, {1, 8, 32, 1}},
    {7, {0, 0.5f, 0, -2, 0, 0, 0, 0, 4}, {0.5f, 2, 4, 1}},
    {7, {0, 1, 0, -4, 0, 0, 0, 0, 8}, {1, 4, 8, 1}},
    {7, {0, 1, 0, -8, 0, 0, 0, 0, 32}, {1, 8, 32, 1}},
    {8, {0, 0.5f, 0, 0, 0, 4, 12, 0, 0}, {0, 0, 2, 0}},
};
const Expected kSetUniform[9] = {
    {},
    {3, {0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f}, {0.5f, 0.5f, 0.5f, 1}},
    {3, {0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f}, {0.5f, 0.5f, 0.5f, 1}},
    {3, {0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f}, {0.5f, 0.5f, 0.5f, 1}},
    {3, {0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f}, {0.5f, 0.5f, 0.5f, 1}},
    {6, {0, 0.5f, 0, -0.5f, 0, 0, 0, 0, 0.5f}, {0.5f, 0.5f, 0.5f, 1}},
    {6, {0, 0.5f, 0, -0.5f, 0, 0, 0, 0, 0.5f}, {0.5f, 0.5f, 0.5f, 1}},
    {6, {0, 0.5f, 0, -0.5f, 0, 0, 0, 0, 0.5f}, {0.5f, 0.5f, 0.5f, 1}},
    // Rebuilt from the quaternion (a half turn about Z), then scaled.
    {6, {-0.5f, 0, 0, 0, -0.5f, 0, 0, 0, 0.5f}, {0.5f, 0.5f, 0.5f, 1}},
};
const Expected kSetPerAxis[9] = {
    {},
    {4, {0.5f, 0, 0, 0, 2, 0, 0, 0, 4}, {0.5f, 2, 4, 1}},
    {4, {0.5f, 0, 0, 0, 2, 0, 0, 0, 4}, {0.5f, 2, 4, 1}},
    {4, {0.5f, 0, 0, 0, 2, 0, 0, 0, 4}, {0.5f, 2, 4, 1}},
    {4, {0.5f, 0, 0, 0, 2, 0, 0, 0, 4}, {0.5f, 2, 4, 1}},
    {7, {0, 0.5f, 0, -2, 0, 0, 0, 0, 4}, {0.5f, 2, 4, 1}},
    {7, {0, 0.5f, 0, -2, 0, 0, 0, 0, 4}, {0.5f, 2, 4, 1}},
    {7, {0, 0.5f, 0, -2, 0, 0, 0, 0, 4}, {0.5f, 2, 4, 1}},
    {7, {-0.5f, 0, 0, 0, -2, 0, 0, 0, 4}, {0.5f, 2, 4, 0}},  // the fourth float not written
};

TEST_F(ScaleTest, EveryKindThroughEachOperation) {
  struct Operation {
    const char* name;
    const Expected* expected;
    void (*run)(TransformPtr);
  };
  const Operation operations[] = {
      {"ScaleTransformUniform", kScaleUniform,
       [](TransformPtr t) { ScaleTransformUniform(t, 0.5f); }},
      {"ScaleTransform", kScalePerAxis, [](TransformPtr t) { ScaleTransform(t, V3(kFactors)); }},
      {"SetTransformScaleUniform", kSetUniform,
       [](TransformPtr t) { SetTransformScaleUniform(t, 0.5f); }},
      {"SetTransformScale", kSetPerAxis,
       [](TransformPtr t) { kSetTransformScale(t, V3(kFactors)); }},
  };
  for (const Operation& op : operations) {
    for (uint32_t kind = 1; kind <= 8; ++kind) {
      SCOPED_TRACE(std::string(op.name) + " kind " + std::to_string(kind));
      const TransformValue input = OfKind(kind);
      PlantTransform(kOut, input);
      PlantVector(kFactors, {0.5f, 2, 4});
      op.run(T(kOut));
      EXPECT_TRUE(SameTransform(ReadTransform(kOut), Build(op.expected[kind], input)));
    }
  }
  EXPECT_EQ(TrapLines(), 0);
}

TEST_F(ScaleTest, UnitAndEqualFactorsComeBeforeTheKind) {
  for (uint32_t kind = 0; kind <= 9; ++kind) {
    SCOPED_TRACE(kind);
    TransformValue input = OfKind(kind);
    input.kind = kind;
    PlantTransform(kOut, input);
    // A factor within the tolerance of one changes nothing, even for an invalid kind.
    ScaleTransformUniform(T(kOut), 1.0f);
    ScaleTransformUniform(T(kOut), 1.0f + kTolerance / 2);
    PlantVector(kFactors, {1, 1, 1});
    ScaleTransform(T(kOut), V3(kFactors));
    EXPECT_TRUE(SameTransform(ReadTransform(kOut), input));
  }
  EXPECT_EQ(TrapLines(), 0);
}

TEST_F(ScaleTest, SettingAUnitScaleRemovesIt) {
  // Kind 7 loses its scale through the uniform path (kind 5, trailing floats 1.0).
  const Expected unscaled{5, {0, 1, 0, -1, 0, 0, 0, 0, 1}, {1, 1, 1, 1}};
  PlantTransform(kOut, OfKind(7));
  SetTransformScaleUniform(T(kOut), 1.0f);
  EXPECT_TRUE(SameTransform(ReadTransform(kOut), Build(unscaled, OfKind(7))));
  PlantTransform(kOut, OfKind(7));
  PlantVector(kFactors, {1, 1, 1});
  kSetTransformScale(T(kOut), V3(kFactors));
  EXPECT_TRUE(SameTransform(ReadTransform(kOut), Build(unscaled, OfKind(7))));
}

TEST_F(ScaleTest, EqualFactorsTakeTheUniformPath) {
  // (2, 2, 2) on kind 5 gives kind 6; factors within the tolerance count as equal and the first
  // is used; a difference of exactly the tolerance does not count.
  struct Case {
    Vec v;
    uint32_t kind;
    float row0y;
  };
  const Case cases[] = {
      {{2, 2, 2}, 6, 2},
      {{2, 2 + kTolerance / 2, 2}, 6, 2},
      {{3, 3, 3 - kTolerance / 2}, 6, 3},
      {{kTolerance, 0, 0}, 7, kTolerance},
      {{kNan, kNan, kNan}, 7, kNan},  // a NaN difference is not equal
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v[1]);
    PlantTransform(kOut, OfKind(5));
    PlantVector(kFactors, c.v);
    ScaleTransform(T(kOut), V3(kFactors));
    const TransformValue t = ReadTransform(kOut);
    EXPECT_EQ(t.kind, c.kind);
    EXPECT_EQ(Bits(t.m[1]), Bits(c.row0y));
    EXPECT_EQ(Bits(t.extra[0]), Bits(c.v[0]));
    if (c.kind == 6) {
      EXPECT_EQ(Bits(t.extra[1]), Bits(c.v[0]));
      EXPECT_EQ(Bits(t.extra[2]), Bits(c.v[0]));
    }
  }
  // On kind 3 with factor 3, (2, 1, 1) gives kind 4 with (6, 3, 3).
  PlantTransform(kOut, MakeTransform(3, {3, 0, 0, 0, 3, 0, 0, 0, 3}, {1, 2, 3}, {3, 3, 3, 1}));
  PlantVector(kFactors, {2, 1, 1});
  ScaleTransform(T(kOut), V3(kFactors));
  EXPECT_TRUE(SameTransform(
      ReadTransform(kOut), MakeTransform(4, {6, 0, 0, 0, 3, 0, 0, 0, 3}, {1, 2, 3}, {6, 3, 3, 1})));
}

TEST_F(ScaleTest, FactorsAreStoredAsGivenAndRatiosRoundedOnce) {
  // -0.0 is not one: kind 1 takes it as its factor.
  PlantTransform(kOut, TransformValue{});
  ScaleTransformUniform(T(kOut), -0.0f);
  EXPECT_EQ(ReadU32(kOut), 3u);
  EXPECT_EQ(ReadU32(kOut + 4), 0x80000000u);
  EXPECT_EQ(ReadU32(kOut + 68), 0x80000000u);
  // Replacing the factor 3 of kind 6: row x (s / 3), the ratio rounded once. With s = 0.9 a
  // product with the reciprocal of 3 would round differently (3 * (0.9 * (1 / 3)) is
  // 0.90000004, 3 * (0.9 / 3) is 0.89999998), in the uniform and in the per-axis form.
  const float s = 0.9f;
  const float ratio = s / 3.0f;
  PlantTransform(kOut, MakeTransform(6, {3, 0, 0, 0, 3, 0, 0, 0, 3}, {0, 0, 0}, {3, 3, 3, 1}));
  SetTransformScaleUniform(T(kOut), s);
  EXPECT_EQ(Bits(ReadFloat(kOut + 4)), Bits(3.0f * ratio));
  EXPECT_EQ(Bits(ReadFloat(kOut + 68)), Bits(s));
  PlantTransform(kOut, MakeTransform(6, {3, 0, 0, 0, 3, 0, 0, 0, 3}, {0, 0, 0}, {3, 3, 3, 1}));
  PlantVector(kFactors, {s, 2, 4});
  kSetTransformScale(T(kOut), V3(kFactors));
  EXPECT_EQ(Bits(ReadFloat(kOut + 4)), Bits(3.0f * ratio));
  EXPECT_EQ(Bits(ReadFloat(kOut + 68)), Bits(s));
}

TEST_F(ScaleTest, InvalidKindsRaiseTheAssertionAndChangeNothing) {
  for (const uint32_t kind : {0u, 9u}) {
    SCOPED_TRACE(kind);
    TransformValue input = OfKind(5);
    input.kind = kind;
    PlantTransform(kOut, input);
    PlantVector(kFactors, {0.5f, 2, 4});
    const int before = TrapLines();
    ScaleTransformUniform(T(kOut), 0.5f);
    ScaleTransform(T(kOut), V3(kFactors));
    SetTransformScaleUniform(T(kOut), 0.5f);
    kSetTransformScale(T(kOut), V3(kFactors));
    SetTransformScaleUniform(T(kOut), 1.0f);  // the scale removal raises it
    EXPECT_EQ(TrapLines() - before, 5);
    EXPECT_TRUE(SameTransform(ReadTransform(kOut), input));
  }
}

}  // namespace
}  // namespace tavo::engine::transform::test
