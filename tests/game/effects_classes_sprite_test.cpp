// Effect kind 1: the sprite's motion, fade, shrink and draw, the fade-in-hold-out step, the
// sprite record array draw and the empty steps.
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "effects/classes/kinds/sprite/sprite_api.h"
#include "render/passes/passes_api.h"
#include "support/guest_test.h"

namespace {

namespace classes = tavo::effects::classes;
namespace passes = tavo::render::passes;

constexpr uint32_t kInstance = 0x82C08FC0;  // record 0 of the instance table
constexpr uint32_t kClock = 0x8288B40C;
constexpr uint32_t kStep = 0x8288B414;
constexpr uint32_t kView = 0x82C08FA0;
constexpr uint32_t kRecords = 0x82C50000;

// The sprite call: position r3, material r4, width f1, height f2, view word r7, start time r8.
using SpriteLayout =
    vdk::guest::SignatureTraits<decltype(passes::kDrawTimedMaterialBillboard)::Signature>;
using Where = vdk::guest::ArgLocation::Kind;
static_assert(SpriteLayout::kLayout[0].reg == 3 && SpriteLayout::kLayout[1].reg == 4);
static_assert(SpriteLayout::kLayout[2].kind == Where::kFloat && SpriteLayout::kLayout[2].reg == 1);
static_assert(SpriteLayout::kLayout[3].kind == Where::kFloat && SpriteLayout::kLayout[3].reg == 2);
static_assert(SpriteLayout::kLayout[4].kind == Where::kGeneral &&
              SpriteLayout::kLayout[4].reg == 7);
static_assert(SpriteLayout::kLayout[5].kind == Where::kGeneral &&
              SpriteLayout::kLayout[5].reg == 8);

struct SpriteDraw {
  uint32_t centre, material;
  float width, height;
  uint32_t view, time;
};

class EffectsClassesSpriteTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005390, 0.0f);    // floor
    PlantFloat(0x82005DB8, 255.0f);  // ceiling
    PlantFloat(0x8200F424, 2.0f);    // pull
    PlantU32(kView, 0x82D00000);
    RegisterDouble(passes::kSetRenderAlpha, [this](double a) { alphas_.push_back(a); });
    RegisterDouble(passes::kDrawTimedMaterialBillboard,
                   [this](uint32_t centre, uint32_t material, float w, float h, uint32_t view,
                          uint32_t time) {
                     draws_.push_back({centre, material, w, h, view, time});
                     return finished_.empty() ? 0u : Take();
                   });
  }
  uint32_t Take() {
    const uint32_t r = finished_.front();
    finished_.erase(finished_.begin());
    return r;
  }
  void Plant(uint32_t offset, float v) { PlantFloat(kInstance + offset, v); }
  float Read(uint32_t offset) const { return ReadFloat(kInstance + offset); }
  bool Removed() const { return (ReadU32(kInstance) & 1) != 0; }

  std::vector<double> alphas_;
  std::vector<SpriteDraw> draws_;
  std::vector<uint32_t> finished_;
};

TEST_F(EffectsClassesSpriteTest, MoveLowersTheZVelocityThenMovesByTheNewVelocity) {
  PlantFloat(kStep, 0.5f);
  Plant(0x38, 10.0f), Plant(0x3C, 20.0f), Plant(0x40, 30.0f);
  Plant(0x48, 1.0f), Plant(0x4C, 2.0f), Plant(0x50, 3.0f);
  classes::kMoveSpriteEffect(kInstance);
  EXPECT_EQ(Read(0x50), 2.0f);  // 3 - 0.5 x 2
  EXPECT_EQ(Read(0x38), 10.5f);
  EXPECT_EQ(Read(0x3C), 21.0f);
  EXPECT_EQ(Read(0x40), 31.0f);  // with the new vz
  EXPECT_EQ(Read(0x48), 1.0f);
  EXPECT_EQ(Read(0x4C), 2.0f);
}

TEST_F(EffectsClassesSpriteTest, MoveRoundsEachStepOnceAsAFusedMultiplyAdd) {
  const float dt = 0.1f, vx = 1.0f / 3.0f, x = 7.0f / 3.0f, vz = 0.7f, pull = 0.3f;
  PlantFloat(kStep, dt);
  PlantFloat(0x8200F424, pull);
  Plant(0x38, x), Plant(0x48, vx), Plant(0x50, vz);
  classes::kMoveSpriteEffect(kInstance);
  const float new_vz = static_cast<float>(double{vz} - double{dt} * double{pull});
  EXPECT_EQ(Read(0x50), new_vz);
  EXPECT_EQ(Read(0x38), static_cast<float>(std::fma(double{vx}, double{dt}, double{x})));
}

struct FadeCase {
  float alpha, rate, dt, expected;
  bool removed;
};

TEST_F(EffectsClassesSpriteTest, FadeEndsBelowTheFloorAndHoldsAtTheCeiling) {
  const FadeCase cases[] = {
      {100.0f, 10.0f, 1.0f, 90.0f, false},
      {5.0f, 10.0f, 1.0f, 0.0f, true},      // below the floor: clamped and ended
      {10.0f, 10.0f, 1.0f, 0.0f, false},    // exactly the floor: lives on
      {250.0f, -10.0f, 1.0f, 255.0f, false},  // overshoot: held at the ceiling
      {0.0f, 5.0f, 0.0f, 0.0f, false},      // a zero step changes nothing
  };
  for (const auto& c : cases) {
    PlantU32(kInstance, 0);
    Plant(0x58, c.alpha), Plant(0x5C, c.rate);
    PlantFloat(kStep, c.dt);
    classes::kFadeSpriteEffect(kInstance);
    EXPECT_EQ(Read(0x58), c.expected) << c.alpha;
    EXPECT_EQ(Removed(), c.removed) << c.alpha;
  }
}

struct ShrinkCase {
  float width, height, rate, dt, width_after, height_after;
  bool removed;
};

TEST_F(EffectsClassesSpriteTest, ShrinkEndsAtOrBelowTheFloorWithoutClamping) {
  const ShrinkCase cases[] = {
      {10.0f, 10.0f, 5.0f, 1.0f, 5.0f, 5.0f, false},
      {5.0f, 10.0f, 5.0f, 1.0f, 0.0f, 5.0f, true},    // width exactly at the floor
      {10.0f, 3.0f, 5.0f, 1.0f, 5.0f, -2.0f, true},   // not clamped
      {0.0f, 4.0f, 5.0f, 0.0f, 0.0f, 4.0f, true},     // zero step still tests the floor
  };
  for (const auto& c : cases) {
    PlantU32(kInstance, 0);
    Plant(0x60, c.width), Plant(0x64, c.height), Plant(0x68, c.rate);
    PlantFloat(kStep, c.dt);
    classes::kShrinkSpriteEffect(kInstance);
    EXPECT_EQ(Read(0x60), c.width_after);
    EXPECT_EQ(Read(0x64), c.height_after);
    EXPECT_EQ(Removed(), c.removed) << c.width << " " << c.height;
  }
}

TEST_F(EffectsClassesSpriteTest, FadeInHoldOutGoesThroughItsThreeStates) {
  PlantFloat(kStep, 1.0f);
  PlantFloat(kClock, 40.0f);
  Plant(0x58, 240.0f), Plant(0x5C, 10.0f);
  PlantU32(kInstance + 0x90, 0);
  Plant(0x94, 5.0f);  // hold time
  classes::kFadeInHoldOutSprite(kInstance);
  EXPECT_EQ(Read(0x58), 250.0f);
  EXPECT_EQ(ReadU32(kInstance + 0x90), 0u);
  classes::kFadeInHoldOutSprite(kInstance);  // 260 reaches the ceiling
  EXPECT_EQ(Read(0x58), 255.0f);
  EXPECT_EQ(ReadU32(kInstance + 0x90), 1u);
  EXPECT_EQ(Read(0x98), 40.0f);
  PlantFloat(kClock, 44.5f);
  classes::kFadeInHoldOutSprite(kInstance);
  EXPECT_EQ(ReadU32(kInstance + 0x90), 1u);
  EXPECT_EQ(Read(0x58), 255.0f);
  PlantFloat(kClock, 45.0f);  // held exactly the hold time
  classes::kFadeInHoldOutSprite(kInstance);
  EXPECT_EQ(ReadU32(kInstance + 0x90), 2u);
  EXPECT_EQ(Read(0x58), 255.0f);
  Plant(0x58, 10.0f);
  classes::kFadeInHoldOutSprite(kInstance);  // exactly the floor ends it
  EXPECT_EQ(Read(0x58), 0.0f);
  EXPECT_TRUE(Removed());
}

TEST_F(EffectsClassesSpriteTest, FadeInHoldOutFadesOutInEveryStateAboveOne) {
  PlantFloat(kStep, 1.0f);
  PlantU32(kInstance + 0x90, 7);
  Plant(0x58, 300.0f), Plant(0x5C, 10.0f);
  classes::kFadeInHoldOutSprite(kInstance);
  EXPECT_EQ(Read(0x58), 290.0f);  // no ceiling clamp while fading out
  EXPECT_FALSE(Removed());
}

TEST_F(EffectsClassesSpriteTest, DrawHandsTheSpriteToTheRendererAndEndsAFinishedOne) {
  PlantU32(kInstance, 0x10);
  PlantU32(kInstance + 0x0C, 0x82D10000);
  PlantU32(kInstance + 0x28, static_cast<uint32_t>(-5));
  Plant(0x58, 128.0f), Plant(0x60, 3.0f), Plant(0x64, 4.0f);
  classes::kDrawSpriteEffect(kInstance);
  ASSERT_EQ(draws_.size(), 1u);
  EXPECT_EQ(alphas_, std::vector<double>{128.0});
  EXPECT_EQ(draws_[0].centre, kInstance + 0x38);
  EXPECT_EQ(draws_[0].material, 0x82D10000u);
  EXPECT_EQ(draws_[0].width, 3.0f);
  EXPECT_EQ(draws_[0].height, 4.0f);
  EXPECT_EQ(draws_[0].view, 0x82D00000u);
  EXPECT_EQ(draws_[0].time, static_cast<uint32_t>(-5));
  EXPECT_EQ(ReadU32(kInstance), 0x10u);
  finished_ = {1};
  classes::kDrawSpriteEffect(kInstance);
  EXPECT_EQ(ReadU32(kInstance), 0x11u);
}

TEST_F(EffectsClassesSpriteTest, DrawSpriteRecordsWalksTheStrideAndMarksFinishedOnes) {
  for (uint32_t i = 0; i < 3; ++i) {
    const uint32_t r = kRecords + 0x40 * i;
    PlantFloat(r, 1.0f * i);
    PlantFloat(r + 0x10, 10.0f + i);
    PlantFloat(r + 0x14, 2.0f + i);
    PlantFloat(r + 0x18, 3.0f + i);
    PlantU32(r + 0x1C, 100 + i);
    PlantU32(r + 0x20, i == 2 ? 1 : 0);  // already finished: drawn all the same
  }
  finished_ = {0, 1, 0};
  classes::kDrawSpriteRecords(3, kRecords, 0x40, 0x82D20000);
  ASSERT_EQ(draws_.size(), 3u);
  EXPECT_EQ(alphas_, (std::vector<double>{10.0, 11.0, 12.0}));
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(draws_[i].centre, kRecords + 0x40 * i);
    EXPECT_EQ(draws_[i].material, 0x82D20000u);
    EXPECT_EQ(draws_[i].width, 2.0f + i);
    EXPECT_EQ(draws_[i].height, 3.0f + i);
    EXPECT_EQ(draws_[i].view, 0x82D00000u);
    EXPECT_EQ(draws_[i].time, 100 + i);
  }
  EXPECT_EQ(ReadU32(kRecords + 0x20), 0u);
  EXPECT_EQ(ReadU32(kRecords + 0x60), 1u);
  EXPECT_EQ(ReadU32(kRecords + 0xA0), 1u);
}

TEST_F(EffectsClassesSpriteTest, DrawSpriteRecordsDrawsNothingForZeroAndStopsAtTheAddressSpaceTop) {
  classes::kDrawSpriteRecords(0, kRecords, 0x40, 1);
  EXPECT_TRUE(draws_.empty());
  // The second record would lie past 0xFFFFFFFF (wrapping to low memory): only the first is
  // drawn.
  classes::kDrawSpriteRecords(2, kRecords, 0x7E000000, 1);
  ASSERT_EQ(draws_.size(), 1u);
  EXPECT_EQ(draws_[0].centre, kRecords);
  // A stride of 0 draws the one record count times.
  draws_.clear();
  classes::kDrawSpriteRecords(3, kRecords, 0, 1);
  ASSERT_EQ(draws_.size(), 3u);
  EXPECT_EQ(draws_[2].centre, kRecords);
}

TEST_F(EffectsClassesSpriteTest, DrawSpriteRecordsStopsAtARecordOutsideCommittedMemory) {
  // A committed run of its own, 0x5A000000 .. 0x5A010000, with nothing committed around it.
  Commit(0x5A000000, 0x10000);
  const struct {
    uint32_t first, stride, count, draws;
  } cases[] = {
      {0, 0x24, 4, 0},                        // address 0 holds nothing
      {0x10000000, 0x100000, 0xFFFFFFFF, 0},  // not committed
      {0x5A00FFF0, 0x24, 3, 0},               // the first record runs past the run's end
      {0x5A010000 - 2 * 0x24, 0x24, 5, 2},    // the third would lie past it
      {0x5A000000, 0x8000, 0xFFFFFFFF, 2},    // the third lies past it
      {0x59FFFFF0, 0x24, 2, 0},               // starts below the run
      // Overlapping records: no more than the run holds laid end to end, (0x10000 - 0x24) /
      // 0x24 + 1 = 1820, however large the count.
      {0x5A000000, 0, 0xFFFFFFFF, 1820},
      {0x5A000000, 4, 0xFFFFFFFF, 1820},
      {0x5A000000, 0, 5, 5},
  };
  for (const auto& c : cases) {
    draws_.clear();
    classes::kDrawSpriteRecords(c.count, c.first, c.stride, 1);
    EXPECT_EQ(draws_.size(), c.draws) << std::hex << c.first << " " << c.stride;
  }
}

TEST_F(EffectsClassesSpriteTest, SetupAcceptsAndTheEmptyStepsChangeNothing) {
  for (uint32_t o = 0; o < 0xD0; o += 4) PlantU32(kInstance + o, 0xA5A50000 + o);
  EXPECT_EQ(classes::kAcceptSpriteSetup(1, kInstance, kInstance + 0x38, kInstance + 0x48, 0, 0,
                                        0, 0, 0, 0, 1.0f, 2.0f, 3.0f, 4.0f, 0, 0),
            1u);
  classes::kNoOpEffectStepA();
  classes::kNoOpEffectStepB();
  for (uint32_t o = 0; o < 0xD0; o += 4) EXPECT_EQ(ReadU32(kInstance + o), 0xA5A50000 + o);
  EXPECT_TRUE(draws_.empty());
}

}  // namespace
