// Runs a program as a child process for tests: arguments, extra environment variables, a working
// folder and a time limit; collects its exit code and everything it wrote to stdout and stderr.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {

struct ChildOptions {
  std::vector<std::string> arguments;
  // Added to (or replacing in) the test's own environment; a value of nullopt removes the name.
  std::map<std::string, std::optional<std::string>> environment;
  std::filesystem::path working_directory;  // empty: the test's own
  std::chrono::milliseconds time_limit{60000};
  // Called with the child's process id and everything it wrote so far, after each read (to send
  // it a signal once it printed something, for example).
  std::function<void(int pid, const std::string& output)> on_output;
};

struct ChildResult {
  bool started = false;
  bool timed_out = false;
  // The exit code, or -1 when the child ended by a signal.
  int exit_code = -1;
  int signal = 0;
  std::string output;  // stdout and stderr interleaved
};

ChildResult RunChild(const std::filesystem::path& program, const ChildOptions& options);

// The lines of a text file; empty when it does not exist.
std::vector<std::string> ReadLines(const std::filesystem::path& path);

}  // namespace tavo::test
