/*
 * Turns flags, config file entries and a LogConfig into log levels and an optional log file.
 * InitLoggingEarly sets a level from the flags alone; later InitLogging applies a full LogConfig
 * and swaps the file sink. One mutex-guarded FileSink remembers the current sink and path, so that
 * a repeated InitLogging can remove the old sink and CurrentLogFile can report the path. After
 * RegisterLogLevelCallback, changes to the level flags take effect while the program runs.
 */
#include <cstdio>
#include <mutex>

#include <spdlog/sinks/basic_file_sink.h>

#include <vdkruntime/cvar/config.h>
#include <vdkruntime/cvar/registry.h>
#include <vdkruntime/log_config.h>

#include "../cvar/toml_file.h"

namespace vdk {

namespace {

// Where the logging set-up reports its own problems.
LogCategoryId LoggingLog() {
  // Registered on first use, and once only, so every report shares one category.
  static const LogCategoryId id = RegisterLogCategory("logging");
  return id;
}

// Only a is folded, and only A to Z, so b must already be lower case: "WARN" matches "warn", but
// not the other way round.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

// The file sink of the last InitLogging, replaced by the next.
struct FileSink {
  // Guards sink and path, which are set and cleared together.
  std::mutex mutex;
  spdlog::sink_ptr sink;
  std::optional<std::filesystem::path> path;
};

FileSink& TheFileSink() {
  // Never deleted, so it stays usable by code that runs while static objects are destroyed at
  // exit.
  static FileSink* file_sink = new FileSink();
  return *file_sink;
}

// The level the flags log_level and log_verbose ask for; nothing when log_level gives none.
std::optional<spdlog::level::level_enum> LevelFromFlags() {
  const std::optional<std::string> level = cvar::GetFlagByName("log_level");
  if (!level) return std::nullopt;
  const std::optional<std::string> verbose = cvar::GetFlagByName("log_verbose");
  // log_verbose only turns "info" into trace. A level such as "debug" or "error" is kept as given,
  // and verbose text that is no boolean counts as false.
  if (verbose && cvar::ParseBoolText(*verbose).value_or(false) && *level == "info") {
    return spdlog::level::trace;
  }
  return ParseLogLevel(*level);
}

std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::filesystem::path FromUtf8(std::string_view text) {
  // Built from char8_t so that the bytes are read as UTF-8 whatever the platform's narrow encoding
  // is.
  return std::filesystem::path(
      std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

}  // namespace

// Accepts the names in any ASCII case, with "warning" and "err" as second spellings. Other text,
// including a name with spaces around it, gives nothing.
std::optional<spdlog::level::level_enum> ParseLogLevel(std::string_view text) {
  struct Name {
    std::string_view text;
    spdlog::level::level_enum level;
  };
  static constexpr Name kNames[] = {
      {"trace", spdlog::level::trace},  {"debug", spdlog::level::debug},
      {"info", spdlog::level::info},    {"warn", spdlog::level::warn},
      {"warning", spdlog::level::warn}, {"error", spdlog::level::err},
      {"err", spdlog::level::err},      {"critical", spdlog::level::critical},
      {"off", spdlog::level::off},
  };
  for (const Name& name : kNames) {
    if (EqualsIgnoreCase(text, name.text)) return name.level;
  }
  return std::nullopt;
}

void InitLoggingEarly() {
  // The console sink exists from the first use of logging; what is left is the level.
  logging::ConsoleSink();
  logging::SetDefaultLevel(LevelFromFlags().value_or(spdlog::level::info));
}

logging::CategoryLevels ParseCategoryLevelsFromConfig(const std::filesystem::path& config_file) {
  logging::CategoryLevels levels;
  std::error_code error;
  // The error_code overload reports trouble through its result instead of throwing, so an
  // unreachable file simply means no overrides.
  if (!std::filesystem::exists(config_file, error)) return levels;
  const cvar::internal::TomlFile file = cvar::internal::ParseTomlFile(config_file);
  if (!file.table) return levels;
  const toml::table* table = (*file.table)[cvar::kLogCategoriesTable].as_table();
  if (table == nullptr) return levels;
  for (const auto& [key, node] : *table) {
    const std::string name(key.str());
    // Empty for a value that is not a string, so an entry such as 3 is warned about and skipped
    // like a misspelt name, and the remaining entries still count.
    const std::optional<std::string_view> text = node.value<std::string_view>();
    const std::optional<spdlog::level::level_enum> level =
        text ? ParseLogLevel(*text) : std::nullopt;
    if (!level) {
      VDK_LOG_WARN(LoggingLog(), "{}: [{}] {}: not a log level", config_file.string(),
                   cvar::kLogCategoriesTable, name);
      continue;
    }
    levels[name] = *level;
  }
  return levels;
}

LogConfig BuildLogConfig(std::string_view log_file, std::string_view level,
                         logging::CategoryLevels category_levels) {
  LogConfig config;
  if (!log_file.empty()) config.log_file = FromUtf8(log_file);
  // An unknown level is reported and config.level keeps the value LogConfig starts with.
  if (std::optional<spdlog::level::level_enum> parsed = ParseLogLevel(level)) {
    config.level = *parsed;
  } else {
    VDK_LOG_WARN(LoggingLog(), "Unknown log level '{}'; logging at info", level);
  }
  config.category_levels = std::move(category_levels);
  return config;
}

// An explicit file wins over the directory. Directory "logs" with application name "game" gives
// logs/game.log; with neither file nor directory there is no log file.
std::optional<std::filesystem::path> LogFilePath(const LogConfig& config) {
  if (config.log_file) return config.log_file;
  if (config.log_directory.empty()) return std::nullopt;
  const std::string name = config.application_name.empty() ? "vdk" : config.application_name;
  return FromUtf8(config.log_directory) / FromUtf8(name + ".log");
}

bool InitLogging(const LogConfig& config) {
  logging::SetDefaultLevel(config.level);
  logging::SetCategoryLevelOverrides(config.category_levels);

  FileSink& file = TheFileSink();
  std::lock_guard lock(file.mutex);
  // The old sink is detached before the new file is opened, so messages do not go to both, and a
  // failed open leaves no file sink at all.
  if (file.sink) {
    logging::RemoveSink(file.sink);
    file.sink.reset();
    file.path.reset();
  }
  const std::optional<std::filesystem::path> path = LogFilePath(config);
  // Having no file to write is a valid set-up, not a failure.
  if (!path) return true;
  std::error_code error;
  // The error is not looked at here: if the directory is missing, opening the file fails below and
  // is reported there.
  if (path->has_parent_path()) std::filesystem::create_directories(path->parent_path(), error);
  try {
    // The true argument truncates, so each InitLogging starts its file afresh.
    file.sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path->string(), true);
  } catch (const spdlog::spdlog_ex& failure) {
    std::fprintf(stderr, "Failed to open log file %s: %s; logging to standard error only\n",
                 Utf8(*path).c_str(), failure.what());
    std::fflush(stderr);
    return false;
  }
  logging::AddSink(file.sink);
  // Recorded only once the file is open, so CurrentLogFile never names one that failed to open.
  file.path = path;
  return true;
}

std::optional<std::filesystem::path> CurrentLogFile() {
  FileSink& file = TheFileSink();
  std::lock_guard lock(file.mutex);
  return file.path;
}

void RegisterLogLevelCallback() {
  // Further calls do nothing, so the callbacks are not registered twice.
  static std::once_flag once;
  std::call_once(once, [] {
    // The new text is ignored because the level depends on both flags; LevelFromFlags reads them
    // again whichever one changed.
    auto apply = [](std::string_view) {
      if (std::optional<spdlog::level::level_enum> level = LevelFromFlags()) {
        logging::SetDefaultLevel(*level);
      } else {
        VDK_LOG_WARN(LoggingLog(), "Unknown log level '{}'; level left as it was",
                     cvar::GetFlagByName("log_level").value_or(""));
      }
    };
    cvar::RegisterChangeCallback("log_level", apply);
    cvar::RegisterChangeCallback("log_verbose", apply);
  });
}

void FlushLogging() {
  logging::Flush();
  std::fflush(stderr);
}

}  // namespace vdk
