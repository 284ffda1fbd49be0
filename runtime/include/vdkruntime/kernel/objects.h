// Waitable kernel objects, events and the waits on one or several objects.
//
// All waitable state changes and every wait's test of it happen under one process-wide dispatcher
// lock, as in the console kernel: a wait on several objects sees them all at one instant, and a
// wait for all of them takes all of them at once. Critical sections do not use it
// (objects_critical_section.h). A wait is a safe point and counts as suspended while it blocks.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <vdkruntime/kernel/handles.h>

namespace vdk::kernel {

// The dispatcher lock: held while a waitable object changes state or a wait tests objects.
std::mutex& DispatcherMutex();

class Waitable {
 public:
  virtual ~Waitable() = default;

  // Both with the dispatcher lock held. IsSignaled: a wait on the object would be satisfied now.
  virtual bool IsSignaled() const = 0;
  // A wait that the object satisfied takes the signal (an auto-reset event resets).
  virtual void Acquire() {}
  // Whether a wait is blocked on the object now (takes the dispatcher lock).
  bool HasBlockedWaiters() const;

 protected:
  // With the dispatcher lock held, after the object became signalled: wakes its waiters to test
  // their objects again.
  void WakeWaiters();

 private:
  friend class WaitRegistration;
  std::vector<std::condition_variable*> waiters_;
};

class Event final : public KernelObject, public Waitable {
 public:
  enum class Reset : uint8_t { kManual, kAuto };

  Event(Reset reset, bool signalled) : reset_(reset), signalled_(signalled) {}

  std::string_view KindName() const override { return "event"; }
  Waitable* AsWaitable() override { return this; }

  // Signals the event and returns its previous state. A manual-reset event stays signalled and
  // releases every waiter; an auto-reset one releases one waiter (or the next wait) and resets.
  bool Set();
  // Resets the event and returns its previous state.
  bool Clear();
  bool is_signalled() const;
  Reset reset() const { return reset_; }

  bool IsSignaled() const override { return signalled_.load(std::memory_order_acquire); }
  void Acquire() override {
    // An exchange, so that a Set that found the event signalled without the dispatcher lock is
    // ordered before the wait that takes the signal (see Set).
    if (reset_ == Reset::kAuto) signalled_.exchange(false, std::memory_order_acq_rel);
  }

 private:
  const Reset reset_;
  // Changed to false only under the dispatcher lock; to true under it, or by Set's fast path
  // where it is true already.
  std::atomic<bool> signalled_;
};

// How long a wait may block: nothing = forever; zero = test once and never block.
using WaitTimeout = std::optional<std::chrono::nanoseconds>;
inline constexpr WaitTimeout kWaitForever = std::nullopt;

// Time-out of a wrapper-level wait in milliseconds (kInfinite = forever).
WaitTimeout TimeoutFromMilliseconds(uint32_t milliseconds);
// Time-out of a kernel wait: no interval = forever; negative = relative in 100-ns units;
// positive = an absolute system time (100-ns units since 1601).
WaitTimeout TimeoutFromInterval(const int64_t* interval);

enum class WaitType : uint8_t { kAll = 0, kAny = 1 };  // the kernel's values

// Waits until the object is signalled: kStatusWait0, or kStatusTimeout.
uint32_t WaitForObject(Waitable& object, WaitTimeout timeout);
// Waits for any (kStatusWait0 + index of the first signalled object) or all (kStatusWait0) of the
// objects, or kStatusTimeout. kStatusInvalidParameter for no objects or more than
// kMaxWaitObjects.
inline constexpr size_t kMaxWaitObjects = 64;
uint32_t WaitForObjects(std::span<Waitable* const> objects, WaitType type, WaitTimeout timeout);

// The handle-level waits of the exports: kStatusInvalidHandle for a handle that is unknown or
// names an object that cannot be waited on.
uint32_t WaitForHandle(uint32_t handle, WaitTimeout timeout);
uint32_t WaitForHandles(std::span<const uint32_t> handles, WaitType type, WaitTimeout timeout);

}  // namespace vdk::kernel
