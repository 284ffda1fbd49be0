// A typed flag that holds its own value and registers itself under its name for its lifetime.
//
//   vdk::cvar::Flag<bool> fullscreen("fullscreen", false, "Start in full screen", "Display");
//   if (fullscreen.Get()) ...
//
// Inside the runtime library (a static library) define flags as function-local statics, never as
// namespace-scope objects whose registration the linker may drop.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <vdkruntime/cvar/registry.h>
#include <vdkruntime/cvar/value_text.h>

namespace vdk::cvar {

namespace internal {

// Text values behind a mutex of their own.
template <typename T>
class FlagStorage {
 public:
  explicit FlagStorage(T value) : value_(std::move(value)) {}
  T Load() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void Store(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }

 private:
  mutable std::mutex mutex_;
  T value_;
};

// Numbers and booleans: a lock-free read for flags read on hot paths.
template <typename T>
requires std::is_arithmetic_v<T>
class FlagStorage<T> {
 public:
  explicit FlagStorage(T value) : value_(value) {}
  T Load() const { return value_.load(std::memory_order_acquire); }
  void Store(T value) { value_.store(value, std::memory_order_release); }

 private:
  std::atomic<T> value_;
};

}  // namespace internal

template <typename T>
class Flag {
 public:
  using Traits = FlagTraits<T>;

  // Registers the flag (a pending value of the name applies at once). When registration fails
  // (invalid or taken name, reported in the log) the flag still holds its default and Get works.
  Flag(std::string_view name, T default_value, std::string_view description = {},
       std::string_view category = {})
      : name_(name), storage_(default_value) {
    FlagEntry entry;
    entry.name = name_;
    entry.type = Traits::kType;
    entry.category = std::string(category);
    entry.description = std::string(description);
    entry.default_value = Traits::Format(default_value);
    entry.setter = [this](std::string_view text) {
      std::optional<T> value = Traits::Parse(text);
      if (!value) return false;
      storage_.Store(std::move(*value));
      return true;
    };
    entry.getter = [this] { return Traits::Format(storage_.Load()); };
    id_ = RegisterFlag(std::move(entry));
  }

  ~Flag() {
    if (id_) UnregisterFlag(*id_);
  }

  Flag(const Flag&) = delete;
  Flag& operator=(const Flag&) = delete;

  T Get() const { return storage_.Load(); }

  // Sets the value as the program does (SetFlagByName), so change callbacks run. An unregistered
  // flag just stores the value.
  SetFlagResult Set(const T& value) {
    if (!id_) {
      storage_.Store(value);
      return {SetFlagStatus::kChanged, {}};
    }
    return SetFlagByName(name_, Traits::Format(value));
  }

  const std::string& name() const { return name_; }
  bool registered() const { return id_.has_value(); }

 private:
  std::string name_;
  internal::FlagStorage<T> storage_;
  std::optional<FlagId> id_;
};

}  // namespace vdk::cvar
