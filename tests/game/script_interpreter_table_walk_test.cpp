// Every index of the built-in tables walked through the call nodes: an entry of a built-in the
// program has reaches its handler; an entry whose handler no function serves (a player's image
// holds such entries) is the script error of an index nobody serves, its arguments passed over,
// and never a call into nothing. The tables are planted as an image holds them: the handlers
// with a guest entry at their entry, every other entry at an address of its own that only slot
// binding gives a function.
#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/calls.h>

#include "script_builtins_table_rows.h"
#include "script_interpreter_fixture.h"
#include "script_interpreter_variables_fixture.h"

namespace tavo::test::script {
namespace {

constexpr uint32_t kUnboundBase = 0x82814000;  // no function lives here until a slot binds it
constexpr uint16_t kNotServed = 39;
constexpr uint16_t kConditionNotServed = 43;
constexpr uint16_t kBadNodeType = 70;

std::set<uint32_t> Range(uint32_t first, uint32_t last) {
  std::set<uint32_t> out;
  for (uint32_t i = first; i <= last; ++i) out.insert(i);
  return out;
}
std::set<uint32_t> Join(std::initializer_list<std::set<uint32_t>> parts) {
  std::set<uint32_t> out;
  for (const auto& part : parts) out.insert(part.begin(), part.end());
  return out;
}

// The procedure indices bound by table slot: the control-flow procedures (0 to 15, 34, 36), the
// node transform procedure (172, its entries 173 to 254 holding the same handler), the sound
// event procedures (235, 236), the state-variable, rig and instance procedures (571 to 592, 598
// to 616, 618, 619, 621 to 623) and the save-data procedure (715 to 733).
const std::set<uint32_t> kProcedureSlots =
    Join({Range(0, 15), {34, 36, 172, 235, 236}, Range(571, 592), Range(598, 616), {618, 619},
          Range(621, 623), Range(715, 733)});
// Entries an image fills with the handler of another entry's slot (entry, the bound entry).
struct SharedEntry {
  uint32_t first;
  uint32_t last;
  uint32_t bound;
};
constexpr SharedEntry kSharedProcedures[] = {{173, 254, 172}};
// The function indices bound by table slot (the view-motion, state-reader, sound and query
// functions).
const std::set<uint32_t> kFunctionSlots =
    Join({Range(380, 401), {404, 405, 411, 412}, Range(425, 434), {436}});
// The condition indices bound by table slot. Of the indices the descriptions give, 10 to 26, 61
// and 140 to 143 have no handler (the object-layer tests they answer with are described nowhere)
// and are refused here; 38 to 41 and 66, 67 reach their handlers, which serve 41 and 66.
const std::set<uint32_t> kConditionSlots =
    Join({Range(0, 9), Range(27, 32), Range(34, 48), Range(50, 58), Range(62, 85), {87},
          Range(89, 114), Range(118, 125), Range(127, 133), Range(145, 149), Range(151, 173),
          {175, 176}});

class TableWalkTest : public ScriptInterpreterTest {
 protected:
  // Plants every entry of the 8-byte table: the rows' handlers at their entries, the others at
  // addresses of their own; binds the registered slots. Answers the planted address of each.
  std::vector<uint32_t> PlantTable(uint32_t table, uint32_t count, BuiltinTable kind) {
    std::vector<uint32_t> planted(count);
    for (uint32_t i = 0; i < count; ++i) planted[i] = kUnboundBase + 4 * i;
    if (kind == kProc) {
      for (const SharedEntry& shared : kSharedProcedures)
        for (uint32_t i = shared.first; i <= shared.last; ++i) planted[i] = planted[shared.bound];
    }
    for (const BuiltinRow& row : kDescribedBuiltinRows)
      if (row.table == kind && row.index < count) planted[row.index] = row.handler;
    for (uint32_t i = 0; i < count; ++i) PlantSlot(table, 8, i, planted[i]);
    BindRegisteredSlots();
    return planted;
  }
  bool Served(uint32_t address) const {
    return vdk::ppc::TableFunction(base(), address) != nullptr;
  }
  // A call of the type and index with two integer arguments and a statement after them.
  void PlantCall(uint8_t type, uint32_t index) {
    ScriptNodes nodes;
    nodes.Add(type, index, 1);
    nodes.Add(kTypeInteger, 5, 2);
    nodes.Add(kTypeInteger, 6, 2);
    nodes.Add(kTypeEmpty, 0, 1);
    PlantScript(kNodes, nodes);
  }

  // Walks the table: the expected indices are served, every other is refused with the code, the
  // call passing over its two arguments and yielding (word 0, type).
  void Walk(uint8_t call_type, uint32_t table, uint32_t count, BuiltinTable kind,
            const std::set<uint32_t>& slots, uint16_t refusal, uint32_t word0, uint32_t type) {
    const std::vector<uint32_t> planted = PlantTable(table, count, kind);
    std::set<uint32_t> expected = slots;
    for (const BuiltinRow& row : kDescribedBuiltinRows)
      if (row.table == kind) expected.insert(row.index);
    if (kind == kProc) {
      for (const SharedEntry& shared : kSharedProcedures)
        for (uint32_t i = shared.first; i <= shared.last; ++i) expected.insert(i);
    }
    uint32_t refused = 0;
    for (uint32_t i = 0; i < count; ++i) {
      ASSERT_EQ(Served(planted[i]), expected.count(i) == 1) << "index " << i;
      if (expected.count(i) == 1) continue;
      const size_t before = errors().size();
      PlantCall(call_type, i);
      PlantValue(kValue, 0x99, 99);
      ASSERT_EQ(Evaluate(kNodes), kNodes + 24) << "index " << i;
      EXPECT_EQ(ValueWord(0), word0) << "index " << i;
      EXPECT_EQ(ValueType(), type) << "index " << i;
      ASSERT_EQ(errors().size(), before + 1) << "index " << i;
      EXPECT_EQ(errors().back(), refusal) << "index " << i;
      ++refused;
    }
    EXPECT_EQ(refused, count - expected.size());
  }
};

TEST_F(TableWalkTest, ProcedureTableServesItsHandlersAndRefusesTheRest) {
  Walk(kTypeCallProcedure, kProcedureTable, 879, kProc, kProcedureSlots, kNotServed, 0, 20);
}

TEST_F(TableWalkTest, FunctionTableServesItsHandlersAndRefusesTheRest) {
  Walk(kTypeCallFunction, kFunctionTable, 452, kFunc, kFunctionSlots, kNotServed, 0x99, 99);
}

TEST_F(TableWalkTest, ConditionTableServesItsHandlersAndRefusesTheRest) {
  Walk(kTypeCallCondition, kConditionTable, 178, kCond, kConditionSlots, kConditionNotServed, 0,
       6);
}

// The value tables hold no handler of the built-ins: an image's entries are refused.
TEST_F(TableWalkTest, ValueTableEntriesWithoutAFunctionAreRefused) {
  for (uint32_t i = 0; i < 37; ++i) PlantU32(kTableA + 4 * i, kUnboundBase + 4 * i);
  for (uint32_t i = 0; i < 29; ++i) PlantU32(kTableB + 4 * i, kUnboundBase + 0x100 + 4 * i);
  for (uint8_t type : {kTypeCallTableA, kTypeCallTableB}) {
    const uint32_t count = type == kTypeCallTableA ? 37 : 29;
    for (uint32_t i = 0; i < count; ++i) {
      PlantCall(type, i);
      PlantValue(kValue, 0x99, 99);
      ASSERT_EQ(Evaluate(kNodes), kNodes + 24) << int{type} << " " << i;
      EXPECT_EQ(ValueWord(0), 0x99u);
    }
  }
  EXPECT_EQ(errors(), std::vector<uint16_t>(37 + 29, kNotServed));
}

// The latent commands: start handlers 1, 2 and 5 to 12 and update handlers 1, 2 (the animation
// the command plays, watched to its end), 7 and 8 are bound by slot; a command one of whose handlers nobody serves is refused with status 0 and its arguments
// passed over, and keeps no suspension.
TEST_F(TableWalkTest, LatentCommandTableServesItsHandlersAndRefusesTheRest) {
  const std::set<uint32_t> starts = Join({{1, 2}, Range(5, 12)});
  const std::set<uint32_t> steps = {1, 2, 7, 8};
  for (uint32_t i = 0; i < 13; ++i) {
    PlantU32(kActionTable + 20 * i, kUnboundBase + 8 * i);
    PlantU32(kActionTable + 20 * i + 4, kUnboundBase + 8 * i + 4);
    PlantBytes(kActionTable + 20 * i + 8, std::vector<uint8_t>(12, 0));
  }
  BindRegisteredSlots();
  for (uint32_t i = 0; i < 13; ++i) {
    EXPECT_EQ(Served(kUnboundBase + 8 * i), starts.count(i) == 1) << i;
    EXPECT_EQ(Served(kUnboundBase + 8 * i + 4), steps.count(i) == 1) << i;
  }
  PlantInstance({kNodes}, 0);
  PlantU32(kCurrentInstanceWord, kInstance);
  // Commands without a start handler, and 5 and 6 (started) without an update handler.
  for (uint32_t i : {0u, 3u, 4u, 5u, 6u}) {
    const size_t before = errors().size();
    ScriptNodes nodes;
    nodes.Add(kTypeAction, i, 1);
    nodes.Add(kTypeInteger, 5, 2);
    nodes.Add(kTypeEmpty, 0, 1);
    PlantScript(kNodes, nodes);
    PlantValue(kValue, 0x99, 99);
    EXPECT_EQ(Evaluate(kNodes), kNodes + 16) << i;
    EXPECT_EQ(ValueWord(0), 0u) << i;
    EXPECT_EQ(ValueType(), 20u) << i;
    ASSERT_EQ(errors().size(), before + 1) << i;
    EXPECT_EQ(errors()[before], kNotServed) << i;
  }
  // None of them opened a suspension.
  for (uint32_t entry = 0; entry < 4; ++entry)
    EXPECT_EQ(ReadU8(kSuspensionEntries + 104 * entry + 100), 0u) << entry;  // in use
}

// A latent command already started whose update handler nobody serves ends (status 4) with the
// refusal, instead of calling into nothing frame after frame.
TEST_F(TableWalkTest, LatentUpdateWithoutAFunctionEndsTheCommand) {
  PlantU32(kActionTable + 20 * 3, kUnboundBase);
  PlantU32(kActionTable + 20 * 3 + 4, kUnboundBase + 4);
  EXPECT_EQ(interpreter::kStepAction(kOwner, 3), 4u);
  EXPECT_EQ(errors(), std::vector<uint16_t>{kNotServed});
}

// The action start entry called directly with a start handler nobody serves: the refusal,
// status 0 and the arguments passed over, and no update is asked for.
TEST_F(TableWalkTest, LatentStartWithoutAFunctionIsRefusedWhenCalledDirectly) {
  constexpr uint32_t kStartActionAt = 0x82264DE0;
  PlantU32(kActionTable + 20 * 3, kUnboundBase);
  PlantU32(kActionTable + 20 * 3 + 4, kUnboundBase + 4);
  PlantCall(kTypeAction, 3);
  PlantValue(kValue, 0x99, 99);
  EXPECT_EQ((vdk::guest::Call<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
                kStartActionAt, kOwner, kNodes + 8, 3, kValue)),
            kNodes + 24);
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(ValueType(), 20u);
  EXPECT_EQ(errors(), std::vector<uint16_t>{kNotServed});
}

// A node type whose handler entry names no function is the fault of a node type nobody handles.
TEST_F(TableWalkTest, NodeHandlerWithoutAFunctionIsABadNodeType) {
  PlantNodeHandler(kTypeEmptySecond, kUnboundBase + 0x400);
  ScriptNodes nodes;
  nodes.Add(kTypeEmptySecond, 0, 1);
  PlantScript(kNodes, nodes);
  EXPECT_EQ(Evaluate(kNodes), kNodes);
  EXPECT_EQ(errors(), std::vector<uint16_t>{kBadNodeType});
}

// A variable type whose read or write handler names no function is the fault of a variable
// nobody handles: nothing is read or written.
using VariableTypeWalkTest = ScriptVariablesTest;
TEST_F(VariableTypeWalkTest, VariableTypeHandlerWithoutAFunctionIsABadVariable) {
  PlantU32(kTypeTable + 12 * 5 + 4, kUnboundBase + 0x500);
  PlantU32(kTypeTable + 12 * 5 + 8, kUnboundBase + 0x504);
  Describe(0, 0x10, 5);
  PlantU32(kStorage + 0x10, 0x12345678);
  PlantValue(kValue, 0x99, 6);
  EXPECT_EQ(Load(0), 0u);
  EXPECT_EQ(Store(0), 0u);
  EXPECT_EQ(ReadU32(kStorage + 0x10), 0x12345678u);
  EXPECT_EQ(ValueWord(0), 0x99u);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{kBadVariable, kBadVariable}));
}

}  // namespace
}  // namespace tavo::test::script
