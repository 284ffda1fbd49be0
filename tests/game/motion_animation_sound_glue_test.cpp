// The random number up to a bound that the sound engine's playback objects use, the method that
// answers 0, and the sound engine's step of the teardown at quit.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/random.h>

#include "motion/animation/animation_api.h"
#include "motion/animation/sound/sound_glue_api.h"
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

// The teardown at quit reaches the animation module's first step at its entry: the sound engine's
// shutdown, which frees the stream pump's lock when one was made and releases nothing that was
// never created.
TEST_F(SoundGlueTest, TheFirstTeardownStepShutsTheSoundOutputDown) {
  constexpr uint32_t kStreamPumpLock = 0x8288B0DC;
  constexpr uint32_t kFreeSoundLock = 0x82155810;
  InstallRegisteredFunctions();
  std::vector<uint32_t> freed;
  RegisterDouble<void(uint32_t)>(kFreeSoundLock, [&](uint32_t block) { freed.push_back(block); });
  for (const uint32_t lock : {0x82A00040u, 0u}) {
    SCOPED_TRACE(lock);
    freed.clear();
    PlantU32(kStreamPumpLock, lock);
    EXPECT_EQ(anim::kAnimationTeardownA(), 3u);
    EXPECT_EQ(freed, lock == 0 ? std::vector<uint32_t>{} : std::vector<uint32_t>{lock});
  }
}

}  // namespace
}  // namespace tavo::test
