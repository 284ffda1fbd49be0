// Text-to-number and number-to-text conversions on guest strings.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include <vdkruntime/crt/convert.h>

#include "support/guest_test.h"

namespace {

using namespace vdk::crt;

// Plants text in guest memory, converts it by address, and compares the value and the place where
// parsing stopped. The end cell receives a guest address, which is turned into a count of consumed
// characters. Number-to-text runs the other way into kBuffer, and a round trip through Strtol ties
// the two directions together.
class CrtConvertTest : public GuestTest {
 protected:
  static constexpr uint32_t kText = 0x82600000;
  static constexpr uint32_t kEndCell = 0x82600F00;
  static constexpr uint32_t kBuffer = 0x82601000;

  // Offset of the end the conversion reported, from the text's start.
  uint32_t EndOffset() const { return ReadU32(kEndCell) - kText; }
};

struct IntegerCase {
  const char* text;
  int32_t base;
  int64_t expected;
  // Leading blanks and the sign count too: "  \t-42xyz" gives 6, for three blanks, the minus and
  // two digits.
  uint32_t end;  // characters consumed (0: nothing parsed)
};

TEST_F(CrtConvertTest, StrtolParsesBasesSignsAndSaturatesOutOfRange) {
  // Base 0 takes the base from the prefix, so "0X1f" is hexadecimal and "017" is octal 15. A value
  // out of range still consumes all its digits: the 23 nines end at 23 although the result stops
  // at 2147483647.
  const IntegerCase cases[] = {
      {"123", 10, 123, 3},
      {"  \t-42xyz", 10, -42, 6},
      {"+17", 10, 17, 3},
      {"0x1F", 16, 31, 4},
      {"0X1f", 0, 31, 4},
      {"017", 0, 15, 3},
      {"019", 0, 1, 2},  // octal stops at 9
      {"zz", 36, 1295, 2},
      {"101", 2, 5, 3},
      {"0xg", 16, 0, 1},  // "0x" without a hex digit: the 0 alone
      {"2147483647", 10, 2147483647, 10},
      {"2147483648", 10, 2147483647, 10},
      {"-2147483648", 10, -2147483648LL, 11},
      {"-2147483649", 10, -2147483648LL, 11},
      {"99999999999999999999999", 10, 2147483647, 23},
      {"abc", 10, 0, 0},
      {"", 10, 0, 0},
      {"-", 10, 0, 0},
      {"12", 1, 0, 0},   // invalid base
      {"12", 37, 0, 0},  // invalid base
  };
  for (const IntegerCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " base " + std::to_string(c.base));
    PlantString(kText, c.text);
    // Overwritten before each call, so an end cell the routine leaves alone shows up as a wrong
    // offset, also where nothing was parsed.
    PlantU32(kEndCell, 0xDEADBEEF);
    EXPECT_EQ(Strtol(kText, kEndCell, c.base), c.expected);
    EXPECT_EQ(EndOffset(), c.end);
  }
}

TEST_F(CrtConvertTest, UnsignedAnd64BitFormsSaturateAtTheirOwnLimits) {
  PlantString(kText, "4294967295");
  EXPECT_EQ(Strtoul(kText, 0, 10), 4294967295u);
  PlantString(kText, "4294967296");
  EXPECT_EQ(Strtoul(kText, 0, 10), 4294967295u);
  // The unsigned form accepts a minus sign: 1 is negated modulo 2^32, which happens to give the
  // same number as saturation above.
  PlantString(kText, "-1");
  EXPECT_EQ(Strtoul(kText, 0, 10), 4294967295u);  // negated
  // One more than the largest int64_t, so it is clamped; with a minus sign the same digits fit
  // exactly.
  PlantString(kText, "9223372036854775808");
  EXPECT_EQ(Strtoi64(kText, 0, 10), std::numeric_limits<int64_t>::max());
  PlantString(kText, "-9223372036854775808");
  EXPECT_EQ(Strtoi64(kText, 0, 10), std::numeric_limits<int64_t>::min());
  PlantString(kText, "ffffffffffffffff");
  EXPECT_EQ(Strtoui64(kText, 0, 16), UINT64_MAX);
  PlantString(kText, "1ffffffffffffffff");
  EXPECT_EQ(Strtoui64(kText, 0, 16), UINT64_MAX);
}

TEST_F(CrtConvertTest, AtoiOfJunkIsZeroAndStopsAtTheFirstNonDigit) {
  const std::pair<const char*, int32_t> cases[] = {
      {"junk", 0}, {"", 0}, {" 12 34", 12}, {"-7.9", -7}, {"3e5", 3}, {"99999999999", 2147483647},
  };
  for (const auto& [text, expected] : cases) {
    PlantString(kText, text);
    EXPECT_EQ(Atoi(kText), expected) << text;
  }
  PlantString(kText, "-123456789012");
  EXPECT_EQ(Atoi64(kText), -123456789012LL);
}

struct FloatCase {
  const char* text;
  double expected;
  uint32_t end;
};

TEST_F(CrtConvertTest, StrtodTakesTheConsoleSyntaxOnly) {
  // An incomplete exponent is given back, so "1e+" ends after the 1. Out-of-range values consume
  // the whole text: "1e400" becomes HUGE_VAL after 5 characters, "1e-400" becomes 0 after 6.
  const FloatCase cases[] = {
      {"3.25", 3.25, 4},        {"  -0.5e2x", -50.0, 8}, {".5", 0.5, 2},
      {"5.", 5.0, 2},           {"1e", 1.0, 1},      // an exponent needs digits
      {"1e+", 1.0, 1},          {"2D3", 2000.0, 3},  // D marks the exponent too
      {"0x10", 0.0, 1},                              // no hex forms: the 0 alone
      {"inf", 0.0, 0},                               // no infinity text
      {"nan", 0.0, 0},          {".", 0.0, 0},           {"1e400", HUGE_VAL, 5},
      {"-1e400", -HUGE_VAL, 6}, {"1e-400", 0.0, 6},      {"0.1", 0.1, 3},
  };
  for (const FloatCase& c : cases) {
    SCOPED_TRACE(c.text);
    PlantString(kText, c.text);
    PlantU32(kEndCell, 0xDEADBEEF);
    // Compared exactly, without a tolerance: "0.1" must give the very double of the literal 0.1.
    EXPECT_EQ(Strtod(kText, kEndCell), c.expected);
    EXPECT_EQ(EndOffset(), c.end);
  }
  PlantString(kText, "12.5abc");
  EXPECT_EQ(Atof(kText), 12.5);
}

struct ItoaCase {
  int32_t value;
  int32_t radix;
  const char* expected;
};

TEST_F(CrtConvertTest, ItoaWritesEveryRadixAndSignsOnlyDecimal) {
  // Only radix 10 writes a minus sign; in the others a negative value appears as its 32-bit
  // pattern, so -1 in radix 16 is eight f digits. 100 in radix 7 is 2*49 + 0*7 + 2, hence "202".
  const ItoaCase cases[] = {
      {0, 10, "0"},
      {255, 2, "11111111"},
      {255, 16, "ff"},
      {-1, 10, "-1"},
      {-1, 16, "ffffffff"},
      {-1, 2, "11111111111111111111111111111111"},
      {std::numeric_limits<int32_t>::min(), 10, "-2147483648"},
      {35, 36, "z"},
      {36, 36, "10"},
      {100, 7, "202"},
      {5, 1, ""},  // invalid radix: empty
      {5, 37, ""},
  };
  for (const ItoaCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " radix " + std::to_string(c.radix));
    // With text already in the buffer, the empty result for an invalid radix proves that a
    // terminator was written.
    PlantString(kBuffer, "untouched");
    EXPECT_EQ(Itoa(c.value, kBuffer, c.radix), kBuffer);
    EXPECT_EQ(ReadString(kBuffer), c.expected);
  }
  // The value is positive on purpose of the round trip: -1 in radix 16 would be written as
  // "ffffffff" and read back saturated to 2147483647.
  for (int32_t radix = 2; radix <= 36; ++radix) {
    Itoa(123456, kBuffer, radix);
    PlantU32(kEndCell, 0);
    EXPECT_EQ(Strtol(kBuffer, kEndCell, radix), 123456) << radix;
  }
  Ultoa(4294967295u, kBuffer, 10);
  EXPECT_EQ(ReadString(kBuffer), "4294967295");
  I64toa(-1234567890123LL, kBuffer, 10);
  EXPECT_EQ(ReadString(kBuffer), "-1234567890123");
  Ui64toa(UINT64_MAX, kBuffer, 16);
  EXPECT_EQ(ReadString(kBuffer), "ffffffffffffffff");
}

}  // namespace
