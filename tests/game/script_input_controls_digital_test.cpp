// The key and pad control operators: edges against the previous key array and the device
// history, hold counters against the range, the codes each operator accepts, and operands out of
// their tables.
#include <ostream>
#include <string>

#include "script_input_controls_fixture.h"

namespace tavo::script::input::controls_test {
namespace {

// Programs in these tests are planted here and the cursor is measured from it. A node takes 12
// bytes, so an operator with one operand ends at +24 and one with two operands at +36.
constexpr uint32_t kNode = kPrograms + 0x200;

// ---- Keys ---------------------------------------------------------------------------------------

struct KeyCase {
  const char* name;
  uint8_t op;
  bool down;
  bool was_down;
  // Planted straight into the counter table. Nothing in the test advances it, so a case can pair
  // it with any key state.
  uint8_t counter;
  uint8_t low;
  uint8_t high;
  uint32_t result;
  friend std::ostream& operator<<(std::ostream& out, const KeyCase& c) { return out << c.name; }
};

class KeyOperatorTest : public ControlsTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyOperatorTest, TestsTheKeyAndEndsAfterItsOperand) {
  const KeyCase& c = GetParam();
  constexpr uint32_t kKey = 0x41;
  PlantKeyboard();
  // SetKey reads the selector that PlantKeyboard wrote to find the current array, so the keyboard
  // has to be planted first. With selector 0 the two bytes are +1 + 0x41 (now) and +257 + 0x41
  // (before).
  SetKey(kKey, c.down, c.was_down);
  PlantU8(kKeyCounters + kKey, c.counter);
  PlantProgram(kNode, {Op(c.op), Short(kKey, c.low, c.high)});

  EXPECT_EQ(EvaluateControlNode(kNode), c.result);
  // Checked for false results too: a cursor left on the operand would make an enclosing operator
  // evaluate the wrong node next.
  EXPECT_EQ(Cursor(), kNode + 24);
}

// Edge operators ignore the counter and range: PressedNow answers 1 although counter 1 lies
// outside 0 to 0. Hold operators need both the key state and low <= counter <= high, with both
// ends included: 255 passes 10 to 255, 9 fails it, and 5 fails the reversed range 5 to 4.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyOperatorTest,
    ::testing::Values(KeyCase{"PressedNow", kKeyJustPressed, true, false, 1, 0, 0, 1},
                      KeyCase{"PressedBefore", kKeyJustPressed, true, true, 1, 0, 0, 0},
                      KeyCase{"NotPressed", kKeyJustPressed, false, false, 1, 0, 0, 0},
                      KeyCase{"ReleasedNow", kKeyJustReleased, false, true, 1, 0, 0, 1},
                      KeyCase{"StillDown", kKeyJustReleased, true, true, 1, 0, 0, 0},
                      KeyCase{"HeldFirstFrame", kKeyHeldFor, true, false, 1, 1, 1, 1},
                      KeyCase{"HeldSecondFrame", kKeyHeldFor, true, true, 2, 1, 1, 0},
                      KeyCase{"HeldButUp", kKeyHeldFor, false, true, 1, 1, 1, 0},
                      KeyCase{"HeldToTheTop", kKeyHeldFor, true, true, 255, 10, 255, 1},
                      KeyCase{"HeldInAnEmptyRange", kKeyHeldFor, true, true, 5, 5, 4, 0},
                      KeyCase{"UpForTen", kKeyUpFor, false, false, 10, 10, 255, 1},
                      KeyCase{"UpForNine", kKeyUpFor, false, false, 9, 10, 255, 0},
                      KeyCase{"UpForButDown", kKeyUpFor, true, true, 10, 10, 255, 0}),
    [](const auto& test) { return std::string(test.param.name); });

// The selector word at +514 chooses between array A at +1 and array B at +257; the other one is
// the previous state. The key bytes stay as planted for both halves, so flipping the selector
// alone turns a press into a release.
TEST_F(ControlsTest, TheSelectorPicksTheCurrentKeyArray) {
  PlantKeyboard(1);
  PlantU8(kKeyboardState + 257 + 0x20, 1);  // array B current
  PlantU8(kKeyboardState + 1 + 0x20, 0);
  PlantProgram(kNode, {Op(kKeyJustPressed), Short(0x20)});
  EXPECT_EQ(EvaluateControlNode(kNode), 1u);

  PlantU16(kKeyboardState + 514, 0);  // array A current: the key was down, is up
  PlantProgram(kNode, {Op(kKeyJustReleased), Short(0x20)});
  EXPECT_EQ(EvaluateControlNode(kNode), 1u);
}

TEST_F(ControlsTest, KeyOperatorsWithoutAKeyboardAreFalse) {
  // The key is not down and the range 0 to 255 admits any counter, so the absent keyboard is what
  // makes this false. The cursor must still move past the operand.
  PlantProgram(kNode, {Op(kKeyUpFor), Short(0x41, 0, 255)});
  EXPECT_EQ(EvaluateControlNode(kNode), 0u);
  EXPECT_EQ(Cursor(), kNode + 24);
}

TEST_F(ControlsTest, KeyCodesOutsideTheArraysAreFalse) {
  PlantKeyboard();
  // Read unchecked, key -1 would be the flags byte (current) and key 255 of array A (previous),
  // key 256 key 0 of array B (current) and the byte after the arrays (previous).
  PlantU8(kKeyboardState, 1);
  PlantU8(kKeyboardState + 257, 1);
  PlantU8(kKeyCounters + 255, 1);
  // As signed shorts these are -1, 256 and -32768, so both ends of the 0 to 255 key range are
  // tried.
  for (const uint16_t key : {uint16_t{0xFFFF}, uint16_t{256}, uint16_t{0x8000}}) {
    PlantProgram(kNode, {Op(kKeyJustPressed), Short(key)});
    EXPECT_EQ(EvaluateControlNode(kNode), 0u) << key;
    // The full range rules out the counter as the reason for a false answer.
    PlantProgram(kNode, {Op(kKeyHeldFor), Short(key, 0, 255)});
    EXPECT_EQ(EvaluateControlNode(kNode), 0u) << key;
    EXPECT_EQ(Cursor(), kNode + 24);
  }
}

// ---- Pad controls -------------------------------------------------------------------------------

constexpr uint32_t kSlot = 1;
constexpr uint32_t kMask0 = 0x00001001;  // two bits: both must be down
// Bit 22, not bit 31: a mask's index says nothing about its bits, so the operators have to go
// through the planted table.
constexpr uint32_t kMask31 = 0x00400000;

// Pad programs carry two operands, the slot and then the code, with the hold range in the code's
// node. The masks are planted by hand so that mask 0 has two bits and mask 32 exists as a decoy.
class PadOperatorTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    PlantPadSlot(kSlot);
    PlantButtonMask(0, kMask0);
    PlantButtonMask(1, 0x00000002);
    PlantButtonMask(31, kMask31);
    // Code 44 for the pad operators and code 76 for the mask operators would both index this entry
    // (44 - 12 and 76 - 44 are 32). Its bit is down in those cases, so a missing bound check would
    // answer 1.
    PlantButtonMask(32, 0x00000001);  // beyond the tested masks
  }
  uint32_t Run(uint8_t op, uint16_t code, uint8_t low = 0, uint8_t high = 0,
               uint16_t slot = kSlot) {
    PlantProgram(kNode, {Op(op), Short(slot), Short(code, low, high)});
    const uint32_t result = EvaluateControlNode(kNode);
    EXPECT_EQ(Cursor(), kNode + 36) << "the cursor passes both operands whatever the result";
    return result;
  }
};

struct PadEdgeCase {
  const char* name;
  uint8_t op;
  uint16_t code;
  uint32_t buttons;
  uint16_t directions;
  uint32_t past_buttons;
  uint16_t past_directions;
  uint32_t result;
  friend std::ostream& operator<<(std::ostream& out, const PadEdgeCase& c) { return out << c.name; }
};

class PadEdgeTest : public PadOperatorTest, public ::testing::WithParamInterface<PadEdgeCase> {};

TEST_P(PadEdgeTest, TestsTheCodeNowAndOneUpdateBack) {
  const PadEdgeCase& c = GetParam();
  // The current state goes to guest memory and the past state to the history doubles. The doubles
  // give the same answer for any step back, so the step itself is checked in
  // TheHistoryIsReadOnlyWhenTheCurrentTestPassed.
  SetPad(kSlot, c.buttons, c.directions, c.past_buttons, c.past_directions);
  EXPECT_EQ(Run(c.op, c.code), c.result);
}

// Pad operators take codes 0 to 3 as direction bits 4, 8, 1 and 2, and codes 12 to 43 as masks 0
// to 31; mask operators take 44 to 75 for the same masks. A mask counts as down only when all its
// bits are. So 0x1000 before and 0x1001 now is a press of code 12, and 0x1001 before and 0x0001
// now is a release, although one bit is still down.
INSTANTIATE_TEST_SUITE_P(
    Edges, PadEdgeTest,
    ::testing::Values(
        PadEdgeCase{"Code0IsBit4", kPadJustPressed, 0, 0, 0x0004, 0, 0, 1},
        PadEdgeCase{"Code1IsBit8", kPadJustPressed, 1, 0, 0x0008, 0, 0, 1},
        PadEdgeCase{"Code2IsBit1", kPadJustPressed, 2, 0, 0x0001, 0, 0, 1},
        PadEdgeCase{"Code3IsBit2", kPadJustPressed, 3, 0, 0x0002, 0, 0, 1},
        PadEdgeCase{"Code0OtherBits", kPadJustPressed, 0, 0, 0x000B, 0, 0, 0},
        PadEdgeCase{"DirectionHeld", kPadJustPressed, 0, 0, 0x0004, 0, 0x0004, 0},
        PadEdgeCase{"DirectionReleased", kPadJustReleased, 2, 0, 0, 0, 0x0001, 1},
        PadEdgeCase{"DirectionStillDown", kPadJustReleased, 2, 0, 0x0001, 0, 0x0001, 0},
        PadEdgeCase{"Code12AllBitsOfMask0", kPadJustPressed, 12, kMask0, 0, 0x1000, 0, 1},
        PadEdgeCase{"Code12PartOfMask0", kPadJustPressed, 12, 0x1000, 0, 0, 0, 0},
        PadEdgeCase{"Code12HeldOver", kPadJustPressed, 12, kMask0, 0, kMask0, 0, 0},
        PadEdgeCase{"Code13IsMask1", kPadJustPressed, 13, 0x2, 0, 0, 0, 1},
        PadEdgeCase{"Code43IsMask31", kPadJustPressed, 43, kMask31, 0, 0, 0, 1},
        PadEdgeCase{"Code12Released", kPadJustReleased, 12, 0x0001, 0, kMask0, 0, 1},
        PadEdgeCase{"Code5IsNoCode", kPadJustPressed, 5, 0xFFFFFFFF, 0xFFFF, 0, 0, 0},
        PadEdgeCase{"Code44NotForPadOperators", kPadJustPressed, 44, kMask0, 0, 0, 0, 0},
        PadEdgeCase{"MaskCode44IsMask0", kPadMaskJustPressed, 44, kMask0, 0, 0, 0, 1},
        PadEdgeCase{"MaskCode75IsMask31", kPadMaskJustPressed, 75, kMask31, 0, 0, 0, 1},
        PadEdgeCase{"MaskCode76IsNoCode", kPadMaskJustPressed, 76, 0x1, 0, 0, 0, 0},
        PadEdgeCase{"MaskCode12NotForMaskOperators", kPadMaskJustPressed, 12, kMask0, 0, 0, 0, 0},
        PadEdgeCase{"MaskOperatorsHaveNoDirections", kPadMaskJustPressed, 0, 0, 0x4, 0, 0, 0},
        PadEdgeCase{"MaskReleased", kPadMaskJustReleased, 44, 0, 0, kMask0, 0, 1},
        PadEdgeCase{"MaskStillDown", kPadMaskJustReleased, 44, kMask0, 0, kMask0, 0, 0}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PadOperatorTest, HoldTestsUseTheCounterOfTheirOwnCode) {
  SetPad(kSlot, kMask0, 0x0004);
  PlantU8(PadCounterAddress(kSlot, 12), 3);
  PlantU8(PadCounterAddress(kSlot, 44), 9);
  PlantU8(PadCounterAddress(kSlot, 0), 1);
  // Counters sit at +8 of the source record numbered like the slot, while the slot's kind and
  // device are two records further on. Reading counter 12 from the latter would find 9 instead of
  // 3.
  PlantU8(PadCounterAddress(kSlot + 2, 12), 9);  // the slot's source record: not the counters

  EXPECT_EQ(Run(kPadHeldFor, 12, 3, 3), 1u);
  EXPECT_EQ(Run(kPadHeldFor, 12, 9, 9), 0u);
  EXPECT_EQ(Run(kPadMaskHeldFor, 44, 9, 9), 1u) << "code 44 counts with counter 44";
  EXPECT_EQ(Run(kPadMaskHeldFor, 44, 3, 3), 0u);
  EXPECT_EQ(Run(kPadHeldFor, 0, 1, 1), 1u);
  EXPECT_EQ(Run(kPadUpFor, 0, 1, 1), 0u) << "down";

  // The counters keep their planted values 3 and 9, so from here on the answers differ because the
  // buttons are up.
  SetPad(kSlot, 0, 0);
  EXPECT_EQ(Run(kPadUpFor, 12, 0, 3), 1u);
  EXPECT_EQ(Run(kPadMaskUpFor, 44, 10, 255), 0u);
  EXPECT_EQ(Run(kPadMaskUpFor, 44, 9, 10), 1u);
  EXPECT_EQ(Run(kPadHeldFor, 12, 0, 255), 0u) << "up";
}

TEST_F(PadOperatorTest, TheHistoryIsReadOnlyWhenTheCurrentTestPassed) {
  SetPad(kSlot, 0, 0);
  EXPECT_EQ(Run(kPadJustPressed, 12), 0u);
  EXPECT_TRUE(history_reads_.empty()) << "not down now";

  SetPad(kSlot, kMask0, 0);
  EXPECT_EQ(Run(kPadJustReleased, 12), 0u);
  EXPECT_TRUE(history_reads_.empty()) << "down now";

  // The reads are never cleared, so a size of 1 also proves that the two earlier calls added none.
  EXPECT_EQ(Run(kPadJustPressed, 12), 1u);
  ASSERT_EQ(history_reads_.size(), 1u);
  EXPECT_EQ(history_reads_[0], (std::pair<uint32_t, int16_t>{PadDevice(kSlot), 1}));
}

TEST_F(PadOperatorTest, ASlotThatIsNotActiveIsFalseForEveryOperator) {
  PlantU8(PadSlotAddress(kSlot), 1);  // suspended
  // On an active slot each operator in the first loop would pass for one of its codes: code 0 is
  // newly pressed and held, code 12 newly released and up. The false answers therefore come from
  // the slot's kind.
  SetPad(kSlot, 0, 0x4, kMask0, 0);
  PlantU8(PadCounterAddress(kSlot, 12), 1);
  for (const uint8_t op : {kPadJustPressed, kPadJustReleased, kPadHeldFor, kPadUpFor}) {
    EXPECT_EQ(Run(op, 0, 0, 255), 0u) << int{op};
    EXPECT_EQ(Run(op, 12, 0, 255), 0u) << int{op};
  }
  for (const uint8_t op :
       {kPadMaskJustPressed, kPadMaskJustReleased, kPadMaskHeldFor, kPadMaskUpFor}) {
    EXPECT_EQ(Run(op, 44, 0, 255), 0u) << int{op};
  }
  EXPECT_TRUE(history_reads_.empty());
}

TEST_F(PadOperatorTest, SlotsOutsideTheSourceRecordsAreFalse) {
  // Slot 17 would be source record 19, which lies on the key hold counters: give it an active
  // kind and a pressed device, as stray bytes there could.
  PlantU8(SourceAddress(19), 2);
  // Record 19 starts at 4 + 292 * 19 = 5552, exactly where the key counters begin.
  PlantU32(SourceAddress(19) + 4, PadDevice(kSlot));
  SetPad(kSlot, kMask0, 0x4);
  EXPECT_EQ(Run(kPadJustPressed, 12, 0, 0, 17), 0u);
  EXPECT_EQ(Run(kPadHeldFor, 0, 0, 255, 0xFFFF), 0u);
  EXPECT_EQ(Run(kPadJustPressed, 12, 0, 0, 0x8000), 0u);
  // Shows that the program, masks and device would pass, so the slot number alone made the earlier
  // calls false.
  EXPECT_EQ(Run(kPadJustPressed, 12, 0, 0, kSlot), 1u) << "the same test on the real slot";
}

TEST_F(PadOperatorTest, ASlotWithoutADeviceIsFalse) {
  // The kind stays active and only the device pointer is cleared. Up with range 0 to 255 is the
  // easiest test to pass, so a missing device must not count as a released button.
  PlantU32(PadSlotAddress(kSlot) + 4, 0);
  EXPECT_EQ(Run(kPadUpFor, 12, 0, 255), 0u);
}

// Slot 16 uses source record 18, which ends at 5552, right before the key counters. It is the
// upper limit that the bound check must still let through.
TEST_F(PadOperatorTest, Slot16IsAPadSlot) {
  PlantPadSlot(16);
  SetPad(16, kMask0, 0);
  EXPECT_EQ(Run(kPadJustPressed, 12, 0, 0, 16), 1u);
}

}  // namespace
}  // namespace tavo::script::input::controls_test
