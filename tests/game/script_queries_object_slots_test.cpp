// The object slot, counter and animation word built-ins run from assembled nodes through the
// image's function table.
//   Target handle +4 -> R, R +4 -> S: float slots S +60/+64, word slots +68/+72, vector slots
//   +76/+88. Game object O +4: counter record, +29 value, +30 maximum, +31 cap. Animation word:
//   O +4, +0, +4, +84, then the 16-bit word at +80.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::kOwner;
using tavo::test::script::kValue;
using tavo::test::script::ObjectArg;

// Checks built-ins that read indexed slots behind the target handle, change a counter's value and
// maximum, and follow a pointer chain to a 16-bit animation word. SetUp plants the slots and a
// live game object with a counter record; the tests call through the function table and compare
// the result, the error list and, for counters, the bytes left in memory. Counter calls write to
// their record, so it is planted anew before each case.
constexpr uint32_t kObjectSlot = 0x822563E8;
constexpr uint32_t kObjectCounter = 0x82257910;
constexpr uint32_t kAnimationWord = 0x822556B8;
constexpr uint32_t kR = 0x8296D000;
constexpr uint32_t kS = 0x8296D100;
constexpr uint32_t kGame = 0x8296E000;
constexpr uint32_t kCounter = 0x8296E100;

class ObjectSlotsTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    // The slots are two links away from the handle, kOwner +4 to kR and kR +4 to kS. The animation
    // tests start from the same kR but follow its word at +0.
    PlantU32(kOwner + 4, kR);
    PlantU32(kR + 4, kS);
    PlantFloat(kS + 60, 1.5f);
    PlantFloat(kS + 64, -2.5f);
    PlantU32(kS + 68, 11);
    PlantU32(kS + 72, 22);
    PlantVector(kS + 76, 1.0f, 2.0f, 3.0f);
    PlantVector(kS + 88, 4.0f, 5.0f, 6.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantU32(kGame + 4, kCounter);
    // Makes kGame count as a game object. An address without this, such as 0x8296F000 below, is
    // refused with error 76 even when its counter link is good.
    LiveObject(0, kGame);
  }
  void Counter(uint8_t value, uint8_t maximum, uint8_t cap) {
    PlantU8(kCounter + 29, value);
    PlantU8(kCounter + 30, maximum);
    PlantU8(kCounter + 31, cap);
  }
};

TEST_F(ObjectSlotsTest, SlotsOfTheOwnersStateRecord) {
  const struct {
    uint32_t index;
    int32_t k;
    uint32_t word, type;
  } cases[] = {
      {343, 0, std::bit_cast<uint32_t>(1.5f), 8}, {343, 1, std::bit_cast<uint32_t>(-2.5f), 8},
      {343, 2, 0, 8},                             {343, 0x10001, std::bit_cast<uint32_t>(-2.5f), 8},
      {344, 0, 11, 6},                            {344, 1, 22, 6},
      {344, -1, 0, 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CallFunction(c.index, kObjectSlot, {IntArg(c.k)}), AfterArgs(1));
    EXPECT_EQ(ValueWord(0), c.word) << c.index << " " << c.k;
    EXPECT_EQ(ValueType(), c.type);
  }
  // A vector slot is 12 bytes: slot 1 is at 76 + 12 = 88.
  EXPECT_EQ(CallFunction(345, kObjectSlot, {IntArg(1)}), AfterArgs(1));
  EXPECT_EQ(ValueFloat(0), 4.0f);
  EXPECT_EQ(ValueFloat(1), 5.0f);
  EXPECT_EQ(ValueFloat(2), 6.0f);
  EXPECT_EQ(ValueType(), 21u);
  EXPECT_EQ(CallFunction(345, kObjectSlot, {IntArg(2)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(ValueWord(1), 0u);
  EXPECT_EQ(ValueWord(2), 0u);
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(CallFunction(346, kObjectSlot, {IntArg(0)}), AfterArgs(1));
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors()[0], 39);
}

TEST_F(ObjectSlotsTest, CounterOperations) {
  const struct {
    const char* name;
    uint32_t index;
    float amount;
    bool is_float;
    int32_t integer;
    uint8_t value, maximum, cap;
    uint32_t answer;
    uint8_t value_after, maximum_after;
  } cases[] = {
      {"47 limited", 47, 0, false, 10, 95, 100, 200, 100, 100, 100},
      {"47 float 3.7", 47, 3.7f, true, 0, 10, 100, 200, 13, 13, 100},
      {"47 low byte of 257", 47, 0, false, 257, 10, 100, 200, 11, 11, 100},
      {"48 below zero", 48, 0, false, 30, 20, 100, 200, 0, 0, 100},
      {"48", 48, 0, false, 5, 20, 100, 200, 15, 15, 100},
      {"50 capped", 50, 0, false, 90, 20, 100, 150, 150, 20, 150},
      {"51 lowers the value", 51, 0, false, 60, 80, 100, 150, 40, 40, 40},
  };
  for (const auto& c : cases) {
    Counter(c.value, c.maximum, c.cap);
    const auto amount = c.is_float ? FloatArg(c.amount) : IntArg(c.integer);
    EXPECT_EQ(CallFunction(c.index, kObjectCounter, {ObjectArg(kGame), amount}), AfterArgs(2));
    EXPECT_EQ(ValueWord(0), c.answer) << c.name;
    EXPECT_EQ(ValueType(), 6u);
    EXPECT_EQ(ReadU8(kCounter + 29), c.value_after) << c.name;
    EXPECT_EQ(ReadU8(kCounter + 30), c.maximum_after) << c.name;
  }
  // Three different bytes tell the reads apart: 46 answers the value, 49 the maximum. Index 52
  // answers 0 and reports no error.
  Counter(7, 9, 10);
  EXPECT_EQ(CallFunction(46, kObjectCounter, {ObjectArg(kGame)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 7u);
  EXPECT_EQ(CallFunction(49, kObjectCounter, {ObjectArg(kGame)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 9u);
  EXPECT_EQ(CallFunction(52, kObjectCounter, {ObjectArg(kGame)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_TRUE(errors().empty());
}

TEST_F(ObjectSlotsTest, ACounterObjectThatIsNoGameObjectAnswersZero) {
  Counter(7, 9, 10);
  // The link at +4 leads to a good counter, so only the check of the object itself can stop the
  // addition; the value must still be 7.
  PlantU32(0x8296F004, kCounter);
  EXPECT_EQ(CallFunction(47, kObjectCounter, {ObjectArg(0x8296F000), IntArg(1)}), AfterArgs(2));
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(ReadU8(kCounter + 29), 7);
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors()[0], 76);
}

TEST_F(ObjectSlotsTest, AnimationWordOfTheTarget) {
  // The chain runs from kR through 0x8296F100, 0x8296F200 (its +84) and 0x8296F300, whose +80
  // holds the word. 0xBEEF comes back without sign extension.
  PlantU32(kR, 0x8296F100);
  PlantU32(0x8296F104, 0x8296F200);
  PlantU32(0x8296F200 + 84, 0x8296F300);
  PlantU16(0x8296F300 + 80, 0xBEEF);
  EXPECT_EQ(CallFunction(218, kAnimationWord, {}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 0xBEEFu);
  EXPECT_EQ(ValueType(), 6u);
  EXPECT_EQ(CallFunction(219, kAnimationWord, {}), AfterArgs(0));
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors()[0], 39);
}

// An object without an animation record: each link of the chain in turn 0 or leading out of
// guest memory; the answer is 0.
TEST_F(ObjectSlotsTest, AnimationWordOfAnObjectWithoutAnimationIsZero) {
  const uint32_t links[] = {kR, 0x8296F104, 0x8296F200 + 84};
  for (uint32_t broken = 0; broken < 3; ++broken) {
    // Includes 0xFFFFFFF0, where adding 84 wraps round to 0x44, so a check of the base address
    // alone is not enough to describe the field read.
    for (uint32_t bad : {0u, 0x10u, 0x9F000000u, 0xFFFFFFF0u}) {
      // The whole chain is planted again for each case; otherwise the link broken in the round
      // before would stay broken and hide the one under test.
      PlantU32(kR, 0x8296F100);
      PlantU32(0x8296F104, 0x8296F200);
      PlantU32(0x8296F200 + 84, 0x8296F300);
      PlantU16(0x8296F300 + 80, 0xBEEF);
      PlantU32(links[broken], bad);
      // The marker shows that the 0 is really written and not left over from the previous round.
      PlantU32(kValue, 0xDEAD);
      EXPECT_EQ(CallFunction(218, kAnimationWord, {}), AfterArgs(0));
      EXPECT_EQ(ValueWord(0), 0u) << broken << " " << bad;
      EXPECT_EQ(ValueType(), 6u);
    }
  }
  EXPECT_TRUE(errors().empty());
}

}  // namespace
