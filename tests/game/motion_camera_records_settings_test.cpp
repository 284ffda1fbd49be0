// Installing a motion descriptor (a kind-1 descriptor's settings copied into the record), the
// slope cosine, the descriptor-kind readers and the requested move to a transform.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "motion/camera/camera_api.h"
#include "motion/camera/records/records_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace camera = motion::camera;

// Runs the motion-record functions against a record, a descriptor and a transform planted at fixed
// guest addresses, then reads back the words those calls wrote. Each test plants its own input,
// calls through the camera API and compares fields by byte offset. The low bits of the record's
// word at +12 decide how much of a descriptor is copied, so tests set that word before the call.
// Settings flow from the descriptor into the record's flag words, floats and vectors, while the
// move test goes from the transform to the record.
constexpr uint32_t kMotion = 0x82400000;
constexpr uint32_t kDescriptor = 0x82401000;  // 60 bytes
constexpr uint32_t kTransform = 0x82402000;

class RecordSettingsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
  }
  void PlantVector(uint32_t at, float x, float y, float z) {
    PlantFloat(at, x);
    PlantFloat(at + 4, y);
    PlantFloat(at + 8, z);
  }
  std::vector<float> Vector(uint32_t at) {
    return {ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8)};
  }
  // Fills all 60 bytes: kind, options, four floats at +8 to +20, then three vectors from +24. The
  // vector components all differ, so a vector copied from the wrong offset shows up in the
  // comparison.
  void PlantDescriptor(uint32_t options) {
    PlantU32(kDescriptor, 1);
    PlantU32(kDescriptor + 4, options);
    PlantFloat(kDescriptor + 8, 2.5f);
    PlantFloat(kDescriptor + 12, 0.25f);
    PlantFloat(kDescriptor + 16, 0.75f);
    PlantFloat(kDescriptor + 20, 1.0f);
    PlantVector(kDescriptor + 24, 1, 2, 3);
    PlantVector(kDescriptor + 36, 4, 5, 6);
    PlantVector(kDescriptor + 48, 7, 8, 9);
  }
};

// One descriptor option bit and the bit it sets in the record's +8 word (behaviour) or +12 word
// (state). Zero in both means the option leaves no mark.
struct BitCase {
  uint32_t option;
  uint32_t behaviour;
  uint32_t state;
};

TEST_F(RecordSettingsTest, EachOptionBitLandsInItsFlagWord) {
  const BitCase cases[] = {
      {0x1, 0x1, 0},         {0x2, 0x2, 0},         {0x4, 0x4, 0},       {0x8, 0x8, 0},
      {0x10, 0x10, 0},       {0x20, 0x20, 0},       {0x40, 0x40, 0},     {0x80, 0, 0x100},
      {0x100, 0, 0x200},     {0x20000, 0, 0x100000}, {0x200, 0x80, 0},   {0x400, 0x100, 0},
      {0x800, 0x200, 0},     {0x1000, 0x400, 0},    {0x2000, 0x800, 0},  {0x4000, 0x1000, 0},
      {0x8000, 0x2000, 0},   {0x10000, 0, 0},       {0x40000, 0, 0},     {0x80000000, 0, 0},
  };
  // The two masks are the unions of the behaviour and state columns above, so a new table row with
  // a new target bit must extend them too.
  constexpr uint32_t kMappedBehaviour = 0x3FFF;
  constexpr uint32_t kMappedState = 0x100300;
  for (const BitCase& c : cases) {
    // Starting from all zeros shows the bit being set; starting from all ones shows that
    // unselected mapped bits are cleared and unmapped bits survive.
    for (uint32_t before : {0u, 0xFFFFFFFFu}) {
      PlantDescriptor(c.option);
      PlantU32(kMotion + 8, before);
      // The low three bits are forced to 0x1, otherwise the all-ones start would also claim the
      // other record sizes.
      PlantU32(kMotion + 12, (before & ~0x7u) | 0x1);
      camera::kApplyMotionSettings(camera::MotionRef(kMotion),
                                   vdk::GuestPtr<camera::MotionSettings>(kDescriptor));
      EXPECT_EQ(ReadU32(kMotion + 8), (before & ~kMappedBehaviour) | c.behaviour) << c.option;
      // Whatever the option, installing clears 0x2200000 and sets 0x10. From zero with option 0x80
      // the word becomes 0x1 | 0x10 | 0x100 = 0x111.
      const uint32_t state = (((before & ~0x7u) | 0x1) & ~kMappedState & ~0x2200000u) | 0x10;
      EXPECT_EQ(ReadU32(kMotion + 12), state | c.state) << c.option;
    }
  }
}

TEST_F(RecordSettingsTest, SettingsByTheRecordsSize) {
  struct Case {
    uint32_t bits;
    bool extended_part;
    bool full_part;
  };
  // With both size bits set (0x6), 0x2 wins: the extended part is written and the vector at +468
  // is not.
  for (const Case c : {Case{0x1, false, false}, Case{0x2, true, false}, Case{0x4, false, true},
                       Case{0x6, true, false}}) {
    // -1 marks words nobody wrote, as no expected setting has that value. The fill has to come
    // before the plants at +204 and +256, which it would overwrite.
    for (uint32_t k = 16; k < 808; k += 4) PlantFloat(kMotion + k, -1.0f);
    PlantU32(kMotion + 12, c.bits);
    PlantU32(kMotion + 204, 2);
    // This is the position, 52 bytes into the transform at +204; an extended record is expected to
    // save it at +416.
    PlantVector(kMotion + 256, 10, 11, 12);
    PlantDescriptor(0);
    camera::kPrepareModeKind1(camera::MotionRef(kMotion),
                              vdk::GuestPtr<camera::MotionSettings>(kDescriptor));
    EXPECT_EQ(ReadFloat(kMotion + 16), 2.5f);
    EXPECT_EQ(ReadFloat(kMotion + 20), 1.0f);
    // The cosine is derived from the tangent just copied to +20: 1 / sqrt(1 + 1 * 1) = sqrt(0.5).
    EXPECT_EQ(ReadFloat(kMotion + 24), std::sqrt(0.5f));
    const float untouched = -1.0f;
    EXPECT_EQ(ReadFloat(kMotion + 28), c.extended_part ? 0.25f : untouched);
    EXPECT_EQ(ReadFloat(kMotion + 32), c.extended_part ? 0.75f : untouched);
    if (c.extended_part) {
      EXPECT_EQ(Vector(kMotion + 332), (std::vector<float>{1, 2, 3}));
      EXPECT_EQ(Vector(kMotion + 368), (std::vector<float>{7, 8, 9}));
      EXPECT_EQ(Vector(kMotion + 416), (std::vector<float>{10, 11, 12}));
    } else {
      for (uint32_t k = 332; k < 468; k += 4) EXPECT_EQ(ReadFloat(kMotion + k), untouched) << k;
    }
    if (c.full_part) {
      EXPECT_EQ(Vector(kMotion + 468), (std::vector<float>{4, 5, 6}));
    } else {
      EXPECT_EQ(Vector(kMotion + 468), (std::vector<float>{untouched, untouched, untouched}));
    }
    for (uint32_t k = 480; k < 808; k += 4) EXPECT_EQ(ReadFloat(kMotion + k), untouched) << k;
  }
}

TEST_F(RecordSettingsTest, SlopeCosine) {
  struct Case {
    float tangent, cosine;
  };
  // The cosine is 1 / sqrt(1 + t * t), so the tangent's sign drops out and 1 and -1 give the same
  // result.
  for (const Case c : {Case{0.0f, 1.0f}, Case{1.0f, std::sqrt(0.5f)}, Case{-1.0f, std::sqrt(0.5f)},
                       Case{1000.0f, std::sqrt(1.0f / 1000001.0f)}}) {
    PlantFloat(kMotion + 20, c.tangent);
    camera::UpdateSlopeCosine(camera::MotionRef(kMotion));
    EXPECT_EQ(ReadFloat(kMotion + 24), c.cosine) << c.tangent;
  }
}

TEST_F(RecordSettingsTest, SetMotionDescriptorAppliesKindOneSettingsEveryTime) {
  PlantU32(kMotion + 12, 0x1);
  PlantDescriptor(0x1);
  camera::kSetMotionDescriptor(kMotion, kDescriptor);
  EXPECT_EQ(ReadU32(kMotion + 4), kDescriptor);
  EXPECT_EQ(ReadU32(kMotion + 8), 0x1u);
  EXPECT_EQ(camera::IsMotionModeKind1(camera::MotionRef(kMotion)), 1u);
  // The same descriptor again: applied again.
  PlantU32(kMotion + 8, 0);
  // Clearing +8 first means 0x1 can only return if the settings are copied again, even though the
  // descriptor is already installed.
  camera::kSetMotionMode(kMotion, kDescriptor);
  EXPECT_EQ(ReadU32(kMotion + 8), 0x1u);
  // A kind-0 descriptor is installed without settings.
  PlantU32(kMotion + 8, 0);
  // Only the kind changes; the options word still holds 0x1, so a zero at +8 proves the settings
  // were skipped.
  PlantU32(kDescriptor, 0);
  camera::kSetCameraMode(kMotion, kDescriptor);
  EXPECT_EQ(ReadU32(kMotion + 4), kDescriptor);
  EXPECT_EQ(ReadU32(kMotion + 8), 0u);
  EXPECT_EQ(camera::IsMotionModeKind1(camera::MotionRef(kMotion)), 0u);
  // A null descriptor traps (the handler logs and goes on) and leaves none.
  camera::kSetMotionDescriptor(kMotion, 0);
  EXPECT_EQ(ReadU32(kMotion + 4), 0u);
  EXPECT_EQ(camera::IsMotionModeKind1(camera::MotionRef(kMotion)), 0u);
}

// An action's descriptor word (level data) naming memory that holds nothing is not installed:
// the record keeps its descriptor and its settings; a record word naming such memory takes none.
TEST_F(RecordSettingsTest, ADescriptorOrRecordNamingNoMemoryIsLeftAlone) {
  constexpr uint32_t kNothing = 0x9F000000;  // never committed
  PlantU32(kMotion + 12, 0x1);
  PlantDescriptor(0x1);
  camera::kSetMotionDescriptor(kMotion, kDescriptor);
  // 0x40 differs from the 0x1 this descriptor's options give, so reapplying the old settings would
  // be noticed.
  PlantU32(kMotion + 8, 0x40);
  camera::kSetMotionDescriptor(kMotion, kNothing);
  EXPECT_EQ(ReadU32(kMotion + 4), kDescriptor);
  EXPECT_EQ(ReadU32(kMotion + 8), 0x40u);
  camera::kSetMotionDescriptor(kNothing, kDescriptor);  // nothing to write into
  EXPECT_EQ(ReadU32(kMotion + 4), kDescriptor);
}

TEST_F(RecordSettingsTest, DescriptorKindReadersGiveTheFirstWord) {
  // A high bit beside the low one shows that the whole word comes back, not a truncated kind or a
  // 0/1 answer, even from kIsMotionSourceActive.
  PlantU32(kDescriptor, 0x40000001);
  EXPECT_EQ(camera::kGetDescriptorKind(kDescriptor), 0x40000001u);
  EXPECT_EQ(camera::kGetMotionModeKind(kDescriptor), 0x40000001u);
  EXPECT_EQ(camera::kIsMotionSourceActive(kDescriptor), 0x40000001u);
  EXPECT_EQ(camera::kGetFirstWord(kDescriptor), 0x40000001u);
}

TEST_F(RecordSettingsTest, MoveTargetRequestsTheTransformsPlacement) {
  std::vector<uint32_t> turns;
  // The doubles stand in for the guest functions at these addresses and log their arguments, so
  // the test can count calls.
  RegisterDouble<void(uint32_t)>(0x821B0B38, [&](uint32_t r) { turns.push_back(r); });
  std::vector<uint32_t> rotations;
  RegisterDouble<void(uint32_t, uint32_t)>(0x8221FB90, [&](uint32_t t, uint32_t out) {
    EXPECT_EQ(t, kTransform);
    rotations.push_back(out);
  });
  PlantU32(kTransform, 2);
  PlantVector(kTransform + 52, 5, 6, 7);
  PlantVector(kMotion + 256, 1, 1, 1);
  camera::kSyncMotionToTransform(0, kTransform);
  // Bit 0x80 makes the call do nothing; size 0x4 alone is accepted in the loop below.
  PlantU32(kMotion + 12, 0x80 | 0x4);
  camera::kSyncMotionToTransform(kMotion, kTransform);
  EXPECT_TRUE(rotations.empty());
  EXPECT_EQ(ReadU32(kMotion + 8), 0u);
  for (uint32_t size : {0x2u, 0x4u}) {
    PlantU32(kMotion + 8, 0x1);
    PlantU32(kMotion + 12, size);
    camera::kSetMoveTarget(kMotion, kTransform);
    // The request bit 0x20000000 is added and the 0x1 already there is kept.
    EXPECT_EQ(ReadU32(kMotion + 8), 0x20000001u);
    // The record stores the offset still to travel, not the target: (5, 6, 7) - (1, 1, 1) = (4, 5,
    // 6).
    EXPECT_EQ(Vector(kMotion + 108), (std::vector<float>{4, 5, 6}));
  }
  EXPECT_EQ(rotations, (std::vector<uint32_t>{kMotion + 288, kMotion + 288}));
  // Both sizes ask for a rotation into +288, but only one of the two calls reaches the turn
  // function.
  EXPECT_EQ(turns, (std::vector<uint32_t>{kMotion}));
}

}  // namespace
}  // namespace tavo::test
