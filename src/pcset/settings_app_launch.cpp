#include "pcset/settings_app_launch.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vdkruntime/platform/env.h>

#include "pcset/panel.h"
#include <vdkglue/app_log.h>

namespace tavo_pcset {

namespace {

bool IsExecutableFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

// Spawns the program with none of the game's descriptors beyond the three standard ones, an empty
// signal mask and default signal actions, like a program started from the desktop.
int SpawnDetached(pid_t& pid, const char* program, char* const* argv, char* const* envp) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (::posix_spawn_file_actions_init(&actions) != 0) return -1;
  if (::posix_spawnattr_init(&attributes) != 0) {
    ::posix_spawn_file_actions_destroy(&actions);
    return -1;
  }
  sigset_t no_signals;
  sigset_t all_signals;
  sigemptyset(&no_signals);
  sigfillset(&all_signals);
  int result = ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  if (result == 0) result = ::posix_spawnattr_setsigmask(&attributes, &no_signals);
  if (result == 0) result = ::posix_spawnattr_setsigdefault(&attributes, &all_signals);
  if (result == 0) {
    result =
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  if (result == 0) result = ::posix_spawn(&pid, program, &actions, &attributes, argv, envp);
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
  return result;
}

// Nobody waits for the Settings app; without a wait its ended process would stay a zombie.
void ReapInBackground(pid_t pid) {
  try {
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread: the ended process stays a zombie until the game exits.
  }
}

}  // namespace

std::optional<std::filesystem::path> FindWineProgram(std::span<const std::string_view> candidates) {
  for (std::string_view candidate : candidates) {
    const std::filesystem::path path(candidate);
    if (path.is_absolute() && IsExecutableFile(path)) return path;
  }
  return std::nullopt;
}

SettingsAppStart StartSettingsApp(const std::filesystem::path& settings_app,
                                  const std::optional<std::filesystem::path>& wine) {
  if (!wine) return SettingsAppStart::kNoWine;
  std::error_code error;
  if (settings_app.empty() || !std::filesystem::is_regular_file(settings_app, error)) {
    return SettingsAppStart::kFailed;
  }
  // An absolute path starts with '/', so Wine can never read it as one of its options.
  const std::filesystem::path program = std::filesystem::absolute(settings_app, error);
  if (error) return SettingsAppStart::kFailed;

  std::string wine_text = wine->string();
  std::string program_text = program.string();
  std::vector<char*> argv{wine_text.data(), program_text.data(), nullptr};
  const vdk::platform::env::Block environment = vdk::platform::env::Block::Current();
  pid_t pid = 0;
  if (SpawnDetached(pid, wine_text.c_str(), argv.data(), environment.envp()) != 0) {
    return SettingsAppStart::kFailed;
  }
  ReapInBackground(pid);
  return SettingsAppStart::kStarted;
}

// The panel's "Open Settings app" button.
void Panel::OpenSettingsApp() {
  switch (StartSettingsApp(paths.settingsApp, FindWineProgram())) {
    case SettingsAppStart::kStarted:
      SetStatus("Settings is open. Its changes apply the next time the game starts.", false);
      VDK_LOG_INFO(vdk::AppLog(), "TAVO pcset settings_app=started");
      return;
    case SettingsAppStart::kNoWine:
      SetStatus("The Settings app cannot be started: it needs Wine, which is not installed.", true);
      VDK_LOG_WARN(vdk::AppLog(), "TAVO pcset settings_app=unavailable wine=missing");
      return;
    case SettingsAppStart::kFailed:
      SetStatus("The Settings app could not be started.", true);
      return;
  }
}

}  // namespace tavo_pcset
