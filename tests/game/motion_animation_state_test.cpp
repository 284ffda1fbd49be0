// The animation state: its field accessors at their offsets, the time advance (clock and fixed
// step, the end, restart, finished and single-frame marks, the overshoot) and the at-end test.
#include <bit>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/lists/engine_lists_records.h"
#include "motion/animation/animation_api.h"
#include "motion_animation_action_control_fixture.h"

namespace {

namespace animation = tavo::motion::animation;

// ---- Accessors -----------------------------------------------------------------------------

struct Getter {
  const char* name;
  uint32_t offset;
  uint32_t width;  // bytes
  // Getters of different widths and signs are wrapped to return one 32-bit type, which lets a
  // single loop check them all.
  std::function<uint32_t(uint32_t)> get;
};

struct Setter {
  const char* name;
  uint32_t offset;
  uint32_t width;
  std::function<void(uint32_t, uint32_t)> set;
};

uint32_t Low(uint32_t value, uint32_t width) {
  // Width 4 is handled apart because shifting a 32-bit one by 32 is undefined. The other widths
  // use a mask: 0xF1E2D3C4 gives 0xC4 for one byte and 0xD3C4 for two.
  return width == 4 ? value : value & ((1u << (8 * width)) - 1);
}

// The accessors take a bare address, so one scratch record serves for state, node, action and pose
// alike. The same offset can therefore appear twice with different widths, such as 116 as a byte
// and as a word.
class StateAccessorsTest : public AnimatedObjectTest {
 protected:
  static constexpr uint32_t kRecord = 0x82602000;

  uint32_t ReadWidth(uint32_t address, uint32_t width) {
    return width == 1 ? ReadU8(address) : width == 2 ? ReadU16(address) : ReadU32(address);
  }
  void PlantWidth(uint32_t address, uint32_t width, uint32_t value) {
    if (width == 1) PlantU8(address, static_cast<uint8_t>(value));
    else if (width == 2) PlantU16(address, static_cast<uint16_t>(value));
    else PlantU32(address, value);
  }
  void Fill(uint32_t size, uint8_t byte) {
    for (uint32_t i = 0; i < size; ++i) PlantU8(kRecord + i, byte);
  }
};

TEST_F(StateAccessorsTest, GettersReadTheirFieldZeroExtended) {
  const Getter getters[] = {
      {"GetAnimationStateByte95", 95, 1, [](uint32_t r) { return uint32_t{animation::kGetAnimationStateByte95(r)}; }},
      {"GetRequestedAction", 8, 4, [](uint32_t r) { return animation::kGetRequestedAction(r); }},
      {"GetParentPairTable", 124, 4, [](uint32_t r) { return animation::kGetParentPairTable(r); }},
      {"GetParentPairCount", 128, 2, [](uint32_t r) { return uint32_t{animation::kGetParentPairCount(r)}; }},
      {"GetAnimationHold", 116, 1, [](uint32_t r) { return uint32_t{animation::kGetAnimationHold(r)}; }},
      {"GetRestartMark", 241, 1, [](uint32_t r) { return uint32_t{animation::kGetRestartMark(r)}; }},
      {"GetChannelNodeCount", 152, 4, [](uint32_t r) { return animation::kGetChannelNodeCount(r); }},
      {"GetSingleFrameLoopMark", 217, 1, [](uint32_t r) { return uint32_t{animation::kGetSingleFrameLoopMark(r)}; }},
      {"GetAnimationOvershoot", 204, 4, [](uint32_t r) { return static_cast<uint32_t>(animation::kGetAnimationOvershoot(r)); }},
      {"GetSingleFrameGuard", 216, 1, [](uint32_t r) { return uint32_t{animation::kGetSingleFrameGuard(r)}; }},
      {"GetActionStartWord", 238, 2, [](uint32_t r) { return uint32_t{animation::kGetActionStartWord(r)}; }},
      {"GetAnimationStateWord252", 252, 4, [](uint32_t r) { return animation::kGetAnimationStateWord252(r); }},
      {"GetNodeGlobalTransform", 36, 4, [](uint32_t r) { return animation::kGetNodeGlobalTransform(r); }},
      {"GetNodeGlobalTransformB", 36, 4, [](uint32_t r) { return animation::kGetNodeGlobalTransformB(r); }},
      {"GetNodeLocalTransform", 32, 4, [](uint32_t r) { return animation::kGetNodeLocalTransform(r); }},
      {"GetNodeFlags", 48, 4, [](uint32_t r) { return animation::kGetNodeFlags(r); }},
      {"GetFollowUpAction", 112, 4, [](uint32_t r) { return animation::kGetFollowUpAction(r); }},
      {"GetActionClip", 84, 4, [](uint32_t r) { return animation::kGetActionClip(r); }},
      {"GetActionFrameRate", 129, 1, [](uint32_t r) { return uint32_t{animation::kGetActionFrameRate(r)}; }},
      {"GetActionMotionDescriptor", 116, 4, [](uint32_t r) { return animation::kGetActionMotionDescriptor(r); }},
      {"GetListNodeValue", 4, 4, [](uint32_t r) { return animation::kGetListNodeValue(r); }},
      {"GetRecordByte12", 12, 1, [](uint32_t r) { return uint32_t{animation::kGetRecordByte12(r)}; }},
      {"GetPoseRestElements", 8, 4, [](uint32_t r) { return animation::kGetPoseRestElements(r); }},
      {"GetPoseElements", 4, 4, [](uint32_t r) { return animation::kGetPoseElements(r); }},
  };
  for (const Getter& g : getters) {
    // Every row starts from a fresh background of 0x11. A getter with a wrong offset or too wide a
    // read picks up 0x11 bytes and fails.
    Fill(400, 0x11);
    // The low byte 0xC4 and the low half 0xD3C4 both have their top bit set, so a narrow getter
    // that extended the sign would return 0xFFFFFFC4 or 0xFFFFD3C4.
    PlantWidth(kRecord + g.offset, g.width, 0xF1E2D3C4);
    EXPECT_EQ(g.get(kRecord), Low(0xF1E2D3C4, g.width)) << g.name;
  }
}

TEST_F(StateAccessorsTest, SettersStoreTheLowBitsInTheirFieldOnly) {
  const Setter setters[] = {
      {"SetAnimationStateByte95", 95, 1, [](uint32_t r, uint32_t v) { animation::kSetAnimationStateByte95(r, static_cast<uint8_t>(v)); }},
      {"SetParentPairTable", 124, 4, [](uint32_t r, uint32_t v) { animation::kSetParentPairTable(r, v); }},
      {"SetParentPairCount", 128, 2, [](uint32_t r, uint32_t v) { animation::kSetParentPairCount(r, static_cast<uint16_t>(v)); }},
      {"SetAnimationHold", 116, 1, [](uint32_t r, uint32_t v) { animation::kSetAnimationHold(r, static_cast<uint8_t>(v)); }},
      {"SetPreviousAction", 132, 4, [](uint32_t r, uint32_t v) { animation::kSetPreviousAction(r, v); }},
      {"SetRestartMark", 241, 1, [](uint32_t r, uint32_t v) { animation::kSetRestartMark(r, static_cast<uint8_t>(v)); }},
      {"SetAnimationEndFlag", 145, 1, [](uint32_t r, uint32_t v) { animation::kSetAnimationEndFlag(r, static_cast<uint8_t>(v)); }},
      {"SetAnimationFinished", 144, 1, [](uint32_t r, uint32_t v) { animation::kSetAnimationFinished(r, static_cast<uint8_t>(v)); }},
      {"SetAnimationStartTime", 200, 4, [](uint32_t r, uint32_t v) { animation::kSetAnimationStartTime(r, v); }},
      {"SetSingleFrameLoopMark", 217, 1, [](uint32_t r, uint32_t v) { animation::kSetSingleFrameLoopMark(r, static_cast<uint8_t>(v)); }},
      {"SetAnimationOvershoot", 204, 4, [](uint32_t r, uint32_t v) { animation::kSetAnimationOvershoot(r, static_cast<int32_t>(v)); }},
      {"SetLastAdvanceTime", 208, 4, [](uint32_t r, uint32_t v) { animation::kSetLastAdvanceTime(r, v); }},
      {"SetAnimationStateWord252", 252, 4, [](uint32_t r, uint32_t v) { animation::kSetAnimationStateWord252(r, v); }},
      {"SetNodeWord44", 44, 4, [](uint32_t r, uint32_t v) { animation::kSetNodeWord44(r, v); }},
      {"SetNodeFlags", 48, 4, [](uint32_t r, uint32_t v) { animation::kSetNodeFlags(r, v); }},
      {"SetNodeFlagsB", 48, 4, [](uint32_t r, uint32_t v) { animation::kSetNodeFlagsB(r, v); }},
      {"SetActionClip", 84, 4, [](uint32_t r, uint32_t v) { animation::kSetActionClip(r, v); }},
      {"SetFollowUpAction", 112, 4, [](uint32_t r, uint32_t v) { animation::kSetFollowUpAction(r, v); }},
      {"SetActionRepeatCount", 128, 1, [](uint32_t r, uint32_t v) { animation::kSetActionRepeatCount(r, static_cast<uint8_t>(v)); }},
      {"SetActionFrameRate", 129, 1, [](uint32_t r, uint32_t v) { animation::kSetActionFrameRate(r, static_cast<uint8_t>(v)); }},
  };
  for (const Setter& s : setters) {
    Fill(400, 0x11);
    // The full 32-bit value goes to narrow setters too, and their lambdas cut it down. The bytes
    // on both sides of the field must still be 0x11, which catches a store that is too wide or
    // misplaced.
    s.set(kRecord, 0xF1E2D3C4);
    EXPECT_EQ(ReadWidth(kRecord + s.offset, s.width), Low(0xF1E2D3C4, s.width)) << s.name;
    EXPECT_EQ(ReadU8(kRecord + s.offset - 1), 0x11) << s.name << " before the field";
    EXPECT_EQ(ReadU8(kRecord + s.offset + s.width), 0x11) << s.name << " after the field";
  }
}

TEST_F(StateAccessorsTest, FloatFieldsReadAndWriteAsSinglePrecision) {
  // These values are exact in single precision, so plain equality is enough. The four fields
  // belong to different records and share the scratch address only for the test.
  PlantFloat(kRecord + 112, 12.5f);
  PlantFloat(kRecord + 140, -3.25f);
  PlantFloat(kRecord + 388, 40.0f);
  PlantFloat(kRecord + 12, 7.75f);
  EXPECT_EQ(animation::kGetAnimationPosition(kRecord), 12.5f);
  EXPECT_EQ(animation::kGetAnimationStartFrame(kRecord), -3.25f);
  EXPECT_EQ(animation::kGetDeformDistance(kRecord), 40.0f);
  EXPECT_EQ(animation::kGetVectorW(kRecord), 7.75f) << "the fourth float of a vector";
  animation::kSetPreviousPosition(kRecord, 2.5f);
  EXPECT_EQ(ReadFloat(kRecord + 212), 2.5f);
}

TEST_F(StateAccessorsTest, ClipEventByteWritesIntoTheArrayTheStatePointsTo) {
  Fill(400, 0x11);
  // The state holds a pointer to the event bytes at +120. Index 3 selects kScratch + 3, which is
  // the lowest byte of the word at kScratch because guest words are big-endian.
  PlantU32(kRecord + 120, kScratch);
  PlantU32(kScratch, 0);
  animation::kSetClipEventByte(kRecord, 3, 0xFF);
  EXPECT_EQ(ReadU32(kScratch), 0x000000FFu) << "the fourth byte of the array";
  EXPECT_EQ(ReadU8(kRecord + 3), 0x11) << "not a byte of the state";
}

TEST_F(StateAccessorsTest, SmallRecordRoutines) {
  EXPECT_EQ(animation::kGetAnimationActionSize(), 132u);
  EXPECT_EQ(animation::kGetActionListNodeSize(), 16u);
  Fill(400, 0x11);
  // One byte is cleared here, and its neighbour at +341 proves it. The next routine clears three
  // words, 44 to 55, and the word at +56 must remain.
  animation::kClearAnimationStateByte340(kRecord);
  EXPECT_EQ(ReadU8(kRecord + 340), 0);
  EXPECT_EQ(ReadU8(kRecord + 341), 0x11);
  animation::kClearRecordWords44To52(kRecord);
  EXPECT_EQ(ReadU32(kRecord + 44) | ReadU32(kRecord + 48) | ReadU32(kRecord + 52), 0u);
  EXPECT_EQ(ReadU32(kRecord + 56), 0x11111111u);
  // The flag is the bit of value 2 in the 16-bit field at +14. 0x0002 sets only that bit and
  // 0xFFFD sets all the others, so the answers 1 and 0 depend on nothing else.
  PlantU16(kRecord + 14, 0x0002);
  EXPECT_EQ(animation::kGetPoseBufferFlag1(kRecord), 1u);
  PlantU16(kRecord + 14, 0xFFFD);
  EXPECT_EQ(animation::kGetPoseBufferFlag1(kRecord), 0u);
}

TEST_F(StateAccessorsTest, StampCopiesTheStampCurrentAtTheCall) {
  PlantU32(0x82CA6588, 41);
  // The node receives a copy of the global counter at +40, not a link to it. Raising the counter
  // to 42 leaves 41 in the node, and that difference is how an outdated transform can be
  // recognised.
  animation::kStampNodeTransform(kRecord);
  EXPECT_EQ(ReadU32(kRecord + 40), 41u);
  PlantU32(0x82CA6588, 42);
  EXPECT_EQ(ReadU32(kRecord + 40), 41u) << "a later stamp leaves the node out of date";
}

// ---- Time advance --------------------------------------------------------------------------

class AdvanceTimeTest : public AnimatedObjectTest {
 protected:
  void SetUp() override {
    AnimatedObjectTest::SetUp();
    PlantFloat(kState + 112, 0.0f);
  }
  // The routine reads the time from the engine clock in guest memory, so the clock is planted
  // first. Calls in one test should pass rising times, since the elapsed time is an unsigned
  // difference from the start.
  void Advance(uint32_t clock) {
    PlantU32(kEngineClock, clock);
    animation::kAdvanceAnimationTime(kNode);
  }
  float Position() { return ReadFloat(kState + 112); }
};

TEST_F(AdvanceTimeTest, NoActionOrNoClipLeavesTheStateUntouched) {
  // Markers in the previous position and the last advance time, two fields that an advance with a
  // playing clip writes. If either changes, the early exit came too late.
  PlantU32(kState + 212, 0xAAAAAAAA);
  PlantU32(kState + 208, 0xBBBBBBBB);
  Advance(5000);
  EXPECT_EQ(ReadU32(kState + 212), 0xAAAAAAAAu);
  // The second half has an action but no clip at its +84, which is a separate exit from having no
  // action at all.
  PlantU32(kState + 4, kActionA);
  PlantU32(kActionA + 84, 0);
  Advance(5000);
  EXPECT_EQ(ReadU32(kState + 212), 0xAAAAAAAAu);
  EXPECT_EQ(ReadU32(kState + 208), 0xBBBBBBBBu);
}

TEST_F(AdvanceTimeTest, ClockPositionIsTheSingleProductOfMillisecondsRateAndFactor) {
  Play(kActionA, 30, 1000);
  PlantFloat(kState + 112, 7.0f);
  Advance(2000);
  // 1000 ms × rate 30 is 30000 as an integer, then one single-precision multiplication by 0.001f.
  // Dividing by 1000 or scaling the time first may round differently, so the bits are compared.
  EXPECT_EQ(std::bit_cast<uint32_t>(Position()), std::bit_cast<uint32_t>(30000.0f * 0.001f));
  EXPECT_EQ(ReadFloat(kState + 212), 7.0f) << "the previous position";
  EXPECT_EQ(ReadU32(kState + 204), 0u);
  EXPECT_EQ(ReadU8(kState + 145), 0);
  EXPECT_EQ(ReadU32(kState + 208), 2000u);
}

TEST_F(AdvanceTimeTest, RateZeroStaysAtFrameZero) {
  Play(kActionA, 0, 1000);
  Advance(9000);
  EXPECT_EQ(Position(), 0.0f);
}

TEST_F(AdvanceTimeTest, PastTheEndClampsOnceThenRestarts) {
  Play(kActionA, 30, 1000);
  // 4000 ms × 30 × 0.001 is 120, past the 100 frames. The first advance over the end stops at 100
  // and raises the end flag, so the last position is shown once before the clip starts again.
  Advance(5000);  // 120 frames into a 100-frame clip
  EXPECT_EQ(Position(), 100.0f);
  // (5000 - 1000) - 100 x 1000 / 30 = 666.67, truncated.
  EXPECT_EQ(static_cast<int32_t>(ReadU32(kState + 204)), 666);
  EXPECT_EQ(ReadU8(kState + 145), 1);
  EXPECT_EQ(ReadU8(kState + 144), 1) << "no follow-up: finished";
  // The end flag left by the previous call selects the restart. The start time must move to 5100
  // as well: with the old start, the next advance would compute a position above 120 and be at the
  // end again.
  Advance(5100);
  EXPECT_EQ(Position(), 0.0f) << "the restart position";
  EXPECT_EQ(ReadU32(kState + 200), 5100u);
  EXPECT_EQ(ReadU32(kState + 204), 0u);
  EXPECT_EQ(ReadU8(kState + 145), 0);
}

TEST_F(AdvanceTimeTest, HoldKeepsTheFinishedFlagDown) {
  Play(kActionA, 30, 1000);
  // A nonzero hold byte at +116 suppresses the finished mark at +144 but not the end flag at +145.
  // The two are separate: one says the clip reached its end, the other that the action is over.
  PlantU8(kState + 116, 1);
  Advance(5000);
  EXPECT_EQ(ReadU8(kState + 145), 1);
  EXPECT_EQ(ReadU8(kState + 144), 0);
}

TEST_F(AdvanceTimeTest, FollowUpKeepsTheFinishedFlagDown) {
  Play(kActionA, 30, 1000);
  // An action with a follow-up at +112 is not finished at its clip's end, since another action is
  // still to come. The hold byte plays no part in this case.
  PlantU32(kActionA + 112, kActionB);
  Advance(5000);
  EXPECT_EQ(ReadU8(kState + 144), 0);
}

TEST_F(AdvanceTimeTest, OneFrameClipThatFollowsItselfKeepsTheRestartPosition) {
  Play(kActionA, 30, 1000);
  // A one-frame clip whose action follows itself is a still pose. After 10 ms the computed
  // position is 0.3, but 0 is kept and the mark at +217 is set in its place.
  PlantU16(kClipA + 80, 1);
  PlantU32(kActionA + 112, kActionA);
  PlantU8(kState + 216, 0);
  Advance(1010);
  EXPECT_EQ(Position(), 0.0f);
  EXPECT_EQ(ReadU8(kState + 217), 1);
  // The mark is lowered by hand so that the second advance can be seen not to raise it. The guard
  // at +216 works for one advance only, because that advance clears it.
  PlantU8(kState + 217, 0);
  PlantU8(kState + 216, 1);  // the guard set: the position is stored as computed
  Advance(1020);
  EXPECT_EQ(ReadU8(kState + 217), 0);
  EXPECT_EQ(ReadU8(kState + 216), 0) << "every advance clears the guard";
}

TEST_F(AdvanceTimeTest, NotANumberCountsAsPastTheEnd) {
  Play(kActionA, 30, 1000);
  // Fixed stepping adds 1 to the stored position, so the planted NaN stays NaN. Every ordered
  // comparison with it is false, so the end test has to read "not below the frame count"; written
  // as "at or above" it would let the NaN through.
  PlantU32(kFixedSteppingWord, 1);
  PlantU32(kState + 112, 0x7FC00000);
  Advance(1100);
  EXPECT_EQ(Position(), 100.0f);
  EXPECT_EQ(ReadU8(kState + 145), 1);
}

TEST_F(AdvanceTimeTest, ZeroRatePastTheEndSaturatesTheOvershoot) {
  Play(kActionA, 0, 1000);
  // The clock cannot pass the end at rate 0, because the product is 0. Fixed stepping gets there
  // regardless of the rate: 99.5 + 1 is 100.5.
  PlantU32(kFixedSteppingWord, 1);
  PlantFloat(kState + 112, 99.5f);
  Advance(1100);
  // 100 x 1000 / 0 is infinite: the difference is minus infinity.
  EXPECT_EQ(ReadU32(kState + 204), 0x80000000u);
}

// A host model of the advance from the Part's steps, for the long runs below.
struct Model {
  float position = 0.0f;
  uint32_t start = 0;
  uint8_t end = 0;
  // Takes the clock position from the start time, or adds one frame to the last position, then
  // applies the end rule. It keeps no overshoot or finished mark, so the tests check those
  // separately.
  void Step(uint32_t now, uint8_t rate, uint16_t count, bool fixed) {
    float p = fixed ? 1.0f + position
                    : static_cast<float>((now - start) * uint32_t{rate}) * 0.001f;
    const float cf = static_cast<float>(count);
    // Written as a negated "less than" so that a NaN counts as past the end, as in the routine.
    if (!(p < cf)) {
      // Uses the end flag of the previous step: if it is set, the clip restarts at 0 with a new
      // start time; if not, the position is held on the frame count for one step.
      if (end != 0) {
        p = 0.0f;
        start = now;
      } else {
        p = cf;
      }
    }
    position = p;
    // Recomputed from the stored position on every step. Clamping to 100 gives 1, and the restart
    // at 0 gives 0 again, which is what makes the hold last a single step.
    end = cf > p ? 0 : 1;
  }
};

TEST_F(AdvanceTimeTest, ThreeHundredFramesByTheClock) {
  Play(kActionA, 30, 1000);
  // An action that follows itself loops. With a clip of 100 frames the one-frame rule does not
  // apply, so the ordinary restart runs.
  PlantU32(kActionA + 112, kActionA);  // loops
  Model model{0.0f, 1000, 0};
  uint32_t restarts = 0;
  for (uint32_t frame = 1; frame <= 300; ++frame) {
    // 50 ms at rate 30 is 1.5 frames. Step 66 is at 99 and step 67 would be at 100.5, so it holds
    // at 100; step 68 restarts. Restarts therefore fall on steps 68, 136, 204 and 272.
    const uint32_t now = 1000 + 50 * frame;
    Advance(now);
    model.Step(now, 30, 100, false);
    ASSERT_EQ(std::bit_cast<uint32_t>(Position()), std::bit_cast<uint32_t>(model.position))
        << "frame " << frame;
    ASSERT_EQ(ReadU8(kState + 145), model.end) << "frame " << frame;
    ASSERT_EQ(ReadU32(kState + 200), model.start) << "frame " << frame;
    // Position 0 is reached only by a restart here, because the first step already stands at 1.5.
    if (model.position == 0.0f) ++restarts;
    EXPECT_EQ(ReadU8(kState + 144), 0) << "a looping action never finishes";
  }
  // 1.5 frames per step: the 100-frame clip lasts 67 steps, rests one at its end.
  EXPECT_EQ(restarts, 4u);
}

TEST_F(AdvanceTimeTest, ThreeHundredFramesByTheFixedStep) {
  Play(kActionA, 30, 1000);
  PlantU32(kActionA + 112, kActionA);
  PlantU32(kFixedSteppingWord, 1);
  for (uint32_t frame = 1; frame <= 300; ++frame) {
    // The clock moves 7 ms per advance, which at rate 30 would be 0.21 frames. A position that
    // still grows by exactly 1 shows that fixed stepping ignores the clock.
    Advance(1000 + 7 * frame);
    // 1 .. 100 (the end, held once), then the restart at 0: a cycle of 101 advances.
    const uint32_t phase = frame % 101;
    const float expected = phase == 0 ? 0.0f : static_cast<float>(phase);
    ASSERT_EQ(Position(), expected) << "frame " << frame;
    ASSERT_EQ(ReadU8(kState + 145), phase == 100 ? 1 : 0) << "frame " << frame;
    ASSERT_EQ(ReadU32(kState + 208), 1000 + 7 * frame) << "the clock is still recorded";
  }
}

// ---- The cheap step and the at-end test -----------------------------------------------------

TEST_F(AdvanceTimeTest, CheapStepParksOnTheLastFrame) {
  Play(kActionA, 30, 1000);
  PlantU32(kEngineClock, 5000);
  // This step does not stop on the frame count as the full advance does. It parks on the last real
  // frame, 100 - 1, while the overshoot is still measured from the full 100 frames: 4000 -
  // 3333.33, truncated to 666.
  animation::kAdvanceAnimationFrame(kNode);
  EXPECT_EQ(Position(), 99.0f);
  EXPECT_EQ(static_cast<int32_t>(ReadU32(kState + 204)), 666);
  EXPECT_EQ(ReadU8(kState + 145), 0) << "frame 99 is not the frame count";
  // The rate is read from the state's own byte at +240, so the action is left alone. At rate 0 the
  // position is not recomputed, so 5 remains instead of falling to 0.
  PlantU8(kState + 240, 0);
  PlantFloat(kState + 112, 5.0f);
  animation::kAdvanceAnimationFrame(kNode);
  EXPECT_EQ(Position(), 5.0f) << "rate 0 freezes the clip";
}

TEST_F(AdvanceTimeTest, CheapStepMultipliesTheElapsedTimeAndRateAsFloats) {
  // 0x80002710 ms at rate 2: as floats far past the end of the clip (parked on frame 99);
  // multiplied in 32 bits the product would wrap to 20000 ms, frame 20.
  Play(kActionA, 2, 0);
  // The start time is 0, so the clock value is the elapsed time. It does not fit a signed 32-bit
  // integer, so the conversion to float must treat it as unsigned.
  PlantU32(kEngineClock, 0x80002710);
  animation::kAdvanceAnimationFrame(kNode);
  EXPECT_EQ(Position(), 99.0f);
}

TEST_F(AdvanceTimeTest, CheapStepOnAClipOfNoFramesParksBeforeItsFirst) {
  Play(kActionA, 30, 1000);
  PlantU16(kClipA + 80, 0);
  // Clock and start are equal, so the computed position is 0. That is already not below a count of
  // 0, and the clip parks at 0 - 1 without raising the end or finished mark.
  PlantU32(kEngineClock, 1000);
  animation::kAdvanceAnimationFrame(kNode);
  EXPECT_EQ(Position(), -1.0f) << "frame count - 1";
  EXPECT_EQ(ReadU8(kState + 145), 0);
  EXPECT_EQ(ReadU8(kState + 144), 0);
}

// The step before the frame's update: nothing to advance answers 1 (no action, rate 0), an action
// without a clip 0; a playing clip counts the step and answers 0 unless a one-frame clip's loop
// left root motion pending, which the step takes (at the clip's end there is none to apply).
TEST_F(AdvanceTimeTest, ThePreStepCountsTheStepAndTakesPendingRootMotion) {
  std::vector<float> motions;
  // Stands in for the routine that receives root motion and keeps the previous position of each
  // call. The list has to stay empty through every case below.
  RegisterDouble<void(uint32_t, float)>(0x82132EF0,
                                        [&](uint32_t, float previous) { motions.push_back(previous); });
  PlantU32(kState + 4, 0);
  EXPECT_EQ(animation::kAdvanceObjectAnimation(kNode), 1u) << "no action";
  PlantU32(kState + 4, kActionA);
  PlantU32(kActionA + 84, 0);
  EXPECT_EQ(animation::kAdvanceObjectAnimation(kNode), 0u) << "no clip";
  // Plants the action again because the case before it removed the clip. Otherwise the rate 0 case
  // would stop at the missing clip and answer 0 instead of 1.
  PlantAction(kActionA, kClipA, 100, 30);
  Play(kActionA, 0, 1000);
  EXPECT_EQ(animation::kAdvanceObjectAnimation(kNode), 1u) << "rate 0";
  Play(kActionA, 30, 1000);
  struct Case {
    uint16_t count_before, count_after;
    uint8_t pending;
    uint32_t answer;
  };
  // The step count at +238 goes from 5 to 6 but stays at 0xFFFF instead of wrapping to 0. The
  // third case has the loop mark set, which changes the answer to 1 and is counted as well.
  for (const Case c : {Case{5, 6, 0, 0}, Case{0xFFFF, 0xFFFF, 0, 0}, Case{7, 8, 1, 1}}) {
    PlantU16(kState + 238, c.count_before);
    PlantU8(kState + 217, c.pending);
    PlantFloat(kState + 112, 100.0f);  // the clip's frame count: no frame to take motion from
    EXPECT_EQ(animation::kAdvanceObjectAnimation(kNode), c.answer) << c.count_before;
    EXPECT_EQ(ReadU16(kState + 238), c.count_after);
    // The mark is down after the step in all three cases, so one pending motion is taken once and
    // a later step does not answer 1 for it again.
    EXPECT_EQ(ReadU8(kState + 217), 0);
  }
  EXPECT_TRUE(motions.empty());
  // Both names are one object, so the cases above hold for either of them.
  EXPECT_EQ(&animation::kAdvanceObjectAnimation, &animation::kPreStepAnimation);
}

TEST_F(AdvanceTimeTest, AtEndNeedsFinishedAndTheTargetAction) {
  PlantU32(kState + 4, kActionA);
  // Finished, but the current action at +4 differs from the one at +136, so the answer is 0. The
  // test then makes the actions equal for a 1, and lowers the finished mark for a 0, so each
  // condition is shown to be needed.
  PlantU32(kState + 136, kActionB);
  PlantU8(kState + 144, 1);
  EXPECT_EQ(animation::kIsAnimationAtEnd(kNode), 0u);
  PlantU32(kState + 136, kActionA);
  EXPECT_EQ(animation::kIsAnimationAtEnd(kNode), 1u);
  PlantU8(kState + 144, 0);
  EXPECT_EQ(animation::kIsAnimationAtEnd(kNode), 0u);
}

}  // namespace
