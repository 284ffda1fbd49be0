#include "pcset/settings_app_launch.h"

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <vdkglue/app_log.h>

#include "os/spawn.h"
#include "pcset/panel.h"

namespace tavo_pcset {

namespace {

bool IsExecutableFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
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

  const std::string wine_text = wine->string();
  const std::optional<pid_t> spawned =
      tavo::os::SpawnProgram(wine_text, {wine_text, program.string()});
  if (!spawned) return SettingsAppStart::kFailed;
  ReapInBackground(*spawned);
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
