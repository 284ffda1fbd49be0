// The crash paths' formatter: each conversion the diagnostics write, padding, cutting at the
// buffer's end with snprintf's result, and what it does with conversions it does not know.
#include "diagnostics/signal_safe_format.h"

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using diagnostics::SignalSafeFormat;

// Without the format check, so that the cases can hold what the compiler would refuse (a
// conversion the formatter does not know, a null text).
size_t Unchecked(char* buffer, size_t size, const char* format, ...) {
  // The arguments are passed on as a va_list, which also sends the cases through
  // SignalSafeFormatV, while the cutting test below calls SignalSafeFormat.
  va_list arguments;
  va_start(arguments, format);
  const size_t length = diagnostics::SignalSafeFormatV(buffer, size, format, arguments);
  va_end(arguments);
  return length;
}

struct FormatCase {
  const char* name;
  // The format text and its arguments are bound inside this function, so cases with different
  // argument types fit in one table.
  std::function<size_t(char*, size_t)> format;
  std::string expected;
};

// GoogleTest finds this overload by its name and prints the case's name in its messages instead of
// the bytes of the struct.
void PrintTo(const FormatCase& c, std::ostream* out) {
  *out << c.name;
}

class SignalSafeFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(SignalSafeFormatTest, WritesWhatPrintfWould) {
  // The buffer has to be longer than every expected text with its terminator, or a case would test
  // cutting instead of conversion.
  char buffer[128];
  const size_t length = GetParam().format(buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer), GetParam().expected);
  EXPECT_EQ(length, GetParam().expected.size());
}

// The variable part holds the format first and then its arguments. The expected text comes before
// them here, although it is the struct's last field.
#define CASE(name, expected, ...)                                                  \
  FormatCase {                                                                     \
    name, [](char* b, size_t s) { return Unchecked(b, s, __VA_ARGS__); }, expected \
  }

// A sign counts towards a zero-padded width, so -7 in "%04d" gives "-007". An unknown conversion
// is copied as it stands and takes no argument, which is why the %d after %f still receives the 3.
INSTANTIATE_TEST_SUITE_P(
    Conversions, SignalSafeFormatTest,
    ::testing::Values(
        CASE("PlainText", "no conversions", "no conversions"), CASE("Percent", "100%", "100%%"),
        CASE("Signed", "-42 7 0", "%d %i %d", -42, 7, 0),
        CASE("SignedExtremes", "-9223372036854775808 2147483647", "%lld %d", LLONG_MIN, INT_MAX),
        CASE("Unsigned", "4294967295 18446744073709551615", "%u %llu", UINT_MAX, ULLONG_MAX),
        CASE("Hex", "deadc0de DEADC0DE", "%x %X", 0xDEADC0DEu, 0xDEADC0DEu),
        CASE("LongHexZeroPadded", "00000005 C0000005", "%08lX %08lX", 5ul, 0xC0000005ul),
        CASE("SizeT", "12 c", "%zu %zx", size_t{12}, size_t{12}),
        CASE("DateFields", "2026-03-01T09:05:00Z", "%04u-%02u-%02uT%02u:%02u:%02uZ", 2026u, 3u, 1u,
             9u, 5u, 0u),
        CASE("Widths", "   -7|-7   |ab  |  ab", "%5d|%-5d|%-4s|%4s", -7, -7, "ab", "ab"),
        CASE("ZeroPaddedNegative", "-007", "%04d", -7),
        CASE("Pointer", "0x7f00dead1000", "%p", reinterpret_cast<void*>(0x7f00dead1000)),
        CASE("NullPointer", "(nil)", "%p", static_cast<void*>(nullptr)),
        CASE("NullString", "(null)", "%s", static_cast<const char*>(nullptr)),
        CASE("Character", "[x]", "[%c]", 'x'),
        CASE("UnknownConversion", "%f then 3", "%f then %d", 3),
        CASE("PercentAtTheEnd", "end %", "end %")),
    [](const ::testing::TestParamInfo<FormatCase>& row) { return std::string(row.param.name); });

#undef CASE

TEST(SignalSafeFormatCutTest, CutsAtTheBufferAndReturnsTheWholeLength) {
  char buffer[8] = "xxxxxxx";
  // The whole text is "code=C0000005", 5 + 8 = 13 characters. The buffer of 8 keeps the first
  // seven and the terminator.
  EXPECT_EQ(SignalSafeFormat(buffer, sizeof buffer, "code=%08X", 0xC0000005u), 13u);
  EXPECT_STREQ(buffer, "code=C0");

  char one[1] = {'x'};
  // With room for one byte, just the terminator is written, and the result is still the 4
  // characters of "text".
  EXPECT_EQ(SignalSafeFormat(one, sizeof one, "%s", "text"), 4u);
  EXPECT_EQ(one[0], '\0');

  EXPECT_EQ(SignalSafeFormat(nullptr, 0, "%d", 12345), 5u) << "nothing written, length counted";
}

}  // namespace
}  // namespace tavo::test
