// The motion-object accessors: axes and rotations refused by a record that takes its placement
// from its node, the speed setter's state step, the plain reads, the position and scale copies,
// the inverse refreshed once and the non-unit scale test.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/classes/classes_api.h"
#include "effects/classes/motion_object/motion_object_api.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "engine/transform/transform_ops_api.h"
#include "motion/camera/steps/steps_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace fx = effects::classes;
namespace tf = engine::transform;

constexpr uint32_t kMotion = 0x82400000;  // an 808-byte record
// Holds nine consecutive floats, 1.5 to 9.5, which the tests use as three vectors at offsets 0, 12
// and 24.
constexpr uint32_t kVectors = 0x82401000;
constexpr uint32_t kTransform = 0x82402000;

// The doubles for the transform routines do no arithmetic. They append to one shared log, so a
// test checks which routines ran and in what order, and the result of the matrix work is not
// covered here.
class EffectsClassesMotionTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    // All 202 words of the record start at 0, so no flag is set and each test plants only the
    // fields it needs.
    for (uint32_t o = 0; o < 808; o += 4) PlantU32(kMotion + o, 0);
    for (uint32_t i = 0; i < 9; ++i) PlantFloat(kVectors + 4 * i, 1.5f + i);
    PlantFloat(0x82005388, 1.0f);
    // The tolerance of the scale test, read together with the 1.0 above: a component may differ
    // from 1 by about this much.
    PlantFloat(0x82005DA0, 0.001f);
    RegisterDouble(tf::kSetTransformFromAxes,
                   [this](vdk::GuestPtr<tf::Transform> t, uint32_t kind,
                          vdk::GuestPtr<tf::Vector3> x, vdk::GuestPtr<tf::Vector3> y,
                          vdk::GuestPtr<tf::Vector3> z, vdk::GuestPtr<tf::Vector3> origin) {
                     // Remembers where the caller put the new rotation, so that the multiply
                     // double can check that the same transform is passed on. This relies on the
                     // axes being built before the multiplication.
                     built = t.address();
                     // The axes are logged as offsets from kVectors, which keeps the text short,
                     // but the origin as a plain address, so that a missing one reads as 0.
                     calls.push_back("rows " + std::to_string(kind) + " " +
                                     std::to_string(x.address() - kVectors) + " " +
                                     std::to_string(y.address() - kVectors) + " " +
                                     std::to_string(z.address() - kVectors) + " " +
                                     std::to_string(origin.address()));
                   });
    RegisterDouble(tf::kMultiplyTransforms,
                   [this](tf::TransformPtr out, tf::TransformPtr outer, tf::TransformPtr inner) {
                     // The product is written over its own outer operand, the transform at +204 in
                     // the record. The multiplication therefore has to cope with an output that is
                     // also an input.
                     EXPECT_EQ(out.address(), kMotion + 204);
                     EXPECT_EQ(outer.address(), kMotion + 204);
                     EXPECT_EQ(inner.address(), built);
                     calls.push_back("multiply");
                   });
    RegisterDouble(motion::camera::kApplyMotionPivotTurn, [this](uint32_t m) {
      EXPECT_EQ(m, kMotion);
      calls.push_back("turn");
    });
  }
  std::vector<std::string> calls;
  uint32_t built = 0;
};

TEST_F(EffectsClassesMotionTest, NewAxesAreCopiedAndFlaggedUnlessTheRecordRefusesThem) {
  PlantU32(kMotion + 8, 0x1);
  // The vectors are passed out of order, third, first, second. The expected values then start at
  // 7.5, which shows that the axes are stored by argument and not by their order in memory.
  fx::kSetMotionAxes(kMotion, kVectors + 24, kVectors, kVectors + 12);
  const float want[9] = {7.5f, 8.5f, 9.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f};
  for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(ReadFloat(kMotion + 0x120 + 4 * i), want[i]);
  // The flag 0x20000000 is added to the word at +8, and the bit 0x1 planted before the call has to
  // survive.
  EXPECT_EQ(ReadU32(kMotion + 8), 0x20000001u);

  // Clears the axes stored by the first call; otherwise the refused call could not be told from
  // one that wrote nothing new.
  for (uint32_t o = 0; o < 36; o += 4) PlantU32(kMotion + 0x120 + o, 0);
  PlantU32(kMotion + 8, 0);
  // Bit 0x80 of the word at +12 makes the record refuse new axes. Both the axes and the flag word
  // at +8 must then stay untouched.
  PlantU32(kMotion + 12, 0x80);
  fx::kSetMotionAxes(kMotion, kVectors, kVectors, kVectors);
  for (uint32_t o = 0; o < 36; o += 4) EXPECT_EQ(ReadU32(kMotion + 0x120 + o), 0u);
  EXPECT_EQ(ReadU32(kMotion + 8), 0u);
  static_assert(fx::kSetMotionAxes.kAddress == 0x821AC230);
}

TEST_F(EffectsClassesMotionTest, ARotationComposesTheTransformAndTurnsFullRecords) {
  struct Case {
    uint32_t flags;
    std::vector<std::string> calls;
  };
  // One call with kind 5, the three vectors 12 bytes apart, and no origin, so the rotation brings
  // no translation with it.
  const std::string rows = "rows 5 0 12 24 0";
  // Bit 0x4 adds the turn, which must come after the multiplication. Bit 0x80 stops everything and
  // wins over 0x4, as 0x84 logs no call at all.
  const Case cases[] = {
      {0x0, {rows, "multiply"}},
      {0x4, {rows, "multiply", "turn"}},
      {0x84, {}},
      {0x80, {}},
  };
  for (const Case& c : cases) {
    calls.clear();
    PlantU32(kMotion + 12, c.flags);
    fx::kRotateMotionObject(kMotion, kVectors);
    EXPECT_EQ(calls, c.calls) << c.flags;
  }
  static_assert(fx::kRotateMotionObject.kAddress == motion::camera::kApplyMotionRotation.kAddress);
}

TEST_F(EffectsClassesMotionTest, TheSpeedSetterMovesStateOneToTwoOnly) {
  // Pairs of the state before and after the call. Only 1 changes; 0, 2, 3 and 0xFFFFFFFF stay as
  // they are, yet the speed at +0x3C is stored in every case.
  const uint32_t states[][2] = {{1, 2}, {0, 0}, {2, 2}, {3, 3}, {0xFFFFFFFF, 0xFFFFFFFF}};
  for (const auto& s : states) {
    PlantU32(kMotion, s[0]);
    fx::kSetMotionSpeedX(kMotion, -2.25f);
    EXPECT_EQ(ReadU32(kMotion), s[1]);
    EXPECT_EQ(ReadFloat(kMotion + 0x3C), -2.25f);
  }
}

TEST_F(EffectsClassesMotionTest, TheReadersReturnTheirWordsAndTheItemTest) {
  PlantU32(kMotion + 4, 0x11223344);
  PlantU32(kMotion + 0x24, 0x55667788);
  EXPECT_EQ(fx::kGetMotionWordAt4(kMotion), 0x11223344u);
  EXPECT_EQ(fx::kGetMotionWordAt24(kMotion), 0x55667788u);
  EXPECT_EQ(fx::kHasMotionItems(kMotion), 0u);
  // Only the top bit is set, so a signed test for more than zero would miss it. The answer must
  // also be exactly 1, not the word itself.
  PlantU32(kMotion + 0x27C, 0x80000000);
  EXPECT_EQ(fx::kHasMotionItems(kMotion), 1u);
}

// Three floats go from +0x34 of the transform to +0x1A0 of the record. One value is negative and
// all three differ, so a swapped component or a lost sign is caught.
TEST_F(EffectsClassesMotionTest, ThePositionComesFromTheTransformsTranslation) {
  PlantFloat(kTransform + 0x34, 4.0f);
  PlantFloat(kTransform + 0x38, -5.0f);
  PlantFloat(kTransform + 0x3C, 6.5f);
  fx::kStoreMotionPosition(kMotion, kTransform);
  EXPECT_EQ(ReadFloat(kMotion + 0x1A0), 4.0f);
  EXPECT_EQ(ReadFloat(kMotion + 0x1A4), -5.0f);
  EXPECT_EQ(ReadFloat(kMotion + 0x1A8), 6.5f);
}

TEST_F(EffectsClassesMotionTest, TheScaleIsHandedToTheTransformsScaleSetter) {
  std::vector<uint32_t> got;
  RegisterDouble(tf::kSetTransformScale,
                 [&](vdk::GuestPtr<tf::Transform> t, vdk::GuestPtr<tf::Vector3> scale) {
                   got = {t.address(), scale.address()};
                 });
  fx::kApplyMotionScale(kMotion, kTransform);
  // The setter gets a pointer to the scale inside the record, not a copy, and the transform comes
  // first although the motion record is the first argument of the outer call.
  EXPECT_EQ(got, (std::vector<uint32_t>{kTransform, kMotion + 0x48}));
}

TEST_F(EffectsClassesMotionTest, TheInverseIsMadeOnlyWhileMarkedOutOfDate) {
  int inversions = 0;
  RegisterDouble(tf::kInvertTransform, [&](tf::TransformPtr out, tf::TransformPtr in) {
    EXPECT_EQ(out.address(), kTransform);
    EXPECT_EQ(in.address(), kTransform + 0x100);
    ++inversions;
  });
  // Bit 0x800 marks the inverse as out of date and 0x1 is an unrelated neighbour. The first call
  // inverts and clears 0x800, so the second does nothing, and 0x1 must remain.
  PlantU32(kMotion + 12, 0x801);
  fx::kRefreshInverseTransform(kMotion, kTransform, kTransform + 0x100);
  fx::kRefreshInverseTransform(kMotion, kTransform, kTransform + 0x100);
  EXPECT_EQ(inversions, 1);
  EXPECT_EQ(ReadU32(kMotion + 12), 0x1u);
  static_assert(fx::kEnsureStartInverse.kAddress == fx::kRefreshInverseTransform.kAddress);
}

// The answer is 1 as soon as one component leaves the tolerance. Equal factors count too: 2, 2, 2
// is a scale even though it keeps the proportions.
TEST_F(EffectsClassesMotionTest, TheScaleTestAllowsTheToleranceInEveryComponent) {
  struct Case {
    float x, y, z;
    uint32_t want;
  };
  // 1.0005 and 0.9995 are off by 0.0005 and pass as 1, while 1.002 and 0.998 are off by 0.002 and
  // do not. The NaN row fixes the form of the comparison: asking whether the difference exceeds
  // the tolerance is false for NaN and would report no scale, so the test has to ask whether it
  // lies within.
  const Case cases[] = {
      {1.0f, 1.0f, 1.0f, 0},        {1.0005f, 0.9995f, 1.0f, 0}, {1.002f, 1.0f, 1.0f, 1},
      {1.0f, 1.0f, 0.998f, 1},      {1.0f, __builtin_nanf(""), 1.0f, 1},
      {2.0f, 2.0f, 2.0f, 1},
  };
  for (const Case& c : cases) {
    // This is the same vector at +0x48 that kApplyMotionScale hands to the transform.
    PlantFloat(kMotion + 0x48, c.x);
    PlantFloat(kMotion + 0x4C, c.y);
    PlantFloat(kMotion + 0x50, c.z);
    EXPECT_EQ(fx::kHasNonUnitScale(kMotion), c.want) << c.x << " " << c.y << " " << c.z;
  }
  static_assert(fx::kIsScaled.kAddress == fx::kHasNonUnitScale.kAddress);
}

}  // namespace
}  // namespace tavo::test
