// The window's Play command: save unsaved changes, start the game (a dry run during a UI test)
// with the window disabled but responsive, and report the outcome; the window closes once the game
// has started.
#pragma once

namespace tavo::launcher {

void PlayFromWindow();

}  // namespace tavo::launcher
