// The controller built-ins run from assembled nodes through the image's function table: a slot's
// stored settings (114 to 120), the analog values of its controls and a control's code (70 to
// 127), and the slot effects started with points (134 to 136).
//   Controller slot s: 292 bytes from 0x82C8C9EC; +92, +96 and +100, +104 control records.
//   Control record: +20 its value; no record: the float at 0x82005390. Engine clock 0x82C0628C.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>
#include <string>

#include "script/input/controls_api.h"
#include "engine/objects/live_records.h"
#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::kValue;
using tavo::test::script::VectorArg;
namespace input = tavo::script::input;

// kPadSlotSetting is called here with indexes 114 to 120, kControllerInput with 70 to 127 and
// kPadQuery with 135, each also with indexes it does not serve.
constexpr uint32_t kPadSlotSetting = 0x822588D8;
constexpr uint32_t kControllerInput = 0x82257B60;
constexpr uint32_t kPadQuery = 0x82258BB8;
constexpr uint32_t kSlots = 0x82C8C9EC;
constexpr uint32_t kSlotSize = 292;
constexpr uint32_t kControls = 0x82966000;  // control records, 32 bytes apart
// Planted control values end in .5, so 0.25 can only mean that no control was read.
constexpr float kNoControlValue = 0.25f;

// Gives each slot four control records with distinct values, so a result identifies both the slot
// and the control it came from.
class ControllerQueriesTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x82005390, kNoControlValue);
    // Every slot, slot 16 past the table included, points at control records of its own.
    for (uint32_t s = 0; s <= 16; ++s) {
      // k picks the control word at +92, +96, +100 or +104. Slot 2 with k = 1 holds 21.5, and slot
      // 16 would show up as 160.5 or more if a lookup ran past the table.
      for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t control = kControls + 32 * (4 * s + k);
        PlantFloat(control + 20, static_cast<float>(10 * s + k) + 0.5f);
        PlantU32(kSlots + kSlotSize * s + 92 + 4 * k, control);
      }
    }
  }
  // Leaves a marker word and type in the value, so a call that writes nothing can be told from one
  // that answers 0.
  void Preset() {
    PlantU32(kValue, 0xDEAD);
    PlantU32(kValue + 12, 99);
  }
};

// ---- Slot settings

TEST_F(ControllerQueriesTest, SlotSettingsByIndex) {
  input::SetPadSlotFloatA(3, 1.25f);
  input::SetPadSlotFloatB(3, -2.5f);
  input::SetPadSlotFloatC(3, 3.75f);
  input::SetPadSlotShortA(3, 0xFFFE);
  input::SetPadSlotShortB(3, 0x7FFF);
  input::SetPadSlotWordD(3, 0x89ABCDEF);
  // Slot 0 gets its own value because slot 19, past the sixteen, is expected to read slot 0.
  input::SetPadSlotFloatA(0, 9.0f);
  // The slot number is cut to its low byte first: 259 is 0x103 and reads slot 3. The 16-bit
  // setting of index 115 is sign-extended, so 0xFFFE becomes 0xFFFFFFFE, while the word of index
  // 120 comes back unchanged.
  struct Case {
    uint32_t index;
    int32_t slot;
    uint32_t word, type;
  } cases[] = {
      {117, 3, std::bit_cast<uint32_t>(1.25f), 8},  {117, 19, std::bit_cast<uint32_t>(9.0f), 8},
      {117, 259, std::bit_cast<uint32_t>(1.25f), 8}, {118, 3, std::bit_cast<uint32_t>(-2.5f), 8},
      {119, 3, std::bit_cast<uint32_t>(3.75f), 8},   {115, 3, 0xFFFFFFFE, 6},
      {116, 3, 0x7FFF, 6},                           {120, 3, 0x89ABCDEF, 6},
  };
  for (const auto& c : cases) {
    Preset();
    EXPECT_EQ(CallFunction(c.index, kPadSlotSetting, {IntArg(c.slot)}), AfterArgs(1));
    EXPECT_EQ(ValueWord(0), c.word) << c.index << " slot " << c.slot;
    EXPECT_EQ(ValueType(), c.type) << c.index << " slot " << c.slot;
  }
}

TEST_F(ControllerQueriesTest, SlotVectorSetting) {
  PlantVector(kConstants, 1.0f, -2.0f, 0.5f);
  // The setter takes the guest address of the three floats, not the floats themselves.
  input::SetPadSlotVector(5, kConstants);
  Preset();
  EXPECT_EQ(CallFunction(114, kPadSlotSetting, {IntArg(5)}), AfterArgs(1));
  EXPECT_EQ(ValueFloat(0), 1.0f);
  EXPECT_EQ(ValueFloat(1), -2.0f);
  EXPECT_EQ(ValueFloat(2), 0.5f);
  EXPECT_EQ(ValueType(), 21u);
}

TEST_F(ControllerQueriesTest, UnservedSettingIndexesConsumeTheArgumentOnly) {
  for (uint32_t index : {113u, 121u}) {
    Preset();
    // The slot argument is consumed before the index is refused, so the script position moves on
    // although the value keeps its markers.
    EXPECT_EQ(CallFunction(index, kPadSlotSetting, {IntArg(3)}), AfterArgs(1));
    EXPECT_EQ(ValueWord(0), 0xDEADu);
    EXPECT_EQ(ValueType(), 99u);
  }
}

// ---- Controller input

TEST_F(ControllerQueriesTest, SlotControlValuesByIndex) {
  // The indexes come in pairs for one control: the first answers a truncated integer of type 6,
  // the second the float itself as type 8. Slot 2.7 truncates to 2, and 258 keeps its low byte,
  // also 2.
  struct Case {
    uint32_t index;
    float slot;
    uint32_t word, type;
  } cases[] = {
      {71, 2.0f, 20, 6},   {72, 2.7f, std::bit_cast<uint32_t>(20.5f), 8},
      {73, 2.0f, 21, 6},   {74, 2.0f, std::bit_cast<uint32_t>(21.5f), 8},
      {124, 2.0f, 22, 6},  {125, 2.0f, std::bit_cast<uint32_t>(22.5f), 8},
      {126, 2.0f, 23, 6},  {127, 2.0f, std::bit_cast<uint32_t>(23.5f), 8},
      {72, 258.0f, std::bit_cast<uint32_t>(20.5f), 8},
  };
  for (const auto& c : cases) {
    Preset();
    EXPECT_EQ(CallFunction(c.index, kControllerInput, {FloatArg(c.slot)}), AfterArgs(1));
    EXPECT_EQ(ValueWord(0), c.word) << c.index;
    EXPECT_EQ(ValueType(), c.type) << c.index;
  }
  Preset();
  EXPECT_EQ(CallFunction(71, kControllerInput, {IntArg(258)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 20u);
}

TEST_F(ControllerQueriesTest, SlotsPastTheSixteenReadNoSlot) {
  // Slot 16 has control records planted and still must not be read; a lookup without a limit would
  // answer 160.5 for index 72. The indexes are the float ones, since 0.25 as an integer would be a
  // plain 0.
  for (int32_t slot : {16, 17, 255}) {
    for (uint32_t index : {72u, 74u, 125u, 127u}) {
      Preset();
      EXPECT_EQ(CallFunction(index, kControllerInput, {IntArg(slot)}), AfterArgs(1));
      EXPECT_EQ(ValueFloat(0), kNoControlValue) << index << " slot " << slot;
    }
  }
}

TEST_F(ControllerQueriesTest, ControlValueTruncation) {
  // This lies beyond the control records SetUp places, whose last one ends 0x880 bytes after
  // kControls.
  const uint32_t control = kControls + 0x1000;
  // Without this registration the address is reported and read as no control. The 28 bytes cover
  // the value at +20.
  tavo::engine::objects::AddLiveRecord(tavo::engine::objects::LiveKind::kBinding, control, 28);
  // Truncation goes toward zero, so -1.5 becomes -1, the all-ones word. 3.0e9 does not fit a
  // signed 32-bit integer and stops at 0x7FFFFFFF.
  struct Case {
    float value;
    uint32_t word;
  } cases[] = {{0.99f, 0}, {-0.99f, 0}, {1.5f, 1}, {-1.5f, 0xFFFFFFFF}, {3.0e9f, 0x7FFFFFFF}};
  for (const auto& c : cases) {
    PlantFloat(control + 20, c.value);
    Preset();
    EXPECT_EQ(CallFunction(75, kControllerInput, {IntArg(static_cast<int32_t>(control))}),
              AfterArgs(1));
    EXPECT_EQ(ValueWord(0), c.word) << c.value;
    EXPECT_EQ(ValueType(), 6u);
  }
  Preset();
  EXPECT_EQ(CallFunction(76, kControllerInput, {IntArg(0)}), AfterArgs(1));
  EXPECT_EQ(ValueFloat(0), kNoControlValue);
  EXPECT_EQ(ValueType(), 8u);
}

TEST_F(ControllerQueriesTest, ActiveSlotCodeAndTheEarlyStop) {
  uint8_t active = 255;
  // Captured by reference, so changing active between calls changes what the built-in sees.
  RegisterDouble<uint8_t()>(0x822981C0, [&] { return active; });
  // Answering the record plus 1 shows which address reached the routine, while a record of 0 gives
  // all ones.
  RegisterDouble<uint32_t(uint32_t)>(0x82297120, [](uint32_t r) { return r == 0 ? 0xFFFFFFFFu : r + 1; });
  Preset();
  EXPECT_EQ(CallFunction(70, kControllerInput, {}), AfterArgs(0));
  // 255 comes back as an unsigned byte and is not sign-extended to -1.
  EXPECT_EQ(ValueWord(0), 255u);
  EXPECT_EQ(ValueType(), 6u);
  active = 4;
  EXPECT_EQ(CallFunction(70, kControllerInput, {}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 4u);
  Preset();
  // SetUp only planted bytes at this address; index 121 passes it on once it is registered as
  // live.
  tavo::engine::objects::AddLiveRecord(tavo::engine::objects::LiveKind::kBinding, kControls, 28);
  EXPECT_EQ(CallFunction(121, kControllerInput, {IntArg(static_cast<int32_t>(kControls))}),
            AfterArgs(1));
  EXPECT_EQ(ValueWord(0), kControls + 1);
  EXPECT_EQ(CallFunction(121, kControllerInput, {IntArg(0)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 0xFFFFFFFFu);
  // 123 answers its own argument.
  Preset();
  EXPECT_EQ(CallFunction(123, kControllerInput, {FloatArg(2.5f)}), AfterArgs(1));
  EXPECT_EQ(ValueFloat(0), 2.5f);
  EXPECT_EQ(ValueType(), 8u);
  // These indexes stop before evaluating their argument, unlike the unserved slot-setting indexes,
  // which consume theirs.
  for (uint32_t index : {69u, 77u, 122u, 128u}) {
    Preset();
    EXPECT_EQ(CallFunction(index, kControllerInput, {IntArg(2)}), AfterArgs(0));
    EXPECT_EQ(ValueWord(0), 0xDEADu);
    EXPECT_EQ(ValueType(), 99u);
  }
}

// ---- Slot effects with points

TEST_F(ControllerQueriesTest, PadQueryPassesClockSlotAndPoints) {
  std::string seen;
  int32_t answer = 0x1FF;
  RegisterDouble<int32_t(uint32_t, uint8_t, float, float, float, float, float, float)>(
      0x822975A0, [&](uint32_t clock, uint8_t slot, float a, float b, float c, float d, float e,
                      float f) {
        // Joining the eight arguments into one string lets a single comparison check their values
        // and their order.
        seen = std::to_string(clock) + " " + std::to_string(slot) + " " +
               std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
               std::to_string(d) + " " + std::to_string(e) + " " + std::to_string(f);
        return answer;
      });
  PlantU32(0x82C0628C, 1234);
  // The third component of each point is 99, which would appear in the string if anything but x
  // and y were passed.
  const uint32_t p1 = PlantVector(kConstants, 1.0f, 2.0f, 99.0f);
  const uint32_t p2 = PlantVector(kConstants + 16, 3.0f, 4.0f, 99.0f);
  const uint32_t p3 = PlantVector(kConstants + 32, 5.0f, 6.0f, 99.0f);
  Preset();
  // Slot 0x103 keeps only its low byte, 3.
  EXPECT_EQ(CallFunction(135, kPadQuery, {IntArg(0x103), VectorArg(p1), VectorArg(p2), VectorArg(p3)}),
            AfterArgs(4));
  EXPECT_EQ(seen, "1234 3 1.000000 2.000000 3.000000 4.000000 5.000000 6.000000");
  EXPECT_EQ(ValueWord(0), 0xFFFFFFFFu);  // the low byte of 0x1FF, with its sign
  EXPECT_EQ(ValueType(), 6u);
  // The low byte 0x7F has its sign bit clear, so the answer stays 127, where 0x1FF gave -1.
  answer = 0x17F;
  EXPECT_EQ(CallFunction(135, kPadQuery, {IntArg(16), VectorArg(p1), VectorArg(p2), VectorArg(p3)}),
            AfterArgs(4));
  // Seven characters cover the clock and the slot: 16 is past the table, so slot 0 is passed on.
  EXPECT_EQ(seen.substr(0, 7), "1234 0 ");
  EXPECT_EQ(ValueWord(0), 0x7Fu);
}

TEST_F(ControllerQueriesTest, PadQueryOtherIndexesAnswerMinusOne) {
  Preset();
  // Two arguments are supplied but only the first is consumed, and the answer is -1 as an integer.
  EXPECT_EQ(CallFunction(137, kPadQuery, {IntArg(2), IntArg(5)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 0xFFFFFFFFu);
  EXPECT_EQ(ValueType(), 6u);
}

// A control a script names that is no live binding record is reported (76) and read as no
// control: nothing is read through it.
TEST_F(ControllerQueriesTest, AControlThatIsNoLiveBindingIsNoControl) {
  // Collects the records passed to the routine behind index 121, to show that the refused
  // addresses never reach it.
  std::vector<uint32_t> asked;
  RegisterDouble<uint32_t(uint32_t)>(0x82297120, [&](uint32_t r) {
    asked.push_back(r);
    return r == 0 ? 0xFFFFFFFFu : r + 1;
  });
  // The memory holds a readable 1.5 but is not registered as a live binding, so an answer of 1
  // would mean it had been read.
  const uint32_t forged = kControls + 0x2000;
  PlantFloat(forged + 20, 1.5f);
  for (const uint32_t word : {forged, 0x9F000000u}) {
    Preset();
    EXPECT_EQ(CallFunction(75, kControllerInput, {IntArg(static_cast<int32_t>(word))}),
              AfterArgs(1));
    // With no control the value is the planted 0.25, which index 75 truncates to 0.
    EXPECT_EQ(ValueWord(0), 0u);
    EXPECT_EQ(CallFunction(121, kControllerInput, {IntArg(static_cast<int32_t>(word))}),
              AfterArgs(1));
    EXPECT_EQ(ValueWord(0), 0xFFFFFFFFu);
  }
  // Only index 121 calls this routine, once per word, and both times it gets 0 in place of the
  // address.
  EXPECT_EQ(asked, (std::vector<uint32_t>{0, 0}));
  // Two words through two indexes make four reports. The count is asserted first because the next
  // line reads element 0.
  ASSERT_EQ(errors().size(), 4u);
  EXPECT_EQ(errors()[0], 76);
}

}  // namespace
