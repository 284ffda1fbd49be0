// The transform tolerance is the image's float at 0x82009450: every tolerance test of the library
// (uniform scale, kind reduction, kind derivation, unit and equal factors, the series' determinant
// test, the comparison without scale, the angles' pole test) follows the value planted there.
#include <functional>
#include <string>
#include <vector>

#include "engine/transform/transform_ops_api.h"
#include "engine_transform_ops_fixture.h"

namespace tavo::engine::transform::test {
namespace {

class TransformToleranceTest : public TransformOpsTest {
 public:  // for the cases below
  using TransformOpsTest::PlantFloat;
  using TransformOpsTest::PlantTransform;
  using TransformOpsTest::PlantVector;
  using TransformOpsTest::ReadFloat;
  using TransformOpsTest::ReadU32;
  using TransformTest::M4;
  using TransformTest::T;
  using TransformTest::V3;

  // Composes the uniform scales 2 and 0.5625 (product 1.125) with the operation and returns the
  // result's kind.
  uint32_t ComposeScales(void (*compose)(TransformPtr, TransformPtr, TransformPtr)) {
    PlantTransform(kOuter, MakeTransform(3, {2, 0, 0, 0, 2, 0, 0, 0, 2}, {0, 0, 0}, {2, 2, 2, 1}));
    PlantTransform(kInner, MakeTransform(3, {0.5625f, 0, 0, 0, 0.5625f, 0, 0, 0, 0.5625f},
                                         {0, 0, 0}, {0.5625f, 0.5625f, 0.5625f, 1}));
    compose(T(kOut), T(kOuter), T(kInner));
    return ReadU32(kOut);
  }
};

struct ToleranceCase {
  std::string name;
  // Plants its records, runs the operation and reads what the tolerance decides (a kind, a flag).
  std::function<uint32_t(TransformToleranceTest&)> run;
  uint32_t with_wide;   // with a tolerance of 0.25
  uint32_t with_fixed;  // with the fixture's 1e-4
};

// Differences of 0.125 pass a tolerance of 0.25 and fail one of 1e-4.
std::vector<ToleranceCase> Cases() {
  return {
      {"IsUniformScale",
       [](TransformToleranceTest& t) {
         t.PlantVector(kScratch, {2.0f, 2.125f, 1.875f});
         return IsUniformScale(t.V3(kScratch)) ? 1u : 0u;
       },
       1, 0},
      {"DeriveTransformKind of diag(2, 2.125, 1.875)",
       [](TransformToleranceTest& t) {
         t.PlantTransform(kOut, MakeTransform(9, {2, 0, 0, 0, 2.125f, 0, 0, 0, 1.875f}, {0, 0, 0},
                                              {0, 0, 0, 0}));
         DeriveTransformKind(t.T(kOut));
         return t.ReadU32(kOut);
       },
       3, 4},
      {"MultiplyTransforms reduces scale 2 x 0.5625",
       [](TransformToleranceTest& t) { return t.ComposeScales(&MultiplyTransforms); }, 2, 3},
      {"MultiplyTransformsKeepTranslation reduces scale 2 x 0.5625",
       [](TransformToleranceTest& t) {
         return t.ComposeScales(&MultiplyTransformsKeepTranslation);
       },
       2, 3},
      {"ScaleTransformUniform by 1.125 counts as one",
       [](TransformToleranceTest& t) {
         t.PlantTransform(kOut, TransformValue{});
         ScaleTransformUniform(t.T(kOut), 1.125f);
         return t.ReadU32(kOut);
       },
       1, 3},
      {"SetTransformScale with (2, 2.125, 1.875) takes the uniform path",
       [](TransformToleranceTest& t) {
         t.PlantTransform(kOut, TransformValue{});
         t.PlantVector(kScratch, {2.0f, 2.125f, 1.875f});
         SetTransformScale(t.T(kOut), t.V3(kScratch));
         return t.ReadU32(kOut);
       },
       3, 4},
      {"OrthonormalizeMatrixBySeries leaves a determinant of 1.125",
       [](TransformToleranceTest& t) {
         t.PlantTransform(
             kOut, MakeTransform(5, {1.125f, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, kUnitExtra));
         OrthonormalizeMatrixBySeries(t.M4(kOut + 4), t.M4(kOut + 4), 2);
         return t.ReadFloat(kOut + 4) == 1.125f ? 1u : 0u;  // unchanged
       },
       1, 0},
      {"TransformsEqualIgnoringScale compares stripped translations 1 and 1.125",
       [](TransformToleranceTest& t) {
         t.PlantTransform(kOuter,
                          MakeTransform(3, {2, 0, 0, 0, 2, 0, 0, 0, 2}, {1, 0, 0}, {2, 2, 2, 1}));
         t.PlantTransform(
             kInner, MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1.125f, 0, 0}, kUnitExtra));
         return TransformsEqualIgnoringScale(t.T(kOuter), t.T(kInner));
       },
       1, 0},
      {"GetTransformAngles takes the pole case for an X axis (0.125, 0.125, 0.984375)",
       [](TransformToleranceTest& t) {
         // Kind 5 whose X axis is nearly Z: the pole case gives the Y angle a quarter turn (90
         // in the output unit), the other case asin(0.984375) (about 79.8).
         t.PlantTransform(kOut, MakeTransform(5, {0.125f, 0.125f, 0.984375f, 0, 1, 0, -1, 0, 0},
                                              {0, 0, 0}, kUnitExtra));
         GetTransformAngles(vdk::GuestPtr<vdk::be_f32>(kScratch), t.T(kOut));
         return t.ReadFloat(kScratch + 4) > 89.9f ? 1u : 0u;
       },
       1, 0},
  };
}

TEST_F(TransformToleranceTest, EveryToleranceTestReadsTheImageFloat) {
  for (const ToleranceCase& c : Cases()) {
    PlantFloat(kImageTolerance, 0.25f);
    EXPECT_EQ(c.run(*this), c.with_wide) << c.name << " with tolerance 0.25";
    PlantFloat(kImageTolerance, kTolerance);
    EXPECT_EQ(c.run(*this), c.with_fixed) << c.name << " with tolerance 1e-4";
  }
}

TEST_F(TransformToleranceTest, AZeroToleranceFailsEvenEqualValues) {
  PlantFloat(kImageTolerance, 0.0f);
  PlantVector(kScratch, {2.0f, 2.0f, 2.0f});
  EXPECT_FALSE(IsUniformScale(V3(kScratch)));
  PlantTransform(kOut, MakeTransform(9, {2, 0, 0, 0, 2, 0, 0, 0, 2}, {0, 0, 0}, {0, 0, 0, 0}));
  DeriveTransformKind(T(kOut));
  EXPECT_EQ(ReadU32(kOut), 8u);  // not even diagonal: every off-diagonal 0 fails |0| < 0
}

}  // namespace
}  // namespace tavo::engine::transform::test
