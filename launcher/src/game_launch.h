// Starting the game through the installation's launch script. The app never starts tavo.exe
// itself: it runs play.ps1 with Windows PowerShell, its output going to cache\launcher_play.log
// under the home folder, and watches for a game process to appear as a child of that PowerShell
// process. A named mutex keeps two launches (from one or two processes) from overlapping.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

namespace tavo::launcher {

enum class LaunchResult : int {
  kStarted = 0,         // a game process whose parent is the script's PowerShell was seen
  kEnded = 1,           // PowerShell ended with exit code 0 before that
  kFailed = 2,          // no launch log, no PowerShell, or PowerShell ended with another code
  kAlreadyRunning = 3,  // not a dry run, and a game process was running before the launch
  kBusy = 4,            // another launch holds the launch mutex
  kSlow = 5,            // neither ended nor started the game within the time limit
};

// The word the --play mode prints for a result ("STARTED", "ENDED", ...).
const wchar_t* LaunchResultName(LaunchResult result);

inline constexpr wchar_t kLaunchMutexName[] = L"Local\\BriskoNativeRecompPlay";
inline constexpr wchar_t kGameExecutableName[] = L"tavo.exe";
inline constexpr uint32_t kLaunchSlowAfterMs = 120000;
inline constexpr uint32_t kLaunchPollMs = 200;
// The launch log is read up to this many bytes (its last ones when it is longer), so a script that
// floods its output cannot exhaust memory.
inline constexpr size_t kMaxLaunchLogBytes = size_t{4} << 20;

struct GameProcess {
  uint32_t processId = 0;
  uint32_t parentProcessId = 0;
};

using MessagePump = std::function<void()>;

struct LaunchLimits {
  uint32_t slowAfterMs = kLaunchSlowAfterMs;
  uint32_t pollMs = kLaunchPollMs;
};

// Runs the launch script and blocks until the result is known, calling `pump` (when given) once
// per poll. For ENDED, FAILED and SLOW `message` receives the text to show (ENDED: the whole launch
// log); for the other results it is left as it was.
LaunchResult LaunchGame(bool dry_run, std::wstring& message, const MessagePump& pump);
LaunchResult LaunchGame(bool dry_run, std::wstring& message, const MessagePump& pump,
                        const LaunchLimits& limits);

// Every running process whose file name is tavo.exe (case-insensitive), in the system's order;
// empty when the process list cannot be read.
std::vector<GameProcess> FindGameProcesses();

// Releases the launch mutex and closes its handle; nothing for a null handle.
void ReleaseLaunchMutex(HANDLE handle);

// The window's pump during a launch: dispatches the thread's pending window messages; a WM_QUIT is
// posted again so the main loop still ends.
void PumpMessages();

// The launch script's arguments: "-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass",
// "-File", the script, "-UserHome", the home folder, and "-DryRun" for a dry run.
std::vector<std::wstring> LaunchScriptArguments(const std::wstring& script_path,
                                                const std::wstring& home_folder, bool dry_run);

// The message for a failed launch, made from the launch log: the script's PREFLIGHT lines, else
// the PowerShell error block above its "At ...play.ps1:" line, else the log's last 800 characters,
// else a fixed text.
std::wstring LaunchFailureMessage(const std::string& log);

}  // namespace tavo::launcher
