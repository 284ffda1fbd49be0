// Composition: every pair of kinds 1 to 8 (result kind, trailing floats, matrix, reduction pass),
// the output aliasing either operand, the reductions and their counters, the rules for rows and
// column 3, invalid kinds, and the matrix and vector products.
#include <string>
#include <vector>

#include "engine_transform_fixture.h"

namespace tavo::engine::transform::test {
namespace {

// Composes pairs of transforms with kMultiplyTransforms and checks the result against a model
// built from a table of kinds and a plain matrix product. The inner transform is applied first and
// the outer second. The table gives the result kind, the source of the trailing floats and whether
// a reduction pass follows, which may lower the kind when the scale turns out uniform or close to
// one. The pass and reduction counters are cumulative, so tests take differences around a call.
// Output may share a record with an operand, so operands are planted again after a call that
// overwrote them.
enum Source { kFromOuter, kFromInner, kProduct };
// A cell whose kind and final differ stands for exactly one reduction with the operands used here.
// Where reduce is false the two are equal, as nothing else lowers the kind.
struct Cell {
  uint32_t kind;   // the table's result kind
  Source extra;    // where the trailing floats come from
  bool reduce;     // the reduction pass runs
  uint32_t final;  // the kind after the reduction pass
};

// The composition table by outer kind 2 to 8 (rows) and inner kind 2 to 8 (columns). Only outer
// 7 with inner 4 reduces with these operands: scale (2, 2, 2) is uniform, so 7 becomes 6.
constexpr Cell kTable[7][7] = {
    {{2, kFromInner, false, 2},
     {3, kFromInner, false, 3},
     {4, kFromInner, false, 4},
     {5, kFromInner, false, 5},
     {6, kFromInner, false, 6},
     {7, kFromInner, false, 7},
     {8, kFromInner, false, 8}},
    {{3, kFromOuter, false, 3},
     {3, kProduct, true, 3},
     {4, kProduct, true, 4},
     {6, kFromOuter, false, 6},
     {6, kProduct, true, 6},
     {7, kProduct, true, 7},
     {8, kFromInner, false, 8}},
    {{4, kFromOuter, false, 4},
     {4, kProduct, true, 4},
     {4, kProduct, true, 4},
     {8, kFromInner, true, 8},
     {8, kFromInner, true, 8},
     {8, kFromInner, true, 8},
     {8, kFromInner, false, 8}},
    {{5, kFromOuter, false, 5},
     {6, kProduct, true, 6},
     {7, kProduct, true, 7},
     {5, kFromOuter, false, 5},
     {6, kProduct, true, 6},
     {7, kProduct, true, 7},
     {8, kFromInner, false, 8}},
    {{6, kFromOuter, false, 6},
     {6, kProduct, true, 6},
     {7, kProduct, true, 7},
     {6, kFromOuter, false, 6},
     {6, kProduct, true, 6},
     {7, kProduct, true, 7},
     {8, kFromInner, false, 8}},
    {{7, kFromOuter, false, 7},
     {7, kProduct, true, 7},
     {7, kProduct, true, 6},
     {8, kFromInner, true, 8},
     {8, kFromInner, true, 8},
     {8, kFromInner, true, 8},
     {8, kFromInner, false, 8}},
    {{8, kFromOuter, false, 8},
     {8, kProduct, true, 8},
     {8, kProduct, true, 8},
     {8, kFromInner, true, 8},
     {8, kFromInner, true, 8},
     {8, kFromInner, true, 8},
     {8, kFromInner, false, 8}},
};

// Models the composition. Kind 1 is handled before the lookup because the table starts at kind 2,
// and outer is tested first, so two identities give a copy of inner.
TransformValue Expected(const TransformValue& outer, const TransformValue& inner) {
  if (outer.kind == 1) return inner;
  if (inner.kind == 1) return outer;
  const Cell& cell = kTable[outer.kind - 2][inner.kind - 2];
  TransformValue r;
  // The model can take the final kind directly, since a reduction changes the kind word and leaves
  // the matrix and trailing floats alone.
  r.kind = cell.final;
  r.m = AffineProduct(outer.m, inner.m);
  switch (cell.extra) {
    case kFromOuter:
      r.extra = outer.extra;
      break;
    case kFromInner:
      r.extra = inner.extra;
      break;
    // The first three floats multiply and the fourth is set to 1, whatever the operands held. This
    // also applies to an outer of kind 8, whose quaternion is multiplied as if it were a scale.
    case kProduct:
      for (int i = 0; i < 3; ++i)
        r.extra[i] = outer.extra[i] * inner.extra[i];
      r.extra[3] = 1.0f;
      break;
  }
  return r;
}

class ComposeTest : public TransformTest {
 protected:
  // Composes into a third record, into outer and into inner; all three must agree.
  void CheckPair(uint32_t outer_kind, uint32_t inner_kind) {
    SCOPED_TRACE("outer kind " + std::to_string(outer_kind) + ", inner kind " +
                 std::to_string(inner_kind));
    const TransformValue outer = TransformOperand(outer_kind);
    const TransformValue inner = TransformOperand(inner_kind);
    const TransformValue expected = Expected(outer, inner);
    const bool composed = outer_kind > 1 && inner_kind > 1;
    // Null when an operand is the identity: the record is copied, so neither a pass nor a
    // reduction is expected.
    const Cell* cell = composed ? &kTable[outer_kind - 2][inner_kind - 2] : nullptr;
    const KindReductionStats before = TransformKindStats();

    PlantTransform(kOuter, outer);
    PlantTransform(kInner, inner);
    // The output is filled with a pattern first, so a field that the call failed to write would
    // show up in the comparison.
    Scribble(kOut);
    kMultiplyTransforms(T(kOut), T(kOuter), T(kInner));
    EXPECT_TRUE(SameTransform(ReadTransform(kOut), expected));
    // Read before the two aliased calls below, so the differences count a single composition.
    const KindReductionStats after = TransformKindStats();
    EXPECT_EQ(after.passes - before.passes, cell != nullptr && cell->reduce ? 1u : 0u);
    EXPECT_EQ(after.reductions - before.reductions,
              cell != nullptr && cell->kind != cell->final ? 1u : 0u);
    // Kept as the reference for the aliased calls, which must match it byte for byte and not
    // merely by value.
    const std::vector<uint8_t> separate = RecordBytes(kOut);

    kMultiplyTransforms(T(kOuter), T(kOuter), T(kInner));
    EXPECT_EQ(RecordBytes(kOuter), separate) << "out is outer";
    // The call above replaced outer with the result, so outer is planted again. Inner was only
    // read and can be used as it is.
    PlantTransform(kOuter, outer);
    kMultiplyTransforms(T(kInner), T(kOuter), T(kInner));
    EXPECT_EQ(RecordBytes(kInner), separate) << "out is inner";
  }
};

TEST_F(ComposeTest, EveryPairOfKindsFollowsTheTable) {
  for (uint32_t outer = 1; outer <= 8; ++outer) {
    for (uint32_t inner = 1; inner <= 8; ++inner)
      CheckPair(outer, inner);
  }
  EXPECT_EQ(TrapLines(), 0);
}

TEST_F(ComposeTest, BothOperandsTheSameRecord) {
  PlantTransform(kOuter, TransformOperand(5));
  // All three arguments are one record, so the operands must be read before they are overwritten.
  // The turn about Z leaves the translation (0, 0, 5) in place, and adding the second one gives
  // (0, 0, 10).
  kMultiplyTransforms(T(kOuter), T(kOuter), T(kOuter));  // 180 degrees about Z
  EXPECT_TRUE(SameTransform(ReadTransform(kOuter), MakeTransform(5, {-1, 0, 0, 0, -1, 0, 0, 0, 1},
                                                                 {0, 0, 10}, kUnitExtra)));
}

TEST_F(ComposeTest, IdentityOperandsCopyTheWholeRecord) {
  // The copy is raw: a signalling NaN and the other operand's unused words come through.
  TransformValue odd = TransformOperand(7);
  // Float arithmetic would turn this signalling NaN into a quiet one, so the byte comparison below
  // proves that the words are copied without being computed on.
  odd.extra[3] = FromBits(0x7F800001);
  odd.m[3] = FromBits(0xFFC00123);
  PlantTransform(kInner, odd);
  PlantTransform(kOuter, TransformValue{});
  kMultiplyTransforms(T(kOut), T(kOuter), T(kInner));
  EXPECT_EQ(RecordBytes(kOut), RecordBytes(kInner));
  kMultiplyTransforms(T(kOut), T(kInner), T(kOuter));
  EXPECT_EQ(RecordBytes(kOut), RecordBytes(kInner));
  // Both the identity: a copy of inner (its matrix need not be the identity).
  TransformValue inner = TransformValue{};
  // Both records are kind 1 but their matrices now differ, which shows which of the two was
  // copied.
  inner.m[12] = 9.0f;
  PlantTransform(kInner, inner);
  kMultiplyTransforms(T(kOut), T(kOuter), T(kInner));
  EXPECT_EQ(RecordBytes(kOut), RecordBytes(kInner));
}

TEST_F(ComposeTest, PartExamples) {
  struct Case {
    const char* name;
    TransformValue outer, inner, expected;
  };
  // The expected values are written out, independent of the table and the model. In the per-axis
  // case the outer scale (1, 2, 3) acts on the columns of the rotation: row 0 (0, 1, 0) becomes
  // (0, 2, 0), while row 1 (-1, 0, 0) stays. Where the uniform scale comes first it acts on the
  // rows, giving (0, 2, 0) and (-2, 0, 0).
  const Case cases[] = {
      {"translations add", MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0}, kUnitExtra),
       MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 2, 0}, kUnitExtra),
       MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 0}, kUnitExtra)},
      {"scale after a translation",
       MakeTransform(3, {2, 0, 0, 0, 2, 0, 0, 0, 2}, {0, 0, 0}, {2, 2, 2, 1}),
       MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0}, kUnitExtra),
       MakeTransform(3, {2, 0, 0, 0, 2, 0, 0, 0, 2}, {2, 0, 0}, {2, 2, 2, 1})},
      {"scales 2 and 0.5 reduce to a translation",
       MakeTransform(3, {2, 0, 0, 0, 2, 0, 0, 0, 2}, {0, 0, 0}, {2, 2, 2, 1}),
       MakeTransform(3, {0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f}, {0, 0, 0}, {0.5f, 0.5f, 0.5f, 1}),
       MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, {1, 1, 1, 1})},
      {"per-axis scale after a rotation is general",
       MakeTransform(4, {1, 0, 0, 0, 2, 0, 0, 0, 3}, {0, 0, 0}, {1, 2, 3, 1}),
       MakeTransform(5, {0, 1, 0, -1, 0, 0, 0, 0, 1}, {0, 0, 0}, kUnitExtra),
       MakeTransform(8, {0, 2, 0, -1, 0, 0, 0, 0, 3}, {0, 0, 0}, kUnitExtra)},
      {"uniform per-axis scale before a rotation reduces to kind 6",
       MakeTransform(5, {0, 1, 0, -1, 0, 0, 0, 0, 1}, {0, 0, 0}, kUnitExtra),
       MakeTransform(4, {2, 0, 0, 0, 2, 0, 0, 0, 2}, {0, 0, 0}, {2, 2, 2, 1}),
       MakeTransform(6, {0, 2, 0, -2, 0, 0, 0, 0, 2}, {0, 0, 0}, {2, 2, 2, 1})},
      {"kind 8 outer multiplies its quaternion like a scale",
       MakeTransform(8, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f}),
       MakeTransform(4, {2, 0, 0, 0, 4, 0, 0, 0, 8}, {0, 0, 0}, {2, 4, 8, 1}),
       MakeTransform(8, {2, 0, 0, 0, 4, 0, 0, 0, 8}, {0, 0, 0}, {1, 2, 4, 1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantTransform(kOuter, c.outer);
    PlantTransform(kInner, c.inner);
    kMultiplyTransforms(T(kOut), T(kOuter), T(kInner));
    EXPECT_TRUE(SameTransform(ReadTransform(kOut), c.expected));
  }
}

// The pass can take two steps in one run: a per-axis scale that is uniform drops 4 to 3 or 7 to 6,
// and a uniform scale near one then drops 3 to 2 or 6 to 5.
TEST_F(ComposeTest, ReductionCountersAndThresholds) {
  struct Case {
    const char* name;
    uint32_t outer_kind, inner_kind;
    std::array<float, 3> outer_scale, inner_scale;
    uint32_t kind;
    uint32_t reductions;
  };
  const float just_below = 1.0f + 0.5f * kTolerance;
  const float at = 1.0f + 1.0009765625f * kTolerance;  // above the tolerance: |s - 1| > tol
  const float nan = std::nanf("");
  // The last two columns are the final kind and the number of steps. Scales (2, 2, 2) and (3, 3,
  // 3) give 6 on each axis, so kind 4 becomes 3 and stops there. For 5 with 7, (1, 1, just_below)
  // is uniform and near one, so 7 becomes 6 and then 5, two steps.
  const Case cases[] = {
      {"uniform scale near one", 3, 3, {2, 2, 2}, {0.5f * just_below, 0.5f, 0.5f}, 2, 1},
      {"uniform scale just too far from one", 3, 3, {1, 1, 1}, {at, at, at}, 3, 0},
      {"uniform per-axis scale, then near one", 4, 4, {1, 1, 1}, {1, 1, 1}, 2, 2},
      {"per-axis scale that is uniform, not one", 4, 3, {2, 2, 2}, {3, 3, 3}, 3, 1},
      {"NaN scale never reduces", 3, 3, {nan, 1, 1}, {1, 1, 1}, 3, 0},
      {"rotation with unit scale", 6, 6, {1, 1, 1}, {1, 1, 1}, 5, 1},
      {"rotation with a uniform per-axis scale near one",
       5,
       7,
       {1, 1, 1},
       {1, 1, just_below},
       5,
       2},
      {"rotation with a per-axis scale", 5, 7, {1, 1, 1}, {1, 2, 1}, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the scale both on the diagonal and in the trailing floats, so the two agree. The
    // rotation kinds get no turn, which keeps the scale the one thing under test.
    auto scaled = [](uint32_t kind, std::array<float, 3> s) {
      return MakeTransform(kind, {s[0], 0, 0, 0, s[1], 0, 0, 0, s[2]}, {0, 0, 0},
                           {s[0], s[1], s[2], 1});
    };
    PlantTransform(kOuter, scaled(c.outer_kind, c.outer_scale));
    PlantTransform(kInner, scaled(c.inner_kind, c.inner_scale));
    const KindReductionStats before = TransformKindStats();
    kMultiplyTransforms(T(kOut), T(kOuter), T(kInner));
    const KindReductionStats after = TransformKindStats();
    EXPECT_EQ(ReadU32(kOut), c.kind);
    EXPECT_EQ(after.reductions - before.reductions, c.reductions);
    // One pass is counted for each composition here, whether it took zero, one or two steps.
    EXPECT_EQ(after.passes - before.passes, 1u);
    // The reduction changes the kind word only: the trailing floats keep the products.
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(Bits(ReadFloat(kOut + 68 + 4 * i)), Bits(c.outer_scale[i] * c.inner_scale[i]));
  }
}

TEST_F(ComposeTest, TranslationRuleKeepsOuterRowsWhileTheProductZeroesColumnThree) {
  TransformValue outer = TransformOperand(5);
  // Element 3 at byte 4 + 12 shows which path ran: copied rows keep the 7, while the full product
  // writes 0 there and 1 in element 15.
  outer.m[3] = 7.0f;  // column 3 of row 0, not a well-formed value
  PlantTransform(kOuter, outer);
  PlantTransform(kInner, TransformOperand(2));
  kMultiplyTransforms(T(kOut), T(kOuter), T(kInner));  // rule T: rows 0 to 2 copied
  EXPECT_EQ(ReadFloat(kOut + 4 + 12), 7.0f);
  PlantTransform(kInner, TransformOperand(5));
  kMultiplyTransforms(T(kOut), T(kOuter), T(kInner));  // rule P
  EXPECT_EQ(ReadFloat(kOut + 4 + 12), 0.0f);
  EXPECT_EQ(ReadFloat(kOut + 4 + 60), 1.0f);
}

// An invalid kind on either side raises the assertion once, and the output record is not touched.
TEST_F(ComposeTest, InvalidKindsRaiseTheAssertionAndLeaveOutAlone) {
  struct Case {
    uint32_t outer_kind, inner_kind;
    int traps;
  };
  // The bad values lie on both sides of the range 1 to 8, including the largest 32-bit value. Each
  // outer kind paired with a bad inner is one other than 2, which has its own check at the end.
  const Case cases[] = {{9, 5, 1}, {0, 5, 1}, {5, 9, 1}, {3, 0, 1}, {8, 0xFFFFFFFF, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.outer_kind) + " x " + std::to_string(c.inner_kind));
    TransformValue outer = TransformOperand(5), inner = TransformOperand(5);
    outer.kind = c.outer_kind;
    inner.kind = c.inner_kind;
    PlantTransform(kOuter, outer);
    PlantTransform(kInner, inner);
    Scribble(kOut);
    const int before = TrapLines();
    kMultiplyTransforms(T(kOut), T(kOuter), T(kInner));
    EXPECT_EQ(TrapLines() - before, c.traps);
    // The record is 84 bytes: 4 for the kind, 64 for the matrix and 16 for the trailing floats.
    // All must still hold the fill pattern.
    EXPECT_EQ(RecordBytes(kOut), std::vector<uint8_t>(84, 0xA5));
  }
  // An outer of kind 2 does not look at the inner's kind: the result takes it.
  TransformValue inner = TransformOperand(5);
  inner.kind = 9;
  PlantTransform(kOuter, TransformOperand(2));
  PlantTransform(kInner, inner);
  const int before = TrapLines();
  kMultiplyTransforms(T(kOut), T(kOuter), T(kInner));
  EXPECT_EQ(TrapLines(), before);
  EXPECT_EQ(ReadU32(kOut), 9u);
  EXPECT_EQ(ReadFloat(kOut + 4 + 48), 1.0f);  // translation (0, 0, 5) + (1, 2, 3)
  EXPECT_EQ(ReadFloat(kOut + 4 + 56), 8.0f);
}

TEST_F(ComposeTest, MatrixProductAliasingAndColumnThree) {
  // b applied first: out = b x a. Column 3 of the inputs is not read.
  const float a[16] = {0, 1, 0, 9, -1, 0, 0, 9, 0, 0, 1, 9, 1, 2, 3, 9};
  const float b[16] = {2, 0, 0, 5, 0, 3, 0, 5, 0, 0, 4, 5, 1, 1, 1, 5};
  // Row 0 of b, (2, 0, 0), picks twice row 0 of a: (0, 2, 0). Row 3 sums rows 0 to 2 of a, (-1, 1,
  // 1), and adds the translation (1, 2, 3), giving (0, 3, 4). Column 3 is written as 0, 0, 0, 1
  // although the inputs hold 9 and 5.
  const float expected[16] = {0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 4, 0, 0, 3, 4, 1};
  for (int alias = 0; alias < 3; ++alias) {
    SCOPED_TRACE(alias);
    // Both inputs are planted in each round because the aliased rounds overwrite one of them.
    PlantFloats(kOuter, a, 16);
    PlantFloats(kInner, b, 16);
    const uint32_t out = alias == 0 ? kOut : alias == 1 ? kOuter : kInner;
    MultiplyMatrices(M4(out), M4(kOuter), M4(kInner));
    float actual[16];
    for (int i = 0; i < 16; ++i)
      actual[i] = ReadFloat(out + 4 * i);
    EXPECT_TRUE(SameFloats(actual, expected, 16));
  }
  PlantFloats(kOuter, a, 16);
  PlantFloats(kInner, b, 16);
  // This variant is called with a separate output alone, and must give the same product as the one
  // that allows aliasing.
  MultiplyMatricesNoAlias(M4(kOut), M4(kOuter), M4(kInner));
  float actual[16];
  for (int i = 0; i < 16; ++i)
    actual[i] = ReadFloat(kOut + 4 * i);
  EXPECT_TRUE(SameFloats(actual, expected, 16));
}

TEST_F(ComposeTest, FourVectorUsesAllRowsAndColumns) {
  const float m[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  PlantFloats(kScratch, m, 16);
  const float v[4] = {1, 0, -1, 2};
  const float expected[4] = {18, 20, 22, 24};  // row 0 - row 2 + 2 row 3
  // The second round writes over the input vector itself, so the input is planted again at the
  // start of each round.
  for (const uint32_t out : {kOut, kSecond}) {
    PlantFloats(kSecond, v, 4);
    TransformVector4(V4(out), M4(kScratch), V4(kSecond));
    const float actual[4] = {ReadFloat(out), ReadFloat(out + 4), ReadFloat(out + 8),
                             ReadFloat(out + 12)};
    EXPECT_TRUE(SameFloats(actual, expected, 4));
  }
  PlantFloats(kSecond, v, 4);
  TransformVector4NoAlias(V4(kOut), M4(kScratch), V4(kSecond));
  // The fourth component depends on column 3, which the affine product ignores: 4 - 12 + 2 * 16 =
  // 24.
  EXPECT_EQ(ReadFloat(kOut + 12), 24.0f);
}

TEST_F(ComposeTest, UniformScaleIsStrictAndFailsOnNaN) {
  struct Case {
    std::array<float, 3> s;
    bool uniform;
  };
  const float nan = std::nanf("");
  // The boundary cases start from 0 because the difference is then exactly the tolerance, with no
  // rounding. Three identical NaNs still fail, since a NaN difference is never less than the
  // tolerance, while zeros of either sign count as equal.
  const Case cases[] = {
      {{2, 2, 2}, true},
      {{2, 2 + 0.5f * kTolerance, 2 - 0.5f * kTolerance}, true},
      {{0, kTolerance, 0}, false},  // exactly the tolerance apart: not less
      {{0, 0, -kTolerance}, false},
      {{1, 2, 1}, false},
      {{nan, nan, nan}, false},
      {{1, 1, nan}, false},
      {{-0.0f, 0.0f, 0.0f}, true},
  };
  for (const Case& c : cases) {
    PlantVector(kScratch, c.s);
    // The cases have no names, so a failure prints the three scale values instead.
    EXPECT_EQ(IsUniformScale(V3(kScratch)), c.uniform) << c.s[0] << " " << c.s[1] << " " << c.s[2];
  }
}

}  // namespace
}  // namespace tavo::engine::transform::test
