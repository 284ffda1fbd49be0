// The effect strip points: the reset, the capped append, the take of the nearest active point
// within the shared radius, the count, and the draw of the active points.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/particles/trails/trails_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace particles = effects::particles;

// The strip state that the tests plant and read directly in guest memory. Point i sits at kPoints
// + 16 * i and its active byte at kActive + i, while the material and the squared radius are
// single words shared by all points. The byte list ends at 0x82C3BB36, two bytes short of
// kPointCount, so a test can mark byte 150 without changing the count.
constexpr uint32_t kPoints = 0x82C21400;  // 150 points of 16 bytes
constexpr uint32_t kActive = 0x82C3BAA0;  // 150 bytes
constexpr uint32_t kPointCount = 0x82C3BB38;
constexpr uint32_t kActiveCount = 0x82C1D55C;
constexpr uint32_t kMaterial = 0x82C3BA9C;
constexpr uint32_t kRadiusSq = 0x82C3BB4C;
constexpr uint32_t kResetRadiusSq = 0x82009390;
constexpr uint32_t kOne = 0x82005388;
constexpr uint32_t kFullAlpha = 0x82005DB8;
constexpr uint32_t kSearchStart = 0x8200F3B0;
constexpr uint32_t kPosition = 0x82400000;
constexpr uint32_t kView = 0x82401000;

// The arguments of one call to the sprite double at 0x821EC558, in call order. The centre and the
// view are guest addresses, not coordinates.
struct Sprite {
  uint32_t centre;
  uint32_t material;
  float width;
  float height;
  uint32_t view;
  uint32_t word;
};

class EffectsParticlesStripsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    // The expected results rest on these planted values. A reset restores 6.25, which is a radius
    // of 2.5 squared, and a take accepts only distances below the 1e30 search start.
    PlantFloat(kResetRadiusSq, 6.25f);
    PlantFloat(kOne, 1.0f);
    PlantFloat(kFullAlpha, 255.0f);
    PlantFloat(kSearchStart, 1.0e30f);
    // The three doubles write to one shared log, so a test can check the order of the calls across
    // them and not just how often each came.
    RegisterDouble<void()>(0x821E1988, [this] { calls_.push_back("flush"); });
    RegisterDouble<void(double)>(0x821EC988, [this](double a) {
      calls_.push_back("alpha");
      alpha_ = a;
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t)>(
        0x821EC558, [this](uint32_t c, uint32_t m, float w, float h, uint32_t v, uint32_t n) {
          calls_.push_back("sprite");
          sprites_.push_back({c, m, w, h, v, n});
          return 0u;
        });
  }
  void At(float x, float y, float z) {
    PlantFloat(kPosition, x);
    PlantFloat(kPosition + 4, y);
    PlantFloat(kPosition + 8, z);
  }
  // The radius goes in plain and is stored squared, so 2.0 is read back as 4.0. The call leaves
  // kPosition on the added point, so a test that takes next has to call At again first.
  void AddAt(float x, float y, float z, uint32_t material, float radius) {
    At(x, y, z);
    particles::kAddEffectStripPoint(kPosition, material, radius);
  }
  std::vector<std::string> calls_;
  std::vector<Sprite> sprites_;
  double alpha_ = 0.0;
};

TEST_F(EffectsParticlesStripsTest, ResetPutsTheRadiusBackAndEmptiesTheCountsAndMaterial) {
  PlantU32(kPointCount, 7);
  PlantU32(kActiveCount, 5);
  PlantU32(kMaterial, 0x99);
  PlantFloat(kRadiusSq, 1.0f);
  // A byte set before the reset shows that the reset leaves the list itself alone. With the count
  // at 0 the old byte is out of use, and an append marks its own byte again.
  PlantU8(kActive + 2, 1);
  particles::kResetEffectStripPoints();
  EXPECT_EQ(ReadFloat(kRadiusSq), 6.25f);
  EXPECT_EQ(ReadU32(kPointCount), 0u);
  EXPECT_EQ(ReadU32(kActiveCount), 0u);
  EXPECT_EQ(ReadU32(kMaterial), 0u);
  EXPECT_EQ(ReadU8(kActive + 2), 1u);  // the bytes stay
  // The shared-globals reset name is the same function.
  static_assert(particles::kResetSharedEffectGlobals.kAddress == 0x8218B128);
  // A count other than 0 is planted again, since after the first reset the second call would
  // otherwise pass without doing anything.
  PlantU32(kPointCount, 3);
  particles::kResetSharedEffectGlobals();
  EXPECT_EQ(ReadU32(kPointCount), 0u);
}

TEST_F(EffectsParticlesStripsTest, AddAppendsThePointAndSetsTheSharedRadiusAndMaterial) {
  particles::kResetEffectStripPoints();
  AddAt(1.0f, 2.0f, 3.0f, 0x71, 3.0f);
  // This radius and material replace the first point's: 1.5 squared is 2.25, and from here on the
  // first point, added with 3.0, is also searched with 2.25.
  AddAt(-4.0f, 5.0f, 6.5f, 0x72, 1.5f);
  EXPECT_EQ(ReadU32(kPointCount), 2u);
  EXPECT_EQ(ReadU32(kActiveCount), 2u);
  EXPECT_EQ(ReadU32(kMaterial), 0x72u);
  EXPECT_EQ(ReadFloat(kRadiusSq), 2.25f);
  EXPECT_EQ(ReadFloat(kPoints + 16), -4.0f);
  EXPECT_EQ(ReadFloat(kPoints + 20), 5.0f);
  EXPECT_EQ(ReadFloat(kPoints + 24), 6.5f);
  EXPECT_EQ(ReadFloat(kPoints + 28), 1.0f);
  EXPECT_EQ(ReadU8(kActive + 1), 1u);
}

TEST_F(EffectsParticlesStripsTest, TheHundredFiftyFirstAddIsIgnored) {
  particles::kResetEffectStripPoints();
  for (int i = 0; i < 150; ++i) AddAt(float(i), 0.0f, 0.0f, 0x10, 2.0f);
  // Material and radius differ from those of the first 150 adds, so a refused add that still wrote
  // the shared words would show as 0x20 and 64 instead of 0x10 and 4.
  AddAt(9.0f, 9.0f, 9.0f, 0x20, 8.0f);
  EXPECT_EQ(ReadU32(kPointCount), 150u);
  EXPECT_EQ(ReadU32(kActiveCount), 150u);
  EXPECT_EQ(ReadU32(kMaterial), 0x10u);
  EXPECT_EQ(ReadFloat(kRadiusSq), 4.0f);
  // A count past the list, which only bad data holds, adds nothing either.
  PlantU32(kPointCount, 0x80000000);
  // Read as a signed word this count is negative and would pass a signed test against 150, giving
  // an index far outside the list.
  AddAt(9.0f, 9.0f, 9.0f, 0x20, 8.0f);
  EXPECT_EQ(ReadU32(kPointCount), 0x80000000u);
}

TEST_F(EffectsParticlesStripsTest, TakeRemovesTheNearestWithinTheRadiusLowestIndexOnATie) {
  particles::kResetEffectStripPoints();
  AddAt(3.0f, 0.0f, 0.0f, 1, 2.0f);
  AddAt(0.0f, 2.0f, 0.0f, 1, 2.0f);   // at exactly the radius
  AddAt(0.0f, 0.0f, -2.0f, 1, 2.0f);  // as near, later
  At(0.0f, 0.0f, 0.0f);
  // The squared distances are 9, 4 and 4 against a squared radius of 4. The limit is inclusive,
  // the first of the two equal points wins, and the result is the number of points still active.
  EXPECT_EQ(particles::kTakeNearestEffectStripPoint(kPosition), 2u);
  EXPECT_EQ(ReadU8(kActive + 1), 0u);
  EXPECT_EQ(ReadU8(kActive + 2), 1u);
  EXPECT_EQ(particles::kTakeNearestEffectStripPoint(kPosition), 1u);
  EXPECT_EQ(ReadU8(kActive + 2), 0u);
  // The last point is out of reach: nothing changes.
  EXPECT_EQ(particles::kTakeNearestEffectStripPoint(kPosition), 1u);
  EXPECT_EQ(ReadU8(kActive + 0), 1u);
  // Moving to (3, 0.5, 0) brings point 0 to a squared distance of 0.25, so the last point goes.
  // The take after it finds nothing and still answers 0.
  At(3.0f, 0.5f, 0.0f);
  EXPECT_EQ(particles::kTakeNearestEffectStripPoint(kPosition), 0u);
  EXPECT_EQ(particles::kTakeNearestEffectStripPoint(kPosition), 0u);
  EXPECT_EQ(particles::kCountEffectStripPoints(), 0u);
}

TEST_F(EffectsParticlesStripsTest, ANaNRadiusTakesTheNearestPoint) {
  particles::kResetEffectStripPoints();
  AddAt(100.0f, 0.0f, 0.0f, 1, 1.0f);
  // Comparisons with NaN are false, so the point is refused only if its distance is greater than
  // the radius. Testing for smaller or equal instead would turn this point away.
  PlantFloat(kRadiusSq, NAN);
  At(0.0f, 0.0f, 0.0f);
  EXPECT_EQ(particles::kTakeNearestEffectStripPoint(kPosition), 0u);
}

TEST_F(EffectsParticlesStripsTest, TakeAndDrawReadNoMoreThanTheListHolds) {
  PlantU32(kPointCount, 1000);
  PlantU32(kActiveCount, 1000);
  for (uint32_t i = 0; i < 150; ++i) PlantU8(kActive + i, 0);
  // Both counts claim 1000 entries, so a walk that trusted them would find this byte set and take
  // or draw a point that does not exist.
  PlantU8(kActive + 150, 1);  // past the list: never read as a point
  At(0.0f, 0.0f, 0.0f);
  EXPECT_EQ(particles::kTakeNearestEffectStripPoint(kPosition), 1000u);
  particles::kDrawEffectStrips(kView);
  EXPECT_TRUE(sprites_.empty());
}

TEST_F(EffectsParticlesStripsTest, DrawFlushesAndDrawsTheActivePointsAtFullAlpha) {
  particles::kResetEffectStripPoints();
  AddAt(1.0f, 0.0f, 0.0f, 0x33, 1.0f);
  AddAt(2.0f, 0.0f, 0.0f, 0x33, 1.0f);
  AddAt(3.0f, 0.0f, 0.0f, 0x34, 1.0f);
  // Only the byte is cleared and the active count still says 3, so the two sprites below prove
  // that the draw goes by the bytes.
  PlantU8(kActive + 1, 0);
  particles::kDrawEffectStrips(kView);
  EXPECT_EQ(calls_, (std::vector<std::string>{"flush", "alpha", "sprite", "sprite", "flush"}));
  EXPECT_EQ(alpha_, 255.0);
  ASSERT_EQ(sprites_.size(), 2u);
  // The centre is the address of the stored point itself, so index 2 shows up as kPoints + 32.
  EXPECT_EQ(sprites_[0].centre, kPoints);
  EXPECT_EQ(sprites_[1].centre, kPoints + 32);
  for (const Sprite& s : sprites_) {
    // Points 0 and 2 were added with 0x33 and 0x34, yet both are drawn with the last one set.
    EXPECT_EQ(s.material, 0x34u);
    EXPECT_EQ(s.width, 1.0f);
    EXPECT_EQ(s.height, 1.0f);
    EXPECT_EQ(s.view, kView);
    EXPECT_EQ(s.word, 1u);
  }
}

TEST_F(EffectsParticlesStripsTest, AnEmptyListOnlyFlushesTwice) {
  particles::kResetEffectStripPoints();
  particles::kDrawEffectStrips(kView);
  EXPECT_EQ(calls_, (std::vector<std::string>{"flush", "flush"}));
}

TEST_F(EffectsParticlesStripsTest, APositionThatNamesNoMemoryAddsAndTakesNothing) {
  const uint32_t unmapped = 0x10000000;
  ASSERT_FALSE(vdk::memory::IsGuestRangeCommitted(base(), unmapped, 12));
  particles::kResetEffectStripPoints();
  // The point lies at the origin, so a bad position read as zeros would be at distance 0 and would
  // take it.
  AddAt(0.0f, 0.0f, 0.0f, 0x21, 2.0f);
  // Twelve bytes from 0xFFFFFFF8 run past the end of the 32-bit address space, so checking the
  // first byte alone is not enough.
  for (uint32_t position : {0u, unmapped, 0xFFFFFFF8u}) {
    particles::kAddEffectStripPoint(position, 0x22, 9.0f);
    EXPECT_EQ(ReadU32(kPointCount), 1u);
    EXPECT_EQ(ReadU32(kMaterial), 0x21u);
    EXPECT_EQ(ReadFloat(kRadiusSq), 4.0f);
    EXPECT_EQ(particles::kTakeNearestEffectStripPoint(position), 1u);
    EXPECT_EQ(ReadU8(kActive), 1u);
  }
}

TEST_F(EffectsParticlesStripsTest, HostileRadiiAndPositionsKeepTheCountsInStep) {
  // Radii NaN, infinite and huge; a position of NaN takes nothing (no distance is smaller than
  // the search start), an infinite radius takes any point a finite distance away.
  particles::kResetEffectStripPoints();
  AddAt(1.0e30f, 0.0f, 0.0f, 1, INFINITY);
  EXPECT_EQ(ReadFloat(kRadiusSq), INFINITY);
  At(NAN, 0.0f, 0.0f);
  EXPECT_EQ(particles::kTakeNearestEffectStripPoint(kPosition), 1u);
  At(0.0f, 0.0f, 0.0f);
  EXPECT_EQ(particles::kTakeNearestEffectStripPoint(kPosition), 1u);  // 1e60 overflows to inf
  // Squaring drops the sign and overflows, so this radius reaches as far as INFINITY. Point 1 at
  // 25 is then taken, while point 0 is still too far for the search start.
  AddAt(5.0f, 0.0f, 0.0f, 1, -1.0e30f);  // squared: infinite
  At(0.0f, 0.0f, 0.0f);
  EXPECT_EQ(particles::kTakeNearestEffectStripPoint(kPosition), 1u);
  EXPECT_EQ(ReadU8(kActive + 1), 0u);
  EXPECT_EQ(ReadU8(kActive + 0), 1u);
}

TEST_F(EffectsParticlesStripsTest, TheDistanceSumsTheSquaresOfYThenZThenX) {
  // dy x dy rounded, then dz x dz and dx x dx fused on in that order: for these offsets the sum
  // that starts from dx x dx rounds larger, and a radius planted at the right sum refuses it.
  const float dx = 1.00030005f, dy = 3.00093007f, dz = 0.500209987f;
  const float sum = static_cast<float>(
      std::fma(double(dx), double(dx),
               static_cast<float>(std::fma(double(dz), double(dz), double(dy * dy)))));
  particles::kResetEffectStripPoints();
  AddAt(dx, dy, dz, 1, 1.0f);
  // One float step below the sum must refuse the point and the sum itself must take it. Together
  // the two checks pin the computed distance to exactly this value.
  PlantFloat(kRadiusSq, std::nextafter(sum, 0.0f));
  At(0.0f, 0.0f, 0.0f);
  EXPECT_EQ(particles::kTakeNearestEffectStripPoint(kPosition), 1u);
  PlantFloat(kRadiusSq, sum);
  EXPECT_EQ(particles::kTakeNearestEffectStripPoint(kPosition), 0u);
}

}  // namespace
}  // namespace tavo::test
