// The event record file named by TAVO_M24_EVENTS: a flat sequence of 24-byte little-endian records
// appended by the hooks (the GPU wait reports its runs here). Records are buffered and written 64
// at a time; FlushEventRecords writes out the rest, and runs by itself at normal process exit.
//
// Record layout: +0 kind (u32), +4 thread id (u32; the process id for kind 0), +8 value A (u64),
// +16 value B (u32), +20 value C (u32).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>

namespace tavo::hooks {

inline constexpr size_t kEventRecordSize = 24;
inline constexpr size_t kEventBatchRecords = 64;

enum EventKind : uint32_t {
  // Written once, when the file is opened: A the performance counter, B and C together the
  // counter's frequency as a 64-bit value (B the low half).
  kEventFileOpened = 0,
  // The end of a GPU-wait run that slept (gpu_wait.h gives A, B and C).
  kEventGpuWaitRun = 10,
};

struct EventRecord {
  uint32_t kind = 0;
  uint32_t thread = 0;
  uint64_t a = 0;
  uint32_t b = 0;
  uint32_t c = 0;
};

// The record's bytes in the file.
std::array<uint8_t, kEventRecordSize> EncodeEventRecord(const EventRecord& record);

// One event file: a buffer of records written to the file in batches. Thread-safe.
class EventWriter {
 public:
  // Opens the file for appending, creating it when missing; null when it cannot be opened.
  static std::unique_ptr<EventWriter> Open(const std::filesystem::path& path);
  ~EventWriter();  // flushes
  EventWriter(const EventWriter&) = delete;
  EventWriter& operator=(const EventWriter&) = delete;

  // Buffers the record; a full buffer goes to the file in one write.
  void Append(const EventRecord& record);
  // Writes the buffered records. A failed write loses them.
  void Flush();

 private:
  explicit EventWriter(int fd) : fd_(fd) {}
  void WriteBufferLocked();

  const int fd_;
  std::mutex mutex_;
  std::array<uint8_t, kEventRecordSize * kEventBatchRecords> buffer_{};
  size_t buffered_ = 0;  // records in buffer_
};

// The process's event writer, opened on the first call (thread-safely) from TAVO_M24_EVENTS with
// its kind-0 record buffered; null for the rest of the process when the variable is unset or
// empty or the file cannot be opened.
EventWriter* OpenEventLog();

// Appends a record for the calling thread; does nothing when there is no event writer.
void WriteEvent(uint32_t kind, uint64_t a, uint32_t b, uint32_t c);

// Writes out the records still buffered. Safe from any thread, any number of times, also before
// any event was written (then it does nothing and creates no file). The shell calls it before
// ending the process without running exit handlers.
void FlushEventRecords();

}  // namespace tavo::hooks
