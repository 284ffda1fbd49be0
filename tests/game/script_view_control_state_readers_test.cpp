// The state readers through the image's function and condition tables: the block a selector
// picks, the vector and float variables, and the flag and value tests.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script/view_control/view_control_api.h"
#include "script_view_control_state_fixture.h"

namespace tavo::test::script {
namespace {

namespace vc = ::tavo::script::view_control;

// Calls the state readers from planted scripts and checks value, type and next node. A reader
// first lets its selector pick a block, then takes the variable or flag that belongs to the index
// it was called under. Selector 1 means saved if a snapshot exists and current if not, and -1
// means default. The other selectors tried give initial while a restore is pending and current
// otherwise. Conditions are tested both through the interpreter and by calling the handler,
// because the interpreter reduces the handler's word to 0 or 1.
constexpr uint32_t kVectorFunc = 0x8280B100;
constexpr uint32_t kFloatFunc = 0x8280B110;
constexpr uint32_t kFlagCond = 0x8280B120;

class StateReaderTest : public StateBlockTest {
 protected:
  void SetUp() override {
    StateBlockTest::SetUp();
    // Function indices are 191 below the variable ids: 380 reads 571, 384 reads 575 and 401 reads
    // 592.
    for (uint32_t k = 380; k <= 381; ++k) PlantSlot(kFunctionTable, 8, k, kVectorFunc);
    for (uint32_t k = 382; k <= 401; ++k) PlantSlot(kFunctionTable, 8, k, kFloatFunc);
    for (uint32_t k = 153; k <= 173; ++k) PlantSlot(kConditionTable, 8, k, kFlagCond);
    BindRegisteredSlots();
    // Each block's float 575 (+32) and vector 572 (+12..+20) tell the blocks apart.
    for (uint32_t b = 0; b < 4; ++b) {
      // Float 575 holds 10 + b, so an answer of 13 can come only from the saved block.
      PlantFloat(kBlocks[b] + 32, 10.0f + static_cast<float>(b));
      PlantVector(kBlocks[b] + 12, static_cast<float>(b), 1, 2);
    }
  }
  // A condition call of index k with integer operands; answers the truth word.
  uint32_t Condition(uint32_t k, std::initializer_list<int32_t> operands) {
    ScriptNodes nodes;
    nodes.Add(kTypeCallCondition, k, 1);
    for (int32_t v : operands) nodes.Add(kTypeInteger, static_cast<uint32_t>(v), 2);
    nodes.Add(kTypeEmpty, 0, 1);
    PlantScript(kNodes, nodes);
    next_ = Evaluate(kNodes);
    return ValueWord(0);
  }
  // The handler called directly under index k with the selector 0; answers its truth word.
  uint32_t DirectCondition(uint32_t k) {
    // The index reaches the handler only through this call node, which lies just before the
    // operand node passed to it.
    ScriptNodes nodes;
    nodes.Add(kTypeCallCondition, k, 1);
    nodes.Add(kTypeInteger, 0, 2);
    nodes.Add(kTypeEmpty, 0, 1);
    PlantScript(kNodes, nodes);
    // A filler that no case expects, so an expected 0 cannot be met by a word the handler left
    // unwritten.
    PlantU32(kTruthWord, 0xEEEEEEEE);
    // The handler starts at the selector node and must return the node after it, 8 bytes on.
    EXPECT_EQ(vc::CondStateFlag(kOwner, kNodes + 8, kTruthWord), kNodes + 16);
    return ReadU32(kTruthWord);
  }
  static constexpr uint32_t kTruthWord = 0x82947000;
  uint32_t next_ = 0;
};

TEST_F(StateReaderTest, TheSelectorPicksTheBlock) {
  struct Case {
    uint32_t selector;
    bool snapshot, restore_pending;
    uint32_t block;  // 0 default, 1 current, 2 initial, 3 saved
  };
  // Selector 1 ignores a pending restore, and selector 2 ignores a snapshot.
  const Case cases[] = {
      {1, false, true, 1},  {1, true, true, 3},   {0xFFFFFFFF, true, true, 0},
      {0, false, false, 1}, {2, true, false, 1},  {0, false, true, 2},
      // A float 1.0 is its bit pattern, not 1.
      {0x3F800000, true, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.selector << " " << c.snapshot << c.restore_pending);
    PlantU8(kSnapshotByte, c.snapshot ? 1 : 0);
    PlantU8(kStateRecord + 117, c.restore_pending ? 2 : 0);
    // The cast keeps the selector's bits: 0xFFFFFFFF is passed as -1.
    EXPECT_EQ(CallFunction(384, kFloatFunc, {IntArg(static_cast<int32_t>(c.selector))}),
              AfterArgs(1));
    EXPECT_EQ(ValueType(), 8u);
    EXPECT_EQ(ValueFloat(0), 10.0f + static_cast<float>(c.block));
    CallFunction(381, kVectorFunc, {IntArg(static_cast<int32_t>(c.selector))});
    EXPECT_EQ(ValueType(), 21u);
    EXPECT_EQ(ValueFloat(0), static_cast<float>(c.block));
    EXPECT_EQ(ValueFloat(2), 2.0f);
  }
}

// Covers the ends of both runs. With no snapshot or pending restore, selector 0 reads current; 401
// reads 24 + 4 x 19 = 100.
TEST_F(StateReaderTest, VariablesByOwnIndex) {
  PlantVector(kCurrentBlock, 7, 8, 9);
  CallFunction(380, kVectorFunc, {IntArg(0)});
  EXPECT_EQ(ValueFloat(1), 8.0f);
  PlantFloat(kCurrentBlock + 24, 0.5f);
  PlantFloat(kCurrentBlock + 100, 1.5f);
  CallFunction(382, kFloatFunc, {IntArg(0)});
  EXPECT_EQ(ValueFloat(0), 0.5f);
  CallFunction(401, kFloatFunc, {IntArg(0)});
  EXPECT_EQ(ValueFloat(0), 1.5f);
}

TEST_F(StateReaderTest, LinkedObjectAndViewSlot) {
  const uint32_t handle = 0x82958000;
  PlantU32(handle, 2);
  PlantU32(handle + 4, 0x82958100);
  struct Case {
    uint32_t reference, kind;
    uint32_t object;
  };
  // The reference at +104 points to a handle whose first word must be 2 for its second word to
  // count as the object. Another kind or a null reference yields 0.
  for (const Case& c : {Case{handle, 2, 0x82958100}, Case{handle, 3, 0}, Case{0, 2, 0}}) {
    PlantU32(handle, c.kind);
    PlantU32(kCurrentBlock + 104, c.reference);
    const uint32_t address = PlantFunction(450, vc::FuncGetStateLinkedObject);
    CallFunction(450, address, {IntArg(0)});
    EXPECT_EQ(ValueWord(0), c.object);
    EXPECT_EQ(ValueType(), 11u);
  }
  PlantU32(kInitialBlock + 116, 2);
  // Set after the linked-object cases, which need the current block; from here selector 5 reads
  // the initial block.
  PlantU8(kStateRecord + 117, 2);
  const uint32_t address = PlantFunction(451, vc::FuncGetStateViewSlot);
  CallFunction(451, address, {IntArg(5)});
  EXPECT_EQ(ValueWord(0), 2u);
  EXPECT_EQ(ValueType(), 6u);
}

TEST_F(StateReaderTest, FlagAndValueConditions) {
  struct Case {
    uint32_t k;
    uint16_t word_a, word_b;
    uint32_t truth;
  };
  // 155 to 162 test bits 0 to 7 of the word at +114, and 163 to 170 the same bits at +112: 166
  // tests 0x0008. 171 tests 0x2000 and 172 tests 0x1000, the reverse of the order of procedures
  // 621 and 622. Rows expecting 0 set the other bits of the tested word, so a mask that is too
  // wide fails.
  const Case cases[] = {
      {155, 0, 0x0001, 0x0001}, {162, 0, 0x0080, 0x0080}, {162, 0xFFFF, 0xFF7F, 0},
      {163, 0x0001, 0, 0x0001}, {170, 0x0080, 0, 0x0080}, {166, 0xFFF7, 0xFFFF, 0},
      {171, 0, 0x2000, 0x2000}, {172, 0, 0x1000, 0x1000}, {173, 0, 0x4000, 0x4000},
      {173, 0xFFFF, 0xBFFF, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    PlantU16(kCurrentBlock + 112, c.word_a);
    PlantU16(kCurrentBlock + 114, c.word_b);
    // The interpreter takes any non-zero truth word as true.
    EXPECT_EQ(Condition(c.k, {0}), c.truth != 0 ? 1u : 0u);
    // The handler leaves the masked value itself.
    EXPECT_EQ(DirectCondition(c.k), c.truth);
  }
  PlantU8(kCurrentBlock + 121, 3);
  // The bound flag comes back as the stored byte, not reduced to 1.
  EXPECT_EQ(DirectCondition(153), 3u);
  PlantU32(kCurrentBlock + 116, 2);
  // 154 compares the view slot with a second operand, so it needs the two-operand call.
  EXPECT_EQ(Condition(154, {0, 2}), 1u);
  EXPECT_EQ(Condition(154, {0, 1}), 0u);
  EXPECT_TRUE(errors().empty());
}

TEST_F(StateReaderTest, AConditionIndexOutsideTheFamilyIsReported) {
  // The handler entered under an index past its run (the image's table names it there).
  PlantCondition(174, vc::CondStateFlag);
  PlantU8(kCurrentBlock + 114, 0xFF);
  Condition(174, {0});
  // Exactly one error is expected, with code 43.
  EXPECT_EQ(errors(), std::vector<uint16_t>{43});
}

TEST_F(StateReaderTest, ATargetWithoutAStateRecordReadsNothing) {
  PlantU32(kObject + 16, 0);
  CallFunction(384, kFloatFunc, {IntArg(0)});
  EXPECT_EQ(ValueFloat(0), 0.0f);
  CallFunction(380, kVectorFunc, {IntArg(0)});
  EXPECT_EQ(ValueWord(2), 0u);
  EXPECT_EQ(Condition(155, {0}), 0u);
  // The answer is false even though the operand is 0: a missing record does not count as view slot
  // 0.
  EXPECT_EQ(Condition(154, {0, 0}), 0u);
}

}  // namespace
}  // namespace tavo::test::script
