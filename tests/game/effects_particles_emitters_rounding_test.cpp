// Rounding and axes with values that are not powers of two: the fused multiply-adds of the
// spray, the ring, the trail and its phase (a separate product and sum would round twice and
// land elsewhere), and the transverse line's perpendicular when both horizontal components of
// the direction are non-zero.
#include <cmath>

#include <vdkruntime/crt/math.h>

#include "effects/particles/emitters/pattern/pattern_records.h"
#include "effects_particles_emitters_fixture.h"

namespace tavo::test {
namespace {

class EffectsParticlesEmittersRounding : public PatternEmitterFixture {};

using vdk::ppc::Fmadd;

TEST_F(EffectsParticlesEmittersRounding, SprayPlacesEachAxisWithOneFusedMultiplyAdd) {
  // Positions that partly cancel the products, so a rounded product shows in the sum.
  const float p[3] = {-0.4f, 0.9f, -1.3f};
  const float d[3] = {0.3f, -1.7f, 2.9f};
  PlantVec(kPosition, {p[0], p[1], p[2]});
  PlantVec(kDirection, {d[0], d[1], d[2]});
  fx::EmitDirectedSpray(kPosition, kDirection, kHandle, 1.0f);
  ASSERT_EQ(calls_.size(), 8u);
  for (const SpawnCall& c : calls_) {
    Skip(2);  // the size scale and the speed
    float q[3];
    for (int k = 0; k < 3; ++k) {
      Skip(1);  // the vector's jitter
      q[k] = Fmadd(Span(Value(tuning::kE26)), d[k], p[k]);
    }
    EXPECT_EQ(c.position, (Vec{q[0], q[1], q[2]}));
  }
  EXPECT_TRUE(SameRandCalls());
}

TEST_F(EffectsParticlesEmittersRounding, RingPositionsAreFusedAroundTheCentre) {
  PlantVec(kPosition, {-0.9f, 0.4f, 30.7f});
  PlantVec(kDirection, {1.7f, 1.0f, 0.0f});
  PlantBlock({1.0f, 0.0f, 0.3f}, {1.0f, 1.0f, 0.0f}, 0.0f, 0);
  fx::EmitRing(kPosition, kDirection, kHandle, 7.0f);
  ASSERT_EQ(calls_.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    const float angle = (static_cast<float>(i) * Value(tuning::kE48)) / 7.0f;
    const float c = vdk::crt::Cosf(angle);
    const float s = vdk::crt::Sinf(angle);
    EXPECT_EQ(calls_[i].position, (Vec{Fmadd(c, 1.7f, -0.9f), Fmadd(s, 1.7f, 0.4f), 30.7f}))
        << i;
    EXPECT_EQ(calls_[i].vector, (Vec{(0.3f * c) * 1.7f, (0.3f * s) * 1.7f, 0.0f})) << i;
    Skip(2);
  }
  EXPECT_TRUE(SameRandCalls());
}

TEST_F(EffectsParticlesEmittersRounding, TrailPositionsAndPhaseAreFused) {
  const Vec a{0.1f, 0.2f, 0.3f};
  const Vec b{1.7f, -2.3f, 5.9f};
  PlantVec(kPosition, a);
  PlantVec(kDirection, b);
  *fx::kTrailPhase = 0.37f;
  *fx::kEffectsFrameStep = 0.1f;
  fx::EmitTrailSegment(kPosition, kDirection, kHandle, 3.0f);
  ASSERT_EQ(calls_.size(), 3u);
  const float k = 1.0f / 3.0f;
  const Vec step{(b.x - a.x) * k, (b.y - a.y) * k, (b.z - a.z) * k};
  for (int i = 0; i < 3; ++i) {
    const float t = 0.37f + static_cast<float>(i);
    EXPECT_EQ(calls_[i].position,
              (Vec{Fmadd(t, step.x, a.x), Fmadd(t, step.y, a.y), Fmadd(t, step.z, a.z)}))
        << i;
  }
  EXPECT_EQ(*fx::kTrailPhase, Fmadd(0.1f, Value(tuning::kE41), 0.37f));
}

TEST_F(EffectsParticlesEmittersRounding, TransverseLineUsesBothHorizontalComponents) {
  PlantVec(kPosition, {10.0f, 20.0f, 30.0f});
  PlantVec(kDirection, {3.0f, 4.0f, 12.0f});  // full length 13, horizontal length 5
  const Vec a{2.0f, 1.5f, 0.5f};
  PlantBlock(a, {4.0f, 0.625f, 1.25f}, 0.5f, 0);
  fx::EmitTransverseLine(kPosition, kDirection, kHandle, 3.0f);
  ASSERT_EQ(calls_.size(), 3u);
  const float len = std::sqrt(3.0f * 3.0f + 4.0f * 4.0f + 12.0f * 12.0f);
  const float kk = 1.0f / len;
  const float ux = 3.0f * kk;
  const float uy = 4.0f * kk;
  for (const SpawnCall& c : calls_) {
    const float j = Spread(a.x);
    Skip(1);
    EXPECT_EQ(c.position, (Vec{10.0f - j * uy, 20.0f + j * ux, 30.0f}));
  }
  EXPECT_TRUE(SameRandCalls());
}

TEST_F(EffectsParticlesEmittersRounding, TrailPhaseAdvancesWithOneFusedMultiplyAdd) {
  // A phase that cancels most of the advance, so a rounded product shows in the sum.
  *fx::kTrailPhase = -0.15f;
  *fx::kEffectsFrameStep = 0.1f;
  fx::EmitTrailSegment(kPosition, kDirection, kHandle, 0.0f);
  const float fused = Fmadd(0.1f, Value(tuning::kE41), -0.15f);
  ASSERT_NE(fused, 0.1f * Value(tuning::kE41) + -0.15f);  // the case tells the two apart
  EXPECT_EQ(*fx::kTrailPhase, fused);
}

TEST_F(EffectsParticlesEmittersRounding, FadingAlphaIsOneFusedMultiplyAdd) {
  PlantVec(kPosition, {1.0f, 2.0f, 3.0f});
  PlantVec(kDirection, {0.0f, 0.0f, 0.5f});
  PlantBlock({7.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f, 0);
  const float scale = -7.1f;  // q * scale nearly cancels E11
  fx::EmitFadingOrientedParticle(kPosition, kDirection, kHandle, scale);
  ASSERT_EQ(calls_.size(), 1u);
  const float q = Value(tuning::kE11) / 7.0f;
  const float fused = Fmadd(q, scale, Value(tuning::kE11));
  ASSERT_NE(fused, q * scale + Value(tuning::kE11));
  EXPECT_EQ(ReadFloat(calls_[0].record + kAlpha), fused);
}

}  // namespace
}  // namespace tavo::test
