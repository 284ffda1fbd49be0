// The parameter-block emitters: the defaults they write with the block's flag clear (and leave
// behind), the block used unchanged while it is set, the draws and the record writes.
#include <cmath>

#include "effects_particles_emitters_fixture.h"

namespace tavo::test {
namespace {

// Checks the emitters that read their parameters from a shared block in memory, one emitter call
// at a time. A test plants its input vectors, and the block if it wants its own values, calls the
// emitter, then walks calls_, where the fixture collects the spawn requests. Expected values are
// drawn after the call through Draw, Span and Spread, so those statements must stand in the order
// in which the emitter draws; swapping two of them shifts the numbers that follow. Without
// PlantBlock the emitter fills in defaults, which the tests read back through BlockA, BlockB,
// BlockScalar and BlockWord.
class EffectsParticlesEmittersBlock : public PatternEmitterFixture {};

TEST_F(EffectsParticlesEmittersBlock,
       ScatterWithCompanionAlternatesMainAndCompanionWhileTheWordIsSet) {
  PlantVec(kPosition, {1.0f, 2.0f, 3.0f});
  PlantVec(kDirection, {0.5f, 4.0f, 2.0f});  // param, scatter half-width, vertical range
  const Vec a{1.5f, 0.25f, 2.0f};
  const Vec b{0.75f, 0.125f, 3.0f};
  PlantBlock(a, b, 0.5f, 77);
  // Scale 3.0 gives three rounds, and the nonzero word 77 adds a companion to each, hence six
  // calls with main particles at even indices and companions at odd ones.
  fx::EmitScatterWithCompanion(kPosition, kDirection, kHandle, 3.0f);
  ASSERT_EQ(calls_.size(), 6u);
  for (int k = 0; k < 3; ++k) {
    // A round takes six draws, each in its own statement because C++ does not fix the order of two
    // draws inside one sum. The companion draws nothing, so the next round's x follows directly on
    // this round's size_scale.
    const float x = 1.0f + Spread(4.0f);
    const float y = 2.0f + Spread(4.0f);
    const float vz = Span(2.0f);
    const float size = a.x + Spread(a.y);
    const float stamp = Draw(a.z, -a.z) * Value(tuning::kE33);
    const float size_scale = b.x + Spread(b.y);
    const SpawnCall& main = calls_[2 * k];
    const SpawnCall& companion = calls_[2 * k + 1];
    EXPECT_EQ(main.kind, 0x4100001u);
    EXPECT_EQ(main.position, (Vec{x, y, 3.0f}));
    EXPECT_EQ(main.vector, (Vec{0.0f, 0.0f, vz}));
    EXPECT_EQ(main.param, 0.5f);
    EXPECT_EQ(main.width, size);
    EXPECT_EQ(main.stamp_offset, stamp);
    EXPECT_EQ(main.size_scale, size_scale);
    // The companion is square and b.z times as large as its main particle: a main size of 1.5
    // gives 4.5 on both sides and growth rates of 2.25.
    const float size2 = b.z * size;
    EXPECT_EQ(companion.kind, 0x100705u);
    EXPECT_EQ(companion.position, main.position);
    EXPECT_EQ(companion.vector, (Vec{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(companion.width, size2);
    EXPECT_EQ(companion.height, size2);
    EXPECT_EQ(companion.stamp_offset, 0.0f);
    EXPECT_EQ(companion.size_scale, 1.0f);
    EXPECT_EQ(ReadFloat(companion.record + kWidthRate), 0.5f * size2);
    EXPECT_EQ(ReadFloat(companion.record + kHeightRate), 0.5f * size2);
    EXPECT_EQ(ReadFloat(companion.record + kAlpha), Value(tuning::kE20));
  }
  EXPECT_TRUE(SameRandCalls());
  EXPECT_EQ(BlockA(), a);  // a set block is used, not rewritten
}

TEST_F(EffectsParticlesEmittersBlock, ScatterWithCompanionDefaultsClearTheWordSoNoCompanion) {
  // Starts the word at a nonzero value, so that the zero checked below shows a write by the
  // defaults and not memory that was zero all along.
  PlantU32(0x8288B3EC, 5);
  fx::EmitScatterWithCompanion(kPosition, kDirection, kHandle, 2.0f);
  EXPECT_EQ(calls_.size(), 2u);
  EXPECT_EQ(BlockA(), (Vec{Value(tuning::kE26), Value(tuning::kE43), Value(tuning::kE19)}));
  EXPECT_EQ(BlockB(), (Vec{Value(tuning::kE7), Value(tuning::kE9), Value(tuning::kE7)}));
  EXPECT_EQ(BlockScalar(), Value(tuning::kE24));
  EXPECT_EQ(BlockWord(), 0u);
  // Two rounds of six draws; writing the defaults costs no draw of its own.
  EXPECT_EQ(RandCallsSince(kSeed), 12);
}

TEST_F(EffectsParticlesEmittersBlock, FadingOrientedWritesTheDirectionsZIntoTheBlock) {
  PlantVec(kPosition, {1.0f, 2.0f, 3.0f});
  PlantVec(kDirection, {4.0f, 5.0f, 0.5f});
  PlantFloat(0x82C1D550 + 8, 9.0f);  // a.z is kept
  fx::EmitFadingOrientedParticle(kPosition, kDirection, kHandle, 2.0f);
  ASSERT_EQ(calls_.size(), 1u);
  const SpawnCall& c = calls_[0];
  EXPECT_EQ(c.kind, 0x3000C703u);
  EXPECT_EQ(c.vector, (Vec{4.0f, 5.0f, 0.0f}));
  EXPECT_EQ(c.param, 2.0f);
  EXPECT_EQ(c.width, Value(tuning::kE21));
  EXPECT_EQ(BlockA(), (Vec{1.0f, 0.5f, 9.0f}));
  const float q = Value(tuning::kE11) / 1.0f;
  EXPECT_EQ(ReadFloat(c.record + kWidthRate), 0.5f);
  EXPECT_EQ(ReadFloat(c.record + kHeightRate), 0.5f);
  EXPECT_EQ(ReadFloat(c.record + kAlphaRate), q);
  // With the default a.x of 1, q equals kE11, so alpha is 2 * kE11 + kE11. EXPECT_EQ is exact and
  // Fmadd rounds only once, so a separate multiply and add here could miss by the last bit.
  EXPECT_EQ(ReadFloat(c.record + kAlpha), vdk::ppc::Fmadd(q, 2.0f, Value(tuning::kE11)));
  EXPECT_EQ(RandCallsSince(kSeed), 0);
  // With the block set: a.y is the second rate and a.x the divisor.
  calls_.clear();
  PlantBlock({4.0f, 0.25f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f, 0);
  fx::EmitFadingOrientedParticle(kPosition, kDirection, kHandle, 2.0f);
  EXPECT_EQ(ReadFloat(calls_[0].record + kHeightRate), 0.25f);
  EXPECT_EQ(ReadFloat(calls_[0].record + kAlphaRate), Value(tuning::kE11) / 4.0f);
}

TEST_F(EffectsParticlesEmittersBlock, TransverseLineLiesAcrossTheDirection) {
  PlantVec(kPosition, {10.0f, 20.0f, 30.0f});
  PlantVec(kDirection, {3.0f, 0.0f, 4.0f});  // length 5
  const Vec a{2.0f, 1.5f, 0.5f};
  const Vec b{4.0f, 0.625f, 1.25f};
  PlantBlock(a, b, 0.5f, 0);
  fx::EmitTransverseLine(kPosition, kDirection, kHandle, 2.0f);
  ASSERT_EQ(calls_.size(), 2u);
  // Multiplies by the rounded reciprocal instead of dividing by 5, since the two can differ in the
  // last bit and the comparison is exact. The length includes z, so the horizontal part is 0.6
  // long here, not 1, and a steeper direction gives a shorter line.
  const float k = 1.0f / 5.0f;
  const float ux = 3.0f * k;
  const float uy = 0.0f * k;
  for (const SpawnCall& c : calls_) {
    const float j = Spread(a.x);
    const float size = a.y + Spread(a.z);
    EXPECT_EQ(c.kind, 0xC703u);
    // The offset is the horizontal direction turned by a quarter circle, (-uy, ux), times j. With
    // ux = 0.6 and uy = 0, j = 2 leaves x at 10 and moves y to about 21.2.
    EXPECT_EQ(c.position, (Vec{10.0f - j * uy, 20.0f + j * ux, 30.0f}));
    EXPECT_EQ(c.vector, (Vec{0.0f, 0.0f, Value(tuning::kE2) * 0.5f}));
    EXPECT_EQ(c.param, Value(tuning::kE2));
    EXPECT_EQ(c.width, size);
    // 1.25 is b.z, and the alpha of 0.625 below is b.y; neither number occurs elsewhere in the
    // input, so a mixed-up component would show.
    EXPECT_EQ(c.size_scale, 1.25f);
    EXPECT_EQ(ReadFloat(c.record + kWidthRate), 0.5f);
    EXPECT_EQ(ReadFloat(c.record + kHeightRate), 0.5f);
    EXPECT_EQ(ReadFloat(c.record + kAlphaRate), Value(tuning::kE11) / 4.0f);
    EXPECT_EQ(ReadFloat(c.record + kAlpha), 0.625f);
  }
  EXPECT_TRUE(SameRandCalls());
}

TEST_F(EffectsParticlesEmittersBlock, TransverseLineWithAZeroDirectionStaysAtThePosition) {
  PlantVec(kPosition, {1.0f, 2.0f, 3.0f});
  // A length of zero has no usable reciprocal: 1 / 0 is infinite and 0 times infinity is NaN,
  // which would fail the position check. The jitter must vanish instead.
  PlantVec(kDirection, {0.0f, 0.0f, 0.0f});
  fx::EmitTransverseLine(kPosition, kDirection, kHandle, 3.0f);
  ASSERT_EQ(calls_.size(), 3u);
  for (const SpawnCall& c : calls_)
    EXPECT_EQ(c.position, (Vec{1.0f, 2.0f, 3.0f}));
  // The defaults it wrote into the block.
  EXPECT_EQ(BlockA(), (Vec{1.0f, 1.0f, Value(tuning::kE8)}));
  EXPECT_EQ(BlockB(), (Vec{Value(tuning::kE22), Value(tuning::kE11), 1.0f}));
  EXPECT_EQ(BlockScalar(), 0.0f);
}

TEST_F(EffectsParticlesEmittersBlock, BoxCloudFillsACube) {
  PlantVec(kPosition, {1.0f, 2.0f, 3.0f});
  PlantVec(kDirection, {0.5f, 0.25f, -1.0f});
  fx::EmitBoxCloud(kPosition, kDirection, kHandle, 2.9f);
  ASSERT_EQ(calls_.size(), 2u);
  const float e7 = Value(tuning::kE7);
  for (const SpawnCall& c : calls_) {
    // Size is drawn before the three coordinates, which makes four draws per particle, the figure
    // the pool-bound test multiplies by.
    const float size = Value(tuning::kE13) + Spread(Value(tuning::kE10));
    const float x = 1.0f + Spread(e7);
    const float y = 2.0f + Spread(e7);
    const float z = 3.0f + Spread(e7);
    EXPECT_EQ(c.kind, 0xB718u);
    EXPECT_EQ(c.position, (Vec{x, y, z}));
    EXPECT_EQ(c.vector, (Vec{0.5f, 0.25f, -1.0f}));
    EXPECT_EQ(c.param, e7);
    EXPECT_EQ(c.width, size);
    EXPECT_EQ(c.size_scale, 1.0f);
    EXPECT_EQ(ReadFloat(c.record + kWidthRate), e7);
    EXPECT_EQ(ReadFloat(c.record + kAxis2X), e7);
  }
  EXPECT_TRUE(SameRandCalls());
}

TEST_F(EffectsParticlesEmittersBlock, ColumnBurstStoresItsHandleAndClampsTheSecondAxis) {
  PlantVec(kPosition, {1.0f, 2.0f, 3.0f});
  PlantVec(kDirection, {2.0f, 0.5f, 7.0f});
  fx::EmitColumnBurst(kPosition, kDirection, kHandle, 1.0f);
  EXPECT_EQ(BlockWord(), kHandle);
  EXPECT_EQ(BlockA(), (Vec{1.0f, 1.0f, 1.0f}));
  ASSERT_EQ(calls_.size(), 1u);
  const float z = 3.0f + Draw(Value(tuning::kE25), -Value(tuning::kE9)) * 1.0f;
  const float vx = Span(Value(tuning::kE26)) * 1.0f;
  const float vy = Draw(Value(tuning::kE22), Value(tuning::kE31)) * 1.0f;
  // Speed and width use the same pair of constants but two separate draws. The direction serves as
  // three plain factors here: y (0.5) scales vz, x (2.0) scales the width, and z (7.0) is the
  // height.
  const float vz = Draw(Value(tuning::kE51), Value(tuning::kE25)) * 0.5f;
  const float width = Draw(Value(tuning::kE51), Value(tuning::kE25)) * 2.0f;
  const SpawnCall& c = calls_[0];
  EXPECT_EQ(c.kind, 0xC014u);
  EXPECT_EQ(c.position, (Vec{1.0f, 2.0f, z}));
  EXPECT_EQ(c.vector, (Vec{vx, vy, vz}));
  EXPECT_EQ(c.param, Value(tuning::kE7));
  EXPECT_EQ(c.width, width);
  EXPECT_EQ(c.height, 7.0f);
  EXPECT_EQ(ReadFloat(c.record + kWidthRate), Value(tuning::kE7));
  EXPECT_EQ(ReadFloat(c.record + kAlpha), Value(tuning::kE11));
  EXPECT_EQ(ReadFloat(c.record + kAlphaRate), Value(tuning::kE11) / Value(tuning::kE2));
  EXPECT_EQ(ReadFloat(c.record + kAxis2X), vx);
  EXPECT_EQ(ReadU32(c.record + kUserWord), kHandle);
  EXPECT_EQ(ReadFloat(c.record + kAxis2Y), 0.0f + Value(tuning::kE32));
  EXPECT_TRUE(SameRandCalls());
  // A set block with scalar + E32 below zero: exactly 0.0.
  calls_.clear();
  PlantBlock({1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, -1000.0f, 9);
  fx::EmitColumnBurst(kPosition, kDirection, kHandle, 1.0f);
  ASSERT_EQ(calls_.size(), 1u);
  // Compared as bits because -0.0 equals 0.0 as a float but has its sign bit set.
  EXPECT_EQ(ReadU32(calls_[0].record + kAxis2Y), 0u);  // +0.0
  // The record takes its word from the block, not from the handle argument. In the first half both
  // agree, because the defaults had just stored the handle there.
  EXPECT_EQ(ReadU32(calls_[0].record + kUserWord), 9u);
}

TEST_F(EffectsParticlesEmittersBlock, CountsBelowOneMakeNothingAndDrawNothing) {
  // 0.5 truncates to zero, and NaN must end up as zero too. The generator is not reseeded in the
  // loop, so the single check at the end covers all 24 calls.
  for (float scale : {0.0f, 0.5f, -2.0f, std::nanf("")}) {
    fx::EmitScatterWithCompanion(kPosition, kDirection, kHandle, scale);
    fx::EmitTransverseLine(kPosition, kDirection, kHandle, scale);
    fx::EmitBoxCloud(kPosition, kDirection, kHandle, scale);
    fx::EmitColumnBurst(kPosition, kDirection, kHandle, scale);
    fx::EmitRing(kPosition, kDirection, kHandle, scale);
    fx::EmitAxisFalloffCloud(kPosition, kDirection, kHandle, scale);
  }
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(RandCallsSince(kSeed), 0);
}

TEST_F(EffectsParticlesEmittersBlock, AHugeCountIsBoundedByThePool) {
  full_ = true;
  fx::EmitBoxCloud(kPosition, kDirection, kHandle, std::numeric_limits<float>::infinity());
  // Infinity is cut to 800 spawns, and the loop does not stop early when no record comes back.
  // Each attempt has made its four draws before the spawn, hence 3200.
  EXPECT_EQ(calls_.size(), 800u);
  EXPECT_EQ(RandCallsSince(kSeed, 5000), 800 * 4);
}

}  // namespace
}  // namespace tavo::test
