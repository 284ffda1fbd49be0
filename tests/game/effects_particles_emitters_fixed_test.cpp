// The single-shot and fixed-count emitters: what each spawns, in which order its draws land, how
// many rand() calls it makes with and without records, and the entries and their aliases.
#include "effects_particles_emitters_fixture.h"

namespace tavo::test {
namespace {

using tuning::kE10;

// Checks emitters that make a set number of particles per call: ten, eight, two or one. As in the
// block tests, a test calls the emitter first and then replays its draws in the same order to
// build the expected spawn calls. Some emitters draw again after the spawn to fill the returned
// record, so their rand() count depends on whether a record was available. Comparing two runs
// needs calls_ cleared, because it accumulates, and the generator reseeded, because its state
// carries on from one call to the next.
class EffectsParticlesEmittersFixed : public PatternEmitterFixture {};

TEST_F(EffectsParticlesEmittersFixed,
       RadialBurstMakesTenHorizontalParticlesAndIgnoresDirectionAndScale) {
  PlantVec(kPosition, {1.0f, 2.0f, 3.0f});
  PlantVec(kDirection, {9.0f, 9.0f, 9.0f});
  fx::kEmitEffect104(kPosition, kDirection, kHandle, 7.0f);
  ASSERT_EQ(calls_.size(), 10u);
  for (const SpawnCall& c : calls_) {
    // Three draws per particle, all made before the spawn: 30 for the burst, whether or not
    // records are available.
    const float vx = Draw(Value(tuning::kE2), -1.0f);
    const float vy = Draw(Value(tuning::kE2), -1.0f);
    const float param = Draw(Value(tuning::kE2), 1.0f);
    EXPECT_EQ(c.kind, 0x10001u);
    EXPECT_EQ(c.position, (Vec{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(c.vector, (Vec{vx, vy, 0.0f}));
    EXPECT_EQ(c.param, param);
    EXPECT_EQ(c.width, 0.0f);
    EXPECT_EQ(c.height, 0.0f);
    EXPECT_EQ(c.material, kHandle);
  }
  EXPECT_TRUE(SameRandCalls());
  // Another direction and scale with the same rand() state: the same particles.
  const std::vector<SpawnCall> first = calls_;
  calls_.clear();
  // Puts the generator back to where the first run began; otherwise the vectors would differ even
  // though direction and scale have no influence.
  vdk::crt::Srand(kSeed);
  PlantVec(kDirection, {-4.0f, 0.0f, 2.0f});
  fx::kEmitRadialBurst(kPosition, kDirection, kHandle, 0.0f);
  // ASSERT and not EXPECT, because the loop below indexes ten elements and must not run on a
  // shorter vector.
  ASSERT_EQ(calls_.size(), 10u);
  for (size_t k = 0; k < 10; ++k)
    EXPECT_EQ(calls_[k].vector, first[k].vector);
}

TEST_F(EffectsParticlesEmittersFixed, DirectedSprayScattersAlongTheDirectionWithEightDrawsEach) {
  PlantVec(kPosition, {10.0f, 20.0f, 30.0f});
  PlantVec(kDirection, {1.0f, -2.0f, 0.5f});
  fx::kEmitEffect158(kPosition, kDirection, kHandle, 2.5f);
  ASSERT_EQ(calls_.size(), 8u);
  const float d[3] = {1.0f, -2.0f, 0.5f};
  const float p[3] = {10.0f, 20.0f, 30.0f};
  for (const SpawnCall& c : calls_) {
    // Two draws for the whole particle come first, then two per axis, eight in total. The one
    // speed is shared by all three axes and is also passed on as the spawn parameter.
    const float size_scale = Draw(Value(tuning::kE39), Value(tuning::kE9));
    const float speed = Draw(Value(tuning::kE40), Value(tuning::kE22));
    float v[3], q[3];
    for (int k = 0; k < 3; ++k) {
      // Velocity and position draws alternate axis by axis, so this cannot be split into one loop
      // for v and another for q.
      v[k] = (Draw(Value(tuning::kE24), -Value(tuning::kE4)) + speed) * d[k];
      // One Fmadd per axis, rounded once like the emitter's result. If the span draw were 0.5 on
      // each axis, the position would be (10.5, 19, 30.25).
      q[k] = vdk::ppc::Fmadd(Span(Value(tuning::kE26)), d[k], p[k]);
    }
    EXPECT_EQ(c.kind, 0x2103u);
    EXPECT_EQ(c.size_scale, size_scale);
    EXPECT_EQ(c.vector, (Vec{v[0], v[1], v[2]}));
    EXPECT_EQ(c.position, (Vec{q[0], q[1], q[2]}));
    EXPECT_EQ(c.param, speed);
    EXPECT_EQ(c.width, 2.5f);
    EXPECT_EQ(c.height, 2.5f);
  }
  EXPECT_TRUE(SameRandCalls());
}

TEST_F(EffectsParticlesEmittersFixed,
       DirectedSprayWithAZeroDirectionStaysAtThePositionAndStillDraws) {
  PlantVec(kPosition, {1.0f, 2.0f, 3.0f});
  PlantVec(kDirection, {0.0f, 0.0f, 0.0f});
  fx::kEmitDirectedSpray(kPosition, kDirection, kHandle, 1.0f);
  ASSERT_EQ(calls_.size(), 8u);
  for (const SpawnCall& c : calls_) {
    EXPECT_EQ(c.position, (Vec{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(c.vector, (Vec{0.0f, 0.0f, 0.0f}));
  }
  // Eight particles of eight draws. A zero direction cancels the results but not the draws, so
  // whoever uses rand() next sees the same sequence as after any other direction.
  EXPECT_EQ(RandCallsSince(kSeed), 64);
}

TEST_F(EffectsParticlesEmittersFixed, PairBurstWritesTheBlockWordAndItsRecordDraws) {
  PlantVec(kPosition, {5.0f, 6.0f, 7.0f});
  // A recognisable value for the block word, which has to turn up in the user word of both
  // records.
  PlantU32(0x8288B3EC, 0x1234);
  fx::kEmitEffect1202(kPosition, kDirection, kHandle, 3.0f);
  ASSERT_EQ(calls_.size(), 2u);
  for (const SpawnCall& c : calls_) {
    const float x = 5.0f + Draw(Value(tuning::kE27), -Value(tuning::kE28));
    const float y = 6.0f + Draw(Value(tuning::kE27), -Value(tuning::kE28));
    const float z = 7.0f + Draw(Value(tuning::kE44), Value(tuning::kE45));
    const float width = Draw(Value(tuning::kE28), Value(tuning::kE17));
    const float height = Draw(Value(tuning::kE28), Value(tuning::kE17));
    // This draw and the next are made after the spawn, only for the record. The second axis' y
    // between them is a constant and takes no draw, so a pair costs 14 draws with records and 10
    // without.
    const float axis2_x = Draw(Value(tuning::kE35), Value(tuning::kE16));
    const float axis2_z = Draw(Value(tuning::kE12), Value(tuning::kE19));
    EXPECT_EQ(c.kind, 0x17u);
    EXPECT_EQ(c.position, (Vec{x, y, z}));
    EXPECT_EQ(c.vector, (Vec{Value(tuning::kE36), Value(tuning::kE7), 0.0f}));
    EXPECT_EQ(c.param, Value(tuning::kE7));
    EXPECT_EQ(c.width, width);
    EXPECT_EQ(c.height, height);
    EXPECT_EQ(ReadU32(c.record + kUserWord), 0x1234u);
    EXPECT_EQ(ReadFloat(c.record + kAxis2X), axis2_x);
    EXPECT_EQ(ReadFloat(c.record + kAxis2Y), 1.0f);
    EXPECT_EQ(ReadFloat(c.record + kAxis2Z), axis2_z);
    EXPECT_EQ(ReadFloat(c.record + kAlpha), Value(tuning::kE13));
  }
  EXPECT_TRUE(SameRandCalls());
}

TEST_F(EffectsParticlesEmittersFixed, FullPoolSkipsThePostSpawnDraws) {
  full_ = true;
  PlantVec(kPosition, {0.0f, 0.0f, 0.0f});
  struct Case {
    // The entries are objects and not functions, so the table holds captureless lambdas that
    // forward to them, converted to plain function pointers by the unary plus.
    void (*emit)(uint32_t, uint32_t, uint32_t, float);
    size_t spawns;
    int draws;
  };
  // Draws left when no record comes back: the pair loses two of seven per particle (2 * 5 = 10),
  // the jittered particle loses its size scale (8 - 1 = 7), and the radial burst has none to lose
  // (10 * 3 = 30).
  const Case cases[] = {
      {+[](uint32_t p, uint32_t d, uint32_t h, float s) { fx::kEmitPairBurst(p, d, h, s); }, 2, 10},
      {+[](uint32_t p, uint32_t d, uint32_t h, float s) { fx::kEmitJitteredParticle(p, d, h, s); },
       1, 7},
      {+[](uint32_t p, uint32_t d, uint32_t h, float s) { fx::kEmitRadialBurst(p, d, h, s); }, 10,
       30},
  };
  for (const Case& c : cases) {
    calls_.clear();
    vdk::crt::Srand(kSeed);
    c.emit(kPosition, kDirection, kHandle, 1.0f);
    EXPECT_EQ(calls_.size(), c.spawns);
    EXPECT_EQ(RandCallsSince(kSeed), c.draws);
  }
}

TEST_F(EffectsParticlesEmittersFixed, JitteredParticleMovesTheCallersPositionAndKeepsItsSizeScale) {
  PlantVec(kPosition, {1.0f, 2.0f, 3.0f});
  *fx::kSpawnSizeScale = 0.625f;
  // The scale of 99 appears in none of the expected values; the size comes from a draw.
  fx::kEmitEffect1203(kPosition, kDirection, kHandle, 99.0f);
  const float x = 1.0f + Draw(Value(tuning::kE18), -Value(kE10));
  const float y = 2.0f + Draw(Value(tuning::kE18), -Value(tuning::kE2));
  const float z = 3.0f + Draw(Value(tuning::kE25), -Value(tuning::kE9));
  const float vx = Span(Value(tuning::kE26));
  const float vy = Draw(Value(tuning::kE22), Value(tuning::kE31));
  const float vz = Draw(Value(tuning::kE37));
  const float size = Draw(Value(tuning::kE18), Value(tuning::kE18));
  // Last of the eight draws and the only one after the spawn, so a full pool skips it.
  const float size_scale = Draw(Value(tuning::kE35), Value(tuning::kE19));
  ASSERT_EQ(calls_.size(), 1u);
  const SpawnCall& c = calls_[0];
  EXPECT_EQ(ReadVec(kPosition), (Vec{x, y, 3.0f}));  // z is not written back
  EXPECT_EQ(c.kind, 0x4016u);
  EXPECT_EQ(c.position, (Vec{x, y, z}));
  EXPECT_EQ(c.vector, (Vec{vx, vy, vz}));
  EXPECT_EQ(c.param, Value(tuning::kE7));
  EXPECT_EQ(c.width, size);
  EXPECT_EQ(c.height, size);
  EXPECT_EQ(ReadFloat(c.record + kAlpha), Value(tuning::kE15));
  EXPECT_EQ(ReadFloat(c.record + kWidthRate), 1.0f);
  // The shared size scale set before the call ends up in the second axis' x, while the freshly
  // drawn value goes to the record's own size scale. Exchanging the two would go unnoticed without
  // a distinct number such as 0.625.
  EXPECT_EQ(ReadFloat(c.record + kAxis2X), 0.625f);
  EXPECT_EQ(ReadFloat(c.record + kAxis2Y), Value(tuning::kE28));
  EXPECT_EQ(ReadFloat(c.record + kSizeScale), size_scale);
  EXPECT_TRUE(SameRandCalls());
  // The same vector again: the jitter accumulates.
  fx::kEmitJitteredParticle(kPosition, kDirection, kHandle, 0.0f);
  // No reseeding here: the replay goes on after the eight draws of the first call, and the
  // starting point is the moved x, not the planted 1.0.
  const float x2 = x + Draw(Value(tuning::kE18), -Value(kE10));
  const float y2 = y + Draw(Value(tuning::kE18), -Value(tuning::kE2));
  EXPECT_EQ(ReadVec(kPosition), (Vec{x2, y2, 3.0f}));
}

TEST_F(EffectsParticlesEmittersFixed, OrientedAndOrbitingParticles) {
  PlantVec(kPosition, {1.0f, 2.0f, 3.0f});
  PlantVec(kDirection, {4.0f, 5.0f, 6.0f});
  fx::EmitOrientedParticle(kPosition, kDirection, kHandle, 2.0f);
  // Must come before the second emitter runs, since that one draws its size and the count would no
  // longer be zero.
  EXPECT_EQ(RandCallsSince(kSeed), 0);
  fx::EmitOrbitingParticle(kPosition, kDirection, kHandle, 2.0f);
  const float size = Draw(Value(tuning::kE42), Value(tuning::kE6));
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[0].kind, 0x30200000u);
  EXPECT_EQ(calls_[0].position, (Vec{1.0f, 2.0f, 3.0f}));
  // Only x and y of the direction are used; its z of 6 is replaced by zero.
  EXPECT_EQ(calls_[0].vector, (Vec{4.0f, 5.0f, 0.0f}));
  EXPECT_EQ(calls_[0].param, 1.0f);
  EXPECT_EQ(calls_[0].width, 2.0f);
  EXPECT_EQ(calls_[0].height, 2.0f);
  EXPECT_EQ(calls_[1].kind, 0xCu);
  EXPECT_EQ(calls_[1].vector, (Vec{0.0f, 1.0f, 0.0f}));
  EXPECT_EQ(calls_[1].param, Value(tuning::kE24) * 2.0f);
  EXPECT_EQ(calls_[1].width, size);
  EXPECT_EQ(calls_[1].height, size);
  EXPECT_TRUE(SameRandCalls());
}

TEST_F(EffectsParticlesEmittersFixed, AliasesReachTheEntriesFunctions) {
  // Checked at compile time, so an alias bound to another address stops the build before any test
  // runs.
  static_assert(fx::kEmitRadialBurst.kAddress == 0x8218FAC8);
  static_assert(fx::kEmitDirectedSpray.kAddress == 0x8218F050);
  static_assert(fx::kEmitPairBurst.kAddress == 0x8218FBD8);
  static_assert(fx::kEmitJitteredParticle.kAddress == 0x8218FDE0);
  // Planted once for all runs, which works because these three emitters leave the caller's
  // position alone. An emitter that writes its jitter back, as kEmitEffect1203 does, would need
  // the vector planted again before the direct call.
  PlantVec(kPosition, {1.0f, 1.0f, 1.0f});
  const struct {
    void (*through_entry)(uint32_t, uint32_t, uint32_t, float);
    void (*direct)(uint32_t, uint32_t, uint32_t, float);
  } pairs[] = {
      {+[](uint32_t p, uint32_t d, uint32_t h, float s) { fx::kEmitEffect104(p, d, h, s); },
       fx::EmitRadialBurst},
      {+[](uint32_t p, uint32_t d, uint32_t h, float s) { fx::kEmitEffect158(p, d, h, s); },
       fx::EmitDirectedSpray},
      {+[](uint32_t p, uint32_t d, uint32_t h, float s) { fx::kEmitEffect1202(p, d, h, s); },
       fx::EmitPairBurst},
  };
  for (const auto& pair : pairs) {
    calls_.clear();
    vdk::crt::Srand(kSeed);
    pair.through_entry(kPosition, kDirection, kHandle, 1.0f);
    const std::vector<SpawnCall> first = calls_;
    calls_.clear();
    // Both runs start from the same seed, so equal positions mean that the numbered entry and the
    // direct function made the same draws.
    vdk::crt::Srand(kSeed);
    pair.direct(kPosition, kDirection, kHandle, 1.0f);
    ASSERT_EQ(calls_.size(), first.size());
    for (size_t k = 0; k < first.size(); ++k)
      EXPECT_EQ(calls_[k].position, first[k].position);
  }
}

}  // namespace
}  // namespace tavo::test
