#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include <vdkruntime/kernel/objects.h>
#include <vdkruntime/kernel/status.h>
#include <vdkruntime/kernel/time.h>

#include "wait_scope.h"

namespace vdk::kernel {

std::mutex& DispatcherMutex() {
  static constinit std::mutex mutex;
  return mutex;
}

bool Waitable::HasBlockedWaiters() const {
  std::lock_guard lock(DispatcherMutex());
  return !waiters_.empty();
}

void Waitable::WakeWaiters() {
  for (std::condition_variable* waiter : waiters_)
    waiter->notify_one();
}

// A waiting thread's condition variable on each object it waits for, for the wait's length.
// Constructed and destroyed with the dispatcher lock held.
class WaitRegistration {
 public:
  WaitRegistration(std::span<Waitable* const> objects, std::condition_variable& waiter)
      : objects_(objects), waiter_(waiter) {
    for (Waitable* object : objects_)
      object->waiters_.push_back(&waiter_);
  }
  ~WaitRegistration() {
    for (Waitable* object : objects_) {
      auto& waiters = object->waiters_;
      waiters.erase(std::find(waiters.begin(), waiters.end(), &waiter_));
    }
  }
  WaitRegistration(const WaitRegistration&) = delete;
  WaitRegistration& operator=(const WaitRegistration&) = delete;

 private:
  std::span<Waitable* const> objects_;
  std::condition_variable& waiter_;
};

namespace {

std::atomic<BlockingWaitHook> g_blocking_wait_hook{nullptr};

// With the dispatcher lock held: the status of a satisfied wait (the objects acquired), or nothing.
std::optional<uint32_t> TrySatisfy(std::span<Waitable* const> objects, WaitType type) {
  if (type == WaitType::kAny) {
    for (size_t i = 0; i < objects.size(); ++i) {
      if (objects[i]->IsSignaled()) {
        objects[i]->Acquire();
        return kStatusWait0 + static_cast<uint32_t>(i);
      }
    }
    return std::nullopt;
  }
  for (Waitable* object : objects) {
    if (!object->IsSignaled()) return std::nullopt;
  }
  for (Waitable* object : objects)
    object->Acquire();
  return kStatusWait0;
}

}  // namespace

void SetBlockingWaitHook(BlockingWaitHook hook) {
  g_blocking_wait_hook.store(hook, std::memory_order_release);
}

WaitTimeout TimeoutFromMilliseconds(uint32_t milliseconds) {
  if (milliseconds == kInfinite) return kWaitForever;
  return std::chrono::milliseconds(milliseconds);
}

WaitTimeout TimeoutFromInterval(const int64_t* interval) {
  if (interval == nullptr) return kWaitForever;
  int64_t relative = *interval <= 0 ? -*interval : *interval - static_cast<int64_t>(SystemTime());
  return std::chrono::nanoseconds(std::max<int64_t>(relative, 0)) * 100;
}

uint32_t WaitForObject(Waitable& object, WaitTimeout timeout) {
  Waitable* const objects[] = {&object};
  return WaitForObjects(objects, WaitType::kAny, timeout);
}

uint32_t WaitForObjects(std::span<Waitable* const> objects, WaitType type, WaitTimeout timeout) {
  if (objects.empty() || objects.size() > kMaxWaitObjects) return kStatusInvalidParameter;
  const auto deadline = timeout ? std::chrono::steady_clock::now() + *timeout
                                : std::chrono::steady_clock::time_point::max();
  {
    std::lock_guard lock(DispatcherMutex());
    if (std::optional<uint32_t> status = TrySatisfy(objects, type)) return *status;
    if (timeout && timeout->count() <= 0) return kStatusTimeout;
  }
  if (const BlockingWaitHook hook = g_blocking_wait_hook.load(std::memory_order_acquire)) {
    hook(objects);
  }
  // Blocking: a safe point, and suspended-at-once from here. The scope ends after the dispatcher
  // lock is released, so a thread that stops on leaving the wait never holds it.
  BlockingWaitScope waiting;
  thread_local std::condition_variable waiter;
  std::unique_lock lock(DispatcherMutex());
  WaitRegistration registration(objects, waiter);
  for (;;) {
    if (std::optional<uint32_t> status = TrySatisfy(objects, type)) return *status;
    if (!timeout) {
      waiter.wait(lock);
    } else if (waiter.wait_until(lock, deadline) == std::cv_status::timeout) {
      return TrySatisfy(objects, type).value_or(kStatusTimeout);
    }
  }
}

namespace {

// The waitable objects behind the handles (kept alive for the wait), or nothing when one is
// unknown or not waitable.
std::optional<std::vector<std::shared_ptr<KernelObject>>> LookupWaitables(
    std::span<const uint32_t> handles) {
  std::vector<std::shared_ptr<KernelObject>> objects;
  objects.reserve(handles.size());
  for (uint32_t handle : handles) {
    std::shared_ptr<KernelObject> object = HandleTable::Get().LookupObject(handle);
    if (!object || object->AsWaitable() == nullptr) return std::nullopt;
    objects.push_back(std::move(object));
  }
  return objects;
}

}  // namespace

uint32_t WaitForHandle(uint32_t handle, WaitTimeout timeout) {
  return WaitForHandles(std::span<const uint32_t>(&handle, 1), WaitType::kAny, timeout);
}

uint32_t WaitForHandles(std::span<const uint32_t> handles, WaitType type, WaitTimeout timeout) {
  if (handles.empty() || handles.size() > kMaxWaitObjects) return kStatusInvalidParameter;
  auto objects = LookupWaitables(handles);
  if (!objects) return kStatusInvalidHandle;
  std::vector<Waitable*> waitables;
  waitables.reserve(objects->size());
  for (const auto& object : *objects)
    waitables.push_back(object->AsWaitable());
  return WaitForObjects(waitables, type, timeout);
}

bool Event::Set() {
  // Already signalled: nothing changes and its waiters were woken when it became signalled. The
  // exchange of true for true still orders this thread's earlier writes before whichever wait or
  // clear takes the signal next (those exchange the state too); one that came first makes the
  // exchange fail, and the event is set under the lock as below.
  if (bool expected = true; signalled_.load(std::memory_order_relaxed) &&
                            signalled_.compare_exchange_strong(expected, true,
                                                               std::memory_order_acq_rel))
    return true;
  std::lock_guard lock(DispatcherMutex());
  const bool previous = signalled_.exchange(true, std::memory_order_acq_rel);
  WakeWaiters();
  return previous;
}

bool Event::Clear() {
  std::lock_guard lock(DispatcherMutex());
  return signalled_.exchange(false, std::memory_order_acq_rel);
}

bool Event::is_signalled() const {
  std::lock_guard lock(DispatcherMutex());
  return signalled_.load(std::memory_order_acquire);
}

}  // namespace vdk::kernel
