// Rotations of a transform: from one angle or three, composed about a fixed axis, replaced by
// and read back as angles (with the arc sine's argument mended past +-1), about an axis in the
// transform's own frame through every kind, and from quaternions.
#include <cmath>
#include <limits>

#include "engine/transform/transform_axes_api.h"
#include "engine/transform/transform_ops_api.h"
#include "engine_transform_ops_fixture.h"

namespace tavo::engine::transform::test {
namespace {

constexpr uint32_t kAngles = 0x82A00500;
constexpr uint32_t kAxis = 0x82A00520;
constexpr uint32_t kQuat = 0x82A00540;
constexpr uint32_t kHalfAngleFactor = 0x820057A8;
constexpr float kQuarter = 1.57079637f;       // pi / 2 in single precision
constexpr uint32_t kCosQuarter = 0xB33BBD2E;  // cosf of it: -4.371139e-8 (its sinf is 1.0)

class RotationTest : public TransformOpsTest {
 protected:
  void SetUp() override {
    TransformOpsTest::SetUp();
    PlantFloat(kHalfAngleFactor, 0.5f);
  }
  std::array<float, 3> ReadAngles() const { return ReadVector(kAngles); }
  // Rows 0 to 2 (first three elements of each) within 1e-6 of the given ones.
  void ExpectRowsNear(uint32_t address, const std::array<float, 9>& rows) {
    const TransformValue t = ReadTransform(address);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(t.m[4 * r + c], rows[3 * r + c], 1e-6f) << "row " << r << " column " << c;
    }
  }
};

// ---- Single-axis and three-angle setters --------------------------------------------------------

TEST_F(RotationTest, SettersOverwriteTheWholeRecord) {
  const float c = FromBits(kCosQuarter);
  struct Case {
    const char* name;
    void (*set)(TransformPtr, float);
    std::array<float, 9> quarter;  // the rows for a quarter turn
    int minus_s;                   // the index of -s in the matrix
  };
  const Case cases[] = {
      {"x", SetTransformToRotationX, {1, 0, 0, 0, c, 1, 0, -1, c}, 9},
      {"y", SetTransformToRotationY, {c, 0, -1, 0, 1, 0, 1, 0, c}, 2},
      {"z", SetTransformToRotationZ, {c, 1, 0, -1, c, 0, 0, 0, 1}, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Scribble(kOut);
    k.set(T(kOut), 0.0f);
    TransformValue identity;
    identity.kind = 5;
    identity.m[k.minus_s] = -0.0f;  // the sign of s = +0.0 flipped
    EXPECT_TRUE(SameTransform(ReadTransform(kOut), identity));
    Scribble(kOut);
    k.set(T(kOut), kQuarter);
    EXPECT_TRUE(
        SameTransform(ReadTransform(kOut), MakeTransform(5, k.quarter, {0, 0, 0}, {1, 1, 1, 1})));
  }
  // -s is s with its sign flipped: a NaN angle gives NaNs of both signs.
  SetTransformToRotationX(T(kOut), std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(ReadU32(kOut + 4 + 24) ^ ReadU32(kOut + 4 + 36), 0x80000000u);
}

TEST_F(RotationTest, ThreeAngles) {
  // With two zero angles the matrix is the single-axis setter's; the trailing floats stay.
  for (int axis = 0; axis < 3; ++axis) {
    SCOPED_TRACE(axis);
    Scribble(kOut);
    const float angles[3] = {axis == 0 ? 0.4f : 0.0f, axis == 1 ? 0.4f : 0.0f,
                             axis == 2 ? 0.4f : 0.0f};
    SetTransformToRotationXYZ(T(kOut), angles[0], angles[1], angles[2]);
    const TransformValue xyz = ReadTransform(kOut);
    EXPECT_EQ(ReadBytes(kOut + 68, 16), std::vector<uint8_t>(16, 0xA5));
    (axis == 0   ? SetTransformToRotationX
     : axis == 1 ? SetTransformToRotationY
                 : SetTransformToRotationZ)(T(kSecond), 0.4f);
    const TransformValue single = ReadTransform(kSecond);
    EXPECT_EQ(xyz.kind, 5u);
    EXPECT_EQ(xyz.m, single.m);  // as values (a product with a zero may give -0.0)
  }
  // All three: c2 c3, c1 s3 + s1 s2 c3, ... each sum the first product rounded and the second
  // fused; m12 = s1 c3 + c1 s2 s3 fused is 0xBED431BF where rounding both products would differ.
  SetTransformToRotationXYZ(T(kOut), 0.3f, -0.7f, 1.1f);
  const uint32_t expected[9] = {0x3EB1A0BC, 0x3F43DA29, 0x3F0AE373, 0xBF2E7F81, 0x3F1A5E7F,
                                0xBED431BF, 0xBF24EB73, 0xBE677373, 0x3F3B0DF5};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(ReadU32(kOut + 4 + 16 * r + 4 * c), expected[3 * r + c]) << r << " " << c;
    EXPECT_EQ(ReadFloat(kOut + 4 + 16 * r + 12), 0.0f);
  }
  EXPECT_EQ(ReadFloat(kOut + 4 + 60), 1.0f);
}

// ---- Composed rotations about fixed axes --------------------------------------------------------

TEST_F(RotationTest, ComposedRotationsActAfterTheTransform) {
  const float c = FromBits(kCosQuarter);
  // The Y rotation turns the other way from SetTransformToRotationY: (0, 0, 1) goes to (-1, 0, c).
  PlantTransform(kOut, TransformValue{});
  kRotateTransformY(T(kOut), kQuarter);
  TransformValue t = ReadTransform(kOut);
  EXPECT_EQ(t.kind, 5u);
  EXPECT_EQ((std::array<float, 3>{t.m[8], t.m[9], t.m[10]}), (Vec{-1, 0, c}));
  // A translation is turned too: the rotation acts after it.
  PlantTransform(kOut, MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0}, {1, 1, 1, 1}));
  RotateTransformZ(T(kOut), kQuarter);
  t = ReadTransform(kOut);
  EXPECT_EQ(t.kind, 5u);
  EXPECT_EQ(TranslationOf(t), (Vec{c, 1, 0}));
  // Angle 0 on a rotation leaves its matrix as it was; a quarter turn on a per-axis scale gives
  // kind 7.
  PlantTransform(kOut, OfKind(5));
  kRotateTransformX(T(kOut), 0.0f);
  EXPECT_EQ(ReadTransform(kOut).m, OfKind(5).m);
  EXPECT_EQ(ReadTransform(kOut).kind, 5u);
  PlantTransform(kOut, MakeTransform(4, {2, 0, 0, 0, 3, 0, 0, 0, 4}, {0, 0, 0}, {2, 3, 4, 1}));
  kRotateTransformX(T(kOut), kQuarter);
  EXPECT_EQ(ReadTransform(kOut).kind, 7u);
}

// ---- Angles -------------------------------------------------------------------------------------

TEST_F(RotationTest, AnglesReplaceTheRotationAndReadBack) {
  PlantTransform(kOut, MakeTransform(4, {2, 0, 0, 0, 3, 0, 0, 0, 4}, {5, 6, 7}, {2, 3, 4, 1}));
  PlantVector(kAngles, {30, -20, 45});  // degrees, each within a quarter turn
  SetTransformAngles(T(kOut), vdk::GuestPtr<vdk::be_f32>(kAngles));
  const TransformValue t = ReadTransform(kOut);
  EXPECT_EQ(t.kind, 7u);
  EXPECT_EQ(t.extra, (std::array<float, 4>{2, 3, 4, 1}));
  EXPECT_EQ(TranslationOf(t), (Vec{5, 6, 7}));
  GetTransformAngles(vdk::GuestPtr<vdk::be_f32>(kAngles), T(kOut));
  const auto angles = ReadAngles();
  EXPECT_NEAR(angles[0], 30, 1e-3);
  EXPECT_NEAR(angles[1], -20, 1e-3);
  EXPECT_NEAR(angles[2], 45, 1e-3);
  PlantTransform(kOut, TransformValue{});
  GetTransformAngles(vdk::GuestPtr<vdk::be_f32>(kAngles), T(kOut));
  EXPECT_EQ(ReadAngles(), (Vec{0, 0, 0}));
}

TEST_F(RotationTest, AnglesReflectedAndWrapped) {
  struct Case {
    const char* name;
    std::array<float, 9> rows;
    uint32_t expected[3];
  };
  const Case cases[] = {
      // A half turn about Y: Z.z < 0 and X.x < 0, every angle reflected, then X and Z wrapped.
      {"half turn about y", {-1, 0, 0, 0, 1, 0, 0, 0, -1}, {Bits(0), Bits(180), Bits(0)}},
      // A half turn about Z: X.x < 0 alone reflects the Z angle.
      {"half turn about z", {-1, 0, 0, 0, -1, 0, 0, 0, 1}, {Bits(0), Bits(0), Bits(180)}},
      // A negative arc sine reflects to N - a: -126.8699 degrees.
      {"negative", {-0.6f, -0.8f, 0, 0.8f, -0.6f, 0, 0, 0, 1}, {Bits(0), Bits(0), 0xC2FDBD64}},
      // X along Z: the pole angle, a0 = 0 and a2 = -asin(Y.x).
      {"pole", {0, 0, 1, 0, 1, 0, -1, 0, 0}, {Bits(0), Bits(90), Bits(0) ^ 0x80000000}},
      // A ratio well inside the range goes straight to the arc sine: asin(0.8) = 53.130104.
      {"inside", {1, 0, 0, 0, 0.6f, 0.8f, 0, -0.8f, 0.6f}, {0x4254853A, Bits(0), Bits(0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantTransform(kOut, MakeTransform(5, c.rows, {0, 0, 0}, {1, 1, 1, 1}));
    GetTransformAngles(vdk::GuestPtr<vdk::be_f32>(kAngles), T(kOut));
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(ReadU32(kAngles + 4 * i), c.expected[i]) << i << ": " << ReadFloat(kAngles + 4 * i);
  }
}

TEST_F(RotationTest, AnglesXAxisLengthRoundsTheXSquareFirst) {
  // L = sqrt(X.y * X.y + X.x * X.x) with X.x * X.x rounded first: for this X axis the other
  // order gives a Z angle one unit in the last place apart (0x424E900A).
  PlantTransform(kOut,
                 MakeTransform(5, {FromBits(0x3F35382F), FromBits(0x3F64F9C6), 0, 0, 0, 0, 0, 0, 1},
                               {0, 0, 0}, kUnitExtra));
  GetTransformAngles(vdk::GuestPtr<vdk::be_f32>(kAngles), T(kOut));
  EXPECT_EQ(ReadU32(kAngles + 8), 0x424E9008u);
}

TEST_F(RotationTest, ArcSineOfARatioRoundedPastOneIsMended) {
  // A quarter turn about X whose Y axis carries one ulp too many: Y.z * (1 / |X.xy|) is
  // 1.0000001, whose arc sine would be the error value (a NaN); it is taken as 1: 90 degrees.
  const float past = FromBits(0x3F800001);
  struct Case {
    const char* name;
    std::array<float, 9> rows;
    uint32_t expected[3];
  };
  const Case cases[] = {
      {"y.z past one", {1, 0, 0, 0, 0, past, 0, -1, 0}, {Bits(90), Bits(0), Bits(0)}},
      {"y.z past minus one", {1, 0, 0, 0, 0, -past, 0, 1, 0}, {Bits(-90), Bits(0), Bits(0)}},
      {"x.z past one", {1e-3f, 0, past, 0, 1, 0, -1, 0, 0}, {Bits(0), Bits(90), Bits(0)}},
      {"pole, y.x past one", {0, 0, 1, past, 0, 0, 0, -1, 0}, {Bits(0), Bits(90), Bits(-90)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantTransform(kOut, MakeTransform(5, c.rows, {0, 0, 0}, {1, 1, 1, 1}));
    GetTransformAngles(vdk::GuestPtr<vdk::be_f32>(kAngles), T(kOut));
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(ReadU32(kAngles + 4 * i), c.expected[i]) << i << ": " << ReadFloat(kAngles + 4 * i);
  }
  // A NaN ratio stays a NaN.
  PlantTransform(
      kOut, MakeTransform(5, {1, 0, 0, 0, 0, std::numeric_limits<float>::quiet_NaN(), 0, -1, 0},
                          {0, 0, 0}, {1, 1, 1, 1}));
  GetTransformAngles(vdk::GuestPtr<vdk::be_f32>(kAngles), T(kOut));
  EXPECT_TRUE(std::isnan(ReadFloat(kAngles)));
}

TEST_F(RotationTest, InvalidKinds) {
  TransformValue t = OfKind(5);
  t.kind = 9;
  PlantTransform(kOut, t);
  PlantVector(kAngles, {7, 7, 7});
  GetTransformAngles(vdk::GuestPtr<vdk::be_f32>(kAngles), T(kOut));
  EXPECT_EQ(ReadAngles(), (Vec{7, 7, 7}));  // no axes, nothing written
  SetTransformAngles(T(kOut), vdk::GuestPtr<vdk::be_f32>(kAngles));
  kRotateTransformX(T(kOut), kQuarter);
  EXPECT_TRUE(SameTransform(ReadTransform(kOut), t));
  EXPECT_EQ(TrapLines(), 3);
}

// ---- Axis-angle rotation ------------------------------------------------------------------------

TEST_F(RotationTest, AxisAngleOfZeroByKind) {
  PlantVector(kAxis, {0, 0, 1});
  for (uint32_t kind = 1; kind <= 8; ++kind) {
    SCOPED_TRACE(kind);
    TransformValue input = OfKind(kind);
    if (kind == 1) input.m[12] = input.m[13] = input.m[14] = 5.0f;  // a stray row 3
    // The kind each kind becomes: 1, 2 -> 5; 3 -> 6; 4 -> 7; the others keep theirs.
    const uint32_t kinds[9] = {0, 5, 5, 6, 7, 5, 6, 7, 8};
    PlantTransform(kOut, input);
    kRotateTransformAxisAngle(T(kOut), V3(kAxis), 0.0f);
    TransformValue expected = input;
    expected.kind = kinds[kind];
    EXPECT_EQ(ReadTransform(kOut).kind, expected.kind);
    EXPECT_EQ(ReadTransform(kOut).m, expected.m);
    EXPECT_EQ(ReadTransform(kOut).extra, expected.extra);
    // With the translation carried: kind 1 gets the origin, kind 3 and 4 their translation
    // scaled.
    PlantTransform(kOut, input);
    kRotateTransformAxisAngleWithTranslation(T(kOut), V3(kAxis), 0.0f);
    if (kind == 1) expected.m[12] = expected.m[13] = expected.m[14] = 0.0f;
    if (kind == 3) expected.m[12] = 2, expected.m[13] = 4, expected.m[14] = 6;
    if (kind == 4) expected.m[12] = 2, expected.m[13] = 8, expected.m[14] = 24;
    EXPECT_EQ(ReadTransform(kOut).kind, expected.kind);
    EXPECT_EQ(ReadTransform(kOut).m, expected.m);
    EXPECT_EQ(ReadTransform(kOut).extra, expected.extra);
  }
  EXPECT_EQ(TrapLines(), 0);
}

TEST_F(RotationTest, AxisAngleActsBeforeTheTransform) {
  // A quarter turn about Z: R's rows (0, -1, 0), (1, 0, 0), (0, 0, 1). On kind 5 (the opposite
  // quarter turn) R x M is the identity; the translation is kept, or carried: (1, 2, 3) x R =
  // (2, -1, 3).
  PlantVector(kAxis, {0, 0, 1});
  const std::array<float, 9> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
  const std::array<float, 9> r{0, -1, 0, 1, 0, 0, 0, 0, 1};
  struct Case {
    uint32_t kind;
    std::array<float, 9> rows;
    uint32_t kind_after;
    Vec carried;
  };
  const Case cases[] = {
      {2, r, 5, {2, -1, 3}},
      {3, {0, -2, 0, 2, 0, 0, 0, 0, 2}, 6, {4, -2, 6}},
      {4, {0, -2, 0, 4, 0, 0, 0, 0, 8}, 7, {8, -2, 24}},
      {5, identity, 5, {1, 2, 3}},
      {6, {2, 0, 0, 0, 2, 0, 0, 0, 2}, 6, {1, 2, 3}},
      {7, {2, 0, 0, 0, 4, 0, 0, 0, 8}, 7, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const TransformValue input = OfKind(c.kind);
    for (const bool carry : {false, true}) {
      PlantTransform(kOut, input);
      if (carry) {
        kRotateTransformAxisAngleWithTranslation(T(kOut), V3(kAxis), kQuarter);
      } else {
        kRotateTransformAxisAngle(T(kOut), V3(kAxis), kQuarter);
      }
      const TransformValue t = ReadTransform(kOut);
      EXPECT_EQ(t.kind, c.kind_after);
      ExpectRowsNear(kOut, c.rows);
      EXPECT_EQ(t.extra, input.extra);
      const Vec translation = TranslationOf(t);
      const Vec expected = carry && c.kind <= 4 ? c.carried : TranslationOf(input);
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(translation[i], expected[i], 1e-5f) << i;
      if (!carry || c.kind >= 5) {
        EXPECT_EQ(translation, TranslationOf(input));
      }
    }
  }
  // Kind 8 keeps its quaternion while its matrix turns.
  PlantTransform(kOut, OfKind(8));
  kRotateTransformAxisAngle(T(kOut), V3(kAxis), kQuarter);
  EXPECT_EQ(ReadTransform(kOut).kind, 8u);
  EXPECT_EQ(ReadTransform(kOut).extra, OfKind(8).extra);
  ExpectRowsNear(kOut, {0, 0, -2, 0, 1, 0, 3, 0, 0});
}

TEST_F(RotationTest, AxisAngleKeepsTheTranslationWords) {
  // Row 3 is saved and put back around the rotation (kinds 1, 2, 5, 6 and 8) or not touched
  // (kinds 3 and 4): -0.0 and a signalling NaN keep their words, which the product would not.
  PlantVector(kAxis, {0, 0, 1});
  const uint32_t row3[4] = {0x80000000, 0x7F800001, 0x40400000, 0x3F800000};
  for (const uint32_t kind : {1u, 2u, 3u, 4u, 5u, 6u, 8u}) {
    SCOPED_TRACE(kind);
    PlantTransform(kOut, OfKind(kind));
    for (int i = 0; i < 4; ++i)
      PlantU32(kOut + 52 + 4 * static_cast<uint32_t>(i), row3[i]);
    kRotateTransformAxisAngle(T(kOut), V3(kAxis), 0.5f);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(ReadU32(kOut + 52 + 4 * static_cast<uint32_t>(i)), row3[i]) << i;
  }
}

TEST_F(RotationTest, AxisAngleKindSevenRestoresItsScale) {
  // Equal factors come back as kind 6, unit factors as kind 5 (ScaleTransform's reductions).
  PlantVector(kAxis, {0, 0, 1});
  struct Case {
    float s;
    uint32_t kind;
  };
  for (const Case& c : {Case{3, 6}, Case{1, 5}}) {
    PlantTransform(
        kOut, MakeTransform(7, {0, c.s, 0, -c.s, 0, 0, 0, 0, c.s}, {1, 2, 3}, {c.s, c.s, c.s, 1}));
    kRotateTransformAxisAngle(T(kOut), V3(kAxis), kQuarter);
    EXPECT_EQ(ReadTransform(kOut).kind, c.kind) << c.s;
  }
}

TEST_F(RotationTest, AxisAngleDegenerateAxesAndInvalidKinds) {
  // A zero axis with cos h != 0 is the identity rotation; a longer axis does not scale.
  PlantVector(kAxis, {0, 0, 0});
  PlantTransform(kOut, OfKind(5));
  kRotateTransformAxisAngle(T(kOut), V3(kAxis), 1.0f);
  EXPECT_EQ(ReadTransform(kOut).m, OfKind(5).m);
  PlantVector(kAxis, {0, 0, 5});
  PlantTransform(kOut, OfKind(5));
  kRotateTransformAxisAngle(T(kOut), V3(kAxis), 0.5f);
  const TransformValue t = ReadTransform(kOut);
  EXPECT_NEAR(std::hypot(t.m[0], t.m[1]), 1.0f, 1e-6f);
  for (const uint32_t kind : {0u, 9u}) {
    TransformValue input = OfKind(5);
    input.kind = kind;
    PlantTransform(kOut, input);
    kRotateTransformAxisAngle(T(kOut), V3(kAxis), 0.5f);
    kRotateTransformAxisAngleWithTranslation(T(kOut), V3(kAxis), 0.5f);
    EXPECT_TRUE(SameTransform(ReadTransform(kOut), input));
  }
  EXPECT_EQ(TrapLines(), 4);
}

// ---- Quaternions --------------------------------------------------------------------------------

TEST_F(RotationTest, MatrixOfAUnitQuaternion) {
  struct Case {
    std::array<float, 4> q;
    std::array<float, 9> rows;
  };
  const Case cases[] = {
      {{0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {{0, 0, 0, 2}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},  // w does not enter the diagonal
      {{1, 0, 0, 0}, {1, 0, 0, 0, -1, 0, 0, 0, -1}},
      {{1, 1, 1, 1}, {-3, 0, 4, 4, -3, 0, 0, 4, -3}},  // not normalised
  };
  for (const Case& c : cases) {
    Scribble(kScratch);
    MatrixFromUnitQuaternion(M4(kScratch), c.q[0], c.q[1], c.q[2], c.q[3]);
    const TransformValue m = MakeTransform(1, c.rows, {0, 0, 0}, {});
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(ReadFloat(kScratch + 4 * i), m.m[i]) << i;
  }
}

TEST_F(RotationTest, TransformsFromQuaternions) {
  // From the transform's own trailing floats: the unit and B forms write 1.0 there first and so
  // read (1, 1, 1, 1); SetTransformFromQuaternion reads the quaternion first.
  struct Case {
    const char* name;
    void (*set)(TransformPtr, vdk::GuestPtr<Quaternion>);
    std::array<float, 9> rows;
  };
  const Case cases[] = {
      {"unit", SetTransformFromUnitQuaternion, {-3, 0, 4, 4, -3, 0, 0, 4, -3}},
      {"B", SetTransformFromQuaternionB, {0, 0, 1, 1, 0, 0, 0, 1, 0}},
      {"normalised", SetTransformFromQuaternion, {-1, 0, 0, 0, -1, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantTransform(kOut, OfKind(8));
    c.set(T(kOut), vdk::GuestPtr<Quaternion>(kOut + 68));
    // Kind 5, the rotation, translation dropped, trailing floats 1.0.
    EXPECT_TRUE(
        SameTransform(ReadTransform(kOut), MakeTransform(5, c.rows, {0, 0, 0}, {1, 1, 1, 1})));
  }
  PlantFloats(kQuat, std::array<float, 4>{0, 0, 0, 2}.data(), 4);
  SetTransformFromQuaternion(T(kOut), vdk::GuestPtr<Quaternion>(kQuat));
  EXPECT_TRUE(SameTransform(
      ReadTransform(kOut), MakeTransform(5, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, {1, 1, 1, 1})));
}

TEST_F(RotationTest, OrientedScale) {
  struct Case {
    const char* name;
    std::array<float, 4> q;
    Vec scale;
    std::array<float, 9> rows;
  };
  const float h = 0.707106769f;  // sin and cos of 45 degrees
  const Case cases[] = {
      {"uniform 2", {0, 0, 1, 0}, {2, 2, 2}, {2, 0, 0, 0, 2, 0, 0, 0, 2}},
      {"ones", {0, 0, 1, 0}, {1, 1, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"along x of a quarter turn", {0, 0, h, h}, {2, 1, 1}, {1, 0, 0, 0, 2, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantTransform(kOut, OfKind(2));
    PlantFloats(kQuat, c.q.data(), 4);
    PlantVector(kAxis, c.scale);
    SetTransformFromOrientedScale(T(kOut), V3(kAxis), vdk::GuestPtr<Quaternion>(kQuat));
    const TransformValue t = ReadTransform(kOut);
    EXPECT_EQ(t.kind, 8u);
    ExpectRowsNear(kOut, c.rows);
    EXPECT_EQ(t.m[3], 0.0f);
    EXPECT_EQ(TranslationOf(t), (Vec{0, 0, 0}));
    EXPECT_EQ(t.m[15], 1.0f);
    EXPECT_EQ(t.extra, c.q);
  }
  // Bit for bit: element [i][j] sums R[i][k] times the scaled element R[j][k] s_k, so the
  // rounding makes it differ from [j][i] here ([0][2] 0xBE2B65CD, [2][0] 0xBE2B65CE).
  const uint32_t q_words[4] = {0xBDC30DA8, 0x3DF4D3E4, 0x3F593221, 0xBD8CB283};
  for (uint32_t i = 0; i < 4; ++i)
    PlantU32(kQuat + 4 * i, q_words[i]);
  PlantVector(kAxis, {0.75f, 0.75f, 1.5f});
  SetTransformFromOrientedScale(T(kOut), V3(kAxis), vdk::GuestPtr<Quaternion>(kQuat));
  const uint32_t rows[9] = {0x3F4AE13C, 0xBD398B67, 0xBE2B65CD, 0xBD398B67, 0x3F4C5C4A,
                            0x3E36B058, 0xBE2B65CE, 0x3E36B057, 0x3FB4613F};
  for (uint32_t r = 0; r < 3; ++r) {
    for (uint32_t c = 0; c < 3; ++c)
      EXPECT_EQ(ReadU32(kOut + 4 + 16 * r + 4 * c), rows[3 * r + c]) << r << ", " << c;
  }
  // The product with a transposed 3x3 part: out = b aT, column 3 (0, 0, 0, 1), row 3 of out
  // otherwise untouched.
  const float a[16] = {1, 2, 3, 9, 4, 5, 6, 9, 7, 8, 9, 9, 9, 9, 9, 9};
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  PlantFloats(kScratch, a, 16);
  PlantFloats(kScratch + 64, identity, 16);
  Scribble(kOut);
  MultiplyByTransposed3x3(M4(kOut), M4(kScratch), M4(kScratch + 64));
  const float expected[12] = {1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0};
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(ReadFloat(kOut + 4 * i), expected[i]) << i;
  EXPECT_EQ(ReadBytes(kOut + 48, 12), std::vector<uint8_t>(12, 0xA5));
  EXPECT_EQ(ReadFloat(kOut + 60), 1.0f);
}

}  // namespace
}  // namespace tavo::engine::transform::test
