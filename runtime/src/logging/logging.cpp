/*
 * Keeps the process's log categories and hands out spdlog loggers by small numeric id. Registering
 * a name takes a mutex, builds a logger on the shared sink and publishes its pointer in an atomic
 * array; looking up an id then reads that array without the mutex. The free functions below are
 * thin wrappers over the single Registry. Levels come from two places, a default and a map of
 * overrides by name, and the mutex keeps both in step with the loggers already made.
 */
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <vdkruntime/logging.h>

namespace vdk {

namespace {

// Every category logger has the one fan-out sink; adding or removing a sink changes the fan-out,
// so it reaches every category at once.
class Registry {
 public:
  Registry()
      : fanout_(std::make_shared<spdlog::sinks::dist_sink_mt>()),
        console_(std::make_shared<spdlog::sinks::stderr_color_sink_mt>()) {
    console_->set_pattern(logging::kPattern);
    fanout_->add_sink(console_);
  }

  // Registering a known name returns its existing id, so separate call sites can share a category.
  // The id is the logger's position in owned_, which only grows, so ids and raw logger pointers
  // stay valid.
  LogCategoryId Register(std::string_view name) {
    std::lock_guard lock(mutex_);
    std::string key(name);
    if (auto it = ids_.find(key); it != ids_.end()) return it->second;
    // A name past the limit becomes an alias of category 0. Storing the alias in ids_ means the
    // error is logged once per name, since the next call returns at the lookup above.
    if (owned_.size() == logging::kMaxCategories) {
      spdlog::logger* first = owned_.front().get();
      first->error("Log category limit {} reached; '{}' logs as '{}'", logging::kMaxCategories, key,
                   first->name());
      ids_.emplace(std::move(key), LogCategoryId{0});
      return LogCategoryId{0};
    }
    auto logger = std::make_shared<spdlog::logger>(key, fanout_);
    logger->set_level(LevelFor(key));
    // Warnings and worse are flushed at once; lower levels may sit in a sink's buffer until Flush
    // or the sink's own flushing.
    logger->flush_on(spdlog::level::warn);
    const auto index = static_cast<uint16_t>(owned_.size());
    // The pointer is stored before count_ is raised. Get reads them in the opposite order, so an
    // index it accepts has its logger in place.
    loggers_[index].store(logger.get(), std::memory_order_release);
    owned_.push_back(std::move(logger));
    count_.store(owned_.size(), std::memory_order_release);
    ids_.emplace(std::move(key), LogCategoryId{index});
    return LogCategoryId{index};
  }

  // Returns null for an id that has not been registered.
  spdlog::logger* Get(LogCategoryId id) const {
    const auto index = static_cast<size_t>(id);
    if (index >= count_.load(std::memory_order_acquire)) return nullptr;
    return loggers_[index].load(std::memory_order_acquire);
  }

  void SetDefaultLevel(spdlog::level::level_enum level) {
    std::lock_guard lock(mutex_);
    default_level_ = level;
    for (const auto& logger : owned_) {
      // A category with an override keeps its level when the default changes.
      if (!overrides_.contains(logger->name())) logger->set_level(level);
    }
  }

  spdlog::level::level_enum DefaultLevel() {
    std::lock_guard lock(mutex_);
    return default_level_;
  }

  // Replaces the whole map: a category left out of the new one falls back to the default level.
  // Names not registered yet may be listed, as Register looks them up when they arrive.
  void SetOverrides(logging::CategoryLevels levels) {
    std::lock_guard lock(mutex_);
    overrides_ = std::move(levels);
    for (const auto& logger : owned_)
      logger->set_level(LevelFor(logger->name()));
  }

  logging::CategoryLevels Overrides() {
    std::lock_guard lock(mutex_);
    return overrides_;
  }

  spdlog::sinks::dist_sink_mt& fanout() { return *fanout_; }
  const spdlog::sink_ptr& console() const { return console_; }

 private:
  // Called with the lock held.
  spdlog::level::level_enum LevelFor(std::string_view name) const {
    auto it = overrides_.find(name);
    return it != overrides_.end() ? it->second : default_level_;
  }

  std::shared_ptr<spdlog::sinks::dist_sink_mt> fanout_;
  spdlog::sink_ptr console_;
  logging::CategoryLevels overrides_;
  std::mutex mutex_;
  std::unordered_map<std::string, LogCategoryId> ids_;
  std::vector<std::shared_ptr<spdlog::logger>> owned_;
  // Lock-free lookup for GetLoggerRaw, which logging call sites use on every line.
  std::array<std::atomic<spdlog::logger*>, logging::kMaxCategories> loggers_{};
  std::atomic<size_t> count_{0};
  spdlog::level::level_enum default_level_ = spdlog::level::info;
};

// Never destroyed, so that code running during process exit can still log.
Registry& TheRegistry() {
  static Registry* registry = new Registry();
  return *registry;
}

}  // namespace

LogCategoryId RegisterLogCategory(std::string_view name) {
  return TheRegistry().Register(name);
}

spdlog::logger* GetLoggerRaw(LogCategoryId id) {
  return TheRegistry().Get(id);
}

namespace logging {

// Nothing may escape to the logging call site. If formatting throws, for example on a format
// string that does not fit its arguments, an error line with the reason goes out instead; if that
// throws too, the line is dropped.
void WriteFormatted(spdlog::logger& logger, spdlog::source_loc location,
                    spdlog::level::level_enum level, fmt::string_view format,
                    fmt::format_args args) noexcept {
  try {
    fmt::memory_buffer text;
    fmt::vformat_to(fmt::appender(text), format, args);
    // Passed as finished text, not as a format string, so braces that came from an argument are
    // not interpreted again.
    logger.log(location, level, spdlog::string_view_t(text.data(), text.size()));
  } catch (const std::exception& error) {
    try {
      const std::string line = std::string("Log line not written: ") + error.what();
      logger.log(location, spdlog::level::err, spdlog::string_view_t(line));
    } catch (...) {
    }
  } catch (...) {
  }
}

void AddSink(spdlog::sink_ptr sink) {
  if (!sink) return;
  // Set before the sink joins the fan-out, so its first line already has the same layout as the
  // console's.
  sink->set_pattern(kPattern);
  TheRegistry().fanout().add_sink(std::move(sink));
}

void RemoveSink(const spdlog::sink_ptr& sink) {
  TheRegistry().fanout().remove_sink(sink);
}

void Flush() {
  TheRegistry().fanout().flush();
}

// Changes the logger only and records no override: a later SetCategoryLevelOverrides resets the
// level, and so does SetDefaultLevel unless the category has an override.
void SetCategoryLevel(LogCategoryId id, spdlog::level::level_enum level) {
  if (spdlog::logger* logger = GetLoggerRaw(id)) logger->set_level(level);
}

spdlog::level::level_enum CategoryLevel(LogCategoryId id) {
  spdlog::logger* logger = GetLoggerRaw(id);
  // An unregistered id reports off, the level at which nothing is logged.
  return logger != nullptr ? logger->level() : spdlog::level::off;
}

void SetDefaultLevel(spdlog::level::level_enum level) {
  TheRegistry().SetDefaultLevel(level);
}

spdlog::level::level_enum DefaultLevel() {
  return TheRegistry().DefaultLevel();
}

void SetCategoryLevelOverrides(CategoryLevels levels) {
  TheRegistry().SetOverrides(std::move(levels));
}

CategoryLevels CategoryLevelOverrides() {
  return TheRegistry().Overrides();
}

// The registry holds its own reference, so the console sink can be passed to RemoveSink and later
// given back to AddSink.
spdlog::sink_ptr ConsoleSink() {
  return TheRegistry().console();
}

}  // namespace logging
}  // namespace vdk
