// The engine's error reports through the error records.
#include "engine/game/engine_errors_internal.h"

#include "script/errors/errors_api.h"

namespace tavo::engine::game {

void ReportEngineError(uint16_t code) {
  script::errors::kRaiseError(kEngineFatalBelow, *kEngineErrorModule, 0, code, 0xFFFFFFFFu, 255,
                              255, 0);
}

void RaiseEngineError(uint16_t code) {
  script::errors::kClearError(0);
  ReportEngineError(code);
}

}  // namespace tavo::engine::game
