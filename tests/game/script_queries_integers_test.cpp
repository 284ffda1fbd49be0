// The integer functions and the fixed answers: arithmetic by index (the unsigned divide by zero
// answering 0 with its trap logged), masks, the id list look-up over a bounded walk, the integer
// of a number with saturation, and the constants and fixed texts with their types.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script_queries_numbers_fixture.h"
#include "support/log_capture.h"

namespace tavo::test::script {
namespace {

// Handler addresses given to CallFunction. kIntegerArithmetic and kIntegerOrRandom each serve
// several functions and choose the operation by the index of the call.
constexpr uint32_t kIntegerArithmetic = 0x82256878;
constexpr uint32_t kBitwiseNot = 0x822569C8;
constexpr uint32_t kBitMask = 0x82255528;
constexpr uint32_t kFindListItemById = 0x822554A0;
constexpr uint32_t kIntegerOrRandom = 0x822575D0;

class IntegerFunctionTest : public NumberFunctionTest {
 protected:
  // Counts the captured lines that contain the trap text. A line adds at most one, so the result
  // is the number of traps as long as each is logged on its own line.
  int TrapLines(const LogCapture& log) const {
    int count = 0;
    for (const std::string& line : log.Lines())
      count += line.find("tw/td trap hit (type 0)") != std::string::npos;
    return count;
  }
};

TEST_F(IntegerFunctionTest, ArithmeticByIndexAnswersTypeSevenWords) {
  struct Case {
    uint32_t index;
    uint32_t a, b;
    uint32_t expected;
  };
  // The rows with 0xFFFFFFFF and 0x10000 pin unsigned 32-bit arithmetic: 0xFFFFFFFF / 2 is
  // 2147483647, where a signed divide would give 0; 0x10000 * 0x10001 keeps only its low word
  // 0x10000; and 0xFFFFFFFF + 2 wraps to 1. Indexes 366 and 376 lie outside the served range, yet
  // they still consume both arguments and answer 0. Index 375 has its own test because it takes
  // one argument.
  const std::vector<Case> cases = {
      {367, 0xF0F0, 0xFF00, 0x0FF0},
      {368, 0xF0F0, 0xFF00, 0xF000},
      {369, 0xF0F0, 0xFF00, 0xFFF0},
      {370, 7, 9, 0},
      {371, 7, 2, 3},
      {371, 0xFFFFFFFF, 2, 2147483647},
      {372, 0x10000, 0x10001, 0x10000},
      {373, 0xFFFFFFFF, 2, 1},
      {374, 1, 2, 0xFFFFFFFF},
      {366, 5, 6, 0},
      {376, 5, 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const LogCapture log;
    EXPECT_EQ(CallFunction(c.index, kIntegerArithmetic,
                           {IntArg(static_cast<int32_t>(c.a)), IntArg(static_cast<int32_t>(c.b))}),
              AfterArgs(2));
    EXPECT_EQ(ValueWord(0), c.expected);
    EXPECT_EQ(ValueType(), 7u);
    EXPECT_EQ(TrapLines(log), 0);
  }
}

TEST_F(IntegerFunctionTest, OperandsAreWordZeroUnconvertedEvenForAFloat) {
  // The float's bits are added as they stand: 1.0f is 0x3F800000, and adding 1 gives 0x3F800001. A
  // conversion to integer would answer 2.
  EXPECT_EQ(CallFunction(373, kIntegerArithmetic, {FloatArg(1.0f), IntArg(1)}), AfterArgs(2));
  EXPECT_EQ(ValueWord(0), 0x3F800001u);
}

TEST_F(IntegerFunctionTest, UnsignedDivideByZeroAnswersZeroLogsOneTypeZeroTrapAndGoesOn) {
  const LogCapture log;
  // A nonzero word of type 6 is planted first, so the 0 and the type 7 must come from the handler.
  PlantValue(kValue, 0x1234, 6);
  EXPECT_EQ(CallFunction(371, kIntegerArithmetic, {IntArg(5), IntArg(0)}), AfterArgs(2));
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(ValueType(), 7u);
  // The trap shows up only in the log; the script's error list stays empty and evaluation goes on
  // past both arguments.
  EXPECT_EQ(TrapLines(log), 1);
  EXPECT_TRUE(errors().empty());
}

TEST_F(IntegerFunctionTest, IndexThreeSeventyFiveReadsTheWordAtTheAddressOrZeroOutsideMemory) {
  PlantU32(kConstants, 0xCAFEF00D);
  EXPECT_EQ(CallFunction(375, kIntegerArithmetic, {IntArg(static_cast<int32_t>(kConstants))}),
            AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 0xCAFEF00Du);
  EXPECT_EQ(ValueType(), 7u);
  // 0x30000000 lies outside guest memory, so the handler has to check the address before it reads.
  EXPECT_EQ(CallFunction(375, kIntegerArithmetic, {IntArg(0x30000000)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 0u);
}

TEST_F(IntegerFunctionTest, AddressesAtTheEndOfTheSpaceReadAsZeroAndWalkNothing) {
  // The word at 0xFFFFFFFC ends exactly at 2^32, where a 32-bit end address becomes 0. The one at
  // 0xFFFFFFFE would run over the top, and the one at 0xDFFFFFFE would cross 0xE0000000. Each must
  // read as 0, and each must give the list walk nothing to follow.
  for (const uint32_t at : {0xFFFFFFFCu, 0xFFFFFFFEu, 0xDFFFFFFEu}) {
    SCOPED_TRACE(at);
    EXPECT_EQ(CallFunction(375, kIntegerArithmetic, {IntArg(static_cast<int32_t>(at))}),
              AfterArgs(1));
    EXPECT_EQ(ValueWord(0), 0u);
    EXPECT_EQ(CallFunction(52, kFindListItemById, {IntArg(static_cast<int32_t>(at)), IntArg(3)}),
              AfterArgs(2));
    EXPECT_EQ(ValueWord(0), 0u);
  }
  // A holder whose first item would run past the end of the space.
  PlantU32(kConstants, 0xFFFFFFF0u);
  EXPECT_EQ(
      CallFunction(52, kFindListItemById, {IntArg(static_cast<int32_t>(kConstants)), IntArg(3)}),
      AfterArgs(2));
  EXPECT_EQ(ValueWord(0), 0u);
}

TEST_F(IntegerFunctionTest, ComplementAndMasks) {
  EXPECT_EQ(CallFunction(50, kBitwiseNot, {IntArg(0x0F)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 0xFFFFFFF0u);
  EXPECT_EQ(ValueType(), 7u);
  struct Case {
    int32_t n;
    uint32_t mask;
  };
  // The shift takes the low six bits of n, and amounts from 32 to 63 clear the word. So 33 gives
  // 0, 64 counts as 0 and gives 1, and -1 counts as 63 and gives 0.
  for (const Case& c : std::vector<Case>{{5, 32}, {33, 0}, {64, 1}, {31, 0x80000000u}, {-1, 0}}) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(CallFunction(51, kBitMask, {IntArg(c.n)}), AfterArgs(1));
    EXPECT_EQ(ValueWord(0), c.mask);
    EXPECT_EQ(ValueType(), 44u);
  }
}

TEST_F(IntegerFunctionTest, ListLookUpFindsTheFirstItemOfTheIdAndEndsOnLoopsAndBadLinks) {
  constexpr uint32_t kHolderRecord = kConstants;
  constexpr uint32_t kItems = kConstants + 0x100;  // 20-byte items, 32 bytes apart
  // Writes one item: the next link at +0, the id at +12 and the value at +16.
  auto item = [&](uint32_t n, uint32_t next, uint32_t id, uint32_t value) {
    PlantU32(kItems + 32 * n, next);
    PlantU32(kItems + 32 * n + 12, id);
    PlantU32(kItems + 32 * n + 16, value);
  };
  // Each look-up also checks that both arguments are consumed and that the type is 44, on a miss
  // as well as on a hit.
  auto find = [&](uint32_t id) {
    EXPECT_EQ(CallFunction(
                  52, kFindListItemById,
                  {IntArg(static_cast<int32_t>(kHolderRecord)), IntArg(static_cast<int32_t>(id))}),
              AfterArgs(2));
    EXPECT_EQ(ValueType(), 44u);
    return ValueWord(0);
  };
  PlantU32(kHolderRecord, 0);
  EXPECT_EQ(find(7), 0u);  // an empty list
  PlantU32(kHolderRecord, kItems);
  item(0, kItems + 32, 3, 0x30);
  item(1, kItems + 64, 0xFFFFFFFF, 0x40);
  item(2, 0, 3, 0x50);
  EXPECT_EQ(find(3), 0x30u);  // the first of two
  // 0xFFFFFFFF is an ordinary id here and not an end mark, so it must match its item.
  EXPECT_EQ(find(0xFFFFFFFF), 0x40u);
  EXPECT_EQ(find(9), 0u);
  // The look-up asks for an id that no item has, so the walk follows every link. Only a bound on
  // its steps can end it once the last item points back to the first.
  item(2, kItems, 3, 0x50);  // the links loop
  EXPECT_EQ(find(9), 0u);
  item(2, 0x30000000, 3, 0x50);  // a link out of guest memory
  EXPECT_EQ(find(9), 0u);
}

TEST_F(IntegerFunctionTest, IntegerOfANumberTruncatesTowardZeroAndSaturates) {
  struct Case {
    ArgNode arg;
    int32_t expected;
  };
  // Values beyond the 32-bit range stop at its ends, NaN gives the lowest integer, and -0.0 gives
  // a plain 0 and not its sign bit. The integer 7 passes through unchanged.
  const std::vector<Case> cases = {
      {FloatArg(3.99f), 3},
      {FloatArg(-3.99f), -3},
      {FloatArg(3.0e9f), 2147483647},
      {FloatArg(-3.0e9f), INT32_MIN},
      {FloatArg(kNaN), INT32_MIN},
      {FloatArg(-0.0f), 0},
      {IntArg(7), 7},
  };
  for (const Case& c : cases) {
    for (uint32_t index : {22u, 30u}) {  // 30: an index it does not serve behaves as 22
      // The second argument must stay unconsumed: outside the random function, index 23, only the
      // number itself is read.
      EXPECT_EQ(CallFunction(index, kIntegerOrRandom, {c.arg, IntArg(99)}), AfterArgs(1));
      EXPECT_EQ(static_cast<int32_t>(ValueWord(0)), c.expected);
      EXPECT_EQ(ValueType(), 6u);
    }
  }
}

TEST_F(IntegerFunctionTest, RandomIntegerDrawsFromStreamZeroBetweenTheTruncatedBounds) {
  std::vector<std::string> calls;
  // Records stream and bounds and answers the lower bound, so the result shows the truncated value
  // too: 1.7 and 4.2 arrive as 1 and 4. Equal bounds are still passed on and not answered by the
  // handler itself.
  RegisterDouble<int32_t(uint32_t, int32_t, int32_t)>(
      0x8223ADB0, [&](uint32_t stream, int32_t lo, int32_t hi) {
        calls.push_back(N(stream) + " " + N(lo) + " " + N(hi));
        return lo;
      });
  EXPECT_EQ(CallFunction(23, kIntegerOrRandom, {FloatArg(1.7f), FloatArg(4.2f)}), AfterArgs(2));
  EXPECT_EQ(ValueWord(0), 1u);
  EXPECT_EQ(CallFunction(23, kIntegerOrRandom, {IntArg(5), IntArg(5)}), AfterArgs(2));
  EXPECT_EQ(ValueWord(0), 5u);
  EXPECT_EQ(calls, (std::vector<std::string>{"0 1 4", "0 5 5"}));
}

TEST_F(IntegerFunctionTest, FixedAnswersWriteTheirWordAndType) {
  RegisterDouble<uint32_t(uint32_t)>(0x821BD178, [](uint32_t) { return 1u; });
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x821BD180, [](uint32_t, uint32_t) { return 1u; });
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x821BD100, [](uint32_t, uint32_t) { return 100u; });
  struct Case {
    const char* name;
    uint32_t handler;
    uint32_t index;
    std::vector<ArgNode> args;
    uint32_t word, type, consumed;
  };
  const std::vector<Case> cases = {
      {"const one", 0x82257F50, 10, {}, 1, 7, 0},
      {"const zero", 0x82257F68, 10, {}, 0, 7, 0},
      {"integer one", 0x82257FB8, 10, {}, 1, 7, 0},
      {"integer zero", 0x82257FA0, 10, {}, 0, 7, 0},
      {"fixed integer", 0x82257F80, 10, {}, 97512, 7, 0},
      {"fixed text", 0x82255B90, 241, {}, 0x82B3CB15, 9, 0},
      {"always one of a text", 0x82256728, 10, {TextArg(kConstants)}, 1, 6, 1},
      {"scratch text", 0x82256778, 10, {IntArg(3)}, 0x82B3CAB8, 9, 1},
      {"fixed hundred", 0x822567C0, 10, {}, 100, 6, 0},
      {"false", 0x82256540, 10, {}, 0, 6, 0},
      {"true", 0x82256808, 10, {}, 1, 6, 0},
      {"evaluate false", 0x82259008, 10, {IntArg(3)}, 0, 6, 1},
      {"targeted evaluate false", 0x82256820, 10, {IntArg(3)}, 0, 6, 1},
      {"sixty", 0x82258D98, 441, {}, 60, 6, 0},
      {"indexed zero", 0x82258DC0, 442, {}, 0, 6, 0},
  };
  PlantText(kConstants, "t");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantValue(kValue, 5, 6);
    ScriptNodes nodes;
    // Builds the call by hand: the handler goes into the function table under the row's index,
    // then come the call node, its arguments and an end node. Consumed is the number of argument
    // nodes the handler must step over, 0 or 1 here.
    PlantSlot(kFunctionTable, 8, c.index, c.handler);
    nodes.Add(kTypeCallFunction, c.index, 0);
    for (const ArgNode& arg : c.args)
      nodes.Add(arg.type, arg.payload, 1);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    EXPECT_EQ(Evaluate(kCallNode), AfterArgs(c.consumed));
    EXPECT_EQ(ValueWord(0), c.word);
    EXPECT_EQ(ValueType(), c.type);
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(IntegerFunctionTest, IndexCheckedAnswersAndTheNoOperationLeaveTheResultUnderOtherIndexes) {
  // Three of these handlers answered under 241, 441 and 442 in the test above. Under index 12 the
  // planted 5 of type 6 has to survive, and no error is raised.
  for (const uint32_t handler : {0x82255B90u, 0x82258D98u, 0x82258DC0u, 0x822576E8u}) {
    SCOPED_TRACE(handler);
    PlantValue(kValue, 5, 6);
    EXPECT_EQ(CallFunction(12, handler, {}), AfterArgs(0));
    EXPECT_EQ(ValueWord(0), 5u);
    EXPECT_EQ(ValueType(), 6u);
  }
  EXPECT_TRUE(errors().empty());
}

}  // namespace
}  // namespace tavo::test::script
