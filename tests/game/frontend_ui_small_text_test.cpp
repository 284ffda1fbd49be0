// The small text routines: the character search, the length, the byte copy reached by its
// address, the decimal parse without checks, the ASCII upper case and the monospace width with
// its slash markup, a slash sequence without colon included.
#include <cstdint>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "frontend/ui/text/small_text_api.h"
#include "support/guest_test.h"

namespace {

namespace ui = tavo::frontend::ui;

constexpr uint32_t kText = 0x82CA0000;
constexpr uint32_t kSpaceFactor = 0x82B59064;  // the monospace measure's space factor

class FrontendUiSmallTextTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(kSpaceFactor, 0.5f);
  }
};

TEST_F(FrontendUiSmallTextTest, FindCharAnswersTheFirstMatchBeforeTheTerminator) {
  PlantString(kText, "abcabc");
  EXPECT_EQ(ui::FindChar(kText, 'a'), kText);
  EXPECT_EQ(ui::FindChar(kText, 'c'), kText + 2);
  EXPECT_EQ(ui::FindChar(kText, 'z'), 0u);
  EXPECT_EQ(ui::FindChar(kText, 0), 0u);  // not the terminator's address
  PlantString(kText + 0x100, "");
  for (uint8_t c : {uint8_t{0}, uint8_t{'a'}, uint8_t{0xFF}}) EXPECT_EQ(ui::FindChar(kText + 0x100, c), 0u) << int{c};
}

TEST_F(FrontendUiSmallTextTest, TextLengthCountsBytesBeforeTheTerminator) {
  struct Case {
    std::string text;
    uint32_t length;
  };
  const Case cases[] = {{"", 0}, {"a", 1}, {"hello", 5}, {std::string(70000, 'x'), 70000}};
  for (const Case& c : cases) {
    PlantString(kText, c.text);
    EXPECT_EQ(ui::TextLength(kText), c.length);
  }
}

TEST_F(FrontendUiSmallTextTest, ParseDecimalTakesEveryByteAsASignedDigit) {
  struct Case {
    const char* text;
    int32_t value;
  };
  const Case cases[] = {
      {"", 0},
      {"12", 12},
      {"1A", 10 + 17},               // 'A' is 65: 65 - 48
      {"-5", -3 * 10 + 5},           // '-' is 45: 45 - 48 = -3
      {"\x80", -128 - 48},           // a byte above 127 is negative
      {"4294967296", 0},             // 2^32 wraps to 0
      {"2147483648", INT32_MIN},
  };
  for (const Case& c : cases) {
    PlantString(kText, c.text);
    EXPECT_EQ(ui::ParseDecimal(kText), c.value) << c.text;
  }
}

TEST_F(FrontendUiSmallTextTest, ToUpperAsciiMovesOnlyLowerCaseLetters) {
  struct Case {
    uint32_t code, upper;
  };
  const Case cases[] = {{'a', 'A'}, {'z', 'Z'}, {'m', 'M'}, {'A', 'A'}, {'`', '`'},
                        {'{', '{'}, {0, 0},     {0xE1, 0xE1}, {0x161, 0x161}};
  for (const Case& c : cases) EXPECT_EQ(ui::ToUpperAscii(c.code), c.upper) << c.code;
}

TEST_F(FrontendUiSmallTextTest, MonospaceWidthTable) {
  struct Case {
    const char* text;
    int32_t advance;
    int32_t width;
  };
  const Case cases[] = {
      {"", 10, 0},
      {"abc", 10, 30},
      {"a b", 10, 20 - 5},        // a space takes trunc(10 x 0.5) back
      {"a b", 7, 14 - 3},         // trunc(3.5) = 3
      {"ab/L", 10, 20},           // /L stops
      {"ab/lcd", 10, 20},         // the letter is upper-cased first
      {"a/:bc", 10, 30},          // slash and colon: go on after the colon
      {"a/x12:bc", 10, 30},       // skipped to the colon
      {"ab/x12", 10, 20},         // no colon: the text ends the sequence
      {"ab/", 10, 20},            // a slash last
      {" ", 10, -5},
  };
  for (const Case& c : cases) {
    PlantString(kText, c.text);
    EXPECT_EQ(ui::MeasureMonospaceText(kText, c.advance), c.width) << c.text;
  }
}

// A slash sequence without its colon stops at the terminator: a colon after the text does not
// resume the measure.
TEST_F(FrontendUiSmallTextTest, ASlashSequenceWithoutColonStaysInsideTheText) {
  PlantString(kText, "ab/x");
  PlantString(kText + 5, "zz:cccc");
  EXPECT_EQ(ui::MeasureMonospaceText(kText, 10), 20);
}

// A text without terminator before the end of committed memory ends there.
TEST_F(FrontendUiSmallTextTest, TextsRunningOutOfMemoryEndThere) {
  constexpr uint32_t kRegion = 0x40000000;  // one committed page, nothing after it
  constexpr uint32_t kLast = kRegion + 0x1000;
  Commit(kRegion, 0x1000);
  const std::string tail(16, '7');
  PlantBytes(kLast - 16, std::span<const uint8_t>(
                             reinterpret_cast<const uint8_t*>(tail.data()), tail.size()));
  EXPECT_EQ(ui::TextLength(kLast - 16), 16u);
  EXPECT_EQ(ui::FindChar(kLast - 16, 'x'), 0u);
  EXPECT_EQ(ui::ParseDecimal(kLast - 4), 7777);
  EXPECT_EQ(ui::MeasureMonospaceText(kLast - 16, 2), 32);
  PlantString(kLast - 16, "abcdefghijklm/x");
  PlantU8(kLast - 1, '1');  // no terminator: the slash sequence runs into the end
  EXPECT_EQ(ui::MeasureMonospaceText(kLast - 16, 2), 26);
}

TEST_F(FrontendUiSmallTextTest, CopyBytesIsTheScriptServicesCopyAtItsAddress) {
  EXPECT_EQ(ui::kCopyBytes.kAddress, 0x822530B0u);
  PlantString(kText, "abcdefg");
  PlantString(kText + 0x100, "zzzzzzzzz");
  ui::kCopyBytes(kText + 0x100, kText, 7);
  EXPECT_EQ(ReadString(kText + 0x100), "abcdefgzz");
  ui::kCopyBytes(kText + 0x100, kText + 2, 0);
  EXPECT_EQ(ReadString(kText + 0x100), "abcdefgzz");
}

}  // namespace
