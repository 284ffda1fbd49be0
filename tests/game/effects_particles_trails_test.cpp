// The effect trail triangles: the choice of an entry (the oldest gives way in a full list), the
// fade by passes, the removal of expired entries in order, and the pass counter.
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "effects/particles/trails/trails_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace particles = effects::particles;

// The list ends at 0x82C21400, where the strip points begin, so an entry written at index 200
// would overwrite them. An entry holds nine corner floats, six texture floats from offset 36, then
// material at 60, duration at 64, flags at 68, alpha at 72 and start frame at 76.
constexpr uint32_t kList = 0x82C1D580;  // 200 entries of 80 bytes
constexpr uint32_t kCount = 0x8288B470;
constexpr uint32_t kCounter = 0x8288B474;
constexpr uint32_t kFullAlpha = 0x82005DB8;
constexpr float kFull = 255.0f;
constexpr uint32_t kCorners = 0x82400000;  // three corners, 16 bytes apart
constexpr uint32_t kView = 0x82401000;

uint32_t Entry(uint32_t i) { return kList + 80 * i; }

// One drawn triangle together with the alpha that was in force when it was drawn. Corners and uvs
// are guest addresses inside the entry.
struct Drawn {
  double alpha;
  uint32_t corners;
  uint32_t uvs;
  uint32_t material;
};

class EffectsParticlesTrailsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(kFullAlpha, kFull);
    // The floats run from 1 to 12, so each corner has its own values, and the unused fourth words
    // hold 4, 8 and 12, which would be noticed if they were copied.
    for (uint32_t k = 0; k < 12; ++k) PlantFloat(kCorners + 4 * k, 1.0f + k);
    // The alpha arrives in a call of its own before the triangle, so it is kept here and copied
    // into the next record. The start value of -1 would reveal a triangle drawn before any alpha
    // was set.
    RegisterDouble<void(double)>(0x821EC988, [this](double a) { alpha_ = a; });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x821C4BF0, [this](uint32_t view, uint32_t corners, uint32_t uvs, uint32_t material) {
          EXPECT_EQ(view, kView);
          drawn_.push_back({alpha_, corners, uvs, material});
        });
  }
  void Add(uint32_t material, float duration, uint32_t flags) {
    particles::kAddEffectTrailTriangle(kCorners, kCorners + 16, kCorners + 32, material, 0.5f,
                                       0.25f, 1.0f, 0.0f, 0.75f, 1.0f, duration, flags);
  }
  std::vector<uint32_t> DrawnMaterials() {
    std::vector<uint32_t> out;
    for (const Drawn& d : drawn_) out.push_back(d.material);
    return out;
  }
  double alpha_ = -1.0;
  std::vector<Drawn> drawn_;
};

TEST_F(EffectsParticlesTrailsTest, AddFillsTheNextEntryFromTheArgumentsAndTheStackFlags) {
  // The counter is not changed by an add; its value is only stamped into the entry as the start
  // frame, from which the later passes work out the age.
  PlantU32(kCounter, 41);
  PlantU32(kCount, 3);
  Add(0x82700000, 5.9f, 0x2 | 0x1);
  const uint32_t e = Entry(3);
  EXPECT_EQ(ReadU32(kCount), 4u);
  // Corners copied from the three addresses (the fourth word of each is not copied).
  const std::vector<float> corners = {1, 2, 3, 5, 6, 7, 9, 10, 11};
  for (uint32_t k = 0; k < 9; ++k) EXPECT_EQ(ReadFloat(e + 4 * k), corners[k]) << k;
  const std::vector<float> uvs = {0.5f, 0.25f, 1.0f, 0.0f, 0.75f, 1.0f};
  for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(ReadFloat(e + 36 + 4 * k), uvs[k]) << k;
  EXPECT_EQ(ReadU32(e + 60), 0x82700000u);
  EXPECT_EQ(ReadU32(e + 64), 5u);  // truncated
  EXPECT_EQ(ReadU32(e + 68), 2u);  // only the fading bit is kept
  EXPECT_EQ(ReadFloat(e + 72), kFull);
  EXPECT_EQ(ReadU32(e + 76), 41u);
}

TEST_F(EffectsParticlesTrailsTest, DurationsConvertSaturatingAndKeepTheLowWord) {
  const std::vector<std::pair<float, uint32_t>> cases = {
      {-1.5f, 0xFFFFFFFFu},          // -1
      {4294967296.0f + 8192, 8192u},  // 2^32 + 8192 keeps the low word
      {NAN, 0u},                      // the smallest 64-bit integer: low word 0
      {INFINITY, 0xFFFFFFFFu},        // the largest 64-bit integer
  };
  // The count starts at 0, so case i lands in entry i. The second case shows that the conversion
  // goes through 64 bits: a conversion straight to 32 bits would saturate instead of giving 8192.
  for (uint32_t i = 0; i < cases.size(); ++i) {
    Add(1, cases[i].first, 0);
    EXPECT_EQ(ReadU32(Entry(i) + 64), cases[i].second) << i;
    EXPECT_EQ(ReadU32(Entry(i) + 68), 0u);
  }
}

TEST_F(EffectsParticlesTrailsTest, AFullListReplacesTheSmallestStartFrameLowestIndexFirst) {
  PlantU32(kCount, 200);
  // Start frames rise with the index, so without the two lower values planted next entry 0 would
  // be the oldest.
  for (uint32_t i = 0; i < 200; ++i) PlantU32(Entry(i) + 76, 1000 + i);
  PlantU32(Entry(17) + 76, 500);
  PlantU32(Entry(90) + 76, 500);
  PlantU32(kCounter, 2000);
  Add(0x77, 3.0f, 0);
  EXPECT_EQ(ReadU32(kCount), 200u);
  EXPECT_EQ(ReadU32(Entry(17) + 60), 0x77u);
  // The new stamp of 2000 makes entry 17 the youngest, which is why the following add moves on to
  // entry 90 and not back to 17.
  EXPECT_EQ(ReadU32(Entry(17) + 76), 2000u);
  EXPECT_EQ(ReadU32(Entry(90) + 76), 500u);
  // The next one takes index 90, the oldest now.
  Add(0x78, 3.0f, 0);
  EXPECT_EQ(ReadU32(Entry(90) + 60), 0x78u);
}

TEST_F(EffectsParticlesTrailsTest, ACountPastTheCapacityIsTreatedAsFull) {
  PlantU32(kCount, 5000);
  for (uint32_t i = 0; i < 200; ++i) PlantU32(Entry(i) + 76, 10);
  // Entry 0 is made younger than the rest, so a replacement that simply took index 0 would fail;
  // the first of the equal oldest is entry 1.
  PlantU32(Entry(0) + 76, 11);
  PlantU32(kCounter, 100);
  Add(0x55, 1.0f, 0);
  EXPECT_EQ(ReadU32(Entry(1) + 60), 0x55u);
  EXPECT_EQ(ReadU32(kCount), 5000u);
  // The pass walks only the 200 entries and stores the count it kept.
  for (uint32_t i = 0; i < 200; ++i) PlantU32(Entry(i) + 64, 1000);
  // With a start frame of 10, a counter of 100 and a duration of 1000, no entry expires here, so
  // the stored count is the full 200.
  particles::kDrawEffectTrails(kView);
  EXPECT_EQ(drawn_.size(), 200u);
  EXPECT_EQ(ReadU32(kCount), 200u);
}

TEST_F(EffectsParticlesTrailsTest, AFadingTriangleOfFourPassesFadesByQuartersAndGoes) {
  PlantU32(kCounter, 7);
  Add(0x10, 4.0f, 0x2);
  // The ages in the five passes are 0 to 4. An entry is drawn before it is tested for expiry, so a
  // duration of 4 gives four triangles and the fifth pass draws nothing.
  for (int pass = 0; pass < 5; ++pass) particles::kDrawEffectTrails(kView);
  ASSERT_EQ(drawn_.size(), 4u);
  // The alpha falls by age over duration: 255, 191.25, 127.5 and 63.75. These are exact in binary,
  // so they can be compared without a tolerance.
  const std::vector<double> alphas = {kFull, kFull * 0.75f, kFull * 0.5f, kFull * 0.25f};
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(drawn_[k].alpha, alphas[k]) << k;
    EXPECT_EQ(drawn_[k].corners, Entry(0));
    EXPECT_EQ(drawn_[k].uvs, Entry(0) + 36);
  }
  EXPECT_EQ(ReadU32(kCount), 0u);
  // Five passes take the counter from 7 to 12, so it also advances on the pass that has an empty
  // list.
  EXPECT_EQ(ReadU32(kCounter), 12u);
}

TEST_F(EffectsParticlesTrailsTest, ANonFadingTriangleKeepsTheFullAlphaAndDurationZeroDrawsOnce) {
  Add(0x20, 3.0f, 0);
  Add(0x21, 0.0f, 0);
  particles::kDrawEffectTrails(kView);
  particles::kDrawEffectTrails(kView);
  particles::kDrawEffectTrails(kView);
  particles::kDrawEffectTrails(kView);
  // The first pass draws both, and the entry of duration 0 goes right after it. The other is drawn
  // in passes two and three, and the fourth draws nothing.
  EXPECT_EQ(DrawnMaterials(), (std::vector<uint32_t>{0x20, 0x21, 0x20, 0x20}));
  for (const Drawn& d : drawn_) EXPECT_EQ(d.alpha, kFull);
  EXPECT_EQ(ReadU32(kCount), 0u);
}

TEST_F(EffectsParticlesTrailsTest, AFadingTriangleOfDurationZeroHandsANaNAlphaOn) {
  Add(0x30, 0.0f, 0x2);
  particles::kDrawEffectTrails(kView);
  ASSERT_EQ(drawn_.size(), 1u);
  // Age 0 over duration 0 is NaN, and it reaches the alpha call without being clamped. The entry
  // still expires in the same pass.
  EXPECT_TRUE(std::isnan(drawn_[0].alpha));
  EXPECT_EQ(ReadU32(kCount), 0u);
}

TEST_F(EffectsParticlesTrailsTest, AdjacentExpiredEntriesGoInOnePassAndTheRestKeepTheirOrder) {
  Add(0xA, 5.0f, 0);
  Add(0xB, 1.0f, 0);
  Add(0xC, 1.0f, 0);
  Add(0xD, 5.0f, 0);
  Add(0xE, 1.0f, 0);
  // Entries 1, 2 and 4 expire in this pass. When entry 1 is removed the next one moves into its
  // place, so that index has to be examined again or 0xC would be skipped.
  particles::kDrawEffectTrails(kView);
  EXPECT_EQ(ReadU32(kCount), 2u);
  EXPECT_EQ(ReadU32(Entry(0) + 60), 0xAu);
  EXPECT_EQ(ReadU32(Entry(1) + 60), 0xDu);
  drawn_.clear();
  particles::kDrawEffectTrails(kView);
  EXPECT_EQ(DrawnMaterials(), (std::vector<uint32_t>{0xA, 0xD}));
}

TEST_F(EffectsParticlesTrailsTest, ClearEmptiesTheCountAndTheNextPassStillCounts) {
  Add(0x40, 9.0f, 0);
  // The largest counter value is planted before the clear. That it reads 0 after one pass shows
  // that the clear left the counter alone and that the pass added one.
  PlantU32(kCounter, 0xFFFFFFFF);
  particles::kClearEffectTrails();
  EXPECT_EQ(ReadU32(kCount), 0u);
  EXPECT_EQ(ReadU32(Entry(0) + 60), 0x40u);  // the entries stay
  particles::kDrawEffectTrails(kView);
  EXPECT_EQ(ReadU32(kCounter), 0u);  // wraps
  EXPECT_TRUE(drawn_.empty());
}

TEST_F(EffectsParticlesTrailsTest, TheCounterClearNameReachesTheSameFunction) {
  static_assert(particles::kClearSharedEffectCounter.kAddress == 0x8218ADB0);
  PlantU32(kCount, 9);
  // Despite the name, the word checked here is the entry count and not the pass counter.
  particles::kClearSharedEffectCounter();
  EXPECT_EQ(ReadU32(kCount), 0u);
}

TEST_F(EffectsParticlesTrailsTest, ACornerThatNamesNoMemoryAddsNothing) {
  const uint32_t unmapped = 0x10000000;
  ASSERT_FALSE(vdk::memory::IsGuestRangeCommitted(base(), unmapped, 12));
  PlantU32(kCount, 2);
  // Entry 2 is the next free one, so a marker in its material word shows an add that began to fill
  // the entry before it had checked all three corners.
  PlantU32(Entry(2) + 60, 0x99);
  struct Case {
    uint32_t first, second, third;
  };
  // Each case spoils a different corner, so checking only the first would not be enough. The last
  // address wraps past the end of the 32-bit space within its 12 bytes.
  for (const Case& c : {Case{0, kCorners + 16, kCorners + 32}, Case{kCorners, unmapped, kCorners},
                        Case{kCorners, kCorners, 0xFFFFFFF8}}) {
    particles::kAddEffectTrailTriangle(c.first, c.second, c.third, 0x11, 0, 0, 0, 0, 0, 0, 3.0f,
                                       0x2);
    EXPECT_EQ(ReadU32(kCount), 2u);
    EXPECT_EQ(ReadU32(Entry(2) + 60), 0x99u);
  }
}

TEST_F(EffectsParticlesTrailsTest, HostileDurationsAndStartFramesEndEveryPass) {
  // Every entry expired or ageing from any start frame, with durations NaN, infinite, 1e30 and
  // negative: each pass draws at most the list and leaves a count within it.
  const std::vector<float> durations = {NAN, INFINITY, -INFINITY, 1.0e30f, -1.0e30f, 0.0f};
  PlantU32(kCount, 200);
  for (uint32_t i = 0; i < 200; ++i) {
    PlantU32(Entry(i) + 64, 0xFFFFFFFFu - i);
    PlantU32(Entry(i) + 68, i % 3 == 0 ? 0x80000002u : 0x2u);
    // The multiplication wraps, which spreads the start frames over the whole 32-bit range, so
    // many lie ahead of the counter and the age cannot be assumed to be small.
    PlantU32(Entry(i) + 76, i * 0x01000193u);
  }
  for (float d : durations) Add(0x12, d, 0x2);
  EXPECT_EQ(ReadU32(kCount), 200u);
  for (int pass = 0; pass < 3; ++pass) {
    drawn_.clear();
    particles::kDrawEffectTrails(kView);
    // Only the bounds are checked, not which entries survive, because the point is that a pass
    // ends and stays inside the list.
    EXPECT_LE(drawn_.size(), 200u);
    EXPECT_LE(ReadU32(kCount), 200u);
  }
}

}  // namespace
}  // namespace tavo::test
