// The debug view input (a development routine the game never calls).
#pragma once

namespace tavo::frontend::menus {

// Unless the engine's front-end hold byte is set: polls the pads, then control 42 (no page up)
// shows or hides the debug menu, control 0 runs the storage notifications, control 60 steps the
// debug views.
void DebugViewInput();

}  // namespace tavo::frontend::menus
