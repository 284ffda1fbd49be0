// The script globals (float pair 0x82B3CB04/0x82B3CB08, marker 0x82C7F754) through their entries,
// and the gauge functions run from assembled nodes through the function table. Gauges: integer
// value 0x82C7F310 and maximum 0x82C7F314, float value 0x82C7F318 and maximum 0x82C7F31C; zero
// 0x82005390, unit factor 0x82005388, decreasing factor 0x82005DBC.

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vdk/ppc/fpu.h>

#include "script/typed_values/typed_values_api.h"
#include "script_builtins_call_fixture.h"

namespace {

namespace typed_values = tavo::script::typed_values;
using tavo::test::script::ArgNode;
using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::kFunctionTable;
using tavo::test::script::kValue;

// Each gauge test plants the gauge's two words in memory, runs a small node script whose call node
// goes through the function table to one of the two handlers, then reads back the result value,
// the gauge words and the position evaluation stopped at. One handler serves several table
// indices, and the index alone picks what it does: 142 to 147 for the integer gauge, 148 to 153
// for the float gauge. The script globals need no script and are called directly.
constexpr uint32_t kIntegerGauge = 0x82254B90;
constexpr uint32_t kFloatGauge = 0x82254A08;
constexpr uint32_t kFloatA = 0x82B3CB04;
constexpr uint32_t kFloatB = 0x82B3CB08;
constexpr uint32_t kMarker = 0x82C7F754;
constexpr uint32_t kGaugeValue = 0x82C7F310;
constexpr uint32_t kGaugeMaximum = 0x82C7F314;
constexpr uint32_t kFloatValue = 0x82C7F318;
constexpr uint32_t kFloatMaximum = 0x82C7F31C;

class ScriptGlobalsTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantU32(0x82005390, 0x80000000);  // the image's zero word (-0.0: told apart from a 0 store)
    // Both factors are planted as memory words, so a test can replace one after setup and change
    // the size of a gauge step.
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005DBC, -1.0f);
  }
  // A function call with the arguments of a table row, the result prepared with marker words.
  uint32_t CallGauge(uint32_t handler, uint32_t index, const std::vector<ArgNode>& args) {
    // The marker type 99 differs from the 6 and 8 the gauges store, so an untouched result can be
    // told from a written one.
    PlantValue(kValue, 0xDEAD, 99, 0x1111, 0x2222);
    // The handler goes into the slot of the index under test, so the same handler can also be
    // called under an index it does not serve.
    PlantSlot(kFunctionTable, 8, index, handler);
    tavo::test::ScriptNodes nodes;
    nodes.Add(tavo::test::script::kTypeCallFunction, index, 0);
    for (const ArgNode& arg : args) nodes.Add(arg.type, arg.payload, 1);
    nodes.Add(tavo::test::script::kTypeEnd, 0, 0);
    PlantScript(kCallNode, nodes);
    // Returns where evaluation stopped; callers compare it with AfterArgs(n) to check how many
    // argument nodes were consumed.
    return Evaluate(kCallNode);
  }
};

TEST_F(ScriptGlobalsTest, FloatPairAndMarkerThroughTheirEntriesAndAliases) {
  typed_values::kSetScriptFloatA(1.5f);
  typed_values::kSetScriptFloatB(-2.25f);
  EXPECT_EQ(ReadFloat(kFloatA), 1.5f);
  EXPECT_EQ(typed_values::kGetScriptFloatA(), 1.5f);
  EXPECT_EQ(typed_values::kGetScriptFloatB(), -2.25f);
  typed_values::kResetScriptFloatPair();
  // The words are compared as bits because -0.0 == 0.0 as floats: only a copy of the planted zero
  // word gives 0x80000000.
  EXPECT_EQ(ReadU32(kFloatA), 0x80000000u);
  EXPECT_EQ(ReadU32(kFloatB), 0x80000000u);

  typed_values::kSetScriptMarker(0x82950000);
  EXPECT_EQ(ReadU32(kMarker), 0x82950000u);
  EXPECT_EQ(typed_values::kIsScriptMarker(0x82950000), 1u);
  EXPECT_EQ(typed_values::kIsScriptMarker(0), 0u);
  typed_values::kClearScriptRunWord();  // the name the object step calls it by
  EXPECT_EQ(typed_values::kIsScriptMarker(0), 1u);
  // A nonzero marker goes in first, otherwise the word would already be 0 and the clear would
  // prove nothing.
  typed_values::kSetScriptMarker(7);
  typed_values::kClearScriptMarker();
  EXPECT_EQ(ReadU32(kMarker), 0u);
}

struct GaugeCase {
  const char* what;
  uint32_t index;
  std::vector<ArgNode> args;
  uint32_t value_before;
  uint32_t maximum_before;
  uint32_t result;  // word 0 of the result
  uint32_t value_after;
  uint32_t maximum_after;
};

uint32_t W(float f) {
  return std::bit_cast<uint32_t>(f);
}
uint32_t I(int32_t i) {
  return static_cast<uint32_t>(i);
}

TEST_F(ScriptGlobalsTest, FloatGaugeByIndex) {
  // Indices 150 and 151 add to the value and the maximum, 152 and 153 subtract. A maximum that
  // drops below the value takes the value with it: 10 - 4 = 6 turns 8 into 6, and 10 - 20 is held
  // at zero, so both words become the planted -0.0.
  const std::vector<GaugeCase> cases = {
      {"148 reads the value", 148, {}, W(3), W(10), W(3), W(3), W(10)},
      {"149 reads the maximum", 149, {}, W(3), W(10), W(10), W(3), W(10)},
      {"150 stops at the maximum", 150, {FloatArg(5)}, W(8), W(10), W(10), W(10), W(10)},
      {"150 takes an integer as its float", 150, {IntArg(2)}, W(3), W(10), W(5), W(5), W(10)},
      {"152 stops at zero", 152, {FloatArg(5)}, W(3), W(10), 0x80000000, 0x80000000, W(10)},
      {"152 lowers", 152, {FloatArg(1.5f)}, W(3), W(10), W(1.5f), W(1.5f), W(10)},
      {"153 pulls the value down", 153, {FloatArg(4)}, W(8), W(10), W(6), W(6), W(6)},
      {"151 keeps the maximum at zero", 151, {FloatArg(-20)}, W(8), W(10), 0x80000000,
       0x80000000, 0x80000000},
      {"151 raises the maximum only", 151, {FloatArg(2)}, W(8), W(10), W(12), W(8), W(12)},
  };
  for (const GaugeCase& c : cases) {
    SCOPED_TRACE(c.what);
    PlantU32(kFloatValue, c.value_before);
    PlantU32(kFloatMaximum, c.maximum_before);
    EXPECT_EQ(CallGauge(kFloatGauge, c.index, c.args), AfterArgs(c.args.size()));
    EXPECT_EQ(ValueWord(0), c.result);
    EXPECT_EQ(ValueType(), 8u);
    // Only word 0 and the type are written; the other two words keep their markers.
    EXPECT_EQ(ValueWord(1), 0x1111u);
    EXPECT_EQ(ValueWord(2), 0x2222u);
    EXPECT_EQ(ReadU32(kFloatValue), c.value_after);
    EXPECT_EQ(ReadU32(kFloatMaximum), c.maximum_after);
  }
}

TEST_F(ScriptGlobalsTest, IntegerGaugeByIndex) {
  // The limits differ from the float gauge's. Index 144 checks only the maximum, so 8 - 20 stays
  // -12; 146 checks only zero, so 8 - (-5) gives 13 over a maximum of 10; and 147 lowers the
  // maximum to 0 while the value stays 8.
  const std::vector<GaugeCase> cases = {
      {"142 reads the value", 142, {}, 3, 10, 3, 3, 10},
      {"143 reads the maximum", 143, {}, 3, 10, 10, 3, 10},
      {"144 stops at the maximum", 144, {IntArg(5)}, 8, 10, 10, 10, 10},
      {"144 has no lower limit", 144, {IntArg(-20)}, 8, 10, I(-12), I(-12), 10},
      {"144 truncates 2.9 to 2", 144, {FloatArg(2.9f)}, 0, 10, 2, 2, 10},
      {"144 truncates -2.9 to -2", 144, {FloatArg(-2.9f)}, 0, 10, I(-2), I(-2), 10},
      {"144 saturates a huge float", 144, {FloatArg(3e9f)}, 0, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF,
       0x7FFFFFFF},
      {"145 raises the maximum only", 145, {IntArg(3)}, 12, 10, 13, 12, 13},
      {"146 can go past the maximum", 146, {IntArg(-5)}, 8, 10, 13, 13, 10},
      {"146 stops at 0", 146, {IntArg(20)}, 8, 10, 0, 0, 10},
      {"147 leaves the value above the maximum", 147, {IntArg(20)}, 8, 10, 0, 8, 0},
  };
  for (const GaugeCase& c : cases) {
    SCOPED_TRACE(c.what);
    PlantU32(kGaugeValue, c.value_before);
    PlantU32(kGaugeMaximum, c.maximum_before);
    EXPECT_EQ(CallGauge(kIntegerGauge, c.index, c.args), AfterArgs(c.args.size()));
    EXPECT_EQ(ValueWord(0), c.result);
    EXPECT_EQ(ValueType(), 6u);
    EXPECT_EQ(ReadU32(kGaugeValue), c.value_after);
    EXPECT_EQ(ReadU32(kGaugeMaximum), c.maximum_after);
  }
}

TEST_F(ScriptGlobalsTest, GaugeAmountsTakeOneRoundingAndSaturate) {
  // With a step factor of -0.1 the amount times the factor plus the value is rounded once: an
  // unfused product and sum gives another float for these numbers.
  PlantFloat(0x82005DBC, -0.1f);
  const float a = -0x1.62c59p-1f, v = 0x1.50fc38p+2f;
  // Both a and the factor are negative, so the step raises the value: about 5.265 + 0.069 = 5.335,
  // well under the maximum of 100, so no limit hides the rounding.
  const uint32_t n = W(vdk::ppc::Fmadd(a, -0.1f, v));
  PlantU32(kFloatValue, W(v));
  PlantU32(kFloatMaximum, W(100));
  CallGauge(kFloatGauge, 152, {FloatArg(a)});
  EXPECT_EQ(ValueWord(0), n);
  EXPECT_EQ(ReadU32(kFloatValue), n);
  // Index 153 runs the same sum on the maximum, so v moves there; a value of 0 stays below it.
  PlantU32(kFloatValue, W(0));
  PlantU32(kFloatMaximum, W(v));
  CallGauge(kFloatGauge, 153, {FloatArg(a)});
  EXPECT_EQ(ReadU32(kFloatMaximum), n);
  // The integer gauge takes a NaN, or a float below the 32-bit range, as -2147483648.
  for (const float amount : {std::nanf(""), -3e9f}) {
    SCOPED_TRACE(amount);
    PlantU32(kGaugeValue, 8);
    PlantU32(kGaugeMaximum, 10);
    CallGauge(kIntegerGauge, 144, {FloatArg(amount)});
    // Written in two steps because 2147483648 does not fit an int. The sum is 8 - 2147483648 =
    // -2147483640, which stands because index 144 has no lower limit.
    EXPECT_EQ(ValueWord(0), I(8 - 2147483647 - 1));
    EXPECT_EQ(ReadU32(kGaugeValue), I(8 - 2147483647 - 1));
  }
}

// The indices lie just outside each handler's range; 148 and 147 are valid only for the other
// gauge, so both gauges' values are checked.
TEST_F(ScriptGlobalsTest, UnservedGaugeIndicesLeaveTheResultAndConsumeNothing) {
  for (const auto& [handler, index] :
       std::vector<std::pair<uint32_t, uint32_t>>{{kIntegerGauge, 141}, {kIntegerGauge, 148},
                                                  {kFloatGauge, 147}, {kFloatGauge, 154}}) {
    SCOPED_TRACE(index);
    PlantU32(kGaugeValue, 4);
    PlantU32(kFloatValue, W(4));
    // An argument is supplied, yet evaluation must stop as if there were none.
    EXPECT_EQ(CallGauge(handler, index, {IntArg(1)}), AfterArgs(0));
    EXPECT_EQ(ValueWord(0), 0xDEADu);
    EXPECT_EQ(ValueType(), 99u);
    EXPECT_EQ(ReadU32(kGaugeValue), 4u);
    EXPECT_EQ(ReadU32(kFloatValue), W(4));
  }
  // An unserved index is ignored silently, with no error reported.
  EXPECT_TRUE(errors().empty());
}

}  // namespace
