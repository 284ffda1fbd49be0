// The animation and owner-record conditions through the image's condition table.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script/view_control/view_control_api.h"
#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

// Runs conditions 77 to 85, 89, 118 and 119 as small scripts through the interpreter, with their
// table slots planted by SetUp. Condition builds and evaluates one script, returns the first word
// of the result and keeps the node where evaluation stopped in next_. The tests plant the records
// a condition follows from the owner or from a handle, then change or cut one link at a time. Two
// indices that are not served are checked through the recorded errors.
constexpr uint32_t kAnimationHandler = 0x8280F000;
constexpr uint32_t kRecordFlagHandler = 0x8280F010;
constexpr uint32_t kMiscHandler = 0x8280F020;
constexpr uint32_t kAnimation = 0x82969000;  // the owner's object +0
constexpr uint32_t kIsAnimationAtEnd = 0x8211A3F0;
constexpr uint32_t kEngineMode = 0x82C06220;
constexpr uint32_t kCountingFunction = 401;

class RelationConditionTest : public ScriptInterpreterTest {
 protected:
  // The slots are planted before BindRegisteredSlots runs. Slot 82 lies inside the range 77 to 85
  // but belongs to the animation handler, so the second list leaves it out.
  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    for (uint32_t k : {82u, 89u, 118u})
      PlantSlot(kConditionTable, 8, k, kAnimationHandler);
    PlantSlot(kConditionTable, 8, 119, kRecordFlagHandler);
    for (uint32_t k : {77u, 78u, 79u, 80u, 81u, 83u, 84u, 85u})
      PlantSlot(kConditionTable, 8, k, kMiscHandler);
    BindRegisteredSlots();
    PlantU32(kOwner, 2);
    PlantU32(kObject, kAnimation);
    // Yields the integer 1 and returns the node it was given, so it takes no arguments of its own.
    // The counter tells whether a condition evaluated its operand or merely stepped over the node.
    PlantFunction(kCountingFunction, [this](uint32_t, uint32_t first, uint32_t result) {
      ++calls_;
      PlantValue(result, 1, 6);
      return first;
    });
  }
  struct Operand {
    uint8_t type;
    uint32_t payload;
  };
  // The condition sits at depth 1 and its operands at depth 2; the empty node back at depth 1 ends
  // them. A node takes 8 bytes, so a condition that consumes all n operands leaves next_ at kNodes
  // + 8 * (n + 1), for example +24 for two.
  uint32_t Condition(uint32_t k, const std::vector<Operand>& operands = {}) {
    ScriptNodes nodes;
    nodes.Add(kTypeCallCondition, k, 1);
    for (const Operand& o : operands)
      nodes.Add(o.type, o.payload, 2);
    nodes.Add(kTypeEmpty, 0, 1);
    PlantScript(kNodes, nodes);
    next_ = Evaluate(kNodes);
    return ValueWord(0);
  }
  uint32_t next_ = 0;
  int calls_ = 0;
};

TEST_F(RelationConditionTest, AnimationStates) {
  PlantU32(kAnimation + 8, 0x2A);
  EXPECT_EQ(Condition(82, {{kTypeInteger, 0x2A}}), 1u);
  EXPECT_EQ(next_, kNodes + 16);
  EXPECT_EQ(Condition(82, {{kTypeInteger, 0x2B}}), 0u);
  std::vector<uint32_t> asked;
  // The upper bytes are set on purpose: a handler that used the whole word would yield 0x101
  // instead of 1.
  RegisterDouble<uint32_t(uint32_t)>(kIsAnimationAtEnd, [&](uint32_t node) {
    asked.push_back(node);
    return 0x101u;  // the byte result: 1
  });
  EXPECT_EQ(Condition(89), 1u);
  EXPECT_EQ(asked, std::vector<uint32_t>{kOwner});
  EXPECT_EQ(next_, kNodes + 8);
  PlantU8(kAnimation + 145, 0);
  EXPECT_EQ(Condition(118), 0u);
  PlantU8(kAnimation + 145, 3);
  EXPECT_EQ(Condition(118), 1u);
  // The flag byte of the animation's state entry.
  PlantU32(kAnimation + 4, kScratch);
  // Animation +4 leads to a record whose +84 points to the state entry, and the tested byte is at
  // +95 of that entry. A zero at +84 must give false without being followed.
  PlantU32(kScratch + 84, kScratch + 0x100);
  PlantU8(kScratch + 0x100 + 95, 0x40);
  EXPECT_EQ(Condition(119), 1u);  // the byte 0x40: true
  PlantU32(kScratch + 84, 0);
  EXPECT_EQ(Condition(119), 0u);
  PlantU32(kObject, 0);  // no animation record: every test false
  // Asks for 0 because a missing record treated as zero would compare equal and wrongly give 1.
  EXPECT_EQ(Condition(82, {{kTypeInteger, 0}}), 0u);
  EXPECT_EQ(Condition(118), 0u);
  EXPECT_EQ(Condition(119), 0u);
  EXPECT_TRUE(errors().empty());
  // These indices get the same handler addresses as 82 and 119, yet each must add error 43: the
  // index decides whether a test is served, not the slot's handler alone.
  PlantSlot(kConditionTable, 8, 88, kAnimationHandler);
  PlantSlot(kConditionTable, 8, 117, kRecordFlagHandler);
  Condition(88);
  Condition(117);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{43, 43}));
}

TEST_F(RelationConditionTest, OwnerMaskEventAndEngineTests) {
  // Only the low 16 bits count: 0x10008 and 0x8 share bit 3 and give 1, while the next pair shares
  // only bit 16 and gives 0.
  EXPECT_EQ(Condition(77, {{kTypeInteger, 0x10008}, {kTypeInteger, 0x8}}), 1u);
  EXPECT_EQ(Condition(77, {{kTypeInteger, 0x10000}, {kTypeInteger, 0x10000}}), 0u);
  EXPECT_EQ(next_, kNodes + 24);
  // 78: true once for a set event byte, which it clears.
  PlantU32(kObject + 20, kScratch + 0x200);
  PlantU8(kScratch + 0x200 + 109, 5);
  // Evaluating 78 changes the record, so the order of these two calls matters: the first finds 5
  // and yields 1, the second finds the cleared byte.
  EXPECT_EQ(Condition(78), 1u);
  EXPECT_EQ(ReadU8(kScratch + 0x200 + 109), 0);
  EXPECT_EQ(Condition(78), 0u);
  EXPECT_EQ(next_, kNodes + 8);
  PlantU8(kEngineMode, 9);
  EXPECT_EQ(Condition(83), 0u);
  PlantU8(kEngineMode, 4);
  EXPECT_EQ(Condition(83), 1u);
}

TEST_F(RelationConditionTest, TouchedSurfaceMaterial) {
  constexpr uint32_t kContact = 0x8296B000;
  constexpr uint32_t kElement = 0x8296B400;
  // The contact is reached through object +8, the word stored there, and then +0x148; the touched
  // element is at contact +80.
  PlantU32(kObject + 8, kScratch + 0x800);
  PlantU32(kScratch + 0x800, kScratch + 0x900);
  PlantU32(kScratch + 0x900 + 0x148, kContact);
  PlantU32(kContact + 80, kElement);
  RegisterDouble<uint32_t(uint32_t)>(
      0x8223B6B8, [](uint32_t e) { return e == kElement ? 0x8296B800u : 0xFFFFFFFFu; });
  RegisterDouble<uint16_t(uint32_t)>(0x8223B7E8, [](uint32_t) { return uint16_t{0x0014}; });
  PlantU32(kContact + 4, 0x40);
  EXPECT_EQ(Condition(79, {{kTypeInteger, 0x10004}}), 1u);  // the mask's low 16 bits: 0x0004
  // Every bit asked for must be present: 0x0014 & 0x0006 is 0x0004, not 0x0006, so the result is
  // false although one bit matches.
  EXPECT_EQ(Condition(79, {{kTypeInteger, 0x0006}}), 0u);
  EXPECT_EQ(next_, kNodes + 16);
  PlantU32(kContact + 4, 0);  // no contact flags: false whatever the surface
  EXPECT_EQ(Condition(79, {{kTypeInteger, 0x0004}}), 0u);
}

TEST_F(RelationConditionTest, LinkedRecordValue) {
  constexpr uint32_t kHandle = 0x8296A000;
  constexpr uint32_t kOther = 0x8296A100;
  constexpr uint32_t kOwnerRecord = 0x8296A200;
  constexpr uint32_t kOwnerObject = 0x8296A300;
  // The handle must be registered as live before 80 or 81 will follow it. The path is then handle
  // +4, +12, +4 and +12 to a cell holding W. Condition 80 compares the word at +8 of the record at
  // W +4, and 81 that of the record at W +8; the values 11 and 12 tell the two apart.
  LiveObject(kHandle, kOther);
  PlantU32(kHandle + 4, kOther);
  PlantU32(kOther + 12, kOwnerRecord);
  PlantU32(kOwnerRecord + 4, kOwnerObject);
  PlantU32(kOwnerObject + 12, kScratch + 0x300);
  PlantU32(kScratch + 0x300, kScratch + 0x400);  // W
  PlantU32(kScratch + 0x404, kScratch + 0x500);  // W +4
  PlantU32(kScratch + 0x408, kScratch + 0x600);  // W +8
  PlantU32(kScratch + 0x508, 11);
  PlantU32(kScratch + 0x608, 12);
  EXPECT_EQ(Condition(80, {{kTypeObject, kHandle}, {kTypeInteger, 11}}), 1u);
  EXPECT_EQ(Condition(80, {{kTypeObject, kHandle}, {kTypeInteger, 12}}), 0u);
  EXPECT_EQ(Condition(81, {{kTypeObject, kHandle}, {kTypeInteger, 12}}), 1u);
  EXPECT_EQ(next_, kNodes + 24);
  PlantU32(kScratch + 0x408, 0);
  // With no record at W +8 even a comparison with 0 is false, so absence is not read as the value
  // 0.
  EXPECT_EQ(Condition(81, {{kTypeObject, kHandle}, {kTypeInteger, 0}}), 0u);
  // A word that is no live handle is not followed.
  EXPECT_EQ(Condition(80, {{kTypeObject, kScratch + 0x700}, {kTypeInteger, 0}}), 0u);
}

TEST_F(RelationConditionTest, UnavailableTestsConsumeTheirArguments) {
  calls_ = 0;
  // The operand yields 1 but the condition still answers 0; the call count shows the operand was
  // evaluated exactly once.
  EXPECT_EQ(Condition(84, {{kTypeCallFunction, kCountingFunction}}), 0u);
  EXPECT_EQ(calls_, 1);
  EXPECT_EQ(next_, kNodes + 16);
  // 85 consumes exactly the node after its own, unevaluated.
  EXPECT_EQ(Condition(85, {{kTypeCallFunction, kCountingFunction}, {kTypeInteger, 3}}), 0u);
  EXPECT_EQ(calls_, 1);
  // With two operands full consumption would end at +24; +16 shows that the integer 3 is left as
  // the next node.
  EXPECT_EQ(next_, kNodes + 16);
}

}  // namespace
}  // namespace tavo::test::script
