// A simple modal message for the user, for errors that end the program.
#pragma once

#include <string_view>

namespace vdk::ui {

enum class SimpleMessageBoxType : int {
  kInformation = 0,
  kWarning = 1,
  kError = 2,
};

// Set to any value, this environment variable keeps every message box from showing, so that
// tests never wait on one. TAVO_NONINTRUSIVE does the same for the game's automated runs.
inline constexpr std::string_view kNoMessageBoxVariable = "VDK_TEST_NO_MESSAGE_BOX";
inline constexpr std::string_view kNonIntrusiveVariable = "TAVO_NONINTRUSIVE";

// True when a box may show: there is a display (DISPLAY or WAYLAND_DISPLAY not empty) and
// neither of the two variables above is set. Read from the runtime's environment (platform/env.h).
bool MessageBoxesAllowed();

// Writes the text, with a line break, to standard error; then, when MessageBoxesAllowed, shows it
// in a modal SDL message box of the type's kind and waits until the user closes it. Returns true
// when a box was shown.
bool ShowSimpleMessageBox(SimpleMessageBoxType type, std::string_view text);
// The same with a caption of the caller's (the other names the box after its type).
bool ShowSimpleMessageBox(SimpleMessageBoxType type, std::string_view text,
                          std::string_view caption);

}  // namespace vdk::ui
