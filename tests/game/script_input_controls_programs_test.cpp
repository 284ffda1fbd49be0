// Control programs: the evaluation protocol through the operator table, the structural operators
// and a missing operator, each as a planted program; and the bounds on programs from data (depth,
// operators run).
#include <ostream>
#include <string>
#include <vector>

#include "script_input_controls_fixture.h"

namespace tavo::script::input::controls_test {
namespace {

// Plants one program at a time and checks its result together with where it leaves the cursor.
// Nodes are 12 bytes long and lie in prefix order, an operator before its operands, so the cursor
// is the only link between them: an operator that takes operands has to leave it just past the
// last one it read. The fixture records the constant nodes evaluated, which shows which operands
// ran and in what order. Later tests replace table entries with doubles, raise the error for a
// missing operator, and drive programs to the limits of depth and operators run.
constexpr uint32_t kProgram = kPrograms + 0x100;
constexpr uint32_t kControl = ControlAt(0);
constexpr uint32_t kHeld = ControlAt(1);      // state 3
constexpr uint32_t kPressed = ControlAt(2);   // state 1
constexpr uint32_t kReleased = ControlAt(3);  // state -1
constexpr uint32_t kIdle = ControlAt(4);      // state 0
constexpr uint32_t kUp = ControlAt(5);        // state -5

// One planted program and what its evaluation must leave behind. Node indices count from 0 at the
// root operator, and data words count as nodes too: AllOf's first operand is node 2, after its
// count.
struct ProgramCase {
  const char* name;
  std::vector<NodeSpec> nodes;
  uint32_t result;
  uint32_t cursor_nodes;            // where the cursor ends, in nodes from the program's start
  std::vector<uint32_t> constants;  // the constant nodes evaluated, by index, in order
  friend std::ostream& operator<<(std::ostream& out, const ProgramCase& c) { return out << c.name; }
};

class ProgramTest : public ControlsTest, public ::testing::WithParamInterface<ProgramCase> {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // The table must cover all six controls, because a reference to a record past the count is
    // answered as no control.
    PlantControlTable(6);
    PlantControl(kHeld, 0, 3);
    PlantControl(kPressed, 0, 1);
    PlantControl(kReleased, 0, -1);
    PlantControl(kIdle, 0, 0);
    PlantControl(kUp, 0, -5);
  }
  void PlantNodes(const std::vector<NodeSpec>& nodes) {
    uint32_t at = kProgram;
    for (const NodeSpec& n : nodes)
      at = PlantProgram(at, {n});
  }
};

TEST_P(ProgramTest, EvaluatesWithTheCursorAfterItsOperands) {
  const ProgramCase& c = GetParam();
  PlantNodes(c.nodes);
  PlantControl(kControl, kProgram, -2);

  EXPECT_EQ(EvaluateControl(kControl), c.result);
  // The result alone would not show a wrong cursor. AndBothTrue must end at kProgram + 36, past
  // its three nodes, or an enclosing operator would read its next operand from the wrong place.
  EXPECT_EQ(Cursor(), kProgram + 12 * c.cursor_nodes);
  EXPECT_EQ(ReadU32(kCurrentControl), kControl);
  std::vector<uint32_t> expected;
  for (const uint32_t i : c.constants)
    expected.push_back(kProgram + 12 * i);
  EXPECT_EQ(constant_nodes_, expected) << "operands evaluated, in order";
}

// And and Or evaluate both operands even when the first decides, since skipping one would leave
// the cursor inside it; AllOf does stop early, leaving it at node 4 after a failure at node 3.
// Only 1 counts as true, so Or of 2 and 3 is 0, and Not looks at the low byte, so 0x100 counts as
// 0. A count of 0x80000000 would be negative if signed and AllOf would give 1 without reading an
// operand. False does not move the cursor, so And reads node 1 twice and never reaches the
// constant at node 2.
INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramTest,
    ::testing::Values(
        ProgramCase{"AndBothTrue", {Op(kAnd), Const(1), Const(1)}, 1, 3, {1, 2}},
        ProgramCase{
            "AndEvaluatesTheSecondAfterAFalseFirst", {Op(kAnd), Const(0), Const(1)}, 0, 3, {1, 2}},
        ProgramCase{"AndCountsOnlyOneAsTrue", {Op(kAnd), Const(2), Const(1)}, 0, 3, {1, 2}},
        ProgramCase{"OrEvaluatesBoth", {Op(kOr), Const(1), Const(0)}, 1, 3, {1, 2}},
        ProgramCase{"OrOfTwoAndThree", {Op(kOr), Const(2), Const(3)}, 0, 3, {1, 2}},
        ProgramCase{"NotOfZero", {Op(kNot), Const(0)}, 1, 2, {1}},
        ProgramCase{"NotOfTwoIsFalse", {Op(kNot), Const(2)}, 0, 2, {1}},
        ProgramCase{"NotOfALowByteZero", {Op(kNot), Const(0x100)}, 1, 2, {1}},
        ProgramCase{"AndOfNotAndLeafEndsPastTheLeaf",
                    {Op(kAnd), Op(kNot), Const(0), Const(1)},
                    1,
                    4,
                    {2, 3}},
        ProgramCase{"NestedOrInAnd",
                    {Op(kAnd), Op(kOr), Const(0), Const(1), Op(kNot), Const(1)},
                    0,
                    6,
                    {2, 3, 5}},
        ProgramCase{"JustPressedOfState1", {Op(kControlJustPressed), Word(kPressed)}, 1, 2, {}},
        ProgramCase{"JustPressedOfState3", {Op(kControlJustPressed), Word(kHeld)}, 0, 2, {}},
        ProgramCase{"DownOfState3", {Op(kControlDown), Word(kHeld)}, 1, 2, {}},
        ProgramCase{"DownOfState0", {Op(kControlDown), Word(kIdle)}, 0, 2, {}},
        ProgramCase{"DownOfNoControl", {Op(kControlDown), Word(0)}, 0, 2, {}},
        ProgramCase{
            "JustReleasedOfStateMinus1", {Op(kControlJustReleased), Word(kReleased)}, 1, 2, {}},
        ProgramCase{"JustReleasedOfStateMinus5", {Op(kControlJustReleased), Word(kUp)}, 0, 2, {}},
        ProgramCase{"UpOfNoControl", {Op(kControlUp), Word(0)}, 1, 2, {}},
        ProgramCase{"UpOfStateMinus5", {Op(kControlUp), Word(kUp)}, 1, 2, {}},
        ProgramCase{"UpOfState0", {Op(kControlUp), Word(kIdle)}, 0, 2, {}},
        ProgramCase{"AllOfNone", {Op(kAllOf), Word(0)}, 1, 2, {}},
        ProgramCase{
            "AllOfThreeTrue", {Op(kAllOf), Word(3), Const(1), Const(1), Const(1)}, 1, 5, {2, 3, 4}},
        ProgramCase{"AllOfStopsAfterTheFailingOne",
                    {Op(kAllOf), Word(3), Const(1), Const(0), Const(1)},
                    0,
                    4,
                    {2, 3}},
        ProgramCase{"AllOfCountIsUnsigned", {Op(kAllOf), Word(0x80000000u), Const(2)}, 0, 3, {2}},
        ProgramCase{"FalseLeavesTheCursor", {Op(kFalse)}, 0, 0, {}},
        ProgramCase{
            "AndOverFalseReadsTheFalseNodeAgain", {Op(kAnd), Op(kFalse), Const(1)}, 0, 1, {}}),
    [](const auto& test) { return std::string(test.param.name); });

// A reference counts only if it is the exact start of a record below the count. Others answer as
// address 0 does: not down, not just pressed, but up.
TEST_F(ControlsTest, AReferenceOutsideTheControlTableIsNoControl) {
  PlantControlTable(2);
  PlantControl(ControlAt(1), 0, 3);
  PlantControl(ControlAt(2), 0, 3);    // past the count
  PlantU32(ControlAt(1) + 4 + 16, 1);  // a state word 4 bytes into the record
  struct Reference {
    uint32_t address;
    uint32_t down;
    uint32_t up;
  };
  for (const Reference& r : {Reference{ControlAt(1), 1, 0}, Reference{ControlAt(2), 0, 1},
                             Reference{ControlAt(1) + 4, 0, 1}, Reference{kRecords - 28, 0, 1},
                             Reference{0x00001000, 0, 1}}) {
    PlantProgram(kProgram, {Op(kControlDown), Word(r.address)});
    EXPECT_EQ(EvaluateControlNode(kProgram), r.down) << std::hex << r.address;
    PlantProgram(kProgram, {Op(kControlUp), Word(r.address)});
    EXPECT_EQ(EvaluateControlNode(kProgram), r.up) << std::hex << r.address;
    PlantProgram(kProgram, {Op(kControlJustPressed), Word(r.address)});
    EXPECT_EQ(EvaluateControlNode(kProgram), 0u);
    // A rejected reference still uses up its word, so the cursor passes both nodes, 24 bytes,
    // whatever the answer was.
    EXPECT_EQ(Cursor(), kProgram + 24);
  }
}

// The result is the node's own address, so its low byte, and with it the truth a parent sees,
// depends on where the program lies.
TEST_F(ControlsTest, NothingAnswersItsNodeAndLeavesTheCursor) {
  PlantProgram(kProgram, {Op(kNothing)});
  PlantControl(kControl, kProgram, -2);
  EXPECT_EQ(EvaluateControl(kControl), kProgram);
  EXPECT_EQ(Cursor(), kProgram);
}

TEST_F(ControlsTest, AllOfStartsTheSequenceStepAtZero) {
  // A leftover step from an earlier sequence must not carry over. With a count of 0 no operand
  // runs, so the reset is AllOf's own doing.
  PlantU32(kSequenceStep, 7);
  PlantProgram(kProgram, {Op(kAllOf), Word(0)});
  PlantControl(kControl, kProgram, -2);
  EXPECT_EQ(EvaluateControl(kControl), 1u);
  EXPECT_EQ(ReadU32(kSequenceStep), 0u);
}

TEST_F(ControlsTest, AllOfReadsItsCountAgainBeforeEachOperand) {
  // The second operand lowers the count as the program runs: the loop sees it.
  PlantProgram(kProgram, {Op(kAllOf), Word(3), Const(1), Const(1), Const(1)});
  // The operator table holds 4-byte handler addresses indexed by the operator byte, so operator
  // 0x41 needs a function at some address and that address in entry 0x41.
  RegisterDouble<uint32_t(uint32_t)>(kHandlers + 4 * 0x41, [this](uint32_t node) {
    PlantU32(kProgram + 12, 2);
    // A handler has to move the cursor past its own node; otherwise AllOf would run this double
    // again as its second operand.
    PlantU32(kCursor, node + 12);
    return 1u;
  });
  PlantU32(kOpTable + 4 * 0x41, kHandlers + 4 * 0x41);
  // Byte 1 of a node is its operator. Node 2 now lowers the count from 3 to 2, node 3 runs as the
  // second operand, and the constant at node 4 is never read.
  PlantU8(kProgram + 24 + 1, 0x41);  // the first operand becomes the double
  PlantControl(kControl, kProgram, -2);
  EXPECT_EQ(EvaluateControl(kControl), 1u);
  EXPECT_EQ(Cursor(), kProgram + 12 * 4) << "two operands evaluated";
}

TEST_F(ControlsTest, AControlWithoutAProgramIsZeroWithTheDefaultValue) {
  PlantControl(kControl, 0, 4);
  PlantFloat(kControl + 20, 7.5f);
  // A recognisable old cursor shows that evaluation writes the cursor, to 0, even when there is no
  // program to run.
  PlantU32(kCursor, 0x12345678);
  EXPECT_EQ(EvaluateControl(kControl), 0u);
  EXPECT_EQ(ReadFloat(kControl + 20), 0.0f);
  EXPECT_EQ(ReadU32(kCurrentControl), kControl);
  EXPECT_EQ(Cursor(), 0u);
  EXPECT_EQ(ControlState(kControl), 4) << "evaluation leaves the state to the update";
}

TEST_F(ControlsTest, EvaluationStartsFromTheDefaultAnalogValue) {
  PlantFloat(kZero, -0.0f);  // the value is the image's
  PlantProgram(kProgram, {Const(1)});
  PlantControl(kControl, kProgram, -2);
  PlantFloat(kControl + 20, 3.0f);
  EXPECT_EQ(EvaluateControl(kControl), 1u);
  // Compared as bits, because -0.0f equals 0.0f as a float and a plain zero would pass unnoticed.
  EXPECT_EQ(ReadU32(kControl + 20), 0x80000000u);
}

// ---- A missing operator -------------------------------------------------------------------------

constexpr uint32_t kErrorTable = 0x82C8C760;
// Holds the address of the function to call on a fatal error; the test points it at a double that
// counts its calls.
constexpr uint32_t kErrorHook = 0x82B3CC20;
constexpr uint32_t kHookAddress = 0x821BE3B8;

// Error records are 8 bytes: the error at +0, the module at +2 and the context at +4. The table
// goes from (5, 3, 0), (6, 4, 7) to (6, 4, 7), (12, 9, 0).
TEST_F(ControlsTest, AMissingOperatorClearsContextZeroAndRaisesErrorTwelveFatally) {
  // Context 0 holds an earlier record and context 7 the one after it: the clear moves context 7
  // down, so the new record lands after it.
  PlantU16(kErrorTable + 0, 5);
  PlantU8(kErrorTable + 2, 3);
  PlantU32(kErrorTable + 4, 0);
  PlantU16(kErrorTable + 8, 6);
  PlantU8(kErrorTable + 10, 4);
  PlantU32(kErrorTable + 12, 7);
  int hook_calls = 0;
  RegisterRawDouble(kHookAddress, [&](vdk::PPCContext&, uint8_t*) { hook_calls += 1; });
  PlantU32(kErrorHook, kHookAddress);

  PlantProgram(kProgram, {Op(kMissing)});
  PlantControl(kControl, kProgram, -2);
  EXPECT_EQ(EvaluateControl(kControl), 0u);

  EXPECT_EQ(ReadU16(kErrorTable + 0), 6);
  EXPECT_EQ(ReadU32(kErrorTable + 4), 7u);
  EXPECT_EQ(ReadU16(kErrorTable + 8), 12) << "error 12";
  EXPECT_EQ(ReadU8(kErrorTable + 10), 9) << "the input module's number";
  EXPECT_EQ(ReadU32(kErrorTable + 12), 0u) << "context 0";
  EXPECT_EQ(hook_calls, 1) << "12 is below 14: fatal";
  // The trap is logged and evaluation still returns, so the caller gets 0 from the missing
  // operator.
  EXPECT_TRUE(log_.Contains("tw/td trap hit (type 22)"));
}

TEST_F(ControlsTest, AMissingOperandOperatorGivesZeroToItsParent) {
  PlantProgram(kProgram, {Op(kNot), Op(kMissing)});
  PlantControl(kControl, kProgram, -2);
  EXPECT_EQ(EvaluateControl(kControl), 1u) << "Not of the missing operator's 0";
  // No earlier records are planted here, so the error is the first in the table.
  EXPECT_EQ(ReadU16(kErrorTable), 12);
}

TEST_F(ControlsTest, EveryOperatorByteIndexesTheTable) {
  PlantProgram(kProgram, {Op(0xFF)});
  // Entry 0xFF lies at 4 * 255 = 0x3FC, the last of 256, so no operator byte falls outside the
  // table. The double answers node + 1 to show that its result comes back unchanged.
  RegisterDouble<uint32_t(uint32_t)>(kHandlers + 0x3FC, [](uint32_t node) { return node + 1; });
  PlantU32(kOpTable + 4 * 0xFF, kHandlers + 0x3FC);
  EXPECT_EQ(EvaluateControlNode(kProgram), kProgram + 1);
}

// ---- Bounds on programs from data ---------------------------------------------------------------

class ProgramBoundsTest : public ControlsTest {
 protected:
  // n Not operators nested around one constant; the constant's node.
  uint32_t PlantNotChain(uint32_t n, uint32_t constant) {
    uint32_t at = kProgram;
    for (uint32_t i = 0; i < n; ++i)
      at = PlantProgram(at, {Op(kNot)});
    PlantProgram(at, {Const(constant)});
    // The address after the constant is not kept, so this is still the constant's own node.
    return at;
  }
};

TEST_F(ProgramBoundsTest, AProgramNestedToTheBoundEvaluates) {
  // The constant is a level of its own: kMaxProgramDepth - 1 Nots and one constant make exactly
  // kMaxProgramDepth levels.
  const uint32_t leaf = PlantNotChain(kMaxProgramDepth - 1, 0);
  PlantControl(kControl, kProgram, -2);
  const uint64_t stopped = StoppedEvaluationCount();
  EXPECT_EQ(EvaluateControl(kControl), (kMaxProgramDepth - 1) % 2);  // 63 Nots of 0
  EXPECT_EQ(Cursor(), leaf + 12);
  EXPECT_EQ(StoppedEvaluationCount(), stopped);
}

TEST_F(ProgramBoundsTest, AProgramNestedPastTheBoundStopsWithZero) {
  PlantNotChain(kMaxProgramDepth, 1);
  PlantControl(kControl, kProgram, -2);
  const uint64_t stopped = StoppedEvaluationCount();
  EXPECT_EQ(EvaluateControl(kControl), 0u) << "every node gives 0 once stopped";
  EXPECT_TRUE(constant_nodes_.empty());
  // The count goes up once for the whole evaluation, not once for each node that gives 0 on the
  // way out.
  EXPECT_EQ(StoppedEvaluationCount(), stopped + 1);
}

TEST_F(ProgramBoundsTest, ADeepProgramFromDataEndsWithoutExhaustingTheStack) {
  // Each Not needs its operand's result before it can answer, so the nesting is 100001 levels deep
  // unless the depth bound cuts it off.
  PlantNotChain(100000, 1);
  PlantControl(kControl, kProgram, -2);
  EXPECT_EQ(EvaluateControl(kControl), 0u);
}

TEST_F(ProgramBoundsTest, TheNextEvaluationStartsAfresh) {
  PlantNotChain(kMaxProgramDepth, 1);
  PlantControl(kControl, kProgram, -2);
  EXPECT_EQ(EvaluateControl(kControl), 0u);

  // Far enough from the first program that both stay planted. A stop that outlasted its evaluation
  // would make this And give 0.
  const uint32_t other = kPrograms + 0x10000;
  PlantProgram(other, {Op(kAnd), Const(1), Const(1)});
  PlantControl(ControlAt(9), other, -2);
  EXPECT_EQ(EvaluateControl(ControlAt(9)), 1u);
}

TEST_F(ProgramBoundsTest, AnAllOfOverAnOperandThatNeverMovesTheCursorEnds) {
  // Nothing answers its node's address, whose low byte is 1 here: without a bound the loop would
  // run 2^32 - 1 times over the same node.
  constexpr uint32_t kAllOfNode = kPrograms + 0x2000 + 0x101 - 24;
  PlantProgram(kAllOfNode, {Op(kAllOf), Word(0xFFFFFFFFu), Op(kNothing)});
  PlantControl(kControl, kAllOfNode, -2);
  const uint64_t stopped = StoppedEvaluationCount();
  // The depth never grows here, so only the bound on operators run can end the loop.
  EXPECT_EQ(EvaluateControl(kControl), 0u);
  EXPECT_EQ(StoppedEvaluationCount(), stopped + 1);
}

TEST_F(ProgramBoundsTest, ALongFlatProgramRunsUpToTheOperatorBound) {
  // All of n constants: n + 1 operators.
  const uint32_t n = kMaxProgramNodes - 1;
  PlantProgram(kProgram, {Op(kAllOf), Word(n)});
  uint32_t at = kProgram + 24;
  for (uint32_t i = 0; i < n; ++i)
    at = PlantProgram(at, {Const(1)});
  PlantControl(kControl, kProgram, -2);
  EXPECT_EQ(EvaluateControl(kControl), 1u);

  // All the constants are 1, so the 0 can only come from the stop, not from a failed operand.
  PlantU32(kProgram + 12, n + 1);
  PlantProgram(at, {Const(1)});
  EXPECT_EQ(EvaluateControl(kControl), 0u) << "one operator more";
}

}  // namespace
}  // namespace tavo::script::input::controls_test
