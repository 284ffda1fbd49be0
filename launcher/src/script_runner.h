// Runs the installation's scripts as child processes: argument lists, the captured run with its
// deadline and output bound, and the temporary result files of the save command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavo::launcher {

inline constexpr uint32_t kSettingsScriptTimeoutMs = 60000;
inline constexpr uint32_t kModsScriptTimeoutMs = 900000;
// How long a run waits for the child's exit code once capturing ended.
inline constexpr uint32_t kFinalWaitMs = 5000;
// Captured output beyond this many bytes is read and dropped, so a runaway script can neither
// exhaust memory nor block on a full pipe. A settings stream is a few hundred kilobytes at most.
inline constexpr size_t kMaxCapturedOutputBytes = size_t{16} << 20;

// The start of one run of the settings script: "-B", the script path, the command, "--home" and
// the home folder, then "--releases" and the releases folder when one is set. Callers append their
// own arguments.
std::vector<std::wstring> SettingsScriptArguments(const std::wstring& tools_folder,
                                                  const std::wstring& home_folder,
                                                  const std::wstring& releases_folder,
                                                  const std::wstring& command);
// The same for the installation paths of the running app.
std::vector<std::wstring> RunSettingsScript(const std::wstring& command);

// Runs the installation's Python interpreter with the arguments (see RunCapturedProgram).
bool RunCapturedProcess(const std::vector<std::wstring>& arguments, std::string& output,
                        uint32_t& exit_code, uint32_t timeout_ms, bool pump_messages);

// Runs `application` with the command line QuoteArgument(application) + " " + JoinCommandLine(
// arguments), standard input from NUL and standard output and error into one pipe, and appends
// everything it prints to `output` (at most `output_limit` bytes; the rest is drained and dropped).
// Returns false, leaving `output` and `exit_code` untouched, when the pipe or the process cannot be
// created. Otherwise captures until the pipe breaks (every holder of its write end closed it) or
// the deadline passes, whichever comes first, even while the child keeps printing; at the deadline
// the child is terminated. Then waits up to kFinalWaitMs for the exit code. A run stopped at the
// deadline never reports exit code 0, and a child still running at the end reports 259 (still
// active), so neither can count as a success. With `pump_messages` the thread's window messages
// are dispatched between polls.
bool RunCapturedProgram(const std::wstring& application, const std::vector<std::wstring>& arguments,
                        std::string& output, uint32_t& exit_code, uint32_t timeout_ms,
                        bool pump_messages, size_t output_limit = kMaxCapturedOutputBytes);
// The same with a deadline of the caller's own in place of the timeout: the run is out of time once
// `expired` returns true. It is asked on this thread before every read and between polls (at least
// every 20 ms while the child runs and prints nothing), so it may look at `output` as it grows.
bool RunCapturedProgram(const std::wstring& application, const std::vector<std::wstring>& arguments,
                        std::string& output, uint32_t& exit_code,
                        const std::function<bool()>& expired, bool pump_messages,
                        size_t output_limit = kMaxCapturedOutputBytes);

// Dispatches every pending window message of the thread (translate, then dispatch). A WM_QUIT is
// posted again with its exit code and ends the dispatching, so the main loop still sees it.
void DispatchPendingMessages();

// True when a failed set-option run's output says that the stored settings changed after the
// model was read ("REFUSED STALE").
bool OutputReportsStale(const std::string& output);

// What a result file reports: the text of its last "MESSAGE=" line, trimmed, and whether a line
// reads "CODE=STALE".
struct ResultFileContent {
  std::wstring message;
  bool stale = false;
};

// Creates an empty, uniquely named file with the prefix "tav" in the temporary folder and returns
// its full path; empty when that fails.
std::wstring CreateResultFile();
// Reads the result file, deletes it and returns what it reports (nothing for a missing file).
ResultFileContent ReadResultFile(const std::wstring& path);
// The rules applied to the file's bytes: UTF-8, a leading byte order mark dropped, lines split at
// LF.
ResultFileContent ParseResultFile(const std::string& bytes);

}  // namespace tavo::launcher
