// The one store of the engine mode byte: the mode setter and the direct stores of the level loop,
// module initialisation and the level load all write the byte through it, so that the host's
// mode observer sees every write.
#pragma once

#include <cstdint>

namespace tavo::engine::game {

// Stores the mode as a plain byte store (no reports) and tells the mode observer, if any.
void StoreEngineMode(uint8_t mode);

}  // namespace tavo::engine::game
