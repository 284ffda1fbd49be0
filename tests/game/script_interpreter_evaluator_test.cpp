// The evaluator: dispatch through the node-handler table, the payload and value node handlers,
// the node walks, and the evaluator's refusal of malformed nodes.
#include <bit>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

using EvaluatorTest = ScriptInterpreterTest;

// Every payload handler: the payload as word 0, its value type, words 1 and 2 untouched, node + 8.
TEST_F(EvaluatorTest, PayloadNodesStoreThePayloadAndTheirValueType) {
  for (const PayloadType& entry : kPayloadTypes) {
    ScriptNodes nodes;
    nodes.Add(entry.type, 0xA1B2C3D4, 1);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    PlantValue(kValue, 0, 0, 0x11111111, 0x22222222);
    EXPECT_EQ(Evaluate(kNodes), kNodes + 8) << int{entry.type};
    EXPECT_EQ(ValueWord(0), 0xA1B2C3D4u) << int{entry.type};
    EXPECT_EQ(ValueType(), entry.value_type) << int{entry.type};
    EXPECT_EQ(ValueWord(1), 0x11111111u) << int{entry.type};
    EXPECT_EQ(ValueWord(2), 0x22222222u) << int{entry.type};
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(EvaluatorTest, FloatConstantKeepsTheBitsOfASignallingNaN) {
  ScriptNodes nodes;
  nodes.Add(kTypeFloat, 0x7F800001, 0);
  PlantScript(kNodes, nodes);
  Evaluate(kNodes);
  EXPECT_EQ(ValueWord(0), 0x7F800001u);
  EXPECT_EQ(ValueType(), 8u);
}

TEST_F(EvaluatorTest, VectorConstantCopiesThreeWords) {
  PlantU32(kScratch, 0x3F800000);
  PlantU32(kScratch + 4, 0x40000000);
  PlantU32(kScratch + 8, 0xC0400000);
  ScriptNodes nodes;
  nodes.Add(kTypeVectorConstant, kScratch, 0);
  PlantScript(kNodes, nodes);
  EXPECT_EQ(Evaluate(kNodes), kNodes + 8);
  EXPECT_EQ(ValueWord(0), 0x3F800000u);
  EXPECT_EQ(ValueWord(1), 0x40000000u);
  EXPECT_EQ(ValueWord(2), 0xC0400000u);
  EXPECT_EQ(ValueType(), 21u);
}

TEST_F(EvaluatorTest, VectorConstantAtAnUnreadableAddressIsAZeroVectorAndAScriptError) {
  ScriptNodes nodes;
  nodes.Add(kTypeVectorConstant, 0x10000000, 0);  // never committed
  PlantScript(kNodes, nodes);
  EXPECT_EQ(Evaluate(kNodes), kNodes + 8);
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(ValueWord(2), 0u);
  EXPECT_EQ(ValueType(), 21u);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76}));
}

// The statement nodes: end of list answers itself with status 16; the empty statements status 0;
// the skip nodes pass over and leave the value alone.
TEST_F(EvaluatorTest, StatementNodes) {
  struct Case {
    uint8_t type;
    uint32_t next_offset;
    uint32_t word0;
    uint32_t type_word;
  };
  const Case cases[] = {
      {kTypeEnd, 0, 16, 20},    {kTypeEmpty, 8, 0, 20},         {kTypeEmptySecond, 8, 0, 20},
      {kTypeSkip, 8, 0x55, 99}, {kTypeSkipSecond, 8, 0x55, 99},
  };
  for (const Case& c : cases) {
    ScriptNodes nodes;
    nodes.Add(c.type, 7, 1);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    PlantValue(kValue, 0x55, 99);
    EXPECT_EQ(Evaluate(kNodes), kNodes + c.next_offset) << int{c.type};
    EXPECT_EQ(ValueWord(0), c.word0) << int{c.type};
    EXPECT_EQ(ValueType(), c.type_word) << int{c.type};
  }
}

TEST_F(EvaluatorTest, BuildVectorConvertsIntegerComponentsToFloats) {
  ScriptNodes nodes;
  nodes.Add(kTypeBuildVector, 0, 1);
  nodes.Add(kTypeInteger, 1, 2);
  nodes.Add(kTypeFloat, 0x40000000, 2);  // 2.0
  nodes.Add(kTypeInteger, static_cast<uint32_t>(-3), 2);
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  EXPECT_EQ(Evaluate(kNodes), kNodes + 32);
  EXPECT_EQ(ValueWord(0), 0x3F800000u);  // 1.0
  EXPECT_EQ(ValueWord(1), 0x40000000u);  // 2.0
  EXPECT_EQ(ValueWord(2), 0xC0400000u);  // -3.0
  EXPECT_EQ(ValueType(), 21u);
}

TEST_F(EvaluatorTest, OwnFieldNodeReadsThroughTheFieldReadAndReportsAFailure) {
  std::vector<std::vector<uint32_t>> calls;
  uint32_t answer = 1;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      0x8226D920, [&](uint32_t field, uint32_t owner, uint32_t value) {
        calls.push_back({field, owner, value});
        return answer;
      });
  ScriptNodes nodes;
  nodes.Add(kTypeField, 17, 0);
  nodes.Add(kTypeField, 18, 0);
  PlantScript(kNodes, nodes);
  EXPECT_EQ(Evaluate(kNodes), kNodes + 8);
  EXPECT_TRUE(errors().empty());
  answer = 0;
  EXPECT_EQ(Evaluate(kNodes + 8), kNodes + 16);
  EXPECT_EQ(calls,
            (std::vector<std::vector<uint32_t>>{{17, kOwner, kValue}, {18, kOwner, kValue}}));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{10}));
}

TEST_F(EvaluatorTest, OwnVariableNodeLoadsTheLowByteFromTheOwnersHolder) {
  std::vector<std::vector<uint32_t>> calls;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x822682C8, [&](uint32_t number, uint32_t element, uint32_t holder, uint32_t value) {
        calls.push_back({number, element, holder, value});
        return 1u;
      });
  ScriptNodes nodes;
  nodes.Add(kTypeVariable, 0x1234, 0);
  PlantScript(kNodes, nodes);
  EXPECT_EQ(Evaluate(kNodes), kNodes + 8);
  EXPECT_EQ(calls, (std::vector<std::vector<uint32_t>>{{0x34, 0, kHolder, kValue}}));
}

// Malformed nodes: a type the table does not serve, an empty entry, a node outside every node
// array or off a node boundary. Each is a script error; the value is status 16 and the node
// itself is answered, so the list it is in ends there.
TEST_F(EvaluatorTest, MalformedNodesAreScriptErrorsThatEndTheirList) {
  ScriptNodes nodes;
  nodes.Add(44, 0, 0);
  nodes.Add(255, 0, 0);
  nodes.Add(kTypeUnplanted, 0, 0);
  nodes.Add(kTypeOperator, 0, 0);  // empty in the fixture's table
  PlantScript(kNodes, nodes);
  struct Case {
    uint32_t node;
    uint16_t code;
  };
  const Case cases[] = {{kNodes, 70},      {kNodes + 8, 70}, {kNodes + 16, 70}, {kNodes + 24, 70},
                        {kNodes + 32, 71}, {kNodes + 4, 71}, {0x10000000, 71},  {kNodesB, 71}};
  for (const Case& c : cases) {
    PlantValue(kValue, 0x99, 6);
    EXPECT_EQ(Evaluate(c.node), c.node);
    EXPECT_EQ(ValueWord(0), 16u);
    EXPECT_EQ(ValueType(), 20u);
  }
  std::vector<uint16_t> expected;
  for (const Case& c : cases)
    expected.push_back(c.code);
  EXPECT_EQ(errors(), expected);
}

TEST_F(EvaluatorTest, SecondEvaluationEntryDispatchesTheSameWay) {
  ScriptNodes nodes;
  nodes.Add(kTypeInteger, 42, 0);
  PlantScript(kNodes, nodes);
  EXPECT_EQ(interpreter::kEvaluateFirstOperand(kOwner, kNodes, kValue), kNodes + 8);
  EXPECT_EQ(ValueWord(0), 42u);
  EXPECT_EQ(ValueType(), 6u);
}

// Expressions nested past 512 evaluations (each call's first argument is the next call): the
// evaluation past the bound is a script error and yields status 16; nothing overflows.
TEST_F(EvaluatorTest, NestingPastTheBoundIsAScriptError) {
  int calls = 0;
  PlantFunction(9, [&](uint32_t owner, uint32_t first, uint32_t result) {
    ++calls;
    return interpreter::kEvaluateScriptNode(owner, first, result);
  });
  ScriptNodes nodes;
  for (int i = 0; i < 600; ++i)
    nodes.Add(kTypeCallFunction, 9, static_cast<uint8_t>(1 + i % 250));
  nodes.Add(kTypeInteger, 1, 251);
  PlantScript(kNodes, nodes);
  Evaluate(kNodes);
  EXPECT_EQ(calls, 512);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{77}));
  EXPECT_EQ(ValueWord(0), 16u);
  EXPECT_EQ(ValueType(), 20u);
  // The bound is on nesting, not on evaluations: the next evaluation runs.
  calls = 0;
  EXPECT_EQ(Evaluate(ScriptNodes::At(kNodes, 590)), ScriptNodes::At(kNodes, 601));
  EXPECT_EQ(calls, 10);
}

// ---- Walks

class NodeWalkTest : public ScriptInterpreterTest {
 protected:
  // depths and types of a planted array at kNodes
  void Plant(const std::vector<std::pair<uint8_t, uint8_t>>& depth_type) {
    ScriptNodes nodes;
    for (const auto& [depth, type] : depth_type)
      nodes.Add(type, 0, depth);
    PlantScript(kNodes, nodes);
  }
  static uint32_t N(uint32_t index) { return kNodes + 8 * index; }
};

TEST_F(NodeWalkTest, SkipSubtree) {
  Plant({{1, 1}, {2, 1}, {3, 1}, {2, 1}, {1, 1}, {2, 1}, {3, kTypeEnd}, {1, 1}});
  EXPECT_EQ(interpreter::kSkipSubtree(N(0)), N(4));  // the whole subtree
  EXPECT_EQ(interpreter::kSkipSubtree(N(3)), N(4));  // a leaf: the next node of less depth
  EXPECT_EQ(interpreter::kSkipSubtree(N(2)), N(3));  // a leaf before a same-depth... smaller
  EXPECT_EQ(interpreter::kSkipSubtree(N(5)), N(6));  // a deeper end node inside stops it
}

TEST_F(NodeWalkTest, SkipToBlockEnd) {
  Plant({{2, 1}, {3, 1}, {2, 1}, {2, 1}, {1, 1}, {2, 1}, {2, kTypeEnd}});
  EXPECT_EQ(interpreter::kSkipToBlockEnd(N(0)), N(4));  // first node of smaller depth
  EXPECT_EQ(interpreter::kSkipToBlockEnd(N(3)), N(4));  // the last statement of its list
  EXPECT_EQ(interpreter::kSkipToBlockEnd(N(5)), N(6));  // the end-of-list node
}

TEST_F(NodeWalkTest, SkipCallArguments) {
  Plant({{1, kTypeCallProcedure}, {2, 1}, {3, 1}, {2, 1}, {1, 1}, {1, kTypeCallProcedure}, {1, 1}});
  EXPECT_EQ(interpreter::kSkipCallArguments(N(1)), N(4));
  EXPECT_EQ(interpreter::kSkipCallArguments(N(2)), N(3));  // arguments of the call at N(1)
  EXPECT_EQ(interpreter::kSkipCallArguments(N(6)), N(6));  // no arguments: at once
}

TEST_F(NodeWalkTest, IsNodeAtDepth) {
  Plant({{3, 1}});
  EXPECT_EQ(interpreter::kIsNodeAtDepth(N(0), 3), 1u);
  EXPECT_EQ(interpreter::kIsNodeAtDepth(N(0), 2), 0u);
}

// A list whose last node is not an end node: every walk stops at the array's end (read as an end
// node of depth 0) and never reads past it.
TEST_F(NodeWalkTest, WalksStopAtTheEndOfTheirArray) {
  Commit(0x40000000, 0x1000);
  ScriptNodes nodes;
  for (int i = 0; i < 511; ++i)
    nodes.Add(1, 0, static_cast<uint8_t>(i == 0 ? 1 : 5));
  const uint32_t last_page = 0x40000000 + 0x1000 - 8 * 511;
  PlantScript(last_page, nodes);  // ends exactly at uncommitted memory
  EXPECT_EQ(interpreter::kSkipSubtree(last_page), 0x40001000u);
  EXPECT_EQ(interpreter::kSkipToBlockEnd(last_page + 8), 0x40001000u);
  EXPECT_EQ(interpreter::kSkipCallArguments(last_page + 8), 0x40001000u);
  EXPECT_EQ(interpreter::kIsNodeAtDepth(0x40001000, 0), 1u);  // read as depth 0
}

}  // namespace
}  // namespace tavo::test::script
