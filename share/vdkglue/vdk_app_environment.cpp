// The first start-up phase: the six paths of the run, the configuration file, logging and the log
// capture sink.
#include <system_error>

#include <vdkglue/log_capture_sink.h>
#include <vdkruntime/cvar/config.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/log_config.h>
#include <vdkruntime/platform/process.h>

#include "app_log.h"
#include "path_text.h"
#include "vdk_app.h"

namespace vdk {

namespace {

std::filesystem::path FlagPath(const cvar::Flag<std::string>& flag) {
  return PathFromUtf8(flag.Get());
}

// A configuration file that cannot even be tested (access denied on its folder) is treated as
// absent, with a warning, so that the run goes on with the flags it has.
bool ConfigFileExists(const std::filesystem::path& path) {
  // The error_code overload reports failure through error instead of throwing.
  std::error_code error;
  const bool exists = std::filesystem::exists(path, error);
  if (error && error != std::errc::no_such_file_or_directory) {
    VDK_LOG_WARN(AppLog(), "Cannot check the configuration file {}: {}", PathToUtf8(path),
                 error.message());
    return false;
  }
  return exists;
}

}  // namespace

// Works in a fixed order: paths from the flags, the OnConfigurePaths hook, the configuration file,
// then logging. The paths are taken before the file is loaded, so path flags set in that file do
// not change them, while the log flags are read afterwards and do see it.
bool VdkApp::SetupEnvironment() {
  const std::filesystem::path executable_folder = platform::GetExecutableFolder();
  cvar::LibraryFlags& flags = cvar::Library();

  PathConfig paths;
  paths.game_data_root = FlagPath(flags.game_data_root);
  paths.user_data_root = flags.user_data_root.Get().empty()
                             ? platform::GetUserFolder() / name()
                             : FlagPath(flags.user_data_root);
  paths.update_data_root = FlagPath(flags.update_data_root);
  // Derived before the hook runs: a hook that changes user_data_root must change cache_root too if
  // the cache is to follow.
  paths.cache_root = flags.cache_root.Get().empty() ? paths.user_data_root / "cache"
                                                    : FlagPath(flags.cache_root);
  paths.metadata_root = FlagPath(flags.metadata_root);
  paths.config_file = executable_folder / (name() + ".toml");
  OnConfigurePaths(paths);

  game_data_root_ = paths.game_data_root;
  user_data_root_ = paths.user_data_root;
  update_data_root_ = paths.update_data_root;
  cache_root_ = paths.cache_root;
  metadata_root_ = paths.metadata_root;
  config_file_ = paths.config_file;
  // Moved from last, after the single members have taken their copies.
  paths_ = std::move(paths);

  const bool config_exists = ConfigFileExists(config_file_);
  if (config_exists) cvar::LoadConfig(config_file_);

  const std::string log_file = flags.log_file.Get();
  std::string level = flags.log_level.Get();
  // Verbose raises just the level "info"; a level such as "debug" or "error" stays as chosen.
  if (flags.log_verbose.Get() && level == "info") level = "trace";
  LogConfig log_config =
      BuildLogConfig(log_file, level, ParseCategoryLevelsFromConfig(config_file_));
  // Without a named log file, the log goes to a "logs" folder beside the executable, under the
  // application's name.
  if (log_file.empty()) {
    log_config.application_name = name();
    log_config.log_directory = PathToUtf8(executable_folder / "logs");
  }
  InitLogging(log_config);
  RegisterLogLevelCallback();

  // Added after InitLogging and before the hook and the lines below, so the console overlay, which
  // is given this sink, can show them.
  log_capture_sink_ = std::make_shared<LogCaptureSink>();
  logging::AddSink(log_capture_sink_);
  OnPostInitLogging();

  // Reported here rather than at the load, because logging was not yet set up then.
  if (config_exists) VDK_LOG_DEBUG(AppLog(), "Loaded config: {}", PathToUtf8(config_file_.filename()));
  VDK_LOG_DEBUG(AppLog(), "{} starting", name());
  if (!game_data_root_.empty()) VDK_LOG_DEBUG(AppLog(), "  Game directory: {}", PathToUtf8(game_data_root_));
  if (!user_data_root_.empty()) VDK_LOG_DEBUG(AppLog(), "  User data:      {}", PathToUtf8(user_data_root_));
  if (!update_data_root_.empty()) {
    VDK_LOG_DEBUG(AppLog(), "  Update data:    {}", PathToUtf8(update_data_root_));
  }
  VDK_LOG_DEBUG(AppLog(), "  Cache root:     {}", PathToUtf8(cache_root_));
  if (!metadata_root_.empty()) VDK_LOG_DEBUG(AppLog(), "  Metadata root:  {}", PathToUtf8(metadata_root_));
  return true;
}

}  // namespace vdk
