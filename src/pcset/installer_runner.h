// Runs the installation's settings script `tavo_installer.py` with the installation's Python
// interpreter as a child process: no shell, no search of PATH, standard input from /dev/null,
// standard output and error collected through one pipe under a deadline and a size bound.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavo_pcset {

// The installation paths the shell hands to the panel (TAVO_PCSET_HOME, TAVO_PCSET_PYTHON,
// TAVO_PCSET_TOOLS, TAVO_PCSET_SETTINGS_APP), as the environment gives them. They are only ever
// used as a program path or as single arguments.
struct PcSettingsPaths {
  std::string home;         // the installation's home folder, passed after --home
  std::string python;       // complete path of the interpreter; run as given
  std::string tools;        // folder holding tavo_installer.py, without a trailing separator
  std::string settingsApp;  // the Settings program (not used by the runner)

  friend bool operator==(const PcSettingsPaths&, const PcSettingsPaths&) = default;
};

// True when `home`, `python` and `tools` are all set: the launch came from an installation, so
// its settings can be read and saved through the script.
bool HasInstallationPaths(const PcSettingsPaths& paths);

// The settings script's name inside `tools`.
inline constexpr char kInstallerScriptName[] = "tavo_installer.py";
// Every settings command gets this long to end by itself.
inline constexpr std::chrono::milliseconds kScriptTimeout{60000};
// More output than this is not a settings script working normally: the run is stopped and
// counts as failed. The model stream is a few tens of kilobytes.
inline constexpr size_t kMaxScriptOutputBytes = size_t{16} << 20;

struct RunLimits {
  // Counted from the child's start.
  std::chrono::milliseconds timeout = kScriptTimeout;
  size_t maxOutputBytes = kMaxScriptOutputBytes;
  // When set, replaces `timeout`: the run is out of time once this returns true. The runner asks
  // it on its own thread before every read and at least every 20 ms while it waits, so it may
  // look at the output collected so far. Lets a caller end the run at a moment of its choosing.
  std::function<bool()> expired;
};

// The child's argument vector: `python`, "-B", `tools`/tavo_installer.py, the arguments in
// order, "--home", `home`.
std::vector<std::string> InstallerArgumentVector(const PcSettingsPaths& paths,
                                                 const std::vector<std::string>& arguments);

// Runs the script and waits for it to end, until the deadline of `limits`. Everything the child
// writes to standard output and standard error is appended to `output` in arrival order. Returns
// true when the child was started and ended by itself in time, and then stores its exit code into
// `exitCode` (128 + the signal number when a signal ended it). When it is still running at the
// deadline, or prints more than `limits.maxOutputBytes`, it is killed and reaped, `exitCode`
// becomes 1 and the result is false. When it cannot be started (no interpreter at that path, an
// empty path) the result is false and `exitCode` is left as it was.
bool RunInstallerScript(const PcSettingsPaths& paths, const std::vector<std::string>& arguments,
                        std::string& output, int32_t& exitCode, const RunLimits& limits = {});

}  // namespace tavo_pcset
