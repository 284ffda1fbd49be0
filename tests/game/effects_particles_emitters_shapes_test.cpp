// The ring, the axis falloff cloud and the trail emitters.
#include <cmath>
#include <limits>

#include <vdkruntime/crt/math.h>

#include "effects/particles/emitters/pattern/pattern_records.h"
#include "effects_particles_emitters_fixture.h"

namespace tavo::test {
namespace {

// Guest address at which one falloff test registers a double, so that the distance from a sampled
// point to the line is a known 1.0.
constexpr uint32_t kClosestPointOnLine = 0x82292158;

class EffectsParticlesEmittersShapes : public PatternEmitterFixture {};

// The test leaves the parameter block unset, so the emitter first fills in its defaults. The block
// is read back only after the call, and each particle's expected values are computed from it.
TEST_F(EffectsParticlesEmittersShapes, RingPlacesParticlesAtEqualAnglesAndSendsThemOutward) {
  PlantVec(kPosition, {10.0f, 20.0f, 30.0f});
  PlantVec(kDirection, {2.0f, 1.5f, 0.25f});  // radius, size, size jitter
  fx::EmitRing(kPosition, kDirection, kHandle, 4.0f);
  EXPECT_EQ(BlockA(), (Vec{Value(tuning::kE50), Value(tuning::kE38), 1.0f}));
  EXPECT_EQ(BlockB(), (Vec{Value(tuning::kE12), Value(tuning::kE34), Value(tuning::kE49)}));
  ASSERT_EQ(calls_.size(), 4u);
  const Vec a = BlockA();
  const Vec b = BlockB();
  for (int i = 0; i < 4; ++i) {
    // Multiply by the index first, then divide by the count. Precomputing the step between two
    // angles would round differently, and the comparisons below are exact.
    const float angle = (static_cast<float>(i) * Value(tuning::kE48)) / 4.0f;
    const float c = vdk::crt::Cosf(angle);
    const float s = vdk::crt::Sinf(angle);
    // The two Spread calls must stay in this order, size scale before size, because each takes the
    // model's next rand() result. Swapping them would give each quantity the other's draw.
    const float size_scale = a.x + Spread(a.y);
    const float size = 1.5f + Spread(0.25f);
    const SpawnCall& call = calls_[i];
    EXPECT_EQ(call.kind, 0xC703u);
    EXPECT_EQ(call.size_scale, size_scale);
    // Outward speed is a.z times the radius 2.0, multiplied in this order for the same rounding.
    // The vertical part is b.z alone and does not grow with the radius.
    EXPECT_EQ(call.vector, (Vec{(a.z * c) * 2.0f, (a.z * s) * 2.0f, b.z}));
    EXPECT_EQ(call.position,
              (Vec{vdk::ppc::Fmadd(c, 2.0f, 10.0f), vdk::ppc::Fmadd(s, 2.0f, 20.0f), 30.0f}));
    EXPECT_EQ(call.param, 4.0f);
    EXPECT_EQ(call.width, size);
    EXPECT_EQ(ReadFloat(call.record + kWidthRate), 0.0f);
    EXPECT_EQ(ReadFloat(call.record + kAlpha), b.y);
    EXPECT_EQ(ReadFloat(call.record + kAlphaRate), Value(tuning::kE11) / b.x);
  }
  // Angle 0 has cosine 1 and sine 0, so the first particle sits one radius along x: 10 + 2 = 12.
  EXPECT_EQ(calls_[0].position, (Vec{12.0f, 20.0f, 30.0f}));
  EXPECT_TRUE(SameRandCalls());
}

TEST_F(EffectsParticlesEmittersShapes, RingOfZeroRadiusKeepsItsVerticalComponent) {
  PlantVec(kPosition, {1.0f, 2.0f, 3.0f});
  PlantVec(kDirection, {0.0f, 1.0f, 0.0f});
  // Outward speed 5.0 is multiplied by the radius 0 and vanishes, while 6.5 goes into the vector's
  // z untouched. Both jitters are 0.
  PlantBlock({1.0f, 0.0f, 5.0f}, {1.0f, 1.0f, 6.5f}, 0.0f, 0);
  fx::EmitRing(kPosition, kDirection, kHandle, 3.0f);
  ASSERT_EQ(calls_.size(), 3u);
  for (const SpawnCall& c : calls_) {
    EXPECT_EQ(c.position, (Vec{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(c.vector.z, 6.5f);
    EXPECT_EQ(std::fabs(c.vector.x), 0.0f);
    EXPECT_EQ(std::fabs(c.vector.y), 0.0f);
  }
}

TEST_F(EffectsParticlesEmittersShapes, FalloffCloudSamplesInsideTheBallAndFallsOffFromTheLine) {
  PlantVec(kPosition, {0.0f, 0.0f, 0.0f});
  PlantVec(kDirection, {0.0f, 0.0f, 1.0f});
  const Vec a{8.0f, 0.5f, 2.0f};  // base, size, radius
  // b holds the base's jitter 1.0, the falloff strength 3.0 and the value 0.75 that ends up in the
  // record's second axis x.
  const Vec b{1.0f, 3.0f, 0.75f};
  PlantBlock(a, b, 0.0f, 0);
  std::vector<Vec> line_points;
  // The lambda records each point it is handed and holds line_points by reference, so the vector
  // has to outlive the emitter call.
  RegisterDouble<float(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      kClosestPointOnLine,
      [&](uint32_t point, uint32_t origin, uint32_t direction, uint32_t, uint32_t) {
        EXPECT_EQ(origin, kPosition);
        EXPECT_EQ(direction, kDirection);
        line_points.push_back(ReadVec(point));
        return 1.0f;
      });
  fx::EmitAxisFalloffCloud(kPosition, kDirection, kHandle, 2.0f);
  ASSERT_EQ(calls_.size(), 2u);
  ASSERT_EQ(line_points.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    const float base = a.x + Spread(b.x);
    Vec point;
    // Replays the emitter's rejection sampling: draw a point in the cube and retry while it lies
    // outside the ball. With radius 2, (1.5, 1.5, 1.5) has length about 2.6 and is rejected, yet
    // its three draws are spent. The braces guarantee x, y, z order.
    for (;;) {
      point = {Spread(a.z), Spread(a.z), Spread(a.z)};
      const float d = std::sqrt(point.x * point.x + point.y * point.y + point.z * point.z);
      if (!(d > a.z)) break;
    }
    // Squared distance over squared radius: 1 / 4 = 0.25. The param is then base / (3 * 0.25 + 1)
    // = base / 1.75, where base lies between 7 and 9.
    const float ratio = (1.0f * 1.0f) / (a.z * a.z);
    const SpawnCall& c = calls_[k];
    EXPECT_EQ(line_points[k], point);
    EXPECT_EQ(c.kind, 0xB018u);
    EXPECT_EQ(c.position, point);
    EXPECT_EQ(c.vector, (Vec{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(c.param, base / (b.y * ratio + 1.0f));
    EXPECT_EQ(c.width, 0.5f);
    EXPECT_EQ(ReadFloat(c.record + kAxis2X), 0.75f);
  }
  EXPECT_TRUE(SameRandCalls());
}

TEST_F(EffectsParticlesEmittersShapes,
       FalloffCloudOfZeroRadiusPutsEveryParticleAtTheCentreWithItsBase) {
  PlantVec(kPosition, {1.0f, 2.0f, 3.0f});
  PlantVec(kDirection, {0.0f, 0.0f, 0.0f});
  // Radius 0 makes the ratio of squares 0 / 0 if it is computed blindly. The param must still come
  // out as the plain base 6.0, whose jitter is 0 as well.
  PlantBlock({6.0f, 1.0f, 0.0f}, {0.0f, 2.0f, 1.0f}, 0.0f, 0);
  fx::EmitAxisFalloffCloud(kPosition, kDirection, kHandle, 3.0f);  // the real line distance
  ASSERT_EQ(calls_.size(), 3u);
  for (const SpawnCall& c : calls_) {
    EXPECT_EQ(c.position, (Vec{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(c.param, 6.0f);
  }
  // Ranges of zero still consume draws: one for the base and three for the point. Length 0 is not
  // greater than radius 0, so the first try is accepted.
  EXPECT_EQ(RandCallsSince(kSeed), 3 * 4);
}

TEST_F(EffectsParticlesEmittersShapes,
       FalloffCloudWithANegativeRadiusDropsItsParticlesAfterBoundedTries) {
  // No length is at or below -1, so each try fails. A particle costs one base draw and 64 tries of
  // three, 193 in all, and two particles cost 386.
  PlantBlock({6.0f, 1.0f, -1.0f}, {0.0f, 2.0f, 1.0f}, 0.0f, 0);
  fx::EmitAxisFalloffCloud(kPosition, kDirection, kHandle, 2.0f);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(RandCallsSince(kSeed), 2 * (1 + 64 * 3));
}

TEST_F(EffectsParticlesEmittersShapes, FalloffCloudDefaultsKeepScalarAndWord) {
  PlantFloat(0x82C1D56C, 4.5f);
  PlantU32(0x8288B3EC, 17);
  PlantBlock({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 4.5f, 17);
  // PlantBlock raises the block's flag, so it has to be cleared afterwards for the emitter to see
  // an unset block and write its defaults.
  PlantU8(0x8288B3E4, 0);
  fx::EmitAxisFalloffCloud(kPosition, kDirection, kHandle, 0.0f);
  EXPECT_EQ(BlockA(), (Vec{Value(tuning::kE13), Value(tuning::kE43), Value(tuning::kE14)}));
  EXPECT_EQ(BlockB(), (Vec{0.0f, Value(tuning::kE13), 1.0f}));
  EXPECT_EQ(BlockScalar(), 4.5f);
  EXPECT_EQ(BlockWord(), 17u);
}

// Scale 2.5 yields three particles at t = 0.25, 1.25 and 2.25. The step is the direction vector's
// end point over 2.5, about (2, 4, -2), so the first lands near (0.5, 1, -0.5).
TEST_F(EffectsParticlesEmittersShapes, TrailLaysOneParticlePerWholeStepShiftedByThePhase) {
  PlantVec(kPosition, {0.0f, 0.0f, 0.0f});
  PlantVec(kDirection, {5.0f, 10.0f, -5.0f});
  *fx::kTrailPhase = 0.25f;
  *fx::kEffectsFrameStep = 0.5f;
  fx::EmitTrailSegment(kPosition, kDirection, kHandle, 2.5f);
  ASSERT_EQ(calls_.size(), 3u);
  const float k = 1.0f / 2.5f;
  const Vec step{5.0f * k, 10.0f * k, -5.0f * k};
  for (int i = 0; i < 3; ++i) {
    const float t = 0.25f + static_cast<float>(i);
    const SpawnCall& c = calls_[i];
    EXPECT_EQ(c.kind, 0x6000u);
    EXPECT_EQ(c.position, (Vec{vdk::ppc::Fmadd(t, step.x, 0.0f), vdk::ppc::Fmadd(t, step.y, 0.0f),
                               vdk::ppc::Fmadd(t, step.z, 0.0f)}));
    EXPECT_FALSE(c.has_vector);
    EXPECT_EQ(c.param, Value(tuning::kE2));
    EXPECT_EQ(c.width, Value(tuning::kE5));
    EXPECT_EQ(ReadFloat(c.record + kAlpha), Value(tuning::kE29));
  }
  // The phase advances once per call, not once per particle, and is then brought below 1 by
  // repeated subtraction. The trail makes no random draws.
  float phase = vdk::ppc::Fmadd(0.5f, Value(tuning::kE41), 0.25f);
  while (!(phase < 1.0f))
    phase = phase - 1.0f;
  EXPECT_EQ(*fx::kTrailPhase, phase);
  EXPECT_EQ(RandCallsSince(kSeed), 0);
}

TEST_F(EffectsParticlesEmittersShapes, TrailPhaseAdvancesAndWrapsWithoutParticles) {
  struct Case {
    float scale, phase, step, expected;
  };
  const float rate = Value(tuning::kE41);
  // Usable for moderate finite phases only: subtracting 1 from 1e30 changes nothing and NaN is
  // never below 1, so the loop would not end. Those cases state their result as a literal.
  const auto subtracted = [](float p) {
    while (!(p < 1.0f))
      p = p - 1.0f;
    return p;
  };
  // Zero, negative and NaN scales all produce no particle, yet the phase must still move on by the
  // frame step times the rate.
  const Case cases[] = {
      {0.0f, 0.5f, 0.0f, 0.5f},
      {-3.0f, 0.5f, 1.0f, subtracted(vdk::ppc::Fmadd(1.0f, rate, 0.5f))},
      {std::nanf(""), 0.125f, 1000.0f, subtracted(vdk::ppc::Fmadd(1000.0f, rate, 0.125f))},
      {0.0f, 0.0f, 1.0e30f, 0.0f},                                  // past 2^24: whole, so 0.0
      {0.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f},  // NaN starts again
  };
  for (const Case& c : cases) {
    *fx::kTrailPhase = c.phase;
    *fx::kEffectsFrameStep = c.step;
    fx::EmitTrailSegment(kPosition, kDirection, kHandle, c.scale);
    EXPECT_EQ(*fx::kTrailPhase, c.expected) << c.phase << " " << c.step;
  }
  EXPECT_TRUE(calls_.empty());
}

TEST_F(EffectsParticlesEmittersShapes, TrailWithAnInfiniteScaleIsBoundedByThePool) {
  // The double returns 0 for each spawn, so the 800 recorded calls are attempts. The limit
  // therefore holds even when no spawn succeeds.
  full_ = true;
  *fx::kTrailPhase = 0.0f;
  fx::EmitTrailSegment(kPosition, kDirection, kHandle, std::numeric_limits<float>::infinity());
  EXPECT_EQ(calls_.size(), 800u);
}

}  // namespace
}  // namespace tavo::test
