// The colour routines and the colour built-in (function table 87 to 97), run from assembled nodes
// through the function table. A colour is word 0 of a value of type 40: component 0 in its most
// significant byte, each a percentage 0..100.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "script/queries/queries_api.h"
#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::ArgNode;
using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;

constexpr uint32_t kFnColourOperation = 0x82258478;
constexpr uint32_t kColourType = 40;
constexpr uint32_t kIntegerType = 6;

class ColourTest : public BuiltinCallTest {
 protected:
  uint32_t Word0() { return ReadU32(tavo::test::script::kValue); }
  uint32_t Type() { return ReadU32(tavo::test::script::kValue + 12); }
};

// A percentage argument: an integer, or a float truncated toward zero with saturation (NaN the
// most negative integer), then clamped to 0..100.
TEST_F(ColourTest, PercentagesAreTruncatedSaturatedAndClamped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    ArgNode arg;
    uint8_t expected;
  } cases[] = {
      {IntArg(250), 100},          {IntArg(-3), 0},           {IntArg(100), 100},
      {IntArg(101), 100},          {IntArg(0), 0},            {IntArg(57), 57},
      {FloatArg(42.9f), 42},       {FloatArg(99.9f), 99},     {FloatArg(-0.9f), 0},
      {FloatArg(-0.0f), 0},        {FloatArg(0.0f), 0},       {FloatArg(nan), 0},
      {FloatArg(-nan), 0},         {FloatArg(inf), 100},      {FloatArg(-inf), 0},
      {FloatArg(3.0e9f), 100},     {FloatArg(-3.0e9f), 0},    {FloatArg(100.99f), 100},
      {IntArg(INT32_MIN), 0},      {IntArg(INT32_MAX), 100},  {IntArg(0x164), 100},
  };
  for (const auto& c : cases) {
    PlantU32(tavo::test::script::kValue, 0xDEADBEEF);
    // Three components: the case in component 1, component 3 cleared.
    EXPECT_EQ(CallFunction(93, kFnColourOperation, {IntArg(7), c.arg, IntArg(9)}), AfterArgs(3));
    EXPECT_EQ(Word0(), 0x07000900u | (uint32_t{c.expected} << 16))
        << std::bit_cast<uint32_t>(c.arg.payload) << " type " << int{c.arg.type};
    EXPECT_EQ(Type(), kColourType);
  }
}

TEST_F(ColourTest, FourComponentsFillEveryByte) {
  PlantU32(tavo::test::script::kValue, 0xFFFFFFFF);
  EXPECT_EQ(CallFunction(92, kFnColourOperation,
                         {IntArg(10), FloatArg(20.5f), IntArg(-30), IntArg(250)}),
            AfterArgs(4));
  EXPECT_EQ(Word0(), 0x0A140064u);
  EXPECT_EQ(Type(), kColourType);
}

TEST_F(ColourTest, AddingCapsEachComponentAt100) {
  const struct {
    uint32_t a, b, expected;
  } cases[] = {
      {0x3C320064, 0x320A1401, 0x643C1464},  // (60,50,0,100) + (50,10,20,1)
      {0x00000000, 0x00000000, 0x00000000},
      {0x0102037F, 0x64646464, 0x64646464},
      {0xFFFFFFFF, 0xFFFFFFFF, 0x64646464},  // sums up to 510 stay within their byte
      {0x000000FF, 0x00000001, 0x00000064},  // no carry into the next component
      {0x32000000, 0x32000000, 0x64000000},  // exactly 100
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CallFunction(87, kFnColourOperation,
                           {IntArg(static_cast<int32_t>(c.a)), IntArg(static_cast<int32_t>(c.b))}),
              AfterArgs(2));
    EXPECT_EQ(Word0(), c.expected) << std::hex << c.a << " + " << c.b;
    EXPECT_EQ(Type(), kColourType);
    // The routine itself, as the other colour built-ins call it at 0x822583B8.
    EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(0x822583B8, c.a, c.b), c.expected);
  }
}

TEST_F(ColourTest, AddingToOneComponentTakesTheNumbersLowByte) {
  const struct {
    uint32_t index;
    uint32_t colour;
    ArgNode n;
    uint32_t expected;
  } cases[] = {
      {88, 0x00102030, IntArg(-1), 0x64102030},      // 0xFF added: capped
      {88, 0x00102030, IntArg(0x105), 0x05102030},   // the low byte only
      {89, 0x01020304, IntArg(7), 0x01090304},
      {90, 0x01020304, IntArg(5), 0x01020804},
      {91, 0x01020304, FloatArg(2.9f), 0x01020306},  // truncated toward zero
      {91, 0x01020304, FloatArg(std::numeric_limits<float>::quiet_NaN()), 0x01020304},
      {90, 0x01020304, FloatArg(5.0e9f), 0x01026404},  // 0x7FFFFFFF: low byte 0xFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CallFunction(c.index, kFnColourOperation,
                           {IntArg(static_cast<int32_t>(c.colour)), c.n}),
              AfterArgs(2));
    EXPECT_EQ(Word0(), c.expected) << c.index;
    EXPECT_EQ(Type(), kColourType);
  }
}

TEST_F(ColourTest, ReadingAComponentCapsItAt100) {
  const struct {
    uint32_t index;
    uint32_t colour;
    uint32_t expected;
  } cases[] = {
      {94, 0xC8000000, 100}, {94, 0x01020304, 1}, {95, 0x01020304, 2},
      {96, 0x01020304, 3},   {97, 0x01020304, 4}, {97, 0x000000FF, 100},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CallFunction(c.index, kFnColourOperation, {IntArg(static_cast<int32_t>(c.colour))}),
              AfterArgs(1));
    EXPECT_EQ(Word0(), c.expected) << c.index;
    EXPECT_EQ(Type(), kIntegerType);
  }
}

TEST_F(ColourTest, AnIndexNotServedEvaluatesNothingAndAnswersZero) {
  for (const uint32_t index : {86u, 98u, 0u}) {
    PlantU32(tavo::test::script::kValue, 0x12345678);
    EXPECT_EQ(CallFunction(index, kFnColourOperation, {IntArg(5), IntArg(6)}), AfterArgs(0));
    EXPECT_EQ(Word0(), 0u);
    EXPECT_EQ(Type(), kIntegerType);
  }
}

}  // namespace
