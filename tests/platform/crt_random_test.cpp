// rand and srand: the console's sequence, one seed per thread.
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/random.h>

namespace {

using namespace vdk::crt;

std::vector<int32_t> Draw(int n) {
  std::vector<int32_t> values;
  for (int i = 0; i < n; ++i)
    values.push_back(Rand());
  return values;
}

// The console's first values from the default seed 1.
const std::vector<int32_t> kFromSeedOne = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};

TEST(CrtRandomTest, DefaultSeedGivesTheConsoleSequenceAndSrandRestartsIt) {
  std::thread([] {
    EXPECT_EQ(Draw(8), kFromSeedOne);
    Srand(1);
    EXPECT_EQ(Draw(8), kFromSeedOne);
    Srand(12345);
    const std::vector<int32_t> a = Draw(5);
    Srand(12345);
    EXPECT_EQ(Draw(5), a);
    // seed 0: 0 * 214013 + 2531011 = 2531011, (2531011 >> 16) & 0x7FFF = 38.
    Srand(0);
    EXPECT_EQ(Rand(), 38);
    EXPECT_EQ(RandSeed(), 2531011u);
  }).join();
}

TEST(CrtRandomTest, ResultsStayInRangeAndUseOnlyBits16To30) {
  Srand(0xFFFFFFFF);
  for (int i = 0; i < 1000; ++i) {
    const uint32_t before = RandSeed();
    const int32_t value = Rand();
    EXPECT_EQ(RandSeed(), before * 214013u + 2531011u);
    EXPECT_GE(value, 0);
    EXPECT_LE(value, kRandMax);
    EXPECT_EQ(value, static_cast<int32_t>((RandSeed() >> 16) & 0x7FFF));
  }
}

TEST(CrtRandomTest, EachThreadHasItsOwnSeed) {
  Srand(777);
  const int32_t main_first = Rand();
  std::vector<int32_t> other;
  std::thread([&] { other = Draw(3); }).join();
  EXPECT_EQ(other, std::vector<int32_t>(kFromSeedOne.begin(), kFromSeedOne.begin() + 3));
  Srand(777);
  EXPECT_EQ(Rand(), main_first);  // the other thread's draws did not move this thread's seed
}

}  // namespace
