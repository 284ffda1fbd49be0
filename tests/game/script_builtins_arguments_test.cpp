// The built-ins' argument forms and own index, the placeholder procedures, the
// empty built-ins and the script state change, run from assembled nodes through
// the image's procedure table.
//   Script instance: +8 the current state. Loop depth 0x82B3CAAC. Procedure
//   status 0x82B3CB2A.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/transform/transform_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/builtins_api.h"
#include "script_builtins_call_fixture.h"

namespace {

namespace builtins = tavo::script::builtins;
using tavo::test::ScriptNodes;
using tavo::test::script::ArgNode;
using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::kInstance;
using tavo::test::script::kNodes;
using tavo::test::script::kTypeCallFunction;
using tavo::test::script::kTypeCallProcedure;
using tavo::test::script::kTypeEnd;
using tavo::test::script::kValue;
using tavo::test::script::TextArg;
using tavo::test::script::VectorArg;

// The state change tests plant 2 here, so the reset to 0 shows when a change abandons the loops,
// and an untouched 2 shows when it does not.
constexpr uint32_t kLoopDepth = 0x82B3CAAC;
// A state change that abandons the rule list leaves 8 here; one that keeps going, names the
// current state or fails leaves it at 0.
constexpr uint32_t kStatusByte = 0x82B3CB2A;
constexpr uint32_t kSwitchScriptState = 0x82262CB0;

// Placeholder handlers.
constexpr uint32_t kNoOperation = 0x82243488;
constexpr uint32_t kSkipOneArgument = 0x82243AB8;
constexpr uint32_t kSkipOneArgumentSecond = 0x82243F10;
constexpr uint32_t kSkipValueAndText = 0x82243AE0;
// The handlers named "If" evaluate their arguments only when the call's own table index is the one
// in the name. Under another index they return the first argument node unevaluated.
constexpr uint32_t kSkipOneIf706 = 0x82243038;
constexpr uint32_t kSkipOneIf833 = 0x82243BA8;
constexpr uint32_t kSkipOneIf834 = 0x82243BF0;
constexpr uint32_t kSkipOneIf835 = 0x82243C38;
constexpr uint32_t kSkipThreeIf709 = 0x82243080;
constexpr uint32_t kPassIntegerToQueryA = 0x82243730;
constexpr uint32_t kPassIntegerToQueryB = 0x82243790;
constexpr uint32_t kPassIntegersToHook = 0x82243C80;
constexpr uint32_t kPassVectorToHook = 0x82243D20;
constexpr uint32_t kPassVectorFloatInteger = 0x82243D78;
// The two camera handlers call the same hook with one integer from the script; the handler itself
// supplies the mode, 1 or 2, as the hook's first argument.
constexpr uint32_t kCameraHookMode1 = 0x82243E50;
constexpr uint32_t kCameraHookMode2 = 0x82243EB0;
constexpr uint32_t kCallFrontEndHook = 0x82243F38;
// The empty functions they call.
constexpr uint32_t kEmptyObjectQueryA = 0x82130850;
constexpr uint32_t kEmptyObjectQueryB = 0x82130858;
constexpr uint32_t kEmptyPassHookA = 0x821EC950;
constexpr uint32_t kEmptyPassHookB = 0x821EC960;
constexpr uint32_t kEmptyPassHookC = 0x821EC968;
constexpr uint32_t kEmptyCameraHook = 0x821BCD48;
constexpr uint32_t kEmptyFrontEndHook = 0x8210C560;
// The empty built-ins.
constexpr uint32_t kEmptyBuiltin = 0x8223BD30;
constexpr uint32_t kEmptyBuiltinSecond = 0x8223C6A0;
constexpr uint32_t kDiscardArgument = 0x8223BDD0;
constexpr uint32_t kDiscardArgumentSecond = 0x8223C6A8;

// Differs from the indices the conditional placeholders test for (706, 709, 833 to 835). Each
// CallProcedure or CallFunction plants its handler in the slot again, so a test can reuse this
// index for many handlers in turn.
constexpr uint32_t kIndex = 300;       // the table index the call nodes use unless stated
constexpr uint32_t kCounterIndex = 5;  // a function counting its calls

// Plants one function that counts its evaluations, so a test can tell an argument that was
// evaluated from one that was stepped over or left alone. The base SetUp has to run first, because
// the planting relies on the interpreter fixture.
class BuiltinArgumentsTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    // Returns the node it was given because it takes no arguments: a counting call fills exactly
    // one node, and AfterArgs can count it like a constant. The result is tagged 6, which the
    // reader takes as an integer.
    PlantFunction(kCounterIndex, [this](uint32_t, uint32_t first, uint32_t result) {
      ++counted_calls_;
      PlantValue(result, 77, 6);
      return first;
    });
  }

  // A call of the counting function as an argument (a call node without
  // arguments).
  static ArgNode CountingCall() { return {kTypeCallFunction, kCounterIndex}; }

  int counted_calls_ = 0;
};

// ---- Argument forms
// ----------------------------------------------------------------------------

struct FormCase {
  const char* name;
  ArgNode argument;
  // The converted integer: a float is cut toward zero and saturates at either end, so 3.0e9 gives
  // 2147483647, and a NaN gives the most negative value.
  int32_t integer;
  // The low byte of the converted integer: -3.9 becomes -3, hence 0xFD, and 300 becomes 300 - 256
  // = 44.
  uint8_t byte;
  // The low byte of the value's word with no conversion. 3.9f is stored as 0x4079999A, so this is
  // 0x9A where the converted byte is 3.
  uint8_t raw_byte;
  // The low 16 bits of the unconverted word: 0x999A for 3.9f, and 1 for the integer 65537
  // (0x10001).
  uint16_t half;
  uint32_t float_bits;  // the float form
  // The value's word as stored. It is the expectation for RawFloat too, which reinterprets the
  // bits instead of converting: the integer 7 comes back as a float whose bits are 7, not as 7.0f.
  uint32_t raw_word;
};

class ArgumentFormTest : public BuiltinArgumentsTest,
                         public ::testing::WithParamInterface<FormCase> {};

// A double stands in as the built-in's handler and reads its arguments through ArgumentReader, so
// the forms are tested on values the interpreter really evaluated rather than on hand-made ones.
TEST_P(ArgumentFormTest, EachFormIsTakenFromTheEvaluatedValue) {
  const FormCase& c = GetParam();
  struct Seen {
    int32_t integer;
    uint8_t byte, raw_byte;
    uint16_t half;
    float value;
    uint32_t raw_word;
    float raw_float;
  } seen{};
  // The same argument planted six times, each read in another form.
  const uint32_t probe = NextDoubleAddress();
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      probe, [&seen](uint32_t owner, uint32_t first, uint32_t) {
        // The reader starts at the first argument node, and each read evaluates one node and moves
        // on. The handler must return next(), since that is where the interpreter continues.
        builtins::ArgumentReader arguments(owner, first);
        seen.integer = arguments.Integer();
        seen.byte = arguments.Byte();
        seen.raw_byte = arguments.RawByte();
        seen.half = arguments.Half();
        seen.value = arguments.Float();
        seen.raw_word = arguments.RawWord();
        seen.raw_float = arguments.RawFloat();
        return arguments.next();
      });
  const ArgNode a = c.argument;
  // Seven reads need seven copies, one node each. AfterArgs(7) is kNodes + 8 * 8, the end node, so
  // a form that consumed no node or two would fail here.
  EXPECT_EQ(CallProcedure(kIndex, probe, {a, a, a, a, a, a, a}), AfterArgs(7));
  EXPECT_EQ(seen.integer, c.integer);
  EXPECT_EQ(seen.byte, c.byte);
  EXPECT_EQ(seen.raw_byte, c.raw_byte);
  EXPECT_EQ(seen.half, c.half);
  // Floats are compared by their bits because a NaN never equals itself, and so that a changed NaN
  // payload is noticed.
  EXPECT_EQ(std::bit_cast<uint32_t>(seen.value), c.float_bits);
  EXPECT_EQ(seen.raw_word, c.raw_word);
  EXPECT_EQ(std::bit_cast<uint32_t>(seen.raw_float), c.raw_word);
}

// A quiet NaN with a nonzero payload: the low bits give the raw byte and half forms something to
// show (0x01 and 0x0001), and a NaN rebuilt without its payload would differ.
constexpr uint32_t kNaNBits = 0x7FC00001;
constexpr uint32_t Bits(float f) {
  return std::bit_cast<uint32_t>(f);
}

// The values are picked so the forms disagree. 300 exceeds a byte, 65537 exceeds a half, 3.9 has
// different converted and raw bytes, and 3.0e9 lies beyond the 32-bit signed range.
INSTANTIATE_TEST_SUITE_P(
    Forms, ArgumentFormTest,
    ::testing::Values(
        FormCase{"Float39", FloatArg(3.9f), 3, 3, 0x9A, 0x999A, Bits(3.9f), Bits(3.9f)},
        FormCase{"FloatMinus39", FloatArg(-3.9f), -3, 0xFD, 0x9A, 0x999A, Bits(-3.9f), Bits(-3.9f)},
        FormCase{"FloatHuge", FloatArg(3.0e9f), 2147483647, 0xFF, 0x5E, 0xD05E, Bits(3.0e9f),
                 Bits(3.0e9f)},
        FormCase{"FloatHugeNegative", FloatArg(-3.0e9f), std::numeric_limits<int32_t>::min(), 0,
                 0x5E, 0xD05E, Bits(-3.0e9f), Bits(-3.0e9f)},
        FormCase{"FloatNaN",
                 {tavo::test::script::kTypeFloat, kNaNBits},
                 std::numeric_limits<int32_t>::min(),
                 0,
                 0x01,
                 0x0001,
                 kNaNBits,
                 kNaNBits},
        FormCase{"Integer300", IntArg(300), 300, 44, 44, 300, Bits(300.0f), 300},
        FormCase{"IntegerSeven", IntArg(7), 7, 7, 7, 7, Bits(7.0f), 7},
        FormCase{"IntegerMinusOne", IntArg(-1), -1, 0xFF, 0xFF, 0xFFFF, Bits(-1.0f), 0xFFFFFFFF},
        FormCase{"Integer65537", IntArg(65537), 65537, 1, 1, 1, Bits(65537.0f), 65537}),
    [](const ::testing::TestParamInfo<FormCase>& param) { return std::string(param.param.name); });

// The truncated float forms: the float form (an integer rounded to single precision first)
// truncated toward zero, saturating at either end; a NaN gives the most negative value.
struct TruncatedCase {
  const char* name;
  ArgNode argument;
  int32_t truncated;
  // The 64-bit result has its own expectation because it still holds values where the 32-bit one
  // saturates: 3.0e9 stays 3000000000 here but stops at 2147483647 there.
  int64_t truncated64;
};

class TruncatedFormTest : public BuiltinArgumentsTest,
                          public ::testing::WithParamInterface<TruncatedCase> {};

TEST_P(TruncatedFormTest, TheFloatFormIsTruncatedTowardZero) {
  const TruncatedCase& c = GetParam();
  int32_t truncated = 0;
  int64_t truncated64 = 0;
  const uint32_t probe = NextDoubleAddress();
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      probe, [&](uint32_t owner, uint32_t first, uint32_t) {
        builtins::ArgumentReader arguments(owner, first);
        truncated = arguments.TruncatedFloat();
        truncated64 = arguments.TruncatedFloat64();
        return arguments.next();
      });
  EXPECT_EQ(CallProcedure(kIndex, probe, {c.argument, c.argument}), AfterArgs(2));
  EXPECT_EQ(truncated, c.truncated);
  EXPECT_EQ(truncated64, c.truncated64);
}

// 3.0e9 has an exact single-precision form, so the 64-bit expectation is the round number itself.
// The NaN row shows each width giving its own most negative value.
INSTANTIATE_TEST_SUITE_P(
    Forms, TruncatedFormTest,
    ::testing::Values(
        TruncatedCase{"Float39", FloatArg(3.9f), 3, 3},
        TruncatedCase{"FloatMinus39", FloatArg(-3.9f), -3, -3},
        TruncatedCase{"FloatHuge", FloatArg(3.0e9f), 2147483647, 3000000000},
        TruncatedCase{"FloatHugeNegative", FloatArg(-3.0e9f), std::numeric_limits<int32_t>::min(),
                      -3000000000},
        TruncatedCase{"FloatNaN",
                      {tavo::test::script::kTypeFloat, kNaNBits},
                      std::numeric_limits<int32_t>::min(),
                      std::numeric_limits<int64_t>::min()},
        TruncatedCase{"IntegerMinusOne", IntArg(-1), -1, -1},
        // 2^24 + 1 has no single-precision form: it rounds to 2^24 before the truncation.
        TruncatedCase{"Integer16777217", IntArg(16777217), 16777216, 16777216}),
    [](const ::testing::TestParamInfo<TruncatedCase>& param) {
      return std::string(param.param.name);
    });

// Covers the forms whose result is an address or an index, and what the text form answers for an
// argument that is not a text.
TEST_F(BuiltinArgumentsTest, VectorTextObjectAndOwnIndexForms) {
  // The 4.25 is only a filler: the next statement overwrites z. The text goes 0x40 bytes further
  // on, clear of the vector's 12 bytes.
  const uint32_t words = PlantVector(kConstants, 1.5f, -2.0f, 4.25f);
  PlantU32(kConstants + 8,
           kNaNBits);  // z: a NaN's payload must arrive unchanged
  const uint32_t text = PlantText(kConstants + 0x40, "abc");
  struct Seen {
    uint32_t index = 0;
    uint32_t vector[3] = {};
    // The text fields start at 1 so that the 0 expected for the non-text argument has to come from
    // the reader and cannot be a leftover initial value.
    uint32_t text = 1, no_text = 1, object = 0;
  } seen;
  const uint32_t probe = NextDoubleAddress();
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      probe, [this, &seen](uint32_t owner, uint32_t first, uint32_t) {
        builtins::ArgumentReader arguments(owner, first);
        seen.index = arguments.own_index();
        vdk::guest::StackLocal<tavo::engine::transform::Vector3> local;
        // The caller supplies the storage and the reader answers its address. The words are read
        // back through that address as integers, which keeps the NaN's bits out of float
        // arithmetic.
        const uint32_t address = arguments.Vector(local.ptr());
        EXPECT_EQ(address, local.address());
        for (uint32_t i = 0; i < 3; ++i)
          seen.vector[i] = ReadU32(address + 4 * i);
        seen.text = arguments.Text();
        // This read meets the integer 9, not a text, and answers 0. The node is consumed all the
        // same: the object read after it finds its own node, and the call ends at AfterArgs(4).
        seen.no_text = arguments.Text();
        seen.object = arguments.Object();
        return arguments.next();
      });
  // Uses 612 instead of the shared index, so own_index must follow the call being made.
  EXPECT_EQ(CallProcedure(612, probe,
                          {VectorArg(words), TextArg(text), IntArg(9),
                           tavo::test::script::ObjectArg(0x82950100)}),
            AfterArgs(4));
  EXPECT_EQ(seen.index, 612u);
  EXPECT_EQ(seen.vector[0], Bits(1.5f));
  EXPECT_EQ(seen.vector[1], Bits(-2.0f));
  EXPECT_EQ(seen.vector[2], kNaNBits);
  EXPECT_EQ(seen.text, text);
  EXPECT_EQ(seen.no_text, 0u);
  EXPECT_EQ(seen.object, 0x82950100u);
}

TEST_F(BuiltinArgumentsTest, ArgumentsAreEvaluatedInOrderEachFromTheNodeTheLastReturned) {
  std::vector<uint32_t> order;
  for (uint32_t i = 0; i < 3; ++i) {
    // Each function logs its number when it is evaluated and yields 100 plus that number, so the
    // log shows the order of evaluation and the values show which read received which result.
    PlantFunction(10 + i, [this, &order, i](uint32_t, uint32_t first, uint32_t result) {
      order.push_back(i);
      PlantValue(result, 100 + i, 6);
      return first;
    });
  }
  std::vector<int32_t> values;
  const uint32_t probe = NextDoubleAddress();
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      probe, [&values](uint32_t owner, uint32_t first, uint32_t) {
        builtins::ArgumentReader arguments(owner, first);
        // Constructing the reader evaluates nothing and moves past nothing: before the first read,
        // next() is still the first argument node.
        EXPECT_EQ(arguments.next(), first);
        for (int i = 0; i < 3; ++i)
          values.push_back(arguments.Integer());
        return arguments.next();
      });
  EXPECT_EQ(
      CallProcedure(kIndex, probe,
                    {{kTypeCallFunction, 10}, {kTypeCallFunction, 11}, {kTypeCallFunction, 12}}),
      AfterArgs(3));
  EXPECT_EQ(order, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(values, (std::vector<int32_t>{100, 101, 102}));
}

// ---- Placeholder procedures
// --------------------------------------------------------------------

struct PlaceholderCase {
  const char* name;
  uint32_t handler;
  uint32_t index;      // the index the call uses
  // Nodes planted after the call node, whether or not the handler takes them.
  uint32_t arguments;  // the call's argument count (each a counting call)
  // Fixes both the expected count and the returned node. With one argument planted and none
  // evaluated, the call returns AfterArgs(0), which is the argument node itself.
  uint32_t evaluated;  // how many the handler evaluates
};

class PlaceholderTest : public BuiltinArgumentsTest,
                        public ::testing::WithParamInterface<PlaceholderCase> {};

TEST_P(PlaceholderTest, ConsumesExactlyItsArgumentsAndLeavesStatusZero) {
  const PlaceholderCase& c = GetParam();
  // A nonzero value left from before, so that a stale status reaching the call's value would show
  // up as 0x55 where 0 is expected below.
  PlantU8(kStatusByte, 0x55);
  std::vector<ArgNode> args(c.arguments, CountingCall());
  ScriptNodes nodes;
  // The nodes are assembled by hand because CallProcedure takes an initializer list, whose length
  // is fixed where it is written, while here the number of arguments comes from the case.
  PlantSlot(tavo::test::script::kProcedureTable, 8, c.index, c.handler);
  nodes.Add(kTypeCallProcedure, c.index, 0);
  for (const ArgNode& a : args)
    nodes.Add(a.type, a.payload, 1);
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  // The returned node and the counter are checked separately: the first shows how far the handler
  // moved, the second that it got there by evaluating and not by skipping nodes.
  EXPECT_EQ(Evaluate(kNodes), AfterArgs(c.evaluated));
  EXPECT_EQ(counted_calls_, static_cast<int>(c.evaluated));
  EXPECT_EQ(ValueType(), 20u);
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_TRUE(errors().empty());
}

// "Served" rows call a conditional handler under its own index, "Other" rows under a different
// one, often a neighbour such as 834 for the 833 handler, so a test for a range of indices would
// be caught.
INSTANTIATE_TEST_SUITE_P(
    Placeholders, PlaceholderTest,
    ::testing::Values(PlaceholderCase{"NoOperation", kNoOperation, kIndex, 0, 0},
                      PlaceholderCase{"SkipOne", kSkipOneArgument, kIndex, 1, 1},
                      PlaceholderCase{"SkipOneSecond", kSkipOneArgumentSecond, kIndex, 1, 1},
                      PlaceholderCase{"SkipValueAndText", kSkipValueAndText, kIndex, 2, 2},
                      PlaceholderCase{"If706Served", kSkipOneIf706, 706, 1, 1},
                      PlaceholderCase{"If706Other", kSkipOneIf706, 707, 1, 0},
                      PlaceholderCase{"If833Served", kSkipOneIf833, 833, 1, 1},
                      PlaceholderCase{"If833Other", kSkipOneIf833, 834, 1, 0},
                      PlaceholderCase{"If834Served", kSkipOneIf834, 834, 1, 1},
                      PlaceholderCase{"If835Served", kSkipOneIf835, 835, 1, 1},
                      PlaceholderCase{"If835Other", kSkipOneIf835, 706, 1, 0},
                      PlaceholderCase{"Three709Served", kSkipThreeIf709, 709, 3, 3},
                      PlaceholderCase{"Three709Other", kSkipThreeIf709, 708, 3, 0},
                      PlaceholderCase{"EmptyBuiltin", kEmptyBuiltin, kIndex, 0, 0},
                      PlaceholderCase{"EmptyBuiltinSecond", kEmptyBuiltinSecond, kIndex, 0, 0},
                      PlaceholderCase{"DiscardArgument", kDiscardArgument, kIndex, 1, 1},
                      PlaceholderCase{"DiscardArgumentSecond", kDiscardArgumentSecond, kIndex, 1,
                                      1}),
    [](const ::testing::TestParamInfo<PlaceholderCase>& param) {
      return std::string(param.param.name);
    });

TEST_F(BuiltinArgumentsTest, PlaceholdersPassTheirValuesToTheEmptyFunctions) {
  // Each record starts with a number naming the double that made it, followed by the arguments it
  // received. One list for all of them checks order and values together.
  std::vector<std::vector<uint32_t>> calls;
  RegisterDouble<uint32_t(int32_t)>(kEmptyObjectQueryA, [&calls](int32_t v) {
    calls.push_back({1, static_cast<uint32_t>(v)});
    return 0u;
  });
  RegisterDouble<uint32_t(int32_t)>(kEmptyObjectQueryB, [&calls](int32_t v) {
    calls.push_back({2, static_cast<uint32_t>(v)});
    return 0u;
  });
  RegisterDouble<void(int32_t, int32_t)>(kEmptyPassHookB, [&calls](int32_t a, int32_t b) {
    calls.push_back({3, static_cast<uint32_t>(a), static_cast<uint32_t>(b)});
  });
  // The hook receives an address, not the components, so the double reads the three words while
  // the call is still running.
  RegisterDouble<void(uint32_t)>(kEmptyPassHookA, [this, &calls](uint32_t v) {
    calls.push_back({4, ReadU32(v), ReadU32(v + 4), ReadU32(v + 8)});
  });
  RegisterDouble<void(uint32_t, float, int32_t)>(
      kEmptyPassHookC, [this, &calls](uint32_t v, float f, int32_t n) {
        calls.push_back({5, ReadU32(v + 8), Bits(f), static_cast<uint32_t>(n)});
      });
  RegisterDouble<void(uint32_t, int32_t)>(kEmptyCameraHook, [&calls](uint32_t mode, int32_t v) {
    calls.push_back({6, mode, static_cast<uint32_t>(v)});
  });
  RegisterDouble<void()>(kEmptyFrontEndHook, [&calls]() { calls.push_back({7}); });
  const uint32_t words = PlantVector(kConstants, 1.0f, 2.0f, 3.0f);

  // The query takes an integer, so -2.5 arrives as -2: cut toward zero, not rounded down to -3.
  EXPECT_EQ(CallProcedure(kIndex, kPassIntegerToQueryA, {FloatArg(-2.5f)}), AfterArgs(1));
  EXPECT_EQ(CallProcedure(kIndex, kPassIntegerToQueryB, {IntArg(8)}), AfterArgs(1));
  EXPECT_EQ(CallProcedure(kIndex, kPassIntegersToHook, {IntArg(4), FloatArg(5.9f)}), AfterArgs(2));
  EXPECT_EQ(CallProcedure(kIndex, kPassVectorToHook, {VectorArg(words)}), AfterArgs(1));
  // The integer 7 lands in the hook's float parameter and must arrive as 7.0f, which shows that
  // this argument is read in the converting float form and not as a raw word.
  EXPECT_EQ(
      CallProcedure(kIndex, kPassVectorFloatInteger, {VectorArg(words), IntArg(7), IntArg(9)}),
      AfterArgs(3));
  EXPECT_EQ(CallProcedure(kIndex, kCameraHookMode1, {IntArg(11)}), AfterArgs(1));
  EXPECT_EQ(CallProcedure(kIndex, kCameraHookMode2, {IntArg(12)}), AfterArgs(1));
  EXPECT_EQ(CallProcedure(kIndex, kCallFrontEndHook, {}), AfterArgs(0));

  // The whole list is compared, so a missing, repeated or extra hook call fails as surely as a
  // wrong value.
  EXPECT_EQ(calls, (std::vector<std::vector<uint32_t>>{
                       {1, static_cast<uint32_t>(-2)},
                       {2, 8},
                       {3, 4, 5},
                       {4, Bits(1.0f), Bits(2.0f), Bits(3.0f)},
                       {5, Bits(3.0f), Bits(7.0f), 9},
                       {6, 1, 11},
                       {6, 2, 12},
                       {7},
                   }));
}

// ---- Script state change
// -----------------------------------------------------------------------

class ScriptStateChangeTest : public BuiltinArgumentsTest {
 protected:
  static constexpr uint32_t kCurrent = 0x82951000;
  static constexpr uint32_t kOther = 0x82952000;

  // Starts from a current state, a loop depth of 2 and a clear status, so that each effect of a
  // change is visible as a departure from these.
  void SetUp() override {
    BuiltinArgumentsTest::SetUp();
    PlantU32(kInstance + 8, kCurrent);
    PlantU32(kLoopDepth, 2);
    PlantU8(kStatusByte, 0);
    // Stands for the real switch: it records the call, stores the new state at +8 of the instance
    // and answers 1 for success.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kSwitchScriptState,
                                                 [this](uint32_t instance, uint32_t state) {
                                                   switches_.push_back({instance, state});
                                                   PlantU32(instance + 8, state);
                                                   return 1u;
                                                 });
  }
  std::vector<std::pair<uint32_t, uint32_t>> switches_;
};

// Asking for the state already at +8 of the instance returns before the switch: no call is
// recorded, and the loops and the status stay as they were.
TEST_F(ScriptStateChangeTest, TheCurrentStateChangesNothing) {
  builtins::kChangeScriptState(kInstance, kCurrent, 0);
  EXPECT_TRUE(switches_.empty());
  EXPECT_EQ(ReadU32(kLoopDepth), 2u);
  EXPECT_EQ(ReadU8(kStatusByte), 0u);
}

TEST_F(ScriptStateChangeTest, AnotherStateRestartsTheRulesAndAbandonsTheLoops) {
  // The last argument is the keep-going flag. 0x100 has a zero low byte, so it must act like 0 and
  // abandon the list; testing the whole word would wrongly keep going.
  builtins::kChangeScriptState(kInstance, kOther,
                               0x100);  // only the low byte counts
  EXPECT_EQ(switches_, (std::vector<std::pair<uint32_t, uint32_t>>{{kInstance, kOther}}));
  EXPECT_EQ(ReadU32(kLoopDepth), 0u);
  EXPECT_EQ(ReadU8(kStatusByte), 8u);
}

// With the flag set the switch is still made, but the loop depth and the status stay untouched, so
// the running list can carry on.
TEST_F(ScriptStateChangeTest, KeepGoingChangesTheStateAndLeavesTheList) {
  builtins::kChangeScriptState(kInstance, kOther, 1);
  EXPECT_EQ(switches_.size(), 1u);
  EXPECT_EQ(ReadU32(kLoopDepth), 2u);
  EXPECT_EQ(ReadU8(kStatusByte), 0u);
}

TEST_F(ScriptStateChangeTest, ASwitchThatAnswersZeroLeavesNoStatus) {
  // Replaces the double from SetUp. The answer 0x100 is nonzero as a word but zero in its low
  // byte, and must count as a failed switch: the depth stays 2 and no status is set.
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kSwitchScriptState,
                                               [](uint32_t, uint32_t) { return 0x100u; });
  builtins::kChangeScriptState(kInstance, kOther, 0);
  EXPECT_EQ(ReadU32(kLoopDepth), 2u);
  EXPECT_EQ(ReadU8(kStatusByte), 0u);
}

// An empty built-in writes no result of its own, so a function call to it leaves the earlier
// value, 1234 tagged 6, in place. The same handler called as a procedure yields a value tagged 20
// with word 0.
TEST_F(BuiltinArgumentsTest, AnEmptyBuiltinAsAFunctionLeavesTheResultAsItWas) {
  PlantValue(kValue, 1234, 6);
  EXPECT_EQ(CallFunction(kIndex, kEmptyBuiltin, {}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 1234u);
  EXPECT_EQ(ValueType(), 6u);
}

}  // namespace
