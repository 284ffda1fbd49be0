// Starting an entry function that takes (argc, argv) from the process's command line: the line
// copied into a 288-byte buffer (at most 287 characters kept), split at spaces into at most 32
// words (words past the 32nd ignored; runs of spaces give no empty words), each word a framework
// block of its own that is never freed, and the entry called with the count and the word vector.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavo::online::shared_objects {

inline constexpr uint32_t kCommandLineBufferSize = 288;  // 287 characters and the terminator
inline constexpr uint32_t kCommandLineMostWords = 32;

// The command line the launcher reads (empty until the program sets it; a framework reset keeps
// it, as the process's command line does not change).
void SetProgramCommandLine(std::string_view line);
std::string ProgramCommandLine();

// Splits the command line and calls `entry` (a guest function (int32 argc, argv)) once.
void LaunchWithCommandLine(uint32_t entry);

// LaunchWithCommandLine, then sleeps 100 ms at a time for ever: it never returns.
[[noreturn]] void RunMainWithCommandLine(uint32_t entry);

}  // namespace tavo::online::shared_objects
