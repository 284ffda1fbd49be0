// The in-memory ring of recent log lines that the console overlay shows.
#include <vdkglue/log_capture_sink.h>

#include <string>
#include <utility>

#include <spdlog/common.h>

namespace vdk {

LogCaptureSink::LogCaptureSink() : ring_(kCapacity) {}

LogCaptureSink::RingState LogCaptureSink::State() const {
  std::lock_guard lock(ring_mutex_);
  return state_;
}

uint64_t LogCaptureSink::total_captured() const {
  std::lock_guard lock(ring_mutex_);
  return state_.total;
}

void LogCaptureSink::CopyRecentLines(std::vector<ui::CapturedLogLine>& lines) const {
  std::lock_guard lock(ring_mutex_);
  lines.clear();
  lines.reserve(state_.count);
  // Oldest valid entry at (write index - count) mod capacity; adding kCapacity keeps it unsigned.
  const size_t oldest = (state_.write_index + kCapacity - state_.count) % kCapacity;
  for (size_t i = 0; i < state_.count; ++i) {
    lines.push_back(ring_[(oldest + i) % kCapacity]);
  }
}

void LogCaptureSink::sink_it_(const spdlog::details::log_msg& msg) {
  std::string logger(msg.logger_name.data(), msg.logger_name.size());
  // memory_buf_t holds 250 bytes inline and grows for longer lines.
  spdlog::memory_buf_t formatted;
  formatter_->format(msg, formatted);
  std::string line(formatted.data(), formatted.size());
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
    line.pop_back();
  }

  std::lock_guard lock(ring_mutex_);
  ui::CapturedLogLine& entry = ring_[state_.write_index];
  entry.level = static_cast<int>(msg.level);
  entry.logger = std::move(logger);
  entry.line = std::move(line);
  state_.write_index = (state_.write_index + 1) % kCapacity;
  if (state_.count < kCapacity) {
    ++state_.count;
  }
  ++state_.total;
}

}  // namespace vdk
