// Starting the Settings app from the PC settings panel. The Settings app is a Windows program, so
// on Linux it runs through Wine: the Wine program is looked for at fixed absolute paths only (no
// search of PATH), and the Settings app's path is passed to it as a plain argument (no shell).
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace tavo_pcset {

// Where Debian's Wine packages put the program, in the order tried.
inline constexpr std::array<std::string_view, 3> kWinePrograms{"/usr/bin/wine64", "/usr/bin/wine",
                                                               "/usr/lib/wine/wine64"};

// The first candidate that is an executable regular file.
std::optional<std::filesystem::path> FindWineProgram(
    std::span<const std::string_view> candidates = kWinePrograms);

enum class SettingsAppStart {
  kStarted,
  kNoWine,  // none of the Wine programs is installed
  kFailed,  // the Settings app is not a file, or the process could not be created
};

// Starts `wine <absolute settings app path>` as a separate process with the runtime's environment
// and the current folder, and returns at once: the game never waits for it (a detached thread
// reaps it when it ends).
SettingsAppStart StartSettingsApp(const std::filesystem::path& settings_app,
                                  const std::optional<std::filesystem::path>& wine);

}  // namespace tavo_pcset
