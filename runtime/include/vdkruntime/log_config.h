// Setting up logging for a program: standard error from the start, then the level, the category
// levels and the log file once the flags and the configuration file are known.
//
//   vdk::InitLoggingEarly();                          // right after the flags are parsed
//   ...                                               // configuration file loaded
//   vdk::LogConfig config = vdk::BuildLogConfig(log_file, level, ParseCategoryLevelsFromConfig(f));
//   vdk::InitLogging(config);
//   vdk::RegisterLogLevelCallback();                  // log_level changes apply at once
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <vdkruntime/logging.h>

namespace vdk {

struct LogConfig {
  // The log file; none writes <log_directory>/<application_name>.log instead, or no file at all
  // when the log directory is empty.
  std::optional<std::filesystem::path> log_file;
  spdlog::level::level_enum level = spdlog::level::info;
  // Levels of single categories, by name (see logging::SetCategoryLevelOverrides).
  logging::CategoryLevels category_levels;
  // Name of the log file inside the log directory ("vdk" when empty); UTF-8.
  std::string application_name;
  // UTF-8; created when missing.
  std::string log_directory;
};

// "trace", "debug", "info", "warn" or "warning", "error" or "err", "critical", "off", in any
// letter case; nothing for another text.
std::optional<spdlog::level::level_enum> ParseLogLevel(std::string_view text);

// Logging to standard error at the level of the flag log_level when that is registered and valid
// (info otherwise). Safe to call more than once.
void InitLoggingEarly();

// The [log_categories] table of the configuration file (cvar/config.h): category name = level
// text. A missing file or table gives an empty map; an unreadable or malformed file too (LoadConfig
// reports the file's problems); a value that is not a level text is logged and skipped.
logging::CategoryLevels ParseCategoryLevelsFromConfig(const std::filesystem::path& config_file);

// The configuration from the flags' texts: log_file (empty: none), the level (an unknown text is
// logged and gives info) and the category levels. The application name and log directory are left
// empty for the caller to fill in.
LogConfig BuildLogConfig(std::string_view log_file, std::string_view level,
                         logging::CategoryLevels category_levels);

// The file InitLogging writes for the configuration; none when it writes no file.
std::optional<std::filesystem::path> LogFilePath(const LogConfig& config);

// Applies the levels and opens the log file (replacing the file of an earlier call), truncating
// it. A file that cannot be opened is reported on standard error and logging goes on without it;
// the result is false then.
bool InitLogging(const LogConfig& config);

// The file the logs are being written to; none when there is no log file.
std::optional<std::filesystem::path> CurrentLogFile();

// Makes later changes of the flags log_level and log_verbose set the default level (log_verbose
// with log_level "info" logs at trace). Registering more than once has no further effect.
void RegisterLogLevelCallback();

// Writes out everything the sinks buffer, standard error included.
void FlushLogging();

}  // namespace vdk
