// ClockInit on the stopwatch service itself with a forged marker of its stopwatch, a marked slot
// of another kind, and a full table: it never takes a slot it did not make, never uses up the
// slots, and a tick on a clock without a stopwatch adds no time.
#include <cstdint>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine_game_stopwatch_fixture.h"
#include "frontend/menus/menus_api.h"

namespace tavo::test {
namespace {

namespace menus = frontend::menus;

constexpr uint32_t kClockStopwatchField = 0x82C06288;
constexpr uint32_t kGameTimeField = 0x82C0628C;
constexpr uint32_t kFrameMsField = 0x82C06290;
constexpr uint32_t kFrameScaleField = 0x82C062DC;
constexpr uint32_t kMarker = 0x82CDFEE4;
constexpr uint32_t kKindZeroRate = 0x82C89B40;

class EngineClockServiceReviewTest : public EngineStopwatchFixture {
 protected:
  void SetUp() override {
    EngineStopwatchFixture::SetUp();
    PlantFloat(kFrameScaleField, 16.0f);
  }
};

TEST_F(EngineClockServiceReviewTest, AForgedMarkerMakesANewStopwatch) {
  const uint32_t markers[] = {17, 0x11, 0x80000000, 0xFFFFFFFF, 0x10001};
  for (uint32_t marker : markers) {
    game::kShutdownTimers();
    PlantU32(kMarker, marker);
    menus::kClockInit();
    EXPECT_EQ(ReadU16(kClockStopwatchField), 0u) << marker;
    EXPECT_EQ(ReadU32(kMarker), 1u) << marker;
    EXPECT_EQ(ReadU16(kUsedCount), 1u) << marker;
  }
}

TEST_F(EngineClockServiceReviewTest, AMarkerOneSlotPastTheTableIsNotReadAsASlot) {
  // The words after the table look like a running kind-1 slot: a marker naming slot 16 must
  // still make a stopwatch of the table.
  game::kInitTimers();
  PlantU32(kKindZeroRate, 0x00010002);
  PlantU32(kMarker, 17);
  menus::kClockInit();
  EXPECT_EQ(ReadU16(kClockStopwatchField), 0u);
  EXPECT_EQ(ReadU32(kMarker), 1u);
  EXPECT_EQ(ReadU32(kKindZeroRate), 0x00010002u);
}

TEST_F(EngineClockServiceReviewTest, AMarkedSlotOfAnotherKindIsNotTaken) {
  game::kInitTimers();
  PlantU32(kKindZeroRate, 1000);
  ASSERT_EQ(game::kCreateTimer(0), 0u);
  PlantU32(kMarker, 1);  // names slot 0, which holds a stopwatch without a source
  menus::kClockInit();
  EXPECT_EQ(ReadU16(kClockStopwatchField), 1u);
  EXPECT_EQ(ReadU32(kMarker), 2u);
  EXPECT_EQ(ReadU16(kUsedCount), 2u);
}

TEST_F(EngineClockServiceReviewTest, AMarkerBeyondSixteenBitsDoesNotNameAnotherOwnersSlot) {
  game::kInitTimers();
  ASSERT_EQ(game::kCreateTimer(1), 0u);  // another owner's stopwatch in slot 0
  PlantU32(kMarker, 0x10001);            // slot 0x10000, which cut to 16 bits would be slot 0
  menus::kClockInit();
  EXPECT_EQ(ReadU16(kClockStopwatchField), 1u);
  EXPECT_EQ(ReadU32(kMarker), 2u);
}

TEST_F(EngineClockServiceReviewTest, AFullTableLeavesTheClockWithoutTimeUntilASlotFrees) {
  game::kInitTimers();
  for (uint32_t id = 0; id < 16; ++id) ASSERT_EQ(game::kCreateTimer(1), id);
  menus::kClockInit();
  EXPECT_EQ(ReadU16(kClockStopwatchField), game::kTimerServiceFailed);
  EXPECT_EQ(ReadU32(kMarker), 0u);
  PlantU32(kGameTimeField, 40);
  step = 1'000'000;
  game::kFrameClockTick();
  EXPECT_EQ(ReadU32(kFrameMsField), 0u);
  EXPECT_EQ(ReadU32(kGameTimeField), 40u);
  // The next boot takes the slot another owner has freed since.
  ASSERT_EQ(game::kDestroyTimer(9), 0u);
  menus::kClockInit();
  EXPECT_EQ(ReadU16(kClockStopwatchField), 9u);
  EXPECT_EQ(ReadU32(kMarker), 10u);
  EXPECT_EQ(ReadU16(kUsedCount), 16u);
}

}  // namespace
}  // namespace tavo::test
