// The crash report, written once per process when an exception reaches the top unhandled: the
// minidump tavo_crash.dmp and the summary tavo_crash.txt in the current directory, then (unless
// TAVO_NONINTRUSIVE is set) a message that tells the player where they are. Writing the report is
// async-signal-safe: it runs inside the fault signal's handler, whatever the faulting code held
// (the allocator's lock, the environment's); the message is shown by a helper process
// (diagnostics/crash_message.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <vdkruntime/exceptions.h>

namespace tavo::diagnostics {

inline constexpr const char* kCrashDumpFile = "tavo_crash.dmp";
inline constexpr const char* kCrashSummaryFile = "tavo_crash.txt";

// Decides, while the process is still sound, everything the crash path needs: what the message
// will name (the log file), whether there is a message at all (TAVO_NONINTRUSIVE, read now), the
// dump's fixed facts, and the message helper (started here unless the program started it
// earlier). Called when the handlers are installed, after logging is set up.
void PrepareCrashReport();

// The first call writes the report and returns kExecuteHandler (the process is to end); every
// later call, on any thread, returns kContinueSearch at once and writes nothing.
int WriteCrashReport(const vdk::exceptions::HostException& exception);

// The summary alone, written to the path (replacing it):
//   tavo crash report
//   time_utc=%04u-%02u-%02uT%02u:%02u:%02uZ
//   code=%08lX flags=%08lX thread=%lu
//   address=%p module=%s offset=%llX
//   access=%s target=%p                 (access violations with two parameters only)
//   the context line of the installed callback (nothing when none is installed)
//   minidump=tavo_crash.dmp written=%d
// Returns false when the file could not be written.
bool WriteCrashSummary(const char* path, const vdk::exceptions::HostException& exception,
                       bool minidump_written);

// The message for the player: the code, the directory the reports are in, and where the log file
// is (none: no log file is written).
std::string CrashMessage(uint32_t code, std::string_view directory,
                         const std::optional<std::filesystem::path>& log_file);

}  // namespace tavo::diagnostics
