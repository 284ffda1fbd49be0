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

}  // namespace
