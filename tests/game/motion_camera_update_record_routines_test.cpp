// The motion record's small routines: the rest test (signed zeros and NaN velocities, the request
// bits by size), the re-centring of the two transforms, the commit, the change test, the
// orientation, the re-orthonormalisation and both translation entries; each reached by both of
// its names through the function table.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "motion/camera/update/update_api.h"
#include "motion_camera_fixture.h"

namespace tavo::test {
namespace {

namespace camera = motion::camera;

// Offsets the tests rely on: request bits at +8, size bits at +12, velocity at +60, scale at +72,
// the previous and current transforms at +120 and +204, a packed 3x3 orientation at +288, the
// support word at +636 and two kept transforms at +640 and +724. A transform takes 84 bytes, so
// the last one ends exactly at 808.
constexpr uint32_t kRecord = 0x82500000;  // 808 bytes
constexpr uint32_t kOut = 0x82501000;
constexpr uint32_t kPrevious = kRecord + 120;
constexpr uint32_t kCurrent = kRecord + 204;

class MotionRecordRoutinesTest : public CameraTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82009450, 1.0e-4f);  // the transform tolerance
    // All four transforms start as identities of kind 1. The commit test relies on this: a kept
    // transform that still reads kind 1 was not written.
    PlantIdentity(kPrevious);
    PlantIdentity(kCurrent);
    PlantIdentity(kRecord + 640);
    PlantIdentity(kRecord + 724);
  }
  // A transform holds its kind word at +0, then rows of four floats from +4, so the fourth row,
  // the translation, starts at +52 and its homogeneous one sits at +64.
  std::vector<float> Translation(uint32_t t) const {
    return {ReadFloat(t + 52), ReadFloat(t + 56), ReadFloat(t + 60)};
  }
  std::vector<float> Vector(uint32_t at) const {
    return {ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8)};
  }
};

// The state word selects the record size: 0x1 basic, 0x2 extended, 0x4 full. Some request bits,
// and the support word, count only for the larger sizes, so the same request can give a different
// answer. For example, 0x400 leaves a basic record at rest but not an extended one.
struct RestCase {
  const char* name;
  float vx, vy, vz;
  uint32_t behaviour;
  uint32_t state;
  uint32_t support;
  uint32_t at_rest;
};

TEST_F(MotionRecordRoutinesTest, RestTestByVelocityAndRequestBits) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const RestCase cases[] = {
      {"zero", 0.0f, 0.0f, 0.0f, 0, 0x1, 0, 1},
      {"negative zeros", -0.0f, 0.0f, -0.0f, 0, 0x1, 0, 1},
      {"NaN x", nan, 0.0f, 0.0f, 0, 0x1, 0, 0},
      {"NaN z", 0.0f, 0.0f, -nan, 0, 0x1, 0, 0},
      {"smallest denormal", 0.0f, std::numeric_limits<float>::denorm_min(), 0.0f, 0, 0x1, 0, 0},
      {"vertical integration", 0.0f, 0.0f, 0.0f, 0x4, 0x1, 0, 0},
      {"move vector", 0.0f, 0.0f, 0.0f, 0x1, 0x1, 0, 0},
      {"override x", 0.0f, 0.0f, 0.0f, 0x20000, 0x1, 0, 0},
      {"second rate z", 0.0f, 0.0f, 0.0f, 0x400000, 0x1, 0, 0},
      {"orientation", 0.0f, 0.0f, 0.0f, 0x20000000, 0x1, 0, 0},
      {"persistent bits only", 0.0f, 0.0f, 0.0f, 0x10 | 0x40 | 0x1C000000, 0x1, 0, 1},
      {"third rate basic", 0.0f, 0.0f, 0.0f, 0x800000, 0x1, 0, 1},
      {"third rate extended", 0.0f, 0.0f, 0.0f, 0x800000, 0x2, 0, 0},
      {"drift extended", 0.0f, 0.0f, 0.0f, 0x800, 0x2, 0, 0},
      {"rates extended", 0.0f, 0.0f, 0.0f, 0x400, 0x2, 0, 0},
      {"rates basic", 0.0f, 0.0f, 0.0f, 0x400, 0x1, 0, 1},
      {"support of a full record", 0.0f, 0.0f, 0.0f, 0, 0x4, 0x82600000, 0},
      {"support word of an extended record", 0.0f, 0.0f, 0.0f, 0, 0x2, 0x82600000, 1},
      {"full record without support", 0.0f, 0.0f, 0.0f, 0, 0x4, 0, 1},
  };
  for (const RestCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case rewrites all six words, so nothing carries over from the case before. The support
    // word is planted for the smaller sizes too, which shows that it is ignored there.
    PlantFloat(kRecord + 60, c.vx);
    PlantFloat(kRecord + 64, c.vy);
    PlantFloat(kRecord + 68, c.vz);
    PlantU32(kRecord + 8, c.behaviour);
    PlantU32(kRecord + 12, c.state);
    PlantU32(kRecord + 636, c.support);
    EXPECT_EQ(camera::kIsMotionAtRest(kRecord), c.at_rest);
  }
}

TEST_F(MotionRecordRoutinesTest, RecentringTakesTheWholePartOffBothTranslations) {
  PlantTranslation(kPrevious, 1000.75f, -2.5f, 0.25f);
  PlantTranslation(kCurrent, 1001.75f, -2.0f, 0.25f);
  camera::kRecentreTransforms(kRecord, kOut);
  // The offset is the previous translation cut toward zero, so -2.5 gives -2 and leaves -0.5;
  // rounding down would give -3 and 0.5. The same offset comes off the current translation, which
  // keeps the step between the two: 1.0 in x and 0.5 in y before and after.
  EXPECT_EQ(Vector(kOut), (std::vector<float>{1000.0f, -2.0f, 0.0f}));
  EXPECT_EQ(Translation(kPrevious), (std::vector<float>{0.75f, -0.5f, 0.25f}));
  EXPECT_EQ(Translation(kCurrent), (std::vector<float>{1.75f, 0.0f, 0.25f}));
}

TEST_F(MotionRecordRoutinesTest, RecentringFarFromTheOriginIsExact) {
  // Floats near 100000 are 1/128 apart, so the half is held exactly and the results can be
  // compared without a tolerance.
  PlantTranslation(kPrevious, 100000.5f, -100000.5f, 7.0f);
  PlantIdentity(kCurrent);  // kind 1 becomes 2 with the homogeneous one
  // A stale value in the homogeneous slot shows that the change of kind writes the one there.
  PlantFloat(kCurrent + 64, 9.0f);
  camera::kRecentreTransforms(kRecord, kOut);
  EXPECT_EQ(Vector(kOut), (std::vector<float>{100000.0f, -100000.0f, 7.0f}));
  EXPECT_EQ(Translation(kPrevious), (std::vector<float>{0.5f, -0.5f, 0.0f}));
  EXPECT_EQ(ReadU32(kCurrent), 2u);
  EXPECT_EQ(Translation(kCurrent), (std::vector<float>{-100000.0f, 100000.0f, -7.0f}));
  EXPECT_EQ(ReadFloat(kCurrent + 64), 1.0f);
}

TEST_F(MotionRecordRoutinesTest, RecentringSaturatesLikeTheConsole) {
  PlantTranslation(kPrevious, std::numeric_limits<float>::quiet_NaN(), 3.0e9f, -3.0e9f);
  camera::kRecentreTransforms(kRecord, kOut);
  // The conversion goes through a 32-bit integer: NaN and -3e9 give the lowest value, and 3e9
  // gives 2147483647, which rounds to 2147483648 as a float.
  EXPECT_EQ(Vector(kOut), (std::vector<float>{-2147483648.0f, 2147483648.0f, -2147483648.0f}));
}

TEST_F(MotionRecordRoutinesTest, CommitKeepsTheLastTransformsOfAFullRecordOnly) {
  PlantTranslation(kPrevious, 1.0f, 2.0f, 3.0f);
  PlantTranslation(kCurrent, 4.0f, 5.0f, 6.0f);
  PlantU32(kRecord + 12, 0x2);
  camera::kCommitMotionTransforms(kRecord);
  EXPECT_EQ(Translation(kPrevious), (std::vector<float>{4.0f, 5.0f, 6.0f}));
  EXPECT_EQ(ReadU32(kRecord + 640), 1u);  // untouched
  EXPECT_EQ(ReadU32(kRecord + 724), 1u);

  // The first commit left both transforms equal, so the previous one is planted again to tell the
  // two kept copies apart.
  PlantTranslation(kPrevious, 1.0f, 2.0f, 3.0f);
  PlantU32(kRecord + 12, 0x4);
  camera::kCommitMotionStep(kRecord);
  // The old previous transform must be saved at +724 before the current one overwrites it; in the
  // other order this would read 4, 5, 6.
  EXPECT_EQ(Translation(kRecord + 724), (std::vector<float>{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(Translation(kRecord + 640), (std::vector<float>{4.0f, 5.0f, 6.0f}));
  EXPECT_EQ(ReadBytes(kPrevious, 84), ReadBytes(kCurrent, 84));
}

TEST_F(MotionRecordRoutinesTest, ChangeTestSeesKindsAndValues) {
  EXPECT_EQ(camera::kHasTransformChanged(kRecord), 0u);
  // The numbers still equal the identity, so only the kind word differs, and that alone counts as
  // a change.
  PlantTranslation(kCurrent, 0.0f, 0.0f, 0.0f);  // kind 2 against kind 1
  EXPECT_EQ(camera::kHasTransformChanged(kRecord), 1u);
  EXPECT_EQ(camera::kHasStepMoved(kRecord), 1u);
  PlantTranslation(kPrevious, -0.0f, 0.0f, 0.0f);
  // With the kinds equal again, -0.0 against 0.0 is no change: values are compared as floats, not
  // as bits.
  EXPECT_EQ(camera::kHasStepMoved(kRecord), 0u);
}

TEST_F(MotionRecordRoutinesTest, BothTranslationEntriesAddToTheCurrentTransform) {
  PlantFloat(kOut, 1.5f);
  PlantFloat(kOut + 4, -2.0f);
  PlantFloat(kOut + 8, 0.25f);
  camera::kTranslateCurrentTransform(kRecord, kOut);
  camera::kTranslateCurrentTransformB(kRecord, kOut);
  EXPECT_EQ(ReadU32(kCurrent), 2u);
  // Each entry adds the vector once, so x is 1.5 + 1.5 = 3.0.
  EXPECT_EQ(Translation(kCurrent), (std::vector<float>{3.0f, -4.0f, 0.5f}));
  EXPECT_EQ(ReadU32(kPrevious), 1u);
}

TEST_F(MotionRecordRoutinesTest, OrientationReplacesTheCurrentRotationByBothNames) {
  // A quarter turn about z: rows (0, 1, 0), (-1, 0, 0), (0, 0, 1).
  const float rows[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  for (int k = 0; k < 9; ++k) PlantFloat(kRecord + 288 + 4 * k, rows[k]);
  PlantTranslation(kCurrent, 5.0f, 6.0f, 7.0f);
  camera::kApplyOrientationMatrix(kRecord);
  const auto first = ReadBytes(kCurrent, 84);
  EXPECT_EQ(ReadU32(kCurrent), 5u);
  EXPECT_EQ(ReadFloat(kCurrent + 4 + 4), 1.0f);
  // The nine packed floats spread into rows 16 bytes apart, so the fourth one, -1, lands at +20.
  EXPECT_EQ(ReadFloat(kCurrent + 20), -1.0f);
  EXPECT_EQ(Translation(kCurrent), (std::vector<float>{5.0f, 6.0f, 7.0f}));
  camera::kApplyRequestedRotation(kRecord);
  // Identical bytes after a second call show that the rotation is replaced; multiplying it in
  // would turn the quarter turn into a half turn.
  EXPECT_EQ(ReadBytes(kCurrent, 84), first);
}

TEST_F(MotionRecordRoutinesTest, NormalisingGivesTheRecordsScaleByBothNames) {
  PlantFloat(kRecord + 72, 2.0f);
  PlantFloat(kRecord + 76, 3.0f);
  PlantFloat(kRecord + 80, 4.0f);
  PlantTranslation(kCurrent, 1.0f, 0.0f, 0.0f);
  camera::kNormaliseCurrentTransform(kRecord, kCurrent);
  const auto first = ReadBytes(kCurrent, 84);
  // The diagonal of the rotation rows lies at +4, +24 and +44.
  EXPECT_EQ(ReadFloat(kCurrent + 4), 2.0f);
  EXPECT_EQ(ReadFloat(kCurrent + 24), 3.0f);
  EXPECT_EQ(ReadFloat(kCurrent + 44), 4.0f);
  EXPECT_EQ(Translation(kCurrent), (std::vector<float>{1.0f, 0.0f, 0.0f}));
  camera::kRenormalizeCurrentTransform(kRecord, kCurrent);
  // The scale is set rather than multiplied in, so a second pass changes nothing; otherwise the
  // diagonal would become 4, 9, 16.
  EXPECT_EQ(ReadBytes(kCurrent, 84), first);
}

TEST_F(MotionRecordRoutinesTest, AliasesNameTheSameEntries) {
  // These address checks run at compile time, so a mismatch stops the build.
  static_assert(camera::kMotionStepUpdate.kAddress == 0x821AC6D0);
  static_assert(camera::kRebaseMotionOrigin.kAddress == camera::kRecentreTransforms.kAddress);
  PlantTranslation(kPrevious, 12.5f, 0.0f, -3.5f);
  camera::kRebaseMotionOrigin(kRecord, kOut);
  EXPECT_EQ(Vector(kOut), (std::vector<float>{12.0f, 0.0f, -3.0f}));
}

}  // namespace
}  // namespace tavo::test
