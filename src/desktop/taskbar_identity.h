// The process's application identity on the desktop: the window class "BriskoNative.Game", under
// which the desktop groups the game's windows.
#pragma once

namespace tavo::desktop {

// SDL 2 reads the window class from the process environment (SDL_VIDEO_X11_WMCLASS, and
// SDL_VIDEO_WAYLAND_WMCLASS on Wayland) once, when its video subsystem starts. This sets both and
// returns true when the class takes effect: when SDL video has not started yet, or a request was
// made before it started. Call it before the UI context's Initialize; later calls only report.
// UI thread, before threads that read the process environment run.
bool RequestProcessIdentity();

// RequestProcessIdentity, then logs "TAVO taskbar_identity=game", or "=system_fallback" when the
// class did not take effect (the desktop then groups the process by its executable's name). The
// first step of the application's presentation set-up.
bool ApplyTaskbarIdentity();

namespace testing {
// Tests only: forgets that a request was made before SDL video started.
void ResetProcessIdentity();
}  // namespace testing

}  // namespace tavo::desktop
