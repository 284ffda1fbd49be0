// Environment switches of the hooks: each is derived from TAVO_* variables at its first use and
// kept for the rest of the process, so a hook compares strings once and not on every call.
// Values are compared exactly; a variable set to "" is set.
#pragma once

#include <atomic>
#include <mutex>
#include <string_view>
#include <type_traits>

namespace tavo::hooks {

// True when the variable is set in the runtime environment and equals the value exactly.
bool EnvEquals(std::string_view name, std::string_view value);

// True when the variable is set, to any value.
bool EnvIsSet(std::string_view name);

// True when TAVO_NONINTRUSIVE is set: the condition for the hooks' test modes.
bool NonIntrusive();

// A value derived once, thread-safely, from the environment by its read function.
template <typename T>
class EnvSwitch {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  using Read = T (*)();
  explicit constexpr EnvSwitch(Read read) : read_(read) {}

  T Get() {
    if (!ready_.load(std::memory_order_acquire)) Fill();
    return value_;
  }

  // Tests only: the next Get reads the environment again.
  void Reset() {
    std::lock_guard lock(mutex_);
    ready_.store(false, std::memory_order_release);
  }

 private:
  void Fill() {
    std::lock_guard lock(mutex_);
    if (ready_.load(std::memory_order_relaxed)) return;
    value_ = read_();
    ready_.store(true, std::memory_order_release);
  }

  Read read_;
  std::mutex mutex_;
  std::atomic<bool> ready_{false};
  T value_{};
};

}  // namespace tavo::hooks
