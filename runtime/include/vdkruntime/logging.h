// Log categories: one spdlog logger per named category, all writing to one shared set of sinks.
// Every line carries its source file, line and function.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/sink.h>

namespace vdk {

// Handle of a registered category. Only values returned by RegisterLogCategory name a category.
enum class LogCategoryId : uint16_t {};

// Returns the category's id, creating its logger on the first call for the name. Thread-safe;
// the same name always gives the same id.
LogCategoryId RegisterLogCategory(std::string_view name);

// The category's logger, valid for the rest of the process; null for an id never handed out.
spdlog::logger* GetLoggerRaw(LogCategoryId id);

namespace logging {

// Most categories a process can register; further names share the first category's logger and
// the overflow is reported as an error.
inline constexpr size_t kMaxCategories = 256;

// Line layout of every sink: time, category, level, source file:line function, message.
inline constexpr const char* kPattern = "[%Y-%m-%d %H:%M:%S.%e] [%n] [%^%l%$] [%s:%# %!] %v";

// Adds a sink to every category, present and future, and gives it kPattern (set another pattern
// on the sink afterwards to override it). Removing a sink never added does nothing.
void AddSink(spdlog::sink_ptr sink);
void RemoveSink(const spdlog::sink_ptr& sink);

// Writes out whatever the sinks buffer.
void Flush();

// Level of one category, and the level of every category registered now or later (categories
// with a level override keep their override).
void SetCategoryLevel(LogCategoryId id, spdlog::level::level_enum level);
spdlog::level::level_enum CategoryLevel(LogCategoryId id);
void SetDefaultLevel(spdlog::level::level_enum level);
spdlog::level::level_enum DefaultLevel();

// Levels by category name, applied to those categories now and when they are registered later.
// Replaces the previous overrides: a category that loses its override takes the default level.
using CategoryLevels = std::map<std::string, spdlog::level::level_enum, std::less<>>;
void SetCategoryLevelOverrides(CategoryLevels levels);
CategoryLevels CategoryLevelOverrides();

// The standard-error sink that every category has from the start.
spdlog::sink_ptr ConsoleSink();

// Formats and writes one line (what VDK_LOG expands to). The formatting happens out of line, so a
// log call compiles to a call instead of an instance of spdlog's and fmt's formatting templates
// (several seconds of compile time for a file with a few calls); a formatting error writes the
// error in place of the line.
void WriteFormatted(spdlog::logger& logger, spdlog::source_loc location,
                    spdlog::level::level_enum level, fmt::string_view format,
                    fmt::format_args args) noexcept;

template <typename... Args>
void Write(spdlog::logger& logger, spdlog::source_loc location, spdlog::level::level_enum level,
           fmt::format_string<Args...> format, Args&&... args) {
  WriteFormatted(logger, location, level, format, fmt::make_format_args(args...));
}

}  // namespace logging
}  // namespace vdk

// Logs on a category with the caller's source location; the arguments are formatted only when the
// category's level lets the line through. Example: VDK_LOG_WARN(cpu, "Unknown trap type {}", t).
#define VDK_LOG(category_id, level, ...)                                                      \
  do {                                                                                        \
    if (::spdlog::logger* vdk_log_logger_ = ::vdk::GetLoggerRaw(category_id);                 \
        vdk_log_logger_ != nullptr && vdk_log_logger_->should_log(level)) {                   \
      ::vdk::logging::Write(*vdk_log_logger_,                                                 \
                            ::spdlog::source_loc{__FILE__, __LINE__, SPDLOG_FUNCTION}, level, \
                            __VA_ARGS__);                                                     \
    }                                                                                         \
  } while (false)

#define VDK_LOG_TRACE(category_id, ...) VDK_LOG(category_id, ::spdlog::level::trace, __VA_ARGS__)
#define VDK_LOG_DEBUG(category_id, ...) VDK_LOG(category_id, ::spdlog::level::debug, __VA_ARGS__)
#define VDK_LOG_INFO(category_id, ...) VDK_LOG(category_id, ::spdlog::level::info, __VA_ARGS__)
#define VDK_LOG_WARN(category_id, ...) VDK_LOG(category_id, ::spdlog::level::warn, __VA_ARGS__)
#define VDK_LOG_ERROR(category_id, ...) VDK_LOG(category_id, ::spdlog::level::err, __VA_ARGS__)
#define VDK_LOG_CRITICAL(category_id, ...) \
  VDK_LOG(category_id, ::spdlog::level::critical, __VA_ARGS__)
