// The object core's timing and accessors: playback rate under the time scale with the start
// frame rescaled, the time scale's bound, the two dividers, the placement's registry entry and
// the one-line accessors. Core offsets: +0x18 local transform (84 bytes), +0xC8 start frame,
// +0xDC word, +0xEC half, +0xF0 rate, +0x156/+0x157 divider A, +0x16A/+0x16B divider B, +0x16C
// embedded record. Globals: time scale 0x82837320, its bound 0x820056A4, engine clock 0x82C0628C.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine_objects_component_fixture.h"
#include "support/log_capture.h"

namespace tavo::engine::objects::test {
namespace {

using Core = vdk::GuestPtr<AnimationComponent>;

inline constexpr uint32_t kTimeScale = 0x82837320;
inline constexpr uint32_t kScaleBound = 0x820056A4;
inline constexpr uint32_t kClock = 0x82C0628C;

class ObjectCoreTest : public ComponentTest {
 protected:
  uint32_t core_ = Allocate(0x1B4);
};

TEST_F(ObjectCoreTest, PlaybackRateRescalesTheStartFrame) {
  struct Case {
    float scale;
    uint8_t old_rate;
    uint32_t speed, start, now;
    uint8_t rate;
    uint32_t new_start;
  };
  for (const Case& c : {
           Case{1.0f, 2, 4, 60, 100, 4, 80},
           Case{1.0f, 2, 0, 60, 100, 0, 60},          // 0 and 1 only set the rate
           Case{2.5f, 9, 1, 60, 100, 2, 60},          // 2.5 truncated
           Case{1.5f, 3, 0x105, 10, 40, 7, 28},       // the low byte 5: 7.5 truncated; 40 - 30*3/7
           Case{1.0f, 4, 2, 100, 90, 2, 0x8000006E},  // a start after now: -40 divided unsigned
       }) {
    SCOPED_TRACE(c.speed);
    PlantFloat(kTimeScale, c.scale);
    PlantU32(kClock, c.now);
    PlantU8(core_ + 0xF0, c.old_rate);
    PlantU32(core_ + 0xC8, c.start);
    kSetAnimationRate(Core(core_), c.speed);
    EXPECT_EQ(ReadU8(core_ + 0xF0), c.rate);
    EXPECT_EQ(ReadU32(core_ + 0xC8), c.new_start);
  }
}

TEST_F(ObjectCoreTest, PlaybackRateOfZeroTrapsAndKeepsTheStart) {
  tavo::test::LogCapture capture;
  PlantFloat(kTimeScale, 0.25f);
  PlantU32(kClock, 100);
  PlantU8(core_ + 0xF0, 3);
  PlantU32(core_ + 0xC8, 60);
  kSetAnimationRate(Core(core_), 3);  // 0.75 truncates to 0
  EXPECT_EQ(ReadU8(core_ + 0xF0), 0);
  EXPECT_EQ(ReadU32(core_ + 0xC8), 60u);
  EXPECT_TRUE(capture.Contains("tw/td trap hit (type 0)"));
  PlantFloat(kTimeScale, std::numeric_limits<float>::quiet_NaN());
  kSetAnimationRate(Core(core_), 1);  // NaN saturates to the most negative value: low byte 0
  EXPECT_EQ(ReadU8(core_ + 0xF0), 0);
}

TEST_F(ObjectCoreTest, TimeScaleKeepsItsLowerBound) {
  PlantFloat(kScaleBound, 0.5f);
  kSetTimeScale(0.25f);
  EXPECT_EQ(ReadFloat(kTimeScale), 0.5f);
  kSetTimeScale(2.0f);
  EXPECT_EQ(ReadFloat(kTimeScale), 2.0f);
  kSetTimeScale(0.5f);
  EXPECT_EQ(ReadFloat(kTimeScale), 0.5f);
  kSetTimeScale(std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(std::isnan(ReadFloat(kTimeScale)));
}

TEST_F(ObjectCoreTest, DividerBPeriodResetsAPhaseBeyondIt) {
  PlantU8(core_ + 0x16B, 5);
  kSetWalkStepLimit(Core(core_), 8);
  EXPECT_EQ(ReadU8(core_ + 0x16A), 8);
  EXPECT_EQ(ReadU8(core_ + 0x16B), 5);
  kSetWalkStepLimit(Core(core_), 3);
  EXPECT_EQ(ReadU8(core_ + 0x16B), 0);
  PlantU8(core_ + 0x16B, 5);
  kSetWalkStepLimit(Core(core_), 5);
  EXPECT_EQ(ReadU8(core_ + 0x16B), 0);
}

TEST_F(ObjectCoreTest, DividerAAdvancesAndWrapsComparedUnsigned) {
  const uint32_t object = NewObject();
  PlantU32(object, core_);
  const vdk::GuestPtr<scene::SceneNode> node(NewObjectNode(object));
  struct Case {
    uint8_t period;
    std::vector<uint8_t> phases;
  };
  for (const Case& c : {Case{0, {0, 0}}, Case{1, {0, 0}}, Case{3, {1, 2, 0, 1}}}) {
    PlantU8(core_ + 0x156, c.period);
    PlantU8(core_ + 0x157, 0);
    for (uint8_t phase : c.phases) {
      kAdvanceScriptFrameCounter(node);
      EXPECT_EQ(ReadU8(core_ + 0x157), phase) << int(c.period);
    }
  }
  // 200 is not below 150 as unsigned bytes (as a signed byte it would be).
  PlantU8(core_ + 0x156, 150);
  PlantU8(core_ + 0x157, 199);
  kAdvanceScriptFrameCounter(node);
  EXPECT_EQ(ReadU8(core_ + 0x157), 0);
  PlantU8(core_ + 0x156, 255);
  PlantU8(core_ + 0x157, 199);
  kAdvanceScriptFrameCounter(node);
  EXPECT_EQ(ReadU8(core_ + 0x157), 200);
  // No node, or an object without core: nothing.
  kAdvanceScriptFrameCounter(vdk::GuestPtr<scene::SceneNode>(0));
  kAdvanceScriptFrameCounter(vdk::GuestPtr<scene::SceneNode>(NewObjectNode(NewObject())));
  EXPECT_EQ(ReadU8(core_ + 0x157), 200);
}

TEST_F(ObjectCoreTest, PlacementSavedUnderTag50) {
  RegisterDouble(transform::kSaveBlockValue, [this](uint32_t owner, uint32_t length, uint32_t tag) {
    Note("save block " + Hex(owner) + " " + std::to_string(length) + " " + std::to_string(tag));
    return 1u;
  });
  kSaveAnimationPlacement(Core(core_));
  EXPECT_EQ(log_, (Log{"save block " + Hex(core_ + 0x18) + " 84 50"}));
}

TEST_F(ObjectCoreTest, OneLineAccessors) {
  const Core core(core_);
  kSetCoreHalfEC(core, 0x12345678);
  kSetCoreWordDC(core, 0xCAFEF00D);
  EXPECT_EQ(ReadU16(core_ + 0xEC), 0x5678);
  EXPECT_EQ(ReadU16(core_ + 0xEE), 0);
  EXPECT_EQ(ReadU32(core_ + 0xDC), 0xCAFEF00Du);
  EXPECT_EQ(kGetCoreRecord16C(core), core_ + 0x16C);
  EXPECT_EQ(kObjectUsesAllLights(vdk::GuestPtr<scene::SceneNode>(0)), 1u);
  const uint32_t source = Allocate(84);
  for (uint32_t i = 0; i < 84; ++i)
    PlantU8(source + i, static_cast<uint8_t>(i + 3));
  kSetCoreTransform(core, source);
  EXPECT_EQ(ReadBytes(core_ + 0x18, 84), ReadBytes(source, 84));
  EXPECT_EQ(ReadU32(core_ + 0x6C), 0u);
}

}  // namespace
}  // namespace tavo::engine::objects::test
