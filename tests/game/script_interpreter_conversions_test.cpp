// Value conversions: value texts, saturated integers, numeric promotion, colours between bytes
// and floats, range wraps (bounded for lengths and values that never wrap), angle differences
// and headings; with the image's constants planted at their addresses.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

namespace interp = ::tavo::script::interpreter;

// A script value takes 16 bytes: three data words, then its type at +12. The second value can
// therefore start right behind the first.
inline constexpr uint32_t kA = 0x82960000;  // values
inline constexpr uint32_t kB = 0x82960010;
inline constexpr uint32_t kFloats = 0x82960100;
inline constexpr uint32_t kVector = 0x82960200;
inline constexpr uint32_t kLocalizedText = 0x82133348;
inline constexpr float kPi = 3.14159265f;
inline constexpr float kTwoPi = 6.28318531f;
inline constexpr float kHalfPi = 1.57079633f;

class ValueConversionsTest : public ScriptInterpreterTest {
 protected:
  // The fixture's own setup runs first because it installs the functions under test. The constants
  // go in afterwards, and single tests replant an address when they need another value there.
  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8201515C, 2.0e9f);   // the integer conversion's upper bound
    PlantFloat(0x82015158, -2.0e9f);  // and its lower bound
    PlantFloat(0x82005DC4, kPi);
    PlantFloat(0x8200938C, kTwoPi);
    PlantFloat(0x82005DC8, kHalfPi);
  }
  static uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }
};

TEST_F(ValueConversionsTest, ValueTextOfTextsAndTextIds) {
  // The double adds the id to a base, so an expected 0x82000044 shows that word 0x44 reached the
  // lookup. A value of type 9 yields its word unchanged, and the other listed types yield 0 even
  // when that word looks like a text address.
  RegisterDouble<uint32_t(uint32_t)>(kLocalizedText, [](uint32_t id) { return 0x82000000 + id; });
  const struct {
    uint32_t word, type, expected;
  } cases[] = {{0x82971000, 9, 0x82971000},
               {0x44, 36, 0x82000044},
               {0x82971000, 6, 0},
               {0x82971000, 8, 0},
               {0x82971000, 38, 0}};
  for (const auto& c : cases) {
    PlantValue(kA, c.word, c.type);
    EXPECT_EQ(interp::kGetValueText(kA), c.expected) << c.type;
  }
}

TEST_F(ValueConversionsTest, FloatsBecomeSaturatedIntegersAndOtherValuesStay) {
  // Fractions are cut toward zero: -2.75 gives -2 (0xFFFFFFFE) and 7.9 gives 7. The upper bound is
  // inclusive, since 2.0e9 would fit in 32 bits yet still saturates. The low result is 0x80000001,
  // one above the 32-bit minimum, and NaN takes it too.
  const struct {
    float f;
    uint32_t expected;
  } cases[] = {{-2.75f, 0xFFFFFFFEu}, {7.9f, 7},
               {3.0e9f, 0x7FFFFFFFu}, {-3.0e9f, 0x80000001u},
               {2.0e9f, 0x7FFFFFFFu}, {std::numeric_limits<float>::quiet_NaN(), 0x80000001u}};
  for (const auto& c : cases) {
    PlantValue(kA, Bits(c.f), 8, 0x11, 0x22);
    EXPECT_EQ(interp::kConvertValueToInteger(kA), 1u);
    EXPECT_EQ(ReadU32(kA), c.expected) << c.f;
    EXPECT_EQ(ReadU32(kA + 12), 6u);
    EXPECT_EQ(ReadU32(kA + 4), 0x11u);
  }
  // An integer is answered with 0 and keeps its word, so the result tells whether a conversion
  // took place.
  PlantValue(kA, 0x1234, 6);
  EXPECT_EQ(interp::kConvertValueToInteger(kA), 0u);
  EXPECT_EQ(ReadU32(kA), 0x1234u);
}

TEST_F(ValueConversionsTest, PromotionMakesTheIntegerOperandAFloatAndKeepsItsType) {
  // Result 1 means both words now hold float bits, even where the type word still says 6, so the
  // type alone no longer tells how to read the word. Integers are read as signed: 0xFFFFFFFF
  // becomes -1.0. Two integers give 0 and stay as they were.
  const struct {
    uint32_t a, ta, b, tb, result, a_after, b_after;
  } cases[] = {
      {3, 6, Bits(1.5f), 8, 1, Bits(3.0f), Bits(1.5f)},
      {Bits(2.0f), 8, 0xFFFFFFFFu, 6, 1, Bits(2.0f), Bits(-1.0f)},
      {Bits(2.0f), 8, Bits(4.0f), 8, 1, Bits(2.0f), Bits(4.0f)},
      {3, 6, 4, 6, 0, 3, 4},
  };
  for (const auto& c : cases) {
    PlantValue(kA, c.a, c.ta);
    PlantValue(kB, c.b, c.tb);
    EXPECT_EQ(interp::kPromoteNumericOperands(kA, kB), c.result);
    EXPECT_EQ(ReadU32(kA), c.a_after);
    EXPECT_EQ(ReadU32(kB), c.b_after);
    EXPECT_EQ(ReadU32(kA + 12), c.ta);
    EXPECT_EQ(ReadU32(kB + 12), c.tb);
  }
}

TEST_F(ValueConversionsTest, ColoursBetweenBytesAndFloats) {
  PlantFloat(0x82005DC0, 200.0f);  // the byte bound
  PlantFloat(0x820092EC, 0.5f);    // the byte scale
  // Byte 200 equals the bound and is still scaled, 200 * 0.5 = 100; only 255 lies above it and
  // gives 1.0.
  PlantBytes(kA, std::vector<uint8_t>{0, 255, 10, 200});
  interp::kColorBytesToFloats(kA, kFloats);
  EXPECT_EQ(ReadFloat(kFloats + 0), 0.0f);
  EXPECT_EQ(ReadFloat(kFloats + 4), 1.0f);  // above the bound: the image's one
  EXPECT_EQ(ReadFloat(kFloats + 8), 5.0f);
  EXPECT_EQ(ReadFloat(kFloats + 12), 100.0f);

  // Both directions read this address, so the new value may only be planted after the byte
  // conversion has run.
  PlantFloat(0x82005DC0, 100.0f);   // the float scale
  PlantFloat(kFloats + 0, 3.826f);  // 382.6: 382 wraps to 126
  PlantFloat(kFloats + 4, -0.01f);  // -1: 255
  PlantFloat(kFloats + 8, 0.5f);
  PlantFloat(kFloats + 12, std::numeric_limits<float>::quiet_NaN());  // the 64-bit minimum: 0
  PlantValue(kB, 0xAAAAAAAA, 6, 0x11, 0x22);
  interp::kColorFloatsToValue(kFloats, kB);
  // The first component lands in the top byte: 126 is 0x7E, -1 is 0xFF, 50 is 0x32 and NaN leaves
  // 0x00.
  EXPECT_EQ(ReadU32(kB), 0x7EFF3200u);
  EXPECT_EQ(ReadU32(kB + 4), 0x11u);
  EXPECT_EQ(ReadU32(kB + 8), 0x22u);
  EXPECT_EQ(ReadU32(kB + 12), 40u);
}

TEST_F(ValueConversionsTest, WrapsBringValuesIntoTheRangeAndGiveUpOnRangesThatNeverWrap) {
  // The range includes its start and excludes its end: with start 10 and length 5, 15 becomes 10,
  // 9 becomes 14 and 23 becomes 13 after two steps. A zero, negative or NaN length returns x
  // unchanged, as does an infinite x.
  const struct {
    float start, length, x, expected;
  } cases[] = {
      {10, 5, 15, 10},
      {10, 5, 9, 14},
      {10, 5, 23, 13},
      {10, 5, 12.5f, 12.5f},
      {10, 5, 10, 10},
      {10, 0, 23, 23},
      {10, -5, 23, 23},
      {10, std::numeric_limits<float>::quiet_NaN(), 23, 23},
      {0, 1, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()},
      {0, 1, 1.0e9f, 0},  // past the step bound: brought in by a remainder
  };
  for (const auto& c : cases) {
    EXPECT_EQ(interp::kWrapToRange(c.start, c.length, c.x), c.expected)
        << c.start << " " << c.length << " " << c.x;
  }
  PlantFloat(kVector + 0, 15);
  PlantFloat(kVector + 4, 9);
  PlantFloat(kVector + 8, 12.5f);
  interp::kWrapVectorToRange(10, 5, kVector);
  EXPECT_EQ(ReadFloat(kVector + 0), 10.0f);
  EXPECT_EQ(ReadFloat(kVector + 4), 14.0f);
  EXPECT_EQ(ReadFloat(kVector + 8), 12.5f);
}

TEST_F(ValueConversionsTest, AngleDifferencesCorrectOnceAndOnlyPastHalfAPeriod) {
  // The difference is to minus from, shifted by one period when it lies beyond pi on either side.
  // From 0 to 3.5 gives about -2.78, while 20 gives about 13.72, so callers can't count on a
  // result within half a period.
  const struct {
    float from, to, expected;
  } cases[] = {
      {0, 1, 1},
      {0, 3.5f, 3.5f - kTwoPi},
      {0, -4, -4 + kTwoPi},
      {0, kPi, kPi},  // exactly half: strict comparisons keep it
      {0, -kPi, -kPi},
      {1, 1, 0},
      {0, 20, 20 - kTwoPi},  // one correction at most
  };
  for (const auto& c : cases) {
    EXPECT_EQ(interp::kAngleDifference(c.from, c.to), c.expected) << c.from << " " << c.to;
  }
}

TEST_F(ValueConversionsTest, HeadingsOfVectorsInEveryQuadrant) {
  // The expected sums follow the steps: the arctangent of y/x, plus pi for negative x or 2 pi for
  // negative y alone, then a quarter turn, less 2 pi if the sum exceeds it. For (1, -1) that is
  // -0.785 + 6.283 + 1.571 - 6.283, about 0.785.
  const struct {
    float x, y, expected;
  } cases[] = {
      {0, 5, kHalfPi + kHalfPi},               // along +y
      {0, -5, (-kHalfPi + kTwoPi) + kHalfPi},  // along -y: 2 pi, not above it
      {1, 1, 0.78539819f + kHalfPi},           // atan 1
      {-1, 1, (-0.78539819f + kPi) + kHalfPi},
      {-1, -1, (0.78539819f + kPi) + kHalfPi},
      {1, -1, ((-0.78539819f + kTwoPi) + kHalfPi) - kTwoPi},
  };
  for (const auto& c : cases) {
    PlantFloat(kVector + 0, c.x);
    PlantFloat(kVector + 4, c.y);
    // The third component is set to a large value to show that it has no part in the heading.
    PlantFloat(kVector + 8, 99);
    EXPECT_FLOAT_EQ(interp::kVectorHeading(kVector), c.expected) << c.x << " " << c.y;
  }
}

}  // namespace
}  // namespace tavo::test::script
