// The axes of a transform, its scale queries, transforms from axis rows and the bare rotation:
// every kind through each operation, kind 8's quaternion and its error report, invalid kinds,
// raw copies and the fused and reciprocal roundings.
#include <limits>
#include <vector>

#include "engine/transform/transform_axes_api.h"
#include "engine_transform_ops_fixture.h"

namespace tavo::engine::transform::test {
namespace {

constexpr uint32_t kX = 0x82A00500;
constexpr uint32_t kY = 0x82A00510;
constexpr uint32_t kZ = 0x82A00520;
constexpr uint32_t kW = 0x82A00530;
constexpr uint32_t kGeneralScaleFactor = 0x82012C2C;
constexpr float kFactor = 1.5f;  // the planted general scale factor
constexpr uint32_t kSignallingNan = 0x7F800001;
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

class AxesTest : public TransformOpsTest {
 protected:
  void SetUp() override {
    TransformOpsTest::SetUp();
    PlantFloat(kGeneralScaleFactor, kFactor);
  }
  void ScribbleVectors() {
    for (const uint32_t a : {kX, kY, kZ, kW})
      PlantVector(a, {7, 7, 7});
  }
};

// ---- Axes ---------------------------------------------------------------------------------------

TEST_F(AxesTest, GettersByKind) {
  const Vec ux{1, 0, 0}, uy{0, 1, 0}, uz{0, 0, 1};
  const Vec rx{0, 1, 0}, ry{-1, 0, 0};   // the rotation of kinds 5 to 7
  const Vec qx{-1, 0, 0}, qy{0, -1, 0};  // kind 8's quaternion
  const std::array<Vec, 3> expected[9] = {
      {},           {ux, uy, uz}, {ux, uy, uz}, {ux, uy, uz}, {ux, uy, uz},
      {rx, ry, uz}, {rx, ry, uz}, {rx, ry, uz}, {qx, qy, uz},
  };
  for (uint32_t kind = 1; kind <= 8; ++kind) {
    SCOPED_TRACE(kind);
    PlantTransform(kOut, OfKind(kind));
    ScribbleVectors();
    kGetTransformAxes(T(kOut), V3(kX), V3(kY), V3(kZ));
    EXPECT_EQ(ReadVector(kX), expected[kind][0]);
    EXPECT_EQ(ReadVector(kY), expected[kind][1]);
    EXPECT_EQ(ReadVector(kZ), expected[kind][2]);
    kGetTransformAxisY(T(kOut), V3(kW));
    EXPECT_EQ(ReadVector(kW), expected[kind][1]);
    EXPECT_TRUE(reports_.empty());
    // Kind 8: X and Z are not supported; the unit axis after the report.
    kGetTransformAxisX(T(kOut), V3(kW));
    EXPECT_EQ(ReadVector(kW), kind == 8 ? ux : expected[kind][0]);
    if (kind == 8) ExpectOneGeneralKindReport();
    kGetTransformAxisZ(T(kOut), V3(kW));
    EXPECT_EQ(ReadVector(kW), expected[kind][2]);
    if (kind == 8) ExpectOneGeneralKindReport();
    EXPECT_TRUE(SameTransform(ReadTransform(kOut), OfKind(kind)));  // only read
  }
  EXPECT_EQ(TrapLines(), 0);
}

TEST_F(AxesTest, RotationCopiesRawWordsAndScaledKindsMultiplyByTheReciprocal) {
  TransformValue t = OfKind(5);
  PlantTransform(kOut, t);
  PlantU32(kOut + 4, kSignallingNan);
  kGetTransformAxisX(T(kOut), V3(kW));
  EXPECT_EQ(ReadU32(kW), kSignallingNan);
  // Kind 6 with scale s: m * (1 / s rounded) = 0x3F7E5EDD, while m / s would be 0x3F7E5EDE.
  const float s = FromBits(0x40778EFF);
  t = MakeTransform(6, {FromBits(0x4075FB9E), 0, 0, 0, s, 0, 0, 0, s}, {0, 0, 0}, {s, s, s, 1});
  PlantTransform(kOut, t);
  kGetTransformAxes(T(kOut), V3(kX), V3(kY), V3(kZ));
  EXPECT_EQ(ReadU32(kX), 0x3F7E5EDDu);
  kGetTransformAxisX(T(kOut), V3(kW));
  EXPECT_EQ(ReadU32(kW), 0x3F7E5EDDu);
}

TEST_F(AxesTest, InvalidKindsWriteNothing) {
  for (const uint32_t kind : {0u, 9u}) {
    SCOPED_TRACE(kind);
    TransformValue t = OfKind(5);
    t.kind = kind;
    PlantTransform(kOut, t);
    ScribbleVectors();
    const int before = TrapLines();
    kGetTransformAxes(T(kOut), V3(kX), V3(kY), V3(kZ));
    kGetTransformAxisX(T(kOut), V3(kW));
    kGetTransformAxisY(T(kOut), V3(kW));
    kGetTransformAxisZ(T(kOut), V3(kW));
    kSetTransformAxes(T(kOut), V3(kX), V3(kY), V3(kZ));
    SetTransformAxisZ(T(kOut), V3(kX));
    ClearTransformRotation(T(kOut));
    kGetTransformScale(T(kOut), V3(kW));
    EXPECT_EQ(kGetTransformMaxScale(T(kOut)), 0.0f);
    EXPECT_EQ(GetTransformScaleX(T(kOut)), 0.0f);
    EXPECT_EQ(GetTransformScaleY(T(kOut)), 0.0f);
    EXPECT_EQ(GetTransformUniformScale(T(kOut)), 0.0f);
    EXPECT_EQ(TrapLines() - before, 12);
    for (const uint32_t a : {kX, kY, kZ, kW})
      EXPECT_EQ(ReadVector(a), (Vec{7, 7, 7}));
    EXPECT_TRUE(SameTransform(ReadTransform(kOut), t));
  }
  EXPECT_TRUE(reports_.empty());
}

TEST_F(AxesTest, SetAxesByKind) {
  // The new axes: a quarter turn about Z.
  const Vec x{0, 1, 0}, y{-1, 0, 0}, z{0, 0, 1};
  struct Case {
    uint32_t kind;
    std::array<float, 9> rows;
    std::array<float, 4> extra;
  };
  const Case expected[9] = {
      {},
      {5, {0, 1, 0, -1, 0, 0, 0, 0, 1}, {1, 1, 1, 1}},
      {5, {0, 1, 0, -1, 0, 0, 0, 0, 1}, {1, 1, 1, 1}},
      {6, {0, 2, 0, -2, 0, 0, 0, 0, 2}, {2, 2, 2, 1}},
      {7, {0, 2, 0, -4, 0, 0, 0, 0, 8}, {2, 4, 8, 1}},
      {5, {0, 1, 0, -1, 0, 0, 0, 0, 1}, {1, 1, 1, 1}},
      {6, {0, 2, 0, -2, 0, 0, 0, 0, 2}, {2, 2, 2, 1}},
      {7, {0, 2, 0, -4, 0, 0, 0, 0, 8}, {2, 4, 8, 1}},
      // The old rows' lengths 1, 2, 3 become the scale; the fourth trailing float stays.
      {7, {0, 1, 0, -2, 0, 0, 0, 0, 3}, {1, 2, 3, 0}},
  };
  for (uint32_t kind = 1; kind <= 8; ++kind) {
    SCOPED_TRACE(kind);
    const TransformValue before = OfKind(kind);
    PlantTransform(kOut, before);
    PlantVector(kX, x);
    PlantVector(kY, y);
    PlantVector(kZ, z);
    kSetTransformAxes(T(kOut), V3(kX), V3(kY), V3(kZ));
    const Case& e = expected[kind];
    EXPECT_TRUE(SameTransform(ReadTransform(kOut),
                              MakeTransform(e.kind, e.rows, TranslationOf(before), e.extra)));
    if (kind <= 7) {  // and back
      ScribbleVectors();
      kGetTransformAxes(T(kOut), V3(kX), V3(kY), V3(kZ));
      EXPECT_EQ(ReadVector(kX), x);
      EXPECT_EQ(ReadVector(kY), y);
      EXPECT_EQ(ReadVector(kZ), z);
    }
  }
}

TEST_F(AxesTest, SetAxesFourthElements) {
  // Kinds 1, 2 and 5 clear the fourth element of rows 0 to 2; the scaled kinds leave it; kinds 1
  // and 2 take the axes' raw words.
  for (const uint32_t kind : {1u, 3u}) {
    SCOPED_TRACE(kind);
    TransformValue t = OfKind(kind);
    t.m[3] = t.m[7] = t.m[11] = 7.0f;
    PlantTransform(kOut, t);
    PlantVector(kX, {1, 0, 0});
    PlantVector(kY, {0, 1, 0});
    PlantVector(kZ, {0, 0, 1});
    PlantU32(kZ + 8, kSignallingNan);
    kSetTransformAxes(T(kOut), V3(kX), V3(kY), V3(kZ));
    const float fourth = kind == 1 ? 0.0f : 7.0f;
    EXPECT_EQ(ReadFloat(kOut + 4 + 12), fourth);
    EXPECT_EQ(ReadFloat(kOut + 4 + 28), fourth);
    EXPECT_EQ(ReadFloat(kOut + 4 + 44), fourth);
    if (kind == 1) {
      EXPECT_EQ(ReadU32(kOut + 4 + 40), kSignallingNan);
    }
  }
}

TEST_F(AxesTest, SetAxisZByKind) {
  struct Case {
    uint32_t kind;
    Vec row2;
  };
  // The new Z axis (0, 1, 0).
  const Case expected[9] = {
      {},
      {5, {0, 1, 0}},
      {5, {0, 1, 0}},
      {5, {0, 1, 0}},  // a uniform scale becomes kind 5, its rows 0 and 1 untouched
      {7, {0, 1, 0}},
      {5, {0, 1, 0}},
      {6, {0, 2, 0}},  // the scaled kinds keep row 2 as the axis times the Z scale
      {7, {0, 8, 0}},
      {8, {0, 0, 0}},  // not supported: unchanged
  };
  for (uint32_t kind = 1; kind <= 8; ++kind) {
    SCOPED_TRACE(kind);
    const TransformValue before = OfKind(kind);
    PlantTransform(kOut, before);
    PlantVector(kX, {0, 1, 0});
    SetTransformAxisZ(T(kOut), V3(kX));
    TransformValue after = before;
    if (kind == 8) {
      ExpectOneGeneralKindReport();
    } else {
      after.kind = expected[kind].kind;
      for (int c = 0; c < 3; ++c)
        after.m[8 + c] = expected[kind].row2[c];
    }
    EXPECT_TRUE(SameTransform(ReadTransform(kOut), after));
  }
  // The unit Z axis (zeros of either sign, z exactly 1.0) changes nothing on kinds 1 to 4.
  for (uint32_t kind = 1; kind <= 4; ++kind) {
    PlantTransform(kOut, OfKind(kind));
    PlantU32(kX, 0x80000000);
    PlantU32(kX + 4, 0);
    PlantFloat(kX + 8, 1.0f);
    SetTransformAxisZ(T(kOut), V3(kX));
    EXPECT_TRUE(SameTransform(ReadTransform(kOut), OfKind(kind))) << kind;
    // A denormal x is not zero.
    PlantU32(kX, 1);
    SetTransformAxisZ(T(kOut), V3(kX));
    EXPECT_EQ(ReadU32(kOut + 4 + 32), 1u) << kind;
  }
}

TEST_F(AxesTest, ClearRotationByKind) {
  struct Case {
    uint32_t kind;
    std::array<float, 9> rows;
  };
  const Case expected[9] = {
      {},
      {1, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {2, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {3, {2, 0, 0, 0, 2, 0, 0, 0, 2}},
      {4, {2, 0, 0, 0, 4, 0, 0, 0, 8}},
      {2, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {3, {2, 0, 0, 0, 2, 0, 0, 0, 2}},
      {4, {2, 0, 0, 0, 4, 0, 0, 0, 8}},
      {8, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
  };
  for (uint32_t kind = 1; kind <= 8; ++kind) {
    SCOPED_TRACE(kind);
    const TransformValue before = OfKind(kind);
    PlantTransform(kOut, before);
    ClearTransformRotation(T(kOut));
    if (kind == 8) ExpectOneGeneralKindReport();
    // Row 3 and the trailing floats are never changed.
    EXPECT_TRUE(
        SameTransform(ReadTransform(kOut), MakeTransform(expected[kind].kind, expected[kind].rows,
                                                         TranslationOf(before), before.extra)));
  }
}

// ---- Scale queries ------------------------------------------------------------------------------

TEST_F(AxesTest, ScaleQueriesByKind) {
  struct Case {
    Vec scale;
    float max, x, y, uniform;
  };
  const Case expected[9] = {
      {},
      {{1, 1, 1}, 1, 1, 1, 1},
      {{1, 1, 1}, 1, 1, 1, 1},
      {{2, 2, 2}, 2, 2, 2, 2},
      {{2, 4, 8}, 8, 2, 4, 0},  // no single factor: the assertion
      {{1, 1, 1}, 1, 1, 1, 1},
      {{2, 2, 2}, 2, 2, 2, 2},
      {{2, 4, 8}, 8, 4, 2, 0},  // X and Y are the lengths of the rotated matrix's columns
      // Kind 8: (1, 1, 1), the factor times the longest row, the columns' lengths.
      {{1, 1, 1}, 3 * kFactor, 3, 1, 3 * kFactor},
  };
  for (uint32_t kind = 1; kind <= 8; ++kind) {
    SCOPED_TRACE(kind);
    PlantTransform(kOut, OfKind(kind));
    PlantVector(kW, {7, 7, 7});
    const int before = TrapLines();
    kGetTransformScale(T(kOut), V3(kW));
    EXPECT_EQ(ReadVector(kW), expected[kind].scale);
    EXPECT_EQ(kGetTransformMaxScale(T(kOut)), expected[kind].max);
    EXPECT_EQ(GetTransformScaleX(T(kOut)), expected[kind].x);
    EXPECT_EQ(GetTransformScaleY(T(kOut)), expected[kind].y);
    EXPECT_EQ(GetTransformUniformScale(T(kOut)), expected[kind].uniform);
    EXPECT_EQ(TrapLines() - before, kind == 4 || kind == 7 ? 1 : 0);
  }
}

TEST_F(AxesTest, ScaleQueryDetails) {
  // A rotated kind 7 of scale (2, 1, 1): the stored factors against the columns.
  PlantTransform(kOut, MakeTransform(7, {0, 2, 0, -1, 0, 0, 0, 0, 1}, {0, 0, 0}, {2, 1, 1, 1}));
  EXPECT_EQ(kGetTransformMaxScale(T(kOut)), 2.0f);
  EXPECT_EQ(GetTransformScaleX(T(kOut)), 1.0f);
  EXPECT_EQ(GetTransformScaleY(T(kOut)), 2.0f);
  // The largest factor: m = s0, then s1 and s2 taken when m <= them; a NaN comparison keeps m.
  struct MaxCase {
    std::array<float, 3> s;
    uint32_t expected;
  };
  const MaxCase max_cases[] = {
      {{2, 5, 3}, Bits(5)},    {{3, 3, 3}, Bits(3)},    {{kNan, 3, 1}, Bits(kNan)},
      {{1, kNan, 3}, Bits(3)}, {{4, 1, kNan}, Bits(4)},
  };
  for (const MaxCase& c : max_cases) {
    PlantTransform(kOut, MakeTransform(4, {c.s[0], 0, 0, 0, c.s[1], 0, 0, 0, c.s[2]}, {0, 0, 0},
                                       {c.s[0], c.s[1], c.s[2], 1}));
    EXPECT_EQ(Bits(kGetTransformMaxScale(T(kOut))), c.expected);
  }
  // Kind 3 copies the trailing floats raw.
  PlantTransform(kOut, OfKind(3));
  PlantU32(kOut + 68, kSignallingNan);
  kGetTransformScale(T(kOut), V3(kW));
  EXPECT_EQ(ReadU32(kW), kSignallingNan);
  // A column's length sums m10^2, m20^2, m00^2 in that order, fused: 0x4015CAB1 (m00 first would
  // give 0x4015CAB2).
  TransformValue t = OfKind(6);
  t.m[0] = FromBits(0x3FEB393C);
  t.m[4] = FromBits(0x3F7A4A65);
  t.m[8] = FromBits(0x3F88F67E);
  PlantTransform(kOut, t);
  EXPECT_EQ(Bits(GetTransformScaleX(T(kOut))), 0x4015CAB1u);
}

// ---- Transforms from axes and the bare rotation -------------------------------------------------

TEST_F(AxesTest, SetFromAxes) {
  struct Case {
    const char* name;
    uint32_t kind;
    Vec x, y, z;
    bool with_translation;
    std::array<float, 4> extra;
  };
  const Case cases[] = {
      {"rotation", 5, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, false, {1, 1, 1, 1}},
      {"identity", 1, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, true, {1, 1, 1, 1}},
      {"translation", 2, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, true, {1, 1, 1, 1}},
      {"per-axis scale", 4, {0, 2, 0}, {0, 0, 3}, {4, 0, 0}, true, {0, 0, 0, 1}},  // the diagonal
      {"uniform scale", 3, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}, true, {2, 2, 2, 1}},
      {"rotation with scale", 7, {2, 0, 0}, {0, 3, 0}, {0, 0, 4}, true, {2, 3, 4, 1}},
      {"rotated scale", 6, {0, 2, 0}, {-2, 0, 0}, {0, 0, 2}, true, {2, 2, 2, 1}},  // lengths
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scribble(kOut);
    PlantVector(kX, c.x);
    PlantVector(kY, c.y);
    PlantVector(kZ, c.z);
    PlantVector(kW, {5, 6, 7});
    kSetTransformFromAxes(T(kOut), c.kind, V3(kX), V3(kY), V3(kZ), V3(c.with_translation ? kW : 0));
    const Vec t = c.with_translation ? Vec{5, 6, 7} : Vec{0, 0, 0};
    EXPECT_TRUE(SameTransform(
        ReadTransform(kOut),
        MakeTransform(c.kind,
                      {c.x[0], c.x[1], c.x[2], c.y[0], c.y[1], c.y[2], c.z[0], c.z[1], c.z[2]}, t,
                      c.extra)));
  }
  EXPECT_EQ(TrapLines(), 0);
}

TEST_F(AxesTest, SetFromAxesZeroPointersAliasesAndKindEight) {
  // Zero pointers give the unit rows; the raw words of a given row are copied.
  Scribble(kOut);
  PlantVector(kY, {0, 1, 0});
  PlantU32(kY, kSignallingNan);
  kSetTransformFromAxes(T(kOut), 5, V3(0), V3(kY), V3(0), V3(0));
  TransformValue expected = TransformValue{};
  expected.kind = 5;
  expected.m[4] = FromBits(kSignallingNan);
  EXPECT_TRUE(SameTransform(ReadTransform(kOut), expected));
  // The transform's own translation row as the source: it stays.
  PlantTransform(kOut, OfKind(2));
  kSetTransformFromAxes(T(kOut), 2, V3(0), V3(0), V3(0), V3(kOut + 4 + 48));
  EXPECT_TRUE(SameTransform(ReadTransform(kOut), OfKind(2)));
  // Kind 8 and an invalid kind: the kind word and the matrix are written, the trailing floats
  // stay stale, and the assertion is raised.
  for (const uint32_t kind : {8u, 9u}) {
    SCOPED_TRACE(kind);
    Scribble(kOut);
    kSetTransformFromAxes(T(kOut), kind, V3(0), V3(0), V3(0), V3(0));
    const TransformValue t = ReadTransform(kOut);
    EXPECT_EQ(t.kind, kind);
    EXPECT_TRUE(SameFloats(t.m.data(), TransformValue{}.m.data(), 16));
    EXPECT_EQ(ReadBytes(kOut + 68, 16), std::vector<uint8_t>(16, 0xA5));
  }
  EXPECT_EQ(TrapLines(), 2);
}

TEST_F(AxesTest, Rotation3x3ByKind) {
  const std::array<float, 9> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
  const std::array<float, 9> turn{0, 1, 0, -1, 0, 0, 0, 0, 1};
  const std::array<float, 9> half{-1, 0, 0, 0, -1, 0, 0, 0, 1};
  const std::array<float, 9> expected[9] = {{},   identity, identity, identity, identity,
                                            turn, turn,     turn,     half};
  for (uint32_t kind = 1; kind <= 8; ++kind) {
    SCOPED_TRACE(kind);
    PlantTransform(kOut, OfKind(kind));
    const std::vector<float> scribble(9, 7.0f);
    PlantFloats(kW, scribble.data(), 9);
    kGetTransformRotation3x3(T(kOut), vdk::GuestPtr<Matrix3>(kW));
    for (int i = 0; i < 9; ++i)
      EXPECT_EQ(ReadFloat(kW + 4 * i), expected[kind][i]) << i;
  }
  // Kinds 6 and 7 divide by the scale (0x3F7E5EDE), where the axis getters multiply by its
  // reciprocal.
  const float s = FromBits(0x40778EFF);
  PlantTransform(kOut, MakeTransform(6, {FromBits(0x4075FB9E), 0, 0, 0, s, 0, 0, 0, s}, {0, 0, 0},
                                     {s, s, s, 1}));
  kGetTransformRotation3x3(T(kOut), vdk::GuestPtr<Matrix3>(kW));
  EXPECT_EQ(ReadU32(kW), 0x3F7E5EDEu);
  // An invalid kind writes nothing.
  TransformValue t = OfKind(5);
  t.kind = 0;
  PlantTransform(kOut, t);
  PlantFloat(kW, 7.0f);
  kGetTransformRotation3x3(T(kOut), vdk::GuestPtr<Matrix3>(kW));
  EXPECT_EQ(ReadFloat(kW), 7.0f);
  EXPECT_EQ(TrapLines(), 1);
}

TEST_F(AxesTest, AxisLengthsIgnoreTheKind) {
  PlantTransform(kOut, TransformValue{});
  GetTransformAxisLengths(T(kOut), V4(kW));
  EXPECT_EQ(ReadVector(kW), (Vec{1, 1, 1}));
  EXPECT_EQ(ReadFloat(kW + 12), 1.0f);
  TransformValue t = OfKind(8);
  t.kind = 0;  // not even looked at
  PlantTransform(kOut, t);
  GetTransformAxisLengths(T(kOut), V4(kW));
  EXPECT_EQ(ReadVector(kW), (Vec{1, 2, 3}));
  EXPECT_EQ(TrapLines(), 0);
}

}  // namespace
}  // namespace tavo::engine::transform::test
