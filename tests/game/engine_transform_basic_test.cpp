// The identity, points and directions through each kind (one at a time and as arrays, in place
// and not), moving a transform, invalid kinds and the module number.
#include <string>
#include <vector>

#include "engine_transform_fixture.h"
#include "script/errors/errors_api.h"

namespace tavo::engine::transform::test {
namespace {

constexpr std::array<float, 4> kOnes{1, 1, 1, 1};
constexpr uint32_t kPoint = 0x82A00500;
constexpr uint32_t kResult = 0x82A00600;

using BasicTest = TransformTest;

TEST_F(BasicTest, IdentityOverwritesEveryField) {
  Scribble(kOut, 0xFF);
  kSetTransformIdentity(T(kOut));
  EXPECT_TRUE(SameTransform(ReadTransform(kOut), TransformValue{}));
  // The values come from the image's constants (a planted 1.0 and 0.0), as raw words.
  PlantU32(kImageOne, 0x3F800001);
  PlantU32(kImageZero, 0x80000000);
  kSetTransformIdentity(T(kOut));
  EXPECT_EQ(ReadU32(kOut + 4), 0x3F800001u);
  EXPECT_EQ(ReadU32(kOut + 8), 0x80000000u);
  EXPECT_EQ(ReadU32(kOut + 68 + 12), 0x3F800001u);
}

struct PointCase {
  const char* name;
  TransformValue t;
  std::array<float, 3> in;
  std::array<float, 3> point;      // TransformPoint
  std::array<float, 3> direction;  // TransformDirection
  std::array<float, 3> rotated;    // RotateDirection
};

std::vector<PointCase> PointCases() {
  return {
      {"identity", TransformValue{}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
      {"translation",
       MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 3}, kOnes),
       {0, 0, 0},
       {1, 2, 3},
       {0, 0, 0},
       {0, 0, 0}},
      {"uniform scale",
       MakeTransform(3, {2, 0, 0, 0, 2, 0, 0, 0, 2}, {1, 0, 0}, {2, 2, 2, 1}),
       {1, 1, 1},
       {3, 2, 2},
       {2, 2, 2},
       {1, 1, 1}},
      {"per-axis scale",
       MakeTransform(4, {1, 0, 0, 0, 2, 0, 0, 0, 4}, {0, 1, 0}, {1, 2, 4, 1}),
       {1, 1, 1},
       {1, 3, 4},
       {1, 2, 4},
       {1, 1, 1}},
      {"rotation",
       MakeTransform(5, {0, 1, 0, -1, 0, 0, 0, 0, 1}, {0, 0, 5}, kOnes),
       {1, 2, 3},
       {-2, 1, 8},
       {-2, 1, 3},
       {-2, 1, 3}},
      {"rotation with scale 2",
       MakeTransform(6, {2, 0, 0, 0, 2, 0, 0, 0, 2}, {0, 0, 0}, {2, 2, 2, 1}),
       {1, 2, 3},
       {2, 4, 6},
       {2, 4, 6},
       {1, 2, 3}},
      {"rotation with per-axis scale",
       MakeTransform(7, {0, 2, 0, -1, 0, 0, 0, 0, 0.5f}, {0, 3, 0}, {2, 1, 0.5f, 1}),
       {1, 2, 4},
       {-2, 5, 2},
       {-2, 2, 2},
       {-2, 1, 4}},
      // The rotation of kind 8 comes from its quaternion, whatever the matrix holds: (0, 0, 2, 0)
      // is a half turn about Z once normalised.
      {"general",
       MakeTransform(8, {1, 1, 0, 0, 1, 0, 0, 0, 2}, {2, 0, 0}, {0, 0, 2, 0}),
       {1, 0, 0},
       {3, 1, 0},
       {1, 1, 0},
       {-1, 0, 0}},
  };
}

TEST_F(BasicTest, PointsAndDirectionsByKind) {
  for (const PointCase& c : PointCases()) {
    SCOPED_TRACE(c.name);
    PlantTransform(kOut, c.t);
    PlantVector(kPoint, c.in);
    kTransformPoint(V3(kResult), T(kOut), V3(kPoint));
    EXPECT_EQ(ReadVector(kResult), c.point);
    kTransformDirection(V3(kResult), T(kOut), V3(kPoint));
    EXPECT_EQ(ReadVector(kResult), c.direction);
    kRotateDirection(V3(kResult), T(kOut), V3(kPoint));
    EXPECT_EQ(ReadVector(kResult), c.rotated);
    // In place: the same results.
    kTransformPoint(V3(kPoint), T(kOut), V3(kPoint));
    EXPECT_EQ(ReadVector(kPoint), c.point);
    PlantVector(kPoint, c.in);
    kTransformDirection(V3(kPoint), T(kOut), V3(kPoint));
    EXPECT_EQ(ReadVector(kPoint), c.direction);
    PlantVector(kPoint, c.in);
    kRotateDirection(V3(kPoint), T(kOut), V3(kPoint));
    EXPECT_EQ(ReadVector(kPoint), c.rotated);
    EXPECT_EQ(ReadTransform(kOut).kind, c.t.kind);  // the transform is only read
  }
  EXPECT_EQ(TrapLines(), 0);
}

TEST_F(BasicTest, ScaleKindsRoundTheProductBeforeTheTranslation) {
  // s * p + t rounds twice, the product first; a fused form would give 3 * 2^-23 here.
  const float p = 1.0f + 0x1p-23f;
  const float t = -3.0f;
  PlantTransform(kOut, MakeTransform(3, {3, 0, 0, 0, 3, 0, 0, 0, 3}, {t, t, t}, {3, 3, 3, 1}));
  PlantVector(kPoint, {p, p, p});
  kTransformPoint(V3(kResult), T(kOut), V3(kPoint));
  // Product 3 + 3 * 2^-23 rounds to 3 + 2^-21 (ulp 2^-22 near 3; 3 * 2^-23 = 1.5 ulp, tie to
  // even), minus 3 gives 2^-21 exactly; the exact value would be 3 * 2^-23.
  EXPECT_EQ(ReadVector(kResult), (std::array<float, 3>{0x1p-21f, 0x1p-21f, 0x1p-21f}));
}

TEST_F(BasicTest, PointArrays) {
  for (const PointCase& c : PointCases()) {
    SCOPED_TRACE(c.name);
    PlantTransform(kOut, c.t);
    // The case's input, the origin (which lands on the translation) and the input again.
    const std::array<float, 3> inputs[3] = {c.in, {0, 0, 0}, c.in};
    const std::array<float, 3> origin{c.t.m[12], c.t.m[13], c.t.m[14]};
    const std::array<float, 3> expected[3] = {c.point, c.t.kind == 1 ? inputs[1] : origin, c.point};
    for (int i = 0; i < 3; ++i)
      PlantVector(kPoint + 12 * i, inputs[i]);
    TransformPoints(V3(kResult), T(kOut), V3(kPoint), 3);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(ReadVector(kResult + 12 * i), expected[i]) << "point " << i;
    TransformPoints(V3(kPoint), T(kOut), V3(kPoint), 3);  // in place
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(ReadVector(kPoint + 12 * i), expected[i]) << "point " << i;
  }
}

TEST_F(BasicTest, PointArrayCountsAndTheIdentityInPlace) {
  PlantTransform(kOut, MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 3}, kOnes));
  PlantVector(kPoint, {1, 1, 1});
  PlantVector(kResult, {7, 7, 7});
  TransformPoints(V3(kResult), T(kOut), V3(kPoint), 0);
  EXPECT_EQ(ReadVector(kResult), (std::array<float, 3>{7, 7, 7}));
  // The identity copies element by element, and writes nothing when the arrays are one.
  PlantTransform(kOut, TransformValue{});
  PlantU32(kPoint, 0x7F800001);  // a signalling NaN survives the copy
  TransformPoints(V3(kResult), T(kOut), V3(kPoint), 1);
  EXPECT_EQ(ReadU32(kResult), 0x7F800001u);
  EXPECT_EQ(ReadFloat(kResult + 12), 0.0f);  // the second element was not part of the count
}

TEST_F(BasicTest, InvalidKindsRaiseTheAssertionAndWriteNothing) {
  for (const uint32_t kind : {0u, 9u, 0x80000001u}) {
    SCOPED_TRACE(kind);
    TransformValue t = MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 3}, kOnes);
    t.kind = kind;
    PlantTransform(kOut, t);
    PlantVector(kPoint, {1, 1, 1});
    PlantVector(kResult, {7, 7, 7});
    const int before = TrapLines();
    kTransformPoint(V3(kResult), T(kOut), V3(kPoint));
    kTransformDirection(V3(kResult), T(kOut), V3(kPoint));
    kRotateDirection(V3(kResult), T(kOut), V3(kPoint));
    TransformPoints(V3(kResult), T(kOut), V3(kPoint), 1);
    kTranslateTransform(T(kOut), V3(kPoint));
    EXPECT_EQ(TrapLines() - before, 5);
    EXPECT_EQ(ReadVector(kResult), (std::array<float, 3>{7, 7, 7}));
    EXPECT_TRUE(SameTransform(ReadTransform(kOut), t));
  }
}

TEST_F(BasicTest, DirectionByMatrixInPlace) {
  const float m[16] = {0, 1, 0, 5, -1, 0, 0, 5, 0, 0, 2, 5, 9, 9, 9, 9};
  PlantFloats(kScratch, m, 16);
  PlantVector(kPoint, {1, 2, 3});
  TransformDirectionByMatrix(V3(kResult), M4(kScratch), V3(kPoint));
  EXPECT_EQ(ReadVector(kResult), (std::array<float, 3>{-2, 1, 6}));
  TransformDirectionByMatrix(V3(kPoint), M4(kScratch), V3(kPoint));
  EXPECT_EQ(ReadVector(kPoint), (std::array<float, 3>{-2, 1, 6}));
}

TEST_F(BasicTest, TranslateTransform) {
  PlantTransform(kOut, TransformValue{});
  PlantVector(kPoint, {1, 0, 0});
  kTranslateTransform(T(kOut), V3(kPoint));
  kTranslateTransform(T(kOut), V3(kPoint));
  EXPECT_TRUE(SameTransform(ReadTransform(kOut),
                            MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {2, 0, 0}, kOnes)));
  // The identity takes the offset's raw words and m33 = 1.0; the rest stays as it was.
  TransformValue odd;
  odd.m[1] = 5.0f;
  odd.m[15] = 3.0f;
  odd.extra = {4, 4, 4, 4};
  PlantTransform(kOut, odd);
  PlantU32(kPoint, 0x7F800001);
  kTranslateTransform(T(kOut), V3(kPoint));
  EXPECT_EQ(ReadU32(kOut), 2u);
  EXPECT_EQ(ReadU32(kOut + 4 + 48), 0x7F800001u);
  EXPECT_EQ(ReadFloat(kOut + 4 + 60), 1.0f);
  EXPECT_EQ(ReadFloat(kOut + 4 + 4), 5.0f);
  EXPECT_EQ(ReadFloat(kOut + 68), 4.0f);
  // Other kinds add the offset in the parent space and keep their kind.
  PlantTransform(kOut,
                 MakeTransform(7, {0, 2, 0, -1, 0, 0, 0, 0, 0.5f}, {0, 3, 0}, {2, 1, 0.5f, 1}));
  PlantVector(kPoint, {1, 2, 3});
  kTranslateTransform(T(kOut), V3(kPoint));
  EXPECT_TRUE(SameTransform(ReadTransform(kOut), MakeTransform(7, {0, 2, 0, -1, 0, 0, 0, 0, 0.5f},
                                                               {1, 5, 3}, {2, 1, 0.5f, 1})));
}

TEST_F(BasicTest, ModuleNumberIsAssignedOnce) {
  script::errors::kInitErrorRecords();  // an earlier module takes number 0
  kRegisterTransformModule();
  EXPECT_EQ(ReadU8(kModuleByte), 1);
  script::errors::kInitErrorRecords();
  kRegisterTransformModule();
  EXPECT_EQ(ReadU8(kModuleByte), 1);
}

}  // namespace
}  // namespace tavo::engine::transform::test
