// MT19937 (1998 seeding) in guest records and the framework's process-wide generator: the
// reference sequence, seeding rules, the unseeded marker, range reduction, the scaled draws and
// the seeding from the counter.
#include <array>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>

#include "game/online_driven_clock.h"
#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/global_random.h"
#include "online/foundation/numbers/mersenne_twister.h"

namespace {

namespace foundation = tavo::online::foundation;
namespace core = tavo::online::core_runtime;

// Checks the generator in two forms: as a record at a guest address, driven through the
// MersenneTwister functions, and as the shared global one behind RandomBelow. Both are compared
// with the same reference outputs, so a seed can be recognised from the first values drawn after
// it. The seeder tests use this: they drive the counter to a chosen millisecond and read the seed
// back from the next draw. Since each draw advances its generator, the order of calls within a
// test matters.
constexpr uint32_t kState = 0x82600000;  // a MersenneTwisterState (2508 bytes)
constexpr uint32_t kOther = 0x82601000;
// The index follows the 624 state words, at +2496; the two twist-table words at +2500 and +2504
// end the record.
constexpr uint32_t kIndexWord = kState + 624 * 4;

// The reference generator's first outputs for seed 4357 and for seed 1 (1998 seeding by 69069),
// and its 624th, 625th and 1000th.
constexpr std::array<uint32_t, 6> kSeed4357{0xD13C8AF5, 0xFFC27482, 0x82A6958B,
                                            0x21AC240A, 0x09110BBA, 0xFE127BC0};
constexpr std::array<uint32_t, 6> kSeed1{0xE2450886, 0xF94C56FA, 0x81F0EEAF,
                                         0xE30E8878, 0xB07A203C, 0xF179224E};

// With the default range the tempered values come back unreduced and compare directly with the
// reference outputs. A second call on the same state continues the sequence.
std::vector<uint32_t> Draws(uint32_t state, size_t count, uint32_t range = 0xFFFFFFFF) {
  std::vector<uint32_t> draws;
  for (size_t i = 0; i < count; ++i)
    draws.push_back(foundation::MersenneTwisterNext(state, range));
  return draws;
}

std::vector<uint32_t> GlobalDraws(size_t count) {
  std::vector<uint32_t> draws;
  for (size_t i = 0; i < count; ++i)
    draws.push_back(core::RandomBelow(0xFFFFFFFF));
  return draws;
}

// Several tests use the global generator without seeding it first, and so count on finding it
// freshly seeded with 1 when they start.
class RandomNumbersTest : public OnlineTest {};

TEST_F(RandomNumbersTest, DrawsFollowTheReferenceSequenceAcrossRegenerations) {
  struct Case {
    uint32_t seed;
    const std::array<uint32_t, 6>& first;
    uint32_t draw624, draw625, draw1000;
  };
  const Case cases[] = {{4357, kSeed4357, 0x2B9061BD, 0x8472D5CF, 0x4E087DA7},
                        {1, kSeed1, 0x2CCB41A4, 0x440F69ED, 0xFA4D81D0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    foundation::MersenneTwisterInit(kState);
    foundation::MersenneTwisterSeed(kState, c.seed);
    // An index of 624 marks the state words as used up, so the first draw regenerates them all.
    EXPECT_EQ(ReadU32(kIndexWord), 624u);
    const std::vector<uint32_t> draws = Draws(kState, 1000);
    for (size_t i = 0; i < c.first.size(); ++i)
      EXPECT_EQ(draws[i], c.first[i]) << i;
    EXPECT_EQ(draws[623], c.draw624);
    EXPECT_EQ(draws[624], c.draw625);  // the second regeneration
    // Draw 1000 is the 376th of the second block: 1000 - 624 = 376.
    EXPECT_EQ(draws[999], c.draw1000);
  }
}

TEST_F(RandomNumbersTest, ConstructorWritesTheTwistTableAndSeedsWithOne) {
  foundation::MersenneTwisterInit(kState);
  EXPECT_EQ(ReadU32(kState), 1u);
  // Each state word is the one before it times 69069, modulo 2^32; from a seed of 1 the second
  // word is 69069 itself.
  EXPECT_EQ(ReadU32(kState + 4), 69069u);
  EXPECT_EQ(ReadU32(kIndexWord), 624u);
  EXPECT_EQ(ReadU32(kIndexWord + 4), 0u);
  EXPECT_EQ(ReadU32(kIndexWord + 8), 0x9908B0DFu);
  EXPECT_EQ(Draws(kState, 6), std::vector<uint32_t>(kSeed1.begin(), kSeed1.end()));
}

TEST_F(RandomNumbersTest, SeedZeroIsSeedOneAndTheUnseededMarkerSeedsWith4357) {
  foundation::MersenneTwisterInit(kState);
  // Multiplying up from 0 would leave every state word 0, so a zero seed is replaced by 1.
  foundation::MersenneTwisterSeed(kState, 0);
  EXPECT_EQ(ReadU32(kState), 1u);
  EXPECT_EQ(Draws(kState, 6), std::vector<uint32_t>(kSeed1.begin(), kSeed1.end()));

  // A statically placed generator: the twist table, the index at 625, nothing else.
  PlantU32(kIndexWord, 625);
  PlantU32(kIndexWord + 4, 0);
  PlantU32(kIndexWord + 8, 0x9908B0DF);
  EXPECT_EQ(foundation::MersenneTwisterNext(kState, 0xFFFFFFFF), kSeed4357[0]);
  EXPECT_EQ(foundation::MersenneTwisterNext(kState, 0xFFFFFFFF), kSeed4357[1]);
  // The marker is gone: seeding and regeneration restarted the index at 0, and the two draws moved
  // it to 2.
  EXPECT_EQ(ReadU32(kIndexWord), 2u);
}

TEST_F(RandomNumbersTest, TheTwistTableIsReadFromTheRecord) {
  foundation::MersenneTwisterInit(kState);
  foundation::MersenneTwisterInit(kOther);
  PlantU32(kIndexWord + 8, 0);  // no matrix constant: a different sequence
  EXPECT_NE(Draws(kState, 8), Draws(kOther, 8));
}

// The range is applied as a remainder: 0x81F0EEAF is 2,180,050,607, which leaves 607 for a range
// of 1000. Each call uses up one draw whatever its range, which is why the fourth gives kSeed1[3].
TEST_F(RandomNumbersTest, RangesReduceTheTemperedValue) {
  foundation::MersenneTwisterInit(kState);
  EXPECT_EQ(foundation::MersenneTwisterNext(kState, 1), 0u);           // 0xE2450886
  EXPECT_EQ(foundation::MersenneTwisterNext(kState, 65536), 0x56FAu);  // 0xF94C56FA
  EXPECT_EQ(foundation::MersenneTwisterNext(kState, 1000), 607u);      // 0x81F0EEAF
  EXPECT_EQ(foundation::MersenneTwisterNext(kState, 0xFFFFFFFF), kSeed1[3]);
}

TEST_F(RandomNumbersTest, ARangeOfZeroTrapsAndGivesTheWholeValue) {
  foundation::MersenneTwisterInit(kState);
  EXPECT_EQ(foundation::MersenneTwisterNext(kState, 0), kSeed1[0]);
  // The zero-range call used up one draw like any other, so the sequence goes on with its second
  // value.
  EXPECT_EQ(foundation::MersenneTwisterNext(kState, 0xFFFFFFFF), kSeed1[1]);
}

// The first draw for seed 1 is 0xE2450886. The fraction 2182 / 65536 is exact in a float, so the
// result, about 0.0999, can be compared for equality.
TEST_F(RandomNumbersTest, ScaledDrawsMultiplyTheLowSixteenBitsInSinglePrecision) {
  foundation::MersenneTwisterInit(kState);
  // 0x0886 = 2182: 2182 / 65536 x 3.
  EXPECT_EQ(foundation::RandomScaled(kState, 3.0f), 3.0f * (2182.0f / 65536.0f));
  EXPECT_EQ(core::RandomScaledFloat(0.0f), 0.0f);
}

TEST_F(RandomNumbersTest, TheGlobalGeneratorStartsSeededWithOneAndReseeds) {
  EXPECT_EQ(GlobalDraws(3), std::vector<uint32_t>(kSeed1.begin(), kSeed1.begin() + 3));
  core::SeedGlobalRandom(4357);
  EXPECT_EQ(GlobalDraws(3), std::vector<uint32_t>(kSeed4357.begin(), kSeed4357.begin() + 3));
  core::SeedGlobalRandom(0);
  EXPECT_EQ(GlobalDraws(3), std::vector<uint32_t>(kSeed1.begin(), kSeed1.begin() + 3));
  // Seeded away from 1 first, so that drawing kSeed1[0] afterwards can only come from the reset.
  core::SeedGlobalRandom(4357);
  tavo::online::foundation::ResetFrameworkState();
  EXPECT_EQ(core::RandomBelow(0xFFFFFFFF), kSeed1[0]);
}

TEST_F(RandomNumbersTest, TheSeederSeedsFromTheCounterInMilliseconds) {
  DrivenCounter counter(50'000'000);
  // At 50,000 ticks a millisecond this is one tick short of 4358 ms; the division drops the
  // fraction and the seed is 4357.
  counter.Set(4357ull * 50'000 + 49'999);  // 4357.99... ms
  EXPECT_EQ(core::RandomSeederInit(0x82602000), 0x82602000u);
  EXPECT_EQ(core::RandomSeederInstance(), 0x82602000u);
  EXPECT_EQ(core::RandomBelow(0xFFFFFFFF), kSeed4357[0]);

  // Milliseconds whose low 32 bits are 0 seed with 1.
  counter.Set(0x100000000ull * 50'000);
  core::RandomSeederInit(0x82602000);
  EXPECT_EQ(core::RandomBelow(0xFFFFFFFF), kSeed1[0]);
}

TEST_F(RandomNumbersTest, TheSetUpMakesOneSeederObject) {
  DrivenCounter counter;
  counter.Set(4357);
  const uint32_t seeder = core::CreateRandomSeeder();
  ASSERT_NE(seeder, 0u);
  EXPECT_EQ(core::RandomSeederInstance(), seeder);
  EXPECT_EQ(core::RandomBelow(0xFFFFFFFF), kSeed4357[0]);
  // The test releases the seeder itself, under the object category.
  tavo::online::core_runtime::FrameworkRelease(
      seeder, tavo::online::core_runtime::AllocationCategory::kObject);
}

TEST_F(RandomNumbersTest, TwoThreadsDrawEachValueOfTheSequenceOnce) {
  constexpr size_t kPerThread = 2000;
  foundation::MersenneTwisterInit(kState);
  // kState is seeded with 1 like the untouched global generator, so its first 4000 draws are the
  // values both threads should share out between them.
  const std::vector<uint32_t> expected = Draws(kState, 2 * kPerThread);
  std::vector<uint32_t> first, second;
  std::thread a([&] {
    vdk::runtime::GuestThreadScope guest;
    for (size_t i = 0; i < kPerThread; ++i)
      first.push_back(core::RandomBelow(0xFFFFFFFF));
  });
  std::thread b([&] {
    vdk::runtime::GuestThreadScope guest;
    for (size_t i = 0; i < kPerThread; ++i)
      second.push_back(core::RandomBelow(0xFFFFFFFF));
  });
  a.join();
  b.join();
  // How the threads interleave is not fixed, so only the collected values are compared, without
  // their order. A multiset keeps duplicates, so a value drawn twice or lost in a race would show.
  std::multiset<uint32_t> drawn(first.begin(), first.end());
  drawn.insert(second.begin(), second.end());
  EXPECT_EQ(drawn, std::multiset<uint32_t>(expected.begin(), expected.end()));
}

}  // namespace
