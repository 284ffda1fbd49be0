// Statement lists, the deferred status, the rules, the sequence and the script run, from
// assembled scripts whose statements are calls of a recording procedure.
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

// The statement procedure's index: its one argument is the status it sets; with 0x100 added it
// defers the low byte instead (deferred byte and delay 1) and sets none. Each call's node and
// the current rule number are traced.
constexpr uint32_t kStatement = 500;

class ScriptRunTest : public ScriptInterpreterTest {
 protected:
  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    PlantProcedure(kStatement, [this](uint32_t owner, uint32_t first, uint32_t) {
      trace_.push_back({first - 8, ReadU8(kCurrentRuleByte)});
      const uint32_t next = interpreter::kEvaluateScriptNode(owner, first, kScratch);
      const uint32_t arg = ReadU32(kScratch);
      if ((arg & 0x100) != 0) {
        PlantU8(kDeferredStatusByte, static_cast<uint8_t>(arg));
        PlantU8(kDeferredDelayByte, 1);
      } else {
        interpreter::kSetProcedureStatus(arg);
      }
      return next;
    });
  }

  // A statement at depth: the call and its status argument; answers the call node's index.
  static size_t Statement(ScriptNodes& nodes, uint32_t status, uint8_t depth = 1) {
    const size_t at = nodes.Add(kTypeCallProcedure, kStatement, depth);
    nodes.Add(kTypeInteger, status, static_cast<uint8_t>(depth + 1));
    return at;
  }
  static uint32_t At(size_t index) { return ScriptNodes::At(kNodes, index); }

  uint32_t RunInstance() { return interpreter::kRunScriptInstance(kOwner, kInstance); }
  std::vector<uint32_t> TracedNodes() const {
    std::vector<uint32_t> nodes;
    for (const auto& [node, rule] : trace_)
      nodes.push_back(node);
    return nodes;
  }

  std::vector<std::pair<uint32_t, uint8_t>> trace_;
};

TEST_F(ScriptRunTest, StatementListRunsToItsEndNode) {
  ScriptNodes nodes;
  const size_t a = Statement(nodes, 0);
  const size_t b = Statement(nodes, 0);
  const size_t end = nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  PlantInstance({}, 0);
  PlantU32(kCurrentInstanceWord, kInstance);
  EXPECT_EQ(interpreter::kRunStatementList(kOwner, kNodes, kValue), At(end));
  EXPECT_EQ(ValueWord(0), 16u);
  EXPECT_EQ(ValueType(), 20u);
  EXPECT_EQ(TracedNodes(), (std::vector<uint32_t>{At(a), At(b)}));
}

// Each stopping status ends the list after its statement; the list answers the next node.
TEST_F(ScriptRunTest, StoppingStatusesEndTheList) {
  for (uint32_t status : {0x01u, 0x02u, 0x08u, 0x10u}) {
    trace_.clear();
    ScriptNodes nodes;
    const size_t a = Statement(nodes, status);
    const size_t b = Statement(nodes, 0);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    PlantInstance({}, 0);
    PlantU32(kCurrentInstanceWord, kInstance);
    EXPECT_EQ(interpreter::kRunStatementList(kOwner, kNodes, kValue), At(b)) << status;
    EXPECT_EQ(ValueWord(0), status);
    EXPECT_EQ(TracedNodes(), (std::vector<uint32_t>{At(a)}));
  }
}

// A list of smaller depth ends the list at its first node.
TEST_F(ScriptRunTest, ListEndsAtTheFirstNodeOfSmallerDepth) {
  ScriptNodes nodes;
  Statement(nodes, 0, 2);
  const size_t outer = Statement(nodes, 0, 1);
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  PlantInstance({}, 0);
  PlantU32(kCurrentInstanceWord, kInstance);
  // The statement at depth 1 is evaluated too: only an end node or a stopping status ends the
  // list (the depth ends argument lists and blocks in the skips).
  interpreter::kRunStatementList(kOwner, kNodes, kValue);
  EXPECT_EQ(TracedNodes().size(), 2u);
  EXPECT_EQ(TracedNodes()[1], At(outer));
}

TEST_F(ScriptRunTest, MergeDeferredStatus) {
  struct Case {
    uint8_t deferred;
    uint8_t delay;
    uint8_t status;
    uint8_t next_depth;  // the next node's depth; the statement's is 1
    uint8_t merged;
    uint8_t deferred_after;
    uint8_t delay_after;
  };
  const Case cases[] = {
      {0x20, 0, 0x13, 1, 0x13, 0x20, 0},  // nothing deferred
      {0x02, 1, 0x10, 1, 0x10, 0x02, 0},  // the delay is consumed first
      {0x02, 0, 0x13, 1, 0x12, 0x20, 1},  // merged: 0x01 and 0x02 of the statement dropped
      {0x01, 0, 0x04, 1, 0x04, 0x20, 1},  // an action finished with more at its level
      {0x01, 0, 0x04, 0, 0x05, 0x20, 1},  // ... and at the end of its level
      {0x08, 0, 0x13, 1, 0x18, 0x20, 1},  // the statement's 0x01 and 0x02 never merged
  };
  ScriptNodes nodes;
  nodes.Add(kTypeEmpty, 0, 1);
  nodes.Add(kTypeEmpty, 0, 0);
  PlantScript(kNodes, nodes);
  using Merge = uint32_t(uint32_t, uint32_t, uint8_t);
  for (const Case& c : cases) {
    PlantU8(kDeferredStatusByte, c.deferred);
    PlantU8(kDeferredDelayByte, c.delay);
    PlantValue(kValue, c.status, 20);
    const uint32_t next = c.next_depth == 1 ? kNodes : kNodes + 8;
    EXPECT_EQ(vdk::guest::Call<Merge>(0x82264FE8, kValue, next, 1), c.merged);
    EXPECT_EQ(ReadU8(kDeferredStatusByte), c.deferred_after);
    EXPECT_EQ(ReadU8(kDeferredDelayByte), c.delay_after);
  }
}

// A status deferred with a delay of 1 is merged after the statement that follows, not its own.
TEST_F(ScriptRunTest, DeferredStatusMergesAfterTheNextStatement) {
  ScriptNodes nodes;
  Statement(nodes, 0x102);  // defers 0x02
  const size_t b = Statement(nodes, 0);
  const size_t c = Statement(nodes, 0);
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  PlantInstance({}, 0);
  PlantU32(kCurrentInstanceWord, kInstance);
  EXPECT_EQ(interpreter::kRunStatementList(kOwner, kNodes, kValue), At(c));
  EXPECT_EQ(ValueWord(0), 0x02u);
  EXPECT_EQ(TracedNodes().size(), 2u);
  EXPECT_EQ(TracedNodes()[1], At(b));
}

TEST_F(ScriptRunTest, RulesAndSequenceInOneFrame) {
  ScriptNodes nodes;
  const size_t r1 = Statement(nodes, 0x10);  // rule 1 ends at once
  Statement(nodes, 0);                       // never reached
  nodes.Add(kTypeEnd, 0, 0);
  const size_t r2 = Statement(nodes, 0);
  nodes.Add(kTypeEnd, 0, 0);
  const size_t s1 = Statement(nodes, 0);
  const size_t s_end = nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  PlantInstance({At(r1), At(r2)}, At(s1));
  EXPECT_EQ(RunInstance(), 0u);
  EXPECT_EQ(trace_,
            (std::vector<std::pair<uint32_t, uint8_t>>{{At(r1), 1}, {At(r2), 2}, {At(s1), 0}}));
  // The sequence reached its end node and stored it; next frame it starts at its first node.
  EXPECT_EQ(ReadU32(kInstance + 4), At(s_end));
  trace_.clear();
  RunInstance();
  EXPECT_EQ(TracedNodes().back(), At(s1));
  EXPECT_EQ(ReadU8(kSequenceModeByte), 1);
  EXPECT_EQ(ReadU32(kCurrentInstanceWord), kInstance);
}

// A rule that answers 0x02 stops the rules; the sequence still runs; a sequence statement that
// answers 0x02 is met again next frame.
TEST_F(ScriptRunTest, StopStatusInRulesAndSequence) {
  // (A stopping statement is followed by another: one that ends its list yields 16.)
  ScriptNodes nodes;
  const size_t r1 = Statement(nodes, 0x02);
  Statement(nodes, 0);
  nodes.Add(kTypeEnd, 0, 0);
  const size_t r2 = Statement(nodes, 0);
  nodes.Add(kTypeEnd, 0, 0);
  const size_t s1 = Statement(nodes, 0);
  const size_t s2 = Statement(nodes, 0x02);
  Statement(nodes, 0);
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  PlantInstance({At(r1), At(r2)}, At(s1));
  RunInstance();
  EXPECT_EQ(TracedNodes(), (std::vector<uint32_t>{At(r1), At(s1), At(s2)}));
  EXPECT_EQ(ReadU32(kInstance + 4), At(s2));  // stored before s2, not advanced past it
  (void)r2;
  trace_.clear();
  RunInstance();
  EXPECT_EQ(TracedNodes(), (std::vector<uint32_t>{At(r1), At(s2)}));
}

// 0x08 from a rule restarts the rules from the first; 0x08 from the sequence runs the pass again.
TEST_F(ScriptRunTest, RestartStatuses) {
  int calls = 0;
  PlantProcedure(501, [&](uint32_t, uint32_t first, uint32_t) {
    trace_.push_back({first - 8, ReadU8(kCurrentRuleByte)});
    interpreter::kSetProcedureStatus(calls++ == 0 ? 0x08 : 0x10);
    return first;
  });
  ScriptNodes nodes;
  const size_t r1 = Statement(nodes, 0x10);
  nodes.Add(kTypeEnd, 0, 0);
  const size_t r2 = nodes.Add(kTypeCallProcedure, 501, 1);
  nodes.Add(kTypeEnd, 0, 0);
  const size_t s1 = Statement(nodes, 0x08);
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  PlantInstance({At(r1), At(r2)}, 0);
  PlantU8(kActionRanByte, 1);
  RunInstance();
  EXPECT_EQ(TracedNodes(), (std::vector<uint32_t>{At(r1), At(r2), At(r1), At(r2)}));
  // Now with a sequence that restarts once.
  trace_.clear();
  int sequence_calls = 0;
  PlantProcedure(502, [&](uint32_t, uint32_t first, uint32_t) {
    trace_.push_back({first - 8, 0});
    interpreter::kSetProcedureStatus(sequence_calls++ == 0 ? 0x08 : 0);
    return first;
  });
  ScriptNodes seq;
  seq.Add(kTypeCallProcedure, 502, 1);
  seq.Add(kTypeEnd, 0, 0);
  PlantScript(kNodesB, seq);
  PlantInstance({At(r1)}, kNodesB);
  RunInstance();
  EXPECT_EQ(TracedNodes(), (std::vector<uint32_t>{At(r1), kNodesB, At(r1), kNodesB}));
  (void)s1;
}

// A restart of the rules clears the action-ran flag: an action that ran before the restart does
// not keep the sequence from running when no action runs after it.
TEST_F(ScriptRunTest, RuleRestartClearsTheActionRanFlag) {
  int calls = 0;
  PlantProcedure(503, [&](uint32_t, uint32_t first, uint32_t) {
    trace_.push_back({first - 8, ReadU8(kCurrentRuleByte)});
    if (calls++ == 0) {
      PlantU8(kActionRanByte, 1);  // as an action earlier in the rule leaves it
      interpreter::kSetProcedureStatus(0x08);
    } else {
      interpreter::kSetProcedureStatus(0x10);
    }
    return first;
  });
  ScriptNodes nodes;
  const size_t r1 = nodes.Add(kTypeCallProcedure, 503, 1);
  nodes.Add(kTypeEnd, 0, 0);
  const size_t s1 = Statement(nodes, 0);
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  PlantInstance({At(r1)}, At(s1));
  EXPECT_EQ(RunInstance(), 0u);
  EXPECT_EQ(TracedNodes(), (std::vector<uint32_t>{At(r1), At(r1), At(s1)}));
}

TEST_F(ScriptRunTest, NoSequenceAndTooManyRules) {
  ScriptNodes nodes;
  const size_t r1 = Statement(nodes, 0);
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  PlantInstance({At(r1)}, 0);
  EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(0x822652E8, kOwner, kInstance), 16u);
  trace_.clear();
  RunInstance();
  EXPECT_EQ(TracedNodes(), (std::vector<uint32_t>{At(r1)}));
  trace_.clear();
  PlantU8(kState + 264, 129);  // more than 128 rules: none runs
  EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(0x822651D8, kOwner, kInstance), 0u);
  EXPECT_TRUE(trace_.empty());
}

// An instance whose state word is 0 (corrupt data, or a slot naming the wrong record): no rule
// runs and a sequence at its end-of-list node has no first node to go back to; nothing is read
// through the null state.
TEST_F(ScriptRunTest, AnInstanceWithoutAStateRunsNothing) {
  ScriptNodes nodes;
  const size_t r1 = Statement(nodes, 0);
  const size_t end = nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  PlantInstance({At(r1)}, At(r1));
  PlantU32(kInstance + 8, 0);
  EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(0x822651D8, kOwner, kInstance), 0u);
  EXPECT_TRUE(trace_.empty());
  PlantU32(kInstance + 4, At(end));  // the sequence at its end: it would start again
  EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(0x822652E8, kOwner, kInstance), 16u);
  EXPECT_EQ(RunInstance(), 0u);
  EXPECT_TRUE(trace_.empty());
  EXPECT_EQ(ReadU32(kInstance + 4), At(end));
}

// 0x01 stops the rules: the run answers through RunRules' 1; the entries of later rules go.
TEST_F(ScriptRunTest, StopRulesReleasesLaterRulesSuspensions) {
  ScriptNodes nodes;
  const size_t r1 = Statement(nodes, 0x01);
  nodes.Add(kTypeEnd, 0, 0);
  const size_t r2 = Statement(nodes, 0);
  nodes.Add(kTypeEnd, 0, 0);
  const size_t s1 = Statement(nodes, 0);
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  PlantInstance({At(r1), At(r2)}, At(s1));
  // An open entry of rule 3 (index 1) and one of the sequence (index 0).
  PlantU8(kSuspensionEntries + 100, 1);
  PlantU8(kSuspensionEntries + 101, 0);
  PlantU32(kSuspensionEntries + 96, At(s1));
  PlantU8(kSuspensionEntries + 104 + 100, 1);
  PlantU8(kSuspensionEntries + 104 + 101, 3);
  PlantU8(kSuspensions + 5, 2);
  EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(0x822651D8, kOwner, kInstance), 1u);
  EXPECT_EQ(ReadU8(kSuspensionEntries + 104 + 100), 0);  // rule 3's entry released
  EXPECT_EQ(ReadU8(kSuspensionEntries + 100), 1);        // the sequence's kept
  // The whole run takes the sequence's suspension over as its position and releases it.
  trace_.clear();
  RunInstance();
  EXPECT_EQ(TracedNodes(), (std::vector<uint32_t>{At(r1)}));
  EXPECT_EQ(ReadU32(kInstance + 4), At(s1));
  EXPECT_EQ(ReadU8(kSuspensionEntries + 100), 0);
}

// A rule that restarts on every pass: the run stops at its work bound with one script error,
// instead of looping for ever.
TEST_F(ScriptRunTest, EndlessRestartIsStoppedAndReported) {
  ScriptNodes nodes;
  const size_t r1 = Statement(nodes, 0x08);
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  PlantInstance({At(r1)}, 0);
  interpreter::SetMaxRunWork(3000);
  RunInstance();
  EXPECT_EQ(errors(), (std::vector<uint16_t>{74}));
  // Each pass evaluates the call and its argument and reads the list's first node.
  EXPECT_EQ(trace_.size(), 1000u);
  // The next run has its own bound.
  trace_.clear();
  PlantU32(kNodes + 8, 0);  // the rule now ends normally
  RunInstance();
  EXPECT_EQ(trace_.size(), 1u);
  EXPECT_EQ(errors().size(), 1u);
}

// Calls nested 400 deep whose handlers each walk the rest of a long array: the run's work bound
// stops the run, however much each level walks.
TEST_F(ScriptRunTest, NestedWalksAreBoundedByTheRunsWork) {
  int calls = 0;
  PlantFunction(7, [&](uint32_t owner, uint32_t first, uint32_t result) {
    ++calls;
    interpreter::kEvaluateScriptNode(owner, first, result);
    return interpreter::kSkipCallArguments(first);
  });
  ScriptNodes nodes;
  for (int i = 0; i < 400; ++i)
    nodes.Add(kTypeCallFunction, 7, static_cast<uint8_t>(1 + i % 200));
  for (int i = 0; i < 20000; ++i)
    nodes.Add(kTypeInteger, 0, 250);
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  PlantInstance({kNodes}, 0);
  interpreter::SetMaxRunWork(100000);
  RunInstance();
  EXPECT_EQ(errors(), (std::vector<uint16_t>{74}));
  EXPECT_EQ(calls, 400);  // the nesting is below its own bound: the walks were stopped
}

TEST_F(ScriptRunTest, EndlessSequenceRestartIsStoppedAndReported) {
  ScriptNodes nodes;
  const size_t s1 = Statement(nodes, 0x08);
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  PlantInstance({}, At(s1));
  RunInstance();
  EXPECT_EQ(errors(), (std::vector<uint16_t>{74}));
}

}  // namespace
}  // namespace tavo::test::script
