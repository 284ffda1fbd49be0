// The script built-ins 1 to 26, called as the call-built-in instruction calls them: a planted
// run cursor whose code holds the destination argument that follows the call, and an argument
// area on the run's stack. Results are checked against the C runtime's own functions and the
// console's random generator.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/convert.h>
#include <vdkruntime/crt/math.h>
#include <vdkruntime/crt/random.h>

#include "game/sound_alloc_fixture.h"
#include "game/sound_script_assembler.h"
#include "sound/framework/ids/id_registry_api.h"
#include "sound/playback/output/output_services_api.h"
#include "sound/script/builtins/builtins_api.h"
#include "sound/script/cursor/cursor_api.h"
#include "sound/script/runs/monitor_api.h"

namespace {

namespace script = tavo::sound::script;
using sound_script_test::ScriptCode;

uint32_t Bits(float value) {
  return std::bit_cast<uint32_t>(value);
}
uint32_t Word(int32_t value) {
  return static_cast<uint32_t>(value);
}

class SoundScriptBuiltinsTest : public tavo::test::SoundAllocTest {
 protected:
  // The run: cursor, code, data area, stack block (the argument area at its start).
  static constexpr uint32_t kCursor = 0x82640000;
  static constexpr uint32_t kCode = 0x82641000;
  static constexpr uint32_t kData = 0x82642000;
  static constexpr uint32_t kDataSize = 64;
  static constexpr uint32_t kStack = 0x82643000;
  static constexpr uint32_t kStackSize = 64;
  static constexpr uint32_t kHost = 0x82644000;
  static constexpr uint32_t kSource = 0x82645000;
  static constexpr uint32_t kSourceTable = 0x82645100;
  // Code addresses of the doubles.
  static constexpr uint32_t kHoldCode = 0x82500000;
  static constexpr uint32_t kReleaseCode = 0x82500010;
  static constexpr uint32_t kRegisterCode = 0x82500020;

  void SetUp() override {
    SoundAllocTest::SetUp();
    saved_seed_ = vdk::crt::RandSeed();
    for (uint32_t offset = 0; offset < 116; offset += 4)
      PlantU32(kCursor + offset, 0);
    PlantU32(kCursor + 24, kStack);      // stack base
    PlantU32(kCursor + 48, kStackSize);  // stack size
    PlantU32(kCursor + 32, kData);       // data area
    PlantU32(kCursor + 84, kDataSize);   // its size
    PlantU32(kCursor + 36, kCode);       // code buffer
    PlantU32(kCursor + 56, kHost);       // host object
    for (uint32_t offset = 0; offset < kDataSize; offset += 4)
      PlantU32(kData + offset, 0);
    for (uint32_t offset = 0; offset < kStackSize + 16; offset += 4)
      PlantU32(kStack + offset, 0);
    for (uint32_t offset = 0; offset < 64; offset += 4)
      PlantU32(kHost + offset, 0);
    Destination(ScriptCode().Data(0));
  }
  void TearDown() override {
    vdk::crt::Srand(saved_seed_);
    script::ClearScriptStringObjects();
    SoundAllocTest::TearDown();
  }

  // The code after the call instruction: the destination argument (and whatever follows).
  void Destination(const ScriptCode& code) {
    const std::vector<uint8_t> bytes = code.Bytes();
    PlantBytes(kCode, bytes);
    PlantU32(kCursor + 44, static_cast<uint32_t>(bytes.size()));  // end position
  }
  // The argument cells at the stack base, pushed (stack top past them).
  void Cells(const std::vector<uint32_t>& cells) {
    for (size_t i = 0; i < cells.size(); ++i)
      PlantU32(kStack + 4 * static_cast<uint32_t>(i), cells[i]);
    PlantU32(kCursor + 12, 4 * static_cast<uint32_t>(cells.size()));  // stack top
  }
  void Call(int32_t number, uint32_t arguments = kStack) {
    const script::ScriptBuiltin builtin = script::GetScriptBuiltin(number);
    ASSERT_NE(builtin, nullptr) << number;
    builtin(script::CursorPtr(kCursor), arguments);
  }
  uint32_t ReadPosition() const { return ReadU32(kCursor + 16); }
  uint32_t Result() const { return ReadU32(kData); }
  float FloatResult() const { return std::bit_cast<float>(Result()); }

  // A script string object (a live one) at the address holding a copy of the text.
  uint32_t StringObject(uint32_t address, const std::string& text) {
    MakeString(address, text);
    script::AddScriptStringObject(address);
    return address;
  }

  // The source record with doubles in its hold (5), release (6) and register (7) slots.
  void PlantSourceRecord() {
    PlantU32(kCursor + 52, kSource);
    PlantU32(kSource, kSourceTable);
    PlantU32(kSourceTable + 20, kHoldCode);
    PlantU32(kSourceTable + 24, kReleaseCode);
    PlantU32(kSourceTable + 28, kRegisterCode);
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kHoldCode, [this](uint32_t record, uint32_t h) {
      calls_.push_back("hold " + std::to_string(h) + (record == kSource ? "" : " elsewhere"));
      return 0u;
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kReleaseCode, [this](uint32_t record, uint32_t h) {
      calls_.push_back("release " + std::to_string(h) + (record == kSource ? "" : " elsewhere"));
      return 0u;
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kRegisterCode, [this](uint32_t record, uint32_t h, uint32_t host, uint32_t count) {
          calls_.push_back("register " + std::to_string(h) + " host " + std::to_string(host) +
                           " count " + std::to_string(count) +
                           (record == kSource ? "" : " elsewhere"));
          return 0u;
        });
  }

  uint32_t saved_seed_ = 1;
  std::vector<std::string> calls_;
};

TEST_F(SoundScriptBuiltinsTest, NumbersOneToTwentySixHaveBuiltinsAndNoOthers) {
  EXPECT_EQ(script::GetScriptBuiltin(0), nullptr);
  EXPECT_EQ(script::GetScriptBuiltin(27), nullptr);
  EXPECT_EQ(script::GetScriptBuiltin(-1), nullptr);
  EXPECT_EQ(script::GetScriptBuiltin(std::numeric_limits<int32_t>::min()), nullptr);
  EXPECT_EQ(script::GetScriptBuiltin(1), &script::ScriptBuiltinRandomInt);
  EXPECT_EQ(script::GetScriptBuiltin(10), &script::ScriptBuiltinPitchToRatio);
  EXPECT_EQ(script::GetScriptBuiltin(26), &script::ScriptBuiltinMid);
  for (int32_t number = 1; number <= 26; ++number)
    EXPECT_NE(script::GetScriptBuiltin(number), nullptr) << number;
}

// Built-ins with a numeric result and no random draw: number, argument cells, the result word.
struct NumericCase {
  const char* what;
  int32_t number;
  std::vector<uint32_t> cells;
  uint32_t expected;
};

const float kNan = std::numeric_limits<float>::quiet_NaN();

float CrtSingle(double value) {
  return static_cast<float>(value);
}

std::vector<NumericCase> NumericCases() {
  using vdk::crt::Cos;
  using vdk::crt::Exp;
  using vdk::crt::Log;
  using vdk::crt::Log10;
  using vdk::crt::Pow;
  using vdk::crt::Sin;
  return {
      {"abs float of -2.5", 5, {Bits(-2.5f)}, Bits(2.5f)},
      {"abs float keeps 3", 5, {Bits(3.0f)}, Bits(3.0f)},
      {"abs float of -0 stays -0", 5, {0x80000000u}, 0x80000000u},
      {"abs float flips a NaN's sign", 5, {0x7FC00001u}, 0xFFC00001u},
      {"abs int of -5", 6, {Word(-5)}, 5},
      {"abs int of the smallest integer", 6, {0x80000000u}, 0x80000000u},
      {"mod float 5.5 by 0", 7, {Bits(5.5f), Bits(0.0f)}, Bits(0.0f)},
      {"mod float 5.5 by 2", 7, {Bits(5.5f), Bits(2.0f)}, Bits(1.5f)},
      {"mod float -5.5 by 2", 7, {Bits(-5.5f), Bits(2.0f)}, Bits(-1.5f)},
      {"mod float by -0", 7, {Bits(5.5f), 0x80000000u}, Bits(0.0f)},
      {"mod int 7 by 3", 8, {7, 3}, 1},
      {"mod int -7 by 3", 8, {Word(-7), 3}, Word(-1)},
      {"mod int 7 by -3", 8, {7, Word(-3)}, 1},
      {"mod int 5 by 0", 8, {5, 0}, 0},
      {"mod int smallest by -1", 8, {0x80000000u, Word(-1)}, 0},
      {"int to float rounds to single", 9, {16777217}, Bits(16777216.0f)},
      {"int to float of -3", 9, {Word(-3)}, Bits(-3.0f)},
      {"pitch 0 is the first step ratio", 10, {Bits(0.0f)}, Bits(1.0f)},
      {"pitch -0 takes the non-negative path", 10, {0x80000000u}, Bits(1.0f)},
      {"pitch 12 is an octave up", 10, {Bits(12.0f)}, Bits(2.0f)},
      {"pitch -12 is an octave down", 10, {Bits(-12.0f)}, Bits(0.5f)},
      {"pitch 24", 10, {Bits(24.0f)}, Bits(4.0f)},
      {"pitch -36", 10, {Bits(-36.0f)}, Bits(0.125f)},
      {"pitch 1 is one step", 10, {Bits(1.0f)}, Bits(CrtSingle(std::exp2(1.0 / 12.0)))},
      {"pitch 3e38 doubles to infinity",
       10,
       {Bits(3.0e38f)},
       Bits(std::numeric_limits<float>::infinity())},
      {"pitch -3e38 halves to 0", 10, {Bits(-3.0e38f)}, Bits(0.0f)},
      {"floor of -1.5", 13, {Bits(-1.5f)}, Bits(-2.0f)},
      {"floor of 2.75", 13, {Bits(2.75f)}, Bits(2.0f)},
      {"floor to int of -1.5", 14, {Bits(-1.5f)}, Word(-2)},
      {"floor to int of 3e9 saturates", 14, {Bits(3.0e9f)}, 0x7FFFFFFFu},
      {"floor to int of -3e9 saturates", 14, {Bits(-3.0e9f)}, 0x80000000u},
      {"floor to int of NaN", 14, {Bits(kNan)}, 0x80000000u},
      {"cos of 0.75", 15, {Bits(0.75f)}, Bits(CrtSingle(Cos(0.75f)))},
      {"cos of -2", 15, {Bits(-2.0f)}, Bits(CrtSingle(Cos(-2.0f)))},
      {"sin of 0.75", 16, {Bits(0.75f)}, Bits(CrtSingle(Sin(0.75f)))},
      {"sin of 100", 16, {Bits(100.0f)}, Bits(CrtSingle(Sin(100.0f)))},
      {"log10 of 100", 17, {Bits(100.0f)}, Bits(2.0f)},
      {"log10 of 3.7", 17, {Bits(3.7f)}, Bits(CrtSingle(Log10(3.7f)))},
      {"log10 of 0", 17, {Bits(0.0f)}, Bits(0.0f)},
      {"log10 of NaN", 17, {Bits(kNan)}, Bits(0.0f)},
      {"ln of -1", 18, {Bits(-1.0f)}, Bits(0.0f)},
      {"ln of 3.7", 18, {Bits(3.7f)}, Bits(CrtSingle(Log(3.7f)))},
      {"exp of 1.5", 19, {Bits(1.5f)}, Bits(CrtSingle(Exp(1.5f)))},
      {"exp of -100", 19, {Bits(-100.0f)}, Bits(CrtSingle(Exp(-100.0f)))},
      {"pow 2.5 to 3.25", 21, {Bits(2.5f), Bits(3.25f)}, Bits(CrtSingle(Pow(2.5f, 3.25f)))},
      {"pow -8 to 0.5", 21, {Bits(-8.0f), Bits(0.5f)}, Bits(CrtSingle(Pow(-8.0f, 0.5f)))},
  };
}

TEST_F(SoundScriptBuiltinsTest, NumericBuiltinsWriteTheirResultAndConsumeTheDestination) {
  for (const NumericCase& c : NumericCases()) {
    SCOPED_TRACE(c.what);
    PlantU32(kData, 0xDEADBEEF);
    PlantU32(kCursor + 16, 0);
    Cells(c.cells);
    Call(c.number);
    EXPECT_EQ(Result(), c.expected);
    EXPECT_EQ(ReadPosition(), 8u);  // the destination argument read
  }
}

TEST_F(SoundScriptBuiltinsTest, PitchToRatioOfNanAndInfinityIsNan) {
  for (const float x :
       {kNan, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(x);
    PlantU32(kCursor + 16, 0);
    Cells({Bits(x)});
    Call(10);
    EXPECT_TRUE(std::isnan(FloatResult()));
  }
}

TEST_F(SoundScriptBuiltinsTest, PitchToRatioFollowsTwoToTheStepsOverTwelve) {
  for (const float x : {0.5f, 5.0f, 7.0f, 11.0f, 13.0f, -5.0f, -7.0f, 30.0f}) {
    SCOPED_TRACE(x);
    PlantU32(kCursor + 16, 0);
    Cells({Bits(x)});
    Call(10);
    EXPECT_NEAR(FloatResult(), std::exp2(x / 12.0), 2e-3 * std::exp2(x / 12.0));
  }
}

TEST_F(SoundScriptBuiltinsTest, PitchToRatioOfWholeStepsIsTheStepRatioOrItsInverse) {
  // A whole step has nothing to interpolate: up, the step ratio single(2^(i / 12)) itself; down,
  // one over it, rounded to single.
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const float step = CrtSingle(std::exp2(i / 12.0));
    PlantU32(kCursor + 16, 0);
    Cells({Bits(static_cast<float>(i))});
    Call(10);
    EXPECT_EQ(Result(), Bits(step));
    PlantU32(kCursor + 16, 0);
    Cells({Bits(static_cast<float>(-i))});
    Call(10);
    EXPECT_EQ(Result(), Bits(CrtSingle(1.0 / step)));
  }
}

TEST_F(SoundScriptBuiltinsTest, PitchToRatioInterpolatesInsideAStep) {
  // t + u + u^2 / 2 with u = z * t, z = f * ln 2 / 12 below 0.058, stands for t * e^z. In the
  // first step (t = 1) only the cubic term is missing: under 4e-5 of the ratio. In the others
  // u^2 / 2 overshoots z^2 * t / 2 by z^2 * t * (t - 1) / 2: under 1.6e-3 of the ratio.
  const struct {
    float x;
    double tolerance;
  } cases[] = {{0.25f, 4e-5},     {0.5f, 4e-5},    {0.999f, 4e-5},   {12.75f, 4e-5},
               {-0.5f, 4e-5},     {-24.9f, 4e-5},  {5.5f, 1.6e-3},   {10.75f, 1.6e-3},
               {11.999f, 1.6e-3}, {40.1f, 1.6e-3}, {-6.75f, 1.6e-3}, {-11.999f, 1.6e-3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    PlantU32(kCursor + 16, 0);
    Cells({Bits(c.x)});
    Call(10);
    const double expected = std::exp2(c.x / 12.0);
    EXPECT_NEAR(FloatResult(), expected, c.tolerance * expected);
  }
}

TEST_F(SoundScriptBuiltinsTest, PitchToRatioCountsOctavesUpFromTheSingleProduct) {
  // Up, the octave count is floor(single(x * single(1/12))): for this x just below 60 the product
  // rounds to 5 while the step stays 11.99..., so the ratio is twice 2^(x / 12). Down, the count
  // comes from the double product (4), and the ratio is 2^(x / 12).
  const float x = 59.9999962f;
  PlantU32(kCursor + 16, 0);
  Cells({Bits(x)});
  Call(10);
  EXPECT_NEAR(FloatResult(), 2.0 * std::exp2(x / 12.0), 3.2e-3 * std::exp2(x / 12.0));
  PlantU32(kCursor + 16, 0);
  Cells({Bits(-x)});
  Call(10);
  EXPECT_NEAR(FloatResult(), std::exp2(-x / 12.0), 1.6e-3 * std::exp2(-x / 12.0));
}

TEST_F(SoundScriptBuiltinsTest, ANumericBuiltinWithARefusedDestinationStoresNothing) {
  // A read-only data argument: the float binder refuses it and leaves the read position there.
  Destination(ScriptCode().Arg(sound_script_test::kArgDataConst, 0));
  PlantU32(kData, 0xDEADBEEF);
  Cells({Bits(0.75f)});
  Call(16);
  EXPECT_EQ(Result(), 0xDEADBEEFu);
  EXPECT_EQ(ReadPosition(), 0u);
}

TEST_F(SoundScriptBuiltinsTest, ArgumentCellsPastTheStackBlockReadAsZero) {
  // The argument area is the last cell of an 8-byte stack: the divisor would lie past the block,
  // where the word 3 is planted, and reads as 0 (no argument), so the remainder is 0, not 7 % 3.
  PlantU32(kCursor + 48, 8);
  PlantU32(kStack + 4, 7);
  PlantU32(kStack + 8, 3);
  PlantU32(kCursor + 12, 8);
  Call(8, kStack + 4);
  EXPECT_EQ(Result(), 0u);
  EXPECT_EQ(ReadPosition(), 8u);
}

TEST_F(SoundScriptBuiltinsTest, ACellAcrossTheEndOfTheStackBlockReadsAsZero) {
  // An argument base 6 bytes into an 8-byte stack: the cell's last two bytes lie past the block.
  // Read whole, the cell would be -1 and its absolute value 1.
  PlantU32(kCursor + 48, 8);
  PlantU32(kStack + 4, 0x0000FFFFu);
  PlantU32(kStack + 8, 0xFFFF0000u);
  PlantU32(kCursor + 12, 8);
  Call(6, kStack + 6);
  EXPECT_EQ(Result(), 0u);
  EXPECT_EQ(ReadPosition(), 8u);
}

TEST_F(SoundScriptBuiltinsTest, NoArgumentAreaReadsEveryCellAsZero) {
  Call(6, 0);  // abs int of a missing argument
  EXPECT_EQ(Result(), 0u);
  EXPECT_EQ(ReadPosition(), 8u);
}

TEST_F(SoundScriptBuiltinsTest, NoOpsReadNoDestination) {
  PlantU32(kData, 0xDEADBEEF);
  Call(11);
  Call(12);
  EXPECT_EQ(ReadPosition(), 0u);
  EXPECT_EQ(Result(), 0xDEADBEEFu);
}

// The console's generator: seed = seed * 214013 + 2531011, value (seed >> 16) & 0x7FFF.
std::vector<int32_t> ConsoleRandSequence(uint32_t seed, int count) {
  std::vector<int32_t> values;
  for (int i = 0; i < count; ++i) {
    seed = seed * 214013u + 2531011u;
    values.push_back(static_cast<int32_t>((seed >> 16) & 0x7FFF));
  }
  return values;
}

constexpr float kRandomScale = 1.0f / 32767.0f;

TEST_F(SoundScriptBuiltinsTest, RandomIntScalesTheConsoleGeneratorsValues) {
  for (const int32_t n : {100, 0, -10, 1, 0x7FFFFFFF}) {
    SCOPED_TRACE(n);
    vdk::crt::Srand(12345);
    const std::vector<int32_t> draws = ConsoleRandSequence(12345, 6);
    for (const int32_t r : draws) {
      PlantU32(kCursor + 16, 0);
      Cells({Word(n)});
      Call(1);
      const float product = static_cast<float>(r) * static_cast<float>(n);
      EXPECT_EQ(static_cast<int32_t>(Result()),
                vdk::ppc::ConvertToInt32TowardZero(product * kRandomScale));
      if (n >= 0) {
        EXPECT_GE(static_cast<int32_t>(Result()), 0);
        EXPECT_LE(static_cast<int32_t>(Result()), n);
      } else {
        EXPECT_LE(static_cast<int32_t>(Result()), 0);
        EXPECT_GE(static_cast<int32_t>(Result()), n);
      }
    }
  }
}

TEST_F(SoundScriptBuiltinsTest, RandomIntOfTheLargestDrawReachesN) {
  // The generator turns this seed into 0x7FFF0000, so the draw is 32767.
  vdk::crt::Srand(0xF01BF641u);
  Cells({10});
  Call(1);
  EXPECT_EQ(Result(), 10u);
}

TEST_F(SoundScriptBuiltinsTest, RandomIntDrawsEvenWhenTheDestinationIsRefused) {
  Destination(ScriptCode().Int(0));
  vdk::crt::Srand(7);
  Cells({100});
  Call(1);
  EXPECT_EQ(vdk::crt::RandSeed(), 7u * 214013u + 2531011u);
  EXPECT_EQ(Result(), 0u);
}

TEST_F(SoundScriptBuiltinsTest, RandomFloatFusesTheLastMultiplyAndAdd) {
  vdk::crt::Srand(99);
  const std::vector<int32_t> draws = ConsoleRandSequence(99, 5);
  for (const int32_t r : draws) {
    PlantU32(kCursor + 16, 0);
    Cells({Bits(1.0f), Bits(3.5f)});
    Call(2);
    const float scaled = static_cast<float>(r) * (3.5f - 1.0f);
    EXPECT_EQ(Result(),
              Bits(static_cast<float>(vdk::ppc::MultiplyAddSingle(scaled, kRandomScale, 1.0f))));
    EXPECT_GE(FloatResult(), 1.0f);
    EXPECT_LE(FloatResult(), 3.5f);
  }
}

TEST_F(SoundScriptBuiltinsTest, RandomFloatDrawsNothingWhenTheDestinationIsRefused) {
  Destination(ScriptCode().Int(0));
  vdk::crt::Srand(7);
  Cells({Bits(1.0f), Bits(2.0f)});
  Call(2);
  EXPECT_EQ(vdk::crt::RandSeed(), 7u);
}

TEST_F(SoundScriptBuiltinsTest, TickCountIsTheEnginesMillisecondCount) {
  RegisterDouble(tavo::sound::playback::kSoundGetTickCount, [] { return 0xFFFFFFF0u; });
  Call(22);
  EXPECT_EQ(Result(), 0xFFFFFFF0u);
  // A refused destination: nothing stored, the read position left at the argument.
  Destination(ScriptCode().Int(0));
  PlantU32(kCursor + 16, 0);
  PlantU32(kData, 0);
  Call(22);
  EXPECT_EQ(Result(), 0u);
  EXPECT_EQ(ReadPosition(), 0u);
}

// String built-ins: the destination is a data variable holding a string object.
class SoundScriptStringBuiltinsTest : public SoundScriptBuiltinsTest {
 protected:
  static constexpr uint32_t kSourceString = 0x82646000;
  static constexpr uint32_t kDestinationString = 0x82647000;

  void SetUp() override {
    SoundScriptBuiltinsTest::SetUp();
    StringObject(kDestinationString, "");
    PlantU32(kData, kDestinationString);
  }
  std::string ResultText() {
    return Text(tavo::sound::framework::SoundStringPtr(kDestinationString));
  }
};

struct SubstringCase {
  const char* what;
  int32_t number;
  const char* text;
  std::vector<int32_t> counts;
  const char* expected;
};

TEST_F(SoundScriptStringBuiltinsTest, SubstringsClampTheirCountsToTheLength) {
  const SubstringCase cases[] = {
      {"left 3 of abcdef", 24, "abcdef", {3}, "abc"},
      {"right 2 of abcdef", 25, "abcdef", {2}, "ef"},
      {"mid from 2, 10 of abcdef", 26, "abcdef", {2, 10}, "cdef"},
      {"mid from 1, 3 of abcdef", 26, "abcdef", {1, 3}, "bcd"},
      {"mid from 5, 1 of abc", 26, "abc", {5, 1}, ""},
      {"left -1 of abc", 24, "abc", {-1}, "abc"},
      {"right -1 of abc", 25, "abc", {-1}, "abc"},
      {"mid from -1 of abc", 26, "abc", {-1, 2}, ""},
      {"left 0 of abc", 24, "abc", {0}, ""},
      {"right 10 of empty", 25, "", {10}, ""},
  };
  for (const SubstringCase& c : cases) {
    SCOPED_TRACE(c.what);
    PlantU32(kCursor + 16, 0);
    std::vector<uint32_t> cells = {StringObject(kSourceString, c.text)};
    for (const int32_t count : c.counts)
      cells.push_back(Word(count));
    Cells(cells);
    Call(c.number);
    EXPECT_EQ(ResultText(), c.expected);
    EXPECT_EQ(ReadPosition(), 8u);
    // Only the two strings' buffers live: the built-in's own copy went back.
    EXPECT_EQ(live_blocks_, (c.text[0] != 0 ? 1 : 0) + (c.expected[0] != 0 ? 1 : 0));
    tavo::sound::framework::kSoundStringRelease(
        tavo::sound::framework::SoundStringPtr(kSourceString));
  }
}

TEST_F(SoundScriptStringBuiltinsTest, TextLengthsCountModulo65536) {
  const std::string long_text = std::string(65536, 'x') + "abcd";
  Cells({StringObject(0x82670000, long_text), 10});  // clear of the other strings
  Call(24);
  EXPECT_EQ(ResultText(), "xxxx");  // length 65540 counts as 4
  PlantU32(kCursor + 16, 0);
  Call(25);
  EXPECT_EQ(ResultText(), "xxxx");  // the last 4 of "length 4": the first four characters
  // Mid from 1: at most 4 - 1 characters, whatever the whole text holds past them.
  Cells({0x82670000, 1, 10});
  PlantU32(kCursor + 16, 0);
  Call(26);
  EXPECT_EQ(ResultText(), "xxx");
}

TEST_F(SoundScriptStringBuiltinsTest, AWordThatIsNoStringObjectCountsAsTheEmptyText) {
  // A string object's address that no script made (or a plain number) is not followed.
  MakeString(kSourceString, "abcdef");
  for (const uint32_t word : {kSourceString, 0u, 0x12345678u}) {
    SCOPED_TRACE(word);
    StringObject(kDestinationString, "old");
    PlantU32(kCursor + 16, 0);
    Cells({word, 3});
    Call(24);
    EXPECT_EQ(ResultText(), "");
    PlantU32(kCursor + 16, 0);
    PlantU32(kData + 16, 77);
    Destination(ScriptCode().Data(16));
    Call(23);
    EXPECT_EQ(ReadU32(kData + 16), 0u);
    Destination(ScriptCode().Data(0));
  }
}

TEST_F(SoundScriptStringBuiltinsTest, ASubstringWhoseCopyCannotBeMadeGivesTheEmptyText) {
  StringObject(kDestinationString, "old");
  Cells({StringObject(kSourceString, "abcdef"), 3});
  RefuseAllocationsAfter(0);
  Call(24);
  EXPECT_EQ(ResultText(), "");
  EXPECT_EQ(ReadPosition(), 8u);
}

TEST_F(SoundScriptStringBuiltinsTest, StringToIntParsesAsStrtolInBaseTen) {
  const struct {
    const char* text;
    int32_t expected;
  } cases[] = {{" -42x", -42}, {"", 0},     {"+17", 17},
               {"abc", 0},     {"0x1F", 0}, {"99999999999", 2147483647},
               {"\t\n 8", 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    PlantU32(kCursor + 16, 0);
    PlantU32(kData + 16, 0xDEADBEEF);
    Destination(ScriptCode().Data(16));
    Cells({StringObject(kSourceString, c.text)});
    Call(23);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(kData + 16)), c.expected);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(kData + 16)),
              vdk::crt::Strtol(ReadU32(kSourceString), 0, 10));
    tavo::sound::framework::kSoundStringRelease(
        tavo::sound::framework::SoundStringPtr(kSourceString));
  }
}

TEST_F(SoundScriptStringBuiltinsTest, SubstringIntoARefusedDestinationFreesItsCopy) {
  Destination(ScriptCode().Arg(sound_script_test::kArgDataConst, 0));
  Cells({StringObject(kSourceString, "abcdef"), 3});
  Call(24);
  EXPECT_EQ(ResultText(), "");
  EXPECT_EQ(live_blocks_, 1);  // the source's buffer only
}

// The print built-in reports through the monitor in force.
class SoundScriptPrintBuiltinTest : public SoundScriptBuiltinsTest {
 protected:
  static constexpr uint32_t kMonitor = 0x82648000;
  static constexpr uint32_t kMonitorTable = 0x82648100;
  static constexpr uint32_t kReportCode = 0x82500040;

  void InstallMonitor() {
    PlantU32(kMonitor, kMonitorTable);
    PlantU32(kMonitorTable + 16, kReportCode);
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kReportCode, [this](uint32_t monitor, uint32_t cursor, uint32_t text) {
          EXPECT_EQ(monitor, kMonitor);
          reports_.push_back({cursor, ReadString(text, 256)});
        });
    script::ScriptMonitorHolderConstructWith(script::GetScriptMonitorHolder(), kMonitor);
  }

  std::vector<std::pair<uint32_t, std::string>> reports_;
};

TEST_F(SoundScriptPrintBuiltinTest, PrintReportsTheTextWithTheCursorAndReadsNoDestination) {
  InstallMonitor();
  MakeString(0x82649000, "hello sound");
  script::AddScriptStringObject(0x82649000);
  Cells({0x82649000});
  Call(3);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].first, kCursor);
  EXPECT_EQ(reports_[0].second, "hello sound");
  EXPECT_EQ(ReadPosition(), 0u);
}

TEST_F(SoundScriptPrintBuiltinTest, PrintOfNoStringObjectReportsAFixedText) {
  InstallMonitor();
  Cells({0});
  Call(3);
  Cells({0x82649000});  // not a string object of the scripts
  Call(3);
  Call(3, 0);  // no argument area
  ASSERT_EQ(reports_.size(), 3u);
  for (const auto& report : reports_)
    EXPECT_EQ(report.second, "(null)");
}

TEST_F(SoundScriptPrintBuiltinTest, PrintWithTheDefaultMonitorDoesNothing) {
  MakeString(0x82649000, "quiet");
  script::AddScriptStringObject(0x82649000);
  Cells({0x82649000});
  PlantU32(kData, 0xDEADBEEF);
  Call(3);
  EXPECT_EQ(ReadPosition(), 0u);
  EXPECT_EQ(Result(), 0xDEADBEEFu);
}

// Handles: the destination is a plain data place. A registered sound object answers its script
// handle in slot 7.
constexpr uint32_t kObject = 0x8264A000;
constexpr uint32_t kObjectTable = 0x8264A100;
constexpr uint32_t kHandleCode = 0x82500060;
constexpr uint32_t kHandle = 0x8264A800;

TEST_F(SoundScriptBuiltinsTest, SelfWritesTheHostObjectWithOneHold) {
  PlantSourceRecord();
  Call(20);
  EXPECT_EQ(Result(), kHost);
  EXPECT_EQ(calls_, (std::vector<std::string>{"hold " + std::to_string(kHost)}));
  EXPECT_EQ(ReadU32(kHost + 60), 1u);  // the host's held-handle count
}

TEST_F(SoundScriptBuiltinsTest, HandleByIdWithoutAnArgumentAreaReadsNothing) {
  PlantSourceRecord();
  PlantU32(kData, 0xDEADBEEF);
  Call(4, 0);
  EXPECT_EQ(ReadPosition(), 0u);
  EXPECT_EQ(Result(), 0xDEADBEEFu);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(SoundScriptBuiltinsTest, HandleByIdOfAnUnregisteredIdWritesANullHandle) {
  PlantSourceRecord();
  PlantU32(kData, 0);
  Cells({0x11112222, 0x33334444});
  Call(4);
  EXPECT_EQ(ReadPosition(), 8u);
  EXPECT_EQ(Result(), 0u);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(SoundScriptBuiltinsTest, HandleByIdRegistersHoldsAndDropsItsOwnHold) {
  namespace fw = tavo::sound::framework;
  PlantU32(kObject, kObjectTable);
  PlantU32(kObject + 4, 0x11112222);  // the object's id
  PlantU32(kObject + 8, 0x33334444);
  PlantU32(kObjectTable + 28, kHandleCode);  // slot 7: the script handle
  RegisterDouble<uint32_t(uint32_t)>(kHandleCode, [](uint32_t object) {
    EXPECT_EQ(object, kObject);
    return kHandle;
  });
  const auto registry = fw::kGetSoundIdRegistry();
  ASSERT_NE(registry.address(), 0u);
  fw::kSoundIdRegistryAttach(registry, kObject);
  PlantSourceRecord();
  Cells({0x11112222, 0x33334444});
  Call(4);
  EXPECT_EQ(Result(), kHandle);
  EXPECT_EQ(calls_, (std::vector<std::string>{"register " + std::to_string(kHandle) + " host " +
                                                  std::to_string(kHost) + " count 1",
                                              "hold " + std::to_string(kHandle),
                                              "release " + std::to_string(kHandle)}));
  fw::kSoundIdRegistryDetach(registry, kObject);
}

TEST_F(SoundScriptBuiltinsTest, HandleByIdWithoutASourceRecordStillWritesTheHandle) {
  namespace fw = tavo::sound::framework;
  PlantU32(kObject, kObjectTable);
  PlantU32(kObject + 4, 5);
  PlantU32(kObject + 8, 6);
  PlantU32(kObjectTable + 28, kHandleCode);
  RegisterDouble<uint32_t(uint32_t)>(kHandleCode, [](uint32_t) { return 0x8264A800u; });
  const auto registry = fw::kGetSoundIdRegistry();
  fw::kSoundIdRegistryAttach(registry, kObject);
  Cells({5, 6});
  Call(4);
  EXPECT_EQ(Result(), 0x8264A800u);
  fw::kSoundIdRegistryDetach(registry, kObject);
}

}  // namespace
