// The smoothed average's warm-up (the plain mean) and steady state (the fused step).
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/numbers/smoothed_average.h"

namespace {

namespace core = tavo::online::core_runtime;

constexpr uint32_t kRecord = 0x82600000;

class SmoothedAverageTest : public OnlineTest {};

TEST_F(SmoothedAverageTest, TheSmoothedAverageIsThePlainMeanUntilItsWeightsReachOne) {
  PlantFloat(kRecord, 123.0f);     // average: replaced by the first sample
  PlantFloat(kRecord + 4, 0.25f);  // smoothing
  PlantFloat(kRecord + 8, 0.0f);   // total weight
  struct Step {
    float sample, average, total;
  };
  // Means of 8, then 8 and 16, then 8, 16 and 24; from the fourth sample a quarter of the way.
  const Step steps[] = {{8.0f, 8.0f, 0.25f},
                        {16.0f, 12.0f, 0.5f},
                        {24.0f, 16.0f, 0.75f},
                        {32.0f, 20.0f, 1.0f},
                        {0.0f, 15.0f, 1.25f}};
  for (const Step& s : steps) {
    core::SmoothedAverageAdd(kRecord, s.sample);
    EXPECT_EQ(ReadFloat(kRecord), s.average) << s.sample;
    EXPECT_EQ(ReadFloat(kRecord + 4), 0.25f);
    EXPECT_EQ(ReadFloat(kRecord + 8), s.total) << s.sample;
  }
}

TEST_F(SmoothedAverageTest, TheSmoothedAverageFusesItsFirstProductWithTheSum) {
  // Weights already at 1, smoothing 0.1: 0.9 x (1 + 2^-22) + 0.1 x 3. Rounding the product to
  // single precision before the sum would give 0x1.333338p+0.
  PlantFloat(kRecord + 4, 0.1f);
  PlantFloat(kRecord + 8, 1.0f);
  PlantFloat(kRecord, 0x1.000004p+0f);
  core::SmoothedAverageAdd(kRecord, 3.0f);
  EXPECT_EQ(ReadFloat(kRecord), 0x1.333336p+0f);
}

}  // namespace
