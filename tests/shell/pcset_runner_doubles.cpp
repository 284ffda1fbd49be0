/*
 * Helpers shared by the runner tests: they build paths that make the runner start the Python
 * double, pick items out of the double's captured output, and wait or set deadlines by the steady
 * clock. The parsers keep no state between calls; the closure from ExpiresOnce does, as it
 * remembers its own deadline.
 */
#include "pcset_runner_doubles.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace tavo::test::pcset {

// From the build (not __FILE__, which a compiler cache may make relative to the build folder).
std::filesystem::path DoublesFolder() {
  return TAVO_PCSET_DOUBLES_DIR;
}

tavo_pcset::PcSettingsPaths DoublePaths(std::string home) {
  return {std::move(home), kPython, DoublesFolder().string(), ""};
}

bool HavePython() {
  return access(kPython, X_OK) == 0;
}

std::vector<std::string> PrintedArguments(const std::string& output) {
  std::vector<std::string> items;
  const size_t start = output.find("B=");
  if (start == std::string::npos) return items;
  size_t from = start;
  // Each item ends in a NUL, so an empty argument is kept as an empty item, and text after the
  // last NUL is dropped.
  for (size_t end = output.find('\0', from); end != std::string::npos;
       end = output.find('\0', from)) {
    items.push_back(output.substr(from, end - from));
    from = end + 1;
  }
  return items;
}

std::optional<long> PrintedNumber(const std::string& output, std::string_view tag) {
  const std::string marker = std::string(tag) + " ";
  for (size_t at = output.find(marker); at != std::string::npos;
       at = output.find(marker, at + 1)) {
    // With the tag PID, "XPID 5\nPID 7" gives 7: the first match is not at a line start.
    if (at == 0 || output[at - 1] == '\n') return std::strtol(output.c_str() + at + marker.size(),
                                                              nullptr, 10);
  }
  return std::nullopt;
}

bool ProcessGone(long pid) {
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

bool WaitForJob(const std::shared_ptr<tavo_pcset::ScriptJob>& job, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    bool done = false;
    {
      const std::lock_guard lock(job->mutex);
      done = job->done;
    }
    // The caller must hold exactly one reference; a second copy would keep this false until the
    // limit.
    if (done && job.use_count() == 1) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::function<bool()> ExpiresOnce(std::function<bool()> happened, std::chrono::seconds bound) {
  std::optional<std::chrono::steady_clock::time_point> give_up;
  return [happened = std::move(happened), bound, give_up]() mutable {
    const auto now = std::chrono::steady_clock::now();
    // The bound counts from the first call, so each run needs its own closure.
    if (!give_up) give_up = now + bound;
    return happened() || now >= *give_up;
  };
}

}  // namespace tavo::test::pcset
