// The player's crash message, shown by a helper process so that the crash path itself stays
// async-signal-safe. The helper is forked early, while the program has one thread and SDL has not
// started, and waits on a socket. On a crash the signal handler only sends it the code and the
// current directory and waits for its answer: system calls, nothing else. The helper, a sound copy
// of the young program, formats the message and shows it (vdk::ui::ShowSimpleMessageBox: the text
// on standard error, and a box when there is a display), answers once the box is closed, and ends.
// With no crash it ends when the program does (the socket closes).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace tavo::diagnostics {

// Forks the helper unless one runs already. No helper, and false, when TAVO_NONINTRUSIVE is set
// (read now through vdk::platform::env: such runs show no message) or the fork failed.
bool StartCrashMessageHelper();

// Notes the log file the message names (none: no log file is written). Called when the handlers
// are installed, before any crash can happen.
void SetCrashMessageLogFile(const std::optional<std::filesystem::path>& log_file);

// Async-signal-safe: hands the helper the code and the current directory and waits until it has
// shown the message (the box closed) or has gone. Does nothing without a helper.
void ShowCrashMessage(uint32_t code);

}  // namespace tavo::diagnostics
