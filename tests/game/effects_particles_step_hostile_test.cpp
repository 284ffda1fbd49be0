// The particle step on records as bad data may leave them: every type byte with every size and
// alpha program and draw mode, fields and frame steps of NaN, infinity, 1e30 and their negatives.
// The step writes its own record only, draws at most once, and draws no ended record.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "effects_particles_step_fixture.h"

namespace tavo::test {
namespace {

TEST_F(EffectsParticlesStepTest, HostileRecordsAndStepsTouchOnlyTheirOwnRecord) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<float> fields = {NAN, inf, -inf, 1.0e30f, -1.0e30f, 0.0f};
  const std::vector<float> steps = {0.5f, NAN, inf, -inf, 1.0e30f};
  const std::vector<uint32_t> flags = {0, kSplashFlag, kSplashFlag | kCapped, kExpired};
  PlantU32(kSplashMaterial, 0x82770000);
  const std::vector<uint8_t> guard(132, 0xA5);
  size_t cases = 0;
  for (uint32_t type = 0; type < 256; ++type) {
    // The type byte spreads the size, alpha and draw-mode nibbles over all their values.
    const uint32_t programs = ((type & 15) << 8) | (((type >> 4) & 15) << 12) | ((type & 15) << 28);
    for (size_t f = 0; f < fields.size(); ++f) {
      const float value = fields[f];
      const float step = steps[(type + f) % steps.size()];
      const uint32_t kind = type | programs | flags[(type + f) % flags.size()];
      PlantBytes(Particle(4), guard);
      PlantBytes(Particle(6), guard);
      for (uint32_t k = 4; k < 132; k += 4) PlantFloat(Particle(5) + k, value);
      PlantU32(Particle(5), kind);
      PlantU32(Particle(5) + 108, kMaterial);
      PlantFloat(kStep, step);
      PlantFloat(kClock, value);
      draws_.clear();
      Step(5);
      ++cases;
      ASSERT_EQ(ReadBytes(Particle(4), 132), guard) << type << " " << f;
      ASSERT_EQ(ReadBytes(Particle(6), 132), guard) << type << " " << f;
      ASSERT_LE(draws_.size(), 1u) << type << " " << f;
      if (!draws_.empty()) {
        EXPECT_EQ(ReadU32(Particle(5)) & kExpired, 0u) << type << " " << f;
      }
    }
  }
  EXPECT_EQ(cases, 256u * fields.size());
}

TEST_F(EffectsParticlesStepTest, AHugeOrNaNSizeNeverDrawsAndEndsAtTheFloor) {
  // NaN and negative sizes fail the floor's "greater than 0.0" test: the record ends undrawn.
  for (float size : {NAN, -1.0e30f, -INFINITY}) {
    PlantParticle(0, 3);
    PlantFloat(Particle(0) + 80, size);
    PlantFloat(Particle(0) + 84, size);
    Step(0);
    EXPECT_TRUE(Expired(0)) << size;
    EXPECT_EQ(ReadFloat(Particle(0) + 80), Tune(effects::particles::tuning::kE21)) << size;
  }
  EXPECT_TRUE(draws_.empty());
}

}  // namespace
}  // namespace tavo::test
