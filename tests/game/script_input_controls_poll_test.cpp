// The per-frame update over several frames, from scripted pads through the pad reader, the device
// layer, the input events and the control programs to the control states; the controlling pad;
// the enable switch; and rumble started by pad slot and driven at the effect time.
#include <vector>

#include "script_input_controls_fixture.h"
#include "script_input_fixture.h"

namespace tavo::script::input::controls_test {
namespace {

using vdk::input::GamepadState;

// Runs whole input frames over planted memory and reads back what they leave there. Most tests
// plant a control table and small programs, then call Frame, which scripts pad 0 and polls, and
// compare control states, the controlling pad or the vibration. A control's state counts frames,
// positive while its program gives 1 and negative while it gives 0, and it carries over, so the
// order of the frames is part of each expectation. SetUp must open the pads, turn on the enable
// switch and plant the button and event tables before a frame can move a control.
constexpr uint32_t kEvents = kPrograms + 0x8000;
constexpr uint32_t kEventCount = kBlock + 5836;
constexpr uint32_t kEventList = kBlock + 5840;
constexpr uint16_t kA = 0x1000;  // the pad's A: flag 0, device button bit 0, code 12
constexpr uint16_t kB = 0x2000;  // B: bit 1, code 13
constexpr uint16_t kStart = 0x0010;

// Programs sit 0x100 bytes apart, room for 21 nodes of 12 bytes, so the short programs of
// neighbouring controls cannot overlap.
constexpr uint32_t ProgramOf(uint32_t i) {
  return kPrograms + 0x100 * i;
}

// Tests plant their own control table first, since SetUp leaves its count at 0 and the update
// would then visit no control.
class PollTest : public WithControls<test::InputTest> {
 protected:
  void SetUp() override {
    WithControls::SetUp();
    OpenPads();
    PlantU8(kInputEnabled, 1);
    // Both halves of the code expression come to 12 + k, so codes run from 12 to 74, while the
    // mask bit starts again at 0 from k = 32. A is k = 0 (bit 0, code 12) and B is k = 1 (bit 1,
    // code 13).
    for (uint32_t k = 0; k < 63; ++k) {
      PlantButtonMask(k, 1u << (k % 32));
      PlantButtonCode(k, static_cast<uint16_t>(k < 32 ? 12 + k : 44 + k - 32));
    }
    PlantScanKeys({});
    PlantU16(kEventCount, 4);
    PlantU32(kEventList, kEvents);
    PlantControlTable(0);
  }

  // Control i: held while A is down (its hold counter in 0..255).
  void HeldWhileA(uint32_t i, uint8_t low = 0, uint8_t high = 255) {
    PlantProgram(ProgramOf(i), {Op(kPadHeldFor), Short(0), Short(12, low, high)});
    // Starting at -2 makes the first frame readable: 1 if the program holds, -3 if it does not.
    PlantControl(ControlAt(i), ProgramOf(i), -2);
  }
  // Control i repeats whether another control is down, which makes the order of updates within a
  // frame visible.
  void DownOf(uint32_t i, uint32_t other) {
    PlantProgram(ProgramOf(i), {Op(kControlDown), Word(ControlAt(other))});
    PlantControl(ControlAt(i), ProgramOf(i), -2);
  }

  // One frame: pad 0 holds the buttons, then the update.
  void Frame(uint16_t buttons, uint32_t effect_time = 0) {
    // Only pad 0 is set here. Other pads keep what a test last gave them, which the controlling
    // pad test relies on.
    Pad(0, GamepadState{.buttons = buttons});
    kPollInput(effect_time);
  }
  // The states of control 0 over frames of pad 0's buttons.
  std::vector<int32_t> Run(uint32_t control, std::initializer_list<uint16_t> frames) {
    std::vector<int32_t> states;
    for (const uint16_t buttons : frames) {
      Frame(buttons);
      states.push_back(ControlState(ControlAt(control)));
    }
    return states;
  }
};

TEST_F(PollTest, AControlCountsFramesDownAndUp) {
  PlantControlTable(1);
  HeldWhileA(0);
  EXPECT_EQ(Run(0, {kA, kA, kA, 0, 0, 0, kA}), (std::vector<int32_t>{1, 2, 3, -1, -2, -3, 1}));
}

TEST_F(PollTest, HoldRangesFollowTheHoldCounters) {
  PlantControlTable(1);
  HeldWhileA(0, 3, 3);  // the third frame of a hold only
  // The hold counter is 1 and 2 in the first two frames, outside 3..3, so the state goes on from
  // -2 to -3 and -4. It is 3 in the third frame, giving 1, and 4 in the next, giving -1 although A
  // is still down.
  EXPECT_EQ(Run(0, {kA, kA, kA, kA, 0}), (std::vector<int32_t>{-3, -4, 1, -1, -2}));
  EXPECT_EQ(ReadU8(PadCounterAddress(0, 12)), 1) << "one frame up";
}

TEST_F(PollTest, ControlsSeeTheNewStatesOfEarlierControlsAndLastFramesOfLaterOnes) {
  PlantControlTable(4);
  HeldWhileA(0);
  DownOf(1, 0);
  // Control 2 refers forward to control 3, which is updated after it, so it trails A by one frame.
  // Control 1 refers back to control 0 and follows A in the same frame.
  DownOf(2, 3);
  HeldWhileA(3);
  Frame(kA);
  EXPECT_EQ(ControlState(ControlAt(1)), 1) << "control 0 is already down";
  EXPECT_EQ(ControlState(ControlAt(2)), -3) << "control 3 was still up last frame";
  Frame(kA);
  EXPECT_EQ(ControlState(ControlAt(2)), 1);
  Frame(0);
  EXPECT_EQ(ControlState(ControlAt(1)), -1);
  // A is up, but control 3 still held its state from the last frame when control 2 was evaluated,
  // so control 2 counts on to 2.
  EXPECT_EQ(ControlState(ControlAt(2)), 2);
}

TEST_F(PollTest, OnlyControlsEnabledWithOneAreUpdated) {
  PlantControlTable(3);
  HeldWhileA(0);
  HeldWhileA(1);
  HeldWhileA(2);
  // Offset 24 is the enabled byte and offset 16 the state. Control 1 has the same program as
  // control 0 and would also reach 1 if it were updated.
  PlantU8(ControlAt(1) + 24, 0);
  PlantU8(ControlAt(2) + 24, 2);
  PlantU32(ControlAt(2) + 16, 0);
  Frame(kA);
  EXPECT_EQ(ControlState(ControlAt(0)), 1);
  EXPECT_EQ(ControlState(ControlAt(1)), -2);
  EXPECT_EQ(ControlState(ControlAt(2)), 0);
}

TEST_F(PollTest, TheActiveFlagIsTheOrOfTheFramesResults) {
  PlantControlTable(2);
  HeldWhileA(0);
  // Control 1 asks about itself and starts up, so it gives 0 in each frame. It comes after control
  // 0, so a flag that kept only the last result would read 0 in the first frame.
  DownOf(1, 1);
  Frame(kA);
  EXPECT_EQ(ReadU8(kControlsActive), 1);
  Frame(0);
  EXPECT_EQ(ReadU8(kControlsActive), 0);
}

TEST_F(PollTest, AStateOfZeroStaysAndStatesSaturate) {
  PlantControlTable(3);
  HeldWhileA(0);
  HeldWhileA(1);
  HeldWhileA(2);
  PlantU32(ControlAt(0) + 16, 0);
  // The limits hold only in the direction of counting: the largest state stays while down and the
  // smallest stays while up. A change of result still restarts the count, at 1 or -1.
  PlantU32(ControlAt(1) + 16, 0x7FFFFFFF);
  PlantU32(ControlAt(2) + 16, 0x80000000);
  Frame(kA);
  EXPECT_EQ(ControlState(ControlAt(0)), 0);
  EXPECT_EQ(ControlState(ControlAt(1)), 0x7FFFFFFF);
  EXPECT_EQ(ControlState(ControlAt(2)), 1);
  PlantU32(ControlAt(2) + 16, 0x80000000);
  Frame(0);
  EXPECT_EQ(ControlState(ControlAt(0)), 0);
  EXPECT_EQ(ControlState(ControlAt(1)), -1);
  EXPECT_EQ(ControlState(ControlAt(2)), static_cast<int32_t>(0x80000000));
}

TEST_F(PollTest, OtherResultsLeaveTheState) {
  PlantControlTable(1);
  // A result of 2 is neither 1 nor 0, so the state of 5 neither counts on nor restarts.
  PlantProgram(ProgramOf(0), {Const(2)});
  PlantControl(ControlAt(0), ProgramOf(0), 5);
  Frame(0);
  EXPECT_EQ(ControlState(ControlAt(0)), 5);
}

TEST_F(PollTest, ASequenceIsRecognisedOnceItsLastPressIsReleased) {
  // B, then A: the newest event (A) first, the one before it (B) second, both released.
  PlantControlTable(1);
  PlantProgram(ProgramOf(0), {Op(kAllOf), Word(2), Op(kSeqPadEvent), Short(0), Short(12, 1, 255),
                              Op(kSeqPadEvent), Short(0), Short(13, 1, 255)});
  PlantControl(ControlAt(0), ProgramOf(0), -2);
  // The fourth frame, the first without A, still gives -6. The match comes one frame later, in the
  // fifth.
  EXPECT_EQ(Run(0, {kB, 0, kA, 0, 0, 0}), (std::vector<int32_t>{-3, -4, -5, -6, 1, 2}));
  Frame(kB);
  EXPECT_EQ(ControlState(ControlAt(0)), -1) << "a new press is the newest event";
}

TEST_F(PollTest, WithoutTheEnableSwitchThePadsAreReadButNoControlChanges) {
  PlantControlTable(1);
  HeldWhileA(0);
  PlantU8(kInputEnabled, 0);
  Frame(kA);
  EXPECT_EQ(ControlState(ControlAt(0)), -2);
  EXPECT_EQ(ReadU16(test::PadAt(0)), kA) << "the pad was read";
  PlantU8(kInputEnabled, 1);
  Frame(kA);
  // The second frame of A gives 1, not 2, because the control counts its own updates and the first
  // frame had none.
  EXPECT_EQ(ControlState(ControlAt(0)), 1);
}

TEST_F(PollTest, WithoutOpenPadSlotsNoControlChanges) {
  PlantControlTable(1);
  HeldWhileA(0);
  // A is down and the enable switch is on, so only this byte keeps the control at -2.
  PlantU8(kBlock, 1);
  Frame(kA);
  EXPECT_EQ(ControlState(ControlAt(0)), -2);
}

TEST_F(PollTest, ThePadPressingStartTakesControlFromOneThatDoesNot) {
  PlantU32(kControllingPad, 0);
  Pad(1, GamepadState{.buttons = kStart});
  Pad(2, GamepadState{.buttons = kStart});
  Frame(0);
  EXPECT_EQ(ReadU32(kControllingPad), 1u) << "the lowest";
  // Pad 2 goes on holding START through the rest of the test, so it is a rival for control in each
  // later frame.
  Pad(1, GamepadState{});
  Frame(kStart);
  EXPECT_EQ(ReadU32(kControllingPad), 0u) << "pad 0 presses START, pad 1 no longer does";
  Frame(kStart);
  EXPECT_EQ(ReadU32(kControllingPad), 0u) << "pad 2 cannot take it while pad 0 holds START";
  // Pad 0 lets go in the next frame while pad 2 still holds START, so without an assigned pad
  // control would pass to pad 2.
  PlantU8(kAssignmentMask, 0x08);
  Frame(0);
  EXPECT_EQ(ReadU32(kControllingPad), 0u) << "not while a pad is assigned";
}

TEST_F(PollTest, RumbleStartedBySlotIsDrivenAtTheEffectTime) {
  // Full level from the start, a sustain of one second on the millisecond clock.
  const int32_t slot = kProcessPadControlA(1000, 0, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f);
  EXPECT_EQ(slot, 0);
  // A marker value shows whether a frame wrote the vibration at all, which a start value of 0
  // could not.
  input_->SetVibration(0, {0x1234, 0x4321});
  Frame(0, 0);
  EXPECT_EQ(input_->vibration(0).left, 0x1234) << "time 0: no rumble update";
  // The effect starts at 1000 and sustains until 2000, so 1500 falls inside it at full level.
  Frame(0, 1500);
  EXPECT_EQ(input_->vibration(0).left, 255 * 256);
  kProcessPadControlB(1600, 0, 0);  // the slot ends at 1600
  Frame(0, 1700);
  EXPECT_EQ(input_->vibration(0).left, 0);
  kSetInputFlag();
  EXPECT_NE(ReadU32(0x82B3C708), 0u) << "rumble muted";
}

TEST_F(PollTest, SlotWrappersPassTheSlotsDevice) {
  EXPECT_EQ(PadSlotStartEffect(1, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f), 0) << "record 0";
  // Effect records start at offset 700 of a pad's entry, with the start time at +4 and the end
  // time at +8. The 40-byte slots start at 580, also with their end at +8, so slot 2 ends at 580 +
  // 80 + 8.
  const uint32_t entry = test::EntryAt(1);
  EXPECT_EQ(ReadU32(entry + 700 + 4), 0xFFFFFFFFu) << "prepared, not started";
  kPadSlotStartEffectAt(500, 1, 0);
  EXPECT_EQ(ReadU32(entry + 700 + 4), 500u);
  EXPECT_EQ(kPadSlotSetEffectEnd(900, 1, 0), 900u);
  EXPECT_EQ(ReadU32(entry + 700 + 8), 900u);
  kPadSlotClearEffect(1, 0);
  EXPECT_EQ(ReadU32(entry + 700 + 4), 0u);
  EXPECT_EQ(PadSlotStartRamp(100, 1, 2, 1.0f, 1.0f), 0) << "slot effect 0, slot 2 ended";
  EXPECT_EQ(ReadU32(entry + 580 + 80 + 8), 100u);
  kPadSlotSetSlotEnds(300, 1);
  EXPECT_EQ(ReadU32(entry + 580 + 8), 300u);
  kSetAllPadSlotEnds(400);
  EXPECT_EQ(ReadU32(entry + 580 + 40 + 8), 400u);
  EXPECT_EQ(ReadU32(test::EntryAt(0) + 580 + 8), 400u);
  EXPECT_EQ(PadSlotStartEffect(9, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f), -1) << "no device";
  EXPECT_EQ(PadSlotStartEffect(200, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f), -1) << "no such slot";
  kPadSlotStartEffectAt(500, 1, 1);
  kPadSlotClearEffects(1);
  kClearAllPadEffects();
}

}  // namespace
}  // namespace tavo::script::input::controls_test
