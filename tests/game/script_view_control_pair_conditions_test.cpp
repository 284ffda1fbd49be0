// The object-pair and target-record conditions through the image's condition table (entries 38
// to 41 one handler, 66 and 67 another): the empty text test, the target's record flag (bit 0x40
// of byte +41 of the record at +4 of the target's object), and the refusal (error 43, false, the
// arguments consumed) of the indices whose object-layer tests this program does not have.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

constexpr uint32_t kPairHandler = 0x82814A00;
constexpr uint32_t kRecordFlagHandler = 0x82814A10;
constexpr uint32_t kObjectRecord = 0x82951000;
constexpr uint16_t kConditionNotServed = 43;

class PairConditionTest : public ScriptInterpreterTest {
 protected:
  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    for (uint32_t k = 38; k <= 41; ++k) PlantSlot(kConditionTable, 8, k, kPairHandler);
    for (uint32_t k = 66; k <= 67; ++k) PlantSlot(kConditionTable, 8, k, kRecordFlagHandler);
    BindRegisteredSlots();
    PlantU32(kObject + 4, kObjectRecord);
  }
  // The condition k with the operands at depth 2, then a statement; answers the integer it
  // yields and leaves the node it returned in next_.
  uint32_t Condition(uint32_t k, const std::vector<std::pair<uint8_t, uint32_t>>& operands) {
    ScriptNodes nodes;
    nodes.Add(kTypeCallCondition, k, 1);
    for (const auto& [type, payload] : operands) nodes.Add(type, payload, 2);
    nodes.Add(kTypeEmpty, 0, 1);
    PlantScript(kNodes, nodes);
    next_ = Evaluate(kNodes);
    EXPECT_EQ(ValueType(), 6u);
    return ValueWord(0);
  }
  uint32_t next_ = 0;
};

TEST_F(PairConditionTest, EmptyTextTest) {
  struct Case {
    const char* text;
    uint32_t truth;
  };
  for (const Case& c : {Case{"", 1}, Case{"a", 0}, Case{"abc", 0}}) {
    PlantString(kScratch, c.text);
    EXPECT_EQ(Condition(41, {{kTypeText, kScratch}}), c.truth) << c.text;
    EXPECT_EQ(next_, kNodes + 16);
  }
  // A value that is no text has no first character.
  EXPECT_EQ(Condition(41, {{kTypeInteger, 0}}), 0u);
  EXPECT_EQ(errors(), std::vector<uint16_t>{});
}

TEST_F(PairConditionTest, PairTestsWithoutTheirObjectLayerTestAreRefusedAfterTheirArguments) {
  for (uint32_t k : {38u, 39u, 40u}) {
    PlantValue(kValue, 0x99, 99);
    EXPECT_EQ(Condition(k, {{kTypeInteger, 1}, {kTypeInteger, 1}}), 0u) << k;
    EXPECT_EQ(next_, kNodes + 24) << k;
  }
  EXPECT_EQ(errors(), std::vector<uint16_t>(3, kConditionNotServed));
}

TEST_F(PairConditionTest, TargetRecordFlagIsBit6OfByte41) {
  struct Case {
    uint8_t byte;
    uint32_t truth;
  };
  for (const Case& c : {Case{0x40, 1}, Case{0xFF, 1}, Case{0xBF, 0}, Case{0x00, 0}}) {
    PlantU8(kObjectRecord + 41, c.byte);
    EXPECT_EQ(Condition(66, {}), c.truth) << int{c.byte};
    EXPECT_EQ(next_, kNodes + 8);
  }
  PlantU32(kObject + 4, 0);  // no record: false
  EXPECT_EQ(Condition(66, {}), 0u);
  EXPECT_EQ(errors(), std::vector<uint16_t>{});
  // 67 also asks the object's list, which no description gives: refused.
  PlantU32(kObject + 4, kObjectRecord);
  PlantU8(kObjectRecord + 41, 0x40);
  EXPECT_EQ(Condition(67, {}), 0u);
  EXPECT_EQ(errors(), std::vector<uint16_t>{kConditionNotServed});
}

}  // namespace
}  // namespace tavo::test::script
