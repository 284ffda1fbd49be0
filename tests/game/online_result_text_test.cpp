// The text form of a result record in a builder and as a string.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/text/builder.h"
#include "online/shared_objects/texts/result_text.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace so = tavo::online::shared_objects;
namespace fnd = tavo::online::foundation;

constexpr uint32_t kBuilder = 0x82600000;  // 271 bytes
constexpr uint32_t kResult = 0x82600200;
constexpr uint32_t kLocation = 0x82600300;
constexpr uint32_t kString = 0x82600210;
constexpr uint32_t kText = 0x82601000;

class OnlineLogsResultTextTest : public OnlineTest {
 protected:
  // Lays out the record by hand: code at +0, address of the location text at +4, line at +8.
  void PlantResult(uint32_t code, uint32_t location, uint32_t line) {
    PlantU32(kResult, code);
    PlantU32(kResult + 4, location);
    PlantU32(kResult + 8, line);
  }
  std::string BuilderText() const { return ReadString(fnd::TextBuilderText(kBuilder)); }
};

TEST_F(OnlineLogsResultTextTest, ANullLocationGivesOnlyTheLabelAndTheCode) {
  fnd::TextBuilderInit(kBuilder);
  PlantResult(0x8005000B, 0, 77);
  EXPECT_EQ(so::TextBuilderAppendResult(kBuilder, kResult), kBuilder);
  EXPECT_EQ(BuilderText(), "result 0x8005000B");
  fnd::TextBuilderDestroy(kBuilder);
}

TEST_F(OnlineLogsResultTextTest, TheLineFollowsTheDestinationsNumberFormAndItsSwitchStays) {
  PlantString(kLocation, "conn.cpp");
  PlantResult(0x00010001, kLocation, 42);
  fnd::TextBuilderInit(kBuilder);
  so::TextBuilderAppendResult(kBuilder, kResult);
  EXPECT_EQ(BuilderText(), "result 0x10001 (at conn.cpp, line 42)");
  // The byte at +268 is the builder's number-form switch. The code is printed in hexadecimal, yet
  // the switch is still 0 afterwards and the line came out in decimal.
  EXPECT_EQ(ReadU8(kBuilder + 268), 0u);
  fnd::TextBuilderDestroy(kBuilder);

  fnd::TextBuilderInit(kBuilder);
  fnd::TextBuilderSetAlternateFormat(kBuilder);
  so::TextBuilderAppendResult(kBuilder, kResult);
  EXPECT_EQ(BuilderText(), "result 0x10001 (at conn.cpp, line 0x2A)");
  EXPECT_EQ(ReadU8(kBuilder + 268), 1u);
  fnd::TextBuilderDestroy(kBuilder);
}

TEST_F(OnlineLogsResultTextTest, ResultToTextReplacesTheStringAndKeepsLongTextsWhole) {
  PlantString(kText, "old");
  tavo::online::strings::DuplicateString(kString, kText);
  // 300 characters are more than the whole 271-byte builder, so a text cut to a fixed buffer would
  // fail the comparison below.
  const std::string location(300, 'p');
  PlantString(kLocation, location);
  PlantResult(0x80010004, kLocation, 9);
  // The string already holds "old", and the result must replace that text, not follow it.
  so::ResultToText(kResult, kString);
  EXPECT_EQ(ReadString(ReadU32(kString)), "result 0x80010004 (at " + location + ", line 9)");
  tavo::online::strings::StringDestroy(kString);

  // A zero code is printed as 0x0 without padding, and the null location again leaves out the
  // rest.
  PlantResult(0, 0, 0);
  tavo::online::strings::DuplicateString(kString, kText);
  so::ResultToText(kResult, kString);
  EXPECT_EQ(ReadString(ReadU32(kString)), "result 0x0");
  tavo::online::strings::StringDestroy(kString);
}

}  // namespace
