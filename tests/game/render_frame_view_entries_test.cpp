// The renderer's small entries the game's start-up, object drawing and view drawing reach by
// address: the run check, the draw-owner class byte and the scene driver's per-view reset of its
// registered values.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>

#include "render/context/context_api.h"
#include "render/core/core_api.h"
#include "render/scene_driver/scene_driver_api.h"
#include "support/guest_test.h"

namespace {

namespace context = tavo::render::context;
namespace core = tavo::render::core;
namespace scene_driver = tavo::render::scene_driver;

// The tests plant marker values in guest memory or a register, enter the renderer by raw address
// or through a typed entry, and read the guest state back. Markers beside a target show a store
// that is too wide, and markers in the target show a store that did not happen. SetUp installs the
// registered functions before a test makes its first call.
constexpr uint32_t kRunCheck = 0x821C4B98;
constexpr uint32_t kSetOwnerClass = 0x821DA578;
constexpr uint32_t kOwnerClassByte = 0x82B27EB3;
constexpr uint32_t kResetPerView = 0x822E1D00;
constexpr uint32_t kValues = 0x82CA0880, kValueCount = 0x82CA0918;

class FrameViewEntriesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
  }
};

TEST_F(FrameViewEntriesTest, TheRendererAlwaysAnswersThatItCanRun) {
  EXPECT_EQ(core::kRendererRunCheck(), 1u);
  // All ones go into r3 first, so the 1 read back has to come from this call.
  ctx().r3.u64 = 0xFFFFFFFF;
  CallRaw(kRunCheck);
  EXPECT_EQ(ctx().r3.u32, 1u);
}

TEST_F(FrameViewEntriesTest, TheOwnerClassByteTakesTheLowByteOnly) {
  // A store of two or four bytes at the class byte would overwrite the marker after it. Both
  // markers are checked once, after the last call, and so cover every case.
  PlantU8(kOwnerClassByte - 1, 0xA5);
  PlantU8(kOwnerClassByte + 1, 0x5A);
  struct Case {
    uint32_t r3;
    uint8_t stored;
  };
  // The upper 24 bits are dropped: 0x102 stores 2 and 0xFFFFFF01 stores 1. 0xFF is kept as it is,
  // so the value is not clamped.
  const Case cases[] = {{2, 2}, {1, 1}, {0, 0}, {0x102, 2}, {0xFFFFFF01, 1}, {0xFF, 0xFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r3);
    vdk::guest::Call<void(uint32_t)>(kSetOwnerClass, c.r3);
    EXPECT_EQ(ReadU8(kOwnerClassByte), c.stored);
  }
  context::kSetDrawOwnerClass(2);
  EXPECT_EQ(ReadU8(kOwnerClassByte), 2);
  EXPECT_EQ(ReadU8(kOwnerClassByte - 1), 0xA5);
  EXPECT_EQ(ReadU8(kOwnerClassByte + 1), 0x5A);
}

// The count goes to 0 whatever it held; the values and the words beside the count stay.
TEST_F(FrameViewEntriesTest, ThePerViewResetForgetsTheRegisteredValues) {
  // 0xFFFF and 0x8000 are negative as signed halfwords and 0x7FFF is the largest positive one, so
  // the reset may not depend on the sign.
  const uint16_t counts[] = {3, 0x7FFF, 0xFFFF, 0x8000, 0};
  for (uint16_t count : counts) {
    SCOPED_TRACE(count);
    PlantU32(kValues, 0x11111111);
    PlantU32(kValues + 4, 0x22222222);
    PlantU32(kValues + 8, 0x33333333);
    PlantU16(kValueCount, count);
    PlantU16(kValueCount + 2, 0xBEEF);
    PlantU32(kValueCount - 4, 0xCAFEF00D);
    // Only the count 3 matches the three values planted. Finding the second value here shows that
    // the 0 after the reset comes from the count, since the value itself is still in place.
    if (count == 3) {
      EXPECT_EQ(scene_driver::IsValueRegistered(0x22222222), 1u);
    }
    CallRaw(kResetPerView);
    EXPECT_EQ(ReadU16(kValueCount), 0u);
    EXPECT_EQ(ReadU16(kValueCount + 2), 0xBEEFu);
    EXPECT_EQ(ReadU32(kValueCount - 4), 0xCAFEF00Du);
    EXPECT_EQ(ReadU32(kValues + 4), 0x22222222u);
    EXPECT_EQ(scene_driver::IsValueRegistered(0x22222222), 0u);
  }
  PlantU16(kValueCount, 2);
  scene_driver::kResetScenePerView();
  EXPECT_EQ(ReadU16(kValueCount), 0u);
}

}  // namespace
