// Keeps the most recent log lines of every category in memory for the console overlay. One
// instance per run, shared by the application, the logging system and each open console overlay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include <spdlog/details/log_msg.h>
#include <spdlog/sinks/base_sink.h>

#include <vdkruntime/ui/log_line_source.h>

namespace vdk {

class LogCaptureSink final : public spdlog::sinks::base_sink<std::mutex>, public ui::LogLineSource {
 public:
  // Entries in the ring; the oldest line is overwritten once it is full.
  static constexpr size_t kCapacity = 2048;

  // Reader's view of the ring's bookkeeping, taken under one lock.
  struct RingState {
    size_t write_index = 0;  // entry the next line overwrites, 0 to kCapacity - 1
    size_t count = 0;        // valid entries, 0 to kCapacity
    uint64_t total = 0;      // lines captured since creation
  };

  // Allocates every entry up front; capturing never grows the ring.
  LogCaptureSink();

  RingState State() const;

  // ui::LogLineSource, callable from any thread.
  uint64_t total_captured() const override;
  void CopyRecentLines(std::vector<ui::CapturedLogLine>& lines) const override;

 protected:
  // Called by base_sink under its own mutex; formats outside the ring lock so readers wait only
  // for the store.
  void sink_it_(const spdlog::details::log_msg& msg) override;
  void flush_() override {}

 private:
  // Guards ring_ and state_ for writers and readers; taken after base_sink's mutex, never before.
  mutable std::mutex ring_mutex_;
  std::vector<ui::CapturedLogLine> ring_;
  RingState state_;
};

}  // namespace vdk
