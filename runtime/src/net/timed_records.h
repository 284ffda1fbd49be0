// Guest result records of the layer's asynchronous services (name lookups, QoS probes): each
// stays registered until the guest releases it, and a timer thread of the layer ends those still
// open at their deadline on the current time source.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <vdk/ppc/memory.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/kernel/objects.h>
#include <vdkruntime/net/options.h>

namespace vdk::net {

// Publishes a record's final word (the guest polls it without a lock, so it is written last, after
// the rest of the record), then sets the event (0: none). The word is addressed as a plain aligned
// u32 (not through a byte-aligned record field), so every compiler makes the store inline rather
// than a call into an atomics library.
inline void PublishFinalWord(uint8_t* base, uint32_t address, uint32_t value, uint32_t event) {
  auto* word = reinterpret_cast<uint32_t*>(mem::Host(base, address));
  __atomic_store_n(word, mem::ByteSwap(value), __ATOMIC_RELEASE);
  if (event == 0) return;
  if (auto object = kernel::HandleTable::Get().Lookup<kernel::Event>(event)) object->Set();
}

// A guest result record of an asynchronous service: it becomes final once, at its answer or at
// its deadline, and its event (0: none) is set then.
struct TimedRecord {
  uint32_t record = 0;  // the guest result record
  uint32_t event = 0;
  uint8_t* base = nullptr;  // the guest memory it lies in
  uint64_t deadline_ms = 0;
  bool final = false;
};

// Entry: a TimedRecord, or a record's state with the same members.
template <typename Entry = TimedRecord>
class TimedGuestRecords {
 public:
  // Frees a registered record (final or not), which is never written again; false for any other
  // address.
  bool Release(uint32_t record) {
    std::lock_guard lock(mutex_);
    auto it = records_.find(record);
    if (it == records_.end()) return false;
    records_.erase(it);
    crt::Free(record);
    return true;
  }

  // Waits (at most `bound`) for the timer to judge every open record at a time it reads after
  // this call began: a record still open then was not due at that time. True at once when the
  // timer never started (no record was ever registered).
  bool WaitForTimerScan(std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    if (!timer_started_) return true;
    const uint64_t seen = scans_;
    wake_.notify_all();
    return scanned_.wait_for(lock, bound, [&] { return scans_ != seen; });
  }

 protected:
  TimedGuestRecords() = default;
  virtual ~TimedGuestRecords() = default;

  // Under mutex_: registers the entry and lets the timer (started with the first entry) see it.
  void RegisterLocked(std::shared_ptr<Entry> entry) {
    if (!timer_started_) {
      std::thread([this] { RunTimer(); }).detach();
      timer_started_ = true;
    }
    records_[entry->record] = std::move(entry);
    wake_.notify_all();
  }

  // Under mutex_: whether the entry is the one registered for its record.
  bool RegisteredLocked(const Entry& entry) const {
    auto it = records_.find(entry.record);
    return it != records_.end() && it->second.get() == &entry;
  }

  // Under mutex_: makes an entry whose deadline has come final.
  virtual void Expire(Entry& entry) = 0;

  std::mutex mutex_;

 private:
  [[noreturn]] void RunTimer() {
    std::unique_lock lock(mutex_);
    for (;;) {
      const std::shared_ptr<const TimeSource> time = CurrentTimeSource();
      const uint64_t now = time->NowMilliseconds();
      std::optional<uint64_t> next;
      for (auto& [record, entry] : records_) {
        if (entry->final) continue;
        if (entry->deadline_ms <= now) {
          Expire(*entry);
        } else {
          next = std::min(next.value_or(UINT64_MAX), entry->deadline_ms);
        }
      }
      ++scans_;
      scanned_.notify_all();
      if (next) {
        wake_.wait_for(lock, time->SleepSlice(*next - now));
      } else {
        wake_.wait(lock);
      }
    }
  }

  std::condition_variable wake_;
  std::condition_variable scanned_;
  std::map<uint32_t, std::shared_ptr<Entry>> records_;
  uint64_t scans_ = 0;  // the timer's completed passes over the records
  bool timer_started_ = false;
};

}  // namespace vdk::net
