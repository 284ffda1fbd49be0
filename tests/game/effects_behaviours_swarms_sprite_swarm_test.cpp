// The sprite swarm (id 30): built and started by the factory, set up again in reuse mode, seeded,
// moved and drawn by the registry, finished and released; rand() values come from the C runtime's
// formula after Srand(1).
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "effects/behaviours/swarms/swarms_api.h"
#include "effects_behaviours_class_fixture.h"

namespace tavo::test {
namespace {

// The expected first word of a built swarm object; all addresses here are in the emulated memory
// that the fixture reads and plants.
constexpr uint32_t kVtable = 0x8200FBE8;
constexpr uint32_t kBillboard = 0x821EB488;
constexpr uint32_t kPosition = 0x82C30000;
constexpr uint32_t kDirection = 0x82C30010;
constexpr uint32_t kMaterial = 0x4D41;
// One float for all spraying swarms, not a field of the object: two swarms in the same frame read
// and change the same value.
constexpr uint32_t kSprayAlpha = 0x8288D6AC;
constexpr uint32_t kReleaseWord = 0x8288D65C;
// With the flag at 1, a spawn sets up the object named by kReuseHandle again instead of building a
// new one, so it has to go back to 0 after use.
constexpr uint32_t kReuseFlag = 0x8288D5B8;
constexpr uint32_t kReuseHandle = 0x8288D5BC;
// While the flag is set, a spawn copies the override word into the object at offset 44, where it
// works as the draw switch.
constexpr uint32_t kOverrideFlag = 0x8288B3E4;
constexpr uint32_t kOverrideWord = 0x8288B3EC;
// Scales a 15-bit random value to the range 0 up to but not including 1; as a power of two it adds
// no rounding of its own.
constexpr float kRs = 1.0f / 32768.0f;

// The C runtime's generator, seeded with 1 as the fixture seeds it.
struct Lcg {
  uint32_t seed = 1;
  float Next() {
    // The state must be unsigned 32-bit, as the product relies on wrapping modulo 2^32. From seed
    // 1 the first state is 2745024, and its bits 16 to 30 give 41.
    seed = seed * 214013u + 2531011u;
    return static_cast<float>((seed >> 16) & 0x7FFF);
  }
};

class EffectsBehavioursSwarmsSwarmTest : public EffectsBehavioursClassFixture {
 protected:
  void SetUp() override {
    EffectsBehavioursClassFixture::SetUp();
    // The float constants the swarm code reads from memory. The expected numbers in the tests
    // follow from these values, so changing an entry shifts the results. Some tests plant another
    // value over an entry before they spawn.
    const std::pair<uint32_t, float> constants[] = {
        {0x82005388, 1.0f},  {0x82005390, 0.0f},  {0x8200538C, 2.0f}, {0x82005D9C, 3.0f},
        {0x8200FBFC, 4.0f},  {0x820056A8, 0.5f},  {0x8200FC0C, 2.0f}, {0x82009F18, kRs},
        {0x8200F4F8, 1.0f},  {0x820093AC, 2.0f},  {0x820056A4, 0.25f}, {0x82009394, 0.5f},
        {0x82005DCC, 4.0f},  {0x820099AC, 1.0f},  {0x8200FC10, 0.25f}, {0x820093B4, 200.0f},
        {0x8200938C, 6.0f},  {0x8200FC14, 0.5f},  {0x82009390, 7.0f},  {0x82005DBC, -1.0f},
        {0x8200FC00, 3.0f},  {0x8200FC08, 0.125f}, {0x8200FC04, 0.0625f}, {0x82009D60, 0.75f},
        {0x820093C4, 0.5f}};
    for (const auto& [address, value] : constants) PlantFloat(address, value);
    RecordCalls(kBillboard);
    PlantVector(kPosition, 10.0f, 20.0f, 30.0f);
    // Length 5, so the normalised direction comes out as (0.6, 0, 0.8).
    PlantVector(kDirection, 3.0f, 0.0f, 4.0f);
  }

  void PlantVector(uint32_t address, float x, float y, float z) {
    PlantFloat(address, x);
    PlantFloat(address + 4, y);
    PlantFloat(address + 8, z);
  }
  // A spawn of id 30 with the draw switch armed (the spawn extras word 7).
  uint32_t SpawnSwarm(float value, bool drawn = true) {
    PlantU8(kOverrideFlag, drawn ? 1 : 0);
    PlantU32(kOverrideWord, 7);
    const uint32_t handle = Spawn(30, kPosition, kDirection, kMaterial, value);
    // Lowered again so that later spawns do not pick the word up. A swarm that is set up again
    // with the flag at 0 still draws, because it keeps the word it was built with.
    PlantU8(kOverrideFlag, 0);
    return handle;
  }
  // The factory's reuse mode: the set-up again on the object of handle.
  void SetUpAgain(uint32_t handle, float x, float y, float z, float value) {
    // The new position stays planted after the call, so a later plain spawn in the same test would
    // start from it.
    PlantVector(kPosition, x, y, z);
    PlantU32(kReuseFlag, 1);
    PlantU32(kReuseHandle, handle);
    Spawn(30, kPosition, kDirection, kMaterial, value);
    PlantU32(kReuseFlag, 0);
  }
  // AddressOf gives 0 once the object is released, and the result would then be the bare offset;
  // check the handle first after a frame that may finish the swarm.
  uint32_t Field(uint32_t handle, uint32_t offset) { return AddressOf(handle) + offset; }
  float F(uint32_t handle, uint32_t offset) { return ReadFloat(Field(handle, offset)); }
  uint32_t U(uint32_t handle, uint32_t offset) { return ReadU32(Field(handle, offset)); }
  // 64 sprites of 36 bytes start at offset 84. Slot 63 begins at 2352 and ends at 2388, right
  // where the live count is stored, so a slot of 64 or more would overlay the ring's own counters.
  // Within a sprite: position at 0, step at 12, size at 24, angle at 28, alpha at 32.
  uint32_t Sprite(uint32_t handle, uint32_t slot) { return Field(handle, 84 + 36 * slot); }
};

// No frame runs here, so the values are those left by the constructor and the first set-up alone.
TEST_F(EffectsBehavioursSwarmsSwarmTest, FactoryBuildsAndSetsUp) {
  const uint32_t h = SpawnSwarm(0.5f);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(U(h, 0), kVtable);
  EXPECT_EQ(F(h, 4), 10.0f);  // the clock
  EXPECT_EQ(F(h, 8), 10.0f);
  EXPECT_EQ(F(h, 16), 30.0f);
  EXPECT_EQ(F(h, 20), 1.0f);
  EXPECT_EQ(U(h, 24), kMaterial);
  EXPECT_EQ(ReadU8(Field(h, 28)), 0);
  EXPECT_EQ(F(h, 32), 3.0f);  // the anchor as constructed
  EXPECT_EQ(F(h, 36), 2.0f);
  EXPECT_EQ(F(h, 40), 4.0f);
  EXPECT_EQ(U(h, 44), 7u);
  EXPECT_FLOAT_EQ(F(h, 48), 0.6f);
  EXPECT_EQ(F(h, 52), 0.0f);
  EXPECT_FLOAT_EQ(F(h, 56), 0.8f);
  EXPECT_EQ(U(h, 72), 0u);     // middle range: the stream
  EXPECT_EQ(F(h, 80), 2.0f);   // -(4 x -0.5)
  EXPECT_EQ(U(h, 2388), 0u);
  EXPECT_EQ(U(h, 2392), 0u);
  EXPECT_EQ(U(h, 2396), 0u);
  EXPECT_EQ(U(h, 2400), 0u);
  // In the middle range the spin rate is the set-up value negated.
  EXPECT_EQ(F(h, 2404), -0.5f);
  EXPECT_EQ(F(h, 2408), -1.0f);
  // The position is kept a second time, as the reference from which the next set-up measures the
  // move.
  EXPECT_EQ(F(h, 2412), 10.0f);
  EXPECT_EQ(F(h, 2420), 30.0f);
  EXPECT_EQ(U(h, 2424), 0u);   // the first set-up measured nothing
  EXPECT_EQ(F(h, 2428), 0.0f);
  EXPECT_EQ(F(h, 60), 0.0f);   // spread left as allocated
}

TEST_F(EffectsBehavioursSwarmsSwarmTest, DrawSwitchOffDrawsNothing) {
  const uint32_t h = SpawnSwarm(0.5f, /*drawn=*/false);
  RunFrame(3);
  // The switch affects drawing alone: the frame still seeds its 32 sprites.
  EXPECT_EQ(U(h, 2388), 32u);
  EXPECT_TRUE(CallsOf(kBillboard).empty());
}

TEST_F(EffectsBehavioursSwarmsSwarmTest, StreamSeedsMovesAndDraws) {
  const uint32_t h = SpawnSwarm(0.5f);
  // The spread is the new position minus the last one, (13, 24, 30) - (10, 20, 30), and its length
  // of 5 goes to offset 2428.
  SetUpAgain(h, 13.0f, 24.0f, 30.0f, 0.5f);  // spread (3, 4, 0)
  RecordCalls(kSetRenderAlpha);
  EXPECT_EQ(F(h, 60), 3.0f);
  EXPECT_EQ(F(h, 64), 4.0f);
  EXPECT_EQ(F(h, 68), 0.0f);
  EXPECT_EQ(F(h, 2428), 5.0f);
  RunFrame(3);
  // One call seeds one batch of 32, so the argument 3 is not a number of frames. Offset 2388 is
  // the live count and 2392 the next slot to seed.
  EXPECT_EQ(U(h, 2388), 32u);
  EXPECT_EQ(U(h, 2392), 32u);

  // Sprites 0 and 1: seeded (five draws each) before any is moved (two draws each).
  Lcg rand;
  float seeded[2][5];
  for (auto& sprite : seeded) {
    for (float& r : sprite) r = rand.Next();
  }
  // Discards the 150 draws that seed sprites 2 to 31, so that the next value from rand is the
  // first one used for moving. Without this the jitters below would be taken from the wrong place
  // in the sequence.
  for (int i = 2; i < 32; ++i) {
    for (int k = 0; k < 5; ++k) rand.Next();
  }
  for (int i = 0; i < 2; ++i) {
    const float* r = seeded[i];
    // Maps the draw to -1 up to 1, scales it by the spread and centres it on the new position, so
    // x falls between 10 and 16. The first draw, 41, gives about 10.0075.
    const float x0 = (r[0] * 2.0f * kRs - 1.0f) * 3.0f + 13.0f;
    const float y0 = (r[1] * 2.0f * kRs - 1.0f) * 4.0f + 24.0f;
    // With no move along z the spread is 0, and the draw is used up without any effect on the
    // result.
    const float z0 = (r[2] * 2.0f * kRs - 1.0f) * 0.0f + 30.0f;
    // Between 4 and 6.
    const float size = (r[3] * 0.5f * kRs + 1.0f) * 4.0f;
    const float angle = r[4] * 6.0f * kRs;
    // The jitter lies between -3 and -1, and z gets none.
    const float jx = rand.Next() * 2.0f * kRs - 3.0f;
    const float jy = rand.Next() * 2.0f * kRs - 3.0f;
    const uint32_t p = Sprite(h, i);
    // The step is half the spread, here (1.5, 2, 0). x adds the jitter to the step first while y
    // adds it to the position first; float addition is not associative, so the grouping matters
    // where results are compared exactly.
    EXPECT_FLOAT_EQ(ReadFloat(p), x0 + (jx + 1.5f)) << i;
    EXPECT_FLOAT_EQ(ReadFloat(p + 4), (jy + y0) + 2.0f) << i;
    EXPECT_FLOAT_EQ(ReadFloat(p + 8), z0) << i;
    EXPECT_EQ(ReadFloat(p + 12), 1.5f);
    EXPECT_EQ(ReadFloat(p + 16), 2.0f);
    EXPECT_FLOAT_EQ(ReadFloat(p + 24), size) << i;
    // The sprite has turned by one step of rate times 0.25, that is -0.125, in the frame that
    // seeded it.
    EXPECT_FLOAT_EQ(ReadFloat(p + 28), -0.5f * 0.25f + angle) << i;  // spin rate -0.5
    EXPECT_EQ(ReadFloat(p + 32), 200.0f);
  }

  const auto draws = CallsOf(kBillboard);
  ASSERT_EQ(draws.size(), 32u);
  // One render alpha per sprite, set before its billboard (then the registry's restore).
  const auto alphas = CallsOf(kSetRenderAlpha);
  ASSERT_EQ(alphas.size(), 33u);
  for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(alphas[i].F(1), 200.0f) << i;
  // R(3) is the first integer argument and F(1) the first float one. The billboard receives the
  // sprite's address, the material, the size twice and the angle.
  EXPECT_EQ(draws[1].R(3), Sprite(h, 1));
  EXPECT_EQ(draws[1].R(4), kMaterial);
  EXPECT_EQ(draws[1].F(1), ReadFloat(Sprite(h, 1) + 24));
  EXPECT_EQ(draws[1].F(2), ReadFloat(Sprite(h, 1) + 24));
  EXPECT_EQ(draws[1].F(3), 0.0f);
  EXPECT_EQ(draws[1].F(4), 0.0f);
  EXPECT_EQ(draws[1].F(5), 1.0f);
  EXPECT_EQ(draws[1].F(6), 1.0f);
  EXPECT_EQ(draws[1].F(7), ReadFloat(Sprite(h, 1) + 28));

  RunFrame(3);
  EXPECT_EQ(U(h, 2388), 64u);
  // The next slot wraps from 64 to 0, while the count stays at 64 from here on.
  EXPECT_EQ(U(h, 2392), 0u);
  RunFrame(3);  // full: 32 slots re-seeded from the next slot on
  EXPECT_EQ(U(h, 2388), 64u);
  EXPECT_EQ(U(h, 2392), 32u);
  // The calls are not cleared between frames, so this is the total of all three.
  EXPECT_EQ(CallsOf(kBillboard).size(), 32u + 64u + 64u);
}

TEST_F(EffectsBehavioursSwarmsSwarmTest, SprayGrowsBy16AndSharesItsFadingAlpha) {
  const uint32_t a = SpawnSwarm(2.0f);
  // 2.0 and 2.5 both truncate to mode 2.
  const uint32_t b = SpawnSwarm(2.5f);
  EXPECT_EQ(U(a, 72), 2u);
  EXPECT_EQ(U(b, 72), 2u);
  const uint32_t counts[] = {16, 32, 48, 64, 64};
  // The first spray frame of a swarm sets the alpha to 200 and later ones halve it. With two
  // swarms it drops to a quarter per frame: in frame 2, a takes 200 to 100 and b takes it on to
  // 50.
  const float alphas[] = {200.0f, 50.0f, 12.5f, 3.125f, 0.78125f};
  for (int frame = 0; frame < 5; ++frame) {
    RunFrame();
    EXPECT_EQ(U(a, 2388), counts[frame]) << frame;
    EXPECT_EQ(U(b, 2388), counts[frame]) << frame;
    EXPECT_EQ(ReadFloat(kSprayAlpha), alphas[frame]) << frame;
  }
  // Each seeds with the alpha as it left it: frame 2, a halves first; frame 3; frame 5 wraps over
  // slots 0 to 15.
  EXPECT_EQ(ReadFloat(Sprite(a, 16) + 32), 100.0f);
  EXPECT_EQ(ReadFloat(Sprite(b, 16) + 32), 50.0f);
  EXPECT_EQ(ReadFloat(Sprite(b, 32) + 32), 12.5f);
  EXPECT_EQ(ReadFloat(Sprite(a, 0) + 32), 1.5625f);
  EXPECT_EQ(ReadFloat(Sprite(b, 0) + 32), 0.78125f);
  EXPECT_EQ(U(b, 2392), 16u);

  // A stream frame clears the spray flag: spray restarts the alpha.
  SetUpAgain(a, 10.0f, 20.0f, 30.0f, 0.5f);
  RunFrame();
  EXPECT_EQ(U(a, 2400), 0u);
  SetUpAgain(a, 10.0f, 20.0f, 30.0f, 2.0f);
  // A value from which halving would give 0.5, so the 200 below can come only from a restart.
  PlantFloat(kSprayAlpha, 1.0f);
  // Left in spray mode, b would halve the shared alpha after a had restarted it, leaving 100.
  PlantU32(Field(b, 72), 1);  // b idles
  RunFrame();
  EXPECT_EQ(ReadFloat(kSprayAlpha), 200.0f);
}

// One set-up value with the mode expected at offset 72, the spin rate at 2404 and the spin sign at
// 2408.
struct ModeCase {
  float value;
  uint32_t mode;
  float spin_rate;
  float spin_sign;  // NaN: not written (the allocation's 0)
};

class EffectsBehavioursSwarmsModeTest : public EffectsBehavioursSwarmsSwarmTest,
                                        public ::testing::WithParamInterface<ModeCase> {};

TEST_P(EffectsBehavioursSwarmsModeTest, SetUpValueSelectsTheMode) {
  const ModeCase c = GetParam();
  const uint32_t h = SpawnSwarm(c.value);
  EXPECT_EQ(U(h, 72), c.mode);
  // NaN never compares equal, not even to itself, so it needs its own check.
  if (std::isnan(c.spin_rate)) {
    EXPECT_TRUE(std::isnan(F(h, 2404)));
  } else {
    EXPECT_EQ(F(h, 2404), c.spin_rate);
  }
  if (!std::isnan(c.spin_sign)) {
    EXPECT_EQ(F(h, 2408), c.spin_sign);
  }
}

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
// Values from -1 to 1, and NaN, give mode 0 with the rate negated. The others keep their rate and
// are truncated toward zero, 5.5 to 5 and -3.2 to -3, except 7.0, which gives mode 4. 1e30 is too
// large for the integer conversion; the result saturates and its low word is all ones.
INSTANTIATE_TEST_SUITE_P(
    EffectsBehavioursSwarmsModes, EffectsBehavioursSwarmsModeTest,
    ::testing::Values(ModeCase{7.0f, 4, 7.0f, kNan}, ModeCase{5.5f, 5, 5.5f, kNan},
                      ModeCase{3.0f, 3, 3.0f, kNan}, ModeCase{-3.2f, 0xFFFFFFFDu, -3.2f, kNan},
                      ModeCase{1.0f, 0, -1.0f, -1.0f}, ModeCase{-1.0f, 0, 1.0f, 1.0f},
                      ModeCase{0.0f, 0, -0.0f, -1.0f}, ModeCase{kNan, 0, kNan, 1.0f},
                      ModeCase{1e30f, 0xFFFFFFFFu, 1e30f, kNan}));

// In this mode the set-up replaces the anchor (3, 2, 4) given by the constructor, and a frame
// seeds no sprites.
TEST_F(EffectsBehavioursSwarmsSwarmTest, AnchorModeMovesTheAnchorAndIdles) {
  const uint32_t h = SpawnSwarm(7.0f);
  EXPECT_EQ(F(h, 32), 10.0f);
  EXPECT_EQ(F(h, 36), 20.0f);
  EXPECT_EQ(F(h, 40), 90.0f);
  RunFrame();
  EXPECT_EQ(U(h, 2388), 0u);
}

TEST_F(EffectsBehavioursSwarmsSwarmTest, IdleModesFreezeButDraw) {
  const uint32_t h = SpawnSwarm(0.5f);
  RunFrame();
  SetUpAgain(h, 10.0f, 20.0f, 30.0f, -3.2f);
  // Read after the second set-up, so the comparison covers the idle frame alone.
  const float x = ReadFloat(Sprite(h, 0));
  // Drops the billboards of the stream frame; the 32 counted below are then from the idle frame.
  calls_.clear();
  RunFrame();
  EXPECT_EQ(ReadFloat(Sprite(h, 0)), x);
  EXPECT_EQ(U(h, 2388), 32u);
  EXPECT_EQ(CallsOf(kBillboard).size(), 32u);
}

TEST_F(EffectsBehavioursSwarmsSwarmTest, FillScattersAllSixtyFour) {
  const uint32_t h = SpawnSwarm(3.0f);
  // Planted as if a spray had just run, to show that a fill frame clears the flag.
  PlantU32(Field(h, 2400), 1);
  RunFrame();
  EXPECT_EQ(U(h, 2388), 64u);
  EXPECT_EQ(U(h, 2392), 0u);
  EXPECT_EQ(U(h, 2400), 0u);
  Lcg rand;
  for (uint32_t k = 0; k < 2; ++k) {
    // Separate declarators are evaluated from left to right, which keeps the draws in sequence; as
    // arguments of one function call their order would not be fixed.
    const float r1 = rand.Next(), r2 = rand.Next(), r3 = rand.Next(), r4 = rand.Next(),
                r5 = rand.Next();
    const uint32_t p = Sprite(h, k);
    // The box is not centred on the position: x runs from 8 to 15, y from 18 to 25 and z from 30
    // to 32.
    EXPECT_FLOAT_EQ(ReadFloat(p), (r1 * 7.0f * kRs - 2.0f) + 10.0f);
    EXPECT_FLOAT_EQ(ReadFloat(p + 4), (r2 * 7.0f * kRs - 2.0f) + 20.0f);
    EXPECT_FLOAT_EQ(ReadFloat(p + 8), r3 * 2.0f * kRs + 30.0f);
    EXPECT_EQ(ReadFloat(p + 12), 0.0f);
    EXPECT_EQ(ReadFloat(p + 16), 0.0f);
    // The step along z is 1, yet the z checked above does not include it: the frame that fills
    // does not move the sprites, and takes no jitter draws between them.
    EXPECT_EQ(ReadFloat(p + 20), 1.0f);
    EXPECT_FLOAT_EQ(ReadFloat(p + 24), (r4 * 0.75f * kRs + 0.5f) * 4.0f);
    EXPECT_FLOAT_EQ(ReadFloat(p + 28), r5 * 6.0f * kRs);
    EXPECT_EQ(ReadFloat(p + 32), 200.0f);
  }
  EXPECT_EQ(CallsOf(kBillboard).size(), 64u);
}

// The move relative to the previous position, the set-up value, and the distance and two
// accumulators expected after it.
struct MotionCase {
  float x, y, z, value;
  float distance, a, b;
};

class EffectsBehavioursSwarmsMotionTest : public EffectsBehavioursSwarmsSwarmTest,
                                          public ::testing::WithParamInterface<MotionCase> {};

// From (0, 0, 0) with both accumulators at 0.625 and 0.15625 (a first measured move of 5 at 0.5).
TEST_P(EffectsBehavioursSwarmsMotionTest, AccumulatorsWrapLikePhases) {
  const MotionCase c = GetParam();
  // Planted before the spawn, since the first set-up stores this as the position from which the
  // next one measures.
  PlantVector(kPosition, 0.0f, 0.0f, 0.0f);
  const uint32_t h = SpawnSwarm(0.5f);
  SetUpAgain(h, 3.0f, 4.0f, 0.0f, 0.5f);
  ASSERT_EQ(F(h, 2432), 0.625f);
  ASSERT_EQ(F(h, 2436), 0.15625f);
  // A grows by distance times 0.125, B by distance times value times 0.0625; a result beyond 1 or
  // -1 then loses its whole part. For 12 at 0.5, A is 0.625 + 1.5 = 2.125 and folds to 0.125, B is
  // 0.15625 + 0.375 = 0.53125. These numbers are exact in binary, so EXPECT_EQ is enough.
  SetUpAgain(h, 3.0f + c.x, 4.0f + c.y, c.z, c.value);
  EXPECT_EQ(F(h, 2428), c.distance);
  EXPECT_EQ(F(h, 2432), c.a);
  EXPECT_EQ(F(h, 2436), c.b);
  EXPECT_EQ(F(h, 2412), 3.0f + c.x);
}

INSTANTIATE_TEST_SUITE_P(
    EffectsBehavioursSwarmsMoves, EffectsBehavioursSwarmsMotionTest,
    ::testing::Values(MotionCase{0, 0, 12, 0.5f, 12, 0.125f, 0.53125f},  // A 2.125 folds
                      MotionCase{0, 0, 3, 1.0f, 3, 1.0f, 0.34375f},      // A exactly 1 stays
                      MotionCase{0, 0, 8, -4.0f, 8, 0.625f, -0.84375f},  // B -1.84375 folds
                      MotionCase{0, 0, 32, 1.0f, 32, 0.625f, 0.15625f},  // A 4.625, B 2.15625
                      MotionCase{0, 0, 0, 0.5f, 0, 0.625f, 0.15625f},
                      MotionCase{0, 0, 18.5f, -1.0f, 18.5f, 0.9375f, -1.0f}));  // B exactly -1 stays

TEST_F(EffectsBehavioursSwarmsSwarmTest, FinishModeEndsAndReleaseClearsTheWord) {
  // 5.0 truncates to mode 5, which finishes the swarm in its next frame.
  const uint32_t h = SpawnSwarm(5.0f);
  PlantU32(kReleaseWord, 0x1234);
  RunFrame();
  // The registry has released the object, so its fields can no longer be read through the handle.
  EXPECT_EQ(AddressOf(h), 0u);
  EXPECT_EQ(ReadU32(kReleaseWord), 0u);
  EXPECT_EQ(ReadU32(kBehaviourCount), 0u);
}

TEST_F(EffectsBehavioursSwarmsSwarmTest, FinishSetsFinishedAndReturnsTheObject) {
  const uint32_t h = SpawnSwarm(0.5f);
  PlantU32(kReleaseWord, 5);
  // Called directly with the object's address, not the handle. It marks the object finished at
  // offset 28 and clears the release word but does not free it, which is why the fields can still
  // be read below.
  EXPECT_EQ(effects::behaviours::kFinishSpriteSwarm(AddressOf(h)), AddressOf(h));
  EXPECT_EQ(ReadU8(Field(h, 28)), 1);
  EXPECT_EQ(ReadU32(kReleaseWord), 0u);
}

TEST_F(EffectsBehavioursSwarmsSwarmTest, ForgedCountsStayInTheRing) {
  const uint32_t h = SpawnSwarm(0.5f);
  // Count and next slot both lie far outside the 64 slots; a single frame has to bring them back
  // into range.
  PlantU32(Field(h, 2388), 1000);
  PlantU32(Field(h, 2392), 999);
  PlantU32(Field(h, 2396), 0x7FFFFFFF);
  RunFrame();
  EXPECT_EQ(U(h, 2388), 64u);  // clamped after the 32 seeded
  EXPECT_LT(U(h, 2392), 64u);
  EXPECT_EQ(CallsOf(kBillboard).size(), 64u);
  for (const Call& call : CallsOf(kBillboard)) {
    EXPECT_GE(call.R(3), Sprite(h, 0));
    EXPECT_LE(call.R(3), Sprite(h, 63));
  }
}

TEST_F(EffectsBehavioursSwarmsSwarmTest, ReuseOfASmallerObjectWritesNothing) {
  // An object of another id, too small for the fields of a swarm. Setting it up as id 30 must
  // leave it as it was, including the position x of 10 at offset 8.
  const uint32_t h = Spawn(1, kPosition, kDirection, kMaterial, 1.0f);
  ASSERT_NE(h, 0u);
  const uint32_t before = U(h, 28);
  SetUpAgain(h, 1.0f, 2.0f, 3.0f, 0.5f);
  EXPECT_EQ(U(h, 28), before);
  EXPECT_EQ(F(h, 8), 10.0f);
}

TEST_F(EffectsBehavioursSwarmsSwarmTest, UnreadablePositionKeepsTheLastOne) {
  const uint32_t h = SpawnSwarm(0.5f);
  // Done by hand because SetUpAgain passes readable addresses. Position and direction are both 0
  // here, and the earlier values of both survive.
  PlantU32(kReuseFlag, 1);
  PlantU32(kReuseHandle, h);
  Spawn(30, 0, 0, kMaterial, 0.5f);  // address 0 holds nothing
  PlantU32(kReuseFlag, 0);
  EXPECT_EQ(F(h, 8), 10.0f);
  EXPECT_EQ(F(h, 60), 0.0f);  // no motion
  EXPECT_FLOAT_EQ(F(h, 48), 0.6f);
}

// The seed offsets, the jitters and the fill's box are each one fused multiply-add: with a random
// scale that is no power of two the single rounding shows.
TEST_F(EffectsBehavioursSwarmsSwarmTest, SeedOffsetsAndJittersRoundOnce) {
  PlantFloat(0x82009F18, 0.1f);
  PlantFloat(0x8200F4F8, 0.3f);  // centres with bits below the products' last place
  PlantFloat(0x82005D9C, 0.7f);
  // The move from here to the origin gives a spread of 1 on all axes. Multiplying by 1 and adding
  // 0 are exact, so the rounding of the multiply-add itself is what shows up in the sprites.
  PlantVector(kPosition, -1.0f, -1.0f, -1.0f);
  const uint32_t h = SpawnSwarm(0.5f);
  SetUpAgain(h, 0.0f, 0.0f, 0.0f, 0.5f);  // spread (1, 1, 1) around the origin
  RunFrame();
  ASSERT_EQ(U(h, 2388), 32u);
  Lcg rand;
  int rounded_apart = 0;
  // The single rounding and, beside it, the two roundings a plain product and sum would give.
  struct Pair {
    float once, twice;
  };
  auto draw = [&](float scale, float centre) {
    const float r = rand.Next();
    // r times scale is exact, being a 15-bit integer times 2. The first form rounds once at the
    // end, the second after the product and again after the subtraction.
    return Pair{std::fmaf(r * scale, 0.1f, -centre), r * scale * 0.1f - centre};
  };
  Pair seeds[32][3];
  for (auto& sprite : seeds) {
    for (Pair& v : sprite) v = draw(2.0f, 0.3f);
    // The size and angle draws are not checked here but must be used up to stay in step with the
    // generator.
    rand.Next();
    rand.Next();
  }
  for (uint32_t i = 0; i < 32; ++i) {
    const Pair jx = draw(2.0f, 0.7f);
    const Pair jy = draw(2.0f, 0.7f);
    // 0.5 is the step, half of the spread of 1; the grouping for x and y has to match the swarm's,
    // since the comparison is exact.
    const float x = seeds[i][0].once + (jx.once + 0.5f);
    const float y = (jy.once + seeds[i][1].once) + 0.5f;
    const float z = seeds[i][2].once + 0.5f;
    rounded_apart += (x != seeds[i][0].twice + (jx.twice + 0.5f)) +
                     (y != (jy.twice + seeds[i][1].twice) + 0.5f) +
                     (z != seeds[i][2].twice + 0.5f);
    EXPECT_EQ(ReadFloat(Sprite(h, i)), x) << i;
    EXPECT_EQ(ReadFloat(Sprite(h, i) + 4), y) << i;
    EXPECT_EQ(ReadFloat(Sprite(h, i) + 8), z) << i;
  }
  // Makes sure the inputs can tell the two roundings apart; if they agreed for all sprites, the
  // checks above would prove nothing.
  ASSERT_GT(rounded_apart, 0);
}

TEST_F(EffectsBehavioursSwarmsSwarmTest, FillBoxRoundsOnce) {
  PlantFloat(0x82009F18, 0.1f);
  PlantFloat(0x82009D60, 0.7f);
  PlantFloat(0x820093C4, 0.3f);
  // At the origin, adding the position to the box offset brings no further rounding.
  PlantVector(kPosition, 0.0f, 0.0f, 0.0f);
  const uint32_t h = SpawnSwarm(3.0f);
  RunFrame();
  Lcg rand;
  int rounded_apart = 0;
  for (uint32_t k = 0; k < 64; ++k) {
    const float r1 = rand.Next(), r2 = rand.Next(), r3 = rand.Next(), r4 = rand.Next();
    rand.Next();
    const float x = std::fmaf(r1 * 7.0f, 0.1f, -2.0f);
    const float y = std::fmaf(r2 * 7.0f, 0.1f, -2.0f);
    const float z = std::fmaf(r3 * 2.0f, 0.1f, 0.0f);
    // The product with 0.7 is rounded first, and only the scaling by 0.1 with the addition of 0.3
    // is fused.
    const float size = std::fmaf(r4 * 0.7f, 0.1f, 0.3f) * 4.0f;
    rounded_apart += size != (r4 * 0.7f * 0.1f + 0.3f) * 4.0f ? 1 : 0;
    const uint32_t p = Sprite(h, k);
    EXPECT_EQ(ReadFloat(p), x + 0.0f) << k;
    EXPECT_EQ(ReadFloat(p + 4), y + 0.0f) << k;
    EXPECT_EQ(ReadFloat(p + 8), z) << k;
    EXPECT_EQ(ReadFloat(p + 24), size) << k;
  }
  ASSERT_GT(rounded_apart, 0);
}

// Hostile set-up values, moves and directions: every frame keeps the walks inside the ring.
struct HostileSwarmCase {
  float value;
  float x, y, z;        // the second set-up's position (the spread is the move)
  bool zero_direction;
};

class EffectsBehavioursSwarmsHostileTest : public EffectsBehavioursSwarmsSwarmTest,
                                           public ::testing::WithParamInterface<HostileSwarmCase> {
};

TEST_P(EffectsBehavioursSwarmsHostileTest, FramesStayInTheRing) {
  const HostileSwarmCase c = GetParam();
  // Planted before the spawn, so that normalising meets a vector of length 0.
  if (c.zero_direction) PlantVector(kDirection, 0.0f, 0.0f, 0.0f);
  const uint32_t h = SpawnSwarm(c.value);
  ASSERT_NE(h, 0u);
  SetUpAgain(h, c.x, c.y, c.z, c.value);
  // Five frames go past the point where the ring is full: a stream fills it in two frames of 32, a
  // spray in four of 16.
  for (int frame = 0; frame < 5; ++frame) {
    calls_.clear();
    RunFrame();
    if (AddressOf(h) == 0) break;  // a finish mode
    // The count may reach 64, but the next slot has to stay below it because it is used as an
    // index.
    EXPECT_LE(U(h, 2388), 64u) << frame;
    EXPECT_LT(U(h, 2392), 64u) << frame;
    const auto draws = CallsOf(kBillboard);
    EXPECT_LE(draws.size(), 64u) << frame;
    for (const Call& call : draws) {
      EXPECT_GE(call.R(3), Sprite(h, 0));
      EXPECT_LE(call.R(3), Sprite(h, 63));
    }
  }
}

constexpr float kInf = std::numeric_limits<float>::infinity();
// Covers infinities, NaN and values beyond the integer range, both as the set-up value that
// selects the mode and as positions that make the spread infinite or NaN.
INSTANTIATE_TEST_SUITE_P(
    EffectsBehavioursSwarmsHostile, EffectsBehavioursSwarmsHostileTest,
    ::testing::Values(HostileSwarmCase{0x1p27f, 1.0f, 2.0f, 3.0f, false},
                      HostileSwarmCase{kInf, 1.0f, 2.0f, 3.0f, false},
                      HostileSwarmCase{-kInf, kInf, -kInf, kNan, false},  // low word 0: stream
                      HostileSwarmCase{kNan, kNan, kNan, kNan, true},
                      HostileSwarmCase{1e30f, 1e30f, -1e30f, kInf, false},
                      HostileSwarmCase{2.0f, kInf, kNan, 1e30f, false},   // spray
                      HostileSwarmCase{0.5f, kNan, kInf, -kInf, true},     // stream
                      HostileSwarmCase{3.0f, 1e30f, 1e30f, 1e30f, false},  // fill
                      HostileSwarmCase{-0x1p27f, 0.0f, 0.0f, 0.0f, false},
                      HostileSwarmCase{5.0f, kNan, 0.0f, 0.0f, true}));

}  // namespace
}  // namespace tavo::test
