// The sprite stream (id 32): built and laid out by the factory, flowing and emitting frame by
// frame, drawn as axis quads in ring order, finished by its one-shot travel or its lifetime.
#include <array>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "effects/behaviours/swarms/swarms_api.h"
#include "effects_behaviours_class_fixture.h"

namespace tavo::test {
namespace {

constexpr uint32_t kVtable = 0x8200FC2C;
constexpr uint32_t kBaseVtable = 0x8200F9A4;
constexpr uint32_t kAxisQuad = 0x821E9DE0;
constexpr uint32_t kPerpendicular = 0x8218AC50;
constexpr uint32_t kPosition = 0x82C30000;
constexpr uint32_t kSecond = 0x82C30010;
constexpr uint32_t kMaterial = 0x5354;
constexpr uint32_t kReuseFlag = 0x8288D5B8;
constexpr uint32_t kReuseHandle = 0x8288D5BC;
constexpr uint32_t kOverrideFlag = 0x8288B3E4;
constexpr uint32_t kOverrideParams = 0x82C1D550;
// Offset of the first record. The ring has 64 records of 28 bytes, so it ends at 48 + 1792 = 1840,
// where the head index is kept.
constexpr uint32_t kRecords = 48;
constexpr uint32_t kView = 0x82C31000;

// Spawns streams along the line (3, 4, 0) and reads their words back by handle. The perpendicular
// and quad routines are only recorded, so the tests check which addresses they receive, not
// computed axes.
class EffectsBehavioursSwarmsStreamTest : public EffectsBehavioursClassFixture {
 protected:
  void SetUp() override {
    EffectsBehavioursClassFixture::SetUp();
    // The full alpha is planted as 100 here, so a record's alpha reads as a percentage.
    const std::pair<uint32_t, float> constants[] = {
        {0x82005388, 1.0f}, {0x82005390, 0.0f},   {0x8200538C, 2.0f}, {0x820093AC, 2.0f},
        {0x820056A8, 0.5f}, {0x82005DB8, 100.0f}, {0x82005DA0, 0.001f}};
    for (const auto& [address, value] : constants) PlantFloat(address, value);
    // Every frame adds 0.25 to the clocks, a fraction that floats hold exactly; this is why most
    // sums below can be compared for equality.
    PlantFloat(kEffectFrameDelta, 0.25f);
    RecordCalls({kAxisQuad, kPerpendicular});
    PlantVector(kPosition, 10.0f, 20.0f, 30.0f);
    PlantVector(kSecond, 3.0f, 4.0f, 0.0f);  // length 5: five records 1.25 apart
  }

  void PlantVector(uint32_t address, float x, float y, float z) {
    PlantFloat(address, x);
    PlantFloat(address + 4, y);
    PlantFloat(address + 8, z);
  }
  // The value picks the start: 0 gives the one-shot mode, 1 the continuous mode, and 2 keeps the
  // mode but leaves the line empty except for its head.
  uint32_t SpawnStream(float value) {
    return Spawn(32, kPosition, kSecond, kMaterial, value);
  }
  // With the reuse flag set, the spawn runs the set-up again on the object behind the handle. The
  // flag is cleared afterwards, or the next spawn would reuse that object too.
  void SetUpAgain(uint32_t handle, float value) {
    PlantU32(kReuseFlag, 1);
    PlantU32(kReuseHandle, handle);
    Spawn(32, kPosition, kSecond, kMaterial, value);
    PlantU32(kReuseFlag, 0);
  }
  // The words are spacing, base size, growth, one the tests leave at 0, fade distance, speed,
  // lifetime and flags. The override flag stays set, so a test clears it once its spawn is done.
  void ArmParameters(std::array<float, 8> p) {
    PlantU8(kOverrideFlag, 1);
    for (uint32_t i = 0; i < 8; ++i) PlantFloat(kOverrideParams + 4 * i, p[i]);
  }
  // Looks the handle up on each use. Once the behaviour is gone the address is 0 and the result is
  // a bare offset, so tests check AddressOf before they read fields.
  uint32_t Field(uint32_t handle, uint32_t offset) { return AddressOf(handle) + offset; }
  float F(uint32_t handle, uint32_t offset) { return ReadFloat(Field(handle, offset)); }
  uint32_t U(uint32_t handle, uint32_t offset) { return ReadU32(Field(handle, offset)); }
  // A record holds its size at +0, alpha at +4, distance along the line at +8, centre at +12 to
  // +20 and state at +24. Valid indices are 0 to 63.
  uint32_t Record(uint32_t handle, uint32_t i) { return Field(handle, kRecords + 28 * i); }
  float Alpha(uint32_t handle, uint32_t i) { return ReadFloat(Record(handle, i) + 4); }
  // State 0 marks a record waiting for the next emission, 1 an emitted one and 2 an empty or spent
  // one.
  uint32_t State(uint32_t handle, uint32_t i) { return ReadU32(Record(handle, i) + 24); }
};

TEST_F(EffectsBehavioursSwarmsStreamTest, FactoryConstructsAndLaysOut) {
  const uint32_t h = SpawnStream(1.0f);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(U(h, 0), kVtable);
  EXPECT_EQ(F(h, 8), 10.0f);
  EXPECT_EQ(U(h, 24), kMaterial);
  EXPECT_EQ(F(h, 32), 2.0f);
  EXPECT_EQ(F(h, 36), 0.0f);
  EXPECT_EQ(U(h, 1840), 0u);
  EXPECT_EQ(U(h, 1880), 1u);
  EXPECT_EQ(U(h, 1884), 5u);  // trunc(0.5 + 5 / 1)
  EXPECT_EQ(F(h, 1888), 5.0f);
  EXPECT_EQ(U(h, 1892), 1u);
  // The step between records is the length over the gaps, 5 / (5 - 1) = 1.25, not the spacing of 1
  // that gave the count.
  EXPECT_EQ(F(h, 1896), 1.25f);
  EXPECT_EQ(F(h, 1904), 0.0f);  // no growth: the allocation's 0 times g
  // The emission interval is the time to move one step: 1.25 at speed 2.5 takes 0.5.
  EXPECT_EQ(F(h, 1908), 0.5f);
  // The fade-out begins at the length less the fade distance, 5 - 1 = 4.
  EXPECT_EQ(F(h, 1912), 4.0f);
  EXPECT_EQ(F(h, 1916), 1.0f);
  EXPECT_EQ(F(h, 1924), 0.0f);
  EXPECT_FLOAT_EQ(F(h, 1844), 0.6f);
  EXPECT_FLOAT_EQ(F(h, 1848), 0.8f);
  EXPECT_EQ(F(h, 1852), 0.0f);
  // The perpendicular routine gets the direction at 1844 and two further vectors at 1856 and 1868,
  // the same two addresses that each quad later passes as its axes.
  const auto axes = CallsOf(kPerpendicular);
  ASSERT_EQ(axes.size(), 1u);
  EXPECT_EQ(axes[0].R(3), Field(h, 1844));
  EXPECT_EQ(axes[0].R(4), Field(h, 1856));
  EXPECT_EQ(axes[0].R(5), Field(h, 1868));
}

TEST_F(EffectsBehavioursSwarmsStreamTest, ContinuousStreamFlowsEmitsAndDraws) {
  const uint32_t h = SpawnStream(1.0f);
  RunFrame(kView);  // clock 0.25 < interval 0.5: p = 0.5, no emission
  // Alpha is the distance to the nearer end over the fade distance, capped at 100. The records
  // stand at 0.625, 1.875, 3.125, 4.375 and 5.625; the last is 0.625 beyond the end, and its alpha
  // goes negative instead of stopping at 0.
  const float first[] = {62.5f, 100.0f, 100.0f, 62.5f, -62.5f};
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(Alpha(h, i), first[i]) << i;
    EXPECT_EQ(State(h, i), 0u) << i;
    // The distance is (i + p) x 1.25 with p = 0.25 / 0.5.
    const float d = 0.625f + 1.25f * static_cast<float>(i);
    EXPECT_EQ(ReadFloat(Record(h, i)), 2.0f);
    EXPECT_EQ(ReadFloat(Record(h, i) + 8), d);
    EXPECT_FLOAT_EQ(ReadFloat(Record(h, i) + 12), 10.0f + F(h, 1844) * d);
    EXPECT_FLOAT_EQ(ReadFloat(Record(h, i) + 16), 20.0f + F(h, 1848) * d);
    EXPECT_EQ(ReadFloat(Record(h, i) + 20), 30.0f);
  }
  // Drops the first frame's quads, so that the five below belong to the second frame alone.
  calls_.clear();
  RunFrame(kView);  // clock 0.5: every waiting record emitted, the ring turned
  EXPECT_EQ(F(h, 36), 0.0f);
  // The head steps back by one within the count, from 0 to 4: the record that had run off the end
  // is reused at the start.
  EXPECT_EQ(U(h, 1840), 4u);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(State(h, i), 1u) << i;
  EXPECT_EQ(State(h, 4), 0u);  // the new head, at the start of the line
  EXPECT_EQ(ReadFloat(Record(h, 4) + 8), 0.0f);
  EXPECT_EQ(ReadFloat(Record(h, 4) + 12), 10.0f);
  EXPECT_EQ(ReadFloat(Record(h, 4)), 2.0f);

  const auto quads = CallsOf(kAxisQuad);
  ASSERT_EQ(quads.size(), 5u);
  // Drawing walks the ring from the head and wraps at the count of 5.
  const uint32_t order[] = {4, 0, 1, 2, 3};
  for (uint32_t k = 0; k < 5; ++k) {
    EXPECT_EQ(quads[k].R(3), Record(h, order[k]) + 12) << k;
    EXPECT_EQ(quads[k].R(4), kMaterial);
    EXPECT_EQ(quads[k].F(1), 2.0f);
    EXPECT_EQ(quads[k].F(2), 2.0f);
    EXPECT_EQ(quads[k].R(7), kView);
    EXPECT_EQ(quads[k].R(8), 0u);
    EXPECT_EQ(quads[k].R(9), Field(h, 1856));
    EXPECT_EQ(quads[k].R(10), Field(h, 1868));
  }
  // The alphas set before each quad: the head at distance 0, then 1.25 .. 5.0.
  const float alphas[] = {0.0f, 100.0f, 100.0f, 100.0f, 0.0f};
  // Record 2 at distance 3.75 is still 1.25 from the end and stays at full alpha; record 3 at 5.0
  // has reached the end and is down to 0.
  EXPECT_EQ(Alpha(h, 4), alphas[0]);
  for (uint32_t k = 1; k < 5; ++k) EXPECT_EQ(Alpha(h, order[k]), alphas[k]) << k;
}

TEST_F(EffectsBehavioursSwarmsStreamTest, OneShotFinishesAfterTravellingItsLength) {
  const uint32_t h = SpawnStream(0.0f);
  EXPECT_EQ(U(h, 1880), 0u);
  // k = trunc(travel x 2) reaches n - 1 = 4 at travel 2.0, the eighth update.
  for (int frame = 1; frame <= 7; ++frame) {
    RunFrame();
    ASSERT_NE(AddressOf(h), 0u) << frame;
  }
  // Each emission spends the new head.
  EXPECT_EQ(State(h, U(h, 1840)), 2u);
  EXPECT_EQ(Alpha(h, U(h, 1840)), 0.0f);
  // The eighth update finishes the stream, and the registry removes it within the same frame.
  RunFrame();
  EXPECT_EQ(AddressOf(h), 0u);
}

TEST_F(EffectsBehavioursSwarmsStreamTest, PendingParametersAndTheLifetime) {
  // Spacing 1, base size 2, growth 4 (2 per base size), fade 1, speed 2.5, lifetime 1, flags 0.
  ArmParameters({1.0f, 2.0f, 4.0f, 0.0f, 1.0f, 2.5f, 1.0f, 0.0f});
  const uint32_t h = SpawnStream(1.0f);
  PlantU8(kOverrideFlag, 0);
  EXPECT_EQ(F(h, 1900), 2.0f);
  // The growth per record is the growth of 2 per base size over the four gaps, 2 x 0.25.
  EXPECT_EQ(F(h, 1904), 0.5f);
  EXPECT_EQ(F(h, 1908), 0.5f);   // (5 / 2.5) x 0.25
  // The last age at which emission is allowed is the lifetime less the time to run through all
  // records; being negative here, it holds the head at 0 in the loop below.
  EXPECT_EQ(F(h, 1928), -1.5f);  // 1 - 0.5 x 5: nothing is ever emitted
  // The fourth frame brings the age to exactly 1.0, which still counts as alive; only a greater
  // age ends the stream.
  for (int frame = 1; frame <= 4; ++frame) {
    RunFrame();
    ASSERT_NE(AddressOf(h), 0u) << frame;
    EXPECT_EQ(U(h, 1840), 0u);
  }
  EXPECT_EQ(State(h, 0), 0u);
  // The size is base x (growth per record x p + 1 + growth per record x i), here 2 x 2.5 = 5 for
  // record 1.
  EXPECT_EQ(ReadFloat(Record(h, 1)), 2.0f * (0.5f * 2.0f + 1.0f + 0.5f));  // clock 1.0, p 2
  RunFrame();  // age 1.25 passes the lifetime
  EXPECT_EQ(AddressOf(h), 0u);
}

TEST_F(EffectsBehavioursSwarmsStreamTest, EmitToEndFlagKeepsEmittingUntilTheLifetime) {
  // The same parameters with growth 0 and flags 2. The flag makes the last emission age equal to
  // the lifetime, 1.0 in place of -1.5.
  ArmParameters({1.0f, 2.0f, 0.0f, 0.0f, 1.0f, 2.5f, 1.0f, 2.0f});
  const uint32_t h = SpawnStream(1.0f);
  PlantU8(kOverrideFlag, 0);
  EXPECT_EQ(U(h, 1932), 2u);
  EXPECT_EQ(F(h, 1928), 1.0f);
  // A growth of zero is replaced by the planted 0.001 before the division by the base size.
  EXPECT_FLOAT_EQ(F(h, 1900), 0.001f / 2.0f);
  RunFrame();
  RunFrame();  // age 0.5: emits
  EXPECT_EQ(U(h, 1840), 4u);
  RunFrame();
  RunFrame();  // age 1.0: emits again
  // The second emission turns the head from 4 to 3, at an age equal to the limit, so the limit
  // itself is included.
  EXPECT_EQ(U(h, 1840), 3u);
  RunFrame();
  EXPECT_EQ(AddressOf(h), 0u);
}

struct LineCase {
  float x, y, z;
  uint32_t count;
  bool finished_at_set_up;
};

class EffectsBehavioursSwarmsLineTest : public EffectsBehavioursSwarmsStreamTest,
                                        public ::testing::WithParamInterface<LineCase> {};

// Two frames tell the cases apart: a stream finished at set-up is gone, while a live one has drawn
// its full count in both frames, which for a count of 0 means no quads at all.
TEST_P(EffectsBehavioursSwarmsLineTest, LineLengthSetsTheCount) {
  const LineCase c = GetParam();
  PlantVector(kSecond, c.x, c.y, c.z);
  const uint32_t h = SpawnStream(1.0f);
  EXPECT_EQ(U(h, 1884), c.count);
  EXPECT_EQ(ReadU8(Field(h, 28)), c.finished_at_set_up ? 1 : 0);
  RunFrame();
  RunFrame();
  if (c.finished_at_set_up) {
    EXPECT_EQ(AddressOf(h), 0u);
  } else {
    EXPECT_EQ(CallsOf(kAxisQuad).size(), 2 * c.count);
  }
}

// The count is trunc(0.5 + length / 1), cut to 64: 0.2 gives trunc(0.7) = 0 and 0.6 gives
// trunc(1.1) = 1. The third line gets its five records, but its zero x component sets the finished
// byte.
INSTANTIATE_TEST_SUITE_P(
    EffectsBehavioursSwarmsLines, EffectsBehavioursSwarmsLineTest,
    ::testing::Values(LineCase{0.2f, 0.0f, 0.0f, 0, false},    // below one record
                      LineCase{0.6f, 0.0f, 0.0f, 1, false},    // one record, g infinite
                      LineCase{0.0f, 3.0f, 4.0f, 5, true},     // x = 0 finishes
                      LineCase{100.0f, 0.0f, 0.0f, 64, false},  // cut to the ring
                      LineCase{-1e30f, 0.0f, 0.0f, 64, false}));

// With one record there are no gaps, so the step is 0.6 times an infinite reciprocal. The end test
// k >= n - 1 holds at k = 0, and the stream draws once and ends in its first frame.
TEST_F(EffectsBehavioursSwarmsStreamTest, OneRecordOneShotFinishesAtOnce) {
  PlantVector(kSecond, 0.6f, 0.0f, 0.0f);
  const uint32_t h = SpawnStream(0.0f);
  EXPECT_TRUE(std::isinf(F(h, 1896)));
  RunFrame();
  EXPECT_EQ(CallsOf(kAxisQuad).size(), 1u);
  EXPECT_EQ(AddressOf(h), 0u);
}

TEST_F(EffectsBehavioursSwarmsStreamTest, OneShotWithNoRecordsFinishesAtOnce) {
  const uint32_t h = SpawnStream(0.0f);
  // Planted after set-up. In unsigned arithmetic 0 - 1 is 0xFFFFFFFF, an end that the travel would
  // not reach, so this count needs to finish without the usual comparison.
  PlantU32(Field(h, 1884), 0);  // no records in the line
  RunFrame();
  EXPECT_TRUE(CallsOf(kAxisQuad).empty());
  EXPECT_EQ(AddressOf(h), 0u);
}

TEST_F(EffectsBehavioursSwarmsStreamTest, TwoStartsTheLineEmptyExceptItsHead) {
  const uint32_t h = SpawnStream(2.0f);
  EXPECT_EQ(U(h, 1880), 1u);  // mode unchanged
  EXPECT_EQ(State(h, 0), 0u);
  for (uint32_t i = 1; i < 5; ++i) EXPECT_EQ(State(h, i), 2u) << i;
  // Turned to head 4, then laid out again three records long: the walk starts at 4 mod 3.
  RunFrame();
  RunFrame();
  // The states expected below depend on this head, so the test stops here if the ring has not
  // turned twice as planned.
  ASSERT_EQ(U(h, 1840), 4u);
  // The spacing word now holds the laid-out 1.25: trunc(0.5 + 3.125 / 1.25) = 3.
  PlantVector(kSecond, 3.125f, 0.0f, 0.0f);
  SetUpAgain(h, 2.0f);
  EXPECT_EQ(U(h, 1884), 3u);
  // 4 mod 3 = 1, so record 1 becomes the head and waits, and the walk goes on to 2 and 0, which
  // start empty.
  EXPECT_EQ(State(h, 1), 0u);
  EXPECT_EQ(State(h, 2), 2u);
  EXPECT_EQ(State(h, 0), 2u);
  EXPECT_EQ(State(h, 4), 0u);  // outside the new line: untouched
}

TEST_F(EffectsBehavioursSwarmsStreamTest, ForgedCountAndHeadStayInTheRing) {
  const uint32_t h = SpawnStream(1.0f);
  // Both words are forged after set-up, so the frame code has to bound them itself: the count is
  // cut to 64, giving 2 x 64 = 128 quads, and the head is brought back into the ring.
  PlantU32(Field(h, 1884), 1000);
  PlantU32(Field(h, 1840), 0xFFFFFFFF);
  RunFrame();
  RunFrame();
  const auto quads = CallsOf(kAxisQuad);
  EXPECT_EQ(quads.size(), 128u);
  for (const Call& call : quads) {
    EXPECT_GE(call.R(3), Record(h, 0) + 12);
    EXPECT_LE(call.R(3), Record(h, 63) + 12);
  }
  EXPECT_LT(U(h, 1840), 64u);
}

TEST_F(EffectsBehavioursSwarmsStreamTest, LayoutSwitchOffKeepsTheLayout) {
  const uint32_t h = SpawnStream(1.0f);
  // With this word at 0 the second set-up skips the layout. Otherwise the line of 30 would give
  // trunc(0.5 + 30 / 1.25) = 24 records.
  PlantU32(Field(h, 1892), 0);
  PlantVector(kSecond, 30.0f, 0.0f, 0.0f);
  SetUpAgain(h, 0.0f);
  EXPECT_EQ(U(h, 1880), 0u);  // the mode still changes
  EXPECT_EQ(U(h, 1884), 5u);
}

TEST_F(EffectsBehavioursSwarmsStreamTest, DestructorsStoreTheBaseTable) {
  const uint32_t h = SpawnStream(1.0f);
  const uint32_t object = AddressOf(h);
  EXPECT_EQ(effects::behaviours::kDestroySpriteStream(object), object);
  EXPECT_EQ(ReadU32(object), kBaseVtable);
  // Puts the class's own table back, so that the next check sees the store made by the deleting
  // routine and not the one before it.
  PlantU32(object, kVtable);
  EXPECT_EQ(effects::behaviours::kDeleteSpriteStream(object, 1), object);
  EXPECT_EQ(ReadU32(object), kBaseVtable);
  EXPECT_EQ(AddressOf(h), object);  // a heap object is the heap's to free
}

TEST_F(EffectsBehavioursSwarmsStreamTest, ReleasedByTheRegistryAtFinish) {
  const uint32_t h = SpawnStream(1.0f);
  // The finished byte alone is enough: the next frame removes the object and lowers the registry's
  // count.
  PlantU8(Field(h, 28), 1);
  RunFrame();
  EXPECT_EQ(AddressOf(h), 0u);
  EXPECT_EQ(ReadU32(kBehaviourCount), 0u);
}

// The fade's reciprocal is kept when the fade distance is not zero; a zero fade leaves the word.
TEST_F(EffectsBehavioursSwarmsStreamTest, FadeReciprocalOnlyForANonZeroFade) {
  // The last pair expects 1.0 because that is what the word holds when set-up does not write it;
  // dividing by a zero fade would put infinity there.
  const std::pair<float, float> cases[] = {{0.5f, 2.0f}, {4.0f, 0.25f}, {0.0f, 1.0f}};
  for (const auto& [fade, reciprocal] : cases) {
    ArmParameters({1.0f, 2.0f, 0.0f, 0.0f, fade, 2.5f, 0.0f, 0.0f});
    const uint32_t h = SpawnStream(1.0f);
    PlantU8(kOverrideFlag, 0);
    EXPECT_EQ(F(h, 1916), fade);
    EXPECT_EQ(F(h, 1920), reciprocal) << fade;
    EXPECT_EQ(F(h, 1912), 5.0f - fade);
  }
}

// Position and line pointers naming no guest memory: the line reads as zero and the stream ends.
TEST_F(EffectsBehavioursSwarmsStreamTest, UnreadablePointersEndTheStream) {
  // The spawn still yields an object. A line read as zeros has x = 0, which sets the finished
  // byte, and its count is trunc(0.5 + 0) = 0.
  const uint32_t h = Spawn(32, 0, 0, 0, 1.0f);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(ReadU8(Field(h, 28)), 1);
  EXPECT_EQ(U(h, 1884), 0u);
  RunFrame();
  EXPECT_EQ(AddressOf(h), 0u);
  EXPECT_TRUE(CallsOf(kAxisQuad).empty());
}

// A record's centre is position + direction x distance with one rounding per component.
TEST_F(EffectsBehavioursSwarmsStreamTest, CentresRoundOnce) {
  // Neither 0.1 nor -3.3 has an exact binary form, so one rounding and two can give different
  // sums.
  PlantVector(kPosition, 0.1f, -3.3f, 30.0f);
  const uint32_t h = SpawnStream(1.0f);
  RunFrame();
  int rounded_apart = 0;
  for (uint32_t i = 0; i < 5; ++i) {
    const float d = 0.625f + 1.25f * static_cast<float>(i);
    const float dx = F(h, 1844), dy = F(h, 1848);
    const float x = std::fmaf(dx, d, 0.1f), y = std::fmaf(dy, d, -3.3f);
    // Counts the components where a separate multiply and add differs from the fused one. If none
    // did, the equalities below would prove nothing, hence the check at the end. It needs a build
    // that does not itself fuse the plain expression.
    rounded_apart += (x != dx * d + 0.1f) + (y != dy * d + -3.3f);
    EXPECT_EQ(ReadFloat(Record(h, i) + 12), x) << i;
    EXPECT_EQ(ReadFloat(Record(h, i) + 16), y) << i;
  }
  ASSERT_GT(rounded_apart, 0);
}

// Hostile pending parameters and lines: no walk leaves the ring, whatever the floats.
struct HostileStreamCase {
  // When false, the parameters are ignored and the stream runs on its defaults, so only the line
  // and the value are hostile.
  bool armed;
  std::array<float, 8> params;  // spacing, size, growth, -, fade, speed, lifetime, flags
  float x, y, z;
  float value;
};

class EffectsBehavioursSwarmsHostileStreamTest
    : public EffectsBehavioursSwarmsStreamTest,
      public ::testing::WithParamInterface<HostileStreamCase> {};

// Hostile input may end a stream early, so the test does not ask for survival; it checks the
// bounds of the count, the head and the quad addresses for as long as the object lives.
TEST_P(EffectsBehavioursSwarmsHostileStreamTest, FramesStayInTheRing) {
  const HostileStreamCase c = GetParam();
  if (c.armed) ArmParameters(c.params);
  PlantVector(kSecond, c.x, c.y, c.z);
  const uint32_t h = SpawnStream(c.value);
  PlantU8(kOverrideFlag, 0);
  ASSERT_NE(h, 0u);
  EXPECT_LE(U(h, 1884), 64u);
  // The second set-up runs with the override off, on the words that the hostile first one left
  // behind.
  SetUpAgain(h, c.value);
  for (int frame = 0; frame < 6; ++frame) {
    // Cleared in each frame, so the limit of 64 quads applies to one frame and not to the running
    // total.
    calls_.clear();
    RunFrame();
    // Leaves before the field reads, which would otherwise start from address 0.
    if (AddressOf(h) == 0) break;
    EXPECT_LE(U(h, 1884), 64u) << frame;
    EXPECT_LT(U(h, 1840), 64u) << frame;
    const auto quads = CallsOf(kAxisQuad);
    EXPECT_LE(quads.size(), 64u) << frame;
    for (const Call& call : quads) {
      // The quad receives a record's centre at +12, so the allowed addresses run from record 0's
      // centre to record 63's.
      EXPECT_GE(call.R(3), Record(h, 0) + 12);
      EXPECT_LE(call.R(3), Record(h, 63) + 12);
    }
  }
}

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
using P = std::array<float, 8>;
// The values aim at the divisions and at the conversions to integers. A line of 1e30 with spacing
// 1e-30, for example, has a quotient of 1e60, beyond the range of a float, and must still come out
// as a count of at most 64.
INSTANTIATE_TEST_SUITE_P(
    EffectsBehavioursSwarmsHostileStreams, EffectsBehavioursSwarmsHostileStreamTest,
    ::testing::Values(
        HostileStreamCase{true, P{0, 1, 1, 0, 1, 1, 0, 0}, 3, 4, 0, 1.0f},      // spacing 0
        HostileStreamCase{true, P{-1, 1, 1, 0, 1, 1, 0, 0}, 3, 4, 0, 0.0f},     // negative
        HostileStreamCase{true, P{kNan, 1, 1, 0, 1, 1, 0, 0}, 3, 4, 0, 2.0f},   // NaN
        HostileStreamCase{true, P{1e-30f, 1, 1, 0, 1, 1, 0, 0}, 1e30f, 0, 0, 1.0f},
        HostileStreamCase{true, P{1, 1, 1, 0, 1, 0, 0, 0}, 3, 4, 0, 1.0f},      // speed 0
        HostileStreamCase{true, P{1, 1, 1, 0, 1, kNan, 0, 0}, 3, 4, 0, 0.0f},   // speed NaN
        HostileStreamCase{true, P{1, 0, kInf, 0, 0, 1, 0, 0}, 3, 4, 0, 1.0f},   // fade 0
        HostileStreamCase{true, P{1, kNan, 1, 0, kNan, 1, kNan, kNan}, 3, 4, 0, 1.0f},
        HostileStreamCase{true, P{1, 1, 1, 0, 1, 1, -1, 1e30f}, 3, 4, 0, 1.0f},  // lifetime < 0
        HostileStreamCase{true, P{1, 1, 1, 0, 1, 1, 0x1p27f, -1}, 3, 4, 0, 2.0f},
        HostileStreamCase{false, P{}, kNan, kNan, kNan, 1.0f},
        HostileStreamCase{false, P{}, kInf, 0, 0, 0.0f},
        HostileStreamCase{false, P{}, 1e30f, 1e30f, 1e30f, 2.0f},
        HostileStreamCase{false, P{}, 0x1p27f, -0x1p27f, 0, 1.0f}));

}  // namespace
}  // namespace tavo::test
