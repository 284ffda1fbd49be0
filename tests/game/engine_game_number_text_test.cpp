// The game entry module's text-to-number conversions, called through their guest entries.
#include <bit>
#include <cmath>
#include <cstdint>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "support/guest_test.h"

namespace {

namespace game = tavo::engine::game;

// Each case plants a text in guest memory, calls a conversion through its guest entry and compares
// the result. Text() writes to one fixed address, so a planted text lasts only until the next
// call.
class NumberTextTest : public GuestTest {
 protected:
  static constexpr uint32_t kText = 0x82600000;

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
  }

  uint32_t Text(std::string_view text) {
    PlantString(kText, text);
    return kText;
  }
};

TEST_F(NumberTextTest, DecimalIntReadsASignedDecimalPrefix) {
  struct Case {
    std::string_view text;
    int32_t expected;
  };
  // Values outside the range clamp: 2147483648 is one above INT32_MAX and -2147483649 one below
  // INT32_MIN.
  const Case cases[] = {
      {"-12abc", -12},
      {"abc", 0},
      {"  +42", 42},
      {"\t7 8", 7},
      {"0x10", 0},
      {"2147483647", 2147483647},
      {"2147483648", INT32_MAX},
      {"-2147483649", INT32_MIN},
      {"", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(game::kParseDecimalInt(Text(c.text)), c.expected) << c.text;
  }
}

TEST_F(NumberTextTest, DecimalIntResultIsSignExtendedInR3) {
  PlantString(kText, "-12abc");
  // The raw call exposes all 64 bits of r3: -12 is 0xFFFFFFF4 in 32 bits, and its sign must fill
  // the upper word too.
  ctx().r3.u64 = kText;
  CallRaw(game::kParseDecimalInt.kAddress);
  EXPECT_EQ(ctx().r3.u64, 0xFFFFFFFFFFFFFFF4ull);
}

TEST_F(NumberTextTest, FloatRoundsTheDoubleConversionToSingle) {
  struct Case {
    std::string_view text;
    float expected;
  };
  // 1e40 fits a double but exceeds the largest single, about 3.4e38, so the narrowing gives
  // infinity.
  const Case cases[] = {
      {"0.1", 0.1f}, {"  -2.5e1x", -25.0f}, {"abc", 0.0f}, {"1e40", INFINITY}, {"3", 3.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(game::kParseFloat(Text(c.text)), c.expected) << c.text;
  }
  // 0.1 rounded once to single: the single nearest to 0.1, bit pattern 0x3DCCCCCD.
  EXPECT_EQ(std::bit_cast<uint32_t>(game::kParseFloat(Text("0.1"))), 0x3DCCCCCDu);
}

TEST_F(NumberTextTest, NullTextGivesZero) {
  EXPECT_EQ(game::kParseDecimalInt(0), 0);
  EXPECT_EQ(game::kParseFloat(0), 0.0f);
}

}  // namespace
