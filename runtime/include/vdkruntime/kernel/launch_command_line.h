// The title's launch command line: the host sets the text, and the console side reads it as a
// zero-terminated guest string, as the console's entry routine hands it to the title's main.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vdk::kernel {

// The most bytes of the guest copy, the terminator included: a longer text is cut.
inline constexpr uint32_t kLaunchCommandLineBytes = 1024;

// The host's launch arguments as one line (empty until set).
void SetLaunchCommandLine(std::string_view text);
std::string LaunchCommandLineText();

// The guest address of a zero-terminated copy of the text in the process heap (at most
// kLaunchCommandLineBytes - 1 characters): the kept copy while there is one, otherwise one made on
// each call; 0 when the text is empty or there is no process heap. Callers read it once, at
// start-up.
uint32_t GetLaunchCommandLine();

// The entry routine's copy: made once from the text and kept, so that every later read returns
// the same pointer; a second call returns the copy already kept. 0 as GetLaunchCommandLine.
uint32_t KeepLaunchCommandLine();
// Frees the kept copy (back to the process heap it came from); nothing when none is kept.
void ReleaseLaunchCommandLine();

}  // namespace vdk::kernel
