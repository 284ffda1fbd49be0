// The per-view drawing callback: the call order of one drawn view, the views picture-in-picture
// and the front-end screen hide, the time stop, activation and deactivation failures, the effects
// advanced by view 0 only, and the ambient colour from the sector's light list.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "game/engine_game_views_fixture.h"

namespace {

using namespace tavo::engine::game::test;
namespace game = tavo::engine::game;
using Order = std::vector<uint32_t>;

// Draws views on a fixture that records the calls made by the drawing code, then compares their
// order and arguments. Seen in those orders, kDrawView runs a short prelude, then kDrawSceneView,
// then kFinishView, and some tests call the last two directly. Members such as activation_result,
// activation_output and slot_object choose what the called steps answer, which leads the code into
// its early exits.
class EngineViewsDrawViewTest : public EngineViewsFixture {};

// The scene drawing's steps up to the scene driver and the closing after it.
const Order kDrawnScene = {kViewSetUp,     kGroupSetUp,  kSkyClear,  kResetLists, kActivate,
                           kDeferredSpawns, kSlotObject, kPreDraw,   kAmbientSetter,
                           kSceneReset,    kDriverReset, kSceneDriver, kScenePostDraw, kPostDraw,
                           kCloseA,        kCloseB,      kCloseC,    kCloseD,     kCloseE,
                           kTransformReset, kCloseF,     kCloseG};

// Puts the expected order together from pieces, so the scene's own steps are listed once and
// shared by the tests.
Order Join(std::initializer_list<Order> parts) {
  Order out;
  for (const Order& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST_F(EngineViewsDrawViewTest, ViewZeroDrawsInTheListedOrder) {
  game::kDrawView(0);
  const Order expected =
      Join({{kLetterbox, kResetViewState, kAnimationStep, kSlotCamera},
            kDrawnScene,
            {kFlush, kFlush, kDeactivate, kEffectsFrame, kFlush, kViewEnd, kFinishA, kFinishB}});
  EXPECT_EQ(CallOrder(), expected);
  // The scene flag stays set after the view, while the effects flag is 1 during the effects call
  // and back to 0 afterwards.
  EXPECT_EQ(ReadU32(kSceneDrawing), 1u);
  EXPECT_EQ(ReadU32(kEffectsDrawing), 0u);
  EXPECT_EQ(effects_flag_seen, std::vector<uint32_t>{1});
}

TEST_F(EngineViewsDrawViewTest, ArgumentsOfTheDrawnView) {
  game::kDrawView(2);
  // Records lie one after the other, so view 2 starts two record sizes past the base; the literal
  // address pins both the base and the size.
  const uint32_t record = kSceneViews + 2 * kViewRecordBytes;
  ASSERT_EQ(record, 0x82C063F4u);
  EXPECT_EQ(CallsOf(kAnimationStep).at(0).R(3), 33u);
  EXPECT_EQ(CallsOf(kSlotCamera).at(0).R(3), 2u);
  // This argument is 16 bits wide, so the upper half of the register is masked off before the
  // comparison; the masks below have the same reason.
  EXPECT_EQ(CallsOf(kViewSetUp).at(0).R(3) & 0xFFFF, 2u);
  EXPECT_EQ(CallsOf(kGroupSetUp).at(0).R(3) & 0xFFFF, kGroup);
  const Call activate = CallsOf(kActivate).at(0);
  EXPECT_EQ(activate.R(3) & 0xFFFF, kGroup);
  EXPECT_EQ(activate.R(4) & 0xFFFF, 0x22u);
  EXPECT_EQ(activate.R(5), record);
  EXPECT_EQ(CallsOf(kSlotObject).at(0).R(3), 2u);
  EXPECT_EQ(CallsOf(kPreDraw).at(0).R(3), kStateRecord);
  EXPECT_EQ(CallsOf(kPostDraw).at(0).R(3), kStateRecord);
  const Call driver = CallsOf(kSceneDriver).at(0);
  // 0x34 bytes into the transform, so the driver gets a pointer to the position and not to the
  // whole transform.
  EXPECT_EQ(driver.R(3), kGlobalTransform + 0x34);  // the translation row
  EXPECT_EQ(driver.R(4) & 0xFFFF, kGroup);
  EXPECT_EQ(driver.R(5) & 0xFFFF, 0x22u);
  EXPECT_EQ(driver.R(6), record);
  EXPECT_EQ(driver.R(7), kSectorNode);
  EXPECT_EQ(driver.R(8), 0x00001234u);
  for (const uint32_t step : {kCloseA, kCloseD, kCloseE, kCloseF}) {
    EXPECT_EQ(CallsOf(step).at(0).R(3), record) << std::hex << step;
  }
  const Call last_close = CallsOf(kCloseG).at(0);
  EXPECT_EQ(last_close.R(3) & 0xFFFF, kGroup);
  EXPECT_EQ(last_close.R(4), record);
  const Call deactivate = CallsOf(kDeactivate).at(0);
  EXPECT_EQ(deactivate.R(3) & 0xFFFF, kGroup);
  EXPECT_EQ(deactivate.R(4) & 0xFFFF, 0x22u);
  // A view other than 0 draws the effects without advancing them, so the per-frame routine must
  // not appear.
  EXPECT_EQ(CallsOf(kEffectsDrawOnly).at(0).R(3), record);
  EXPECT_TRUE(CallsOf(kEffectsFrame).empty());
  EXPECT_EQ(CallsOf(kViewEnd).at(0).R(3) & 0xFFFF, 2u);
  EXPECT_EQ(effects_flag_seen, std::vector<uint32_t>{1});
}

TEST_F(EngineViewsDrawViewTest, PictureInPictureDrawsOnlyViewZeroOutsideAViewCycle) {
  PlantU32(kPictureInPicture, 0x40008000);
  for (uint32_t view = 0; view < 3; ++view) {
    // Calls pile up in the fixture, so they are cleared for each view.
    ClearCalls();
    game::kDrawView(view);
    if (view == 0) {
      EXPECT_EQ(CallsOf(kSceneDriver).size(), 1u);
    } else {
      // The hidden views still pass through the letterbox and the view state reset, because the
      // test for picture-in-picture comes after those two.
      EXPECT_EQ(CallOrder(), (Order{kLetterbox, kResetViewState})) << view;
    }
  }
  // While a view cycle runs every view is drawn, and each ends with the colour reset.
  PlantU8(kViewCycle, 1);
  ClearCalls();
  game::kDrawView(1);
  EXPECT_EQ(CallsOf(kSceneDriver).size(), 1u);
  ASSERT_FALSE(calls_.empty());
  EXPECT_EQ(calls_.back().address, kColourReset);
}

TEST_F(EngineViewsDrawViewTest, FrontEndScreenDrawsNothing) {
  PlantU32(kFrontEndScreen, 1);
  // Starts from 0 so that a write is visible: a drawn view leaves this flag at 1.
  PlantU32(kSceneDrawing, 0);
  game::kDrawView(0);
  EXPECT_EQ(CallOrder(), (Order{kLetterbox, kResetViewState}));
  EXPECT_EQ(ReadU32(kSceneDrawing), 0u);
}

TEST_F(EngineViewsDrawViewTest, TimeStopGivesTheAnimationStepZero) {
  PlantU8(kTimeStop, 1);
  game::kDrawView(0);
  ASSERT_EQ(CallsOf(kAnimationStep).size(), 1u);
  // The step is still called, but with 0 in place of the 33 passed when time runs.
  EXPECT_EQ(CallsOf(kAnimationStep)[0].R(3), 0u);
}

TEST_F(EngineViewsDrawViewTest, FailedActivationReportsAndDrawsNothing) {
  // A failed activation gives 0 and error 0x2A, and none of the later scene steps runs, starting
  // with the deferred spawns.
  activation_result = 0;
  EXPECT_EQ(game::kDrawSceneView(1), 0);
  EXPECT_EQ(CallOrder(), (Order{kViewSetUp, kGroupSetUp, kSkyClear, kResetLists, kActivate,
                                kClearErrorAt, kRaiseErrorAt}));
  EXPECT_EQ(ReportedCodes(), std::vector<uint32_t>{0x2A});
  // The view is still closed and its effects drawn.
  ClearCalls();
  game::kDrawView(1);
  // kDrawView does not stop on the scene's failure: no scene driver runs, yet the view is
  // deactivated and its effects are drawn.
  EXPECT_EQ(CallOrderOf({kSceneDriver, kDeactivate, kEffectsDrawOnly}),
            (Order{kDeactivate, kEffectsDrawOnly}));
}

TEST_F(EngineViewsDrawViewTest, ActivationWithoutOutputDrawsNothing) {
  activation_output = 0;
  // The result tells the cases apart: -1 when activation succeeds but yields no output, 0 when it
  // fails, 1 when the scene is drawn. The -1 case raises no error.
  EXPECT_EQ(game::kDrawSceneView(0), -1);
  EXPECT_EQ(CallOrder(), (Order{kViewSetUp, kGroupSetUp, kSkyClear, kResetLists, kActivate}));
  ClearCalls();
  activation_output = 1;
  EXPECT_EQ(game::kDrawSceneView(0), 1);
  EXPECT_EQ(CallOrder(), kDrawnScene);
}

TEST_F(EngineViewsDrawViewTest, FailedDeactivationReportsAndStillDrawsTheEffects) {
  deactivation_result = 0;
  // Called directly, so the order below is the closing part alone. The error 0x2B is raised
  // between the deactivation and the effects, and the rest runs as usual.
  game::kFinishView(0);
  EXPECT_EQ(CallOrder(), (Order{kFlush, kFlush, kDeactivate, kClearErrorAt, kRaiseErrorAt,
                                kEffectsFrame, kFlush, kViewEnd, kFinishA, kFinishB}));
  EXPECT_EQ(ReportedCodes(), std::vector<uint32_t>{0x2B});
  EXPECT_EQ(effects_flag_seen, std::vector<uint32_t>{1});
  EXPECT_EQ(ReadU32(kEffectsDrawing), 0u);
}

TEST_F(EngineViewsDrawViewTest, EffectsAdvanceOncePerFrame) {
  // Four views of one frame give one advancing call, from view 0, and three drawing calls.
  // Advancing in each view would run the effects four times as fast.
  for (uint32_t view = 0; view < 4; ++view) game::kDrawView(view);
  EXPECT_EQ(CallsOf(kEffectsFrame).size(), 1u);
  EXPECT_EQ(CallsOf(kEffectsDrawOnly).size(), 3u);
}

TEST_F(EngineViewsDrawViewTest, NoViewObjectDrawsNothing) {
  slot_object = 0;
  // The object is asked for after activation and the deferred spawns, so those have already
  // happened when the function leaves with -1.
  EXPECT_EQ(game::kDrawSceneView(0), -1);
  EXPECT_EQ(CallOrder(), (Order{kViewSetUp, kGroupSetUp, kSkyClear, kResetLists, kActivate,
                                kDeferredSpawns, kSlotObject}));
}

TEST_F(EngineViewsDrawViewTest, ViewIndexOutsideTheSlotsDrawsNothing) {
  game::kDrawView(5);
  EXPECT_EQ(CallOrder(), (Order{kLetterbox, kResetViewState}));
  // 0x100 has a low byte of 0, so this also shows that the index is not cut to a byte and taken
  // for view 0.
  EXPECT_EQ(game::kDrawSceneView(0x100), 0);
  game::kFinishView(7);
  // The calls were not cleared since kDrawView(5), so the same two entries prove that the other
  // two functions called nothing.
  EXPECT_EQ(CallOrder(), (Order{kLetterbox, kResetViewState}));
}

// Looks up the ambient colour for a sector node by walking its list of light cells and taking the
// first light of kind 6. PlantLightCells builds such a list from pairs of a light kind and a flag
// that links the cell to itself. AmbientColours gives the colours handed to the setter, so an
// empty result means that the current colour was left alone.
class EngineViewsAmbientTest : public EngineViewsFixture {};

TEST_F(EngineViewsAmbientTest, ColourOfTheFirstAmbientLight) {
  struct Case {
    float red, green, blue;
    uint32_t colour;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each channel is multiplied by 255, cut to a whole number, reduced to its low byte and packed
  // as red, green, blue from bit 23 down. There is no clamp to 255, which is why 2.0 gives 0xFE
  // and not 0xFF.
  const Case cases[] = {
      {1.0f, 0.5f, 0.25f, 0x00FF7F3F},  // 255, 127.5 and 63.75 truncated
      {0.0f, 0.0f, 0.0f, 0x00000000},
      {2.0f, 0.1f, 1.0f, 0x00FE19FF},   // 510 keeps its low byte 0xFE; 25.5 gives 25
      {-1.0f, 0.0f, 0.0f, 0x00010000},  // -255 is 0xFFFFFF01: low byte 1
      {1e20f, nan, 0.002f, 0x00FF0000}, // saturates at 0x7FFFFFFF; NaN gives 0x80000000; 0.51
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.red << " " << c.green << " " << c.blue);
    ClearCalls();
    SetLightColour(0, c.red, c.green, c.blue);
    game::kApplyAmbientLightColour(kSectorNode);
    EXPECT_EQ(AmbientColours(), std::vector<uint32_t>{c.colour});
  }
}

TEST_F(EngineViewsAmbientTest, OtherKindsAreSkippedAndOnlyTheFirstAmbientLightCounts) {
  // Cell 2 holds the first kind 6 light and is set to green. The white one in cell 3 would give
  // 0x00FFFFFF if the walk went on.
  PlantLightCells({{2, false}, {4, false}, {6, false}, {6, false}});
  SetLightColour(2, 0.0f, 1.0f, 0.0f);
  SetLightColour(3, 1.0f, 1.0f, 1.0f);
  game::kApplyAmbientLightColour(kSectorNode);
  EXPECT_EQ(AmbientColours(), std::vector<uint32_t>{0x0000FF00});
}

TEST_F(EngineViewsAmbientTest, ListsWithoutAnAmbientLightLeaveTheColour) {
  // No ambient light; an empty list; no content record.
  PlantLightCells({{1, false}, {3, false}});
  game::kApplyAmbientLightColour(kSectorNode);
  PlantLightCells({});
  game::kApplyAmbientLightColour(kSectorNode);
  // The word at offset 4 of the node leads to the content record with the light list; with 0
  // there, or with a null node, the walk never begins.
  PlantU32(kSectorNode + 4, 0);
  game::kApplyAmbientLightColour(kSectorNode);
  game::kApplyAmbientLightColour(0);
  EXPECT_TRUE(AmbientColours().empty());
}

TEST_F(EngineViewsAmbientTest, ASelfLinkedCellEndsTheWalkUnexamined) {
  // The ambient light sits in the self-linked cell: not examined.
  PlantLightCells({{2, false}, {6, true}});
  game::kApplyAmbientLightColour(kSectorNode);
  EXPECT_TRUE(AmbientColours().empty());
  // Before the self-link it is found.
  PlantLightCells({{6, false}, {2, true}});
  SetLightColour(0, 0.0f, 0.0f, 1.0f);
  game::kApplyAmbientLightColour(kSectorNode);
  EXPECT_EQ(AmbientColours(), std::vector<uint32_t>{0x000000FF});
}

TEST_F(EngineViewsAmbientTest, ALongerCycleEndsTheWalk) {
  // Two cells linked to each other, neither an ambient light: the walk stops.
  PlantLightCells({{2, false}, {3, false}});
  // The word at offset 4 of a cell is its link, so cell 1 now leads back to cell 0. Neither cell
  // links to itself, so the check for a self-link cannot end this walk, and an unbounded one would
  // never return.
  PlantU32(Cell(1) + 4, Cell(0));
  game::kApplyAmbientLightColour(kSectorNode);
  EXPECT_TRUE(AmbientColours().empty());
  // A null light in a cell is passed over.
  PlantLightCells({{2, false}, {6, false}});
  // The first word of a cell is its light. A null here must not end the walk, or the ambient light
  // in cell 1 would be missed.
  PlantU32(Cell(0), 0);
  SetLightColour(1, 1.0f, 0.0f, 0.0f);
  game::kApplyAmbientLightColour(kSectorNode);
  EXPECT_EQ(AmbientColours(), std::vector<uint32_t>{0x00FF0000});
}

TEST_F(EngineViewsAmbientTest, TheDrawnViewTakesTheViewerSectorsColour) {
  SetLightColour(0, 0.0f, 0.5f, 0.0f);
  // The same lookup reached through a whole drawn view: 0.5 times 255 is 127.5, which gives 0x7F
  // in the green byte.
  game::kDrawView(0);
  EXPECT_EQ(AmbientColours(), std::vector<uint32_t>{0x00007F00});
}

}  // namespace
