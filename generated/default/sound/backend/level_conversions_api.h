// Conversions between a logarithmic integer level and a linear gain, and a natural logarithm.
#pragma once

#include <cstdint>

namespace tavo::sound::backend {

// Millibels: gain = exp(level x kLevelToGainScale), level = kGainToLevelScale x log(gain).
inline constexpr float kLevelToGainScale = 0.00115129255f;  // ln(10) / 2000
inline constexpr float kGainToLevelScale = 868.588964f;     // 2000 / ln(10)

float SoundLevelToGain(int32_t level);
// Truncated toward zero, saturating; a NaN (a negative gain) gives INT32_MIN.
int32_t SoundGainToLevel(float gain);
// log of the argument in double precision, rounded to single.
float SoundNaturalLog(float x);  // also: SoundLog

}  // namespace tavo::sound::backend
