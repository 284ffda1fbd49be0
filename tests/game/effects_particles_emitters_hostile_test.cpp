// Hostile inputs for every pattern emitter: scales that become counts (NaN, infinities, huge and
// negative values), directions and block values that are NaN, infinite or huge, a negative or
// huge ball radius, a NaN or infinite trail phase, and position or direction addresses that are
// 0 or unmapped (no particle then). Each call must end with a bounded number of spawns and draws.
#include <cmath>
#include <limits>

#include "effects/particles/emitters/pattern/pattern_records.h"
#include "effects_particles_emitters_fixture.h"

namespace tavo::test {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Emitter {
  const char* name;
  void (*fn)(uint32_t, uint32_t, uint32_t, float);
  size_t most_spawns;  // per call, with the count at its bound
};

const Emitter kEmitters[] = {
    {"oriented", fx::EmitOrientedParticle, 1},
    {"orbiting", fx::EmitOrbitingParticle, 1},
    {"jittered", fx::EmitJitteredParticle, 1},
    {"radial", fx::EmitRadialBurst, 10},
    {"spray", fx::EmitDirectedSpray, 8},
    {"pair", fx::EmitPairBurst, 2},
    {"scatter", fx::EmitScatterWithCompanion, 2 * fx::kMaxEmitterCount},
    {"fading", fx::EmitFadingOrientedParticle, 1},
    {"line", fx::EmitTransverseLine, fx::kMaxEmitterCount},
    {"box", fx::EmitBoxCloud, fx::kMaxEmitterCount},
    {"column", fx::EmitColumnBurst, fx::kMaxEmitterCount},
    {"ring", fx::EmitRing, fx::kMaxEmitterCount},
    {"falloff", fx::EmitAxisFalloffCloud, fx::kMaxEmitterCount},
    {"trail", fx::EmitTrailSegment, fx::kMaxEmitterCount},
};

struct HostileCase {
  const char* what;
  float scale;
  Vec direction;
  bool block_set;
  Vec a, b;
  float scalar;
  uint32_t position_at, direction_at;
};

constexpr uint32_t kP = 0x82400000;  // the fixture's position and direction
constexpr uint32_t kD = 0x82400010;
constexpr uint32_t kUnmapped = 0x90000000;

const HostileCase kCases[] = {
    {"NaN scale", kNaN, {1, 1, 1}, false, {}, {}, 0, kP, kD},
    {"infinite scale", kInf, {1, 1, 1}, false, {}, {}, 0, kP, kD},
    {"minus infinite scale", -kInf, {1, 1, 1}, false, {}, {}, 0, kP, kD},
    {"huge scale", 1.0e30f, {1, 1, 1}, false, {}, {}, 0, kP, kD},
    {"scale 2^32 + 2^9", 4294967808.0f, {1, 1, 1}, false, {}, {}, 0, kP, kD},
    {"huge negative scale", -1.0e30f, {1, 1, 1}, false, {}, {}, 0, kP, kD},
    {"scale 2^31", 2147483648.0f, {1, 1, 1}, false, {}, {}, 0, kP, kD},
    {"NaN direction", 5, {kNaN, kNaN, kNaN}, false, {}, {}, 0, kP, kD},
    {"infinite direction", 5, {kInf, -kInf, kInf}, false, {}, {}, 0, kP, kD},
    {"huge direction", 5, {1e30f, -1e30f, 1e30f}, false, {}, {}, 0, kP, kD},
    {"zero direction", 5, {0, 0, 0}, false, {}, {}, 0, kP, kD},
    {"NaN block", 5, {1, 1, 1}, true, {kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN}, kNaN, kP, kD},
    {"infinite block", 5, {1, 1, 1}, true, {kInf, -kInf, kInf}, {0, kInf, -kInf}, kInf, kP, kD},
    {"negative radius", 5, {1, 1, 1}, true, {1, 1, -3}, {0, 1, 1}, 0, kP, kD},
    {"huge radius", 5, {1, 1, 1}, true, {1, 1, 1e30f}, {1e30f, 1, 1}, -1e30f, kP, kD},
    {"minus infinite radius", 5, {1, 1, 1}, true, {1, 1, -kInf}, {0, 1, 1}, 0, kP, kD},
    {"null position", 5, {1, 1, 1}, false, {}, {}, 0, 0, kD},
    {"null direction", 5, {1, 1, 1}, false, {}, {}, 0, kP, 0},
    {"unmapped vectors", 5, {1, 1, 1}, false, {}, {}, 0, kUnmapped, kUnmapped},
};

class EffectsParticlesEmittersHostile : public PatternEmitterFixture {};

TEST_F(EffectsParticlesEmittersHostile, EveryEmitterEndsBoundedOnHostileInput) {
  for (const HostileCase& c : kCases) {
    for (const bool full : {false, true}) {
      for (const Emitter& e : kEmitters) {
        SCOPED_TRACE(std::string(c.what) + " / " + e.name + (full ? " / full pool" : ""));
        PlantVec(kPosition, {1.0f, 2.0f, 3.0f});
        PlantVec(kDirection, c.direction);
        if (c.block_set) {
          PlantBlock(c.a, c.b, c.scalar, 0xFFFFFFFFu);
        } else {
          PlantU8(0x8288B3E4, 0);
        }
        *fx::kTrailPhase = 0.5f;
        *fx::kEffectsFrameStep = 0.25f;
        full_ = full;
        calls_.clear();
        vdk::crt::Srand(kSeed);
        e.fn(c.position_at, c.direction_at, kHandle, c.scale);
        EXPECT_LE(calls_.size(), e.most_spawns);
        // A position that names no memory makes nothing.
        if (c.position_at != kP) {
          EXPECT_TRUE(calls_.empty());
        }
        // At most 193 draws a particle (the ball's bounded point tries).
        EXPECT_GE(RandCallsSince(kSeed, 200 * 1600), 0);
        EXPECT_LT(*fx::kTrailPhase, 1.0f);
      }
    }
  }
}

TEST_F(EffectsParticlesEmittersHostile, TrailPhaseNeverStaysAtOrAboveOne) {
  struct Case {
    float phase, step;
  };
  const Case cases[] = {
      {kNaN, 0.0f},  {kInf, 0.0f},   {0.5f, kNaN}, {0.5f, kInf},       {0.5f, 1.0e30f},
      {0.5f, -kInf}, {1.0e9f, 0.0f}, {16777216.0f, 0.0f}, {8388607.5f, 0.0f},
  };
  for (const Case& c : cases) {
    *fx::kTrailPhase = c.phase;
    *fx::kEffectsFrameStep = c.step;
    fx::EmitTrailSegment(kPosition, kDirection, kHandle, 3.0f);
    const float phase = *fx::kTrailPhase;
    EXPECT_FALSE(phase >= 1.0f) << c.phase << " " << c.step << " -> " << phase;
    EXPECT_FALSE(std::isnan(phase)) << c.phase << " " << c.step;
  }
  // Below 2^24 the wrap keeps the fraction: 8388607.5 wraps to 0.5.
  *fx::kTrailPhase = 8388607.5f;
  *fx::kEffectsFrameStep = 0.0f;
  fx::EmitTrailSegment(kPosition, kDirection, kHandle, 0.0f);
  EXPECT_EQ(*fx::kTrailPhase, 0.5f);
}

}  // namespace
}  // namespace tavo::test
