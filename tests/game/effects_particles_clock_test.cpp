// The effect clock: readings scale the engine's time counter; while the scene frame driver draws
// each reading latches the counter, and the first reading after it replays the latch once
// without moving the tick words.
#include <cstdint>

#include <gtest/gtest.h>

#include "effects/particles/particles_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace fx = effects::particles;

constexpr uint32_t kScale = 0x82005DA0;
constexpr uint32_t kCounter = 0x82C0628C;
constexpr uint32_t kDriver = 0x82B3CB84;
constexpr uint32_t kLatched = 0x8288B3D4;
constexpr uint32_t kLatchSet = 0x8288B428;
constexpr uint32_t kTicks = 0x82C1D540;
constexpr uint32_t kTicksPrevious = 0x82C191A8;

class EffectsParticlesClockTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(kScale, 0.25f);
  }
};

TEST_F(EffectsParticlesClockTest, AnUnlatchedReadingScalesTheCounterAndMovesTheTickWords) {
  PlantU32(kTicks, 7);
  PlantU32(kTicksPrevious, 3);
  PlantU32(kCounter, 40);
  EXPECT_EQ(fx::kComputeEffectTime(), 10.0f);
  EXPECT_EQ(ReadU32(kTicks), 40u);
  EXPECT_EQ(ReadU32(kTicksPrevious), 7u);
  EXPECT_EQ(ReadU32(kLatchSet), 0u);
  PlantU32(kCounter, 44);
  EXPECT_EQ(fx::kComputeEffectTime(), 11.0f);
  EXPECT_EQ(ReadU32(kTicks), 44u);
  EXPECT_EQ(ReadU32(kTicksPrevious), 40u);
}

TEST_F(EffectsParticlesClockTest, TheFirstReadingAfterTheDriverRepeatsItsLastReadingOnce) {
  PlantU32(kDriver, 1);
  PlantU32(kCounter, 8);
  EXPECT_EQ(fx::kComputeEffectTime(), 2.0f);
  PlantU32(kCounter, 12);
  EXPECT_EQ(fx::kComputeEffectTime(), 3.0f);
  EXPECT_EQ(ReadU32(kLatchSet), 1u);
  EXPECT_EQ(ReadFloat(kLatched), 12.0f);
  EXPECT_EQ(ReadU32(kTicks), 12u);
  EXPECT_EQ(ReadU32(kTicksPrevious), 8u);

  // The driver has stopped and the counter moved: the latched 12 comes back, the ticks stay.
  PlantU32(kDriver, 0);
  PlantU32(kCounter, 20);
  EXPECT_EQ(fx::kComputeEffectTime(), 3.0f);
  EXPECT_EQ(ReadU32(kLatchSet), 0u);
  EXPECT_EQ(ReadU32(kTicks), 12u);
  EXPECT_EQ(ReadU32(kTicksPrevious), 8u);

  // Only once: the next reading is the counter again.
  EXPECT_EQ(fx::kComputeEffectTime(), 5.0f);
  EXPECT_EQ(ReadU32(kTicks), 20u);
  EXPECT_EQ(ReadU32(kTicksPrevious), 12u);
}

TEST_F(EffectsParticlesClockTest, OnlyADriverWordOfExactlyOneLatches) {
  PlantU32(kDriver, 2);
  PlantU32(kCounter, 16);
  EXPECT_EQ(fx::kComputeEffectTime(), 4.0f);
  EXPECT_EQ(ReadU32(kLatchSet), 0u);
  // A latch flag other than 1 is not replayed either.
  PlantU32(kDriver, 0);
  PlantU32(kLatchSet, 2);
  PlantFloat(kLatched, 100.0f);
  EXPECT_EQ(fx::kComputeEffectTime(), 4.0f);
  EXPECT_EQ(ReadU32(kLatchSet), 2u);
}

TEST_F(EffectsParticlesClockTest, ALargeCounterIsRoundedToSingleBeforeTheScale) {
  PlantFloat(kScale, 1.0f);
  PlantU32(kCounter, 0xFFFFFFFFu);
  EXPECT_EQ(fx::kComputeEffectTime(), 4294967296.0f);
  PlantU32(kCounter, 16777217u);  // 2^24 + 1 rounds to 2^24
  EXPECT_EQ(fx::kComputeEffectTime(), 16777216.0f);
}

TEST_F(EffectsParticlesClockTest, TheEffectsClockNameIsTheSameEntry) {
  static_assert(fx::kGetEffectsClock.kAddress == fx::kComputeEffectTime.kAddress);
  static_assert(fx::kGetEffectsClock.kAddress == 0x8218A100);
  PlantU32(kCounter, 4);
  EXPECT_EQ(fx::kGetEffectsClock(), 1.0f);
  EXPECT_EQ(ReadU32(kTicks), 4u);
}

}  // namespace
}  // namespace tavo::test
