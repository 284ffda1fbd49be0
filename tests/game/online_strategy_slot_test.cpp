// The strategy slot: pointing at its embedded default until destroyed.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/members/strategy_slot.h"

namespace {

namespace core = tavo::online::core_runtime;

constexpr uint32_t kRecord = 0x82600000;

class StrategySlotTest : public OnlineTest {};

TEST_F(StrategySlotTest, AStrategySlotPointsAtItsEmbeddedDefaultUntilDestroyed) {
  PlantU32(kRecord, 0x12345678);
  PlantU32(kRecord + 4, 0);
  EXPECT_EQ(core::StrategySlotInit(kRecord, 0x82700010), kRecord);
  EXPECT_EQ(ReadU32(kRecord), kRecord + 4);
  EXPECT_EQ(ReadU32(kRecord + 4), 0x82700010u);
  core::StrategySlotDestroy(kRecord, 0x82700020);
  EXPECT_EQ(ReadU32(kRecord), 0u);
  EXPECT_EQ(ReadU32(kRecord + 4), 0x82700020u);
  // Destroying again (pointer already 0) only resets the table.
  core::StrategySlotDestroy(kRecord, 0x82700030);
  EXPECT_EQ(ReadU32(kRecord), 0u);
  EXPECT_EQ(ReadU32(kRecord + 4), 0x82700030u);
}

}  // namespace
