// Test helpers for log output: capture the lines every category writes while an object lives, and
// raise a category's level for the length of a test.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/sinks/ringbuffer_sink.h>

#include <vdkruntime/logging.h>

namespace tavo::test {

// Attaches a sink to all log categories; lines read "[category] [level] message".
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Lines logged since construction (the most recent kCapacity of them), oldest first.
  std::vector<std::string> Lines() const;
  // True when some captured line contains the text.
  bool Contains(std::string_view text) const;

  static constexpr size_t kCapacity = 4096;

 private:
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

// Sets a category's level and restores the previous one on destruction.
class ScopedLogLevel {
 public:
  ScopedLogLevel(vdk::LogCategoryId id, spdlog::level::level_enum level);
  ~ScopedLogLevel();
  ScopedLogLevel(const ScopedLogLevel&) = delete;
  ScopedLogLevel& operator=(const ScopedLogLevel&) = delete;

 private:
  vdk::LogCategoryId id_;
  spdlog::level::level_enum previous_;
};

}  // namespace tavo::test
