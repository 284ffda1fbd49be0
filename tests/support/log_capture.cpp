/*
 * Collects log lines in a bounded in-memory sink that is registered on construction and removed on
 * destruction, and overrides one category's level for a scope.
 */
#include "support/log_capture.h"

#include <algorithm>

#include <spdlog/pattern_formatter.h>

namespace tavo::test {

LogCapture::LogCapture() : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(kCapacity)) {
  vdk::logging::AddSink(sink_);
  // The ring buffer formats when read, so replacing the shared pattern here loses no line.
  sink_->set_formatter(std::make_unique<spdlog::pattern_formatter>(
      "[%n] [%l] %v", spdlog::pattern_time_type::local, std::string()));
}

LogCapture::~LogCapture() {
  vdk::logging::RemoveSink(sink_);
}

std::vector<std::string> LogCapture::Lines() const {
  return sink_->last_formatted();
}

bool LogCapture::Contains(std::string_view text) const {
  const std::vector<std::string> lines = Lines();
  // The search covers the prefix too, so "[error]" matches by level; empty text matches once any
  // line is held.
  return std::any_of(lines.begin(), lines.end(), [text](const std::string& line) {
    return line.find(text) != std::string::npos;
  });
}

ScopedLogLevel::ScopedLogLevel(vdk::LogCategoryId id, spdlog::level::level_enum level)
    : id_(id), previous_(vdk::logging::CategoryLevel(id)) {
  // The initializer list has already saved the old level, so overlapping scopes on one category
  // must end in reverse order to restore it.
  vdk::logging::SetCategoryLevel(id, level);
}

ScopedLogLevel::~ScopedLogLevel() {
  vdk::logging::SetCategoryLevel(id_, previous_);
}

}  // namespace tavo::test
