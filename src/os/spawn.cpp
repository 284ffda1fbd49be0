/*
 * Starts a child through posix_spawn with its descriptors and signal state spelled out beforehand.
 * SpawnOptions holds the file actions and attributes; SpawnProgram has Configure fill them, builds
 * the argument array and passes it all with the environment to one call. A failed step gives an
 * empty result.
 */
#include "os/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <vdkruntime/platform/env.h>

namespace tavo::os {

namespace {

// posix_spawn's two option records, destroyed when they go.
class SpawnOptions {
 public:
  // Each init result is remembered by itself, so that the destructor frees just the records that
  // were set up, even when the other init failed.
  SpawnOptions() {
    actions_ready_ = posix_spawn_file_actions_init(&actions_) == 0;
    attributes_ready_ = posix_spawnattr_init(&attributes_) == 0;
  }
  ~SpawnOptions() {
    if (actions_ready_) posix_spawn_file_actions_destroy(&actions_);
    if (attributes_ready_) posix_spawnattr_destroy(&attributes_);
  }
  SpawnOptions(const SpawnOptions&) = delete;
  SpawnOptions& operator=(const SpawnOptions&) = delete;

  bool Configure(std::optional<int> output_fd) {
    if (!actions_ready_ || !attributes_ready_) return false;
    // File actions run in the order they are added: the copies onto 1 and 2 must come before the
    // closing from 3 up, which would otherwise take output_fd away first.
    if (output_fd && (posix_spawn_file_actions_adddup2(&actions_, *output_fd, STDOUT_FILENO) != 0 ||
                      posix_spawn_file_actions_adddup2(&actions_, *output_fd, STDERR_FILENO) != 0 ||
                      posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null",
                                                       O_RDONLY, 0) != 0)) {
      return false;
    }
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    // Storing the two signal sets is not enough: posix_spawn applies them only when the flags name
    // them.
    return posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1) == 0 &&
           posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
           posix_spawnattr_setsigdefault(&attributes_, &all) == 0 &&
           posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) ==
               0;
  }

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attributes_{};
  bool actions_ready_ = false;
  bool attributes_ready_ = false;
};

}  // namespace

std::optional<pid_t> SpawnProgram(const std::string& program, const std::vector<std::string>& argv,
                                  std::optional<int> output_fd) {
  SpawnOptions options;
  if (!options.Configure(output_fd)) return std::nullopt;
  // The array borrows argv's characters, which outlive the call; the extra slot holds the null
  // pointer that ends it.
  std::vector<char*> pointers;
  pointers.reserve(argv.size() + 1);
  for (const std::string& argument : argv)
    pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);
  const vdk::platform::env::Block environment = vdk::platform::env::Block::Current();
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), options.actions(), options.attributes(), pointers.data(),
                  environment.envp()) != 0) {
    return std::nullopt;
  }
  return pid;
}

}  // namespace tavo::os
