// The sound engine's part of the end-to-end image that a bank list's load and a voice's play read:
// the stream classes' method tables, the sound classes' name texts and method tables, the wave
// format words and the back end's and players' tables.
#pragma once

#include <cstdint>
#include <vector>

#include "process/game_image/game_image_data.h"

namespace tavo::test {

// Appends the data; slot functions without an entry of their own get code addresses from `code`
// on. Returns the next free code address.
uint32_t AddSoundBankTables(std::vector<GameImageDatum>& data, uint32_t code);

}  // namespace tavo::test
