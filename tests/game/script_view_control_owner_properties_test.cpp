// The owner property handlers on a planted owner (scene node, game object, global transform,
// motion record, animation record and variable holder).
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script/view_control/view_control_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace vc = ::tavo::script::view_control;

// Calls the owner property handlers on records planted at fixed guest addresses and compares what
// they leave in memory. SetUp links a complete chain from the owner to its transform, motion,
// animation and holder records, and single tests then fill in a field or cut a link. A Read
// handler takes the owner and a 16-byte value, fills the value's data words from +0 and its type
// word at +12, and is expected to answer 1 even when a motion record or state instance is missing.
// The types expected here are 21 for a vector, 8 for a float and 34 for a state value.
constexpr uint32_t kOwner = 0x82950000;      // scene node: +4 object, +36 global transform
constexpr uint32_t kObject = 0x82950100;     // +0 animation record, +8 motion link, +12 holder cell
constexpr uint32_t kTransform = 0x82950200;  // 84 bytes
constexpr uint32_t kLink = 0x82950300;       // +0 the motion record
constexpr uint32_t kMotion = 0x82950400;     // +60 the velocity
constexpr uint32_t kAnimation = 0x82950600;  // +228, +232 the two floats
constexpr uint32_t kHolderCell = 0x82950800;
constexpr uint32_t kHolder = 0x82950900;     // +4 first instance, +8 second
constexpr uint32_t kInstanceA = 0x82950A00;  // +12 its state value
constexpr uint32_t kInstanceB = 0x82950B00;
constexpr uint32_t kValue = 0x82940000;
constexpr uint32_t kSource = 0x82940100;

class OwnerPropertyTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    // Floats the handlers find at fixed image addresses. The one at 0x82005390 is the zero used
    // when there is no motion record; a test below replaces it with 0.5 to prove that it is read.
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005DBC, -1.0f);
    PlantU32(kOwner + 4, kObject);
    PlantU32(kOwner + 36, kTransform);
    PlantU32(kObject + 0, kAnimation);
    PlantU32(kObject + 8, kLink);
    PlantU32(kObject + 12, kHolderCell);
    PlantU32(kLink, kMotion);
    PlantU32(kHolderCell, kHolder);
    // A rotation about x (cos 0.6, sin 0.8) at (10, 20, 30).
    const float m[16] = {1, 0, 0, 0, 0, 0.6f, 0.8f, 0, 0, -0.8f, 0.6f, 0, 10, 20, 30, 1};
    // The 84 bytes are one leading word, sixteen matrix floats from +4 and four more floats from
    // +68. Matrix element i lies at +4 + 4 * i, so the translation (elements 12 to 14) starts at
    // +52 and the third row (elements 8 to 10) at +36.
    PlantU32(kTransform, 5);
    for (uint32_t i = 0; i < 16; ++i)
      PlantFloat(kTransform + 4 + 4 * i, m[i]);
    for (uint32_t i = 0; i < 4; ++i)
      PlantFloat(kTransform + 68 + 4 * i, 1.0f);
    // Starts the value with recognisable words and type 0, so a handler that leaves a word or the
    // type unwritten shows up in the comparisons.
    PlantValue(kValue, 0x11111111, 0, 0x22222222, 0x33333333);
  }
  // The type comes before w1 and w2 in the parameters, so that those can default to 0, but it is
  // stored last, at +12.
  void PlantValue(uint32_t address, uint32_t w0, uint32_t type, uint32_t w1 = 0, uint32_t w2 = 0) {
    PlantU32(address, w0);
    PlantU32(address + 4, w1);
    PlantU32(address + 8, w2);
    PlantU32(address + 12, type);
  }
  // Reads the three data words as floats whatever the type word says, which is why the tests check
  // +12 separately.
  std::vector<float> ValueVector() const {
    return {ReadFloat(kValue), ReadFloat(kValue + 4), ReadFloat(kValue + 8)};
  }
};

TEST_F(OwnerPropertyTest, PositionIsTheGlobalTranslation) {
  EXPECT_EQ(vc::ReadOwnerPosition(kOwner, kValue), 1u);
  EXPECT_EQ(ValueVector(), (std::vector<float>{10, 20, 30}));
  EXPECT_EQ(ReadU32(kValue + 12), 21u);
}

TEST_F(OwnerPropertyTest, ThirdAxisChangesNothingButTheResult) {
  // The 0x1000 bytes from kOwner cover all the planted owner records, up to and including
  // kInstanceB, while kValue lies below them. A handler that normalised or cached something in the
  // transform would change this snapshot.
  const std::vector<uint8_t> before = ReadBytes(kOwner, 0x1000);
  EXPECT_EQ(vc::ReadOwnerThirdAxis(kOwner, kValue), 1u);
  EXPECT_EQ(ValueVector(), (std::vector<float>{0, -0.8f, 0.6f}));
  EXPECT_EQ(ReadU32(kValue + 12), 21u);
  EXPECT_EQ(ReadBytes(kOwner, 0x1000), before);
}

TEST_F(OwnerPropertyTest, FacingIsTheUnitDirectionToTheLocalPointBelow) {
  // A general matrix whose second row is (0, 3, 4): (0, -1, 0) carried by it lies at minus that
  // row from the position, scaled by 1 / 5.
  PlantU32(kTransform, 8);
  const float m[16] = {2, 0, 0, 0, 0, 3, 4, 0, 0, -4, 3, 0, 10, 20, 30, 1};
  for (uint32_t i = 0; i < 16; ++i)
    PlantFloat(kTransform + 4 + 4 * i, m[i]);
  EXPECT_EQ(vc::ReadOwnerFacing(kOwner, kValue), 1u);
  // The vectors are compared exactly, so the expected numbers are formed by multiplying with a
  // rounded reciprocal; dividing by 5 directly could differ in the last bit.
  const float k = 1.0f / 5.0f;
  EXPECT_EQ(ValueVector(), (std::vector<float>{0.0f, -3.0f * k, -4.0f * k}));
  EXPECT_EQ(ReadU32(kValue + 12), 21u);
}

TEST_F(OwnerPropertyTest, VelocityAndSpeedFromTheMotionRecord) {
  PlantFloat(kMotion + 60, 3.0f);
  PlantU32(kMotion + 64, 0x40800000);  // 4
  PlantFloat(kMotion + 68, 12.0f);
  EXPECT_EQ(vc::ReadOwnerVelocity(kOwner, kValue), 1u);
  EXPECT_EQ(ValueVector(), (std::vector<float>{3, 4, 12}));
  EXPECT_EQ(ReadU32(kValue + 12), 21u);
  // 9 + 16 + 144 = 169, whose root is exactly 13, so no tolerance is needed.
  EXPECT_EQ(vc::ReadOwnerSpeed(kOwner, kValue), 1u);
  EXPECT_EQ(ReadFloat(kValue), 13.0f);
  EXPECT_EQ(ReadU32(kValue + 12), 8u);
  // The argument order is reversed against the Read form: the destination comes first, then the
  // owner.
  vc::GetOwnerVelocity(kSource, kOwner);
  EXPECT_EQ(ReadFloat(kSource + 8), 12.0f);
}

TEST_F(OwnerPropertyTest, WithoutAMotionRecordTheImageZeroStandsIn) {
  PlantFloat(0x82005390, 0.5f);  // the stand-in is the constant, whatever it holds
  // The chain is cut at both places: first the object has no link at all, then the link exists but
  // holds no motion record.
  for (const auto& [link, motion] : {std::pair{0u, 0u}, std::pair{kLink, 0u}}) {
    PlantU32(kObject + 8, link);
    PlantU32(kLink, motion);
    EXPECT_EQ(vc::ReadOwnerVelocity(kOwner, kValue), 1u);
    EXPECT_EQ(ValueVector(), (std::vector<float>{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(vc::ReadOwnerSpeed(kOwner, kValue), 1u);
    EXPECT_EQ(ReadFloat(kValue), 0.5f);
    EXPECT_EQ(ReadU32(kValue + 12), 8u);
  }
}

TEST_F(OwnerPropertyTest, AnimationFloatsMoveTheirWords) {
  PlantU32(kAnimation + 228, 0x40490FDB);
  // Passing this through a float conversion could set the quiet bit and give 0x7FE00001, so the
  // handler has to copy the word as an integer.
  PlantU32(kAnimation + 232, 0x7FA00001);  // a signalling NaN stays one
  EXPECT_EQ(vc::ReadAnimFloatA(kOwner, kValue), 1u);
  EXPECT_EQ(ReadU32(kValue), 0x40490FDBu);
  EXPECT_EQ(ReadU32(kValue + 12), 8u);
  EXPECT_EQ(vc::ReadAnimFloatB(kOwner, kValue), 1u);
  EXPECT_EQ(ReadU32(kValue), 0x7FA00001u);

  // The source type is not converted: 7 arrives as the word 7, where a conversion to float would
  // store 0x40E00000.
  PlantValue(kSource, 7, 6);  // an integer's bits stored as the float
  EXPECT_EQ(vc::WriteAnimFloatA(kOwner, kSource), 1u);
  EXPECT_EQ(ReadU32(kAnimation + 228), 7u);
  PlantValue(kSource, 0x3F000000, 8);
  EXPECT_EQ(vc::WriteAnimFloatB(kOwner, kSource), 1u);
  EXPECT_EQ(ReadU32(kAnimation + 232), 0x3F000000u);

  vc::SetAnimFloatA(kOwner, 2.5f);
  vc::SetAnimFloatB(kOwner, -1.25f);
  EXPECT_EQ(ReadFloat(kAnimation + 228), 2.5f);
  EXPECT_EQ(vc::GetAnimFloatA(kOwner), 2.5f);
  EXPECT_EQ(vc::GetAnimFloatB(kOwner), -1.25f);
}

TEST_F(OwnerPropertyTest, StateValuesOfTheTwoInstances) {
  // The path is object +12 to the holder cell, the cell to the holder, holder +4 or +8 to an
  // instance, and the instance's +12 to the word returned.
  PlantU32(kHolder + 4, kInstanceA);
  PlantU32(kHolder + 8, kInstanceB);
  PlantU32(kInstanceA + 12, 0x82961000);
  PlantU32(kInstanceB + 12, 0x82962000);
  EXPECT_EQ(vc::ReadFirstStateValue(kOwner, kValue), 1u);
  EXPECT_EQ(ReadU32(kValue), 0x82961000u);
  EXPECT_EQ(ReadU32(kValue + 12), 34u);
  EXPECT_EQ(vc::ReadSecondStateValue(kOwner, kValue), 1u);
  EXPECT_EQ(ReadU32(kValue), 0x82962000u);
  EXPECT_EQ(ReadU32(kValue + 12), 34u);
}

TEST_F(OwnerPropertyTest, AMissingInstanceOrHolderReadsTheEmptyStateValue) {
  PlantU32(kHolder + 4, 0);
  EXPECT_EQ(vc::ReadFirstStateValue(kOwner, kValue), 1u);
  EXPECT_EQ(ReadU32(kValue), 0u);
  EXPECT_EQ(ReadU32(kValue + 12), 34u);
  // Cuts the chain one step earlier than the null instance above: the cell itself now holds no
  // holder.
  PlantU32(kHolderCell, 0);
  EXPECT_EQ(vc::ReadSecondStateValue(kOwner, kValue), 1u);
  EXPECT_EQ(ReadU32(kValue), 0u);
}

TEST_F(OwnerPropertyTest, SpeedFusesTheYAndZSquares) {
  // Components whose squares are not single floats: x squared and rounded, then the y and z
  // squares added fused (exact product, one rounding), then the root.
  const float x = 0x1.0958bcp+2f;
  const float y = 0x1.3ab91cp+2f;
  const float z = 0x1.3c91ccp+0f;
  PlantFloat(kMotion + 60, x);
  PlantFloat(kMotion + 64, y);
  PlantFloat(kMotion + 68, z);
  float s = x * x;
  // The product of two floats needs at most 48 significant bits, so it is exact in a double;
  // rounding to float happens only after s is added.
  s = static_cast<float>(static_cast<double>(y) * y + s);
  s = static_cast<float>(static_cast<double>(z) * z + s);
  vc::ReadOwnerSpeed(kOwner, kValue);
  EXPECT_EQ(ReadFloat(kValue), std::sqrt(s));
  const float unfused = std::sqrt(x * x + y * y + z * z);
  // Guards the choice of inputs: if both sums gave the same root, a handler using plain arithmetic
  // would pass the check above as well.
  EXPECT_NE(std::sqrt(s), unfused) << "the case tells the fused sum from the plain one";
}

}  // namespace
}  // namespace tavo::test
