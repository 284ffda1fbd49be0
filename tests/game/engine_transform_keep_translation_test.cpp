// The composition that keeps the inner translation (its table, reductions, counters and the
// assertion cases), replacing the rotation of a transform, the quaternion rotation matrix, the
// raw matrix copy and the removal of the scale.
#include <string>
#include <vector>

#include "engine_transform_fixture.h"

namespace tavo::engine::transform::test {
namespace {

constexpr std::array<float, 9> kQuarterTurnZ{0, 1, 0, -1, 0, 0, 0, 0, 1};

// ---- Composition keeping the inner translation -----------------------------------------------

enum Source { kFromOuter, kFromInner, kProduct, kAllOnes };
struct Cell {
  uint32_t kind;
  Source extra;
  bool reduce;
};
constexpr Source O = kFromOuter, I = kFromInner, X = kProduct, U = kAllOnes;

// By outer kind 3 to 8 (rows) and inner kind 2 to 8 (columns).
constexpr Cell kTable[6][7] = {
    {{3, O, false},
     {3, X, true},
     {4, X, true},
     {6, O, false},
     {6, X, true},
     {7, X, true},
     {8, U, true}},
    {{4, O, false},
     {4, X, true},
     {4, X, true},
     {8, I, true},
     {8, I, true},
     {8, I, true},
     {8, I, true}},
    {{5, O, false},
     {6, X, true},
     {7, X, true},
     {5, U, false},
     {6, X, true},
     {7, X, true},
     {8, I, false}},
    {{6, O, false},
     {6, X, true},
     {7, X, true},
     {6, O, false},
     {6, X, true},
     {7, X, true},
     {8, I, false}},
    {{7, O, false},
     {7, X, true},
     {7, X, true},
     {8, I, true},
     {8, I, true},
     {8, I, true},
     {8, I, true}},
    {{8, O, false},
     {8, X, true},
     {8, X, true},
     {8, I, true},
     {8, I, true},
     {8, I, true},
     {8, I, true}},
};

class KeepTranslationTest : public TransformTest {};

TEST_F(KeepTranslationTest, EveryPairOfKinds) {
  for (uint32_t outer_kind = 1; outer_kind <= 8; ++outer_kind) {
    for (uint32_t inner_kind = 1; inner_kind <= 8; ++inner_kind) {
      SCOPED_TRACE(std::to_string(outer_kind) + " x " + std::to_string(inner_kind));
      const TransformValue outer = TransformOperand(outer_kind);
      const TransformValue inner = TransformOperand(inner_kind);
      TransformValue expected;
      const Cell* cell = nullptr;
      if (outer_kind <= 2) {
        expected = inner;
      } else if (inner_kind == 1) {
        expected = outer;
      } else {
        cell = &kTable[outer_kind - 3][inner_kind - 2];
        // With these operands only outer 7 over inner 4 reduces: scale (2, 2, 2) is uniform.
        expected.kind = outer_kind == 7 && inner_kind == 4 ? 6 : cell->kind;
        expected.m = AffineProduct(outer.m, inner.m);
        for (int i = 12; i < 16; ++i)
          expected.m[i] = inner.m[i];
        switch (cell->extra) {
          case kFromOuter:
            expected.extra = outer.extra;
            break;
          case kFromInner:
            expected.extra = inner.extra;
            break;
          case kProduct:
            for (int i = 0; i < 3; ++i)
              expected.extra[i] = outer.extra[i] * inner.extra[i];
            expected.extra[3] = 1.0f;
            break;
          case kAllOnes:
            expected.extra = kUnitExtra;
            break;
        }
      }
      const KindReductionStats composition = TransformKindStats();
      const KindReductionStats before = KeepTranslationKindStats();
      const int traps = TrapLines();
      PlantTransform(kOuter, outer);
      PlantTransform(kInner, inner);
      kMultiplyTransformsKeepTranslation(T(kOut), T(kOuter), T(kInner));
      EXPECT_TRUE(SameTransform(ReadTransform(kOut), expected));
      const KindReductionStats after = KeepTranslationKindStats();
      EXPECT_EQ(after.passes - before.passes, cell != nullptr && cell->reduce ? 1u : 0u);
      EXPECT_EQ(after.reductions - before.reductions,
                cell != nullptr && expected.kind != cell->kind ? 1u : 0u);
      EXPECT_EQ(TransformKindStats().passes, composition.passes);
      // An outer uniform scale over a general inner is the one pair that asserts.
      EXPECT_EQ(TrapLines() - traps, outer_kind == 3 && inner_kind == 8 ? 1 : 0);
      // The output aliasing either operand gives the same record.
      const std::vector<uint8_t> separate = RecordBytes(kOut);
      kMultiplyTransformsKeepTranslation(T(kInner), T(kOuter), T(kInner));
      EXPECT_EQ(RecordBytes(kInner), separate) << "out is inner";
      PlantTransform(kInner, inner);
      kMultiplyTransformsKeepTranslation(T(kOuter), T(kOuter), T(kInner));
      EXPECT_EQ(RecordBytes(kOuter), separate) << "out is outer";
    }
  }
}

TEST_F(KeepTranslationTest, PartExamples) {
  // A rotation with translation (5, 0, 0) over a translation: the outer rows, inner translation.
  PlantTransform(kOuter, MakeTransform(5, kQuarterTurnZ, {5, 0, 0}, kUnitExtra));
  PlantTransform(kInner, MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 3}, kUnitExtra));
  kMultiplyTransformsKeepTranslation(T(kOut), T(kOuter), T(kInner));
  EXPECT_TRUE(
      SameTransform(ReadTransform(kOut), MakeTransform(5, kQuarterTurnZ, {1, 2, 3}, kUnitExtra)));
  // Scale 2 over scale 0.5: reduced to kind 2, counted here and not in the composition counters.
  const KindReductionStats composition = TransformKindStats();
  const KindReductionStats before = KeepTranslationKindStats();
  PlantTransform(kOuter, MakeTransform(3, {2, 0, 0, 0, 2, 0, 0, 0, 2}, {0, 0, 0}, {2, 2, 2, 1}));
  PlantTransform(kInner, MakeTransform(3, {0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f}, {1, 1, 1},
                                       {0.5f, 0.5f, 0.5f, 1}));
  kMultiplyTransformsKeepTranslation(T(kInner), T(kOuter), T(kInner));
  EXPECT_TRUE(SameTransform(ReadTransform(kInner), MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1},
                                                                 {1, 1, 1}, {1, 1, 1, 1})));
  EXPECT_EQ(KeepTranslationKindStats().reductions - before.reductions, 1u);
  EXPECT_EQ(KeepTranslationKindStats().passes - before.passes, 1u);
  EXPECT_EQ(TransformKindStats().reductions, composition.reductions);
  EXPECT_EQ(TransformKindStats().passes, composition.passes);
}

TEST_F(KeepTranslationTest, InvalidKindsWriteOnlyTheOnesAndTheTranslation) {
  for (const auto& [outer_kind, inner_kind] :
       {std::pair<uint32_t, uint32_t>{9, 5}, {0, 5}, {5, 9}, {3, 0}}) {
    SCOPED_TRACE(std::to_string(outer_kind) + " x " + std::to_string(inner_kind));
    TransformValue outer = TransformOperand(5), inner = TransformOperand(6);
    outer.kind = outer_kind;
    inner.kind = inner_kind;
    PlantTransform(kOuter, outer);
    PlantTransform(kInner, inner);
    Scribble(kOut);
    const int before = TrapLines();
    kMultiplyTransformsKeepTranslation(T(kOut), T(kOuter), T(kInner));
    EXPECT_EQ(TrapLines() - before, 1);
    EXPECT_EQ(ReadBytes(kOut, 52), std::vector<uint8_t>(52, 0xA5));  // kind word, rows 0 to 2
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(ReadFloat(kOut + 52 + 4 * i), inner.m[12 + i]);
      EXPECT_EQ(ReadFloat(kOut + 68 + 4 * i), 1.0f);
    }
  }
}

// ---- Setting the rotation --------------------------------------------------------------------

class SetRotationTest : public TransformTest {
 protected:
  static constexpr uint32_t kRotation = 0x82A00500;
  void PlantRotation(const std::array<float, 9>& r) { PlantFloats(kRotation, r.data(), 9); }
  // The same rotation as a Matrix4 with column 3 (9, 9, 9) and a translation.
  void PlantRotationMatrix4(const std::array<float, 9>& r, std::array<float, 3> t) {
    TransformValue m = MakeTransform(0, r, t, kUnitExtra);
    m.m[3] = m.m[7] = m.m[11] = 9.0f;
    PlantFloats(kRotation, m.m.data(), 16);
  }
  // Replaces the rotation of the transform at kOut: from nine floats through the function
  // table, or from a Matrix4 (with column 3 (9, 9, 9) and the given translation).
  void SetRotation(bool matrix4, const std::array<float, 9>& r, std::array<float, 3> t) {
    if (matrix4) {
      PlantRotationMatrix4(r, t);
      SetTransformRotationMatrix4(T(kOut), M4(kRotation));
    } else {
      PlantRotation(r);
      kSetTransformRotation(T(kOut), vdk::GuestPtr<Matrix3>(kRotation));
    }
  }
};

TEST_F(SetRotationTest, KindsOneToSeven) {
  struct Case {
    const char* name;
    TransformValue in;
    uint32_t kind;
    std::array<float, 3> row_scale;
    bool zero_column;  // column 3 of rows 0 to 2 written (else left alone)
  };
  auto with_column = [](TransformValue t) {
    t.m[3] = t.m[7] = t.m[11] = 5.0f;  // to see whether column 3 is written
    return t;
  };
  const Case cases[] = {
      {"identity", with_column(TransformValue{}), 5, {1, 1, 1}, true},
      {"translation", with_column(TransformOperand(2)), 5, {1, 1, 1}, true},
      {"rotation", with_column(TransformOperand(5)), 5, {1, 1, 1}, true},
      {"uniform scale",
       with_column(MakeTransform(3, {2, 0, 0, 0, 2, 0, 0, 0, 2}, {1, 2, 3}, {2, 2, 2, 1})),
       6,
       {2, 2, 2},
       false},
      {"per-axis scale",
       with_column(MakeTransform(4, {1, 0, 0, 0, 2, 0, 0, 0, 3}, {1, 2, 3}, {1, 2, 3, 1})),
       7,
       {1, 2, 3},
       false},
      {"rotation with uniform scale", with_column(TransformOperand(6)), 6, {2, 2, 2}, false},
      {"rotation with per-axis scale", with_column(TransformOperand(7)), 7, {2, 1, 0.5f}, false},
  };
  const std::array<float, 9> half_turn_x{1, 0, 0, 0, -1, 0, 0, 0, -1};
  for (const Case& c : cases) {
    for (const bool matrix4 : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (matrix4 ? " (Matrix4)" : ""));
      PlantTransform(kOut, c.in);
      SetRotation(matrix4, half_turn_x, {7, 7, 7});
      TransformValue expected = c.in;
      expected.kind = c.kind;
      for (int r = 0; r < 3; ++r) {
        for (int j = 0; j < 3; ++j)
          expected.m[4 * r + j] = half_turn_x[3 * r + j] * c.row_scale[r];
        // Nine floats: column 3 becomes 0.0; a Matrix4's rows are copied with their column 3.
        if (c.zero_column) expected.m[4 * r + 3] = matrix4 ? 9.0f : 0.0f;
      }
      EXPECT_TRUE(SameTransform(ReadTransform(kOut), expected));
    }
  }
}

TEST_F(SetRotationTest, UniformKindsTakeTheFirstFloatFromNineFloatsAndEachFromAMatrix4) {
  // Uniform kinds whose three trailing floats differ: nine floats scale every row by the first,
  // a Matrix4 row i by float i.
  const std::array<float, 9> half_turn_x{1, 0, 0, 0, -1, 0, 0, 0, -1};
  for (const uint32_t kind : {3u, 6u}) {
    for (const bool matrix4 : {false, true}) {
      SCOPED_TRACE(std::to_string(kind) + (matrix4 ? " (Matrix4)" : ""));
      const TransformValue in =
          MakeTransform(kind, {2, 0, 0, 0, 2, 0, 0, 0, 2}, {1, 2, 3}, {2, 4, 8, 1});
      PlantTransform(kOut, in);
      SetRotation(matrix4, half_turn_x, {7, 7, 7});
      const TransformValue expected =
          matrix4 ? MakeTransform(6, {2, 0, 0, 0, -4, 0, 0, 0, -8}, {1, 2, 3}, {2, 4, 8, 1})
                  : MakeTransform(6, {2, 0, 0, 0, -2, 0, 0, 0, -2}, {1, 2, 3}, {2, 4, 8, 1});
      EXPECT_TRUE(SameTransform(ReadTransform(kOut), expected));
    }
  }
}

TEST_F(SetRotationTest, GeneralKindKeepsItsScaleAndTakesTheNewQuaternion) {
  // A per-axis scale (1, 2, 3) followed by a half turn about Z, held as the quaternion (0, 0, 1,
  // 0).
  const TransformValue in =
      MakeTransform(8, {-1, 0, 0, 0, -2, 0, 0, 0, 3}, {1, 2, 3}, {0, 0, 1, 0});
  for (const bool matrix4 : {false, true}) {
    SCOPED_TRACE(matrix4 ? "Matrix4" : "nine floats");
    PlantTransform(kOut, in);
    const std::array<float, 9> half_turn_x{1, 0, 0, 0, -1, 0, 0, 0, -1};
    SetRotation(matrix4, half_turn_x, {10, 0, 0});
    const TransformValue out = ReadTransform(kOut);
    EXPECT_EQ(out.kind, 8u);
    // The scale followed by the new rotation; the translation carried through the inverse of the
    // old rotation and the new one (and, for the Matrix4, the argument's translation added).
    const float expected_m[16] = {1, 0,  0, 0, 0, -2, 0, 0, 0, 0, -3, 0, matrix4 ? 9.0f : -1.0f,
                                  2, -3, 1};
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(out.m[i], expected_m[i]) << i;
    EXPECT_EQ(out.extra, (std::array<float, 4>{1, 0, 0, 0}));
  }
}

TEST_F(SetRotationTest, InvalidKindChangesNothing) {
  TransformValue in = TransformOperand(5);
  in.kind = 9;
  PlantTransform(kOut, in);
  PlantRotation(kQuarterTurnZ);
  kSetTransformRotation(T(kOut), vdk::GuestPtr<Matrix3>(kRotation));
  SetTransformRotationMatrix4(T(kOut), M4(kRotation));
  EXPECT_EQ(TrapLines(), 2);
  EXPECT_TRUE(SameTransform(ReadTransform(kOut), in));
}

// ---- Quaternion matrix, matrix copy, scale removal -------------------------------------------

using QuaternionMatrixTest = TransformTest;

TEST_F(QuaternionMatrixTest, MatrixFromQuaternionNormalises) {
  struct Case {
    const char* name;
    std::array<float, 4> q;
    std::array<float, 9> rows;
  };
  const Case cases[] = {
      {"identity", {0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"identity of length 5", {0, 0, 0, 5}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"half turn about Z", {0, 0, 1, 0}, {-1, 0, 0, 0, -1, 0, 0, 0, 1}},
      {"half turn about Z, length 2", {0, 0, 2, 0}, {-1, 0, 0, 0, -1, 0, 0, 0, 1}},
      {"half turn about Z, negated", {0, 0, -1, 0}, {-1, 0, 0, 0, -1, 0, 0, 0, 1}},
      {"half turn about X", {1, 0, 0, 0}, {1, 0, 0, 0, -1, 0, 0, 0, -1}},
      {"half turn about Y", {0, -4, 0, 0}, {-1, 0, 0, 0, 1, 0, 0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scribble(kOut);
    MatrixFromQuaternion(M4(kOut), c.q[0], c.q[1], c.q[2], c.q[3]);
    const TransformValue expected = MakeTransform(0, c.rows, {0, 0, 0}, kUnitExtra);
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(ReadFloat(kOut + 4 * i), expected.m[i]) << i;
  }
  // A quarter turn about Z: the X axis goes to (cos, -sin, 0) under the row convention.
  const float h = std::sqrt(0.5f);
  MatrixFromQuaternion(M4(kOut), 0, 0, h, h);
  EXPECT_NEAR(ReadFloat(kOut), 0.0f, 1e-6f);
  EXPECT_NEAR(ReadFloat(kOut + 4), -1.0f, 1e-6f);
  EXPECT_NEAR(ReadFloat(kOut + 16), 1.0f, 1e-6f);
}

TEST_F(QuaternionMatrixTest, CopyMatrix4MovesRawWords) {
  for (uint32_t i = 0; i < 16; ++i)
    PlantU32(kScratch + 4 * i, 0x7F800001 + i);  // signalling NaNs
  CopyMatrix4(M4(kOut), M4(kScratch));
  for (uint32_t i = 0; i < 16; ++i)
    EXPECT_EQ(ReadU32(kOut + 4 * i), 0x7F800001 + i);
}

TEST_F(QuaternionMatrixTest, StripTransformScaleByKind) {
  struct Case {
    const char* name;
    TransformValue in;
    TransformValue out;
  };
  TransformValue scaled_rotation =
      MakeTransform(6, {0, 2, 0, -2, 0, 0, 0, 0, 2}, {1, 2, 3}, {2, 2, 2, 1});
  scaled_rotation.m[15] = 3.0f;  // the fourth element of row 3 is copied as it is
  TransformValue bare = MakeTransform(5, kQuarterTurnZ, {1, 2, 3}, kUnitExtra);
  bare.m[15] = 3.0f;
  const Case cases[] = {
      {"uniform scale", MakeTransform(3, {2, 0, 0, 0, 2, 0, 0, 0, 2}, {1, 2, 3}, {2, 2, 2, 1}),
       MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 3}, kUnitExtra)},
      {"per-axis scale", MakeTransform(4, {1, 0, 0, 0, 2, 0, 0, 0, 3}, {1, 2, 3}, {1, 2, 3, 1}),
       MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 3}, kUnitExtra)},
      {"rotation with uniform scale", scaled_rotation, bare},
      {"rotation with per-axis scale", TransformOperand(7),
       MakeTransform(5, kQuarterTurnZ, {0, 3, 0}, kUnitExtra)},
      // Kind 8 rebuilds the rotation from its quaternion and keeps row 3.
      {"general", MakeTransform(8, {5, 5, 5, 5, 5, 5, 5, 5, 5}, {1, 2, 3}, {0, 0, 2, 0}),
       MakeTransform(5, {-1, 0, 0, 0, -1, 0, 0, 0, 1}, {1, 2, 3}, kUnitExtra)},
  };
  for (const Case& c : cases) {
    for (const bool in_place : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (in_place ? " in place" : ""));
      PlantTransform(kInner, c.in);
      const uint32_t out = in_place ? kInner : kOut;
      Scribble(kOut);
      StripTransformScale(T(out), T(kInner));
      const TransformValue actual = ReadTransform(out);
      EXPECT_EQ(actual.kind, c.out.kind);
      for (int i = 0; i < 16; ++i)
        EXPECT_EQ(actual.m[i], c.out.m[i]) << i;
      EXPECT_EQ(actual.extra, c.out.extra);
    }
  }
  // Kinds 1, 2 and 5 are copied byte for byte.
  for (const uint32_t kind : {1u, 2u, 5u}) {
    TransformValue in = TransformOperand(kind);
    in.extra = {3, 4, 5, 6};
    PlantTransform(kInner, in);
    StripTransformScale(T(kOut), T(kInner));
    EXPECT_EQ(RecordBytes(kOut), RecordBytes(kInner)) << kind;
  }
  // An invalid kind: the assertion, nothing written.
  TransformValue in = TransformOperand(6);
  in.kind = 0;
  PlantTransform(kInner, in);
  Scribble(kOut);
  StripTransformScale(T(kOut), T(kInner));
  EXPECT_EQ(TrapLines(), 1);
  EXPECT_EQ(RecordBytes(kOut), std::vector<uint8_t>(84, 0xA5));
}

TEST_F(QuaternionMatrixTest, RotateDirectionIgnoresTheScaleThatTransformDirectionApplies) {
  constexpr uint32_t kDirection = 0x82A00500;
  PlantTransform(kInner, MakeTransform(6, {2, 0, 0, 0, 2, 0, 0, 0, 2}, {0, 0, 0}, {2, 2, 2, 1}));
  PlantVector(kDirection, {1, 2, 3});
  kRotateDirection(V3(kOut), T(kInner), V3(kDirection));
  EXPECT_EQ(ReadVector(kOut), (std::array<float, 3>{1, 2, 3}));
  kTransformDirection(V3(kOut), T(kInner), V3(kDirection));
  EXPECT_EQ(ReadVector(kOut), (std::array<float, 3>{2, 4, 6}));
}

}  // namespace
}  // namespace tavo::engine::transform::test
