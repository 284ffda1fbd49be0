// A rate meter's restart: everything cleared but the serial and, unless one is given, the window.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/statistics/rate_meter.h"

namespace {

namespace core = tavo::online::core_runtime;

constexpr uint32_t kObject = 0x82600000;

class RateMeterRestartTest : public OnlineTest {};

TEST_F(RateMeterRestartTest, RestartingAMeterKeepsItsWindowUnlessOneIsGiven) {
  for (uint32_t i = 0; i < 112; ++i)
    PlantU8(kObject + i, 0x11);
  PlantU64(kObject + 96, 1000);
  core::RateMeterRestart(kObject, 5000, 0);
  for (uint32_t i = 0; i < 10; ++i)
    EXPECT_EQ(ReadU32(kObject + 20 + 4 * i), 0u);
  EXPECT_EQ(ReadU32(kObject + 60), 0xFFFFFFFFu);  // window min
  EXPECT_EQ(ReadU32(kObject + 64), 0u);
  EXPECT_EQ(ReadU32(kObject + 68), 0u);
  EXPECT_EQ(ReadU32(kObject + 72), 0u);
  EXPECT_EQ(ReadU64(kObject + 80), 0u);
  EXPECT_EQ(ReadU64(kObject + 88), 5000u);
  EXPECT_EQ(ReadU64(kObject + 96), 1000u);
  EXPECT_EQ(ReadU32(kObject + 8), 0x11111111u);  // the serial is not the restart's
  core::RateMeterRestart(kObject, 6000, 2000);
  EXPECT_EQ(ReadU64(kObject + 96), 2000u);
}

}  // namespace
