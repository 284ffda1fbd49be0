// Control-flow procedures through the image's procedure table: conditional blocks with else
// markers and pass gating, flag-switched blocks, while loops, nested statement blocks, and the
// bounds on loop frames and endless loops.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script/view_control/view_control_api.h"
#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

namespace vc = ::tavo::script::view_control;

constexpr uint32_t kIfHandler = 0x82809000;  // the word the planted slots hold
constexpr uint32_t kBlockAHandler = 0x82809010;
constexpr uint32_t kBlockBHandler = 0x82809020;
constexpr uint32_t kWhileHandler = 0x82809030;
constexpr uint32_t kEndWhileHandler = 0x82809040;
constexpr uint32_t kSkipBlockHandler = 0x82809050;
constexpr uint32_t kElse = 17;
constexpr uint32_t kWhile = 34;
constexpr uint32_t kEndWhile = 36;
constexpr uint32_t kStatement = 500;        // records its call node
constexpr uint32_t kCounterFunction = 400;  // yields counter_ > 0, counting down; counts calls
constexpr uint32_t kPassCounter = 0x828865F4;
constexpr uint32_t kLoopDepthWord = 0x82B3CB6C;
constexpr uint32_t kLoopFrames = 0x82C6C160;

class ControlFlowTest : public ScriptInterpreterTest {
 protected:
  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    for (uint32_t k = 0; k < 14; ++k)
      PlantSlot(kProcedureTable, 8, k, kIfHandler);
    PlantSlot(kProcedureTable, 8, 14, kBlockAHandler);
    PlantSlot(kProcedureTable, 8, 15, kBlockBHandler);
    PlantSlot(kProcedureTable, 8, kWhile, kWhileHandler);
    PlantSlot(kProcedureTable, 8, kEndWhile, kEndWhileHandler);
    BindRegisteredSlots();
    // The else marker's procedure passes over the else block.
    RegisterTyped<&vc::ProcSkipBlock>(kSkipBlockHandler);
    PlantSlot(kProcedureTable, 8, kElse, kSkipBlockHandler);
    PlantProcedure(kStatement, [this](uint32_t, uint32_t first, uint32_t) {
      statements_.push_back(first - 8);
      return first;
    });
    PlantFunction(kCounterFunction, [this](uint32_t, uint32_t first, uint32_t result) {
      ++condition_calls_;
      PlantValue(result, counter_ > 0 ? 1 : 0, 6);
      if (counter_ > 0) --counter_;
      return first;
    });
    PlantU8(kPassCounter, 0);
    PlantU32(kLoopDepthWord, 0);
    PlantInstance({}, 0);
    PlantU32(kCurrentInstanceWord, kInstance);
  }
  static uint32_t At(size_t index) { return ScriptNodes::At(kNodes, index); }
  uint32_t RunList() { return interpreter::kRunStatementList(kOwner, kNodes, kValue); }

  std::vector<uint32_t> statements_;
  int counter_ = 0;
  int condition_calls_ = 0;
};

// if (cond) a b else c d; e
struct IfScript {
  size_t a, b, marker, c, d, e;
};
IfScript PlantIf(ScriptNodes& nodes, uint32_t k, uint8_t cond_type, uint32_t cond_payload,
                 uint8_t else_depth = 1) {
  IfScript s{};
  nodes.Add(kTypeCallProcedure, k, 1);
  nodes.Add(cond_type, cond_payload, 2);
  nodes.Add(kTypeSkip, 0, 1);  // the node the taken branch passes over
  s.a = nodes.Add(kTypeCallProcedure, kStatement, 2);
  s.b = nodes.Add(kTypeCallProcedure, kStatement, 2);
  s.marker = nodes.Add(kTypeCallProcedure, kElse, else_depth);
  s.c = nodes.Add(kTypeCallProcedure, kStatement, 2);
  s.d = nodes.Add(kTypeCallProcedure, kStatement, 2);
  s.e = nodes.Add(kTypeCallProcedure, kStatement, 1);
  nodes.Add(kTypeEnd, 0, 0);
  return s;
}

TEST_F(ControlFlowTest, IfRunsItsBlockOrItsElseBlock) {
  struct Case {
    uint32_t k;
    uint32_t condition;
    bool then_branch;
  };
  const Case cases[] = {
      {0, 1, true}, {0, 0, false}, {0, 0xFFFFFFFF, true}, {1, 0, true}, {1, 5, false}};
  for (const Case& c : cases) {
    statements_.clear();
    ScriptNodes nodes;
    const IfScript s = PlantIf(nodes, c.k, kTypeInteger, c.condition);
    PlantScript(kNodes, nodes);
    RunList();
    const std::vector<uint32_t> expected = c.then_branch
                                               ? std::vector<uint32_t>{At(s.a), At(s.b), At(s.e)}
                                               : std::vector<uint32_t>{At(s.c), At(s.d), At(s.e)};
    EXPECT_EQ(statements_, expected) << c.k << " " << c.condition;
  }
}

TEST_F(ControlFlowTest, ElseMarkerAtAnotherDepthIsNotTaken) {
  ScriptNodes nodes;
  const IfScript s = PlantIf(nodes, 0, kTypeInteger, 0, 2);
  PlantScript(kNodes, nodes);
  PlantValue(kValue, 0x99, 99);
  // The skip from the block stops at the first node above the block's depth (e), so neither the
  // else marker nor the else statements run.
  RunList();
  EXPECT_EQ(statements_, (std::vector<uint32_t>{At(s.e)}));
}

// Gated forms: index 2 runs on passes whose counter is even, 3 on every fourth ...; 8 to 13 are
// the negated forms. A gated-off pass does not evaluate the condition.
TEST_F(ControlFlowTest, PassGatedIfSkipsWithoutEvaluatingTheCondition) {
  struct Case {
    uint32_t k;
    uint8_t pass;
    int counter;  // the condition yields 1 while it is above 0
    bool evaluated;
    bool then_branch;
  };
  const Case cases[] = {
      {2, 1, 1, false, false}, {2, 2, 1, true, true},    {3, 2, 1, false, false},
      {3, 4, 1, true, true},   {7, 32, 1, false, false}, {7, 64, 1, true, true},
      {8, 1, 0, false, false}, {8, 2, 0, true, true},    {13, 128, 1, true, false},
  };
  for (const Case& c : cases) {
    statements_.clear();
    condition_calls_ = 0;
    counter_ = c.counter;
    PlantU8(kPassCounter, c.pass);
    ScriptNodes nodes;
    const IfScript s = PlantIf(nodes, c.k, kTypeCallFunction, kCounterFunction);
    PlantScript(kNodes, nodes);
    RunList();
    EXPECT_EQ(condition_calls_, c.evaluated ? 1 : 0) << c.k << " " << int{c.pass};
    EXPECT_EQ(statements_.front(), c.then_branch ? At(s.a) : At(s.c)) << c.k << " " << int{c.pass};
  }
}

TEST_F(ControlFlowTest, FalseIfBeforeAnEndNodeReturnsThatEndNode) {
  ScriptNodes nodes;
  nodes.Add(kTypeCallProcedure, 0, 1);
  nodes.Add(kTypeInteger, 0, 2);
  const size_t end = nodes.Add(kTypeEnd, 0, 1);
  PlantScript(kNodes, nodes);
  EXPECT_EQ(RunList(), At(end));
  EXPECT_EQ(ValueWord(0), 16u);
}

// The block skip is cached in the node: the second skip does not walk (shown by a changed node
// that the walk would stop at).
TEST_F(ControlFlowTest, SecondSkipUsesTheCache) {
  ScriptNodes nodes;
  const IfScript s = PlantIf(nodes, 0, kTypeInteger, 0);
  PlantScript(kNodes, nodes);
  RunList();
  EXPECT_EQ(ReadU16(kNodes + 4), s.marker);  // cached in the own node: the distance to the marker
  PlantU8(At(s.b) + 6, 1);                   // a walk would now stop at b
  statements_.clear();
  RunList();
  EXPECT_EQ(statements_, (std::vector<uint32_t>{At(s.c), At(s.d), At(s.e)}));
}

TEST_F(ControlFlowTest, FlagSwitchedBlocks) {
  for (uint32_t k : {14u, 15u}) {
    for (uint8_t flag : {0, 1}) {
      statements_.clear();
      PlantU8(0x8283CD6C, k == 14 ? flag : 0);
      PlantU8(0x82B3CB68, k == 15 ? flag : 0);
      ScriptNodes nodes;
      nodes.Add(kTypeCallProcedure, k, 1);
      const size_t a = nodes.Add(kTypeCallProcedure, kStatement, 2);
      const size_t b = nodes.Add(kTypeCallProcedure, kStatement, 2);
      const size_t c = nodes.Add(kTypeCallProcedure, kStatement, 1);
      nodes.Add(kTypeEnd, 0, 0);
      PlantScript(kNodes, nodes);
      RunList();
      const std::vector<uint32_t> expected =
          flag != 0 ? std::vector<uint32_t>{At(c)} : std::vector<uint32_t>{At(a), At(b), At(c)};
      EXPECT_EQ(statements_, expected) << k << " " << int{flag};
    }
  }
}

// while (counter) body; endwhile; after
ScriptNodes WhileScript() {
  ScriptNodes nodes;
  nodes.Add(kTypeCallProcedure, kWhile, 1);
  nodes.Add(kTypeCallFunction, kCounterFunction, 2);
  nodes.Add(kTypeCallProcedure, kStatement, 1);
  nodes.Add(kTypeCallProcedure, kEndWhile, 1);
  nodes.Add(kTypeCallProcedure, kStatement, 1);
  nodes.Add(kTypeEnd, 0, 0);
  return nodes;
}

TEST_F(ControlFlowTest, WhileLoopRunsItsBodyWhileTheConditionHolds) {
  PlantScript(kNodes, WhileScript());
  counter_ = 3;
  RunList();
  EXPECT_EQ(statements_, (std::vector<uint32_t>{At(2), At(2), At(2), At(4)}));
  EXPECT_EQ(condition_calls_, 4);
  EXPECT_EQ(ReadU32(kLoopDepthWord), 0u);
  EXPECT_EQ(ReadU32(kLoopFrames + 0), At(2));  // body
  EXPECT_EQ(ReadU32(kLoopFrames + 4), At(0));  // while node
  EXPECT_EQ(ReadU32(kLoopFrames + 8), At(1));  // condition
}

TEST_F(ControlFlowTest, FalseWhilePushesNoFrameAndSkipsToAfterItsEnd) {
  PlantScript(kNodes, WhileScript());
  counter_ = 0;
  RunList();
  EXPECT_EQ(statements_, (std::vector<uint32_t>{At(4)}));
  EXPECT_EQ(ReadU32(kLoopDepthWord), 0u);
  EXPECT_EQ(ReadU16(kNodes + 4), 4);  // the skip to after the matching end, cached
}

TEST_F(ControlFlowTest, EndWhileWithNoOpenLoopContinues) {
  ScriptNodes nodes;
  nodes.Add(kTypeCallProcedure, kEndWhile, 1);
  nodes.Add(kTypeCallProcedure, kStatement, 1);
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  RunList();
  EXPECT_EQ(statements_, (std::vector<uint32_t>{At(1)}));
}

TEST_F(ControlFlowTest, SkipToMatchingEndWhilePassesOverNestedLoops) {
  ScriptNodes nodes;
  nodes.Add(kTypeCallProcedure, kWhile, 1);
  nodes.Add(kTypeInteger, 0, 2);
  nodes.Add(kTypeCallProcedure, kWhile, 1);
  nodes.Add(kTypeInteger, 0, 2);
  nodes.Add(kTypeCallProcedure, kEndWhile, 1);
  nodes.Add(kTypeInteger, kEndWhile, 1);  // not a procedure call: passed over
  nodes.Add(kTypeCallProcedure, kEndWhile, 1);
  const size_t after = nodes.Add(kTypeCallProcedure, kStatement, 1);
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  EXPECT_EQ(vc::SkipToMatchingEndWhile(kNodes), At(after));
  EXPECT_EQ(vc::SkipToMatchingEndWhile(At(2)), At(5));
}

// A procedure call is a node of any type the image's node-handler table serves with the procedure
// call node's handler (here types 0 and 4); a node of another type is passed over whatever its
// payload.
TEST_F(ControlFlowTest, LoopEndsAreCallsOfEveryTypeTheImageServesAsAProcedureCall) {
  PlantNodeHandler(0, 0x82264C98);
  ScriptNodes nodes;
  nodes.Add(kTypeCallProcedure, kWhile, 1);
  nodes.Add(kTypeInteger, 0, 2);
  nodes.Add(kTypeCallFunction, kEndWhile, 1);  // a function call: passed over
  nodes.Add(0, kEndWhile, 1);                  // the loop's end, a type-0 procedure call
  const size_t after = nodes.Add(kTypeCallProcedure, kStatement, 1);
  nodes.Add(kTypeCallProcedure, kEndWhile, 1);
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  EXPECT_EQ(vc::SkipToMatchingEndWhile(kNodes), At(after));
}

TEST_F(ControlFlowTest, NestedStatementBlocksRunAsALists) {
  ScriptNodes nodes;
  nodes.Add(kTypeCallProcedure, kStatement, 1);
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  for (uint32_t entry : {0x8227BFC0u, 0x8227C3A8u}) {
    statements_.clear();
    EXPECT_EQ(
        (vdk::guest::Call<uint32_t(uint32_t, uint32_t, uint32_t)>(entry, kOwner, kNodes, kValue)),
        kNodes + 8);
    EXPECT_EQ(ValueWord(0), 16u);
    EXPECT_EQ(statements_, (std::vector<uint32_t>{kNodes}));
  }
}

// ---- Hostile scripts

// Loops nested past the frame stack's room: the loop that would open frame 50 is a script
// error and is passed over; nothing is written past the stack.
TEST_F(ControlFlowTest, LoopFramesPastTheStackAreRefused) {
  PlantScript(kNodes, WhileScript());
  PlantU32(kLoopDepthWord, 50);
  PlantU32(kLoopFrames + 12 * 50, 0x5A5A5A5A);
  counter_ = 3;
  RunList();
  EXPECT_EQ(errors(), (std::vector<uint16_t>{73}));
  EXPECT_EQ(condition_calls_, 0);
  EXPECT_EQ(ReadU32(kLoopFrames + 12 * 50), 0x5A5A5A5Au);
  EXPECT_EQ(statements_, (std::vector<uint32_t>{At(4)}));
}

// A loop whose condition always holds: the run's work bound stops it with one error.
TEST_F(ControlFlowTest, EndlessWhileIsStoppedByTheRunsBound) {
  ScriptNodes nodes;
  nodes.Add(kTypeCallProcedure, kWhile, 1);
  nodes.Add(kTypeInteger, 1, 2);
  nodes.Add(kTypeEmpty, 0, 1);
  nodes.Add(kTypeCallProcedure, kEndWhile, 1);
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  RunList();
  EXPECT_EQ(errors(), (std::vector<uint16_t>{74}));
  EXPECT_EQ(ValueWord(0), 2u);  // the list stopped
}

// while (1) {} nested depth times.
ScriptNodes EndlessWhiles(int depth) {
  ScriptNodes nodes;
  for (int i = 0; i < depth; ++i) {
    nodes.Add(kTypeCallProcedure, kWhile, 1);
    nodes.Add(kTypeInteger, 1, 2);
  }
  nodes.Add(kTypeEmpty, 0, 1);
  for (int i = 0; i < depth; ++i)
    nodes.Add(kTypeCallProcedure, kEndWhile, 1);
  nodes.Add(kTypeEnd, 0, 0);
  return nodes;
}

// Sixty frames of an endless loop, each stopped by the run's work bound: every stopped run gives
// its loop frame back, so a three-pass loop of another list then runs its three passes.
TEST_F(ControlFlowTest, RunsStoppedByTheWorkBoundLeaveNoLoopFrameOpen) {
  PlantScript(kNodes, EndlessWhiles(1));
  interpreter::SetMaxRunWork(2000);
  for (int frame = 0; frame < 60; ++frame) {
    RunList();
    ASSERT_EQ(ReadU32(kLoopDepthWord), 0u) << frame;
  }
  interpreter::SetMaxRunWork(0);
  EXPECT_EQ(errors(), std::vector<uint16_t>(60, 74));

  PlantScript(kNodesB, WhileScript());
  counter_ = 3;
  interpreter::kRunStatementList(kOwner, kNodesB, kValue);
  const uint32_t body = ScriptNodes::At(kNodesB, 2);
  EXPECT_EQ(statements_,
            (std::vector<uint32_t>{body, body, body, ScriptNodes::At(kNodesB, 4)}));
  EXPECT_EQ(ReadU32(kLoopDepthWord), 0u);
  EXPECT_EQ(errors().size(), 60u);  // no error 73
}

// Forty nested endless loops in one frame: the stopped run puts the depth back to its value at
// the run's start (here a loop left open by an earlier list that stopped inside its body).
TEST_F(ControlFlowTest, NestedEndlessLoopsGiveTheirFramesBackWhenStopped) {
  PlantScript(kNodes, EndlessWhiles(40));
  PlantU32(kLoopDepthWord, 3);
  interpreter::SetMaxRunWork(20000);
  RunList();
  interpreter::SetMaxRunWork(0);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{74}));
  EXPECT_EQ(ReadU32(kLoopDepthWord), 3u);
}

// A skip cache planted by the script that points past its array is not trusted: the skip is
// walked again and the cache rewritten.
TEST_F(ControlFlowTest, PlantedSkipCachePastTheArrayIsWalkedAgain) {
  ScriptNodes nodes;
  const IfScript s = PlantIf(nodes, 0, kTypeInteger, 0);
  nodes[0].span = 0x4000;
  PlantScript(kNodes, nodes);
  RunList();
  EXPECT_EQ(statements_, (std::vector<uint32_t>{At(s.c), At(s.d), At(s.e)}));
  EXPECT_EQ(ReadU16(kNodes + 4), s.marker);
  EXPECT_TRUE(errors().empty());
}

// A while loop of which the compiled script lost its end: the skip stops at the array's end.
TEST_F(ControlFlowTest, WhileWithoutItsEndStopsAtTheArraysEnd) {
  ScriptNodes nodes;
  nodes.Add(kTypeCallProcedure, kWhile, 1);
  nodes.Add(kTypeInteger, 0, 2);
  nodes.Add(kTypeCallProcedure, kStatement, 1);
  PlantScript(kNodes, nodes);
  EXPECT_EQ(vc::SkipToMatchingEndWhile(kNodes), At(3));
  RunList();
  EXPECT_TRUE(statements_.empty());
}

}  // namespace
}  // namespace tavo::test::script
