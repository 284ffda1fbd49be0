// The engine's error reports: the module byte they name and the threshold below which a report is
// fatal (the error hook runs and the debug break follows).
#pragma once

#include <cstdint>

#include "engine/objects/objects_records.h"

namespace tavo::engine::game {

inline constexpr uint16_t kEngineFatalBelow = 48;
inline constexpr auto kEngineErrorModule = objects::kObjectErrorModule;

// Raises engine error code with no context and no extra word, without clearing first.
void ReportEngineError(uint16_t code);
// Clears the error state, then raises engine error code: fatal for every code below 48.
void RaiseEngineError(uint16_t code);

}  // namespace tavo::engine::game
