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
// kLaunchCommandLineBytes - 1 characters), made on each call; 0 when the text is empty or there is
// no process heap. Callers read it once, at start-up.
uint32_t GetLaunchCommandLine();

}  // namespace vdk::kernel
