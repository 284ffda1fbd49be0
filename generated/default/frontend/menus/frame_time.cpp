// The engine's frame time, taken from the renderer's frame interval: start-up sets it and the
// renderer's initialisation sets it again once it knows its interval. It is the engine state
// block's frame tick length (+0xBC), which the effects, the clock's smoothing bounds and the
// script built-ins read.
#include <vdk/guest/guest.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "frontend/menus/menus_api.h"
#include "render/core/core_records.h"

namespace tavo::frontend::menus {

// The renderer's ticks per frame / the performance counter's tick rate (kind 1), in single
// precision; a rate of 0 leaves the frame time as it was.
void SetFrameTime() {
  vdk::guest::Enter(kSetFrameTime);
  constexpr uint32_t kPerformanceCounter = 1;
  const uint32_t rate = engine::game::kGetTickRateForKind(kPerformanceCounter);
  if (rate == 0) return;
  // The interval is an unsigned count of ticks.
  const uint32_t interval = static_cast<uint32_t>(render::core::kRendererStart->ticks_per_frame.get());
  const float ticks = static_cast<float>(interval);
  *engine::game::kFrameTickLength = ticks / static_cast<float>(rate);
}
VDK_GUEST_FUNCTION(kSetFrameTime, SetFrameTime);

}  // namespace tavo::frontend::menus
