// Kind derivation from a matrix: each kind it can find, the snapping of a near-identity rotation
// part, the tolerance thresholds (strict, NaN failing, -0.0 counting as zero) and the trailing
// floats left by each path.
#include <string>
#include <vector>

#include "engine_transform_fixture.h"

namespace tavo::engine::transform::test {
namespace {

constexpr float kSeven = 7.0f;  // trailing floats a path leaves alone keep it
constexpr std::array<float, 4> kUntouched{kSeven, kSeven, kSeven, kSeven};
constexpr std::array<float, 4> kOnes{1, 1, 1, 1};
constexpr float kHalfTol = 0.5f * kTolerance;
constexpr float kMinusZero = -0.0f;

struct Case {
  const char* name;
  std::array<float, 9> rows;
  std::array<float, 3> t;
  uint32_t kind;
  std::array<float, 4> extra;
  bool snapped;  // rows 0 to 2 replaced by the exact identity
};

std::vector<Case> Cases() {
  const float nan = std::nanf("");
  const float over = 1.0009765625f * kTolerance;  // just above the tolerance
  std::vector<Case> cases = {
      {"identity at the origin", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, 1, kOnes, true},
      {"identity at -0.0",
       {1, 0, 0, 0, 1, 0, 0, 0, 1},
       {kMinusZero, kMinusZero, kMinusZero},
       1,
       kOnes,
       true},
      {"identity moved", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 1}, 2, kUntouched, true},
      {"a tiny translation is not zero",
       {1, 0, 0, 0, 1, 0, 0, 0, 1},
       {0, 1e-30f, 0},
       2,
       kUntouched,
       true},
      {"near identity snapped",
       {1 + kHalfTol, kHalfTol, -kHalfTol, kMinusZero, 1 - kHalfTol, kHalfTol, kHalfTol, 0,
        1 + kHalfTol},
       {5, 0, 0},
       2,
       kUntouched,
       true},
      {"an off-diagonal element at the tolerance is not diagonal",
       {1, kTolerance, 0, 0, 1, 0, 0, 0, 1},
       {0, 0, 0},
       5,  // its largest squared row length is within the tolerance of 1
       kOnes,
       false},
      {"unit test fails just past the tolerance",
       {1 + over, 0, 0, 0, 1, 0, 0, 0, 1},
       {0, 0, 0},
       4,
       {1 + over, 1, 1, 1},
       false},
      {"uniform scale", {2, 0, 0, 0, 2, 0, 0, 0, 2}, {0, 0, 0}, 3, {2, 2, 2, 1}, false},
      {"per-axis scale", {1, 0, 0, 0, 2, 0, 0, 0, 3}, {0, 0, 0}, 4, {1, 2, 3, 1}, false},
      {"mirror", {-1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, 4, {-1, 1, 1, 1}, false},
      {"mirror with scale", {-2, 0, 0, 0, 2, 0, 0, 0, 2}, {0, 0, 0}, 4, {-2, 2, 2, 1}, false},
      {"half turn", {-1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 0, 0}, 5, kOnes, false},
      {"half turn with scale", {-2, 0, 0, 0, -2, 0, 0, 0, 2}, {0, 0, 0}, 6, {2, 2, 2, 1}, false},
      {"diagonal NaN", {nan, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, 4, {nan, 1, 1, 1}, false},
      {"quarter turn", {0, 1, 0, -1, 0, 0, 0, 0, 1}, {0, 0, 0}, 5, kOnes, false},
      {"quarter turn doubled", {0, 2, 0, -2, 0, 0, 0, 0, 2}, {0, 0, 0}, 6, {2, 2, 2, 1}, false},
      {"quarter turn, rows scaled 1, 2, 3",
       {0, 1, 0, -2, 0, 0, 0, 0, 3},
       {0, 0, 0},
       7,
       {1, 2, 3, 1},
       false},
      {"not orthogonal", {1, 0, 0, 1, 1, 0, 0, 0, 3}, {0, 0, 0}, 8, {1, 2, 9, 1}, false},
      {"largest squared length one, other rows short and skew",
       {0, 1, 0, 0.5f, 0.5f, 0, 0, 0, 0.5f},
       {0, 0, 0},
       5,
       kOnes,
       false},
      {"off-diagonal NaN", {1, nan, 0, 0, 2, 0, 0, 0, 2}, {0, 0, 0}, 8, {nan, 4, 4, 1}, false},
      {"orthogonal within the tolerance",
       {0, 2, 0, -2, 0.25f * kTolerance, 0, 0, 0, 2},
       {0, 0, 0},
       6,
       {2, 2, 2, 1},
       false},
      {"rows just too far from orthogonal",
       {0, 2, 0, -2, over, 0, 0, 0, 2},
       {0, 0, 0},
       8,
       {4, 4, 4, 1},
       false},
  };
  // Each off-diagonal element alone makes the 3x3 part not diagonal: 0.5 on the unit diagonal
  // gives its row the squared length 1.25 and that row and another the dot product 0.5 (kind 8).
  static const char* const kElementNames[] = {"m01", "m02", "m10", "m12", "m20", "m21"};
  const int elements[][2] = {{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}};
  for (int e = 0; e < 6; ++e) {
    const int row = elements[e][0], column = elements[e][1];
    Case c{kElementNames[e], {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, 8, {1, 1, 1, 1}, false};
    c.rows[static_cast<size_t>(3 * row + column)] = 0.5f;
    c.extra[static_cast<size_t>(row)] = 1.25f;
    cases.push_back(c);
  }
  return cases;
}

using KindTest = TransformTest;

TEST_F(KindTest, DeriveFromMatrix) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    TransformValue t = MakeTransform(0, c.rows, c.t, kUntouched);
    PlantTransform(kOut, t);
    DeriveTransformKind(T(kOut));
    TransformValue expected = t;
    expected.kind = c.kind;
    expected.extra = c.extra;
    if (c.snapped) {
      expected.m = TransformValue{}.m;  // kind 1 is the whole identity, translation included
      for (int i = 0; i < 3 && c.kind == 2; ++i)
        expected.m[12 + i] = c.t[i];
    }
    const TransformValue actual = ReadTransform(kOut);
    EXPECT_EQ(actual.kind, expected.kind);
    EXPECT_TRUE(SameFloats(actual.m.data(), expected.m.data(), 16));
    for (int i = 0; i < 4; ++i) {
      if (std::isnan(expected.extra[i])) {
        EXPECT_TRUE(std::isnan(actual.extra[i])) << i;
      } else {
        EXPECT_EQ(actual.extra[i], expected.extra[i]) << i;
      }
    }
  }
  EXPECT_EQ(TrapLines(), 0);
}

TEST_F(KindTest, ScaleCopiesTheElementsRawWords) {
  // A uniform diagonal's element goes to the trailing floats as its word.
  PlantTransform(kOut, MakeTransform(0, {2, 0, 0, 0, 2, 0, 0, 0, 2}, {0, 0, 0}, kUntouched));
  PlantU32(kOut + 4, 0x40000000);
  DeriveTransformKind(T(kOut));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(ReadU32(kOut + 68 + 4 * i), 0x40000000u);
  // A NaN on the diagonal keeps its payload in the per-axis scale.
  PlantTransform(kOut, MakeTransform(0, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, kUntouched));
  PlantU32(kOut + 4, 0x7FC00123);
  DeriveTransformKind(T(kOut));
  EXPECT_EQ(ReadU32(kOut), 4u);
  EXPECT_EQ(ReadU32(kOut + 68), 0x7FC00123u);
}

TEST_F(KindTest, SetFromThreeRowsAndATranslation) {
  constexpr uint32_t kRows = 0x82A00500;
  constexpr uint32_t kTranslation = 0x82A00600;
  const float rows[9] = {0, 2, 0, -2, 0, 0, 0, 0, 2};
  PlantFloats(kRows, rows, 9);
  PlantVector(kTranslation, {1, 2, 3});
  Scribble(kOut);
  SetTransformFromMatrix3(T(kOut), vdk::GuestPtr<Matrix3>(kRows), V3(kTranslation));
  EXPECT_TRUE(SameTransform(ReadTransform(kOut), MakeTransform(6, {0, 2, 0, -2, 0, 0, 0, 0, 2},
                                                               {1, 2, 3}, {2, 2, 2, 1})));
  // The rows are copied as words (a signalling NaN survives) and column 3 becomes 0.0.
  PlantU32(kRows, 0x7F800001);
  SetTransformFromMatrix3(T(kOut), vdk::GuestPtr<Matrix3>(kRows), V3(kTranslation));
  EXPECT_EQ(ReadU32(kOut + 4), 0x7F800001u);
  EXPECT_EQ(ReadU32(kOut + 4 + 12), 0u);
  EXPECT_EQ(ReadU32(kOut), 8u);
}

}  // namespace
}  // namespace tavo::engine::transform::test
