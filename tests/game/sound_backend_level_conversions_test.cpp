// Level and gain conversions and the natural logarithm against direct maths.
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "game/sound_backend_voice_fixture.h"

namespace {

namespace sb = tavo::sound::backend;
using SoundBackendConversionsTest = tavo::test::SoundBackendVoiceTest;

// ln(10) / 2000, so a level in hundredths of a decibel becomes a natural exponent: -2000 gives
// about -2.3026, a gain of 0.1.
constexpr float kLevelToGain = 0.00115129255f;
// The reciprocal, 2000 / ln(10): a gain of 0.5 gives about -602.06, which truncates to -602.
constexpr float kGainToLevel = 868.588964f;

TEST_F(SoundBackendConversionsTest, LevelToGainIsTheExponentialOfTheScaledLevel) {
  // At the extremes the exponent is about ±2.47 million, so the expected gains are infinity and 0.
  for (const int32_t level : {0, 1, -1, 100, -600, -10000, 2000, INT32_MAX, INT32_MIN}) {
    // The product is rounded to single before the exponential; the exact comparison depends on
    // that rounding step.
    const float scaled = static_cast<float>(level) * kLevelToGain;
    EXPECT_EQ(sb::SoundLevelToGain(level),
              static_cast<float>(std::exp(static_cast<double>(scaled))))
        << level;
  }
  EXPECT_EQ(sb::SoundLevelToGain(0), 1.0f);
  EXPECT_NEAR(sb::SoundLevelToGain(-2000), 0.1f, 1e-6f);  // millibels: -20 dB
}

TEST_F(SoundBackendConversionsTest, GainToLevelTruncatesAndSaturates) {
  // Finite positive gains keep the scaled logarithm far inside int32_t (3.0e38 gives about
  // 76,950), so the expected cast is defined.
  for (const float gain : {1.0f, 0.5f, 0.1f, 2.0f, 1e-20f, 3.0e38f}) {
    const float l = static_cast<float>(std::log(static_cast<double>(gain)));
    const float p = kGainToLevel * l;
    EXPECT_EQ(sb::SoundGainToLevel(gain), static_cast<int32_t>(std::trunc(p))) << gain;
  }
  EXPECT_EQ(sb::SoundGainToLevel(0.0f), INT32_MIN);   // log 0 = -inf
  EXPECT_EQ(sb::SoundGainToLevel(-1.0f), INT32_MIN);  // log of a negative: NaN
  EXPECT_EQ(sb::SoundGainToLevel(std::numeric_limits<float>::quiet_NaN()), INT32_MIN);
  EXPECT_EQ(sb::SoundGainToLevel(std::numeric_limits<float>::infinity()), INT32_MAX);
  // Truncation toward zero on both sides: gains whose scaled logarithm is about -3.7 and 3.7.
  const float down = static_cast<float>(std::exp(-3.7 / kGainToLevel));
  // Single-precision spacing near 1 shifts the level by only about 0.0001, so 3.7 cannot cross an
  // integer.
  const float up = static_cast<float>(std::exp(3.7 / kGainToLevel));
  EXPECT_EQ(sb::SoundGainToLevel(down), -3);
  EXPECT_EQ(sb::SoundGainToLevel(up), 3);
}

TEST_F(SoundBackendConversionsTest, NaturalLogInDoublePrecisionRoundedToSingle) {
  for (const float x : {1.0f, 2.0f, 0.3f, 1e-30f, 1e30f, 2.718281828f})
    EXPECT_EQ(sb::SoundNaturalLog(x), static_cast<float>(std::log(static_cast<double>(x)))) << x;
  EXPECT_EQ(sb::SoundNaturalLog(0.0f), -std::numeric_limits<float>::infinity());
  // NaN compares unequal even to itself, hence isnan instead of EXPECT_EQ.
  EXPECT_TRUE(std::isnan(sb::SoundNaturalLog(-1.0f)));
}

}  // namespace
