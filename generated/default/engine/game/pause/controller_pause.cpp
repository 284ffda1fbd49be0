// The controller pause: once per frame the game is paused on the rising edge of "a pad needs
// attention" and resumed on the falling edge, but only when it was this step that paused it.
#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/pause/pause_records.h"
#include "script/input/input_records.h"
#include "sound/api/sound_api.h"

namespace tavo::engine::game {

namespace {

namespace input = tavo::script::input;

// The pad reader's masks: bit k of the attention mask, pad k + 1 needs attention; bit k of the
// active pad mask, pad k + 1 is active (0xFF: no active pad). The screen gate is cleared at the
// start of each pad read.
constexpr auto kAttentionMask = input::kConnectedPadMask;
constexpr auto kActivePadMask = input::kPadAssignmentMask;
constexpr auto kNoControllerScreenGate = input::kPadsReadCount;
constexpr uint8_t kNoActivePad = 0xFF;
constexpr uint32_t kPadCount = 4;

}  // namespace

// Once a pad has been recorded the answer stays 1 for as long as any pad is active.
uint32_t ControllerPauseCheck() {
  vdk::guest::Enter(kControllerPauseCheck);
  const uint8_t active = *kActivePadMask;
  if (active == kNoActivePad) return 0;
  const uint32_t both = uint32_t{*kAttentionMask} & active;
  if (*kAttentionPad == 0u && (both & ((1u << kPadCount) - 1)) == 0) return 0;
  for (uint32_t k = 0; k < kPadCount; ++k) {
    if ((both & (1u << k)) != 0) {
      *kAttentionPad = k + 1;
      break;
    }
  }
  return 1;
}
VDK_GUEST_FUNCTION(kControllerPauseCheck, ControllerPauseCheck);

// The extra sound pause pushed on pausing is popped on resuming, so sound pauses stay balanced.
void ControllerPauseStep() {
  vdk::guest::Enter(kControllerPauseStep);
  if (ControllerPauseCheck() != 0) {
    if (*kControllerPauseLatch != 0) return;
    *kControllerPauseLatch = 1;
    if (kIsGamePaused() != 0) return;
    *kPausedByController = 1;
    kPauseGame();
    tavo::sound::api::kPushSoundPause();
    return;
  }
  if (*kControllerPauseLatch == 0) return;
  *kControllerPauseLatch = 0;
  if (*kPausedByController != 1) return;
  kResumeGame();
  *kPausedByController = 0;
  tavo::sound::api::kPopSoundPause();
}
VDK_GUEST_FUNCTION(kControllerPauseStep, ControllerPauseStep);

uint32_t DrawNoControllerScreen(uint32_t unused_a, uint32_t unused_b, uint32_t overlay) {
  vdk::guest::Enter(kDrawNoControllerScreen);
  if (*kActivePadMask != kNoActivePad || *kNoControllerScreenGate != 0u) return 0;
  kDrawFullScreenQuad(unused_a, unused_b, overlay);
  return 1;
}
VDK_GUEST_FUNCTION(kDrawNoControllerScreen, DrawNoControllerScreen);

}  // namespace tavo::engine::game
