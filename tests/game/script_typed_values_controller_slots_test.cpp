// The controller slot settings procedure, run from assembled nodes through the procedure table
// against the input layer's real pad-slot setters and getters (slot s at 0x82C8C9EC + 292 s):
// the slot number's conversion, the word pair and the flag byte, the ranges set with defaults and
// clamping, and the ranges read back into variables (the variable store a double).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::kHolder;
using tavo::test::script::kNodes;
using tavo::test::script::kTypeOperator;
using tavo::test::script::kTypeVariable;

constexpr uint32_t kHandler = 0x8224BBE8;
constexpr uint32_t kSlots = 0x82C8C9EC;
constexpr uint32_t kSlotSize = 292;

class ControllerSlotSettingsTest : public BuiltinCallTest {
 protected:
  // Plain address arithmetic with no bounds check, so the folding of outside numbers to slot 0
  // that the tests expect comes from the procedure and not from this helper.
  static uint32_t Slot(uint32_t s) { return kSlots + kSlotSize * s; }
  void SetUp() override {
    BuiltinCallTest::SetUp();
    // The double reads the value while the call is running and keeps it as text, so later reuse of
    // that memory cannot change what a test compares. The text holds number, element, holder, the
    // value's first word and its word at +12, in that order.
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x822687A0, [this](uint32_t number, uint32_t element, uint32_t holder, uint32_t value) {
          stores_.push_back(std::to_string(number) + " " + std::to_string(element) + " " +
                            std::to_string(holder) + " " + std::to_string(ReadU32(value)) + " " +
                            std::to_string(ReadU32(value + 12)));
          return 1u;
        });
  }
  // One entry per store in call order, so comparing the whole vector checks the count and the
  // sequence as well as the contents.
  std::vector<std::string> stores_;
};

// The number is cut to an integer and then to its low byte before the range test: 259 is 0x103 and
// gives 3, while -1 gives 255, which is past 15 and so lands on slot 0.
TEST_F(ControllerSlotSettingsTest, TheSlotNumberIsTruncatedAndOutsideSlotsAddressSlotZero) {
  struct Case {
    const char* name;
    tavo::test::script::ArgNode slot;
    uint32_t expected;
  };
  const Case cases[] = {{"slot 5", IntArg(5), 5},          {"slot 15", IntArg(15), 15},
                        {"slot 16", IntArg(16), 0},        {"slot 255", IntArg(255), 0},
                        {"slot -1", IntArg(-1), 0},        {"slot 3.9", FloatArg(3.9f), 3},
                        {"slot 259 (low byte 3)", IntArg(259), 3},
                        {"a NaN", FloatArg(std::bit_cast<float>(0x7FC00000u)), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Several cases expect slot 0 and the same two words. Without this clearing, the words left by
    // an earlier case would satisfy the checks of a later one.
    for (uint32_t s = 0; s < 16; ++s) {
      PlantU32(Slot(s) + 92, 0);
      PlantU32(Slot(s) + 96, 0);
    }
    EXPECT_EQ(CallProcedure(379, kHandler, {c.slot, IntArg(0x1234), IntArg(-7)}), AfterArgs(3));
    EXPECT_EQ(ReadU32(Slot(c.expected) + 92), 0x1234u);
    EXPECT_EQ(ReadU32(Slot(c.expected) + 96), 0xFFFFFFF9u);
  }
}

TEST_F(ControllerSlotSettingsTest, IndexThreeEightyTwoSetsTheFlagByteAndOthersDoNothing) {
  PlantU8(Slot(4) + 128, 0);
  EXPECT_EQ(CallProcedure(382, kHandler, {IntArg(4)}), AfterArgs(1));
  EXPECT_EQ(ReadU8(Slot(4) + 128), 1);
  // For these indices the returned position is still before the first argument, so no argument is
  // consumed. The marker sits in slot 0 because the arguments would address it: index 379 would
  // replace 0xAAAA with 1.
  for (uint32_t index : {378u, 383u, 0u}) {
    SCOPED_TRACE(index);
    PlantU32(Slot(0) + 92, 0xAAAA);
    EXPECT_EQ(CallProcedure(index, kHandler, {IntArg(0), IntArg(1), IntArg(2)}), AfterArgs(0));
    EXPECT_EQ(ReadU32(Slot(0) + 92), 0xAAAAu);
  }
}

// Both words are unpacked from the low byte up, each byte signed: 0x28D83CC4 gives C4 = -60, 3C =
// 60, D8 = -40, 28 = 40. A pair left at zero takes its default independently of the other, as the
// last case shows, and a centre ends at least one unit inside both ends, unless the range is too
// narrow.
TEST_F(ControllerSlotSettingsTest, RangesTakeDefaultsAndTheCentreIsClampedInside) {
  struct Case {
    const char* name;
    uint32_t w1;  // centre bytes
    uint32_t w2;  // range bytes A0 A1 B0 B1
    int8_t a0, a1, b0, b1, c0, c1;
  };
  const Case cases[] = {
      {"zero ranges take -50..50, a zero centre stays", 0, 0, -50, 50, -50, 50, 0, 0},
      {"a centre of -128 moves to -49", 0x80, 0, -50, 50, -50, 50, -49, 0},
      {"a centre of 60 moves to 49", 60, 0, -50, 50, -50, 50, 49, 0},
      {"given ranges", 0x0201, 0x28D83CC4, -60, 60, -40, 40, 1, 2},
      {"a centre at the low end moves one up", 0xD8C4, 0x28D83CC4, -60, 60, -40, 40, -59, -39},
      {"a centre at the high end moves one down", 0x283C, 0x28D83CC4, -60, 60, -40, 40, 59, 39},
      // Past the low end first: 5 becomes 11, which the high end then takes down to 10.
      {"a range too narrow to hold a centre ends at its high end less one", 5, 0x0B0A, 10, 11, -50,
       50, 10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CallProcedure(381, kHandler,
                            {IntArg(2), IntArg(static_cast<int32_t>(c.w1)),
                             IntArg(static_cast<int32_t>(c.w2))}),
              AfterArgs(3));
    EXPECT_EQ(static_cast<int8_t>(ReadU8(Slot(2) + 84)), c.a0);
    EXPECT_EQ(static_cast<int8_t>(ReadU8(Slot(2) + 85)), c.a1);
    EXPECT_EQ(static_cast<int8_t>(ReadU8(Slot(2) + 86)), c.b0);
    EXPECT_EQ(static_cast<int8_t>(ReadU8(Slot(2) + 87)), c.b1);
    EXPECT_EQ(static_cast<int8_t>(ReadU8(Slot(2) + 88)), c.c0);
    EXPECT_EQ(static_cast<int8_t>(ReadU8(Slot(2) + 89)), c.c1);
  }
}

TEST_F(ControllerSlotSettingsTest, ReadingPacksTheBytesAsSignedValuesIntoTwoVariables) {
  // Pair C (1, 2), pair A (-50, 50), pair B (-40, 40).
  PlantBytes(Slot(6) + 84, std::vector<uint8_t>{0xCE, 0x32, 0xD8, 0x28, 0x01, 0x02});
  // The centre pair goes to the first variable, 1 + 256 * 2 = 513, and the ranges to the second.
  // The operand 0x107 reaches the store as number 7, so its bit 8 is not part of the number.
  EXPECT_EQ(CallProcedure(380, kHandler, {IntArg(6), {kTypeVariable, 0x107}, {kTypeVariable, 8}}),
            AfterArgs(3));
  // Q = -50 + 256 (50 + 256 (-40 + 256 * 40)): each byte above a negative one is one less.
  const uint32_t q = static_cast<uint32_t>(-50 + 256 * (50 + 256 * (-40 + 256 * 40)));
  // Joining the raw bytes would give 0x28D832CE. The signed sum borrows from the byte above each
  // negative one, so 0x32 becomes 0x31 and 0x28 becomes 0x27.
  EXPECT_EQ(q, 0x27D831CEu);
  EXPECT_EQ(stores_, (std::vector<std::string>{
                         "7 0 " + std::to_string(kHolder) + " 513 6",
                         "8 0 " + std::to_string(kHolder) + " " + std::to_string(q) + " 6"}));
}

TEST_F(ControllerSlotSettingsTest, AnObjectOperandNamesWhoseVariableReceivesTheSecondValue) {
  constexpr uint32_t kOtherHandle = 0x82960000;
  constexpr uint32_t kOtherHolder = 0x82960300;
  // The holder is reached from the handle in three reads: the word at +4, then the word at +12 of
  // that, then the first word there.
  PlantU32(kOtherHandle + 4, 0x82960100);
  PlantU32(0x82960100 + 12, 0x82960200);
  PlantU32(0x82960200, kOtherHolder);
  PlantBytes(Slot(1) + 84, std::vector<uint8_t>{0x01, 0x02, 0x03, 0x04, 0x05, 0x06});
  // The double plays the operand's resolution: it hands back the handle through the word and
  // returns the node where reading continues, which is how the procedure gets to variable 4.
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      0x822665C8, [&](uint32_t, uint32_t node, uint32_t word) {
        EXPECT_EQ(node, kNodes + 32);  // the operand after the operator node
        PlantU32(word, kOtherHandle);
        return kNodes + 40;  // the variable node
      });
  EXPECT_EQ(CallProcedure(380, kHandler,
                          {IntArg(1), {kTypeVariable, 3}, {kTypeOperator, 0}, IntArg(0),
                           {kTypeVariable, 4}}),
            AfterArgs(5));
  // Only the second store uses the other holder; the first variable stays with the script's own.
  // With no negative bytes nothing is borrowed, so the values are the plain bytes: 0x0605 = 1541
  // and 0x04030201 = 67305985.
  EXPECT_EQ(stores_, (std::vector<std::string>{
                         "3 0 " + std::to_string(kHolder) + " 1541 6",
                         "4 0 " + std::to_string(kOtherHolder) + " 67305985 6"}));
}

}  // namespace
