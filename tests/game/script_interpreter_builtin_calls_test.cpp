// Built-in calls: the call nodes of the five tables, the procedure status, the pending target and
// its resolution, the tables' lookups, and indexes past the tables.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

class BuiltinCallTest : public ScriptInterpreterTest {
 protected:
  // A call node of the type with the index, two integer arguments, then a statement at the
  // call's depth.
  void PlantCall(uint8_t type, uint32_t index) {
    ScriptNodes nodes;
    nodes.Add(type, index, 1);
    nodes.Add(kTypeInteger, 5, 2);
    nodes.Add(kTypeInteger, 6, 2);
    nodes.Add(kTypeEmpty, 0, 1);
    PlantScript(kNodes, nodes);
  }
  // A handler double that evaluates both arguments and records what it saw.
  Handler3 Recording(uint32_t status_or_word) {
    return [this, status_or_word](uint32_t owner, uint32_t first, uint32_t third) {
      seen_.push_back({owner, first, third, ReadU32(first - 8)});
      uint32_t n = interpreter::kEvaluateScriptNode(owner, first, kScratch);
      n = interpreter::kEvaluateScriptNode(owner, n, kScratch);
      last_third_ = third;
      answer_ = status_or_word;
      return n;
    };
  }

  std::vector<std::vector<uint32_t>> seen_;
  uint32_t last_third_ = 0;
  uint32_t answer_ = 0;
};

// Procedure statuses as the call node yields them: bit 0x04 cleared, no status is 0.
TEST_F(BuiltinCallTest, ProcedureCallYieldsTheStatusWithoutBit4) {
  struct Case {
    bool sets;
    uint8_t status;
    uint32_t yielded;
  };
  const Case cases[] = {{false, 0, 0}, {true, 0x05, 0x01}, {true, 0x02, 0x02}, {true, 0xFF, 0xFB}};
  for (const Case& c : cases) {
    seen_.clear();
    PlantProcedure(300, [&, c](uint32_t owner, uint32_t first, uint32_t third) {
      seen_.push_back({owner, first, third, ReadU8(kProcedureStatusByte)});
      if (c.sets) interpreter::kSetProcedureStatus(c.status);
      return interpreter::kSkipCallArguments(first);
    });
    PlantCall(kTypeCallProcedure, 300);
    PlantU8(kProcedureStatusByte, 0x77);  // cleared before the call
    PlantValue(kValue, 0, 0, 0xAAAA, 0xBBBB);
    EXPECT_EQ(Evaluate(kNodes), kNodes + 24);
    EXPECT_EQ(ValueWord(0), c.yielded);
    EXPECT_EQ(ValueType(), 20u);
    EXPECT_EQ(ValueWord(1), 0xAAAAu);
    EXPECT_EQ(seen_, (std::vector<std::vector<uint32_t>>{{kOwner, kNodes + 8, kValue, 0}}));
  }
}

TEST_F(BuiltinCallTest, FunctionAndValueTableCallsPassTheResultAndAnswerTheHandlersNode) {
  PlantFunction(451, Recording(0));
  PlantTableA(36, Recording(0));
  PlantTableB(28, Recording(0));
  for (uint8_t type : {kTypeCallFunction, kTypeCallTableA, kTypeCallTableB}) {
    seen_.clear();
    const uint32_t index = type == kTypeCallFunction ? 451 : (type == kTypeCallTableA ? 36 : 28);
    PlantCall(type, index);
    EXPECT_EQ(Evaluate(kNodes), kNodes + 24) << int{type};
    EXPECT_EQ(seen_, (std::vector<std::vector<uint32_t>>{{kOwner, kNodes + 8, kValue, index}}));
  }
}

// The truth word starts at 0; any non-zero store is the integer 1.
TEST_F(BuiltinCallTest, ConditionCallYieldsOneOrZero) {
  for (uint32_t stored : {0u, 1u, 2u, 0x80000000u}) {
    PlantCondition(177, [&, stored](uint32_t, uint32_t first, uint32_t truth) {
      EXPECT_EQ(ReadU32(truth), 0u);
      PlantU32(truth, stored);
      return interpreter::kSkipCallArguments(first);
    });
    PlantCall(kTypeCallCondition, 177);
    EXPECT_EQ(Evaluate(kNodes), kNodes + 24);
    EXPECT_EQ(ValueWord(0), stored != 0 ? 1u : 0u);
    EXPECT_EQ(ValueType(), 6u);
  }
}

// An index past its table: a script error, the arguments passed over, no handler called.
TEST_F(BuiltinCallTest, IndexPastTheTableIsAScriptErrorAndPassesOverTheArguments) {
  struct Case {
    uint8_t type;
    uint32_t index;
    uint32_t word0;
    uint32_t type_word;
  };
  const Case cases[] = {
      {kTypeCallProcedure, 879, 0, 20},   {kTypeCallProcedure, 0xFFFFFFFF, 0, 20},
      {kTypeCallFunction, 452, 0x99, 99}, {kTypeCallTableA, 37, 0x99, 99},
      {kTypeCallTableB, 29, 0x99, 99},    {kTypeCallCondition, 178, 0, 6},
      {kTypeCallProcedure, 5, 0, 20},  // an empty entry (0) inside the table
  };
  for (const Case& c : cases) {
    PlantCall(c.type, c.index);
    PlantValue(kValue, 0x99, 99);
    EXPECT_EQ(Evaluate(kNodes), kNodes + 24) << int{c.type} << " " << c.index;
    EXPECT_EQ(ValueWord(0), c.word0);
    EXPECT_EQ(ValueType(), c.type_word);
  }
  EXPECT_EQ(errors(), std::vector<uint16_t>(std::size(cases), 72));
}

TEST_F(BuiltinCallTest, TableLookups) {
  PlantU32(kProcedureTable + 8 * 12, 0x82400000);
  PlantU8(kProcedureTable + 8 * 12 + 4, 3);
  PlantU32(kFunctionTable + 8 * 451, 0x82400010);
  PlantU8(kFunctionTable + 8 * 451 + 4, 1);
  EXPECT_EQ(interpreter::kGetProcedureHandler(12), 0x82400000u);
  EXPECT_EQ(interpreter::kGetProcedureFlags(12), 3u);
  EXPECT_EQ(interpreter::kGetFunctionHandler(451), 0x82400010u);
  EXPECT_EQ(interpreter::kGetFunctionFlags(451), 1u);
  EXPECT_EQ(interpreter::kGetProcedureHandler(879), 0u);  // past the table
  EXPECT_EQ(interpreter::kGetFunctionFlags(452), 0u);
}

TEST_F(BuiltinCallTest, ProcedureStatusByte) {
  EXPECT_EQ(interpreter::kSetProcedureStatus(0x1234), 0x34u);
  EXPECT_EQ(ReadU8(kProcedureStatusByte), 0x34);
  EXPECT_EQ(interpreter::kGetProcedureStatus(), 0x34u);
}

// Pending target: naming the owner leaves none; a built-in with flag 0 leaves it for the next one
// with a non-zero flag, which consumes it.
TEST_F(BuiltinCallTest, PendingTargetResolution) {
  constexpr uint32_t kTarget = kScratch + 0x100;
  constexpr uint32_t kOther = 0x82960000;
  interpreter::kSetPendingTarget(kOwner, kOwner);
  EXPECT_EQ(ReadU32(kPendingTargetWord), 0u);
  PlantU32(kTarget, kOwner);
  interpreter::kResolveBuiltinTarget(1, kOwner, kTarget);
  EXPECT_EQ(ReadU32(kTarget), kOwner);

  interpreter::kSetPendingTarget(kOwner, kOther);
  EXPECT_EQ(ReadU32(kPendingTargetWord), kOther);
  PlantU32(kTarget, kOwner);
  interpreter::kResolveBuiltinTarget(0, kOwner, kTarget);
  EXPECT_EQ(ReadU32(kTarget), kOwner);
  EXPECT_EQ(ReadU32(kPendingTargetWord), kOther);
  interpreter::kResolveBuiltinTarget(0x100, kOwner, kTarget);  // the flag's low byte is 0
  EXPECT_EQ(ReadU32(kPendingTargetWord), kOther);
  interpreter::kResolveBuiltinTarget(2, kOwner, kTarget);
  EXPECT_EQ(ReadU32(kTarget), kOther);
  EXPECT_EQ(ReadU32(kPendingTargetWord), 0u);

  PlantU32(kTarget, 0);
  interpreter::kResolveBuiltinTarget(0, 0x82970000, kTarget);  // none pending: the default
  EXPECT_EQ(ReadU32(kTarget), 0x82970000u);
}

TEST_F(BuiltinCallTest, TableCountsAndSmallAccessors) {
  using U = uint32_t();
  EXPECT_EQ(vdk::guest::Call<U>(0x82267860), 879u);
  EXPECT_EQ(vdk::guest::Call<U>(0x82267898), 452u);
  EXPECT_EQ(vdk::guest::Call<U>(0x822689D0), 4u);
  PlantBytes(kScratch, std::vector<uint8_t>{0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x00, 0x01, 0x02});
  for (uint32_t entry : {0x82268810u, 0x82266828u}) {
    EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t)>(entry, kScratch), 0xDEADBEEFu);
  }
  for (uint32_t entry : {0x82268818u, 0x82266830u}) {
    EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t)>(entry, kScratch), 258u);
  }
  for (uint32_t entry : {0x82266F30u, 0x82266F78u, 0x822647E8u}) {
    ctx().r3.u64 = 0x1234;
    vdk::guest::Call<void()>(entry);
    EXPECT_EQ(ctx().r3.u64, 0x1234u);
  }
}

}  // namespace
}  // namespace tavo::test::script
