// Helpers the sign-in topic's files share.
#pragma once

#include <cstdint>

namespace tavo::frontend::services {

// The sign-in state of a user in the current (or, previous true, the previous) records; 0 for a
// user outside 0..3, which has no record.
uint32_t SignInStateOf(bool previous, uint32_t user);
// Writes the game data words (level presence table, prompt texts) unless they are in place.
void EnsureSignInGameData();

}  // namespace tavo::frontend::services
