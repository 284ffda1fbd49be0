// A material's frames, its texture-coordinate motion and the material clock: frame selection and
// numbering, the once-per-tick update on the material's own and the shared sequence time lines
// (zero, negative and not-a-number durations included), the stage scroll and rotation, and the
// conversion of designer motion values.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "engine/memory/memory_api.h"
#include "render/geometry/geometry_api.h"
#include "support/guest_test.h"

namespace tavo::render::geometry {
namespace {

constexpr uint32_t kOneConstant = 0x82005388, kTwoConstant = 0x8200538C;
constexpr uint32_t kZeroConstant = 0x82005390, kHalfConstant = 0x820056A8;
constexpr uint32_t kPauseByte = 0x82C068E8, kHoldByte = 0x82C07D5A;
constexpr uint32_t kSequenceEnded = 0x82AABB14, kSequenced = 0x82AABB15, kHoldLast = 0x82AABB16;
constexpr uint32_t kSequenceTime = 0x82C420D0, kRate = 0x82C21D7C;
// The placed animation words: the sequence time scale, the animated material list and its count.
constexpr uint32_t kTimeScale = 0x82CDFCE0, kAnimatedList = 0x82CDFCE4;
constexpr uint32_t kAnimatedCount = 0x82CDFCE8;

constexpr uint32_t kMaterial = 0x38000000, kOther = 0x38000200, kFrames = 0x38001000;
constexpr uint32_t kTextures = 0x38002000, kList = 0x38003000, kOut = 0x38004000;
constexpr uint32_t kHeap = 0x38010000;
// Material fields: last update tick, frame list, current frame, frame count, frame time, option
// flags, stage 0 (texture, blend mode, motion flags, motions, rotation, offsets, scales).
constexpr uint32_t kTick = 68, kList0 = 72, kCurrent = 76, kCount = 80, kFrameTime = 84;
constexpr uint32_t kOptions = 90, kStage0 = 104, kStageSize = 72;
constexpr uint32_t kTexture = 0, kBlend = 4, kOption = 6, kMotion = 7, kUMotion = 20;
constexpr uint32_t kVMotion = 24, kStepCos = 28, kStepSin = 32, kDoubleCos = 36;
constexpr uint32_t kDoubleSin = 40, kUOffset = 44, kVOffset = 48, kRotCos = 52, kRotSin = 56;
constexpr uint32_t kUScale = 60, kVScale = 64;

uint32_t Frame(uint32_t i) {
  return kFrames + 16 * i;
}
uint32_t Texture(uint32_t i) {
  return kTextures + 64 * i;
}
uint32_t Stage(uint32_t s, uint32_t field) {
  return kMaterial + kStage0 + kStageSize * s + field;
}
uint32_t Bits(float value) {
  return std::bit_cast<uint32_t>(value);
}

class MaterialAnimationTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kMaterial, 0x20000);
    PlantFloat(kOneConstant, 1.0f);
    PlantFloat(kTwoConstant, 2.0f);
    PlantFloat(kZeroConstant, 0.0f);
    PlantFloat(kHalfConstant, 0.5f);
    PlantFloat(kRate, 1.0f);
    PlantFloat(kTimeScale, 1.0f);
    InstallRegisteredFunctions();
    RegisterDouble(engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t) {
      const uint32_t block = heap_;
      heap_ += (size + 15) & ~15u;
      return block;
    });
    ResetMaterialClock();
  }

  // A list of durations: frame i shows texture i; the list is the material's, current frame 0.
  void PlantFrames(std::initializer_list<float> durations) {
    uint32_t i = 0;
    for (float d : durations) {
      PlantU32(Frame(i), Texture(i));
      PlantFloat(Frame(i) + 4, d);
      PlantU32(Frame(i) + 8, i + 1 < durations.size() ? Frame(i + 1) : 0);
      ++i;
    }
    PlantU32(kMaterial + kList0, i == 0 ? 0 : Frame(0));
    PlantU32(kMaterial + kCurrent, i == 0 ? 0 : Frame(0));
    PlantU32(kMaterial + kCount, i);
    PlantU32(Stage(0, kTexture), i == 0 ? 0 : Texture(0));
  }
  uint32_t Shown() { return ReadU32(Stage(0, kTexture)); }
  uint32_t Current() { return ReadU32(kMaterial + kCurrent); }

  uint32_t heap_ = kHeap;
};

TEST_F(MaterialAnimationTest, SelectingFramesByNumber) {
  PlantFrames({1.0f, 1.0f, 1.0f});
  PlantU32(kMaterial, 0x12345678);  // render flags are kept
  struct Case {
    int32_t number;
    uint32_t frame;
  };
  // 1-based; past the list, zero and negative select the head.
  const Case cases[] = {{2, 1}, {3, 2}, {1, 0}, {5, 0}, {0, 0}, {-1, 0}, {4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    PlantU32(kMaterial + kCurrent, Frame(2));
    kSelectMaterialFrame(kMaterial, c.number);
    EXPECT_EQ(Current(), Frame(c.frame));
    EXPECT_EQ(Shown(), Texture(c.frame));
    EXPECT_EQ(GetMaterialFrameIndex(kMaterial), c.frame + 1);
    EXPECT_EQ(ReadU32(kMaterial), 0x12345678u);
  }
  // A current frame of 0 counts past the end.
  PlantU32(kMaterial + kCurrent, 0);
  EXPECT_EQ(GetMaterialFrameIndex(kMaterial), 4u);
}

TEST_F(MaterialAnimationTest, AnEmptyListSelectsNothing) {
  PlantFrames({});
  PlantU32(Stage(0, kTexture), Texture(7));
  PlantU32(kMaterial + kCurrent, 0);
  kSelectMaterialFrame(kMaterial, 1);
  EXPECT_EQ(Current(), 0u);
  EXPECT_EQ(Shown(), Texture(7));
  EXPECT_EQ(GetMaterialFrameIndex(kMaterial), 1u);
}

TEST_F(MaterialAnimationTest, FrameWalksEndOnALoopingList) {
  PlantFrames({1.0f, 1.0f});
  PlantU32(Frame(1) + 8, Frame(0));  // the last frame leads back to the head
  PlantU32(kMaterial + kCurrent, Frame(1));
  kSelectMaterialFrame(kMaterial, -1);  // never reached: the head
  EXPECT_EQ(Current(), Frame(0));
  PlantU32(kMaterial + kCurrent, Frame(5));  // not in the list
  EXPECT_EQ(GetMaterialFrameIndex(kMaterial), 4097u);
  SetMaterialFrameEntry(kMaterial, 100001, Texture(9), 3.0f);
  EXPECT_EQ(ReadU32(Frame(0)), Texture(0));
  EXPECT_EQ(ReadU32(Frame(1)), Texture(1));
}

TEST_F(MaterialAnimationTest, NewFramesAndFramesSetByPosition) {
  const uint32_t frame = CreateMaterialFrame(kOut);
  EXPECT_EQ(ReadU32(kOut), frame);
  EXPECT_EQ(ReadU32(frame), 0u);
  EXPECT_EQ(ReadFloat(frame + 4), 0.0f);
  EXPECT_EQ(ReadU32(frame + 8), 0u);

  PlantFrames({1.0f, 1.0f, 1.0f});
  SetMaterialFrameEntry(kMaterial, 2, Texture(9), 0.25f);
  EXPECT_EQ(ReadU32(Frame(2)), Texture(9));
  EXPECT_EQ(ReadFloat(Frame(2) + 4), 0.25f);
  SetMaterialFrameEntry(kMaterial, 0, Texture(8), 4.0f);
  EXPECT_EQ(ReadU32(Frame(0)), Texture(8));
  // Past the end: nothing.
  SetMaterialFrameEntry(kMaterial, 3, Texture(7), 5.0f);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_NE(ReadU32(Frame(i)), Texture(7));
}

TEST_F(MaterialAnimationTest, ClockAdvancesAndResets) {
  for (int i = 0; i < 3; ++i) kAdvanceMaterialClock(0.5f);
  PlantFrames({1.0f, 1.0f});
  // Read through a fresh material's animation: the clock's ticks are what the material keeps.
  kUpdateMaterialAnimation(kMaterial);
  EXPECT_EQ(ReadU32(kMaterial + kTick), 3u);
  // 1.5 from a frame time of 0 with durations 1: one frame on.
  EXPECT_EQ(Current(), Frame(1));
  EXPECT_EQ(ReadFloat(kMaterial + kFrameTime), 1.0f);
  ResetMaterialClock();
  kAdvanceMaterialClock(0.0f);
  kUpdateMaterialAnimation(kMaterial);
  EXPECT_EQ(ReadU32(kMaterial + kTick), 1u);
}

TEST_F(MaterialAnimationTest, OwnTimeLineStepsOverPassedFramesOncePerTick) {
  PlantFrames({1.0f, 1.0f, 1.0f});
  kAdvanceMaterialClock(2.5f);
  kUpdateMaterialAnimation(kMaterial);
  EXPECT_EQ(Current(), Frame(2));
  EXPECT_EQ(Shown(), Texture(2));
  EXPECT_EQ(ReadFloat(kMaterial + kFrameTime), 2.0f);
  EXPECT_EQ(ReadU32(kMaterial + kTick), 1u);
  // A second call in the same tick does nothing, even with the frame time moved back.
  PlantFloat(kMaterial + kFrameTime, 0.0f);
  kUpdateMaterialAnimation(kMaterial);
  EXPECT_EQ(Current(), Frame(2));
  // The next tick wraps to the head: 2.5 - 0 passes frames 2 and 0 (durations 1, 1) .. to 1.
  kAdvanceMaterialClock(0.0f);
  kUpdateMaterialAnimation(kMaterial);
  EXPECT_EQ(Current(), Frame(1));
  EXPECT_EQ(ReadFloat(kMaterial + kFrameTime), 2.0f);
  // The rate scales the durations: 2 makes each frame last 2.
  PlantFloat(kRate, 2.0f);
  PlantFloat(kMaterial + kFrameTime, 0.0f);
  PlantU32(kMaterial + kCurrent, Frame(0));
  kAdvanceMaterialClock(0.0f);
  kUpdateMaterialAnimation(kMaterial);
  EXPECT_EQ(Current(), Frame(1));
  EXPECT_EQ(ReadFloat(kMaterial + kFrameTime), 2.0f);
}

TEST_F(MaterialAnimationTest, DurationsThatCannotMoveTheFrameTimeEndTheCatchUp) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float first, second;
    float rate;
    float frame_time;
    uint32_t frame;
  };
  // The current frame's duration not positive keeps it; a later frame that cannot move the frame
  // time ends the walk on it (zero, negative, NaN, a zero rate, a frame time too large for the
  // duration to change it).
  const Case cases[] = {
      {"current zero", 0.0f, 1.0f, 1.0f, 0.0f, 0},
      {"current negative", -1.0f, 1.0f, 1.0f, 0.0f, 0},
      {"current NaN", nan, 1.0f, 1.0f, 0.0f, 0},
      {"next zero", 1.0f, 0.0f, 1.0f, 0.0f, 1},
      {"next negative", 1.0f, -2.0f, 1.0f, 0.0f, 1},
      {"next NaN", 1.0f, nan, 1.0f, 0.0f, 1},
      {"zero rate", 1.0f, 1.0f, 0.0f, 0.0f, 0},
      {"no longer moves", 1.0f, 1.0f, 1.0f, -1.0e8f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantFrames({c.first, c.second});
    PlantFloat(kRate, c.rate);
    PlantFloat(kMaterial + kFrameTime, c.frame_time);
    kAdvanceMaterialClock(1000.0f);
    kUpdateMaterialAnimation(kMaterial);
    EXPECT_EQ(Current(), Frame(c.frame));
    EXPECT_EQ(Shown(), Texture(c.frame));
  }
}

// A catch-up that still moves the frame time by a tiny duration steps over at most 65536 frames
// in one update (here 2^16 durations of 2^-10: 64 of the 1000 units), and a frame time too large
// for the duration to change ends on the frame it has (three frames, so that a walk stepping
// 65536 times in place would end elsewhere).
TEST_F(MaterialAnimationTest, OwnCatchUpStepsAreBounded) {
  const float tiny = 1.0f / 1024.0f;
  PlantFrames({tiny, tiny, tiny});
  kAdvanceMaterialClock(1000.0f);
  kUpdateMaterialAnimation(kMaterial);
  EXPECT_EQ(ReadFloat(kMaterial + kFrameTime), 64.0f);
  EXPECT_EQ(Current(), Frame(65536 % 3));

  PlantFrames({1.0f, 1.0f, 1.0f});
  PlantFloat(kMaterial + kFrameTime, -1.0e8f);
  kAdvanceMaterialClock(0.0f);
  kUpdateMaterialAnimation(kMaterial);
  EXPECT_EQ(Current(), Frame(0));
  EXPECT_EQ(ReadFloat(kMaterial + kFrameTime), -1.0e8f);
}

// The shared time line ends its catch-up the same ways: new frames (duration 0), a zero time
// scale, a later frame of negative or not-a-number duration, a sequence time too large to move,
// and at most 65536 steps. The last frame is held, so that a walk past a negative frame would
// reach it and report the end.
TEST_F(MaterialAnimationTest, SequencedCatchUpEndsOnDurationsThatCannotMoveTheTime) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float tiny = 1.0f / 1024.0f;
  struct Case {
    const char* name;
    float first, second, third;
    float time_scale;
    float start;
    uint8_t hold;
    uint32_t frame;
    float time;
  };
  const Case cases[] = {
      {"new frames", 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1, 0, 0.0f},
      {"zero time scale", 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1, 0, 0.0f},
      {"next negative", 1.0f, -2.0f, 1.0f, 1.0f, 0.0f, 1, 1, 1.0f},
      {"next NaN", 1.0f, nan, 1.0f, 1.0f, 0.0f, 1, 1, 1.0f},
      {"no longer moves", 1.0f, 1.0f, 1.0f, 1.0f, -1.0e8f, 0, 0, -1.0e8f},
      {"bounded steps", tiny, tiny, tiny, 1.0f, 0.0f, 0, 65536 % 3, 64.0f},
  };
  PlantU8(kSequenced, 1);
  kAdvanceMaterialClock(1000.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantFrames({c.first, c.second, c.third});
    PlantFloat(kTimeScale, c.time_scale);
    PlantFloat(kSequenceTime, c.start);
    PlantU8(kHoldLast, c.hold);
    kUpdateMaterialAnimation(kMaterial);
    EXPECT_EQ(Current(), Frame(c.frame));
    EXPECT_EQ(Shown(), Texture(c.frame));
    EXPECT_EQ(ReadFloat(kSequenceTime), c.time);
    EXPECT_EQ(ReadU8(kSequenceEnded), 0);
  }
}

TEST_F(MaterialAnimationTest, FramesStayWithoutTextureOneFrameOrTheStopFlagButStagesScroll) {
  struct Case {
    const char* name;
    uint32_t texture;
    uint32_t count;
    uint16_t options;
  };
  const Case cases[] = {{"no texture", 0, 3, 2}, {"one frame", Texture(0), 1, 2},
                        {"stopped", Texture(0), 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantFrames({1.0f, 1.0f, 1.0f});
    PlantU32(Stage(0, kTexture), c.texture);
    PlantU32(kMaterial + kCount, c.count);
    PlantU16(kMaterial + kOptions, c.options);
    PlantU8(Stage(0, kMotion), 0x02);
    PlantFloat(Stage(0, kUMotion), 0.5f);
    PlantFloat(Stage(0, kUOffset), 0.0f);
    kAdvanceMaterialClock(2.0f);
    kUpdateMaterialAnimation(kMaterial);
    EXPECT_EQ(Current(), Frame(0));
    EXPECT_EQ(Shown(), c.texture);
    EXPECT_EQ(ReadFloat(Stage(0, kUOffset)), 1.0f);
  }
}

TEST_F(MaterialAnimationTest, PausedOrHeldGameAnimatesNothing) {
  for (uint32_t byte : {kPauseByte, kHoldByte}) {
    SCOPED_TRACE(byte);
    PlantFrames({1.0f, 1.0f});
    PlantU8(byte, 1);
    kAdvanceMaterialClock(5.0f);
    kUpdateMaterialAnimation(kMaterial);
    EXPECT_EQ(Current(), Frame(0));
    EXPECT_EQ(ReadU32(kMaterial + kTick), 0u);
    PlantU8(byte, 0);
  }
}

TEST_F(MaterialAnimationTest, SequencedFramesHoldTheLastOrWrap) {
  PlantFrames({1.0f, 1.0f, 1.0f});
  PlantU8(kSequenced, 1);
  PlantU8(kHoldLast, 1);
  PlantFloat(kSequenceTime, 1.0f);
  PlantU8(kSequenceEnded, 7);
  kAdvanceMaterialClock(2.5f);  // 1.5 past the sequence start: one frame on
  kUpdateMaterialAnimation(kMaterial);
  EXPECT_EQ(Current(), Frame(1));
  EXPECT_EQ(ReadFloat(kSequenceTime), 2.0f);
  EXPECT_EQ(ReadU8(kSequenceEnded), 0);
  EXPECT_EQ(ReadU32(kMaterial + kTick), 0u);  // evaluated again at every call
  // Far past the end: the last frame is held and the sequence reports its end.
  kAdvanceMaterialClock(10.0f);
  kUpdateMaterialAnimation(kMaterial);
  EXPECT_EQ(Current(), Frame(2));
  EXPECT_EQ(Shown(), Texture(2));
  EXPECT_EQ(ReadU8(kSequenceEnded), 1);
  // Without the hold the frames wrap: from 1.0, 12.5 passes 11 frames of 1: frame 11 mod 3.
  PlantU8(kHoldLast, 0);
  PlantFloat(kSequenceTime, 1.0f);
  kUpdateMaterialAnimation(kMaterial);
  EXPECT_EQ(Current(), Frame(2));
  EXPECT_EQ(ReadFloat(kSequenceTime), 12.0f);
  EXPECT_EQ(ReadU8(kSequenceEnded), 0);
  // A zero duration ends the walk on its frame.
  PlantFloat(Frame(1) + 4, 0.0f);
  PlantFloat(kSequenceTime, 1.0f);
  kUpdateMaterialAnimation(kMaterial);
  EXPECT_EQ(Current(), Frame(1));
}

TEST_F(MaterialAnimationTest, TheClockLimitRestartsTheListedTimeLines) {
  PlantFrames({1.0f, 1.0f});
  PlantFloat(kMaterial + kFrameTime, 1.5e6f);
  PlantFloat(kOther + kFrameTime, 3.0f);
  PlantU32(kList, kMaterial);
  PlantU32(kList + 4, 0);  // passed over
  PlantU32(kList + 8, kOther);
  PlantU32(kAnimatedList, kList);
  PlantU32(kAnimatedCount, 3);
  kAdvanceMaterialClock(2.0e6f);
  kUpdateMaterialAnimation(kMaterial);
  EXPECT_EQ(ReadFloat(kMaterial + kFrameTime), 0.0f);
  EXPECT_EQ(ReadFloat(kOther + kFrameTime), 0.0f);
  EXPECT_EQ(Current(), Frame(0));  // the clock restarted at 0 too
}

TEST_F(MaterialAnimationTest, StageScrollAndRotationBySteps) {
  // Rotation steps kept apart from each other, so that the result names the steps applied: the
  // single step (0.5, 0.25), the double step a quarter turn.
  struct Case {
    float step;
    float cos, sin;
  };
  const Case cases[] = {
      {0.4f, 1.0f, 0.0f},     // 0 steps
      {1.0f, 0.5f, 0.25f},    // the single step
      {2.2f, 0.0f, 1.0f},     // the double step as kept
      {3.0f, -0.25f, 0.5f},   // double, then single: (0, 1) then (0.5, 0.25)
      {4.2f, -1.0f, 0.0f},    // double twice
      {5.0f, -0.5f, -0.25f},  // double twice, then single
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    PlantU8(Stage(1, kMotion), 0x0E);
    PlantFloat(Stage(1, kUMotion), 0.25f);
    PlantFloat(Stage(1, kVMotion), -2.0f);
    PlantFloat(Stage(1, kUOffset), 1.0f);
    PlantFloat(Stage(1, kVOffset), 0.0f);
    PlantFloat(Stage(1, kStepCos), 0.5f);
    PlantFloat(Stage(1, kStepSin), 0.25f);
    PlantFloat(Stage(1, kDoubleCos), 0.0f);
    PlantFloat(Stage(1, kDoubleSin), 1.0f);
    PlantFloat(Stage(1, kRotCos), 1.0f);
    PlantFloat(Stage(1, kRotSin), 0.0f);
    kAdvanceMaterialClock(c.step);
    AnimateStageTexCoords(Stage(1, 0));
    EXPECT_EQ(ReadFloat(Stage(1, kUOffset)), 1.0f + 0.25f * c.step);
    EXPECT_EQ(ReadFloat(Stage(1, kVOffset)), -2.0f * c.step);
    EXPECT_EQ(ReadFloat(Stage(1, kRotCos)), c.cos);
    EXPECT_EQ(ReadFloat(Stage(1, kRotSin)), c.sin);
  }
}

TEST_F(MaterialAnimationTest, StepsOfNoSensibleCountLeaveTheRotation) {
  for (float step : {std::numeric_limits<float>::quiet_NaN(), -3.0f, 1.0e10f}) {
    SCOPED_TRACE(step);
    PlantU8(Stage(0, kMotion), 0x08);
    PlantFloat(Stage(0, kDoubleCos), 0.0f);
    PlantFloat(Stage(0, kDoubleSin), 1.0f);
    PlantFloat(Stage(0, kRotCos), 0.6f);
    PlantFloat(Stage(0, kRotSin), 0.8f);
    kAdvanceMaterialClock(step);
    AnimateStageTexCoords(Stage(0, 0));
    EXPECT_EQ(ReadFloat(Stage(0, kRotCos)), 0.6f);
    EXPECT_EQ(ReadFloat(Stage(0, kRotSin)), 0.8f);
  }
}

TEST_F(MaterialAnimationTest, StageChainAnimatesLinkedStagesOnly) {
  for (uint32_t s = 0; s < 4; ++s) {
    PlantU8(Stage(s, kMotion), 0x02 | (s < 1 ? 0x40 : 0));
    PlantFloat(Stage(s, kUMotion), 1.0f);
  }
  kAdvanceMaterialClock(1.0f);
  AnimateMaterialStages(kMaterial);
  EXPECT_EQ(ReadFloat(Stage(0, kUOffset)), 1.0f);
  EXPECT_EQ(ReadFloat(Stage(1, kUOffset)), 1.0f);
  EXPECT_EQ(ReadFloat(Stage(2, kUOffset)), 0.0f);
  // A chain bit on every stage stops at the last one: the bytes after it stay.
  for (uint32_t s = 0; s < 4; ++s) PlantU8(Stage(s, kMotion), 0x42);
  PlantU8(Stage(4, kMotion), 0x02);  // the first bytes after the material
  PlantFloat(Stage(4, kUMotion), 1.0f);
  PlantFloat(Stage(4, kUOffset), 0.0f);
  AnimateMaterialStages(kMaterial);
  EXPECT_EQ(ReadFloat(Stage(3, kUOffset)), 1.0f);
  EXPECT_EQ(ReadFloat(Stage(4, kUOffset)), 0.0f);
}

TEST_F(MaterialAnimationTest, RestrictingTheFirstStageMotion) {
  struct Case {
    uint32_t mode;
    float u, v;
    uint8_t before, after;
  };
  const Case cases[] = {
      {0, 0.0f, 0.0f, 0xFF, 0xE9}, {1, 0.0f, 0.0f, 0xFF, 0xFF}, {1, 1.0f, 0.0f, 0xFF, 0xEF},
      {2, 0.0f, 2.0f, 0xFF, 0xF9}, {3, 1.0f, 1.0f, 0xFF, 0xFF}, {9, 1.0f, 1.0f, 0x16, 0x16},
      {0, 1.0f, 1.0f, 0x00, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    PlantFloat(Stage(0, kUMotion), c.u);
    PlantFloat(Stage(0, kVMotion), c.v);
    PlantU8(Stage(0, kMotion), c.before);
    kRestrictMaterialUvMotion(kMaterial, c.mode);
    EXPECT_EQ(ReadU8(Stage(0, kMotion)), c.after);
  }
}

TEST_F(MaterialAnimationTest, DesignerMotionIntoTheStageAndBack) {
  PlantFloat(kRate, 4.0f);
  EXPECT_EQ(SetMaterialStageMotionSettings(kMaterial, 4, 1, 1, 1, 0, 0, 0, 0, 0, 0), 0u);
  EXPECT_EQ(SetMaterialStageMotionSettings(kMaterial, -1, 1, 1, 1, 0, 0, 0, 0, 0, 0), 0u);
  // An animated U of 2 per designer unit is 0.5 per clock unit at rate 4; a static V offset.
  EXPECT_EQ(SetMaterialStageMotionSettings(kMaterial, 2, 7, 1.0f, 3.0f, 90.0f, 2.0f, 0.75f, 1, 0, 1),
            1u);
  EXPECT_EQ(ReadU8(Stage(2, kOption)), 7);
  EXPECT_EQ(ReadFloat(Stage(2, kUMotion)), 0.5f);
  EXPECT_EQ(ReadFloat(Stage(2, kUOffset)), 0.5f);
  EXPECT_EQ(ReadFloat(Stage(2, kVMotion)), 0.75f);
  EXPECT_EQ(ReadFloat(Stage(2, kVOffset)), 0.75f);
  EXPECT_EQ(ReadFloat(Stage(2, kUScale)), 1.0f);
  EXPECT_EQ(ReadFloat(Stage(2, kVScale)), 3.0f);
  // 0x02 scroll U, 0x10 static V, 0x08 rotation, 0x01 a scale; never 0x04.
  EXPECT_EQ(ReadU8(Stage(2, kMotion)), 0x02 | 0x10 | 0x08 | 0x01);
  const float t = (90.0f * 0.017453292f) / 4.0f;
  EXPECT_EQ(Bits(ReadFloat(Stage(2, kStepCos))), Bits(static_cast<float>(std::cos(double{t}))));
  EXPECT_EQ(Bits(ReadFloat(Stage(2, kStepSin))), Bits(static_cast<float>(std::sin(double{t}))));
  EXPECT_EQ(Bits(ReadFloat(Stage(2, kDoubleCos))),
            Bits(static_cast<float>(std::cos(double{t * 2.0f}))));
  EXPECT_EQ(ReadFloat(Stage(2, kRotCos)), 1.0f);
  EXPECT_EQ(ReadFloat(Stage(2, kRotSin)), 0.0f);

  const uint32_t o = kOut;
  GetMaterialStageMotionSettings(kMaterial, 2, o, o + 4, o + 8, o + 12, o + 16, o + 20, o + 24,
                                 o + 28);
  EXPECT_EQ(ReadFloat(o), 1.0f);
  EXPECT_EQ(ReadFloat(o + 4), 3.0f);
  EXPECT_EQ(ReadU32(o + 8), 1u);
  EXPECT_NEAR(ReadFloat(o + 12), 90.0f, 1e-3f);
  EXPECT_EQ(ReadU32(o + 16), 1u);
  EXPECT_EQ(ReadU32(o + 20), 0u);
  EXPECT_EQ(ReadFloat(o + 24), 2.0f);
  EXPECT_EQ(ReadFloat(o + 28), 0.75f);

  // A stage outside 0..3 writes nothing.
  PlantU32(o, 0xCDCDCDCD);
  GetMaterialStageMotionSettings(kMaterial, 4, o, o, o, o, o, o, o, o);
  EXPECT_EQ(ReadU32(o), 0xCDCDCDCDu);
}

TEST_F(MaterialAnimationTest, StaticRotationAndAnAngleWhoseSineIsZero) {
  // A static angle of -30 degrees: the current rotation is the step, flag 0x10.
  EXPECT_EQ(SetMaterialStageMotionSettings(kMaterial, 0, 0, 0.0f, 1.0f, -30.0f, 0, 0, 0, 0, 0),
            1u);
  const float t = -30.0f * 0.017453292f;
  EXPECT_EQ(ReadU8(Stage(0, kMotion)), 0x10);
  EXPECT_EQ(Bits(ReadFloat(Stage(0, kRotSin))), Bits(static_cast<float>(std::sin(double{t}))));
  EXPECT_EQ(Bits(ReadFloat(Stage(0, kRotCos))), Bits(static_cast<float>(std::cos(double{t}))));
  EXPECT_EQ(ReadFloat(Stage(0, kUScale)), 1.0f);
  const uint32_t o = kOut;
  GetMaterialStageMotionSettings(kMaterial, 0, o, o + 4, o + 8, o + 12, o + 16, o + 20, o + 24,
                                 o + 28);
  EXPECT_EQ(ReadU32(o + 8), 0u);
  EXPECT_NEAR(ReadFloat(o + 12), -30.0f, 1e-3f);

  // The smallest angle turns into a zero argument: only the step's sine is written.
  PlantFloat(Stage(1, kStepCos), 1.0f);
  PlantFloat(Stage(1, kRotCos), 1.0f);
  SetMaterialStageMotionSettings(kMaterial, 1, 0, 1.0f, 1.0f,
                                 std::numeric_limits<float>::denorm_min(), 0, 0, 0, 0, 1);
  EXPECT_EQ(ReadFloat(Stage(1, kStepSin)), 0.0f);
  EXPECT_EQ(ReadFloat(Stage(1, kStepCos)), 1.0f);
  EXPECT_EQ(ReadU8(Stage(1, kMotion)), 0);
}

TEST_F(MaterialAnimationTest, LoadedMotionConvertedAlongTheChain) {
  PlantFloat(kRate, 4.0f);
  // Stage 0: U 2 animated (a switch of 1.7 truncates to 1), chain on; stage 1: static V 0.5;
  // stage 2 is past the chain.
  PlantFloat(Stage(0, kUMotion), 2.0f);
  PlantFloat(Stage(0, kUOffset), 1.7f);
  PlantU8(Stage(0, kMotion), 0x40);
  PlantFloat(Stage(0, kUScale), 5.0f);
  PlantFloat(Stage(1, kVMotion), 0.5f);
  PlantFloat(Stage(1, kVOffset), 0.0f);
  PlantFloat(Stage(2, kUMotion), 9.0f);
  ConvertLoadedMaterialMotion(kMaterial);
  EXPECT_EQ(ReadFloat(Stage(0, kUMotion)), 0.5f);
  EXPECT_EQ(ReadFloat(Stage(0, kUOffset)), 0.5f);
  EXPECT_EQ(ReadFloat(Stage(0, kStepCos)), 1.0f);
  EXPECT_EQ(ReadFloat(Stage(0, kStepSin)), 0.0f);
  EXPECT_EQ(ReadU8(Stage(0, kMotion)), 0x42);
  EXPECT_EQ(ReadFloat(Stage(0, kUScale)), 5.0f);
  EXPECT_EQ(ReadFloat(Stage(1, kVMotion)), 0.5f);
  EXPECT_EQ(ReadFloat(Stage(1, kVOffset)), 0.5f);
  EXPECT_EQ(ReadU8(Stage(1, kMotion)), 0x10);
  EXPECT_EQ(ReadFloat(Stage(2, kUMotion)), 9.0f);
  // Chain bits on every stage: the walk ends with stage 3.
  for (uint32_t s = 0; s < 4; ++s) PlantU8(Stage(s, kMotion), 0x40);
  PlantFloat(Stage(4, kUMotion), 9.0f);
  ConvertLoadedMaterialMotion(kMaterial);
  EXPECT_EQ(ReadFloat(Stage(4, kUMotion)), 9.0f);
}

}  // namespace
}  // namespace tavo::render::geometry
