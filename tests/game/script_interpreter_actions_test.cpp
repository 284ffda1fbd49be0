// Multi-frame actions across frames, sub-script calls, the action argument binder and the action
// parameter slots, from assembled scripts run through the script instance.
#include <bit>
#include <cstdint>
#include <deque>
#include <vector>

#include <gtest/gtest.h>

#include "script/view_control/view_control_api.h"
#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

constexpr uint32_t kAction = 3;       // the action index the tests plant
constexpr uint32_t kStatement = 500;  // a procedure that records its call node

class ActionTest : public ScriptInterpreterTest {
 protected:
  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    PlantAction(
        kAction,
        [this](uint32_t owner, uint32_t first, uint32_t index, uint32_t result) {
          starts_.push_back({owner, first, index, result});
          return interpreter::kSkipCallArguments(first);
        },
        [this](uint32_t owner, uint32_t index) {
          steps_.push_back({owner, index});
          const uint32_t status = step_statuses_.empty() ? 0x04 : step_statuses_.front();
          if (!step_statuses_.empty()) step_statuses_.pop_front();
          return status;
        },
        "");
    PlantProcedure(kStatement, [this](uint32_t, uint32_t first, uint32_t) {
      statements_.push_back(first - 8);
      return first;
    });
  }
  static uint32_t At(size_t index) { return ScriptNodes::At(kNodes, index); }
  uint32_t RunInstance() { return interpreter::kRunScriptInstance(kOwner, kInstance); }
  uint8_t EntryInUse(uint32_t index) const {
    return ReadU8(kSuspensionEntries + 104 * index + 100);
  }
  uint32_t EntryNode(uint32_t index) const {
    return ReadU32(kSuspensionEntries + 104 * index + 96);
  }
  uint8_t EntryRule(uint32_t index) const { return ReadU8(kSuspensionEntries + 104 * index + 101); }

  std::vector<std::vector<uint32_t>> starts_;
  std::vector<std::vector<uint32_t>> steps_;
  std::deque<uint32_t> step_statuses_;
  std::vector<uint32_t> statements_;
};

// Rule 1: the action (two integer arguments), then a statement.
ScriptNodes ActionRule() {
  ScriptNodes nodes;
  nodes.Add(kTypeAction, kAction, 1);
  nodes.Add(kTypeInteger, 1, 2);
  nodes.Add(kTypeInteger, 2, 2);
  nodes.Add(kTypeCallProcedure, kStatement, 1);
  nodes.Add(kTypeEnd, 0, 0);
  return nodes;
}

TEST_F(ActionTest, ActionFinishedInItsFirstFrameClosesItsEntryAndTheListGoesOn) {
  PlantScript(kNodes, ActionRule());
  PlantInstance({At(0)}, 0);
  step_statuses_ = {0x04};
  EXPECT_EQ(RunInstance(), 1u);  // an action ran
  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_EQ(starts_[0][0], kOwner);
  EXPECT_EQ(starts_[0][1], At(1));
  EXPECT_EQ(starts_[0][2], kAction);
  EXPECT_EQ(steps_.size(), 1u);
  EXPECT_EQ(statements_, (std::vector<uint32_t>{At(3)}));
  EXPECT_EQ(EntryInUse(0), 0);
  EXPECT_EQ(ReadU8(kSuspensions + 5), 0);
}

TEST_F(ActionTest, ActionInProgressStopsTheRuleAndOnlyStepsInLaterFrames) {
  PlantScript(kNodes, ActionRule());
  PlantInstance({At(0)}, 0);
  step_statuses_ = {0x02, 0x02, 0x04};
  RunInstance();
  EXPECT_EQ(starts_.size(), 1u);
  EXPECT_EQ(steps_.size(), 1u);
  EXPECT_TRUE(statements_.empty());
  EXPECT_EQ(EntryInUse(0), 1);
  EXPECT_EQ(EntryNode(0), At(0));
  EXPECT_EQ(EntryRule(0), 1);
  EXPECT_EQ(ReadU16(At(0) + 4), 0);  // the span is computed when the action resumes
  RunInstance();                     // frame 2: resumes at the action, steps only
  EXPECT_EQ(starts_.size(), 1u);
  EXPECT_EQ(steps_.size(), 2u);
  EXPECT_EQ(ReadU16(At(0) + 4), 3);  // the action and its two arguments
  RunInstance();                     // frame 3: finished; the list goes on
  EXPECT_EQ(steps_.size(), 3u);
  EXPECT_EQ(statements_, (std::vector<uint32_t>{At(3)}));
  EXPECT_EQ(EntryInUse(0), 0);
}

// While rule 2's action is suspended, rule 1 starts an action of its own: rule 2's entry goes.
TEST_F(ActionTest, AnEarlierRulesActionReleasesTheEntriesOfLaterRules) {
  ScriptNodes nodes;
  nodes.Add(kTypeCallProcedure, kStatement, 1);  // rule 1, first frame: nothing
  nodes.Add(kTypeEnd, 0, 0);
  nodes.Add(kTypeAction, kAction, 1);  // rule 2
  nodes.Add(kTypeCallProcedure, kStatement, 1);
  nodes.Add(kTypeEnd, 0, 0);
  nodes.Add(kTypeAction, kAction, 1);  // rule 1, second frame
  nodes.Add(kTypeCallProcedure, kStatement, 1);
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  PlantInstance({At(0), At(2)}, 0);
  step_statuses_ = {0x02, 0x02};
  RunInstance();
  EXPECT_EQ(EntryInUse(0), 1);
  EXPECT_EQ(EntryRule(0), 2);
  PlantU32(kRules, At(5));  // rule 1 now starts with an action
  RunInstance();
  EXPECT_EQ(EntryInUse(0), 1);
  EXPECT_EQ(EntryRule(0), 1);  // rule 2's entry released, the free entry 0 taken by rule 1
  EXPECT_EQ(EntryNode(0), At(5));
  EXPECT_EQ(ReadU8(kSuspensions + 5), 1);
}

TEST_F(ActionTest, FullSuspensionTableIsScriptError24WithStatusZero) {
  PlantScript(kNodes, ActionRule());
  PlantInstance({At(0)}, 0, 0);  // capacity 0
  RunInstance();
  EXPECT_TRUE(starts_.empty());
  EXPECT_EQ(errors(), (std::vector<uint16_t>{24}));
  EXPECT_EQ(statements_, (std::vector<uint32_t>{At(3)}));  // status 0: the list goes on
}

// The sequence's entries released, every entry it freed takes a new action: the table is full
// only once each entry is open again.
TEST_F(ActionTest, EntriesTheSequenceReleasedTakeNewActions) {
  ScriptNodes nodes;
  for (int k = 0; k < 3; ++k) {
    nodes.Add(kTypeAction, kAction, 1);
    nodes.Add(kTypeInteger, 1, 2);
    nodes.Add(kTypeInteger, 2, 2);
  }
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  PlantInstance({}, 0);
  // Entry 0 the sequence's, entry 1 rule 2's; two in use.
  PlantU8(kSuspensionEntries + 100, 1);
  PlantU32(kSuspensionEntries + 96, 0x82900100);
  PlantU8(kSuspensionEntries + 104 + 100, 1);
  PlantU8(kSuspensionEntries + 104 + 101, 2);
  PlantU32(kSuspensionEntries + 104 + 96, 0x82900200);
  PlantU8(kSuspensions + 5, 2);
  interpreter::kReleaseRule0Suspensions(kInstance);
  PlantU32(kCurrentInstanceWord, kInstance);
  PlantU8(kCurrentRuleByte, 2);
  step_statuses_ = {0x02, 0x02, 0x02};
  for (const size_t node : {0u, 3u, 6u})
    Evaluate(At(node));
  EXPECT_TRUE(errors().empty());
  ASSERT_EQ(starts_.size(), 3u);
  EXPECT_EQ(ReadU8(kSuspensions + 5), 4);
  const uint32_t expected_nodes[] = {At(0), 0x82900200, At(3), At(6)};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(EntryInUse(i), 1) << i;
    EXPECT_EQ(EntryNode(i), expected_nodes[i]) << i;
  }
}

TEST_F(ActionTest, ActionIndexPastTheTableIsAScriptErrorAndPassesOverItsArguments) {
  ScriptNodes nodes = ActionRule();
  nodes[0].payload = 13;
  PlantScript(kNodes, nodes);
  PlantInstance({At(0)}, 0);
  RunInstance();
  EXPECT_TRUE(starts_.empty());
  EXPECT_TRUE(steps_.empty());
  EXPECT_EQ(errors(), (std::vector<uint16_t>{72}));
  EXPECT_EQ(statements_, (std::vector<uint32_t>{At(3)}));
}

// Evaluated outside a run (no current instance): the action has no entry to keep its place in;
// it is reported as a full table and the list goes on.
TEST_F(ActionTest, ActionOutsideARunIsReportedAndPassedOver) {
  PlantScript(kNodes, ActionRule());
  PlantU32(kCurrentInstanceWord, 0);
  EXPECT_EQ(interpreter::kRunStatementList(kOwner, kNodes, kValue), At(4));
  EXPECT_TRUE(starts_.empty());
  EXPECT_EQ(errors(), (std::vector<uint16_t>{24}));
  EXPECT_EQ(statements_, (std::vector<uint32_t>{At(3)}));
}

// ---- Sub-scripts

class SubScriptTest : public ActionTest {
 protected:
  static constexpr uint32_t kRef = kScratch + 0x200;
  static constexpr uint32_t kFirstCell = kScratch + 0x210;
  static constexpr uint32_t kPositionCell = kScratch + 0x214;

  // Rule 1: the sub-script call, then a statement; the sub-script at kNodesB.
  void Plant(const ScriptNodes& sub) {
    ScriptNodes nodes;
    nodes.Add(kTypeSubScript, kRef, 1);
    nodes.Add(kTypeCallProcedure, kStatement, 1);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    PlantScript(kNodesB, sub);
    PlantU32(kRef, kFirstCell);
    PlantU32(kRef + 4, kPositionCell);
    PlantU32(kFirstCell, kNodesB);
    PlantU32(kPositionCell, 0);
    PlantInstance({At(0)}, 0);
  }
  static uint32_t B(size_t index) { return ScriptNodes::At(kNodesB, index); }
};

TEST_F(SubScriptTest, SubScriptThatEndsYieldsStatusZeroToItsCaller) {
  ScriptNodes sub;
  sub.Add(kTypeCallProcedure, kStatement, 1);
  sub.Add(kTypeEnd, 0, 0);
  Plant(sub);
  RunInstance();
  EXPECT_EQ(statements_, (std::vector<uint32_t>{B(0), At(1)}));
  EXPECT_EQ(ReadU32(kPositionCell), kNodesB);  // back at its first node
  EXPECT_EQ(ReadU8(kSubScriptDepthByte), 0);
}

// Stopped at a multi-frame action: the rule's entry stays on the action node, and the rule
// resumes at the action itself next frame.
TEST_F(SubScriptTest, SubScriptStoppedAtAnActionResumesAtTheAction) {
  ScriptNodes sub;
  sub.Add(kTypeAction, kAction, 1);
  sub.Add(kTypeCallProcedure, kStatement, 1);
  sub.Add(kTypeEnd, 0, 0);
  Plant(sub);
  step_statuses_ = {0x02, 0x04};
  RunInstance();
  EXPECT_TRUE(statements_.empty());
  EXPECT_EQ(EntryInUse(0), 1);
  EXPECT_EQ(EntryNode(0), B(0));
  RunInstance();
  EXPECT_EQ(starts_.size(), 1u);
  EXPECT_EQ(steps_.size(), 2u);
  EXPECT_EQ(statements_, (std::vector<uint32_t>{B(1)}));
}

// A rule resumed at the call node (its entry names the call) keeps the sub-script's position;
// entered any other way, the sub-script starts at its first node.
TEST_F(SubScriptTest, SubScriptResumedAtItsCallKeepsItsPosition) {
  ScriptNodes sub;
  sub.Add(kTypeCallProcedure, kStatement, 1);
  sub.Add(kTypeCallProcedure, kStatement, 1);
  sub.Add(kTypeCallProcedure, kStatement, 1);
  sub.Add(kTypeEnd, 0, 0);
  Plant(sub);
  PlantU8(kSuspensionEntries + 100, 1);
  PlantU8(kSuspensionEntries + 101, 1);
  PlantU32(kSuspensionEntries + 96, At(0));
  PlantU8(kSuspensions + 5, 1);
  PlantU32(kPositionCell, B(1));
  RunInstance();
  EXPECT_EQ(statements_, (std::vector<uint32_t>{B(1), B(2), At(1)}));
  EXPECT_EQ(ReadU32(kPositionCell), kNodesB);  // it ended: back at its first node
  // Entered without an entry of its rule on the call: from the first node.
  PlantU8(kSuspensionEntries + 100, 0);
  PlantU8(kSuspensions + 5, 0);
  PlantU32(kPositionCell, B(2));
  statements_.clear();
  RunInstance();
  EXPECT_EQ(statements_, (std::vector<uint32_t>{B(0), B(1), B(2), At(1)}));
}

// The rule resumed at the call (its entry names the call) while the sub-script's position is an
// action in progress: the action finds its entry by the call node and only steps.
TEST_F(SubScriptTest, ActionInsideASubScriptFindsItsEntryByTheCallNode) {
  ScriptNodes sub;
  sub.Add(kTypeAction, kAction, 1);
  sub.Add(kTypeCallProcedure, kStatement, 1);
  sub.Add(kTypeEnd, 0, 0);
  Plant(sub);
  PlantU8(kSuspensionEntries + 100, 1);
  PlantU8(kSuspensionEntries + 101, 1);
  PlantU32(kSuspensionEntries + 96, At(0));
  PlantU8(kSuspensionEntries + 103, 0x20);  // saved with no status deferred
  PlantU8(kSuspensions + 5, 1);
  PlantU32(kPositionCell, B(0));
  step_statuses_ = {0x02};
  RunInstance();
  EXPECT_TRUE(starts_.empty());
  EXPECT_EQ(steps_.size(), 1u);
  EXPECT_TRUE(statements_.empty());
  EXPECT_EQ(EntryNode(0), At(0));
  EXPECT_EQ(ReadU8(kSuspensions + 5), 1);
}

// A sub-script statement that asks for a restart: the caller gets 0x08 (the rules start again)
// and the sub-script starts again at its first node.
TEST_F(SubScriptTest, SubScriptRestartPassesTheRestartToItsCaller) {
  std::deque<uint32_t> statuses = {0x08, 0};
  PlantProcedure(504, [&](uint32_t, uint32_t first, uint32_t) {
    statements_.push_back(first - 8);
    interpreter::kSetProcedureStatus(statuses.empty() ? 0 : statuses.front());
    if (!statuses.empty()) statuses.pop_front();
    return first;
  });
  ScriptNodes sub;
  sub.Add(kTypeCallProcedure, 504, 1);
  sub.Add(kTypeEnd, 0, 0);
  Plant(sub);
  RunInstance();
  EXPECT_EQ(statements_, (std::vector<uint32_t>{B(0), B(0), At(1)}));
  EXPECT_EQ(ReadU32(kPositionCell), kNodesB);
}

// A sub-script that calls itself: the nesting is bounded and reported, nothing overflows.
TEST_F(SubScriptTest, SelfCallingSubScriptIsBoundedAndReported) {
  ScriptNodes sub;
  sub.Add(kTypeSubScript, kRef, 1);
  sub.Add(kTypeEnd, 0, 0);
  Plant(sub);
  RunInstance();
  EXPECT_EQ(errors(), (std::vector<uint16_t>{75}));
  EXPECT_EQ(ReadU8(kSubScriptDepthByte), 0);
  EXPECT_EQ(statements_, (std::vector<uint32_t>{At(1)}));
}

// A reference naming unreadable memory, or cells that hold no node of a node array: a script
// error, nothing written, status 0.
TEST_F(SubScriptTest, HostileReferencesWriteNothing) {
  ScriptNodes sub;
  sub.Add(kTypeEnd, 0, 0);
  struct Case {
    uint32_t ref;
    uint32_t first_node;
    uint32_t position;
  };
  const Case cases[] = {
      {0x10000000, kNodesB, 0},     // the reference unreadable
      {kRef, 0x82600000, 0},        // the first node outside every node array
      {kRef, kNodesB, 0x82600000},  // the position cell holds something else
  };
  for (const Case& c : cases) {
    statements_.clear();
    Plant(sub);
    PlantU32(kNodes, c.ref);
    PlantU32(kFirstCell, c.first_node);
    PlantU32(kPositionCell, c.position);
    RunInstance();
    EXPECT_EQ(ReadU32(kPositionCell), c.position);
    EXPECT_EQ(statements_, (std::vector<uint32_t>{At(1)}));
  }
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76, 76, 76}));
}

// ---- The binder and the parameter slots

class BinderTest : public ActionTest {
 protected:
  void SetUp() override {
    ActionTest::SetUp();
    PlantInstance({}, 0);
    PlantU8(kSuspensions + 6, 1);  // the current entry: 1
  }
  uint32_t Slot(uint32_t k, uint32_t word = 0) const {
    return ReadU32(kSuspensionEntries + 104 + 12 * k + 4 * word);
  }
  void Signature(const char* text) { PlantString(kActionTable + 20 * kAction + 8, text); }
};

TEST_F(BinderTest, LettersConvertAndFillTheSlotsInOrder) {
  for (const char* signature : {"LXVA", "lxva"}) {
    Signature(signature);
    PlantBytes(kSuspensionEntries + 104, std::vector<uint8_t>(96, 0));  // slots of entry 1
    PlantU32(kScratch, 0x3F800000);
    PlantU32(kScratch + 4, 0x40000000);
    PlantU32(kScratch + 8, 0x40400000);
    ScriptNodes nodes;
    nodes.Add(kTypeAction, kAction, 1);
    nodes.AddFloat(kTypeFloat, 2.9f, 2);
    nodes.Add(kTypeInteger, 3, 2);
    nodes.Add(kTypeVectorConstant, kScratch, 2);
    nodes.Add(kTypeObject, 0x82950000, 2);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    EXPECT_EQ(interpreter::kBindActionArguments(kOwner, kNodes + 8), kNodes + 40) << signature;
    EXPECT_EQ(Slot(0), 2u);
    EXPECT_EQ(Slot(1), 0x40400000u);  // 3.0
    EXPECT_EQ(Slot(2, 0), 0x3F800000u);
    EXPECT_EQ(Slot(2, 1), 0x40000000u);
    EXPECT_EQ(Slot(2, 2), 0x40400000u);
    EXPECT_EQ(Slot(3), 0x82950000u);
  }
}

TEST_F(BinderTest, WholeNumbersSaturate) {
  Signature("LLLX");
  ScriptNodes nodes;
  nodes.Add(kTypeAction, kAction, 1);
  nodes.AddFloat(kTypeFloat, 3.0e10f, 2);
  nodes.AddFloat(kTypeFloat, -3.0e10f, 2);
  nodes.Add(kTypeFloat, 0x7FC00000, 2);  // NaN
  nodes.Add(kTypeInteger, static_cast<uint32_t>(-7), 2);
  PlantScript(kNodes, nodes);
  interpreter::kBindActionArguments(kOwner, kNodes + 8);
  EXPECT_EQ(Slot(0), 0x7FFFFFFFu);
  EXPECT_EQ(Slot(1), 0x80000000u);
  EXPECT_EQ(Slot(2), 0x80000000u);
  EXPECT_EQ(Slot(3), std::bit_cast<uint32_t>(-7.0f));
}

TEST_F(BinderTest, EmptySignatureEvaluatesNothingAndOtherLettersDropTheirValue) {
  Signature("");
  ScriptNodes nodes;
  nodes.Add(kTypeAction, kAction, 1);
  nodes.Add(kTypeInteger, 9, 2);
  nodes.Add(kTypeInteger, 8, 2);
  PlantScript(kNodes, nodes);
  EXPECT_EQ(interpreter::kBindActionArguments(kOwner, kNodes + 8), kNodes + 8);
  Signature("QL");
  EXPECT_EQ(interpreter::kBindActionArguments(kOwner, kNodes + 8), kNodes + 24);
  EXPECT_EQ(Slot(0), 0u);
  EXPECT_EQ(Slot(1), 8u);
}

// A signature of twelve letters: eight slots filled, the rest evaluated and dropped; the entry's
// node and bytes past the slots are untouched.
TEST_F(BinderTest, SignatureLongerThanTheSlotsFillsOnlyTheSlots) {
  PlantBytes(kActionTable + 20 * kAction + 8, std::vector<uint8_t>(12, 'A'));
  PlantU32(kActionTable + 20 * (kAction + 1), 0x5A5A5A5A);  // the next entry starts after 12
  ScriptNodes nodes;
  nodes.Add(kTypeAction, kAction, 1);
  for (uint32_t i = 0; i < 12; ++i)
    nodes.Add(kTypeInteger, 100 + i, 2);
  PlantScript(kNodes, nodes);
  PlantU32(kSuspensionEntries + 104 + 96, 0x11223344);
  EXPECT_EQ(interpreter::kBindActionArguments(kOwner, kNodes + 8), kNodes + 8 + 8 * 12);
  for (uint32_t k = 0; k < 8; ++k)
    EXPECT_EQ(Slot(k), 100 + k);
  EXPECT_EQ(ReadU32(kSuspensionEntries + 104 + 96), 0x11223344u);
}

TEST_F(BinderTest, ActionIndexPastTheTablePassesOverTheCall) {
  ScriptNodes nodes;
  nodes.Add(kTypeAction, 20, 1);
  nodes.Add(kTypeInteger, 1, 2);
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  EXPECT_EQ(interpreter::kBindActionArguments(kOwner, kNodes + 8), kNodes + 16);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{72}));
}

TEST_F(BinderTest, SlotsOfTheRunningInstanceAndTheCurrentEntry) {
  namespace vc = ::tavo::script::view_control;
  vc::kSetLatentSlotLong(2, kOwner, 0xCAFEF00D);
  EXPECT_EQ(Slot(2), 0xCAFEF00Du);
  EXPECT_EQ(vc::GetLatentSlotLong(2, kOwner), 0xCAFEF00Du);
  vc::kSetLatentSlotObject(256 + 3, kOwner, 0x82950000);  // only the low byte counts
  EXPECT_EQ(Slot(3), 0x82950000u);
  EXPECT_EQ(vc::GetLatentSlotObject(3, kOwner), 0x82950000u);
  vc::kSetLatentSlotFloat(4, kOwner, 1.5f);
  EXPECT_EQ(vc::GetLatentSlotLong(4, kOwner), 0x3FC00000u);
  EXPECT_EQ(vc::GetLatentSlotFloat(4, kOwner), 1.5f);
  PlantValue(kScratch, 1, 21, 2, 3);
  vc::kSetLatentSlotVector(5, kOwner, kScratch);
  EXPECT_EQ(Slot(5, 0), 1u);
  EXPECT_EQ(Slot(5, 2), 3u);
  EXPECT_EQ(vc::GetLatentSlotAddress(5, kOwner), kSuspensionEntries + 104 + 60);
  // The second instance runs: its table is used.
  constexpr uint32_t kSecond = 0x82951000;
  PlantU32(kSecond + 16, kSuspensions + 0x40);
  PlantU32(kSuspensions + 0x40, kSuspensionEntries + 0x400);
  PlantU8(kSuspensions + 0x44, 2);
  PlantU8(kSuspensions + 0x46, 0);
  PlantU32(kHolder + 4, kSecond);
  PlantU8(kHolder + 16, 1);
  vc::kSetLatentSlotLong(0, kOwner, 77);
  EXPECT_EQ(ReadU32(kSuspensionEntries + 0x400), 77u);
}

// Slots past the eight, or a current entry past the capacity: nothing written, 0 read.
TEST_F(BinderTest, SlotsOutsideTheEntryWriteNothing) {
  namespace vc = ::tavo::script::view_control;
  PlantU32(kSuspensionEntries + 104 + 96, 0x11223344);
  vc::kSetLatentSlotLong(8, kOwner, 1);
  vc::kSetLatentSlotLong(255, kOwner, 1);
  EXPECT_EQ(ReadU32(kSuspensionEntries + 104 + 96), 0x11223344u);
  EXPECT_EQ(vc::GetLatentSlotAddress(8, kOwner), 0u);
  PlantU8(kSuspensions + 6, 4);  // current entry = capacity
  PlantU32(kSuspensionEntries + 4 * 104, 0x55555555);
  vc::kSetLatentSlotLong(0, kOwner, 1);
  EXPECT_EQ(ReadU32(kSuspensionEntries + 4 * 104), 0x55555555u);
  EXPECT_EQ(vc::GetLatentSlotLong(0, kOwner), 0u);
}

}  // namespace
}  // namespace tavo::test::script
