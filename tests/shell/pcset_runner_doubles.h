// The settings-script double of the PC settings panel's runner tests (pcset_doubles/
// tavo_installer.py) and the installation paths that run it with the system's Python.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pcset/installer_runner.h"
#include "pcset/script_job.h"

namespace tavo::test::pcset {

inline constexpr char kPython[] = "/usr/bin/python3";

// The folder that holds the double as tavo_installer.py.
std::filesystem::path DoublesFolder();

// Paths that run the double with the system's Python; no Settings app.
tavo_pcset::PcSettingsPaths DoublePaths(std::string home = "/home/player");

// True when the system's Python can run the doubles.
bool HavePython();

// The items the double's do:args action printed: "B=<flag>", then its argument vector (the script
// path first).
std::vector<std::string> PrintedArguments(const std::string& output);

// The number printed after "<tag> " at the start of a line, if any.
std::optional<long> PrintedNumber(const std::string& output, std::string_view tag);

// True once no process with this id exists any more (it ended and was reaped).
bool ProcessGone(long pid);

// Waits until the job is done and its thread has let go of it; false when that takes longer than
// the limit.
bool WaitForJob(const std::shared_ptr<tavo_pcset::ScriptJob>& job,
                std::chrono::seconds limit = std::chrono::seconds(120));

// A deadline for RunLimits::expired that the test controls, so that no run depends on how fast the
// double starts: it passes once `happened` returns true (the double signalled that it got through
// the steps before its hang), or, should that never come, `bound` after the run started. Asked on
// the runner's thread, so `happened` may look at the run's output.
std::function<bool()> ExpiresOnce(std::function<bool()> happened,
                                  std::chrono::seconds bound = std::chrono::seconds(60));

}  // namespace tavo::test::pcset
