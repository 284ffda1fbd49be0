// Counted loops: begin-loop (procedure 89), end-loop (90) and exit-loops calls
// in statement lists run through the image's tables, and the loop stack guarded
// against hostile scripts.
//   Loop depth 0x82B3CAAC; stack 0x82C7F8C0: loop nodes, +224 body starts, +448
//   remaining counts, 56 entries each; the first byte past the stack is
//   0x82C7FB60. The skip cache is the 16-bit at +4 of the begin-loop call node.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script/interpreter/interpreter_api.h"
#include "script_interpreter_fixture.h"

namespace {

namespace interpreter = tavo::script::interpreter;
using tavo::test::ScriptNodes;
using tavo::test::script::kNodes;
using tavo::test::script::kNodesB;
using tavo::test::script::kOwner;
using tavo::test::script::kProcedureTable;
using tavo::test::script::kTypeCallProcedure;
using tavo::test::script::kTypeEnd;
using tavo::test::script::kTypeInteger;
using tavo::test::script::kValue;
using tavo::test::script::ScriptInterpreterTest;

constexpr uint32_t kLoopDepth = 0x82B3CAAC;
constexpr uint32_t kLoopNodes = 0x82C7F8C0;
constexpr uint32_t kBodyStarts = 0x82C7F9A0;
constexpr uint32_t kRemaining = 0x82C7FA80;
constexpr uint32_t kPastTheStack = 0x82C7FB60;

constexpr uint32_t kBeginLoop = 0x822410F0;
constexpr uint32_t kEndLoop = 0x82241180;
constexpr uint32_t kExitLoops = 0x822411D8;
constexpr uint32_t kSkipLoopBody = 0x82241060;

constexpr uint32_t kBegin = 89;
constexpr uint32_t kEnd = 90;
constexpr uint32_t kExit = 91;  // the table decides which index reaches the exit procedure
constexpr uint32_t kCount = 7;  // a procedure that counts its runs
constexpr uint32_t kMark = 8;   // a procedure that records the loop depth and remaining count

constexpr uint16_t kErrorLoopStackFull = 90;
constexpr uint16_t kErrorLoopOutsideScript = 91;
constexpr uint16_t kErrorRunTooLong = 74;

// A statement list under construction: statements at depth 0, arguments at
// depth 1.
class LoopScript {
 public:
  LoopScript& Begin(int32_t count) {
    nodes_.Add(kTypeCallProcedure, kBegin, 0);
    nodes_.Add(kTypeInteger, static_cast<uint32_t>(count), 1);
    return *this;
  }
  LoopScript& End() {
    nodes_.Add(kTypeCallProcedure, kEnd, 0);
    return *this;
  }
  LoopScript& Exit(int32_t levels) {
    nodes_.Add(kTypeCallProcedure, kExit, 0);
    nodes_.Add(kTypeInteger, static_cast<uint32_t>(levels), 1);
    return *this;
  }
  LoopScript& Count() {
    nodes_.Add(kTypeCallProcedure, kCount, 0);
    return *this;
  }
  LoopScript& Mark() {
    nodes_.Add(kTypeCallProcedure, kMark, 0);
    return *this;
  }
  LoopScript& Finish() {
    nodes_.Add(kTypeEnd, 0, 0);
    return *this;
  }
  // The index of the next node.
  size_t here() const { return nodes_.size(); }
  const ScriptNodes& nodes() const { return nodes_; }

 private:
  ScriptNodes nodes_;
};

class CountedLoopTest : public ScriptInterpreterTest {
 protected:
  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    PlantSlot(kProcedureTable, 8, kBegin, kBeginLoop);
    PlantSlot(kProcedureTable, 8, kEnd, kEndLoop);
    PlantSlot(kProcedureTable, 8, kExit, kExitLoops);
    PlantProcedure(kCount, [this](uint32_t, uint32_t first, uint32_t) {
      ++runs_;
      return first;
    });
    PlantProcedure(kMark, [this](uint32_t, uint32_t first, uint32_t) {
      const uint32_t depth = ReadU32(kLoopDepth);
      marks_.push_back({depth, depth == 0 ? 0 : ReadU32(kRemaining + 4 * (depth - 1))});
      return first;
    });
    PlantU32(kLoopDepth, 0);
    PlantU32(kPastTheStack, 0xA5A5A5A5);
  }

  // Runs the list at base; answers the node it stopped at.
  uint32_t Run(uint32_t base, const LoopScript& script) {
    PlantScript(base, script.nodes());
    return interpreter::kRunStatementList(kOwner, base, kValue);
  }
  static constexpr uint32_t At(uint32_t base, size_t index) { return ScriptNodes::At(base, index); }

  int runs_ = 0;
  std::vector<std::vector<uint32_t>> marks_;
};

TEST_F(CountedLoopTest, ACountOfThreeRunsTheBodyThreeTimes) {
  LoopScript s;
  s.Begin(3).Mark().End().Count().Finish();
  Run(kNodes, s);
  // Depth 1 while the body runs; the remaining count goes 3, 2, 1; the loop
  // then closes.
  EXPECT_EQ(marks_, (std::vector<std::vector<uint32_t>>{{1, 3}, {1, 2}, {1, 1}}));
  EXPECT_EQ(runs_, 1);
  EXPECT_EQ(ReadU32(kLoopDepth), 0u);
  EXPECT_EQ(ReadU32(kLoopNodes), kNodes);
  EXPECT_EQ(ReadU32(kBodyStarts), At(kNodes, 2));
  EXPECT_TRUE(errors().empty());
}

TEST_F(CountedLoopTest, CountsBelowOneRunTheBodyOnceOrNever) {
  struct Case {
    int32_t count;
    int runs;
  };
  for (const Case c : {Case{0, 0}, Case{-2, 1}, Case{1, 1}}) {
    runs_ = 0;
    LoopScript s;
    s.Begin(c.count).Count().End().Finish();
    Run(kNodes, s);
    EXPECT_EQ(runs_, c.runs) << c.count;
    EXPECT_EQ(ReadU32(kLoopDepth), 0u) << c.count;
  }
}

TEST_F(CountedLoopTest, NestedLoopsMultiply) {
  LoopScript s;
  s.Begin(2).Begin(3).Count().End().End().Finish();
  Run(kNodes, s);
  EXPECT_EQ(runs_, 6);
  EXPECT_EQ(ReadU32(kLoopDepth), 0u);
}

TEST_F(CountedLoopTest, ACountOfZeroSkipsPastNestedLoopsAndCachesTheDistance) {
  LoopScript s;
  s.Begin(0).Count().Begin(2).Count().End().Count().End().Mark().Finish();
  // Nodes: 0 begin, 1 count arg, 2 count, 3 begin, 4 arg, 5 count, 6 end, 7
  // count, 8 end, 9 mark.
  EXPECT_EQ(Run(kNodes, s), At(kNodes, 10));
  EXPECT_EQ(runs_, 0);
  EXPECT_EQ(marks_, (std::vector<std::vector<uint32_t>>{{0, 0}}));
  EXPECT_EQ(ReadU16(kNodes + 4), 9u);
  // A second run takes the cached distance: the inner end-loop call made a
  // plain statement would change a scan's answer, not the cache's.
  PlantU32(At(kNodes, 8), kCount);
  runs_ = 0;
  marks_.clear();
  EXPECT_EQ(interpreter::kRunStatementList(kOwner, kNodes, kValue), At(kNodes, 10));
  EXPECT_EQ(runs_, 0);
  EXPECT_EQ(marks_.size(), 1u);
}

TEST_F(CountedLoopTest, ExitLoopsLeavesTheInnermostOrEveryLoop) {
  struct Case {
    int32_t levels;
    uint32_t depth_after;
    int runs_after;  // counts run after the exit: after the inner end (1 each
                     // outer pass) or none
  };
  for (const Case c : {Case{0, 0, 2}, Case{5, 0, 0}, Case{-3, 0, 2}}) {
    runs_ = 0;
    marks_.clear();
    PlantU32(kLoopDepth, 0);
    LoopScript s;
    s.Begin(2).Begin(3).Exit(c.levels).Count().End().Mark().Count().End().Finish();
    // Nodes: 0 begin, 1 arg, 2 begin, 3 arg, 4 exit, 5 arg, 6 count, 7 end, 8
    // mark, 9 count, 10 end, 11 end of list.
    PlantScript(kNodes, s.nodes());
    interpreter::kRunStatementList(kOwner, kNodes, kValue);
    EXPECT_EQ(runs_, c.runs_after) << c.levels;
    EXPECT_EQ(ReadU32(kLoopDepth), c.depth_after) << c.levels;
    if (c.levels <= 0) {  // a negative count leaves the innermost loop, as 0 does
      // After the inner end-loop call the outer loop is the open one.
      EXPECT_EQ(marks_, (std::vector<std::vector<uint32_t>>{{1, 2}, {1, 1}}));
    } else {
      EXPECT_TRUE(marks_.empty()) << c.levels;
    }
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(CountedLoopTest, EndAndExitWithNoOpenLoopContinueAfterThemselves) {
  LoopScript s;
  s.End().Exit(2).Count().Finish();
  Run(kNodes, s);
  EXPECT_EQ(runs_, 1);
  EXPECT_EQ(ReadU32(kLoopDepth), 0u);
}

TEST_F(CountedLoopTest, AMissingEndStopsTheSkipAtTheEndOfTheList) {
  LoopScript s;
  s.Begin(0).Count().Count().Finish();
  EXPECT_EQ(Run(kNodes, s), At(kNodes, 4));
  EXPECT_EQ(runs_, 0);
  EXPECT_EQ(ReadU16(kNodes + 4), 4u);
}

// ---- Hostile scripts
// -----------------------------------------------------------------------------

TEST_F(CountedLoopTest, ALoopItsListLeavesInsideTheBodyReopensItsOwnEntry) {
  // The list ends inside the body every time it runs (as rules run again every
  // frame).
  LoopScript s;
  s.Begin(5).Count().Finish();
  PlantScript(kNodes, s.nodes());
  for (int frame = 0; frame < 200; ++frame) {
    interpreter::kRunStatementList(kOwner, kNodes, kValue);
    ASSERT_EQ(ReadU32(kLoopDepth), 1u) << frame;
  }
  EXPECT_EQ(runs_, 200);
  EXPECT_EQ(ReadU32(kPastTheStack), 0xA5A5A5A5u);
  EXPECT_TRUE(errors().empty());
}

TEST_F(CountedLoopTest, MoreThanFiftySixOpenLoopsAreRefusedAndNothingPastTheStackIsWritten) {
  // Sixty nested loops of one pass each: the 57th is refused and its body
  // (loops 58 to 60 and the count) skipped; the ends after it close the 56 that
  // opened.
  LoopScript s;
  for (int i = 0; i < 60; ++i)
    s.Begin(1);
  s.Count();
  for (int i = 0; i < 60; ++i)
    s.End();
  s.Finish();
  Run(kNodes, s);
  EXPECT_EQ(ReadU32(kPastTheStack), 0xA5A5A5A5u);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{kErrorLoopStackFull}));
  EXPECT_EQ(runs_, 0);
  EXPECT_EQ(ReadU32(kLoopDepth), 0u);
  EXPECT_EQ(ReadU32(kLoopNodes + 4 * 55), ScriptNodes::At(kNodes, 2 * 55));
}

TEST_F(CountedLoopTest, AnEndLoopNeverJumpsIntoAnotherScriptsLoop) {
  // Array A opens a loop and leaves it open; array B's end-loop call meets it.
  LoopScript a;
  a.Begin(4).Count().Finish();
  Run(kNodes, a);
  ASSERT_EQ(ReadU32(kLoopDepth), 1u);
  runs_ = 0;
  LoopScript b;
  b.End().Mark().Finish();
  Run(kNodesB, b);
  EXPECT_EQ(runs_, 0);  // A's body did not run from B
  EXPECT_EQ(marks_, (std::vector<std::vector<uint32_t>>{{0, 0}}));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{kErrorLoopOutsideScript}));
}

TEST_F(CountedLoopTest, AnExitNeverSkipsFromAnotherScriptsLoopNode) {
  LoopScript a;
  a.Begin(4).Count().Finish();
  Run(kNodes, a);
  LoopScript b;
  b.Exit(0).Count().Finish();
  // The exit ends B's list: the loop it would leave is A's.
  EXPECT_EQ(Run(kNodesB, b), At(kNodesB, 3));
  EXPECT_EQ(ReadU32(kLoopDepth), 0u);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{kErrorLoopOutsideScript}));
}

TEST_F(CountedLoopTest, ASkipCacheLeavingTheArrayIsNotTrusted) {
  LoopScript s;
  s.Begin(0).Count().End().Mark().Finish();
  PlantScript(kNodes, s.nodes());
  PlantU16(kNodes + 4, 0x7000);  // far past the array's five nodes
  EXPECT_EQ(interpreter::kRunStatementList(kOwner, kNodes, kValue), At(kNodes, 5));
  EXPECT_EQ(runs_, 0);
  EXPECT_EQ(marks_.size(), 1u);
  EXPECT_EQ(ReadU16(kNodes + 4), 4u);
}

TEST_F(CountedLoopTest, ALoopThatWouldRunForeverEndsWithTheRunsWorkBound) {
  interpreter::SetMaxRunWork(1000);
  LoopScript s;
  s.Begin(0x7FFFFFFF).Count().End().Finish();
  Run(kNodes, s);
  interpreter::SetMaxRunWork(0);
  EXPECT_LT(runs_, 1000);
  EXPECT_GT(runs_, 100);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{kErrorRunTooLong}));
  EXPECT_EQ(ReadU32(kLoopDepth), 0u);  // the stopped run gives its loop back
}

// Forty nested loops that would run for ever, stopped by the work bound on each of sixty frames:
// each stopped run puts the depth back to what it was when the run began, so a three-pass loop
// of another list then opens at depth 1 and runs its three passes.
TEST_F(CountedLoopTest, RunsStoppedByTheWorkBoundLeaveNoLoopOpen) {
  LoopScript endless;
  for (int i = 0; i < 40; ++i)
    endless.Begin(0x7FFFFFFF);
  endless.Count();
  for (int i = 0; i < 40; ++i)
    endless.End();
  endless.Finish();
  PlantScript(kNodes, endless.nodes());
  interpreter::SetMaxRunWork(2000);
  for (int frame = 0; frame < 60; ++frame) {
    interpreter::kRunStatementList(kOwner, kNodes, kValue);
    ASSERT_EQ(ReadU32(kLoopDepth), 0u) << frame;
  }
  interpreter::SetMaxRunWork(0);
  EXPECT_EQ(errors(), std::vector<uint16_t>(60, kErrorRunTooLong));
  // A loop left open by a run that ended normally stays open: the stopped run restores that depth.
  PlantU32(kLoopDepth, 2);
  interpreter::SetMaxRunWork(2000);
  interpreter::kRunStatementList(kOwner, kNodes, kValue);
  interpreter::SetMaxRunWork(0);
  EXPECT_EQ(ReadU32(kLoopDepth), 2u);
  PlantU32(kLoopDepth, 0);

  LoopScript three;
  three.Begin(3).Mark().End().Finish();
  Run(kNodesB, three);
  EXPECT_EQ(marks_, (std::vector<std::vector<uint32_t>>{{1, 3}, {1, 2}, {1, 1}}));
  EXPECT_EQ(ReadU32(kLoopDepth), 0u);
  EXPECT_EQ(errors().size(), 61u);
}

TEST_F(CountedLoopTest, TheMostNegativeCountWrapsWhenTheEndLoopCountsDown) {
  // -2147483648 - 1 wraps to 2147483647, which is above 0: the body runs again, until the
  // run's work bound ends the list.
  interpreter::SetMaxRunWork(1000);
  LoopScript s;
  s.Begin(INT32_MIN).Mark().End().Finish();
  Run(kNodes, s);
  interpreter::SetMaxRunWork(0);
  ASSERT_GE(marks_.size(), 3u);
  EXPECT_EQ(marks_[0], (std::vector<uint32_t>{1, 0x80000000u}));
  EXPECT_EQ(marks_[1], (std::vector<uint32_t>{1, 0x7FFFFFFFu}));
  EXPECT_EQ(marks_[2], (std::vector<uint32_t>{1, 0x7FFFFFFEu}));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{kErrorRunTooLong}));
}

TEST_F(CountedLoopTest, TheBodySkipIsReachableByItsAddress) {
  LoopScript s;
  s.Begin(1).Begin(1).End().End().Count().Finish();
  PlantScript(kNodes, s.nodes());
  EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t)>(kSkipLoopBody, kNodes), At(kNodes, 6));
  EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t)>(kSkipLoopBody, At(kNodes, 2)), At(kNodes, 5));
}

}  // namespace
