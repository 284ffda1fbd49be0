// The puff trail (id 16, the blended puff cluster pool): the singleton built once and fed by every
// spawn, the emit's rings of vertices from the rand() sequence, the update's growth, fade and
// drift, the blended draw oldest first, the end when both groups are empty and the restart after
// the reap; the handle setter; bounded walks.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "effects/behaviours/puff_pools/puff_pools_api.h"
#include "effects_behaviours_puff_pools_fixture.h"
#include "engine/game/engine_state_records.h"

namespace tavo::test {
namespace {

// Drives the puff trail through spawn, update, draw and reap, and checks the results as raw words
// in emulated memory. One trail object holds two groups of 50 elements, each group a circular
// buffer with its own live count, write index and oldest index. Every spawn goes to the object
// named by the shared handle word, and the sign of the spawn value picks the group. Expected
// floats are recomputed from the same rand() sequence and compared exactly, so the order of draws
// and the rounding of each step matter.
constexpr uint32_t kLiveCount0 = 40, kLiveCount1 = 44, kWrite0 = 48, kWrite1 = 52, kOldest0 = 56;
// Element layout as the tests read it: size at +0, alpha at +4, position from +8, six rings of six
// 12-byte vertices from +20, six flag words from +452, drift vectors at +476 and +492, highest
// filled ring at +508. The parts meet exactly: 20 + 6 * 72 = 452 and 452 + 6 * 4 = 476.
constexpr uint32_t kElements = 64, kElementSize = 512;

// Multiplies and adds in double and narrows to float at the end. Plain float arithmetic would
// round the product first and could miss the exact comparisons by a last bit.
float Fused(float a, float b, float c) {
  return static_cast<float>(std::fma(static_cast<double>(a), static_cast<double>(b),
                                     static_cast<double>(c)));
}

class EffectsBehavioursPuffPoolsTrailTest : public EffectsBehavioursPuffPoolsFixture {
 protected:
  // Group 1 follows the 50 slots of group 0, so its slot 0 lies at trail + 64 + 512 * 50 = trail +
  // 25664.
  uint32_t Element(uint32_t trail, uint32_t group, uint32_t slot) const {
    return trail + kElements + kElementSize * (50 * group + slot);
  }
  // Overwrites the shared position and direction vectors on each call. A value of zero or above
  // feeds group 0, a negative one group 1.
  uint32_t SpawnTrail(float x, float y, float z, float dx, float dy, float dz, float value,
                      uint32_t material = kMaterial) {
    PlantVector(kPosition, x, y, z);
    PlantVector(kDirection, dx, dy, dz);
    return Spawn(16, kPosition, kDirection, material, value);
  }
  // Looks the handle word up on each call. The word is zero once the trail finishes, so a test
  // that inspects a finished trail must take the address beforehand.
  uint32_t Trail() { return AddressOf(ReadU32(kTrailHandleWord)); }

  // Checks an element's rings 0..m against the emit's formulas, from rand draws r[0..].
  void ExpectEmit(uint32_t e, const float p[3], const float d[3], uint32_t m,
                  const std::vector<float>& r) {
    // r must hold 3 + 6 * (m + 1) draws: two for the side offsets, one for the lift, then one per
    // vertex. That is 9 for m = 0 and 15 for m = 1.
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Scaling by the reciprocal can round differently from dividing each component, so the exact
    // comparisons depend on this form.
    const float inv = kOne / len;
    const float nx = d[0] * inv, ny = d[1] * inv, nz = d[2] * inv;
    const float az = Fused(r[0] * kSideRange, kRandScale, kSide);
    const float bz = Fused(r[1] * kSideRange, kRandScale, kSide);
    // Even rings take the first offset and odd rings the second. The two are opposite in x and y,
    // at right angles to the direction's horizontal part, while each z has its own draw.
    const float side[2][3] = {{ny * kSide, -nx * kSide, az}, {-ny * kSide, nx * kSide, bz}};
    const float lift = Fused(r[2] * kLiftRange, kRandScale, kLift);
    // The two drift vectors point to opposite sides horizontally and share one random lift in z.
    EXPECT_EQ(ReadFloat(e + 476), kLift * ny);
    EXPECT_EQ(ReadFloat(e + 480), -(kLift * nx));
    EXPECT_EQ(ReadFloat(e + 484), lift);
    EXPECT_EQ(ReadFloat(e + 492), -(kLift * ny));
    EXPECT_EQ(ReadFloat(e + 496), kLift * nx);
    EXPECT_EQ(ReadFloat(e + 500), lift);
    EXPECT_EQ(ReadU32(e + 508), m);
    size_t next = 3;
    for (uint32_t ring = 0; ring <= m; ++ring) {
      const float* s = side[ring & 1];
      uint32_t flag = 0;
      for (uint32_t j = 0; j < 6; ++j) {
        const float f = static_cast<float>(
            std::fma(static_cast<double>(r[next++] * kJitterRange), kRandScale, -kJitterBase));
        const uint32_t v = e + 20 + 72 * ring + 12 * j;
        EXPECT_EQ(ReadFloat(v), (p[0] + s[0]) + f * nx) << ring << " " << j;
        EXPECT_EQ(ReadFloat(v + 4), (p[1] + s[1]) + f * ny) << ring << " " << j;
        EXPECT_EQ(ReadFloat(v + 8), (p[2] + s[2]) + f * nz) << ring << " " << j;
        // Each vertex overwrites the flag, so the sixth decides it. The test uses the z offset
        // without p[2], so the spawn height has no influence.
        flag = (s[2] + f * nz) < 0.0f ? 1 : 0;
      }
      EXPECT_EQ(ReadU32(e + 452 + 4 * ring), flag);
    }
  }
};

TEST_F(EffectsBehavioursPuffPoolsTrailTest, FirstEmitBuildsTheTrailWithOneRing) {
  const uint32_t handle = SpawnTrail(10, 20, 30, 0, 3, 4, 0.0f);  // 0.0 picks group 0
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(ReadU32(kTrailHandleWord), handle);
  const uint32_t trail = Trail();
  EXPECT_EQ(ReadU32(trail), kTrailVtable);
  EXPECT_EQ(ReadU32(trail + kLiveCount0), 1u);
  EXPECT_EQ(ReadU32(trail + kWrite0), 1u);
  EXPECT_EQ(ReadFloat(trail + 8), 10.0f);
  EXPECT_EQ(ReadFloat(trail + 20), kOne);
  EXPECT_EQ(ReadU32(trail + 24), kMaterial);
  EXPECT_EQ(ReadFloat(trail + 4), 10.0f);
  const uint32_t e = Element(trail, 0, 0);
  EXPECT_EQ(ReadFloat(e), kInitialSize);
  // A new element carries the marker in its alpha word until its first update replaces it with
  // full alpha.
  EXPECT_EQ(ReadFloat(e + 4), kMarker);
  EXPECT_EQ(ReadFloat(e + 12), 20.0f);
  const float p[3] = {10, 20, 30}, d[3] = {0, 3, 4};
  ExpectEmit(e, p, d, 0, RandFrom1(9));
}

TEST_F(EffectsBehavioursPuffPoolsTrailTest, LaterEmitsKeepTheBaseAndFillRingsByFrameStep) {
  const uint32_t handle = SpawnTrail(10, 20, 30, 0, 3, 4, 1.0f);
  // The highest ring is the ratio less one, so a ratio of 2 gives m = 1.
  PlantFloat(kFramePeriod, 0.0625f);  // ratio 2: rings 0..1
  EXPECT_EQ(SpawnTrail(-1, -2, -3, 4, 0, 3, 1.0f, 0x1234), handle);
  const uint32_t trail = Trail();
  EXPECT_EQ(ReadU32(kBehaviourCount), 1u);
  EXPECT_EQ(ReadU32(trail + kLiveCount0), 2u);
  EXPECT_EQ(ReadFloat(trail + 8), 10.0f);        // base fields from the first emit
  EXPECT_EQ(ReadU32(trail + 24), kMaterial);
  const uint32_t e = Element(trail, 0, 1);
  EXPECT_EQ(ReadFloat(e + 8), -1.0f);             // the element sits at its own position
  const float p[3] = {-1, -2, -3}, d[3] = {4, 0, 3};
  // The first emit used 9 draws, so this one's 15 start after them.
  ExpectEmit(e, p, d, 1, RandFrom1(15, 9));
  // A negative value feeds group 1, which starts and so re-initialises the base.
  SpawnTrail(7, 8, 9, 1, 0, 0, -2.0f, 0x5678);
  EXPECT_EQ(ReadU32(trail + kLiveCount1), 1u);
  EXPECT_EQ(ReadU32(trail + kWrite1), 1u);
  EXPECT_EQ(ReadFloat(trail + 8), 7.0f);
  EXPECT_EQ(ReadU32(trail + 24), 0x5678u);
  // The first element of a group gets a single ring although the period still gives a ratio of 2;
  // there is no earlier element in the group to blend toward.
  EXPECT_EQ(ReadU32(Element(trail, 1, 0) + 508), 0u);
}

TEST_F(EffectsBehavioursPuffPoolsTrailTest, UpdateGrowsFadesAndDrifts) {
  SpawnTrail(10, 20, 30, 0, 3, 4, 1.0f);
  const uint32_t trail = Trail();
  const uint32_t e = Element(trail, 0, 0);
  const float x0 = ReadFloat(e + 20), va = ReadFloat(e + 476);
  const float vb = ReadFloat(e + 492);
  const float x3 = ReadFloat(e + 20 + 36);
  // Two updates use three draws here: growth in the first, then growth and fade in the second. The
  // first update only swaps the marker for full alpha, so it draws nothing for the fade.
  std::vector<float> r = RandFrom1(3, 9);
  RunFrame(kPass);
  const float s = kDelta * kStepScale;
  const float size1 = kInitialSize + kDelta * Fused(r[0] * kGrowthRange, kRandScale, kDriftScale) *
                                         kGrowthScale;
  EXPECT_EQ(ReadFloat(e), size1);
  EXPECT_EQ(ReadFloat(e + 4), kFullAlpha);
  // Vertex 0 moves with the first drift vector and vertex 3 with the opposite one. The step is
  // multiplied out before the velocity, which fixes the rounding.
  EXPECT_EQ(ReadFloat(e + 20), x0 + va * s);
  EXPECT_EQ(ReadFloat(e + 20 + 36), x3 + vb * s);
  ASSERT_EQ(billboards_.size(), 6u);
  EXPECT_EQ(billboards_[0].centre, e + 20);
  EXPECT_EQ(billboards_[0].width, size1);
  EXPECT_EQ(billboards_[0].height, size1);
  EXPECT_EQ(billboards_[0].pass, kPass);
  EXPECT_EQ(billboards_[0].word, 1u);

  RunFrame(kPass);
  const float size2 =
      size1 + kDelta * Fused(r[1] * kGrowthRange, kRandScale, kDriftScale) * kGrowthScale;
  const float life2 =
      kFullAlpha - kDelta * Fused(r[2] * kFadeRange, kRandScale, kHalf) * kTrailFadeScale;
  EXPECT_EQ(ReadFloat(e), size2);
  EXPECT_EQ(ReadFloat(e + 4), life2);
}

TEST_F(EffectsBehavioursPuffPoolsTrailTest, DrawBlendsExtraRingsTowardThePreviousElement) {
  SpawnTrail(10, 20, 30, 0, 3, 4, 1.0f);
  PlantFloat(kFramePeriod, 0.0625f);
  SpawnTrail(10, 20, 30, 0, 3, 4, 1.0f);
  const uint32_t trail = Trail();
  const uint32_t e0 = Element(trail, 0, 0), e1 = Element(trail, 0, 1);
  PlantFloat(e0, 1.0f);
  PlantFloat(e0 + 4, 1.0f);
  PlantFloat(e1, -1.0f);   // ring 0 not drawn, ring 1 stepped to size 1.0
  PlantFloat(e1 + 4, 0.5f);
  // The emit writes these words per ring, but the draw picks them per vertex: e0 has ring 0 only,
  // yet word 1 changes the texture half of its vertex 1, checked below as billboard 1.
  PlantU32(e0 + 452 + 4 * 1, 1);
  // Drawing directly skips the update, which would change the planted sizes and alphas.
  effects::behaviours::kDrawEffectBehaviours(kPass);
  // e0 gives six billboards from its one ring. e1 steps by (1 - -1) / 1 = 2 in size and (1 - 0.5)
  // / 1 = 0.5 in alpha, so only its ring 1 has a size above zero.
  ASSERT_EQ(billboards_.size(), 12u);
  for (uint32_t k = 0; k < 6; ++k) {
    EXPECT_EQ(billboards_[k].centre, e0 + 20 + 12 * k);  // oldest first
    EXPECT_EQ(billboards_[k].alpha, 1.0f);
    EXPECT_EQ(billboards_[6 + k].centre, e1 + 20 + 72 + 12 * k);
    EXPECT_EQ(billboards_[6 + k].width, 1.0f);
    EXPECT_EQ(billboards_[6 + k].alpha, 1.0f);
  }
  EXPECT_EQ(billboards_[1].v0, kZero);  // flag word 1 of the element: the other half
  EXPECT_EQ(billboards_[1].v1, kHalf);
  EXPECT_EQ(billboards_[0].v0, kHalf);
  EXPECT_EQ(billboards_[0].v1, kOne);
}

// Two extra rings: size and alpha step toward the previous element's own (different) values, and
// a stepped ring whose size is not above zero is skipped.
TEST_F(EffectsBehavioursPuffPoolsTrailTest, DrawStepsSizeAndAlphaSeparatelyAndSkipsSmallRings) {
  SpawnTrail(10, 20, 30, 0, 3, 4, 1.0f);
  PlantFloat(kEffectFrameDelta, 0.1875f);
  PlantFloat(kFramePeriod, 0.0625f);  // ratio 3: rings 0..2
  SpawnTrail(10, 20, 30, 0, 3, 4, 1.0f);
  const uint32_t trail = Trail();
  const uint32_t e0 = Element(trail, 0, 0), e1 = Element(trail, 0, 1);
  // 0.1875 / 0.0625 = 3, so the highest ring is 2. The steps divide by this number: size (2 - -4)
  // / 2 = 3 and alpha (8 - 2) / 2 = 3, which lands the last ring exactly on the previous element's
  // values.
  ASSERT_EQ(ReadU32(e1 + 508), 2u);
  PlantFloat(e0, 2.0f);       // previous size
  PlantFloat(e0 + 4, 8.0f);   // previous alpha
  PlantFloat(e1, -4.0f);      // steps of 3.0: -1.0 (skipped), 2.0
  PlantFloat(e1 + 4, 2.0f);   // steps of 3.0: 5.0, 8.0
  effects::behaviours::kDrawEffectBehaviours(kPass);
  ASSERT_EQ(billboards_.size(), 12u);
  for (uint32_t k = 0; k < 6; ++k) {
    EXPECT_EQ(billboards_[k].centre, e0 + 20 + 12 * k);
    EXPECT_EQ(billboards_[k].width, 2.0f);
    EXPECT_EQ(billboards_[k].alpha, 8.0f);
    EXPECT_EQ(billboards_[6 + k].centre, e1 + 20 + 72 * 2 + 12 * k);
    EXPECT_EQ(billboards_[6 + k].width, 2.0f);
    EXPECT_EQ(billboards_[6 + k].alpha, 8.0f);
  }
}

// The flag of ring r is written by its own vertices only; the words of rings not filled keep 0.
// With the direction straight down the six vertices of ring 0 fall on both sides of zero.
TEST_F(EffectsBehavioursPuffPoolsTrailTest, OnlyTheFilledRingsFlagWordsAreWritten) {
  // A vertical direction has no horizontal part, so the side offsets vanish in x and y and the
  // vertices differ only in z.
  SpawnTrail(10, 20, 30, 0, 0, -1, 1.0f);
  const uint32_t e = Element(Trail(), 0, 0);
  const float p[3] = {10, 20, 30}, d[3] = {0, 0, -1};
  ExpectEmit(e, p, d, 0, RandFrom1(9));
  for (uint32_t ring = 1; ring < 6; ++ring) EXPECT_EQ(ReadU32(e + 452 + 4 * ring), 0u) << ring;
}

TEST_F(EffectsBehavioursPuffPoolsTrailTest, FinishesWhenEmptyAndRestartsAfterTheReap) {
  const uint32_t first = SpawnTrail(10, 20, 30, 0, 3, 4, 1.0f);
  SpawnTrail(10, 20, 30, 0, 3, 4, 1.0f);
  const uint32_t trail = Trail();
  // Both zero and a negative alpha must retire an element.
  PlantFloat(Element(trail, 0, 0) + 4, 0.0f);
  PlantFloat(Element(trail, 0, 1) + 4, -1.0f);
  PlantU32(kEngineFrameCounter, ReadU32(kEngineFrameCounter) + 1);
  effects::behaviours::kUpdateEffectBehaviours();
  EXPECT_EQ(ReadU32(trail + kLiveCount0), 0u);
  // Retiring advances the oldest index past both slots; it does not return to 0 when the group
  // empties.
  EXPECT_EQ(ReadU32(trail + kOldest0), 2u);
  // Between update and reap the object is marked finished and the handle word is already clear,
  // though its memory can still be read.
  EXPECT_EQ(ReadU8(trail + 28), 1u);
  EXPECT_EQ(ReadU32(kTrailHandleWord), 0u);
  effects::behaviours::kReapFinishedEffectBehaviours();
  EXPECT_EQ(ReadU32(kBehaviourCount), 0u);
  const uint32_t second = SpawnTrail(1, 2, 3, 1, 0, 0, 1.0f);
  EXPECT_NE(second, first);
  EXPECT_EQ(ReadU32(kTrailHandleWord), second);
  EXPECT_EQ(ReadU32(Trail() + kLiveCount0), 1u);
  EXPECT_EQ(ReadU32(kBehaviourCount), 1u);
}

TEST_F(EffectsBehavioursPuffPoolsTrailTest, SetterStoresTheHandleWord) {
  // The setter stores the word as given; no trail with this handle has been spawned here.
  effects::behaviours::kSetBlendedPuffPoolHandle(0x1357);
  EXPECT_EQ(ReadU32(kTrailHandleWord), 0x1357u);
  EXPECT_EQ(effects::behaviours::kGetBlendedPuffPoolHandle(), 0x1357u);
  effects::behaviours::kSetBlendedPuffPoolHandle(0);
  EXPECT_EQ(ReadU32(kTrailHandleWord), 0u);
}

TEST_F(EffectsBehavioursPuffPoolsTrailTest, FullGroupReplacesItsOldestAndForgedDataStaysBounded) {
  for (int i = 0; i < 51; ++i) SpawnTrail(10, 20, 30, 0, 3, 4, 1.0f);
  const uint32_t trail = Trail();
  // The 51st spawn wraps to slot 0, where the oldest element was. The count stays at 50 and the
  // oldest index moves on to 1.
  EXPECT_EQ(ReadU32(trail + kLiveCount0), 50u);
  EXPECT_EQ(ReadU32(trail + kOldest0), 1u);
  PlantU32(trail + kLiveCount0, 0xFFFFFFFFu);
  PlantU32(trail + kOldest0, 0x80000000u);
  PlantU32(Element(trail, 0, 3) + 508, 0xFFFFFFFFu);
  effects::behaviours::kDrawEffectBehaviours(kPass);
  // The ceiling is 50 slots times 6 rings times 6 vertices, 1800 billboards, whatever the planted
  // count and ring number say.
  EXPECT_LE(billboards_.size(), 50u * 36u);
  // Spent elements retire: the forged tail is taken inside the ring and moves on from there.
  for (uint32_t slot = 0; slot < 50; ++slot) PlantFloat(Element(trail, 0, slot) + 4, 0.0f);
  PlantU32(kEngineFrameCounter, ReadU32(kEngineFrameCounter) + 1);
  effects::behaviours::kUpdateEffectBehaviours();
  EXPECT_LT(ReadU32(trail + kOldest0), 50u);
  // One update visits at most 50 slots and takes one off the count for each retired element, so
  // the planted count drops by exactly 50.
  EXPECT_EQ(ReadU32(trail + kLiveCount0), 0xFFFFFFFFu - 50u);
}

}  // namespace
}  // namespace tavo::test
