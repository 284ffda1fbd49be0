/*
 * Collects fixed-size event records in memory and appends them to a file in batches. WriteEvent
 * opens the process's writer at first use, and Append encodes each record and writes the buffer
 * out when it is full. What remains is written by FlushEventRecords, which also runs at exit.
 * Without a path in TAVO_M24_EVENTS, or when the file cannot be opened, events are dropped.
 */
#include "hooks/event_log.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <vdkruntime/platform/env.h>

#include "os/fd_write.h"
#include "os/little_endian.h"

#include "hooks/performance_counter.h"

namespace tavo::hooks {
namespace {

using os::StoreLittleEndian;

uint32_t CurrentThreadId() {
  return static_cast<uint32_t>(gettid());
}

// Set once the process's writer is open; the writer lives for the rest of the process, so threads
// still writing while the process ends never see it destroyed.
std::atomic<EventWriter*> g_writer{nullptr};

void FlushAtExit() {
  FlushEventRecords();
}

EventWriter* CreateProcessWriter() {
  const std::optional<std::string> path = vdk::platform::env::get("TAVO_M24_EVENTS");
  if (!path.has_value() || path->empty()) return nullptr;
  std::unique_ptr<EventWriter> writer = EventWriter::Open(*path);
  if (writer == nullptr) return nullptr;
  const auto frequency = static_cast<uint64_t>(kPerformanceFrequency);
  // In this first record the thread field holds the process id, and the 64-bit counter frequency
  // is split into b (low half) and c (high half).
  writer->Append(EventRecord{kEventFileOpened, static_cast<uint32_t>(getpid()),
                             static_cast<uint64_t>(PerformanceCounter()),
                             static_cast<uint32_t>(frequency),
                             static_cast<uint32_t>(frequency >> 32)});
  // Published only after the opening record is in the buffer, and before the exit handler that
  // looks for it is registered.
  g_writer.store(writer.get(), std::memory_order_release);
  std::atexit(&FlushAtExit);
  return writer.release();
}

}  // namespace

std::array<uint8_t, kEventRecordSize> EncodeEventRecord(const EventRecord& record) {
  // Fields are stored one by one at fixed offsets, so the file layout does not depend on the
  // struct's padding or the machine's byte order.
  std::array<uint8_t, kEventRecordSize> bytes{};
  StoreLittleEndian(bytes.data() + 0, record.kind, 4);
  StoreLittleEndian(bytes.data() + 4, record.thread, 4);
  StoreLittleEndian(bytes.data() + 8, record.a, 8);
  StoreLittleEndian(bytes.data() + 16, record.b, 4);
  StoreLittleEndian(bytes.data() + 20, record.c, 4);
  return bytes;
}

std::unique_ptr<EventWriter> EventWriter::Open(const std::filesystem::path& path) {
  // Appending keeps the records of earlier runs; each run starts with its own opening record.
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  return std::unique_ptr<EventWriter>(new EventWriter(fd));
}

EventWriter::~EventWriter() {
  Flush();
  close(fd_);
}

void EventWriter::Append(const EventRecord& record) {
  const std::array<uint8_t, kEventRecordSize> bytes = EncodeEventRecord(record);
  std::lock_guard lock(mutex_);
  // There is always a free slot here, because a full buffer is emptied before the lock is
  // released.
  std::copy(bytes.begin(), bytes.end(), buffer_.begin() + buffered_ * kEventRecordSize);
  if (++buffered_ == kEventBatchRecords) WriteBufferLocked();
}

void EventWriter::Flush() {
  std::lock_guard lock(mutex_);
  WriteBufferLocked();
}

// The caller must hold the mutex.
void EventWriter::WriteBufferLocked() {
  if (buffered_ == 0) return;
  // An error loses the rest of the batch.
  os::WriteAll(fd_, buffer_.data(), buffered_ * kEventRecordSize);
  buffered_ = 0;
}

EventWriter* OpenEventLog() {
  // Initialised once even when threads race; a failed open is remembered as null and not tried
  // again.
  static EventWriter* const writer = CreateProcessWriter();
  return writer;
}

void WriteEvent(uint32_t kind, uint64_t a, uint32_t b, uint32_t c) {
  EventWriter* writer = OpenEventLog();
  if (writer == nullptr) return;
  writer->Append(EventRecord{kind, CurrentThreadId(), a, b, c});
}

void FlushEventRecords() {
  // Reads g_writer instead of calling OpenEventLog, so a flush never creates the file.
  if (EventWriter* writer = g_writer.load(std::memory_order_acquire)) writer->Flush();
}

}  // namespace tavo::hooks
