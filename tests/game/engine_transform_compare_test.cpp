// Comparisons: the tolerance test (strictly less, a NaN failing, -0.0 equal to 0.0), what each
// kind compares, the exact comparisons, the comparison without scale, and the shared identity
// transform created once.
#include <limits>

#include "engine/scene/scene_api.h"
#include "engine/transform/transform_ops_api.h"
#include "engine_transform_ops_fixture.h"

namespace tavo::engine::transform::test {
namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr uint32_t kIdentityBlock = 0x82A00800;

using CompareTest = TransformOpsTest;

// Both matrices start as the identity and differ in one planted element, so that element alone
// decides the result. Elements 0, 9 and 15 are the first, row 2 column 1, and the last.
TEST_F(CompareTest, MatrixElementTest) {
  struct Case {
    const char* name;
    float a, b, tolerance;
    uint32_t expected;
  };
  // The test is |a - b| < tolerance. With tolerance 0 even equal matrices fail, because 0 < 0 is
  // false, and a NaN on either side of the comparison makes it false too.
  const Case cases[] = {
      {"equal", 3, 3, kTolerance, 1},
      {"exactly the tolerance apart", kTolerance, 0, kTolerance, 0},
      {"less than the tolerance", kTolerance / 2, 0, kTolerance, 1},
      {"zero tolerance", 3, 3, 0, 0},
      {"nan", kNan, kNan, kTolerance, 0},
      {"nan tolerance", 3, 3, kNan, 0},
      {"signed zeros", -0.0f, 0.0f, kTolerance, 1},
  };
  for (const Case& c : cases) {
    for (int element : {0, 9, 15}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(element));
      PlantTransform(kOuter, TransformValue{});
      PlantTransform(kInner, TransformValue{});
      // The first 4 skips the kind word, so element 9 lies at byte 4 + 36 = 40 of the record.
      PlantFloat(kOuter + 4 + 4 * element, c.a);
      PlantFloat(kInner + 4 + 4 * element, c.b);
      EXPECT_EQ(MatricesNearlyEqual(M4(kOuter + 4), M4(kInner + 4), c.tolerance), c.expected);
    }
  }
}

TEST_F(CompareTest, WhatEachKindCompares) {
  struct Case {
    const char* name;
    TransformValue a, b;
    float tolerance;
    uint32_t nearly, exactly;
  };
  TransformValue kind2a = OfKind(2), kind2b = OfKind(2), kind2c = OfKind(2);
  kind2b.m[14] = 3.5f;            // translation (1, 2, 3.5)
  kind2c.m[0] = kind2c.m[5] = 9;  // rows 0 to 2 are not looked at
  TransformValue kind3 = OfKind(3), kind3b = OfKind(3), kind3c = OfKind(3);
  kind3b.extra = {3, 3, 3, 1};
  kind3c.extra[3] = 7;  // the fourth trailing float is never compared
  TransformValue kind1 = OfKind(1), kind1b = OfKind(1), kind2zero = OfKind(1);
  kind1b.m[0] = 5;
  // Copied from the kind 1 value, so the kind word is all that separates it from kind1, and that
  // is enough to give 0.
  kind2zero.kind = 2;
  TransformValue kind8 = OfKind(8), kind8b = OfKind(8);
  kind8b.extra = {1, 0, 0, 0};  // a different quaternion
  TransformValue kind5 = OfKind(5), kind5b = OfKind(5);
  // Adding 1 to the bits of 1.0 gives the next float up, 1 + 2^-23: near enough for the tolerance
  // test, unequal for the exact one.
  kind5b.m[1] = FromBits(Bits(1.0f) + 1);  // one ulp
  TransformValue zero_t = OfKind(2), minus_zero_t = OfKind(2);
  zero_t.m[12] = 0.0f;
  minus_zero_t.m[12] = -0.0f;
  // The last two columns are the tolerance result and the exact result. Translations 3 and 3.5
  // fail at 0.25 and pass at 1, but are never exactly equal. For scales 2 and 3 the matrices are
  // the same, so the trailing floats alone give the 0.
  const Case cases[] = {
      {"two identities", kind1, kind1b, kTolerance, 1, 1},
      {"identity and zero translation", kind1, kind2zero, kTolerance, 0, 0},
      {"translations 0.5 apart, tolerance 0.25", kind2a, kind2b, 0.25f, 0, 0},
      {"translations 0.5 apart, tolerance 1", kind2a, kind2b, 1.0f, 1, 0},
      {"rows of kind 2", kind2a, kind2c, kTolerance, 1, 1},
      {"scales 2 and 3", kind3, kind3b, 0.5f, 0, 0},
      {"fourth trailing float", kind3, kind3c, kTolerance, 1, 1},
      {"kind 8 quaternions", kind8, kind8b, kTolerance, 1, 1},
      {"one ulp in a rotation", kind5, kind5b, kTolerance, 1, 0},
      {"signed zero translation", zero_t, minus_zero_t, kTolerance, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantTransform(kOuter, c.a);
    PlantTransform(kInner, c.b);
    EXPECT_EQ(TransformsNearlyEqual(T(kOuter), T(kInner), c.tolerance), c.nearly);
    EXPECT_EQ(kTransformsEqual(T(kOuter), T(kInner)), c.exactly);
    // The bare matrix comparison knows no kind and covers all sixteen elements: kind1 against
    // kind1b gives 0 here although the transforms count as equal. Float equality also makes -0.0
    // match 0.0 in the expected value.
    EXPECT_EQ(MatricesEqual(M4(kOuter + 4), M4(kInner + 4)), c.a.m == c.b.m ? 1u : 0u);
  }
  EXPECT_EQ(TrapLines(), 0);
}

TEST_F(CompareTest, NansMakeTransformsUnequal) {
  for (uint32_t kind = 1; kind <= 8; ++kind) {
    SCOPED_TRACE(kind);
    TransformValue t = OfKind(kind);
    PlantTransform(kOuter, t);
    // The same record is passed twice, and it must equal itself before a NaN is planted for the
    // later checks to mean anything.
    EXPECT_EQ(kTransformsEqual(T(kOuter), T(kOuter)), 1u);
    // A NaN in a compared value (the translation for every kind but 1) makes it unequal to
    // itself; in rows 0 to 2 of kinds 2 to 4 it is not looked at.
    PlantFloat(kOuter + 4 + 52, kNan);
    EXPECT_EQ(kTransformsEqual(T(kOuter), T(kOuter)), kind == 1 ? 1u : 0u);
    EXPECT_EQ(TransformsNearlyEqual(T(kOuter), T(kOuter), kTolerance), kind == 1 ? 1u : 0u);
    // Replanting removes the NaN from the translation, so the next one, in element 0, is tested
    // alone.
    PlantTransform(kOuter, t);
    PlantFloat(kOuter + 4, kNan);
    // This is the expected result: 0 for kinds 5 to 8, where the NaN in element 0 is compared, and
    // 1 for kinds 1 to 4, where it is passed over.
    const uint32_t rows_compared = kind >= 5 ? 0u : 1u;
    EXPECT_EQ(kTransformsEqual(T(kOuter), T(kOuter)), rows_compared);
  }
}

// Two records of the same invalid kind get past the kind check and raise the assertion, once for
// each of the three functions.
TEST_F(CompareTest, InvalidKinds) {
  TransformValue nine = OfKind(5), nine_b = OfKind(5);
  nine.kind = nine_b.kind = 9;
  PlantTransform(kOuter, nine);
  PlantTransform(kInner, nine_b);
  EXPECT_EQ(kTransformsEqual(T(kOuter), T(kInner)), 0u);
  EXPECT_EQ(TransformsNearlyEqual(T(kOuter), T(kInner), kTolerance), 0u);
  EXPECT_EQ(kTransformsEqualIgnoringScale(T(kOuter), T(kInner)), 0u);
  EXPECT_EQ(TrapLines(), 3);
  // Different kinds give 0 without the assertion, even with one invalid, stripped or not.
  PlantTransform(kInner, OfKind(1));
  EXPECT_EQ(kTransformsEqual(T(kOuter), T(kInner)), 0u);
  EXPECT_EQ(TransformsNearlyEqual(T(kOuter), T(kInner), kTolerance), 0u);
  PlantTransform(kInner, OfKind(6));
  EXPECT_EQ(kTransformsEqualIgnoringScale(T(kOuter), T(kInner)), 0u);
  EXPECT_EQ(TrapLines(), 3);
}

TEST_F(CompareTest, IgnoringScale) {
  struct Case {
    const char* name;
    TransformValue a, b;
    uint32_t expected;
  };
  TransformValue kind5_off = OfKind(5);
  kind5_off.m[1] = FromBits(Bits(1.0f) + 1);
  TransformValue kind6_near = OfKind(6);
  kind6_near.m[1] = 2.0f + kTolerance;  // stripped: 1 + tolerance / 2, within the tolerance
  // Stripping turns kinds 3 and 4 into 2, and kinds 6, 7 and 8 into 5, so the kinds can match
  // afterwards. The tolerance applies once an operand was stripped; two kind 5 records are
  // compared exactly, and one ulp gives 0.
  const Case cases[] = {
      {"scaled against unscaled rotation", OfKind(6), OfKind(5), 1},
      {"per-axis scale against its rotation", OfKind(7), OfKind(5), 1},
      {"scale against translation", OfKind(3), OfKind(2), 1},
      {"per-axis scale against translation", OfKind(4), OfKind(2), 1},
      {"different rotations", OfKind(6),
       MakeTransform(5, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 3}, {1, 1, 1, 1}), 0},
      {"neither stripped: exact", OfKind(5), kind5_off, 0},
      {"stripped: within the tolerance", kind6_near, OfKind(5), 1},
      // Kind 8 is stripped through its quaternion (a half turn about Z), not its matrix.
      {"general against its quaternion's rotation", OfKind(8),
       MakeTransform(5, {-1, 0, 0, 0, -1, 0, 0, 0, 1}, {1, 2, 3}, {1, 1, 1, 1}), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantTransform(kOuter, c.a);
    PlantTransform(kInner, c.b);
    EXPECT_EQ(kTransformsEqualIgnoringScale(T(kOuter), T(kInner)), c.expected);
    // Swapping the operands must not change the answer, whichever side is the one being stripped.
    EXPECT_EQ(kTransformsEqualIgnoringScale(T(kInner), T(kOuter)), c.expected);
    // The operands are only read.
    EXPECT_TRUE(SameTransform(ReadTransform(kOuter), c.a));
    EXPECT_TRUE(SameTransform(ReadTransform(kInner), c.b));
  }
}

TEST_F(CompareTest, SharedIdentityIsCreatedOnce) {
  int allocations = 0;
  RegisterDouble(scene::kNewTransform, [&] {
    ++allocations;
    return kIdentityBlock;
  });
  // Filling the block with other bytes first proves that creation writes the whole identity and
  // does not rely on cleared memory.
  Scribble(kIdentityBlock);  // what the allocator handed out
  CreateSharedIdentityTransform();
  EXPECT_EQ(allocations, 1);
  EXPECT_TRUE(SameTransform(ReadTransform(kIdentityBlock), TransformValue{}));
  // The accessors read the pointer; none of them allocates.
  EXPECT_EQ(SharedIdentityTransform().address(), kIdentityBlock);
  // Cleared so that the address read back can only come from the call, which stores it through the
  // pointer as a big-endian word.
  PlantU32(kScratch, 0);
  GetSharedIdentityTransform(vdk::GuestPtr<vdk::be_u32>(kScratch));
  EXPECT_EQ(ReadU32(kScratch), kIdentityBlock);
  EXPECT_EQ(IsSharedIdentityTransform(T(kIdentityBlock)), 1u);
  EXPECT_EQ(IsSharedIdentityTransform(T(kOuter)), 0u);
  PlantTransform(kOuter, OfKind(5));
  EXPECT_EQ(TransformIsIdentity(T(kOuter), kTolerance), 0u);
  EXPECT_EQ(allocations, 1);
}

TEST_F(CompareTest, IdentityTest) {
  // The double must be in place before the creation call, which asks it for the block. The shared
  // identity then exists before the first query below.
  RegisterDouble(scene::kNewTransform, [] { return kIdentityBlock; });
  CreateSharedIdentityTransform();
  struct Case {
    const char* name;
    TransformValue t;
    uint32_t expected;
  };
  TransformValue kind1 = OfKind(1);
  kind1.m[0] = 5;  // kind 1 is the identity whatever its matrix
  // Element 1 is half a tolerance away from the identity's 0, so the strict test still passes.
  TransformValue near5 =
      MakeTransform(5, {1, kTolerance / 2, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, {1, 1, 1, 1});
  TransformValue near2 =
      MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {kTolerance / 2, 0, 0}, {1, 1, 1, 1});
  TransformValue far2 = MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0}, {1, 1, 1, 1});
  TransformValue invalid = TransformValue{};
  invalid.kind = 9;  // not looked at: the matrix decides
  const Case cases[] = {
      {"kind 1", kind1, 1},
      {"rotation near the identity", near5, 1},
      {"translation near zero", near2, 1},
      {"translation", far2, 0},
      {"invalid kind, identity matrix", invalid, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantTransform(kOuter, c.t);
    EXPECT_EQ(TransformIsIdentity(T(kOuter), kTolerance), c.expected);
  }
  // Kind 9 raises no assertion here, unlike in the comparison of two records with the same invalid
  // kind.
  EXPECT_EQ(TrapLines(), 0);
}

}  // namespace
}  // namespace tavo::engine::transform::test
