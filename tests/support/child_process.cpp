/*
 * RunChild starts a program with its stdout and stderr joined in one pipe, gathers what comes
 * through until end of file, an error or the time limit, then reaps the child and decodes its wait
 * status. BuildEnvironment and the argument list hold the text as owned strings, and Pointers lays
 * over them the null-terminated arrays that posix_spawn takes. ReadLines stands apart and reads a
 * text file.
 */
#include "support/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tavo::test {

namespace {

// Merging through a map leaves one entry per name: with MODE=a inherited, an option MODE=b yields
// just MODE=b, and nullopt yields no MODE at all.
std::vector<std::string> BuildEnvironment(const ChildOptions& options) {
  std::map<std::string, std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // Splitting at the first equals sign keeps later ones in the value: A=b=c becomes name A,
    // value b=c. An entry without one is dropped.
    const size_t equals = text.find('=');
    if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : options.environment) {
    if (value) {
      merged[name] = *value;
    } else {
      merged.erase(name);
    }
  }
  std::vector<std::string> result;
  for (const auto& [name, value] : merged) result.push_back(name + "=" + value);
  return result;
}

// The result points into the strings of texts, so texts must outlive it and stay unchanged while
// it is in use.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildResult RunChild(const std::filesystem::path& program, const ChildOptions& options) {
  ChildResult result;
  int pipe_fds[2];
  // Close-on-exec keeps the pipe's own descriptors out of the child; the copies that dup2 makes on
  // stdout and stderr lack the flag and survive.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return result;

  std::vector<std::string> argv_texts{program.string()};
  argv_texts.insert(argv_texts.end(), options.arguments.begin(), options.arguments.end());
  std::vector<std::string> env_texts = BuildEnvironment(options);
  std::vector<char*> argv = Pointers(argv_texts);
  std::vector<char*> envp = Pointers(env_texts);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
  if (!options.working_directory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, options.working_directory.c_str());
  }
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its write end, or read would never report end of file while the parent
  // itself still counted as a writer.
  close(pipe_fds[1]);
  if (spawned != 0) {
    close(pipe_fds[0]);
    // posix_spawn returns the error number instead of setting errno.
    result.output = std::string("spawn failed: ") + std::strerror(spawned);
    return result;
  }
  result.started = true;

  const auto deadline = std::chrono::steady_clock::now() + options.time_limit;
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd fd{pipe_fds[0], POLLIN, 0};
    // left is at least 1 here, so poll never gets a negative timeout, which would mean waiting
    // forever. The cap of 1000 also keeps the value within int.
    const int ready = poll(&fd, 1, static_cast<int>(std::min<int64_t>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) break;
    // A quiet slice (0) or an interrupted poll goes back to the deadline check.
    if (ready <= 0) continue;
    const ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
    if (got <= 0) break;  // every writer closed its end
    result.output.append(buffer, static_cast<size_t>(got));
    if (options.on_output) options.on_output(pid, result.output);
  }
  close(pipe_fds[0]);
  int status = 0;
  // This also collects a child killed at the deadline, so no zombie stays behind.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

}  // namespace tavo::test
