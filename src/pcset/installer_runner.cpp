#include "pcset/installer_runner.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vdkruntime/platform/env.h>

#include "os/spawn.h"
#include "os/unique_fd.h"

namespace tavo_pcset {
namespace {

using Clock = std::chrono::steady_clock;
using tavo::os::UniqueFd;

constexpr size_t kReadChunkBytes = 8192;
// While nothing arrives, the child's end is looked for in steps of this length.
constexpr std::chrono::milliseconds kWaitStep{20};
// The exit code reported for a child that had to be stopped.
constexpr int32_t kStoppedExitCode = 1;

int32_t ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return kStoppedExitCode;
}

// The child's exit code once it has ended (and is reaped), nothing while it runs. A child that
// cannot be waited for any more (reaped elsewhere) counts as ended with an unknown, failing code.
std::optional<int32_t> TryReap(pid_t pid) {
  for (;;) {
    int status = 0;
    const pid_t reaped = waitpid(pid, &status, WNOHANG);
    if (reaped == pid) return ExitCodeOf(status);
    if (reaped == 0) return std::nullopt;
    if (errno != EINTR) return kStoppedExitCode;
  }
}

// When the run is out of time: `limits.timeout` after the child's start, or once the limits' own
// `expired` says so.
class RunDeadline {
 public:
  explicit RunDeadline(const RunLimits& limits)
      : at_(Clock::now() + limits.timeout), expired_(limits.expired) {}

  bool Passed() const { return expired_ ? expired_() : Clock::now() >= at_; }

  // How long a wait may last before the deadline is looked at again: one step, less when the
  // timeout ends sooner, nothing once it has.
  Clock::duration NextWait() const {
    if (expired_) return kWaitStep;
    return std::clamp<Clock::duration>(at_ - Clock::now(), Clock::duration::zero(), kWaitStep);
  }

 private:
  Clock::time_point at_;
  const std::function<bool()>& expired_;  // the run's limits outlive its deadline
};

// Waits for the child in steps until the deadline.
std::optional<int32_t> ReapBefore(pid_t pid, const RunDeadline& deadline) {
  for (;;) {
    if (std::optional<int32_t> code = TryReap(pid)) return code;
    if (deadline.Passed()) return std::nullopt;
    std::this_thread::sleep_for(deadline.NextWait());
  }
}

void KillAndReap(pid_t pid) {
  kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

enum class ReadStatus { kData, kNothing, kClosed, kOverflow };

// Reads what the (non-blocking) pipe holds, at most one chunk, into the output; the run's share of
// the output stays within `limit` bytes.
class OutputReader {
 public:
  OutputReader(int fd, std::string& output, size_t limit)
      : fd_(fd), output_(output), limit_(limit) {}

  ReadStatus ReadChunk() {
    char buffer[kReadChunkBytes];
    for (;;) {
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n > 0) {
        const size_t room = limit_ - collected_;
        const size_t take = std::min(static_cast<size_t>(n), room);
        output_.append(buffer, take);
        collected_ += take;
        return take < static_cast<size_t>(n) ? ReadStatus::kOverflow : ReadStatus::kData;
      }
      if (n == 0) return ReadStatus::kClosed;
      if (errno == EINTR) continue;
      return errno == EAGAIN ? ReadStatus::kNothing : ReadStatus::kClosed;
    }
  }

  // Reads until nothing more waits (another process holding the pipe may keep it open), the
  // output bound is passed or the deadline is reached.
  ReadStatus Drain(const RunDeadline& deadline) {
    ReadStatus status = ReadStatus::kData;
    while (status == ReadStatus::kData && !deadline.Passed())
      status = ReadChunk();
    return status;
  }

 private:
  int fd_;
  std::string& output_;
  size_t limit_;
  size_t collected_ = 0;
};

int PollTimeoutMs(const RunDeadline& deadline) {
  return static_cast<int>(
      std::chrono::ceil<std::chrono::milliseconds>(deadline.NextWait()).count());
}

}  // namespace

bool HasInstallationPaths(const PcSettingsPaths& paths) {
  return !paths.home.empty() && !paths.python.empty() && !paths.tools.empty();
}

std::vector<std::string> InstallerArgumentVector(const PcSettingsPaths& paths,
                                                 const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{paths.python, "-B", paths.tools + "/" + kInstallerScriptName};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  argv.push_back("--home");
  argv.push_back(paths.home);
  return argv;
}

bool RunInstallerScript(const PcSettingsPaths& paths, const std::vector<std::string>& arguments,
                        std::string& output, int32_t& exitCode, const RunLimits& limits) {
  // Both ends close on exec, so that a child started meanwhile by another thread (another job)
  // never holds this pipe; the child gets the write end as its standard output and error only.
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  UniqueFd read_end(ends[0]);
  UniqueFd write_end(ends[1]);
  // Only the game's end is non-blocking: the child writes to an ordinary blocking pipe.
  if (fcntl(read_end.get(), F_SETFL, O_NONBLOCK) != 0) return false;

  const std::optional<pid_t> child = tavo::os::SpawnProgram(
      paths.python, InstallerArgumentVector(paths, arguments), write_end.get());
  write_end.Reset();
  if (!child) return false;
  const pid_t pid = *child;
  const RunDeadline deadline(limits);

  // Read as long as output arrives, so that the child never blocks on a full pipe; the deadline is
  // checked before every read, so a child that keeps printing is still stopped in time. While
  // nothing arrives, look for the child's end; once it has ended, take what is left and stop,
  // even if a process it started still holds the pipe.
  OutputReader reader(read_end.get(), output, limits.maxOutputBytes);
  std::optional<int32_t> ended;
  bool overflow = false;
  while (!deadline.Passed()) {
    pollfd ready{read_end.get(), POLLIN, 0};
    const int count = poll(&ready, 1, PollTimeoutMs(deadline));
    if (count < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (count > 0) {
      const ReadStatus status = reader.ReadChunk();
      if (status == ReadStatus::kData) continue;
      overflow = status == ReadStatus::kOverflow;
      if (status != ReadStatus::kNothing) break;
    }
    if ((ended = TryReap(pid))) {
      overflow = reader.Drain(deadline) == ReadStatus::kOverflow;
      break;
    }
  }
  read_end.Reset();

  if (!ended && !overflow) ended = ReapBefore(pid, deadline);
  if (!ended) KillAndReap(pid);
  if (!ended || overflow) {
    exitCode = kStoppedExitCode;
    return false;
  }
  exitCode = *ended;
  return true;
}

}  // namespace tavo_pcset
