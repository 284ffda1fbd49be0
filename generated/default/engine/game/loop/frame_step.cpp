// The frame step: one frame of the whole game in a fixed order, with the game-state update, the
// view drawing and the frame-end routine reached through the callback words level init fills and
// the image holds.
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/ppc/calls.h>

#include "engine/game/engine_errors_internal.h"
#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/loop/frame_step_records.h"
#include "engine/game/loop/level_loop_records.h"
#include "engine/game/views/view_slots_records.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_api.h"
#include "frontend/menus/menus_api.h"
#include "frontend/services/services_api.h"
#include "motion/animation/animation_api.h"
#include "motion/animation/node_pools/node_pools_api.h"
#include "motion/animation/view_slots/view_slots_api.h"
#include "render/core/core_api.h"
#include "render/scene_driver/scene_driver_api.h"
#include "script/builtins/builtins_api.h"
#include "script/builtins/view/screen_records.h"
#include "script/errors/errors_api.h"
#include "script/input/controls_api.h"

namespace tavo::engine::game {
namespace {

// The scene-tree pass runs over the full-screen slot's primary view record (+0x2B4).
inline constexpr uint32_t kSceneTreePassRecord =
    EngineStateField<vdk::be_u8>(offsetof(EngineStateBlock, primary_views)).address() +
    kFullScreenViewSlot * kViewRecordCopyBytes;
inline constexpr uint32_t kFrameRenderFlags = 3;  // bits 0 and 1

void CallGameStateUpdate() { vdk::guest::Call<void(uint32_t)>(*kGameStateUpdateCallback, 0); }
void CallViewDraw(uint32_t view) {
  *kCurrentViewSlot = static_cast<uint8_t>(view);
  vdk::guest::Call<void(uint32_t)>(*kViewDrawCallback, view);
}

// Finishes and presents the previous frame; a failed present is fatal engine error 44.
void PresentPreviousFrame() {
  render::core::kMainLoopRendererHookB();
  const uint32_t presented = vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(
      render::core::kEndFrameAndPresent.kAddress, *kBlockViewGroup, kFrameStepPresentTag);
  if (presented != 0) return;
  RaiseEngineError(kPresentFailedError);
}

// Views 0 to count-1, or the view-order table's entries below the count; the count is read again
// before each comparison, so a view callback that changes it takes effect at once.
void DrawViews() {
  if (*kViewOrderFlag != 0) {
    for (uint32_t i = 0; i < kViewOrderEntries; ++i) {
      const uint32_t view = kViewOrderTable[i];
      if (view < *kPlayerViewCount) CallViewDraw(view);
    }
  } else {
    for (uint32_t view = 0; view < *kPlayerViewCount; ++view) CallViewDraw(view);
  }
  *kCurrentViewSlot = kNoCurrentView;
}

// The image's frame-end routine, or the frame's input poll in its place. Nothing else polls the
// pads while a level runs (the level load, the front end, the movie player and one script
// procedure poll only while they run), so the image's routine is the per-frame poll; no routine
// of the game is known under that word. When the word names no function here (0, or the address
// of a routine that is not built, as a player's image holds), the input is polled at the game
// clock's time, as the level load polls it: the pads reach the level's controls once a frame and
// the step never jumps to an address without a function.
void RunFrameEndRoutine() {
  const uint32_t routine = *kFrameEndCallback;
  if (vdk::ppc::TableFunction(vdk::guest::Base(), routine) != nullptr) {
    vdk::guest::Call<void()>(routine);
    return;
  }
  script::input::kPollInput(
      *EngineStateField<vdk::be_u32>(offsetof(EngineStateBlock, game_time_ms)));
}

}  // namespace

void RunFrameStep() {
  vdk::guest::Enter(kRunFrameStep);
  *kBlockViewGroup = kGetMainViewGroup();
  if (*kEngineModeField == kModeQuit) return;
  CallGameStateUpdate();
  script::builtins::kDrainNodePlacementQueue();
  const uint8_t mode = *kEngineModeField;
  if (mode == kModeQuit) return;
  if (mode != kModeRestartObjects) PresentPreviousFrame();
  kFrameClockTick();
  render::scene_driver::kResetScenePerFrame();
  render::core::kRequestClearWithColour(0, 0, kFrameRenderFlags);
  render::core::kPreparePostProcessFrame();
  render::core::kPrepareFrameB();
  render::core::kBeginFrame();
  DrawViews();
  motion::animation::kApplyViewSlotCamera(kFullScreenViewSlot);
  scene::kResetTransformStack();
  scene::kResetViewTransformStack(kSceneTreePassRecord);
  render::core::kRunViewPostProcessStep(static_cast<int16_t>(kNoRenderView));
  kDrawOverlayView(kFullScreenViewSlot);
  kControllerPauseStep();
  motion::animation::kResetAnimationFrameScratch();
  RunFrameEndRoutine();
  motion::animation::kResetFrameWordsB();
  frontend::menus::kUpdateStorageNotifications();
  if (frontend::services::kConsumeFrontEndRequest() != 0) frontend::menus::kOpenPauseMenuFromPlatform();
  if (frontend::services::kConsumePlatformFlag() != 0) {
    frontend::menus::kReturnToTitle();
    frontend::menus::kResetStorageState();
  }
}
VDK_GUEST_FUNCTION(kRunFrameStep, RunFrameStep);

void ApplyMainViewGroup() {
  vdk::guest::Enter(kApplyMainViewGroup);
  render::core::kApplyGroupRequest(static_cast<int16_t>(*kBlockViewGroup));
}
VDK_GUEST_FUNCTION(kApplyMainViewGroup, ApplyMainViewGroup);

}  // namespace tavo::engine::game
