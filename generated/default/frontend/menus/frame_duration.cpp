// The engine clock's frame duration, taken from the renderer's frame period.
#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "frontend/menus/menus_api.h"
#include "frontend/menus/menus_records.h"
#include "render/core/core_records.h"

namespace tavo::frontend::menus {

void SetFrameDuration() {
  vdk::guest::Enter<"SetFrameDuration">();
  constexpr uint32_t kPerformanceCounter = 1;
  const uint32_t rate = engine::game::kGetTickRateForKind(kPerformanceCounter);
  if (rate == 0) return;
  const float ticks = static_cast<float>(render::core::kRendererStart->ticks_per_frame.get());
  *kEngineFrameDuration = ticks / static_cast<float>(rate);
}

}  // namespace tavo::frontend::menus
