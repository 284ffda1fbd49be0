// The names the game's process and window are known by on the desktop.
#pragma once

namespace tavo::desktop {

// Window class and application id: the desktop groups the game's windows under it.
inline constexpr const char* kAppUserModelId = "BriskoNative.Game";
// The window title, also the name the taskbar shows for the relaunch command.
inline constexpr const char* kDisplayName = "Brisko Native";
// Lies in the parent folder of the game data root.
inline constexpr const char* kIconFileName = "play_icon.ico";
// The Settings program, <home>/app/tavo_launcher.exe, which the relaunch command starts.
inline constexpr const char* kLauncherFolder = "app";
inline constexpr const char* kLauncherFileName = "tavo_launcher.exe";

}  // namespace tavo::desktop
