// The frame step against recording doubles at every callee: the order of its steps, the early
// returns in mode 2, the skipped present in mode 8, the present failure, the views drawn by count
// or by the view-order table, and the input poll in place of a frame-end routine that is not there.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/calls.h>

#include "engine/game/game_api.h"
#include "engine_game_boot_fixture.h"

namespace {

namespace game = tavo::engine::game;

// These guest addresses serve twice: doubles are registered at them, and the recorded call order
// is compared as a list of them.
constexpr uint32_t kGetMainViewGroup = 0x828067F8;
constexpr uint32_t kGameStateUpdate = 0x8210FA88;
constexpr uint32_t kDrawView = 0x8210DF38;
constexpr uint32_t kFrameEnd = 0x82100018;
constexpr uint32_t kScriptRequests = 0x82246F60;
constexpr uint32_t kRenderHook = 0x821BD150;
constexpr uint32_t kPresent = 0x821BDE98;
constexpr uint32_t kClockTick = 0x8210D5B8;
constexpr uint32_t kSceneFrameReset = 0x822E2740;
constexpr uint32_t kFrameRenderState = 0x821BD518;
constexpr uint32_t kPrepareA = 0x821C71A0;
constexpr uint32_t kPrepareB = 0x821C89F8;
constexpr uint32_t kBeginFrame = 0x821C3330;
constexpr uint32_t kSlotCamera = 0x8211DAA8;
constexpr uint32_t kResetTransformStack = 0x822F67C0;
constexpr uint32_t kSceneTreePass = 0x822F6930;
constexpr uint32_t kViewFinish = 0x821C8400;
constexpr uint32_t kOverlayView = 0x8211D578;
constexpr uint32_t kControllerPause = 0x82111248;
constexpr uint32_t kAnimationWordsA = 0x82118780;
constexpr uint32_t kAnimationWordsB = 0x82114940;
constexpr uint32_t kFrontEndStepB = 0x82114530;
constexpr uint32_t kConsumeFrontEnd = 0x820FB100;
constexpr uint32_t kUpdateFrontEnd = 0x82107910;
constexpr uint32_t kConsumePlatform = 0x820FB0E0;
constexpr uint32_t kRespondPlatform = 0x82107AC0;
constexpr uint32_t kResetPlatform = 0x82113DC0;
constexpr uint32_t kClearError = 0x82296400;
constexpr uint32_t kRaiseError = 0x82296510;
constexpr uint32_t kViewGroupState = 0x821BD550;
constexpr uint32_t kPollInput = 0x82297ED0;

// These three words hold the addresses of routines the step calls indirectly, so a test can change
// the target by planting another address.
constexpr uint32_t kStateUpdateWord = 0x82836CEC;
constexpr uint32_t kViewDrawWord = 0x82836CF0;
constexpr uint32_t kFrameEndWord = 0x82836CE8;
constexpr uint32_t kCurrentView = 0x82875A70;
constexpr uint32_t kOrderFlag = 0x82875A71;
constexpr uint32_t kOrderTable = 0x82C07EF8;

// Runs the real frame step with its callees replaced by recorders, then compares the order of
// calls, their argument registers and the bytes left in guest memory. SetUp plants a plain frame
// with one view, no order table and a successful present; each test changes just what it is about.
// Callbacks may alter guest memory during the step, which shows when the step reads a value.
class EngineBootFrameStepTest : public EngineBootFixture {
 protected:
  static constexpr uint32_t kViewCount = kBlock + 0xD4;
  static constexpr uint32_t kViewGroupField = kBlock + 0xE8;
  static constexpr uint32_t kGameTime = kBlock + 0x6C;
  static constexpr uint16_t kGroup = 0x0123;

  void SetUp() override {
    EngineBootFixture::SetUp();
    // With these plain recorders the two consume calls lead to no follow-up steps; a test that
    // wants those must register an answer of 1.
    RecordAll({kScriptRequests, kRenderHook, kClockTick, kSceneFrameReset, kFrameRenderState,
               kPrepareA, kPrepareB, kBeginFrame, kSlotCamera, kResetTransformStack,
               kSceneTreePass, kViewFinish, kOverlayView, kControllerPause, kAnimationWordsA,
               kAnimationWordsB, kFrontEndStepB, kUpdateFrontEnd, kRespondPlatform,
               kResetPlatform, kClearError, kRaiseError, kFrameEnd, kGameStateUpdate,
               kConsumeFrontEnd, kConsumePlatform, kPollInput});
    RecordCalls(kGetMainViewGroup, kGroup);
    // A present answering 1 counts as success. An answer of 0 takes the fatal error path.
    RecordCalls(kPresent, 1);
    // Each view drawn: its index in r3 and the current view byte as the callback saw it.
    RegisterRawDouble(kDrawView, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kDrawView, c);
      seen_views_.push_back(ReadU8(kCurrentView));
      // The hook runs after the view has been recorded, so a change it makes to the view count can
      // affect only the views that follow.
      if (on_view_) on_view_(c.r3.u32);
    });
    PlantU32(kStateUpdateWord, kGameStateUpdate);
    PlantU32(kViewDrawWord, kDrawView);
    PlantU32(kFrameEndWord, kFrameEnd);
    // Mode 9 is neither 2, which ends the step early, nor 8, which skips the present, so the whole
    // frame runs.
    PlantU8(kMode, 9);
    PlantU8(kViewCount, 1);
    PlantU8(kOrderFlag, 0);
    // 0x55 is neither a view index used here nor the closing 255, so a missing write to this byte
    // would be noticed.
    PlantU8(kCurrentView, 0x55);
    // This value comes back as the second argument of the raised error in the present failure
    // test.
    PlantU8(kEngineModuleByte, 6);
  }
  std::vector<uint32_t> ViewsDrawn() const {
    std::vector<uint32_t> out;
    for (const Call& call : CallsOf(kDrawView)) out.push_back(call.R(3));
    return out;
  }
  // The steps after the view loop, ending in the two consumed one-shot requests.
  static std::vector<uint32_t> AfterViews() {
    return {kSlotCamera,      kResetTransformStack, kSceneTreePass,  kViewFinish,
            kOverlayView,     kControllerPause,     kAnimationWordsA, kFrameEnd,
            kAnimationWordsB, kFrontEndStepB,       kConsumeFrontEnd, kConsumePlatform};
  }
  std::vector<uint8_t> seen_views_;
  std::function<void(uint32_t)> on_view_;
};

TEST_F(EngineBootFrameStepTest, RunsEveryStepInOrder) {
  // Two views are enough to show that the draw repeats while the steps around it run once.
  PlantU8(kViewCount, 2);
  game::kRunFrameStep();
  std::vector<uint32_t> expected = {
      kGetMainViewGroup, kGameStateUpdate, kScriptRequests,  kRenderHook, kPresent,
      kClockTick,        kSceneFrameReset, kFrameRenderState, kPrepareA,  kPrepareB,
      kBeginFrame,       kDrawView,        kDrawView};
  for (const uint32_t a : AfterViews()) expected.push_back(a);
  EXPECT_EQ(CallOrder(), expected);
  EXPECT_EQ(ReadU16(kViewGroupField), kGroup);
  EXPECT_EQ(CallsOf(kGameStateUpdate)[0].R(3), 0u);
  // The group answered by the first call is both stored in the block and handed to the present.
  EXPECT_EQ(CallsOf(kPresent)[0].R(3), kGroup);
  EXPECT_EQ(CallsOf(kPresent)[0].R(4), 254u);
  EXPECT_EQ(CallsOf(kFrameRenderState)[0].R(5), 3u);
  EXPECT_EQ(CallsOf(kSlotCamera)[0].R(3), 4u);
  EXPECT_EQ(CallsOf(kSceneTreePass)[0].R(3), 0x82C064D4u);
  // Only the low halfword is compared, so the check does not depend on what the upper register
  // bits hold.
  EXPECT_EQ(CallsOf(kViewFinish)[0].R(3) & 0xFFFF, 255u);
  EXPECT_EQ(CallsOf(kOverlayView)[0].R(3), 4u);
  EXPECT_EQ(ViewsDrawn(), (std::vector<uint32_t>{0, 1}));
  // While a view is drawn the current view byte equals its index; after the loop it is 255,
  // meaning no view.
  EXPECT_EQ(seen_views_, (std::vector<uint8_t>{0, 1}));
  EXPECT_EQ(ReadU8(kCurrentView), 255u);
}

TEST_F(EngineBootFrameStepTest, OneShotRequestsRunTheFrontEndSteps) {
  RecordCalls(kConsumeFrontEnd, 1);
  RecordCalls(kConsumePlatform, 1);
  game::kRunFrameStep();
  const std::vector<uint32_t> order = CallOrder();
  // A full frame records well over five calls, so stepping back five from the end stays inside the
  // list. Each follow-up must come straight after its own request, not after both.
  const std::vector<uint32_t> tail(order.end() - 5, order.end());
  EXPECT_EQ(tail, (std::vector<uint32_t>{kConsumeFrontEnd, kUpdateFrontEnd, kConsumePlatform,
                                         kRespondPlatform, kResetPlatform}));
}

TEST_F(EngineBootFrameStepTest, ModeTwoAtEntryStoresTheViewGroupOnly) {
  // With mode 2 already set, the step stores the group and returns before the game-state update.
  PlantU8(kMode, 2);
  game::kRunFrameStep();
  EXPECT_EQ(CallOrder(), (std::vector<uint32_t>{kGetMainViewGroup}));
  EXPECT_EQ(ReadU16(kViewGroupField), kGroup);
}

TEST_F(EngineBootFrameStepTest, ModeTwoSetByTheUpdateOrTheScriptRequestsEndsTheStep) {
  // Mode 2 set by the update still lets the script requests run. The mode is therefore tested
  // after both calls, and either setter gives the same three calls.
  for (const uint32_t setter : {kGameStateUpdate, kScriptRequests}) {
    SCOPED_TRACE(setter);
    ClearCalls();
    PlantU8(kMode, 9);
    RegisterRawDouble(setter, [this, setter](vdk::PPCContext& c, uint8_t*) {
      Record(setter, c);
      PlantU8(kMode, 2);
    });
    game::kRunFrameStep();
    EXPECT_EQ(CallOrder(),
              (std::vector<uint32_t>{kGetMainViewGroup, kGameStateUpdate, kScriptRequests}));
    // Puts the plain recorder back. Otherwise the first setter would set mode 2 again in the
    // second pass, and that pass would prove nothing about the script requests.
    RecordCalls(setter);
  }
}

TEST_F(EngineBootFrameStepTest, ModeEightSkipsThePresentOnly) {
  for (const bool during_update : {false, true}) {
    SCOPED_TRACE(during_update);
    ClearCalls();
    // The second pass enters in mode 9 and switches to 8 inside the update, so the present is
    // decided by the mode after the update and not by the one at entry.
    PlantU8(kMode, during_update ? 9 : 8);
    RegisterRawDouble(kGameStateUpdate, [this, during_update](vdk::PPCContext& c, uint8_t*) {
      Record(kGameStateUpdate, c);
      if (during_update) PlantU8(kMode, 8);
    });
    game::kRunFrameStep();
    // The render hook before the present drops out along with it. The clock tick and all the
    // drawing remain.
    std::vector<uint32_t> expected = {kGetMainViewGroup, kGameStateUpdate, kScriptRequests,
                                      kClockTick,        kSceneFrameReset, kFrameRenderState,
                                      kPrepareA,         kPrepareB,        kBeginFrame,
                                      kDrawView};
    for (const uint32_t a : AfterViews()) expected.push_back(a);
    EXPECT_EQ(CallOrder(), expected);
  }
}

TEST_F(EngineBootFrameStepTest, FailedPresentRaisesFatalErrorFortyFour) {
  RecordCalls(kPresent, 0);
  game::kRunFrameStep();
  // The failure is not a return: the error is cleared and raised, and the step goes on to the
  // clock tick.
  EXPECT_EQ(CallOrderOf({kPresent, kClearError, kRaiseError, kClockTick}),
            (std::vector<uint32_t>{kPresent, kClearError, kRaiseError, kClockTick}));
  EXPECT_EQ(CallsOf(kClearError)[0].R(3), 0u);
  const Call raise = CallsOf(kRaiseError)[0];
  EXPECT_EQ(raise.R(3) & 0xFFFF, 48u);
  // 6 is the engine module byte planted in SetUp.
  EXPECT_EQ(raise.R(4) & 0xFF, 6u);
  EXPECT_EQ(raise.R(5), 0u);
  EXPECT_EQ(raise.R(6) & 0xFFFF, 44u);
  EXPECT_EQ(raise.R(10), 0u);
}

TEST_F(EngineBootFrameStepTest, ViewsByCountOrByTheOrderTable) {
  const struct {
    uint8_t flag, count;
    std::vector<uint32_t> drawn;
  } cases[] = {
      {0, 0, {}},        {0, 1, {0}},          {0, 4, {0, 1, 2, 3}},
      {1, 2, {0, 1}},    {1, 4, {3, 0, 1}},    {1, 0, {}},
      {1, 8, {3, 0, 7, 1}},
  };
  // With the flag set, the table is walked in its own order and entries not below the count are
  // passed over. A count of 4 drops the 7 and draws 3, 0, 1; a count of 2 leaves 0, 1; a count of
  // 8 draws all four planted entries.
  PlantBytes(kOrderTable, std::vector<uint8_t>{3, 0, 7, 1});
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.flag} << " " << int{c.count});
    ClearCalls();
    // ClearCalls is followed by a separate clear because seen_views_ is kept by this class's own
    // draw double.
    seen_views_.clear();
    PlantU8(kOrderFlag, c.flag);
    PlantU8(kViewCount, c.count);
    game::kRunFrameStep();
    EXPECT_EQ(ViewsDrawn(), c.drawn);
    // The current view byte carries the view number from the table, not the position in it.
    EXPECT_EQ(std::vector<uint32_t>(seen_views_.begin(), seen_views_.end()), c.drawn);
    EXPECT_EQ(ReadU8(kCurrentView), 255u);
  }
}

TEST_F(EngineBootFrameStepTest, AViewCountChangedByACallbackTakesEffectAtOnce) {
  PlantU8(kViewCount, 1);
  // The count is read again after each view: raised from 1 to 3 during view 0, it lets views 1 and
  // 2 follow in the same frame.
  on_view_ = [this](uint32_t view) {
    if (view == 0) PlantU8(kViewCount, 3);
  };
  game::kRunFrameStep();
  EXPECT_EQ(ViewsDrawn(), (std::vector<uint32_t>{0, 1, 2}));
  ClearCalls();
  PlantU8(kViewCount, 4);
  // Lowered from 4 to 1 during view 1, the count ends the loop there. View 1 itself is already
  // drawn.
  on_view_ = [this](uint32_t view) {
    if (view == 1) PlantU8(kViewCount, 1);
  };
  game::kRunFrameStep();
  EXPECT_EQ(ViewsDrawn(), (std::vector<uint32_t>{0, 1}));
}

// A frame-end word that names no function (none, an address of the code range nothing is
// registered at, an address outside the code range, as a player's image may hold): the step polls
// the input at the game clock's time where the routine would run, calls nothing at the word's
// address and runs to its end.
TEST_F(EngineBootFrameStepTest, AFrameEndWordWithoutAFunctionPollsTheInputInItsPlace) {
  constexpr uint32_t kUnbuiltRoutine = 0x82411810;
  // The case depends on this address having no function; if one were registered, the step would
  // call it and the input poll would not be expected.
  ASSERT_EQ(vdk::ppc::TableFunction(vdk::guest::Base(), kUnbuiltRoutine), nullptr);
  PlantU32(kGameTime, 0x00012345);
  std::vector<uint32_t> expected_tail = AfterViews();
  // The poll takes the exact place of the frame-end routine, between the two animation steps, so
  // one substitution gives the expected order.
  std::replace(expected_tail.begin(), expected_tail.end(), kFrameEnd, kPollInput);
  for (const uint32_t word : {0u, kUnbuiltRoutine, 0x40001000u}) {
    SCOPED_TRACE(testing::Message() << std::hex << word);
    ClearCalls();
    PlantU32(kFrameEndWord, word);
    game::kRunFrameStep();
    const std::vector<uint32_t> order = CallOrder();
    // Guards the iterator arithmetic below, which would step before the beginning if the frame had
    // ended early.
    ASSERT_GE(order.size(), expected_tail.size());
    EXPECT_EQ(std::vector<uint32_t>(order.end() - static_cast<std::ptrdiff_t>(expected_tail.size()),
                                    order.end()),
              expected_tail);
    ASSERT_EQ(CallsOf(kPollInput).size(), 1u);
    // The poll receives the planted game time. The clock tick is only a recorder here, so nothing
    // advances that time during the frame.
    EXPECT_EQ(CallsOf(kPollInput)[0].R(3), 0x00012345u);
  }
}

TEST_F(EngineBootFrameStepTest, ApplyMainViewGroupPassesTheBlocksViewGroup) {
  // The routine must pass the stored halfword on. 0x42 differs from kGroup, so a group fetched
  // anew would not match.
  PlantU16(kViewGroupField, 0x0042);
  RecordCalls(kViewGroupState, 1);
  game::kApplyMainViewGroup();
  ASSERT_EQ(CallsOf(kViewGroupState).size(), 1u);
  EXPECT_EQ(CallsOf(kViewGroupState)[0].R(3) & 0xFFFF, 0x42u);
}

}  // namespace
