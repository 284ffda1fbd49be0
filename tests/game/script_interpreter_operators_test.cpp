// The arithmetic and vector operators, called through the image's function table from call
// nodes: integer and float arithmetic with its zero and overflow rules, the multiply and divide
// short cut, vector scaling and vector sums, differences and negation.
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

// Three guest handlers, each serving several operator indexes, are run here by evaluating small
// planted scripts. A test builds a call node with its operands, puts the handler into the function
// table slot of that index and evaluates from kNodes; the result is then read from the shared
// value as a type (6 integer, 8 float, 21 vector) and up to three words. The handler tells its
// operators apart by index, so the same index can be valid for one handler and unserved by
// another.
constexpr uint32_t kArithmetic = 0x82266838;
constexpr uint32_t kVector = 0x82266C50;
constexpr uint32_t kVectorScale = 0x82266B00;
constexpr uint32_t kThreshold = 0x82015160;
constexpr uint32_t kOne = 0x82005388;
constexpr float kFiller = 0.25f;  // planted at the image's zero, so the fallback is visible

// Comparing bits instead of floats tells -0.0 from 0.0 and lets a NaN be compared at all.
constexpr uint32_t F(float f) {
  return std::bit_cast<uint32_t>(f);
}

// An operand node: an integer or a float constant.
struct Operand {
  uint8_t type;
  // Raw bits whose meaning depends on the type: an integer, a float's pattern or, for a vector
  // constant, the guest address of its floats.
  uint32_t payload;
};
constexpr Operand Int(int32_t v) {
  // Negative values keep their two's complement bits: -7 becomes 0xFFFFFFF9.
  return {kTypeInteger, static_cast<uint32_t>(v)};
}
constexpr Operand Flt(float f) {
  return {kTypeFloat, F(f)};
}

class OperatorsTest : public ScriptInterpreterTest {
 protected:
  void SetUp() override {
    // The base set-up runs first, so the constants planted below are the ones in force when a test
    // starts.
    ScriptInterpreterTest::SetUp();
    PlantFloat(kThreshold, 1.0e-6f);
    PlantFloat(kOne, 1.0f);
    PlantFloat(kImageZero, kFiller);
  }

  // call(index; operands...) then an end node; answers the end node's address.
  uint32_t PlantCall(uint32_t handler, uint32_t index, const std::vector<Operand>& operands) {
    PlantSlot(kFunctionTable, 8, index, handler);
    ScriptNodes nodes;
    // The last argument is the nesting depth: the call stands at 0, its operands at 1, and the end
    // node's 0 closes the operand list.
    nodes.Add(kTypeCallFunction, index, 0);
    for (const Operand& o : operands)
      nodes.Add(o.type, o.payload, 1);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    // With two operands the end node is number 3, at kNodes + 24; evaluation must stop exactly
    // there.
    return ScriptNodes::At(kNodes, nodes.size() - 1);
  }

  // A vector constant's node: three floats planted at the address.
  Operand Vec(uint32_t at, float x, float y, float z) {
    // The node carries only the address, so the twelve bytes planted here must stay untouched
    // until evaluation. Tests using two vectors place them 16 bytes apart.
    PlantFloat(at, x);
    PlantFloat(at + 4, y);
    PlantFloat(at + 8, z);
    return {kTypeVectorConstant, at};
  }

  void ExpectVector(float x, float y, float z) {
    EXPECT_EQ(ValueType(), 21u);
    EXPECT_EQ(F(ValueFloat(0)), F(x));
    EXPECT_EQ(F(ValueFloat(1)), F(y));
    EXPECT_EQ(F(ValueFloat(2)), F(z));
  }
};

struct ArithmeticCase {
  const char* what;
  uint32_t index;
  std::vector<Operand> operands;
  // Checked apart from the word, because a float division can fall back to an integer result.
  uint32_t type;
  uint32_t word;
};

TEST_F(OperatorsTest, ArithmeticOnIntegersAndFloats) {
  // Two integers give an integer and a float on either side gives a float. The product 0x10001 *
  // 0x10001 is 0x100020001, of which the low 32 bits remain. Refused quotients count as 0, and the
  // remainders agree with a - quotient * b: 7 rem 0 is 7, and min rem -1 is min. In the float
  // remainder the integer 16 is first converted to 16.0; its bits exceed those of 1.0, so 1.0's
  // bits come back whole.
  const ArithmeticCase cases[] = {
      {"7 + 2.5", 0, {Int(7), Flt(2.5f)}, 8, F(9.5f)},
      {"7 + 2", 0, {Int(7), Int(2)}, 6, 9},
      {"max + 1 wraps", 0, {Int(2147483647), Int(1)}, 6, 0x80000000},
      {"5 - 7.5", 1, {Int(5), Flt(7.5f)}, 8, F(-2.5f)},
      {"min - 1 wraps", 1, {Int(INT32_MIN), Int(1)}, 6, 0x7FFFFFFF},
      {"3 x 4", 2, {Int(3), Int(4)}, 6, 12},
      {"low 32 bits of the product", 2, {Int(0x10001), Int(0x10001)}, 6, 0x00020001},
      {"1.5 x 3", 2, {Flt(1.5f), Int(3)}, 8, F(4.5f)},
      {"-7 / 2 truncates", 3, {Int(-7), Int(2)}, 6, static_cast<uint32_t>(-3)},
      {"7 / 0", 3, {Int(7), Int(0)}, 6, 0},
      {"min / -1", 3, {Int(INT32_MIN), Int(-1)}, 6, 0},
      {"7.0 / 2", 3, {Flt(7.0f), Int(2)}, 8, F(3.5f)},
      {"5.0 / 0.0 is the integer 0", 3, {Flt(5.0f), Flt(0.0f)}, 6, 0},
      {"a divisor at the threshold", 3, {Flt(5.0f), Flt(1.0e-6f)}, 6, 0},
      {"a NaN divisor", 3, {Flt(5.0f), {kTypeFloat, 0x7FC00000}}, 6, 0},
      {"-7 rem 2", 5, {Int(-7), Int(2)}, 6, static_cast<uint32_t>(-1)},
      {"7 rem 0", 5, {Int(7), Int(0)}, 6, 7},
      {"min rem -1", 5, {Int(INT32_MIN), Int(-1)}, 6, 0x80000000},
      {"rem on a float's bits", 5, {Flt(1.0f), Int(0x10)}, 6, 0x3F800000},  // 16.0 is 0x41800000
      {"negate 5", 4, {Int(5)}, 6, static_cast<uint32_t>(-5)},
      {"negate 2.0", 4, {Flt(2.0f)}, 8, F(-2.0f)},
      {"an index it does not serve", 9, {Int(3), Int(4)}, 6, 0},
  };
  for (const ArithmeticCase& c : cases) {
    const uint32_t end = PlantCall(kArithmetic, c.index, c.operands);
    // Type 0 and the filler words match no expected result, so a handler that wrote nothing would
    // fail the checks.
    PlantValue(kValue, 0xAAAAAAAA, 0, 0x11111111, 0x22222222);
    EXPECT_EQ(Evaluate(kNodes), end) << c.what;
    EXPECT_EQ(ValueType(), c.type) << c.what;
    EXPECT_EQ(ValueWord(0), c.word) << c.what;
    EXPECT_EQ(ValueWord(1), 0x11111111u) << c.what;  // words 1 and 2 are not written
    EXPECT_EQ(ValueWord(2), 0x22222222u) << c.what;
  }
  // Dividing by zero is a defined result here, not a script error.
  EXPECT_TRUE(errors().empty());
}

// Zero times (or over) anything: the second operand is not evaluated, the first is the result.
TEST_F(OperatorsTest, ZeroTimesAnythingSkipsTheSecondOperand) {
  int calls = 0;
  // Stands in for a second operand with a side effect; the count shows whether it was ever
  // evaluated.
  PlantFunction(300, [&](uint32_t, uint32_t first, uint32_t) {
    ++calls;
    return first;
  });
  for (const uint32_t index : {2u, 3u}) {
    // -0.0 has the payload 0x80000000, so the zero test must compare as a float, and the result
    // must keep the sign bit.
    for (const Operand zero : {Int(0), Flt(0.0f), Flt(-0.0f)}) {
      PlantSlot(kFunctionTable, 8, index, kArithmetic);
      ScriptNodes nodes;
      nodes.Add(kTypeCallFunction, index, 0);
      nodes.Add(zero.type, zero.payload, 1);
      nodes.Add(kTypeCallFunction, 300, 1);  // a built-in call as the second operand
      // Depth 2 makes this the argument of the nested call, so skipping the second operand has to
      // pass over its children too.
      nodes.Add(kTypeInteger, 5, 2);
      nodes.Add(kTypeEnd, 0, 0);
      PlantScript(kNodes, nodes);
      // Four nodes of 8 bytes precede the end node. Skipping only the nested call itself would
      // stop at kNodes + 24, on its argument.
      EXPECT_EQ(Evaluate(kNodes), kNodes + 32);
      EXPECT_EQ(ValueType(), zero.type == kTypeFloat ? 8u : 6u);
      EXPECT_EQ(ValueWord(0), zero.payload);
    }
  }
  EXPECT_EQ(calls, 0);
}

TEST_F(OperatorsTest, VectorScaleTakesTheVectorOnEitherSide) {
  const Operand v = Vec(kScratch, 1.0f, -2.0f, 3.0f);
  PlantCall(kVectorScale, 20, {v, Int(2)});
  Evaluate(kNodes);
  ExpectVector(2.0f, -4.0f, 6.0f);
  // The operands are swapped, so the handler must find the vector by its type and not by its
  // position.
  PlantCall(kVectorScale, 20, {Int(2), v});
  Evaluate(kNodes);
  ExpectVector(2.0f, -4.0f, 6.0f);
  PlantCall(kVectorScale, 21, {v, Flt(0.5f)});
  Evaluate(kNodes);
  ExpectVector(2.0f, -4.0f, 6.0f);  // times 1 / 0.5
}

TEST_F(OperatorsTest, VectorScaleFallsBackForAZeroDivisorAndOtherIndexes) {
  const Operand v = Vec(kScratch, 1.0f, 2.0f, 3.0f);
  // Index 21 fails on its zero divisor, while 22 is an index this handler does not serve; both
  // give a vector of fillers and still consume the whole call.
  for (const uint32_t index : {21u, 22u}) {
    const uint32_t end = PlantCall(kVectorScale, index, {v, Int(0)});
    EXPECT_EQ(Evaluate(kNodes), end);
    ExpectVector(kFiller, kFiller, kFiller);
  }
  // A NaN divisor is refused like a zero, so no NaN reaches the components.
  PlantCall(kVectorScale, 21, {v, {kTypeFloat, 0x7FC00000}});
  Evaluate(kNodes);
  ExpectVector(kFiller, kFiller, kFiller);
}

TEST_F(OperatorsTest, VectorSumsDifferencesAndNegation) {
  const Operand a = Vec(kScratch, 1.0f, 2.0f, 3.0f);
  const Operand b = Vec(kScratch + 16, 0.5f, -4.0f, 8.0f);
  PlantCall(kVector, 17, {a, b});
  Evaluate(kNodes);
  ExpectVector(1.5f, -2.0f, 11.0f);
  PlantCall(kVector, 18, {a, b});
  Evaluate(kNodes);
  // The second operand is subtracted from the first: 2 - (-4) = 6 in the middle component.
  ExpectVector(0.5f, 6.0f, -5.0f);
  // The 0.0 component must become -0.0. Computing 0 - x would give +0.0, and the bitwise
  // comparison would catch it.
  const Operand c = Vec(kScratch + 32, 0.0f, 1.0f, -2.0f);
  const uint32_t end = PlantCall(kVector, 19, {c});
  EXPECT_EQ(Evaluate(kNodes), end);  // one operand only
  ExpectVector(-0.0f, -1.0f, 2.0f);
  // Index 20 belongs to the scale handler; planted with this one it is unserved and falls back to
  // the filler.
  PlantCall(kVector, 20, {a, b});
  Evaluate(kNodes);
  ExpectVector(kFiller, kFiller, kFiller);
}

TEST_F(OperatorsTest, VectorNegationKeepsANaNsPayload) {
  PlantU32(kScratch, 0x7FC00123);
  PlantU32(kScratch + 4, 0);
  PlantU32(kScratch + 8, 0);
  PlantCall(kVector, 19, {{kTypeVectorConstant, kScratch}});
  Evaluate(kNodes);
  // Only the sign bit changes, 0x7FC00123 to 0xFFC00123. The raw word is read so that the NaN
  // never passes through a host float.
  EXPECT_EQ(ValueWord(0), 0xFFC00123u);
}

}  // namespace
}  // namespace tavo::test::script
