// The quad shell (id 25): the ten numbered slots the factory chooses from its float (restart of a
// live slot, negative numbers stopping), construction with and without the spawn override, the
// start parameters, the eased scroll over the lifetime, the rebuilt quads and their draw, the
// finish that frees the slot, and forged counts and slot numbers.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "effects/behaviours/shells/shells_api.h"
#include "effects_behaviours_rings_fixture.h"

namespace tavo::test {
namespace {

// Spawns quad shells through the effect factory, runs frames, and checks object fields, slot words
// and recorded draws in guest memory. The number passed to a spawn picks the slot by its whole
// part, and its sign separates starting from stopping. Construction takes the override values, so
// they must be planted before the spawn, and several tests switch the flag off right after it. A
// frame advances the scroll, rebuilds and draws the quads, and removes stopped or finished shells,
// after which their handle resolves to address 0.
class EffectsBehavioursShellsQuadShellTest : public EffectsBehavioursRingsFixture {
 protected:
  // Ten consecutive words, one per slot, each holding a shell's handle or 0 when free.
  static constexpr uint32_t kSlots = 0x8288D5EC;
  static constexpr uint32_t kOverrideFlag = 0x8288B3E4;
  static constexpr uint32_t kOverride = 0x82C1D550;

  void SetUp() override {
    EffectsBehavioursRingsFixture::SetUp();
    PlantFloat(0x82009398, 5.0f);  // default outer distance
    PlantFloat(0x820056A4, 0.25f);
    // The angle fraction factor 0: every step is 0, so sa = sb = 0 and cb = 1.
    PlantFloat(0x8200FB84, 0.0f);
    PlantFloat(0x8200F4E4, 2.0f);
    for (const uint32_t k : {0x8200FB7Cu, 0x8200FB88u, 0x8200FB78u, 0x8200F40Cu, 0x8200FA90u,
                             0x8200FA98u, 0x8200FB80u})
      PlantFloat(k, 1.0f);
    // Negative parameters select the defaults: 25 quads, inner distance 1 and outer distance 5.
    PlantVec(kParams, {-1.0f, -1.0f, -1.0f});
  }
  uint32_t SpawnShell(float number) { return Spawn(25, kPosition, kParams, kMaterial, number); }
  uint32_t SlotWord(uint32_t k) const { return ReadU32(kSlots + 4 * k); }
  // Must run before the spawn it is meant for. The flag stays set for later spawns until a test
  // clears it. The bytes from 4 to 15 of the block are left as they are.
  void ArmOverride(float half, float start, float end, float exponent, float lifetime) {
    PlantU8(kOverrideFlag, 1);
    PlantFloat(kOverride, half);
    PlantFloat(kOverride + 16, start);
    PlantFloat(kOverride + 20, end);
    PlantFloat(kOverride + 24, exponent);
    PlantFloat(kOverride + 28, lifetime);
  }
};

TEST_F(EffectsBehavioursShellsQuadShellTest, ConstructionWithoutOverride) {
  const uint32_t handle = SpawnShell(0.0f);
  ASSERT_NE(handle, 0u);
  const uint32_t o = AddressOf(handle);
  EXPECT_EQ(ReadU32(o), 0x8200FB64u);
  EXPECT_EQ(ReadFloat(o + 1336), 1.0f);
  EXPECT_EQ(ReadU32(o + 1332), 25u);
  EXPECT_EQ(ReadFloat(o + 1340), 5.0f);
  EXPECT_EQ(ReadFloat(o + 1316), 1.0f);
  EXPECT_EQ(ReadU32(o + 1344), 0u);
  EXPECT_EQ(ReadFloat(o + 1296), 0.0f);
  EXPECT_EQ(ReadFloat(o + 1300), 0.0f);
  EXPECT_EQ(ReadU32(o + 1308), 2u);  // exponent 1
  // The reciprocal of the lifetime, 1 / 1 here; the override test below has 1 / 4 = 0.25.
  EXPECT_EQ(ReadFloat(o + 1320), 1.0f);
  EXPECT_EQ(ReadFloat(o + 1312), 0.0f);
  EXPECT_EQ(ReadU32(o + 1348), 0u);
  EXPECT_EQ(SlotWord(0), handle);
  EXPECT_EQ(ReadFloat(o + 8), 1.0f);
  EXPECT_EQ(ReadU32(o + 24), kMaterial);
}

TEST_F(EffectsBehavioursShellsQuadShellTest, TheOverrideChoosesTheEasingMode) {
  struct Case {
    float exponent;
    uint32_t mode;
    float stored;
  };
  // Exponents 0 and 1 have modes of their own, and values between them use mode 1. Above 1 the
  // mode is 3 and the stored value is the exponent less one: 3.0 gives 2.0 and 2.5 gives 1.5.
  const Case cases[] = {
      {0.0f, 0, 0.0f}, {0.5f, 1, 0.5f}, {1.0f, 2, 1.0f}, {3.0f, 3, 2.0f}, {2.5f, 3, 1.5f}};
  uint32_t number = 0;
  for (const Case& c : cases) {
    ArmOverride(1.0f, 2.0f, 6.0f, c.exponent, 4.0f);
    // A new number per case gives each shell its own slot. Reusing one would restart the earlier
    // shell, which keeps its lifetime, and the new override would not show.
    const uint32_t o = AddressOf(SpawnShell(static_cast<float>(number++)));
    EXPECT_EQ(ReadU32(o + 1308), c.mode) << c.exponent;
    EXPECT_EQ(ReadFloat(o + 1304), c.stored) << c.exponent;
    EXPECT_EQ(ReadFloat(o + 1316), 4.0f);
    EXPECT_EQ(ReadFloat(o + 1320), 0.25f);
    EXPECT_EQ(ReadU32(o + 1344), 1u);
    EXPECT_EQ(ReadFloat(o + 1296), 2.0f);
    EXPECT_EQ(ReadFloat(o + 1300), 6.0f);
  }
}

TEST_F(EffectsBehavioursShellsQuadShellTest, TheFloatChoosesOneOfTenSlots) {
  std::vector<uint32_t> handles;
  for (uint32_t k = 0; k < 10; ++k) {
    // The fraction shows that the number is truncated and not rounded: 9.75 must land in slot 9,
    // while rounding would make it 10, which falls back to slot 0.
    const uint32_t handle = SpawnShell(static_cast<float>(k) + 0.75f);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(SlotWord(k), handle);
    EXPECT_EQ(ReadU32(AddressOf(handle) + 1348), k);
    handles.push_back(handle);
  }
  EXPECT_EQ(ReadU32(kBehaviourCount), 10u);
  // 12 and 10 restart slot 0's shell: no new object.
  PlantVec(kPosition, {4.0f, 5.0f, 6.0f});
  SpawnShell(12.0f);
  SpawnShell(10.0f);
  EXPECT_EQ(ReadU32(kBehaviourCount), 10u);
  EXPECT_EQ(SlotWord(0), handles[0]);
  // The new position arriving in the first shell proves that the out-of-range numbers restarted it
  // and were not just ignored.
  EXPECT_EQ(ReadFloat(AddressOf(handles[0]) + 8), 4.0f);
  // The lookup treats 10 as the spawn does, as slot 0.
  EXPECT_EQ(effects::behaviours::kGetQuadShell(10), handles[0]);
  EXPECT_EQ(effects::behaviours::kGetQuadShell(7), handles[7]);
}

TEST_F(EffectsBehavioursShellsQuadShellTest, ARestartKeepsLifetimeAndScroll) {
  PlantFloat(kEffectFrameDelta, 0.25f);
  const uint32_t handle = SpawnShell(3.0f);
  RunFrame(kView);
  RunFrame(kView);
  // None of these is usable as given: 40 is above the limit of 25, and a negative or NaN distance
  // leaves the default.
  PlantVec(kParams, {40.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()});
  PlantVec(kPosition, {9.0f, 9.0f, 9.0f});
  const uint32_t again = SpawnShell(3.0f);
  EXPECT_EQ(again, handle);  // the factory's last handle is unchanged by a restart
  const uint32_t o = AddressOf(handle);
  EXPECT_EQ(ReadU32(kBehaviourCount), 1u);
  EXPECT_EQ(ReadFloat(o + 8), 9.0f);
  // Two frames of 0.25 have used half of the lifetime of 1, leaving 0.5. A newly built shell would
  // show 0 and 1.
  EXPECT_EQ(ReadFloat(o + 1312), 0.5f);
  EXPECT_EQ(ReadFloat(o + 1316), 0.5f);
  EXPECT_EQ(ReadU32(o + 1332), 25u);
  EXPECT_EQ(ReadFloat(o + 1336), 1.0f);
  EXPECT_EQ(ReadFloat(o + 1340), 5.0f);
}

TEST_F(EffectsBehavioursShellsQuadShellTest, StartParametersSetCountAndDistances) {
  struct Case {
    Vec params;
    uint32_t count;
    float inner, outer;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The count is truncated, so 3.7 gives 3, and it becomes 25 when too large or NaN. Zero is a
  // valid count and a valid distance; only negative or NaN distances fall back to 1 and 5.
  const Case cases[] = {{{3.7f, 2.0f, 7.0f}, 3, 2.0f, 7.0f},
                        {{40.0f, -1.0f, nan}, 25, 1.0f, 5.0f},
                        {{1e30f, 0.0f, 0.0f}, 25, 0.0f, 0.0f},
                        {{0.0f, 1.5f, -0.5f}, 0, 1.5f, 5.0f},
                        {{nan, -3.0f, 2.0f}, 25, 1.0f, 2.0f}};
  uint32_t number = 0;
  for (const Case& c : cases) {
    PlantVec(kParams, c.params);
    const uint32_t o = AddressOf(SpawnShell(static_cast<float>(number++)));
    EXPECT_EQ(ReadU32(o + 1332), c.count) << number;
    EXPECT_EQ(ReadFloat(o + 1336), c.inner) << number;
    EXPECT_EQ(ReadFloat(o + 1340), c.outer) << number;
  }
}

TEST_F(EffectsBehavioursShellsQuadShellTest, ANegativeNumberStopsTheShellInThatSlot) {
  const uint32_t handle = SpawnShell(3.0f);
  SpawnShell(-5.0f);  // slot 5 is free: nothing
  EXPECT_EQ(ReadU32(kBehaviourCount), 1u);
  EXPECT_EQ(ReadU8(AddressOf(handle) + 28), 0);
  SpawnShell(-3.0f);
  // Stopping sets this byte and frees the slot at once, but the object lives on until the next
  // frame removes it.
  EXPECT_EQ(ReadU8(AddressOf(handle) + 28), 1);
  EXPECT_EQ(SlotWord(3), 0u);
  EXPECT_NE(AddressOf(handle), 0u);
  RunFrame(kView);
  EXPECT_EQ(AddressOf(handle), 0u);
  EXPECT_EQ(ReadU32(kBehaviourCount), 0u);
  // The slot is free again: the next request builds a new shell.
  const uint32_t next = SpawnShell(3.0f);
  EXPECT_NE(next, 0u);
  EXPECT_EQ(SlotWord(3), next);
}

// A shell stopped by its number and a new one made in its slot before the pass removes the old:
// removing the old one leaves the new one's entry, so the number still reaches it.
TEST_F(EffectsBehavioursShellsQuadShellTest, RemovingAStoppedShellKeepsItsSuccessorsEntry) {
  const uint32_t first = SpawnShell(3.0f);
  SpawnShell(-3.0f);
  EXPECT_EQ(SlotWord(3), 0u);
  const uint32_t second = SpawnShell(3.0f);
  ASSERT_NE(second, 0u);
  // The stopped shell still exists here, so its successor must be a separate object with its own
  // handle.
  ASSERT_NE(second, first);
  EXPECT_EQ(SlotWord(3), second);
  RunFrame(kView);  // removes the first
  EXPECT_EQ(AddressOf(first), 0u);
  // Removal may clear the slot only if it still holds the removed shell's handle; otherwise the
  // second shell would run on with no number to stop it.
  EXPECT_EQ(SlotWord(3), second);
  EXPECT_EQ(ReadU32(kBehaviourCount), 1u);
  SpawnShell(-3.0f);  // stops the second
  EXPECT_EQ(ReadU8(AddressOf(second) + 28), 1);
  EXPECT_EQ(SlotWord(3), 0u);
  RunFrame(kView);
  EXPECT_EQ(AddressOf(second), 0u);
  EXPECT_EQ(ReadU32(kBehaviourCount), 0u);
}

TEST_F(EffectsBehavioursShellsQuadShellTest, TheScrollEasesOverTheLifetimeAndTheShellFinishes) {
  PlantFloat(kEffectFrameDelta, 0.25f);
  ArmOverride(0.0f, 2.0f, 6.0f, 3.0f, 1.0f);  // mode 3: x cubed
  PlantVec(kParams, {2.0f, -1.0f, -1.0f});
  const uint32_t handle = SpawnShell(4.0f);
  // The shell already has its values, so switching the override off does not change it.
  PlantU8(kOverrideFlag, 0);
  // The scroll is start + (end - start) * x^3. The second frame has x = 0.5, so 2 + 4 * 0.125 =
  // 2.5; the third has x = 0.75, so 2 + 4 * 0.421875 = 3.6875. The first frame is expected to show
  // the start value itself.
  const float scrolls[] = {2.0f, 2.5f, 2.0f + 4.0f * 0.421875f};
  for (const float scroll : scrolls) {
    // Records pile up across frames, so without this the count of two draws would fail on the
    // second pass.
    ClearRecords();
    RunFrame(kView);
    const uint32_t o = AddressOf(handle);
    ASSERT_NE(o, 0u);
    EXPECT_EQ(ReadFloat(o + 1328), scroll);
    const auto drawn = DrawnBy(kFadedStrip);
    ASSERT_EQ(drawn.size(), 2u);
    // Quads begin at offset 80 and take 48 bytes, four points of 12 each. The draw receives points
    // 2, 3, 1 and 0 in that order, so its arguments do not follow memory order.
    const uint32_t q = o + 80;
    EXPECT_EQ(drawn[0].call.R(3), kView);
    EXPECT_EQ(drawn[0].call.R(4), q + 24);
    EXPECT_EQ(drawn[0].call.R(5), q + 36);
    EXPECT_EQ(drawn[0].call.R(6), q + 12);
    EXPECT_EQ(drawn[0].call.R(7), q);
    EXPECT_EQ(drawn[1].call.R(7), q + 48);
    EXPECT_EQ(drawn[0].call.F(1), 0.0f);
    EXPECT_EQ(drawn[0].call.F(2), scroll);
    EXPECT_EQ(drawn[0].call.F(3), 1.0f);
    // Always 1 above the second float, so the scroll shifts the range without changing its length.
    EXPECT_EQ(drawn[0].call.F(4), 1.0f + scroll);
    EXPECT_EQ(drawn[0].call.F(5), 1.0f);
    EXPECT_EQ(drawn[0].call.F(6), 0.25f);
    EXPECT_EQ(alphas_.front(), 255.0f);
  }
  ClearRecords();
  RunFrame(kView);  // remaining 0: finished, scroll at the end value, drawn once more, reaped
  EXPECT_EQ(DrawnBy(kFadedStrip).size(), 2u);
  EXPECT_EQ(AddressOf(handle), 0u);
  EXPECT_EQ(SlotWord(4), 0u);
}

TEST_F(EffectsBehavioursShellsQuadShellTest, QuadsAreBuiltFromTheThreeDirections) {
  PlantVec(kParams, {2.0f, 1.0f, 5.0f});
  ArmOverride(1.0f, 0.0f, 0.0f, 1.0f, 1.0f);  // half-space on
  const uint32_t handle = SpawnShell(0.0f);
  PlantU8(kOverrideFlag, 0);
  RunFrame(kView);
  const uint32_t o = AddressOf(handle);
  // All steps 0: d0 = (2, 0, 0); d1 = d2 = (2, -2, -2), z made 2 by the half-space.
  for (int i = 0; i < 2; ++i) {
    const uint32_t q = o + 80 + 48 * i;
    // Worked from position (1, 2, 3) with outer distance 5 and inner 1. Point 0 is position + 5 *
    // d0 = (11, 2, 3), and point 1 is position + 5 * d1 = (11, -8, 13). Points 2 and 3 step back
    // from those two by (5 - 1) * d2 = (8, -8, 8), giving (3, 10, -5) and (3, 0, 5).
    const Vec expected[] = {
        {11.0f, 2.0f, 3.0f}, {11.0f, -8.0f, 13.0f}, {3.0f, 10.0f, -5.0f}, {3.0f, 0.0f, 5.0f}};
    for (int c = 0; c < 4; ++c) {
      const Vec p = ReadVec(q + 12 * c);
      EXPECT_EQ(p.x, expected[c].x) << i << " " << c;
      EXPECT_EQ(p.y, expected[c].y) << i << " " << c;
      EXPECT_EQ(p.z, expected[c].z) << i << " " << c;
    }
  }
  // Quad 2 is never built.
  EXPECT_EQ(ReadFloat(o + 80 + 96), 0.0f);
}

// The second factor (F[0x8200FA98]) 1, and one that takes every second step of a nonzero
// fraction past the 32-bit range: such a step truncates to -2^31 and the table's indices wrap as
// the 32-bit arithmetic does (128 - (-2^31) leaves 128 in the low nine bits, the cosine 1;
// -(-2^31) leaves 0, the sine 0).
TEST_F(EffectsBehavioursShellsQuadShellTest, TheFirstQuadFollowsTheClockThroughTheSineTable) {
  struct Case {
    const char* what;
    float second_factor;
  };
  const Case cases[] = {{"second factor 1", 1.0f}, {"second steps saturated", -3.0e9f}};
  auto trunc = [](float v) {
    // Written as a negated comparison so that NaN takes this branch too. Both bounds are tested
    // before the cast because converting an out-of-range float to int32_t is undefined in C++.
    if (!(v > -2147483648.0f)) return std::numeric_limits<int32_t>::min();
    if (v >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
  };
  // Keeps the sign, so 2.5 gives 0.5 and -2.5 gives -0.5. The plain cast is fine only for inputs
  // within the int32_t range, such as the small clock values used here.
  auto fraction = [](float v) { return v - static_cast<float>(static_cast<int32_t>(v)); };
  auto sine = [&](int32_t k) { return Sine(static_cast<uint32_t>(k)); };
  // A turn is 512 table steps, so 128 is a quarter turn and cos(k) is read as sin(128 - k). The
  // subtraction is unsigned so that it wraps; in signed arithmetic the smallest k would overflow.
  auto cosine = [&](int32_t k) { return Sine(128u - static_cast<uint32_t>(k)); };
  auto negated_sine = [&](int32_t k) { return Sine(0u - static_cast<uint32_t>(k)); };
  EXPECT_EQ(cosine(std::numeric_limits<int32_t>::min()), 1.0f);
  EXPECT_EQ(negated_sine(std::numeric_limits<int32_t>::min()), 0.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantFloat(0x8200FB84, 512.0f);  // angle fractions to table steps
    PlantFloat(0x8200FA98, c.second_factor);
    PlantVec(kParams, {1.0f, 1.0f, 5.0f});
    const uint32_t handle = SpawnShell(0.0f);
    RunFrame(kView);
    auto first_step = [&](float v) { return trunc(fraction(v) * 512.0f); };
    // With a fraction of 0.5 the step is 0.5 * 512 = 256 for factor 1. With factor -3.0e9 the
    // product is about -7.7e11, which truncates to -2^31.
    auto second_step = [&](float v) { return trunc(fraction(v) * 512.0f * c.second_factor); };
    // Clock 10: T = 0.25 * 10 = 2.5; quad 0 has x = 0, the other loop factors 1, K8 = 0.5.
    const float a = 2.5f, b = 2.5f;
    // These steps come from the clock value directly, without the fraction or the 512: trunc(2.5)
    // is step 2. The fma rounds once, which matters because the results are compared for exact
    // equality.
    const float b2 = std::fma(sine(trunc(2.5f)), 1.0f, b);
    const float a2 = std::fma(cosine(trunc(c.second_factor * 2.5f)), 1.0f, a);
    // The third direction is taken at the midpoint between the two clock pairs.
    const float p = (b + b2) * 0.5f;
    const float q = (a2 + a) * 0.5f;
    // u supplies only sa, while v supplies both sb and cb. The caller works out x because its
    // formula differs between the directions.
    auto direction = [&](float u, float v, float x) {
      const float sa = sine(first_step(u));
      const float sb = sine(first_step(v));
      const float cb = cosine(second_step(v));
      return Vec{2.0f * std::fma(x + sa, sb, cb),
                 2.0f * (-std::fma(x, cb, -(-std::fma(sa, cb, -sb)))), 2.0f * (sa - x)};
    };
    // Only the first direction takes a negated sine for x; the other two take a cosine.
    const Vec d0 = direction(a, b, negated_sine(second_step(a)));
    const Vec d1 = direction(a2, b2, cosine(second_step(a2)));
    const Vec d2 = direction(q, p, cosine(second_step(q)));
    const uint32_t o = AddressOf(handle) + 80;
    const Vec p0 = ReadVec(o);
    const Vec p1 = ReadVec(o + 12);
    const Vec p2 = ReadVec(o + 24);
    EXPECT_EQ(p0.x, std::fma(5.0f, d0.x, 1.0f));
    EXPECT_EQ(p0.y, std::fma(5.0f, d0.y, 2.0f));
    EXPECT_EQ(p0.z, std::fma(5.0f, d0.z, 3.0f));
    EXPECT_EQ(p1.x, std::fma(5.0f, d1.x, 1.0f));
    EXPECT_EQ(p1.y, std::fma(5.0f, d1.y, 2.0f));
    EXPECT_EQ(p1.z, std::fma(5.0f, d1.z, 3.0f));
    // 4 is the outer distance 5 less the inner distance 1, so this point lies inward from point 0
    // along d2.
    EXPECT_EQ(p2.x, p0.x - 4.0f * d2.x);
    EXPECT_EQ(p2.y, p0.y - 4.0f * d2.y);
    EXPECT_EQ(p2.z, p0.z - 4.0f * d2.z);
  }
}

TEST_F(EffectsBehavioursShellsQuadShellTest, SetQuadShellStoresTheSlotAndTheHandle) {
  const uint32_t handle = SpawnShell(1.0f);
  const uint32_t o = AddressOf(handle);
  effects::behaviours::kSetQuadShell(o, 6, handle);
  EXPECT_EQ(ReadU32(o + 1348), 6u);
  EXPECT_EQ(SlotWord(6), handle);
  // 44 is out of range and becomes slot 0, not 4 as a remainder by ten would give.
  effects::behaviours::kSetQuadShell(o, 44, handle);
  EXPECT_EQ(ReadU32(o + 1348), 0u);
  EXPECT_EQ(SlotWord(0), handle);
  effects::behaviours::kFinishQuadShell(o);
  EXPECT_EQ(SlotWord(0), 0u);
  // Finishing clears only the slot named in the object, now 0. The entry in slot 6 is left over
  // from the first call, so the test removes it by hand.
  EXPECT_EQ(SlotWord(6), handle);
  PlantU32(kSlots + 24, 0);
}

TEST_F(EffectsBehavioursShellsQuadShellTest, ForgedCountAndSlotStayInsideTheirArrays) {
  const uint32_t handle = SpawnShell(2.0f);
  const uint32_t o = AddressOf(handle);
  // There is room for 25 quads: 80 + 25 * 48 = 1280. A 26th would run over the fields from 1296
  // on, including the scroll range.
  PlantU32(o + 1332, 1000);
  PlantU32(o + 1348, 77);
  // A marker where slot 77 would lie, far past the ten real ones. It must survive the finish,
  // which reads the forged number.
  PlantU32(kSlots + 4 * 77, 0xC0FFEE);
  RunFrame(kView);
  EXPECT_EQ(DrawnBy(kFadedStrip).size(), 25u);
  effects::behaviours::kFinishQuadShell(AddressOf(handle));
  EXPECT_EQ(ReadU32(kSlots + 4 * 77), 0xC0FFEEu);
  PlantU32(kSlots + 4 * 77, 0);
  // Slot 2 is the shell's real slot; the test empties it itself because the object no longer names
  // it.
  PlantU32(kSlots + 8, 0);
}

TEST_F(EffectsBehavioursShellsQuadShellTest, AHugeExponentEndsItsPowerLoop) {
  PlantFloat(kEffectFrameDelta, 0.25f);
  // In single precision 1e30 - 1 is still 1e30, so a loop that counted the exponent down by ones
  // would never end and this test would hang. The lifetime of 2 keeps the shell alive through both
  // frames, so its scroll can still be read.
  ArmOverride(0.0f, 2.0f, 6.0f, 1e30f, 2.0f);
  const uint32_t handle = SpawnShell(0.0f);
  PlantU8(kOverrideFlag, 0);
  RunFrame(kView);
  RunFrame(kView);
  // x = 0.25 raised far beyond single precision: 0, the scroll at its start.
  EXPECT_EQ(ReadFloat(AddressOf(handle) + 1328), 2.0f);
}

}  // namespace
}  // namespace tavo::test
