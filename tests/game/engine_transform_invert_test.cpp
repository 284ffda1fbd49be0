// Inversion: every kind through the general inverse, the inverse without the quaternion step and
// the rigid inverse, each in place and into a second record; the matrix routines they use.
#include <string>
#include <vector>

#include "engine_transform_fixture.h"
#include "script/errors/errors_api.h"

namespace tavo::engine::transform::test {
namespace {

constexpr std::array<float, 4> kOnes{1, 1, 1, 1};
constexpr std::array<float, 9> kIdentityRows{1, 0, 0, 0, 1, 0, 0, 0, 1};
constexpr float kMinusZero = -0.0f;
constexpr float kHalfRoot2 = 0.707106769f;  // 0x3F3504F3

struct InverseCase {
  const char* name;
  TransformValue in;
  TransformValue inverse;  // InvertTransform
  TransformValue rigid;    // InvertRigidTransform
};

// Operands whose inverses are exact; the signs of zeros are those of the operations' order.
std::vector<InverseCase> Cases() {
  return {
      {"identity", TransformValue{}, TransformValue{}, TransformValue{}},
      {"translation", MakeTransform(2, kIdentityRows, {1, 2, 3}, kOnes),
       MakeTransform(2, kIdentityRows, {-1, -2, -3}, kOnes),
       MakeTransform(2, kIdentityRows, {-1, -2, -3}, kOnes)},
      {"uniform scale", MakeTransform(3, {2, 0, 0, 0, 2, 0, 0, 0, 2}, {2, 0, 0}, {2, 2, 2, 1}),
       MakeTransform(3, {0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f}, {-1, kMinusZero, kMinusZero},
                     {0.5f, 0.5f, 0.5f, 1}),
       MakeTransform(2, kIdentityRows, {-2, kMinusZero, kMinusZero}, kOnes)},
      // The new scale comes from the diagonal; the fourth trailing float is the input's.
      {"per-axis scale", MakeTransform(4, {1, 0, 0, 0, 2, 0, 0, 0, 4}, {0, 1, 0}, {9, 9, 9, 3}),
       MakeTransform(4, {1, 0, 0, 0, 0.5f, 0, 0, 0, 0.25f}, {kMinusZero, -0.5f, kMinusZero},
                     {1, 0.5f, 0.25f, 3}),
       MakeTransform(2, kIdentityRows, {kMinusZero, -1, kMinusZero}, kOnes)},
      {"rotation", MakeTransform(5, {0, 1, 0, -1, 0, 0, 0, 0, 1}, {1, 0, 0}, kOnes),
       MakeTransform(5, {0, -1, 0, 1, 0, 0, 0, 0, 1}, {kMinusZero, 1, kMinusZero}, kOnes),
       MakeTransform(5, {0, -1, 0, 1, 0, 0, 0, 0, 1}, {kMinusZero, 1, kMinusZero}, kOnes)},
      {"rotation with uniform scale",
       MakeTransform(6, {2, 0, 0, 0, 0, 2, 0, -2, 0}, {1, 1, 1}, {2, 2, 2, 1}),
       MakeTransform(6, {0.5f, 0, 0, 0, 0, -0.5f, 0, 0.5f, 0}, {-0.5f, -0.5f, 0.5f},
                     {0.5f, 0.5f, 0.5f, 1}),
       MakeTransform(5, {1, 0, 0, 0, 0, -1, 0, 1, 0}, {-1, -1, 1}, kOnes)},
      // Scale 7/8: the 3x3 part times 1 / (s * s), the square rounded first (1 / s / s would
      // give 0x3F924925 on the diagonal), and the trailing floats 1 / s (0x3F924925).
      {"rotation with uniform scale 0.875",
       MakeTransform(6, {0.875f, 0, 0, 0, 0.875f, 0, 0, 0, 0.875f}, {1, 0, 0},
                     {0.875f, 0.875f, 0.875f, 1}),
       MakeTransform(
           6, {FromBits(0x3F924924), 0, 0, 0, FromBits(0x3F924924), 0, 0, 0, FromBits(0x3F924924)},
           {-FromBits(0x3F924924), kMinusZero, kMinusZero},
           {FromBits(0x3F924925), FromBits(0x3F924925), FromBits(0x3F924925), 1}),
       MakeTransform(5, kIdentityRows, {-1, kMinusZero, kMinusZero}, kOnes)},
      // The inverse of a per-axis scale and a rotation is general, with the quaternion of the
      // inverse rotation (a quarter turn about Z back) in the trailing floats.
      {"rotation with per-axis scale",
       MakeTransform(7, {0, 2, 0, -1, 0, 0, 0, 0, 0.5f}, {0, 3, 0}, {2, 1, 0.5f, 1}),
       MakeTransform(8, {0, -1, 0, 0.5f, 0, 0, 0, 0, 2}, {-1.5f, 0, kMinusZero},
                     {0, 0, kHalfRoot2, kHalfRoot2}),
       MakeTransform(5, {0, -1, 0, 1, 0, 0, 0, 0, 1}, {-3, 0, kMinusZero}, kOnes)},
      // Scale (0.875, 1, 2) without rotation: row i of the 3x3 part times 1 / (s_i * s_i), the
      // square rounded first (0x3F924924, where 1 / s / s would give 0x3F924925); the inverse
      // rotation is the identity, its quaternion (0, 0, 0, 1).
      {"per-axis scale 0.875, 1, 2 as kind 7",
       MakeTransform(7, {0.875f, 0, 0, 0, 1, 0, 0, 0, 2}, {1, 0, 0}, {0.875f, 1, 2, 1}),
       MakeTransform(8, {FromBits(0x3F924924), 0, 0, 0, 1, 0, 0, 0, 0.5f},
                     {-FromBits(0x3F924924), kMinusZero, kMinusZero}, {0, 0, 0, 1}),
       MakeTransform(5, kIdentityRows, {-1, kMinusZero, kMinusZero}, kOnes)},
      // The trailing floats of a general inverse are not written (here: the input's, as the
      // second record starts as a copy of the input).
      {"general", MakeTransform(8, {1, 1, 0, 0, 1, 0, 0, 0, 2}, {2, 0, 0}, {0, 0, 0.6f, 0.8f}),
       MakeTransform(8, {1, -1, 0, 0, 1, 0, 0, 0, 0.5f}, {-2, 2, kMinusZero}, {0, 0, 0.6f, 0.8f}),
       TransformValue{}},
  };
}

class InvertTest : public TransformTest {
 protected:
  using Operation = void (*)(TransformPtr, TransformPtr);

  // Into a second record that starts as a copy of the input, and in place: both must give the
  // expected record.
  void Check(Operation op, const TransformValue& in, const TransformValue& expected) {
    PlantTransform(kOuter, in);
    PlantTransform(kSecond, in);
    op(T(kSecond), T(kOuter));
    EXPECT_TRUE(SameTransform(ReadTransform(kSecond), expected)) << "into a second record";
    EXPECT_TRUE(SameTransform(ReadTransform(kOuter), in)) << "the input is only read";
    op(T(kOuter), T(kOuter));
    EXPECT_TRUE(SameTransform(ReadTransform(kOuter), expected)) << "in place";
  }
};

void InvertThroughTable(TransformPtr out, TransformPtr in) {
  kInvertTransform(out, in);
}
void RigidThroughTable(TransformPtr out, TransformPtr in) {
  kInvertRigidTransform(out, in);
}

TEST_F(InvertTest, EveryKindInPlaceAndIntoASecondRecord) {
  for (const InverseCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    Check(&InvertThroughTable, c.in, c.inverse);
    // Without the quaternion step only kind 7's trailing floats differ: not written.
    TransformValue no_quaternion = c.inverse;
    if (c.in.kind == 7) no_quaternion.extra = c.in.extra;
    Check(&InvertTransformNoQuaternion, c.in, no_quaternion);
    if (c.in.kind != 8) Check(&RigidThroughTable, c.in, c.rigid);
  }
  EXPECT_EQ(TrapLines(), 0);
}

TEST_F(InvertTest, FreshOutputsOfTheKindsThatDoNotCopy) {
  // Kinds 1 and 2 write the whole identity first; kind 8 leaves the trailing floats alone.
  for (const InverseCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    PlantTransform(kOuter, c.in);
    Scribble(kSecond);
    kInvertTransform(T(kSecond), T(kOuter));
    const TransformValue out = ReadTransform(kSecond);
    EXPECT_EQ(out.kind, c.inverse.kind);
    EXPECT_TRUE(SameFloats(out.m.data(), c.inverse.m.data(), 16));
    if (c.in.kind == 8) {
      EXPECT_EQ(ReadBytes(kSecond + 68, 16), std::vector<uint8_t>(16, 0xA5));
    } else {
      EXPECT_TRUE(SameFloats(out.extra.data(), c.inverse.extra.data(), 4));
    }
  }
}

TEST_F(InvertTest, ComposingWithTheInverseGivesTheIdentity) {
  // 90 degrees about Z and a translation, from sine and cosine: only nearly exact.
  const float c = std::cos(1.5707964f), s = std::sin(1.5707964f);
  PlantTransform(kOuter, MakeTransform(5, {c, s, 0, -s, c, 0, 0, 0, 1}, {1, 0, 0}, kOnes));
  kInvertTransform(T(kInner), T(kOuter));
  for (const auto& [first, second] : {std::pair{kOuter, kInner}, std::pair{kInner, kOuter}}) {
    kMultiplyTransforms(T(kOut), T(first), T(second));
    const TransformValue r = ReadTransform(kOut);
    const TransformValue identity;
    for (int i = 0; i < 16; ++i)
      EXPECT_NEAR(r.m[i], identity.m[i], 1e-6f) << i;
  }
}

TEST_F(InvertTest, RigidInverseOfAGeneralTransformReportsAndClearsErrorFive) {
  script::errors::kInitErrorRecords();
  kRegisterTransformModule();
  const uint8_t module = ReadU8(kModuleByte);
  std::vector<std::pair<uint16_t, uint8_t>> reports;  // {fatal below, code}
  std::vector<uint32_t> cleared;
  RegisterDouble(script::errors::kRaiseError,
                 [&](uint16_t fatal_below, uint8_t from, uint32_t context, uint16_t code, uint32_t,
                     uint32_t, uint32_t, uint32_t extra) {
                   EXPECT_EQ(from, module);
                   EXPECT_EQ(context, 0u);
                   EXPECT_EQ(extra, 0u);
                   reports.push_back({fatal_below, static_cast<uint8_t>(code)});
                 });
  RegisterDouble(script::errors::kClearError, [&](uint32_t context) {
    EXPECT_EQ(reports.size(), cleared.size() + 1) << "cleared after the report";
    cleared.push_back(context);
  });
  const TransformValue general = Cases().back().in;
  PlantTransform(kOuter, general);
  Scribble(kSecond);
  kInvertRigidTransform(T(kSecond), T(kOuter));
  EXPECT_TRUE(SameTransform(ReadTransform(kSecond), TransformValue{}));
  EXPECT_EQ(reports, (std::vector<std::pair<uint16_t, uint8_t>>{{4, 5}}));
  EXPECT_EQ(cleared, std::vector<uint32_t>{0});
  kInvertRigidTransform(T(kOuter), T(kOuter));  // in place: the record stays
  EXPECT_TRUE(SameTransform(ReadTransform(kOuter), general));
  EXPECT_EQ(reports.size(), 2u);
}

TEST_F(InvertTest, RigidInverseLeavesNoPendingError) {
  // With the real error records: the report is gone again afterwards, and nothing is fatal.
  script::errors::kInitErrorRecords();
  kRegisterTransformModule();
  PlantTransform(kOuter, Cases().back().in);
  kInvertRigidTransform(T(kSecond), T(kOuter));
  EXPECT_EQ(script::errors::kGetErrorCode(ReadU8(kModuleByte), 0), 0u);
  EXPECT_EQ(TrapLines(), 0);
}

TEST_F(InvertTest, InvalidKindsWriteNothing) {
  using Op = void (*)(TransformPtr, TransformPtr);
  const Op ops[] = {&InvertThroughTable, &InvertTransformNoQuaternion, &RigidThroughTable};
  for (const uint32_t kind : {0u, 9u}) {
    for (const Op op : ops) {
      TransformValue in = Cases()[4].in;
      in.kind = kind;
      PlantTransform(kOuter, in);
      Scribble(kSecond);
      const int before = TrapLines();
      op(T(kSecond), T(kOuter));
      EXPECT_EQ(TrapLines() - before, 1);
      EXPECT_EQ(RecordBytes(kSecond), std::vector<uint8_t>(84, 0xA5));
    }
  }
}

TEST_F(InvertTest, TranslationRowWithoutUnitW) {
  // The assertion fires and the inverse still completes with w = 1.0.
  TransformValue in = MakeTransform(2, kIdentityRows, {1, 2, 3}, kOnes);
  in.m[15] = 2.0f;
  PlantTransform(kOuter, in);
  kInvertTransform(T(kSecond), T(kOuter));
  EXPECT_EQ(TrapLines(), 1);
  EXPECT_TRUE(
      SameTransform(ReadTransform(kSecond), MakeTransform(2, kIdentityRows, {-1, -2, -3}, kOnes)));
  in = Cases().back().in;
  in.m[15] = std::nanf("");
  PlantTransform(kOuter, in);
  kInvertTransform(T(kSecond), T(kOuter));
  EXPECT_EQ(TrapLines(), 2);
  EXPECT_EQ(ReadFloat(kSecond + 4 + 60), 1.0f);
}

TEST_F(InvertTest, SingularInputGivesInfinitiesWithoutAReport) {
  PlantTransform(kOuter, MakeTransform(4, {1, 0, 0, 0, 0, 0, 0, 0, 2}, {0, 0, 0}, {1, 0, 2, 1}));
  kInvertTransform(T(kSecond), T(kOuter));
  EXPECT_TRUE(std::isinf(ReadFloat(kSecond + 4 + 20)));  // m11
  EXPECT_TRUE(std::isinf(ReadFloat(kSecond + 68 + 4)));
  EXPECT_EQ(TrapLines(), 0);
}

// ---- The matrix routines ---------------------------------------------------------------------

TEST_F(InvertTest, NegateTranslationRowFlipsSignBitsAndAssertsOnW) {
  struct Case {
    std::array<uint32_t, 4> in;
    std::array<uint32_t, 4> out;
    int traps;
  };
  const Case cases[] = {
      {{0, 0, 0, 0x3F800000}, {0x80000000, 0x80000000, 0x80000000, 0x3F800000}, 0},
      {{0x3F800000, 0x40000000, 0x40400000, 0x40000000},
       {0xBF800000, 0xC0000000, 0xC0400000, 0x3F800000},
       1},
      // A NaN keeps its payload (signalling included); a NaN w asserts.
      {{0x7F800001, 0xFFC00123, 0x80000000, 0x7FC00000},
       {0xFF800001, 0x7FC00123, 0x00000000, 0x3F800000},
       1},
  };
  for (const Case& c : cases) {
    for (const bool in_place : {false, true}) {
      for (int i = 0; i < 4; ++i)
        PlantU32(kScratch + 4 * i, c.in[i]);
      const uint32_t out = in_place ? kScratch : kSecond;
      const int before = TrapLines();
      NegateTranslationRow(V4(out), V4(kScratch));
      EXPECT_EQ(TrapLines() - before, c.traps);
      for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ReadU32(out + 4 * i), c.out[i]) << i << (in_place ? " in place" : "");
    }
  }
}

TEST_F(InvertTest, TransposeRotationInPlaceAndIntoAnother) {
  float m[16];
  for (int i = 0; i < 16; ++i)
    m[i] = static_cast<float>(i + 1);
  const float expected[16] = {1, 5, 9, 4, 2, 6, 10, 8, 3, 7, 11, 12, 13, 14, 15, 16};
  PlantFloats(kScratch, m, 16);
  TransposeRotation(M4(kSecond), M4(kScratch));
  float out[16];
  for (int i = 0; i < 16; ++i)
    out[i] = ReadFloat(kSecond + 4 * i);
  EXPECT_TRUE(SameFloats(out, expected, 16));
  TransposeRotation(M4(kScratch), M4(kScratch));
  for (int i = 0; i < 16; ++i)
    out[i] = ReadFloat(kScratch + 4 * i);
  EXPECT_TRUE(SameFloats(out, expected, 16));
}

TEST_F(InvertTest, RotateTranslationRowIgnoresTheTranslationAndW) {
  const float m[16] = {0, 1, 0, 7, -1, 0, 0, 7, 0, 0, 2, 7, 100, 200, 300, 7};
  const float v[4] = {1, 2, 3, 0};
  const float expected[4] = {-2, 1, 6, 1};
  for (const bool in_place : {false, true}) {
    PlantFloats(kScratch, m, 16);
    PlantFloats(kSecond, v, 4);
    const uint32_t out = in_place ? kSecond : kOut;
    RotateTranslationRow(V4(out), M4(kScratch), V4(kSecond));
    const float actual[4] = {ReadFloat(out), ReadFloat(out + 4), ReadFloat(out + 8),
                             ReadFloat(out + 12)};
    EXPECT_TRUE(SameFloats(actual, expected, 4));
  }
  // Into the matrix's own translation row (which is not read).
  PlantFloats(kScratch, m, 16);
  PlantFloats(kSecond, v, 4);
  RotateTranslationRow(V4(kScratch + 48), M4(kScratch), V4(kSecond));
  EXPECT_EQ(ReadFloat(kScratch + 48), -2.0f);
}

TEST_F(InvertTest, ScaleMatrixRows) {
  float m[16] = {1, 0, 0, 5, 0, 1, 0, 5, 0, 0, 1, 5, 7, 8, 9, 6};
  const float expected[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 7, 8, 9, 6};
  for (const bool in_place : {false, true}) {
    PlantFloats(kScratch, m, 16);
    PlantVector(kOut, {2, 3, 4});
    const uint32_t dst = in_place ? kScratch : kSecond;
    ScaleMatrixRows(M4(dst), V3(kOut), M4(kScratch));
    float out[16];
    for (int i = 0; i < 16; ++i)
      out[i] = ReadFloat(dst + 4 * i);
    EXPECT_TRUE(SameFloats(out, expected, 16));
  }
}

TEST_F(InvertTest, AffineInverseOfARotationAndOfASingularMatrix) {
  // A rotation with translation t: the transpose and -t x R^T.
  const float m[16] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 2, 3, 1};
  PlantFloats(kScratch, m, 16);
  InvertAffineMatrix(M4(kSecond), M4(kScratch));
  const float expected[16] = {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, -3, -1, -2, 1};
  float out[16];
  for (int i = 0; i < 16; ++i)
    out[i] = ReadFloat(kSecond + 4 * i);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(out[i], expected[i]) << i;  // -0.0 and 0.0 both allowed here
  // A zero row: no report, non-finite elements.
  const float singular[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  PlantFloats(kScratch, singular, 16);
  InvertAffineMatrix(M4(kSecond), M4(kScratch));
  EXPECT_FALSE(std::isfinite(ReadFloat(kSecond)));
  EXPECT_EQ(TrapLines(), 0);
}

TEST_F(InvertTest, QuaternionFromMatrixCases) {
  struct Case {
    const char* name;
    std::array<float, 9> rows;
    std::array<float, 4> q;  // x, y, z, w
  };
  const Case cases[] = {
      {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0, 1}},
      {"half turn about X: case 0", {1, 0, 0, 0, -1, 0, 0, 0, -1}, {1, 0, 0, 0}},
      {"half turn about Y: case 1", {-1, 0, 0, 0, 1, 0, 0, 0, -1}, {0, 1, 0, 0}},
      {"half turn about Z: case 2", {-1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 0, 1, 0}},
      // Equal diagonal elements: the lowest index wins.
      {"tie between 1 and 2", {-1, 0, 0, 0, 0, 0, 0, 0, 0}, {0, kHalfRoot2, 0, 0}},
      // Ties with index 0, with off-diagonal elements that tell the cases apart: case 0 with
      // s = sqrt(1.5), x = K s, y = (m01 + m10) K / s, z = 0, w = (m21 - m12) K / s.
      {"tie between 0 and 1",
       {0, 0.5f, 0, 0.25f, 0, 0, 0, 0.125f, -0.5f},
       {0x1.3988e2p-1f, 0x1.3988ep-2f, 0, 0x1.a20bd6p-5f}},
      {"tie between 0 and 2",
       {0, 0.5f, 0, 0.25f, -0.5f, 0, 0, 0.125f, 0},
       {0x1.3988e2p-1f, 0x1.3988ep-2f, 0, 0x1.a20bd6p-5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantTransform(kScratch, MakeTransform(5, c.rows, {0, 0, 0}, kOnes));
    QuaternionFromMatrix(M4(kScratch + 4), vdk::GuestPtr<vdk::be_f32>(kOut),
                         vdk::GuestPtr<vdk::be_f32>(kOut + 4), vdk::GuestPtr<vdk::be_f32>(kOut + 8),
                         vdk::GuestPtr<vdk::be_f32>(kOut + 12));
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(ReadFloat(kOut + 4 * i), c.q[i]) << i;
  }
}

}  // namespace
}  // namespace tavo::engine::transform::test
