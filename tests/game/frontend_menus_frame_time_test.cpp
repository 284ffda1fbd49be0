// The engine's frame time through its entry: the renderer's ticks per frame (an unsigned count at
// 0x82B7D010 + 8) over the performance counter's rate (GetTickRateForKind(1), 0x822898F8), stored
// as a float at 0x82C062DC (the engine state block's +0xBC); a second set-up keeps the later
// value; a rate of 0 leaves it.
#include <bit>
#include <cstdint>

#include <gtest/gtest.h>

#include "frontend/menus/menus_api.h"
#include "support/guest_test.h"

namespace {

namespace menus = tavo::frontend::menus;

constexpr uint32_t kTicksPerFrame = 0x82B7D010 + 8;
constexpr uint32_t kFrameTime = 0x82C062DC;
constexpr uint32_t kGetTickRateForKind = 0x822898F8;

class FrameTimeTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    RegisterDouble<uint32_t(uint32_t)>(kGetTickRateForKind, [this](uint32_t kind) {
      kinds_.push_back(kind);
      return rate_;
    });
  }
  uint32_t rate_ = 50000000;
  std::vector<uint32_t> kinds_;
};

TEST_F(FrameTimeTest, TheFrameTimeIsTheIntervalOverTheRateAndTheLaterSetUpHolds) {
  PlantU32(kTicksPerFrame, 833333);
  menus::kSetFrameTime();
  EXPECT_EQ(ReadFloat(kFrameTime), 833333.0f / 50000000.0f);
  PlantU32(kTicksPerFrame, 0x80000000);  // an unsigned count: not a negative time
  rate_ = 0x40000000;
  menus::kSetFrameTime();
  EXPECT_EQ(ReadFloat(kFrameTime), 2.0f);
  EXPECT_EQ(kinds_, (std::vector<uint32_t>{1, 1}));
  rate_ = 0;
  menus::kSetFrameTime();
  EXPECT_EQ(ReadFloat(kFrameTime), 2.0f);
}

// The frame time the set-up stores is what the smoothing scales its bounds by, with the default
// factors: a 60 Hz frame interval (833,333 ticks at 50 MHz, 16.67 ms) keeps a 16 ms frame as it
// is and clamps each sample to between 8 ms (8.33 truncated) and 33 ms (33.3 truncated).
TEST_F(FrameTimeTest, TheSmoothingBoundsFollowTheFrameTimeTheSetUpStores) {
  constexpr uint32_t kLastFrameMs = 0x82C06290;
  constexpr uint32_t kRing = 0x82BF7420, kRingIndex = 0x8287617C, kRingSamples = 0x82876178;
  PlantU32(kTicksPerFrame, 833333);
  menus::kSetFrameTime();
  const struct {
    int32_t frame_ms;
    float sample;
  } cases[] = {{16, 16.0f}, {9, 9.0f}, {8, 8.0f}, {2, 8.0f}, {-3, 8.0f},
               {33, 33.0f}, {34, 33.0f}, {1000, 33.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame_ms);
    for (uint32_t i = 0; i < 5; ++i) PlantFloat(kRing + 4 * i, 16.0f);
    PlantU32(kRingSamples, 5);
    PlantU32(kRingIndex, 0);
    PlantU32(kLastFrameMs, static_cast<uint32_t>(c.frame_ms));
    const uint32_t smoothed = menus::kUpdateFrameTime();
    EXPECT_EQ(ReadFloat(kRing), c.sample);
    // 0.2 x (the sample + 4 x 16), truncated
    EXPECT_EQ(smoothed, static_cast<uint32_t>(0.2f * (c.sample + 64.0f)));
  }
}

}  // namespace
