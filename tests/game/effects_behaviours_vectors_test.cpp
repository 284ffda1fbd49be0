// The behaviour code's scalar and vector routines: each copy of a routine at its own address, the
// summation order of the squared length, the normalisation by the reciprocal, word copies that
// keep bit patterns, and the empty routines.
#include <bit>
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "effects/behaviours/vectors/vectors_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace bh = effects::behaviours;

constexpr uint32_t kOne = 0x82005388;
constexpr uint32_t kVector = 0x82B8AC00;
constexpr uint32_t kOther = 0x82B8AC20;

class EffectsBehavioursVectorsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(kOne, 1.0f);
  }
  void PlantVector(uint32_t at, float x, float y, float z) {
    PlantFloat(at, x);
    PlantFloat(at + 4, y);
    PlantFloat(at + 8, z);
  }
  float CallFloat(uint32_t address, float value) {
    return vdk::guest::Call<float(float)>(address, value);
  }
};

TEST_F(EffectsBehavioursVectorsTest, EveryCopyOfTheScalarRoutinesGivesTheSameResult) {
  struct Case {
    uint32_t address;
    float in;
    float out;
  };
  const float angle = 0.75f;
  const Case cases[] = {
      {0x82196CC8, -2.5f, 2.5f},
      {0x82196C40, -2.5f, 2.5f},
      {0x82196C48, angle, static_cast<float>(std::cos(double{angle}))},
      {0x82196CA0, angle, static_cast<float>(std::cos(double{angle}))},
      {0x82196C70, angle, static_cast<float>(std::sin(double{angle}))},
      {0x82196CD0, angle, static_cast<float>(std::sin(double{angle}))},
      {0x82196C98, 2.0f, std::sqrt(2.0f)},
      {0x82196CF8, 2.0f, std::sqrt(2.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(std::bit_cast<uint32_t>(CallFloat(c.address, c.in)), std::bit_cast<uint32_t>(c.out));
  }
}

TEST_F(EffectsBehavioursVectorsTest, TheAbsoluteValueOfMinusZeroIsPlusZero) {
  EXPECT_EQ(std::bit_cast<uint32_t>(bh::kEffectAbs(-0.0f)), 0u);
  EXPECT_EQ(bh::kEffectAbs(3.0f), 3.0f);
  EXPECT_TRUE(std::isnan(bh::kEffectAbs(std::nanf(""))));
}

TEST_F(EffectsBehavioursVectorsTest, TheSquaredLengthSumsYThenXThenZFused) {
  // Worked in exact arithmetic: y*y rounded, then x*x + that rounded once, then z*z + that
  // rounded once gives 0x1.95970ep+2; separate roundings, or x first, give 0x1.95971p+2.
  PlantVector(kVector, 0x1.673116p-1f, 0x1.c56a2p+0f, 0x1.a54a1ap+0f);
  EXPECT_EQ(bh::kSquaredLength3(kVector), 0x1.95970ep+2f);
}

TEST_F(EffectsBehavioursVectorsTest, NormalizeMultipliesByTheReciprocalOfTheLength) {
  PlantVector(kVector, 3.0f, 0.0f, 4.0f);
  bh::kNormalizeVector3(kVector);
  const float s = 1.0f / 5.0f;
  EXPECT_EQ(ReadFloat(kVector), 3.0f * s);
  EXPECT_EQ(ReadFloat(kVector + 4), 0.0f);
  EXPECT_EQ(ReadFloat(kVector + 8), 4.0f * s);
}

TEST_F(EffectsBehavioursVectorsTest, NormalizingAZeroVectorGivesNotANumber) {
  PlantVector(kVector, 0.0f, 0.0f, 0.0f);
  bh::kNormalizeVector3(kVector);
  EXPECT_TRUE(std::isnan(ReadFloat(kVector)));
  EXPECT_TRUE(std::isnan(ReadFloat(kVector + 8)));
}

TEST_F(EffectsBehavioursVectorsTest, ScaleToUnitLengthUsesTheGivenSquaredLength) {
  PlantVector(kVector, 2.0f, 4.0f, 6.0f);
  bh::kScaleToUnitLength3(kVector, 16.0f);  // length 4
  EXPECT_EQ(ReadFloat(kVector), 0.5f);
  EXPECT_EQ(ReadFloat(kVector + 4), 1.0f);
  EXPECT_EQ(ReadFloat(kVector + 8), 1.5f);
}

TEST_F(EffectsBehavioursVectorsTest, ScaleAndAddWorkOnThreeFloatsAndLeaveTheFourth) {
  PlantVector(kVector, 1.0f, -2.0f, 3.0f);
  PlantU32(kVector + 12, 0xDEADBEEF);
  bh::kScaleVector3(kVector, 2.0f);
  EXPECT_EQ(ReadFloat(kVector), 2.0f);
  EXPECT_EQ(ReadFloat(kVector + 4), -4.0f);
  EXPECT_EQ(ReadFloat(kVector + 8), 6.0f);
  PlantVector(kOther, 0.5f, 0.25f, -6.0f);
  bh::kAddVector3(kVector, kOther);
  EXPECT_EQ(ReadFloat(kVector), 2.5f);
  EXPECT_EQ(ReadFloat(kVector + 4), -3.75f);
  EXPECT_EQ(ReadFloat(kVector + 8), 0.0f);
  EXPECT_EQ(ReadU32(kVector + 12), 0xDEADBEEFu);
  // A vector added to itself doubles.
  bh::kAddVector3(kOther, kOther);
  EXPECT_EQ(ReadFloat(kOther), 1.0f);
}

TEST_F(EffectsBehavioursVectorsTest, CopiesMoveWordsSoNanPayloadsSurvive) {
  const uint32_t words[] = {0x7F800001, 0xFFC01234, 0x00000001, 0x80000000};
  for (uint32_t i = 0; i < 4; ++i) PlantU32(kOther + 4 * i, words[i]);
  bh::kCopyVector4(kVector, kOther);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(ReadU32(kVector + 4 * i), words[i]);
  PlantU32(kVector + 12, 0);
  bh::kMakePoint4(kVector + 32, kOther);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(ReadU32(kVector + 32 + 4 * i), words[i]);
  EXPECT_EQ(ReadFloat(kVector + 44), 1.0f);
}

TEST_F(EffectsBehavioursVectorsTest, TheElementAddressWrapsAtThirtyTwoBits) {
  EXPECT_EQ(bh::kWordElementAddress(0x82000000, 3), 0x8200000Cu);
  EXPECT_EQ(bh::kWordElementAddress(0xFFFFFFFC, 2), 0x00000004u);
}

TEST_F(EffectsBehavioursVectorsTest, TheEmptyRoutinesWriteNothing) {
  PlantU32(kVector, 0x12345678);
  for (uint32_t address : {0x82196D00u, 0x82196D08u}) {
    vdk::guest::Call<void(uint32_t)>(address, kVector);
  }
  bh::kEffectNoOp();
  bh::kEffectBehaviourIdle();
  EXPECT_EQ(ReadU32(kVector), 0x12345678u);
  static_assert(bh::kEmptyVector4Members.kAddresses.size() == 2);
  static_assert(bh::kEffectNoOps.kAddresses.size() == 2);
}

TEST_F(EffectsBehavioursVectorsTest, ACallersVectorReadsAsItsFloatsOrAsZerosOrKeepsTheOldValue) {
  PlantVector(kVector, 1.5f, -2.0f, 1e30f);
  const bh::GuestVector read = bh::ReadVectorOrZero(kVector);
  EXPECT_EQ(read.x, 1.5f);
  EXPECT_EQ(read.y, -2.0f);
  EXPECT_EQ(read.z, 1e30f);
  bh::GuestVector kept{7.0f, 8.0f, 9.0f};
  EXPECT_TRUE(bh::ReadVector3(kVector, kept));
  EXPECT_EQ(kept.x, 1.5f);
  EXPECT_EQ(kept.z, 1e30f);
  // Address 0 and a vector running past the end of the address space name no guest memory.
  for (const uint32_t nowhere : {0u, 0xFFFFFFF8u}) {
    SCOPED_TRACE(nowhere);
    const bh::GuestVector zero = bh::ReadVectorOrZero(nowhere);
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
    bh::GuestVector old{7.0f, 8.0f, 9.0f};
    EXPECT_FALSE(bh::ReadVector3(nowhere, old));
    EXPECT_EQ(old.x, 7.0f);
    EXPECT_EQ(old.y, 8.0f);
    EXPECT_EQ(old.z, 9.0f);
  }
}

// The raw word copy keeps the bit pattern (a NaN's payload included).
TEST_F(EffectsBehavioursVectorsTest, TheRawWordCopyKeepsTheBits) {
  PlantU32(kVector, 0x7FA12345u);
  PlantU32(kOther, 0);
  bh::CopyGuestWord(kOther, kVector);
  EXPECT_EQ(ReadU32(kOther), 0x7FA12345u);
}

// The sine-table pointer word names 512 floats: an entry is index & 511 of them; a word naming
// no such table (0, or a table running past the end of the address space) reads 0.0.
TEST_F(EffectsBehavioursVectorsTest, TheSineEntryReadsOnlyAWholeTable) {
  constexpr uint32_t kPointerWord = 0x82837E90;
  constexpr uint32_t kTable = 0x82B8B000;
  for (uint32_t i = 0; i < 512; ++i) PlantFloat(kTable + 4 * i, 0.5f * static_cast<float>(i) + 1.0f);
  PlantU32(kPointerWord, kTable);
  EXPECT_EQ(bh::EffectSineEntry(0), 1.0f);
  EXPECT_EQ(bh::EffectSineEntry(3), 2.5f);
  EXPECT_EQ(bh::EffectSineEntry(515), 2.5f);
  EXPECT_EQ(bh::EffectSineEntry(0xFFFFFFFFu), 256.5f);
  for (const uint32_t word : {0u, 0xFFFFF000u}) {
    SCOPED_TRACE(word);
    PlantU32(kPointerWord, word);
    EXPECT_EQ(bh::EffectSineEntry(3), 0.0f);
    EXPECT_EQ(bh::EffectSineEntry(511), 0.0f);
  }
}

}  // namespace
}  // namespace tavo::test
