// The overlay pass of a view slot: its call order with every optional step on, the letterbox
// bars only while the rate is non-zero, the front-end pages and the full-screen tint by their
// flags (the tint only for slot 4), and activation failures that do not stop the pass.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "game/engine_game_views_fixture.h"

namespace {

using namespace tavo::engine::game::test;
namespace game = tavo::engine::game;
using Order = std::vector<uint32_t>;

// Plants the guest words and flags that steer a view slot's overlay pass, runs kDrawOverlayView
// for one slot, then reads back which callees were recorded, in what order and with which
// registers. SetUp leaves the letterbox rate and the tint flag at zero, so a test turns on just
// the optional steps it needs. One test runs the real letterbox step before the pass, to check the
// two together.
class EngineViewsOverlayTest : public EngineViewsFixture {
 protected:
  void SetUp() override {
    EngineViewsFixture::SetUp();
    PlantU32(kLetterboxRateWord, 0);
    PlantLetterbox(0, 100);
    PlantU8(kTintFlag, 0);
  }
  // Writes the rectangle as four consecutive words. Only the second and fourth vary, because those
  // are the values the bars step receives; a negative y is stored as its two's complement word.
  void PlantLetterbox(int32_t y, int32_t height) {
    PlantU32(kLetterboxRect, 0);
    PlantU32(kLetterboxRect + 4, static_cast<uint32_t>(y));
    PlantU32(kLetterboxRect + 8, 100);
    PlantU32(kLetterboxRect + 12, static_cast<uint32_t>(height));
  }
};

TEST_F(EngineViewsOverlayTest, FullScreenSlotWithEveryStep) {
  PlantU32(kLetterboxRateWord, 1);
  PlantLetterbox(12, 76);
  PlantU32(kFrontEndScreen, 1);
  PlantU8(kTintFlag, 1);
  game::kDrawOverlayView(4);
  EXPECT_EQ(CallOrder(),
            (Order{kResetLists, kCulling, kActivate, kOverlayTree, kLetterboxBars, kScreenPassA,
                   kScreenPassB, kFrontEndPages, kPauseMenuStep, kMenuStep, kTint, kFlush,
                   kDeactivate, kStatistics}));
  // A view record sits at its array's base plus slot times record size. The two literals pin this
  // for slot 4, so a wrong base or record size stops the test before any argument is compared.
  const uint32_t overlay = kOverlayViews + 4 * kViewRecordBytes;
  const uint32_t scene = kSceneViews + 4 * kViewRecordBytes;
  ASSERT_EQ(overlay, 0x82C06724u);
  ASSERT_EQ(scene, 0x82C064D4u);
  EXPECT_EQ(CallsOf(kCulling).at(0).R(3), overlay);
  EXPECT_EQ(CallsOf(kCulling).at(0).F(1), 5000.0f);
  const Call activate = CallsOf(kActivate).at(0);
  // Only the low 16 bits of the group and view numbers are compared; the upper half of each
  // register is left open. The view number is 0x40 plus the slot, so slot 4 gives 0x44.
  EXPECT_EQ(activate.R(3) & 0xFFFF, kGroup);
  EXPECT_EQ(activate.R(4) & 0xFFFF, 0x44u);
  EXPECT_EQ(activate.R(5), overlay);
  EXPECT_EQ(CallsOf(kOverlayTree).at(0).R(3), overlay);
  EXPECT_EQ(CallsOf(kOverlayTree).at(0).R(4), 0x00001234u);
  const Call bars = CallsOf(kLetterboxBars).at(0);
  EXPECT_EQ(bars.R(3), overlay);
  // y and height come straight from the planted rectangle, 12 and 76.
  EXPECT_EQ(bars.R(4), 12u);
  EXPECT_EQ(bars.R(5), 76u);
  EXPECT_EQ(CallsOf(kScreenPassA).at(0).R(3), overlay);
  EXPECT_EQ(CallsOf(kScreenPassB).at(0).R(3), overlay);
  // The pages and the tint are handed the scene record of the same slot, unlike the other view
  // arguments checked here, which are the overlay record.
  EXPECT_EQ(CallsOf(kFrontEndPages).at(0).R(3), scene);
  EXPECT_EQ(CallsOf(kTint).at(0).R(3), scene);
  const Call deactivate = CallsOf(kDeactivate).at(0);
  EXPECT_EQ(deactivate.R(3) & 0xFFFF, kGroup);
  EXPECT_EQ(deactivate.R(4) & 0xFFFF, 0x44u);
  EXPECT_EQ(CallsOf(kStatistics).at(0).R(3), overlay);
}

TEST_F(EngineViewsOverlayTest, OptionalStepsByTheirFlags) {
  struct Case {
    uint32_t slot;
    int32_t rate;
    uint32_t front_end;
    uint8_t tint;
    bool bars, pages, tinted;
  };
  const Case cases[] = {
      {4, 0, 0, 0, false, false, false},
      {4, 0, 0, 1, false, false, true},
      {4, -1, 0, 0, true, false, false},  // moving out still draws bars
      {4, 0, 1, 0, false, true, false},
      {3, 1, 1, 1, true, true, false},  // no tint for a slot other than 4
      {0, 0, 0, 1, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.slot << " " << c.rate << " " << c.front_end << " "
                                    << int{c.tint});
    // The recorded calls pile up across cases, so without this the size checks and at(0) would see
    // the calls of earlier rows.
    ClearCalls();
    // A rate of -1 is planted as 0xFFFFFFFF, so the row that expects bars for it fails if the pass
    // tests for a positive rate instead of a non-zero one.
    PlantU32(kLetterboxRateWord, static_cast<uint32_t>(c.rate));
    PlantU32(kFrontEndScreen, c.front_end);
    PlantU8(kTintFlag, c.tint);
    game::kDrawOverlayView(c.slot);
    EXPECT_EQ(CallsOf(kLetterboxBars).size(), c.bars ? 1u : 0u);
    EXPECT_EQ(CallsOf(kFrontEndPages).size(), c.pages ? 1u : 0u);
    EXPECT_EQ(CallsOf(kTint).size(), c.tinted ? 1u : 0u);
    // Exactly one statistics call and one menu step in each row show that no flag combination cuts
    // the pass short.
    EXPECT_EQ(CallsOf(kStatistics).size(), 1u);
    EXPECT_EQ(CallsOf(kMenuStep).size(), 1u);
    EXPECT_EQ(CallsOf(kActivate).at(0).R(4) & 0xFFFF, 0x40u + c.slot);
  }
}

// The rate stays 0 from SetUp, so a rectangle of height 60 alone must not bring up the bars.
TEST_F(EngineViewsOverlayTest, LetterboxLevelWithoutRateDrawsNoBars) {
  PlantLetterbox(20, 60);
  game::kDrawOverlayView(4);
  EXPECT_TRUE(CallsOf(kLetterboxBars).empty());
}

TEST_F(EngineViewsOverlayTest, TheStepThatEndsTheLetterboxLeavesNoBarsThatFrame) {
  // The letterbox's own step this time, with the views' rectangle setter recorded.
  InstallRegisteredFunctions();
  RecordCallees(/*with_letterbox=*/false);
  RecordCalls(kViewSizeAndPosition);
  // Moving out at level 99 with 33 ms: 99 + 3.3 stops at 100 and the rate becomes 0.
  PlantU32(kLetterboxRateWord, 0xFFFFFFFFu);
  PlantLetterbox(0, 99);
  // The level is moving up towards 100, so a floor of 40 plays no part in this step.
  PlantU32(kLetterboxFloorWord, 40);
  game::kLetterboxStep();
  // These must hold first: if the step had not ended the letterbox, the check for missing bars
  // below would be testing another situation.
  ASSERT_EQ(ReadU32(kLetterboxRateWord), 0u);
  ASSERT_EQ(ReadU32(kLetterboxRect + 12), 100u);
  game::kDrawOverlayView(4);
  EXPECT_TRUE(CallsOf(kLetterboxBars).empty());
  EXPECT_EQ(CallsOf(kStatistics).size(), 1u);
}

// A zero result from either call counts as failure and is reported by a clear and raise pair, code
// 0x2A for activation and 0x2B for deactivation. The drawing steps, the flush and the statistics
// still run in their usual places.
TEST_F(EngineViewsOverlayTest, FailuresAreReportedAndThePassGoesOn) {
  activation_result = 0;
  deactivation_result = 0;
  game::kDrawOverlayView(4);
  EXPECT_EQ(CallOrder(),
            (Order{kResetLists, kCulling, kActivate, kClearErrorAt, kRaiseErrorAt, kOverlayTree,
                   kScreenPassA, kScreenPassB, kPauseMenuStep, kMenuStep, kFlush, kDeactivate,
                   kClearErrorAt, kRaiseErrorAt, kStatistics}));
  EXPECT_EQ(ReportedCodes(), (std::vector<uint32_t>{0x2A, 0x2B}));
}

// Activation succeeds here but hands back a zero output, which is not an error: the tree is drawn
// and no code is reported.
TEST_F(EngineViewsOverlayTest, ActivationWithoutOutputStillDraws) {
  activation_output = 0;
  game::kDrawOverlayView(4);
  EXPECT_EQ(CallsOf(kOverlayTree).size(), 1u);
  EXPECT_TRUE(ReportedCodes().empty());
}

// Slots run from 0 to 4, so 5 is the first one outside. The pass returns before even the list
// reset.
TEST_F(EngineViewsOverlayTest, SlotOutsideTheFiveDrawsNothing) {
  game::kDrawOverlayView(5);
  EXPECT_TRUE(CallOrder().empty());
}

}  // namespace
