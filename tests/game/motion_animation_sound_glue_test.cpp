// The random number up to a bound that the sound engine's playback objects use, and the method
// that answers 0.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/crt/random.h>

#include "motion/animation/sound_glue_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace anim = motion::animation;

// The C runtime's next random number after the seed.
uint32_t NextRandom(uint32_t seed) { return ((seed * 214013u + 2531011u) >> 16) & 0x7FFF; }

class SoundGlueTest : public GuestTest {};

TEST_F(SoundGlueTest, RandomUpToScalesTheRandomNumber) {
  struct Case {
    uint32_t seed;
    uint32_t n;
  };
  for (const Case c : {Case{1, 0}, Case{1, 1}, Case{7, 100}, Case{12345, 131076},
                       Case{99, 200000}, Case{4242, 0xFFFFFFFF}}) {
    vdk::crt::Srand(c.seed);
    const uint32_t r = NextRandom(c.seed);
    EXPECT_EQ(anim::RandomUpTo(c.n), (r * c.n) / 32767u) << c.seed << " " << c.n;  // mod 2^32
  }
}

TEST_F(SoundGlueTest, RandomUpToReachesTheBoundOnlyForTheLargestRandomNumber) {
  uint32_t seed = 0;
  while (NextRandom(seed) != 32767) ++seed;
  vdk::crt::Srand(seed);
  EXPECT_EQ(anim::RandomUpTo(1), 1u);
  vdk::crt::Srand(seed + 1);
  EXPECT_EQ(anim::RandomUpTo(1), NextRandom(seed + 1) == 32767 ? 1u : 0u);
  vdk::crt::Srand(seed);
  EXPECT_EQ(anim::RandomUpTo(131076), 131076u);
  // 200000 × 32767 wraps modulo 2^32 before the division.
  vdk::crt::Srand(seed);
  EXPECT_EQ(anim::RandomUpTo(200000), static_cast<uint32_t>(200000u * 32767u) / 32767u);
  EXPECT_LT(static_cast<uint32_t>(200000u * 32767u) / 32767u, 200000u);
  EXPECT_EQ(anim::ReturnZero(), 0u);
}

}  // namespace
}  // namespace tavo::test
