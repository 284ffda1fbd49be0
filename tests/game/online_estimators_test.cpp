// Minimum/maximum accumulators, sample statistics readings (mean, fused variance, fields), the
// smoothed estimator, the weighted running average, budgets and clamped counts, and the float
// sample summary, against worked values.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include <vdk/guest/entry.h>

#include "game/online_fixture.h"
#include "online/core_runtime/statistics/float_sample_summary.h"
#include "online/foundation/diagnostics/smoothed_estimators.h"
#include "online/foundation/diagnostics/statistics_accumulators.h"

namespace {

namespace fnd = tavo::online::foundation;
namespace core = tavo::online::core_runtime;

// The two places are 0x100 bytes apart, so the 28 bytes used from kOwner and the 72 used from
// kRecord never overlap.
constexpr uint32_t kOwner = 0x82600000;
constexpr uint32_t kRecord = 0x82600100;

// Results are read back at literal offsets instead of through the accessors, so a field that moves
// in the layout fails here even if its reader and writer still agree.
class EstimatorsTest : public OnlineTest {
 protected:
  // The accumulator lies after three words of its owner.
  uint32_t Min() const { return ReadU32(kOwner + 12); }
  uint32_t Max() const { return ReadU32(kOwner + 16); }
  uint32_t Sum() const { return ReadU32(kOwner + 20); }
  uint32_t Count() const { return ReadU32(kOwner + 24); }

  // A SampleStatistics record: sum of squares, sum, count.
  void PlantStatistics(uint64_t squares, uint64_t sum, uint32_t count) {
    // The words from +16 to +44 are not written here, so the mean and variance cases rest on these
    // three fields alone.
    PlantU64(kRecord, squares);
    PlantU64(kRecord + 8, sum);
    PlantU32(kRecord + 48, count);
  }
};

TEST_F(EstimatorsTest, TheFirstSampleAfterAResetIsBothMinimumAndMaximum) {
  // The accumulator starts at +12. A reset that took the owner's address as the accumulator's
  // start would overwrite this word.
  PlantU32(kOwner, 0xAAAAAAAA);
  fnd::MinMaxReset(kOwner);
  EXPECT_EQ(ReadU32(kOwner), 0xAAAAAAAAu);  // the owner's own words stay
  // The empty minimum is the largest unsigned value and the empty maximum the smallest, so an
  // ordinary comparison lets the first sample replace both.
  EXPECT_EQ(Min(), 0xFFFFFFFFu);
  EXPECT_EQ(Max(), 0u);
  fnd::MinMaxAdd(kOwner, 7);
  EXPECT_EQ(Min(), 7u);
  EXPECT_EQ(Max(), 7u);
  EXPECT_EQ(Sum(), 7u);
  EXPECT_EQ(Count(), 1u);
  // 3 lowers only the minimum and 9 raises only the maximum; the sum is 7 + 3 + 9 = 19.
  fnd::MinMaxAdd(kOwner, 3);
  fnd::MinMaxAdd(kOwner, 9);
  EXPECT_EQ(Min(), 3u);
  EXPECT_EQ(Max(), 9u);
  EXPECT_EQ(Sum(), 19u);
  EXPECT_EQ(Count(), 3u);
}

TEST_F(EstimatorsTest, TheSumWrapsAndComparisonsAreUnsigned) {
  fnd::MinMaxReset(kOwner);
  // 0xFFFFFFFF + 1 wraps to 0 while the count still reaches 2. A signed comparison would take
  // 0xFFFFFFFF for -1 and swap the two extremes.
  fnd::MinMaxAdd(kOwner, 0xFFFFFFFF);
  fnd::MinMaxAdd(kOwner, 1);
  EXPECT_EQ(Sum(), 0u);
  EXPECT_EQ(Count(), 2u);
  EXPECT_EQ(Min(), 1u);
  EXPECT_EQ(Max(), 0xFFFFFFFFu);
}

TEST_F(EstimatorsTest, SamplesTwoFourAndSixHaveMeanFourAndVarianceFour) {
  // 4 + 16 + 36 = 56 and 2 + 4 + 6 = 12. The mean is 12 / 3 = 4, and the variance divides by count
  // - 1: (56 - 12 x 4) / 2 = 4.
  PlantStatistics(56, 12, 3);
  EXPECT_EQ(fnd::SampleStatsMean(kRecord), 4.0);
  EXPECT_EQ(fnd::SampleStatsVariance(kRecord), 4.0);
}

TEST_F(EstimatorsTest, TooFewSamplesGiveTheEmptyValues) {
  PlantStatistics(0, 0, 0);
  EXPECT_EQ(fnd::SampleStatsMean(kRecord), fnd::kEmptyMean);
  // One sample has a mean, 7 / 1, but count - 1 is 0, so the variance has no divisor and its empty
  // value is returned.
  PlantStatistics(49, 7, 1);
  EXPECT_EQ(fnd::SampleStatsMean(kRecord), 7.0);
  EXPECT_EQ(fnd::SampleStatsVariance(kRecord), fnd::kEmptyVariance);
}

TEST_F(EstimatorsTest, TheVarianceFusesTheProductWithTheDifference) {
  // Count 3, sum 10, squares 34: n x mean rounds to 10, and 10 x mean - 34 rounded once gives
  // 0x1.5555555555548p-2 after the division by 2; rounding the product first would give
  // 0x1.5555555555540p-2.
  PlantStatistics(34, 10, 3);
  // The comparison is exact because the two results differ by only 8 units in the last place,
  // which a loose tolerance would accept.
  EXPECT_EQ(fnd::SampleStatsVariance(kRecord), 0x1.5555555555548p-2);
}

TEST_F(EstimatorsTest, TheReadingsTakeTheirFields) {
  // Each word repeats its own index plus one, so a value tells where it was read: 0x0D0D0D0D is
  // word 12, at +48. A 64-bit reading shows two neighbouring words, the high one first.
  for (uint32_t i = 0; i < 72; i += 4)
    PlantU32(kRecord + i, 0x01010101u * (i / 4 + 1));
  EXPECT_EQ(fnd::SampleStatsSum(kRecord), 0x0303030304040404u);
  EXPECT_EQ(fnd::SampleStatsThird(kRecord), 0x0505050506060606u);
  EXPECT_EQ(fnd::SampleStatsFourth(kRecord), 0x0707070708080808u);
  EXPECT_EQ(fnd::SampleStatsFifth(kRecord), 0x090909090A0A0A0Au);
  EXPECT_EQ(fnd::SampleStatsCount(kRecord), 0x0D0D0D0Du);
  EXPECT_EQ(fnd::SampleStatsValue(kRecord), 0x0F0F0F0Fu);
  EXPECT_EQ(fnd::SampleStatsLast(kRecord), 0x11111111u);
  fnd::SampleStatsSetLimit(kRecord, 0xCAFEF00D);
  EXPECT_EQ(ReadU32(kRecord + 52), 0xCAFEF00Du);
  // The word at +60 held 0x10101010. Only its low byte may change, so a setter that stored a whole
  // word would fail here.
  fnd::SampleStatsSetFlag(kRecord, 0x5A);
  EXPECT_EQ(ReadU32(kRecord + 60), 0x1010105Au);
}

// --- Smoothed estimator --------------------------------------------------------------------

TEST_F(EstimatorsTest, TheSmoothedEstimatorFollowsItsWorkedSteps) {
  // The mean is kept times 8 and the deviation times 4. For 180 after 100 the error is 80: 800 +
  // 80 = 880 reads as 110, and 0 + 80 reads as 20. For 20 the error is -80, which lowers the mean
  // to 720 / 8 = 90 but adds its absolute value to the deviation.
  const struct {
    uint32_t update, scaled_mean, scaled_deviation, mean, deviation;
  } cases[] = {{100, 800, 0, 100, 0}, {180, 880, 80, 110, 20}, {20, 720, 80, 90, 20}};
  for (const auto& c : cases) {
    fnd::SmoothedEstimatorInit(kRecord, 100);
    EXPECT_EQ(ReadU32(kRecord), 800u);
    EXPECT_EQ(ReadU32(kRecord + 4), 0u);
    EXPECT_EQ(ReadU32(kRecord + 8), 100u);
    fnd::SmoothedEstimatorUpdate(kRecord, c.update);
    EXPECT_EQ(ReadU32(kRecord), c.scaled_mean) << c.update;
    EXPECT_EQ(ReadU32(kRecord + 4), c.scaled_deviation) << c.update;
    EXPECT_EQ(ReadU32(kRecord + 8), c.update);
    EXPECT_EQ(fnd::SmoothedEstimatorMean(kRecord), c.mean) << c.update;
    EXPECT_EQ(fnd::SmoothedEstimatorDeviation(kRecord), c.deviation) << c.update;
  }
}

TEST_F(EstimatorsTest, TheEstimatorsArithmeticWrapsAt32Bits) {
  fnd::SmoothedEstimatorInit(kRecord, 0x20000001);  // 8 x sample wraps
  EXPECT_EQ(ReadU32(kRecord), 0x00000008u);
  fnd::SmoothedEstimatorUpdate(kRecord, 1);  // err 0: the wrapped mean reads 1
  EXPECT_EQ(ReadU32(kRecord), 0x00000008u);
  EXPECT_EQ(ReadU32(kRecord + 4), 0u);
  // A deviation decays by a quarter per step plus |err|.
  PlantU32(kRecord + 4, 400);
  // The sample equals the mean, so the error is 0 and only the decay shows: 400 - 400 / 4 = 300.
  fnd::SmoothedEstimatorUpdate(kRecord, 1);
  EXPECT_EQ(ReadU32(kRecord + 4), 300u);
}

// --- Running average -----------------------------------------------------------------------

TEST_F(EstimatorsTest, TheRunningAverageWarmsUpByShareThenMovesByItsWeight) {
  // Neither the init nor the adds may touch the word at +4; it is checked after the last step.
  PlantU32(kRecord + 4, 0x12345678);
  fnd::RunningAverageInit(kRecord);
  EXPECT_EQ(ReadFloat(kRecord), 0.0f);
  EXPECT_EQ(ReadFloat(kRecord + 8), 0.0f);
  // Until the total weight passes 1, a sample moves the average by weight / total: 4 + (8 - 4) x
  // 0.25 / 0.5 = 6. The last step brings the total to 1.25, and the weight then applies directly:
  // 9 + (1 - 9) x 0.25 = 7, where a share of 0.2 would give 7.4.
  const struct {
    float sample, weight, average, total;
  } steps[] = {{4.0f, 0.25f, 4.0f, 0.25f},
               {8.0f, 0.25f, 6.0f, 0.5f},
               {12.0f, 0.5f, 9.0f, 1.0f},    // the sample's share is 0.5 of the whole
               {1.0f, 0.25f, 7.0f, 1.25f}};  // a quarter of the way to 1
  // The steps share one record, so each expected value depends on the steps before it and their
  // order matters.
  for (const auto& s : steps) {
    fnd::RunningAverageAdd(kRecord, s.sample, s.weight);
    EXPECT_EQ(ReadFloat(kRecord), s.average) << s.sample;
    EXPECT_EQ(ReadFloat(kRecord + 8), s.total) << s.sample;
  }
  EXPECT_EQ(ReadU32(kRecord + 4), 0x12345678u);
}

TEST_F(EstimatorsTest, TheRunningAverageFusesItsFirstProductWithTheSum) {
  // As the core runtime's smoothed average: 0.9 x (1 + 2^-22) + 0.1 x 3 fused.
  PlantFloat(kRecord, 0x1.000004p+0f);
  // A total of 1 puts the next sample past the warm-up, so 0.1 is used as it stands and not as 0.1
  // / 1.1.
  PlantFloat(kRecord + 8, 1.0f);
  fnd::RunningAverageAdd(kRecord, 3.0f, 0.1f);
  EXPECT_EQ(ReadFloat(kRecord), 0x1.333336p+0f);
}

// --- Budget and count ------------------------------------------------------------------------

TEST_F(EstimatorsTest, ABudgetIsDrawnDownOnlyWhileItExceedsTheAmount) {
  // An amount equal to the budget counts as exhausted and leaves 10 in place instead of drawing it
  // down to 0. 0xFFFFFFFF must compare as unsigned; as -1 it would pass as smaller than 10.
  const struct {
    uint32_t amount;
    bool exhausted;
    uint32_t left;
  } cases[] = {
      {3, false, 7}, {10, true, 10}, {11, true, 10}, {0, false, 10}, {0xFFFFFFFF, true, 10}};
  for (const auto& c : cases) {
    PlantU32(kOwner, 10);
    EXPECT_EQ(fnd::ConsumeBudget(kOwner, c.amount), c.exhausted) << c.amount;
    EXPECT_EQ(ReadU32(kOwner), c.left) << c.amount;
  }
}

TEST_F(EstimatorsTest, ACountIsClampedToItsMaximumAndComparedWithTwelve) {
  // The 0 is a null address, not a count of zero: the answer is false.
  EXPECT_FALSE(fnd::ClampAndCheckCount(0));
  // The clamp comes before the comparison: 13 with a maximum of 12 is stored as 12 and is no
  // longer above twelve. The last case needs unsigned comparisons.
  const struct {
    uint32_t current, maximum;
    bool above;
    uint32_t after;
  } cases[] = {{20, 15, true, 15},
               {12, 50, false, 12},
               {13, 50, true, 13},
               {13, 12, false, 12},
               {0xFFFFFFFF, 0x80000000, true, 0x80000000}};
  for (const auto& c : cases) {
    PlantU32(kOwner, c.current);
    PlantU32(kOwner + 4, c.maximum);
    EXPECT_EQ(fnd::ClampAndCheckCount(kOwner), c.above) << c.current << " " << c.maximum;
    EXPECT_EQ(ReadU32(kOwner), c.after);
    EXPECT_EQ(ReadU32(kOwner + 4), c.maximum);
  }
}

// --- Float sample summary ----------------------------------------------------------------------

class FloatSampleSummaryTest : public OnlineTest {
 protected:
  uint32_t Count() const { return ReadU32(kRecord); }
  float Sum() const { return ReadFloat(kRecord + 4); }
  float Maximum() const { return ReadFloat(kRecord + 8); }
  float Minimum() const { return ReadFloat(kRecord + 12); }
  float Average() const { return ReadFloat(kRecord + 16); }
  float Smoothing() const { return ReadFloat(kRecord + 20); }
  float TotalWeight() const { return ReadFloat(kRecord + 24); }

  // Through the method addresses the owners' tables hold.
  void Init() { core::kFloatBlockInitEntry(kRecord); }
  void Add(float sample) { core::kFloatBlockAddSampleEntry(kRecord, sample); }
};

TEST_F(FloatSampleSummaryTest, InitEmptiesTheBlockWithTheDefaultSmoothing) {
  // All ones is a NaN when read as a float, and a NaN equals nothing, so a float field that Init
  // missed cannot pass the checks below.
  for (uint32_t i = 0; i < 28; i += 4)
    PlantU32(kRecord + i, 0xFFFFFFFF);
  Init();
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(Sum(), 0.0f);
  EXPECT_EQ(Maximum(), 0.0f);
  EXPECT_EQ(Minimum(), 0.0f);
  EXPECT_EQ(Average(), 0.0f);
  EXPECT_EQ(Smoothing(), 0.1f);
  EXPECT_EQ(TotalWeight(), 0.0f);
}

TEST_F(FloatSampleSummaryTest, TheFirstSampleSetsEverySummary) {
  Init();
  Add(2.5f);
  EXPECT_EQ(Count(), 1u);
  EXPECT_EQ(Sum(), 2.5f);
  EXPECT_EQ(Maximum(), 2.5f);
  EXPECT_EQ(Minimum(), 2.5f);
  EXPECT_EQ(Average(), 2.5f);
  // The total grows by the smoothing factor. The first sample's share is therefore 0.1 / 0.1 = 1,
  // and the average starts at 2.5 instead of 0.25.
  EXPECT_EQ(TotalWeight(), 0.1f);
}

TEST_F(FloatSampleSummaryTest, SamplesThreeOneTwoGiveTheirExtremesAndSum) {
  Init();
  for (const float sample : {3.0f, 1.0f, 2.0f})
    Add(sample);
  EXPECT_EQ(Count(), 3u);
  EXPECT_EQ(Maximum(), 3.0f);
  EXPECT_EQ(Minimum(), 1.0f);
  EXPECT_EQ(Sum(), 6.0f);
  EXPECT_EQ(Average(), 2.0f);  // still warming up: the plain mean
}

TEST_F(FloatSampleSummaryTest, ANegativeFirstSampleAfterAResetIsBothExtremes) {
  Init();
  // The earlier 5 would remain as the maximum if the reset failed to clear it. After the reset the
  // maximum is 0, which -4 does not exceed, so the first sample has to be stored without
  // comparing.
  Add(5.0f);
  core::FloatBlockReset(kRecord);
  Add(-4.0f);
  EXPECT_EQ(Maximum(), -4.0f);
  EXPECT_EQ(Minimum(), -4.0f);
  EXPECT_EQ(Count(), 1u);
}

TEST_F(FloatSampleSummaryTest, ANanSampleMovesNeitherExtreme) {
  Init();
  Add(1.0f);
  // Comparisons with a NaN are false, so both extremes stay, but the sample is still counted and
  // turns the sum into a NaN for good.
  Add(std::nanf(""));
  EXPECT_EQ(Maximum(), 1.0f);
  EXPECT_EQ(Minimum(), 1.0f);
  EXPECT_EQ(Count(), 2u);
  EXPECT_TRUE(std::isnan(Sum()));
}

TEST_F(FloatSampleSummaryTest, TheSumIsKeptInSinglePrecision) {
  Init();
  Add(16777216.0f);  // 2^24
  // 16777217 lies halfway between two single-precision values and rounds to the even one,
  // 16777216.
  Add(1.0f);         // lost in single precision
  EXPECT_EQ(Sum(), 16777216.0f);
}

TEST_F(FloatSampleSummaryTest, AFloatBlockResetKeepsOnlyTheWordBeforeItsLastFloat) {
  for (uint32_t offset = 0; offset < 28; offset += 4)
    PlantU32(kRecord + offset, 0x3F800001);
  // Unlike Init, a reset does not put the smoothing back to 0.1: the value at +20 survives, here
  // the bits just above 1.0.
  core::FloatBlockReset(kRecord);
  for (uint32_t offset = 0; offset < 28; offset += 4) {
    EXPECT_EQ(ReadU32(kRecord + offset), offset == 20 ? 0x3F800001u : 0u) << offset;
  }
}

}  // namespace
