// The mesh classes' one-line operations and the geometry preparation's float comparisons, against
// the image's zero (0x82005390) and tolerance (0x8200A314) planted by the test.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "resource/mesh/mesh_api.h"
#include "resource_mesh_fixture.h"
#include "support/guest_test.h"

namespace tavo::resource::mesh::test {
namespace {

// Runs small mesh routines on operands planted in guest memory and reads the results back from
// there. The fixture commits a scratch area and the pages of two float constants, plants both,
// then installs the registered functions. A test may replant a constant before a call, because the
// routines are expected to read it from guest memory each time. The last tests run the shared
// render state reset from planted cells and ask the graphics device which cull mode it was left
// with.
constexpr uint32_t kArea = 0x38000000;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class SmallRoutinesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kArea, 0x10000);
    // The range ends at 0x8200B000, so it covers both constants, and it has to be committed before
    // they are planted.
    Commit(0x82005000, 0x6000);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x8200A314, 0.01f);
    InstallRegisteredFunctions();
  }
  void PlantPoint(uint32_t at, float x, float y, float z) {
    PlantFloat(at, x);
    PlantFloat(at + 4, y);
    PlantFloat(at + 8, z);
  }
};

TEST_F(SmallRoutinesTest, KeyGroupKeepsTheSign) {
  EXPECT_EQ(KeyGroup(0x00030004), 3);
  EXPECT_EQ(KeyGroup(0xFFFF0001), -1);
}

TEST_F(SmallRoutinesTest, OrMaskIntoWordSetsBitsOfTheIndexedDoubleword) {
  PlantU64(kArea + 8, 0x0000000100000000ull);
  // A zero mask changes no bit, so this call just returns the stored doubleword; index 1 means
  // byte offset 8.
  EXPECT_EQ(OrMaskIntoWord(kArea, 1, 0), 0x0000000100000000ull);
  EXPECT_EQ(OrMaskIntoWord(kArea, 1, 0x8000000000000001ull), 0x8000000100000001ull);
  EXPECT_EQ(ReadU64(kArea + 8), 0x8000000100000001ull);
}

TEST_F(SmallRoutinesTest, AddVector3WorksInPlace) {
  PlantPoint(kArea, 1.5f, -2.0f, 3.0f);
  // Floats near 3 lie about 2.4e-7 apart, so adding 1e-8 leaves 3.0 unchanged.
  PlantPoint(kArea + 16, 0.25f, 2.0f, 1e-8f);
  AddVector3(kArea, kArea, kArea + 16);
  EXPECT_EQ(ReadFloat(kArea), 1.75f);
  EXPECT_EQ(ReadFloat(kArea + 4), 0.0f);
  EXPECT_EQ(ReadFloat(kArea + 8), 3.0f);  // single-precision sum
}

TEST_F(SmallRoutinesTest, SettersGettersAndStores) {
  SetFloatAt0(kArea, 1.0f);
  SetFloatAt4(kArea, 2.0f);
  SetFloatAt8(kArea, 3.0f);
  SetVec4Y(kArea + 32, 4.0f);
  EXPECT_EQ(ReadFloat(kArea), 1.0f);
  EXPECT_EQ(ReadFloat(kArea + 4), 2.0f);
  EXPECT_EQ(ReadFloat(kArea + 8), 3.0f);
  EXPECT_EQ(ReadFloat(kArea + 36), 4.0f);
  // The quiet bit 0x00400000 is clear, and floating-point handling could set it; comparing words
  // shows the bits were moved untouched.
  for (uint32_t i = 0; i < 4; ++i) PlantU32(kArea + 720 + 4 * i, 0x7FA00000 + i);  // signalling NaNs
  GetVectorAt720(kArea + 0x400, kArea);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(ReadU32(kArea + 0x400 + 4 * i), 0x7FA00000u + i);
  // Negative zero equals 0.0 as a float, so the check below compares words to see the sign bit
  // arrive from the constant.
  PlantU32(0x82005390, 0x80000000);  // the image's zero, as it stands
  ClearVector4(kArea + 0x400);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(ReadU32(kArea + 0x400 + 4 * i), 0x80000000u);
  StoreFourWords(kArea + 0x500, 1, 2, 3, 4);
  ClearWordAt4(kArea + 0x500);
  EXPECT_EQ(ReadBytes(kArea + 0x500, 16),
            (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 4}));
  EXPECT_EQ(ReturnOne(kArea), 1u);
  EXPECT_EQ(GetBlockMatrix(kArea), kArea + 1056);
}

TEST_F(SmallRoutinesTest, AbsoluteValueNegatesOnlyBelowZero) {
  EXPECT_EQ(AbsoluteValue(-2.5f), 2.5f);
  EXPECT_EQ(AbsoluteValue(2.5f), 2.5f);
  // -0.0 is not below zero, so it comes back with its sign; a NaN fails the same comparison and
  // stays a NaN.
  EXPECT_TRUE(std::signbit(AbsoluteValue(-0.0f)));
  EXPECT_TRUE(std::isnan(AbsoluteValue(kNaN)));
}

struct IntervalCase {
  float x, a, b;
  bool within;
};

// An end counts as inside, so 1 lies within 1 to 2, but with both ends at 1 the answer is false. A
// NaN, as the value or as an end, gives false.
TEST_F(SmallRoutinesTest, ValueWithinIntervalTakesEitherOrderButNoEmptyIntervalAtX) {
  const IntervalCase cases[] = {
      {2, 1, 3, true}, {2, 3, 1, true}, {1, 1, 1, false}, {1, 1, 2, true},
      {4, 1, 3, false}, {kNaN, 1, 3, false}, {2, kNaN, 3, false},
  };
  for (const IntervalCase& c : cases) {
    SCOPED_TRACE(c.x);
    PlantFloat(kArea, c.a);
    PlantFloat(kArea + 4, c.b);
    EXPECT_EQ(ValueWithinInterval(c.x, kArea, kArea + 4), c.within);
    EXPECT_EQ(EdgeCrossesLevel(kArea, kArea + 4, c.x), c.within);
  }
}

TEST_F(SmallRoutinesTest, PointsNearlyEqualIsStrictInEachCoordinate) {
  PlantPoint(kArea, 1.0f, 2.0f, 3.0f);
  PlantPoint(kArea + 16, 1.005f, 1.995f, 3.0f);
  EXPECT_TRUE(PointsNearlyEqual(kArea, kArea + 16));
  // Exactly the tolerance apart in z.
  PlantFloat(0x8200A314, 0.25f);
  // 0.5 and 0.25 are exact in binary, so their difference equals the replanted tolerance to the
  // bit, which 0.01 could not offer.
  PlantPoint(kArea, 0.0f, 0.0f, 0.5f);
  PlantPoint(kArea + 16, 0.0f, 0.0f, 0.25f);
  EXPECT_FALSE(PointsNearlyEqual(kArea, kArea + 16));
  // x and z match here, so only the NaN in y can make the answer false.
  PlantPoint(kArea + 16, 0.0f, kNaN, 0.5f);
  EXPECT_FALSE(PointsNearlyEqual(kArea, kArea + 16));
}

// Records are 52 bytes apart with a state byte at +32. Points 1 and 2 repeat point 0 and go from
// state 1 to 2; point 3 has the same position but state 3, and is left alone.
TEST_F(SmallRoutinesTest, MarkDuplicatePointsKeepsTheFirstOfEqualLivePoints) {
  const uint32_t states[] = {1, 1, 1, 3, 1};
  const float xs[] = {1.0f, 1.0f, 1.0f, 1.0f, 5.0f};
  for (uint32_t i = 0; i < 5; ++i) {
    PlantPoint(kArea + 52 * i, xs[i], 0.0f, 0.0f);
    PlantU8(kArea + 52 * i + 32, static_cast<uint8_t>(states[i]));
  }
  MarkDuplicatePoints(kArea, 5);
  const uint8_t expected[] = {1, 2, 2, 3, 1};
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(ReadU8(kArea + 52 * i + 32), expected[i]) << i;
}

TEST_F(SmallRoutinesTest, IsNonZeroFloatAndDot3) {
  PlantFloat(kArea, -0.0f);
  EXPECT_FALSE(IsNonZeroFloat(kArea));
  PlantFloat(kArea, kNaN);
  EXPECT_TRUE(IsNonZeroFloat(kArea));
  // Unaligned operands; each product and sum rounded to single.
  PlantPoint(kArea + 1, 1.0f, 2.0f, 3.0f);
  PlantPoint(kArea + 21, 4.0f, 5.0f, 1e-7f);
  // x and y give 4 + 10 = 14. The z product, about 3e-7, is under half the float spacing at 14, so
  // the expected sum rounds to 14.0.
  const float z_product = 3.0f * 1e-7f;
  const float expected = 14.0f + z_product;
  EXPECT_EQ(Dot3(kArea + 1, kArea + 21), expected);
}

}  // namespace
}  // namespace tavo::resource::mesh::test

namespace tavo::resource::mesh::test {
namespace {

// The reset finds its block and the device through pointers in fixed cells and the cull mode in a
// word beside them, so the tests steer it by planting those.
class SharedRenderStateTest : public ResourceMeshTest {
 protected:
  static constexpr uint32_t kBlockCell = 0x82B39314;
  static constexpr uint32_t kCullWord = 0x82B39310;
  static constexpr uint32_t kRenderDeviceWord = 0x829A45D0;
  static constexpr uint32_t kCullModeState = 72;
  void SetUp() override {
    ResourceMeshTest::SetUp();
    PlantU32(kRenderDeviceWord, device_);
  }
};

TEST_F(SharedRenderStateTest, TheResetClearsTheBlocksFloatAt1040AndSetsTheCullMode) {
  const uint32_t block = kObjects + 0x100;
  // Nonzero neighbours on both sides show that only the four bytes at +1040 are cleared.
  PlantFloat(block + 1036, 7.0f);
  PlantFloat(block + 1040, 5.0f);
  PlantFloat(block + 1044, 9.0f);
  PlantU32(kBlockCell, block);
  PlantU32(kCullWord, 3);
  ResetSharedRenderState();
  EXPECT_EQ(ReadU32(block + 1040), 0u);
  EXPECT_EQ(ReadFloat(block + 1036), 7.0f);
  EXPECT_EQ(ReadFloat(block + 1044), 9.0f);
  EXPECT_EQ(vdk::graphics::GetRenderState(device_, kCullModeState), 3u);
}

TEST_F(SharedRenderStateTest, WithoutABlockOnlyTheCullModeIsSet) {
  PlantU32(kBlockCell, 0);
  PlantU32(kCullWord, 2);
  ResetSharedRenderState();  // nothing stored at the null block's +1040
  EXPECT_EQ(vdk::graphics::GetRenderState(device_, kCullModeState), 2u);
}

}  // namespace
}  // namespace tavo::resource::mesh::test
