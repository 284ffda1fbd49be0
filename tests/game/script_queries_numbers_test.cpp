// The number function's fifteen operations and the absolute value, bit for bit: integer and float
// arguments, NaN, signed zeros, the ordered comparisons, and wrapping into a range that ends for
// every input.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script_queries_numbers_fixture.h"

namespace tavo::test::script {
namespace {

struct NumberCase {
  const char* name;
  uint32_t index;
  std::vector<ArgNode> args;
  uint32_t expected;  // bits of the float answer
  uint32_t consumed;  // argument nodes consumed
};

class NumberOperationTest : public NumberFunctionTest {
 protected:
  // Plants the function under the given index and lays out one call: the call node, its arguments
  // and an end node. Each call rebuilds the script at the same place, and the returned position
  // tells how many arguments were consumed.
  uint32_t Call(uint32_t index, const std::vector<ArgNode>& args) {
    PlantSlot(kFunctionTable, 8, index, kNumberOperation);
    ScriptNodes nodes;
    nodes.Add(kTypeCallFunction, index, 0);
    for (const ArgNode& arg : args)
      nodes.Add(arg.type, arg.payload, 1);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    return Evaluate(kCallNode);
  }
};

TEST_F(NumberOperationTest, EachIndexAnswersItsOperationBitForBit) {
  // The product with the angle factor is rounded to single before the sine or cosine is taken in
  // double, and the result is rounded to single again; the expected values repeat those steps.
  const float angle = 90.0f;
  // Minimum keeps x only if x < y, so equal zeros or a NaN on either side give y. A comparison
  // with NaN is false, so a clamp lets a NaN x through and ignores a NaN upper bound. Wrapping
  // moves x by whole widths into a range with its lower bound included and its upper excluded:
  // -725 + 3 x 360 = 355, and 360 becomes 0. Reversed bounds mean the same range.
  const std::vector<NumberCase> cases = {
      {"integer 3 to float", 24, {IntArg(3)}, Bits(3.0f), 1},
      {"float 2.5 kept", 24, {FloatArg(2.5f)}, Bits(2.5f), 1},
      {"NaN kept", 24, {FloatArg(kNaN)}, Bits(kNaN), 1},
      {"negative zero kept", 34, {FloatArg(-0.0f)}, 0x80000000u, 1},
      {"scaled sine",
       25,
       {FloatArg(angle)},
       Bits(static_cast<float>(std::sin(static_cast<double>(angle * kAngleFactor)))),
       1},
      {"scaled cosine",
       26,
       {FloatArg(angle)},
       Bits(static_cast<float>(std::cos(static_cast<double>(angle * kAngleFactor)))),
       1},
      {"square", 27, {FloatArg(1.1f)}, Bits(1.1f * 1.1f), 1},
      {"root in double", 28, {FloatArg(2.0f)}, Bits(static_cast<float>(std::sqrt(2.0))), 1},
      {"root of a negative", 28, {FloatArg(-1.0f)}, Bits(static_cast<float>(std::sqrt(-1.0))), 1},
      {"minimum 1, 2", 30, {IntArg(1), IntArg(2)}, Bits(1.0f), 2},
      {"minimum 2, 2", 30, {IntArg(2), IntArg(2)}, Bits(2.0f), 2},
      {"minimum of NaN y is y", 30, {FloatArg(1.0f), FloatArg(kNaN)}, Bits(kNaN), 2},
      {"minimum of NaN x is y", 30, {FloatArg(kNaN), FloatArg(1.0f)}, Bits(1.0f), 2},
      {"minimum of zeros is y", 30, {FloatArg(0.0f), FloatArg(-0.0f)}, 0x80000000u, 2},
      {"maximum 1, 2", 31, {IntArg(1), IntArg(2)}, Bits(2.0f), 2},
      {"maximum of NaN y is y", 31, {FloatArg(1.0f), FloatArg(kNaN)}, Bits(kNaN), 2},
      {"maximum of zeros is y", 31, {FloatArg(-0.0f), FloatArg(0.0f)}, 0u, 2},
      {"angle factor", 32, {FloatArg(3.0f)}, Bits(3.0f * kAngleFactor), 1},
      {"inverse angle factor", 33, {FloatArg(3.0f)}, Bits(3.0f * kResultFactor), 1},
      {"clamp below", 35, {IntArg(5), IntArg(7), IntArg(9)}, Bits(7.0f), 3},
      {"clamp above", 35, {IntArg(10), IntArg(7), IntArg(9)}, Bits(9.0f), 3},
      {"clamp inside", 35, {IntArg(8), IntArg(7), IntArg(9)}, Bits(8.0f), 3},
      {"clamp of NaN", 35, {FloatArg(kNaN), IntArg(7), IntArg(9)}, Bits(kNaN), 3},
      {"clamp NaN upper", 35, {IntArg(8), IntArg(7), FloatArg(kNaN)}, Bits(8.0f), 3},
      {"sign negative", 36, {FloatArg(-3.0f)}, Bits(-1.0f), 1},
      {"sign positive", 36, {FloatArg(3.0f)}, Bits(1.0f), 1},
      {"sign of negative zero", 36, {FloatArg(-0.0f)}, 0u, 1},
      {"sign of NaN", 36, {FloatArg(kNaN)}, 0u, 1},
      {"cube, inner product first", 37, {FloatArg(1.1f)}, Bits(1.1f * (1.1f * 1.1f)), 1},
      {"wrap above", 38, {IntArg(370), IntArg(0), IntArg(360)}, Bits(10.0f), 3},
      {"wrap below", 38, {IntArg(-10), IntArg(0), IntArg(360)}, Bits(350.0f), 3},
      {"wrap upper bound excluded", 38, {IntArg(360), IntArg(0), IntArg(360)}, Bits(0.0f), 3},
      {"wrap bounds reversed", 38, {IntArg(370), IntArg(360), IntArg(0)}, Bits(10.0f), 3},
      {"wrap many widths", 38, {IntArg(-725), IntArg(0), IntArg(360)}, Bits(355.0f), 3},
      {"unserved index", 40, {FloatArg(-6.5f)}, Bits(-6.5f), 1},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t next = Call(c.index, c.args);
    // Bits are compared, not floats, since a NaN equals nothing and -0 would pass for 0.
    EXPECT_EQ(ValueWord(0), c.expected);
    // Integer arguments answer as floats too: 3 gives 3.0 with type 8.
    EXPECT_EQ(ValueType(), 8u);
    EXPECT_EQ(next, AfterArgs(c.consumed));
  }
  // Neither a NaN nor an index without an operation logs an error; 40 hands its argument back.
  EXPECT_TRUE(errors().empty());
}

// A width of 0, a NaN, or a width below half a unit in x's last place would step forever; each
// ends with x as it stands. An x millions of widths away ends in the range as the steps would.
TEST_F(NumberOperationTest, WrappingEndsForAZeroWidthANaNOrAStepTooSmallToChangeX) {
  // At 1.0e10 neighbouring floats are 1024 apart, so a step of 1 is lost in rounding. A NaN upper
  // bound answers NaN although x is 5, while a NaN lower bound leaves the 5. In the offset case
  // 16777215 - 10 = 16777205 leaves 1 on division by 4, so the answer is 10 + 1 = 11.
  const std::vector<NumberCase> cases = {
      {"zero width", 38, {IntArg(5), IntArg(3), IntArg(3)}, Bits(5.0f), 3},
      {"zero width below", 38, {IntArg(1), IntArg(3), IntArg(3)}, Bits(1.0f), 3},
      {"NaN x", 38, {FloatArg(kNaN), IntArg(0), IntArg(360)}, Bits(kNaN), 3},
      {"NaN lower bound", 38, {IntArg(5), FloatArg(kNaN), IntArg(360)}, Bits(5.0f), 3},
      {"NaN upper bound", 38, {IntArg(5), IntArg(0), FloatArg(kNaN)}, Bits(kNaN), 3},
      {"infinite x", 38, {FloatArg(INFINITY), IntArg(0), IntArg(360)}, Bits(INFINITY), 3},
      {"step too small", 38, {FloatArg(1.0e10f), IntArg(0), IntArg(1)}, Bits(1.0e10f), 3},
      {"step too small below", 38, {FloatArg(-1.0e10f), IntArg(0), IntArg(1)}, Bits(-1.0e10f), 3},
      // Millions of exact steps (every integer below 2^24 is a float) land where the remainder
      // does: 2^24 - 1 = 3 x 5592405, and -(2^24 - 2) is 1 above a multiple of 3 below 0.
      {"far above", 38, {FloatArg(16777215.0f), IntArg(0), IntArg(3)}, Bits(0.0f), 3},
      {"far below", 38, {FloatArg(-16777214.0f), IntArg(0), IntArg(3)}, Bits(1.0f), 3},
      {"far above, offset range", 38, {FloatArg(16777215.0f), IntArg(10), IntArg(14)},
       Bits(11.0f), 3},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t next = Call(c.index, c.args);
    EXPECT_EQ(ValueWord(0), c.expected);
    EXPECT_EQ(next, AfterArgs(c.consumed));
  }
}

TEST_F(NumberOperationTest, ClampBelowTheLowerBoundLeavesTheUpperArgumentUnevaluated) {
  int upper_calls = 0;
  const uint32_t upper = CountedFloat(400, 9.0f, &upper_calls);
  // 5 is below 7, so the lower bound is the answer. The upper argument is not run but must still
  // be stepped over, or evaluation would go on at the wrong node.
  EXPECT_EQ(Call(35, {IntArg(5), IntArg(7), CallArg(upper)}), AfterArgs(3));
  EXPECT_EQ(ValueWord(0), Bits(7.0f));
  EXPECT_EQ(upper_calls, 0);
  EXPECT_EQ(Call(35, {IntArg(10), IntArg(7), CallArg(upper)}), AfterArgs(3));
  EXPECT_EQ(ValueWord(0), Bits(9.0f));
  // The counter runs over both calls, so 1 means that the second call evaluated the argument once
  // and did not run it again to fetch the answer.
  EXPECT_EQ(upper_calls, 1);
}

TEST_F(NumberOperationTest, RandomInRangeDrawsFromStreamZeroBetweenTheBounds) {
  std::vector<std::string> calls;
  RegisterDouble<float(uint32_t, float, float)>(
      0x8223AE40, [&](uint32_t stream, float lo, float hi) {
        calls.push_back(N(stream) + " " + F(lo) + " " + F(hi));
        return 4.25f;
      });
  EXPECT_EQ(Call(29, {IntArg(2), FloatArg(7.5f)}), AfterArgs(2));
  EXPECT_EQ(ValueWord(0), Bits(4.25f));
  // The single entry shows one draw per call, with the bounds in argument order and the integer 2
  // already converted to a float.
  EXPECT_EQ(calls, (std::vector<std::string>{"0 2.0000 7.5000"}));
}

TEST_F(NumberOperationTest, AbsoluteValueClearsTheSignBitOnly) {
  struct Case {
    ArgNode arg;
    uint32_t expected;
  };
  // Clearing the bit is not the same as negating when x < 0: neither -0 nor a NaN is below 0, so
  // both would keep their sign. The integer -7 answers as the float 7.0.
  const std::vector<Case> cases = {
      {FloatArg(-0.0f), 0u},
      {IntArg(-7), Bits(7.0f)},
      {FloatArg(-2.5f), Bits(2.5f)},
      {{kTypeFloat, 0xFFC00001u}, 0x7FC00001u},  // a negative NaN keeps its payload
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CallFunction(60, kAbsoluteValue, {c.arg}), AfterArgs(1));
    EXPECT_EQ(ValueWord(0), c.expected);
    EXPECT_EQ(ValueType(), 8u);
  }
}

}  // namespace
}  // namespace tavo::test::script
