// The count rule of the count emitters: the scale truncated toward zero, nothing below one, at
// most a pool's worth, NaN and infinity included.
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "effects/particles/emitters/pattern/pattern_emitters_api.h"

namespace tavo::test {
namespace {

using effects::particles::EmitterCount;

struct CountCase {
  float scale;
  uint32_t count;
};

TEST(EffectsParticlesEmitterCount, TruncatesAndBoundsTheScale) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const CountCase cases[] = {
      {0.0f, 0},     {-0.0f, 0},       {0.5f, 0},     {0.999f, 0},      {1.0f, 1},
      {2.9f, 2},     {3.0f, 3},        {799.9f, 799}, {800.0f, 800},    {801.0f, 800},
      {1.0e9f, 800}, {4294967296.0f, 800},            {-1.0f, 0},       {-3.5f, 0},
      {-1.0e9f, 0},  {kInf, 800},      {-kInf, 0},    {std::nanf(""), 0},
  };
  for (const CountCase& c : cases) {
    EXPECT_EQ(EmitterCount(c.scale), c.count) << "scale " << c.scale;
  }
}

}  // namespace
}  // namespace tavo::test
