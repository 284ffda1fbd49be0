// A typed flag that holds its own value and registers itself under its name for its lifetime.
//
//   vdk::cvar::Flag<bool> fullscreen("fullscreen", false, "Start in full screen", "Display");
//   if (fullscreen.Get()) ...
//
// Inside the runtime library (a static library) define flags as function-local statics, never as
// namespace-scope objects whose registration the linker may drop.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <vdkruntime/cvar/registry.h>
#include <vdkruntime/cvar/value_text.h>

namespace vdk::cvar {

// Whether a flag holds a secret (an account name, a key): a secret text flag's copy is wiped from
// host memory when a new value replaces it, when the flag goes and by WipeSecret.
enum class FlagSecrecy : uint8_t { kPlain, kSecret };

namespace internal {

// Zeroes every character the text's buffer holds (its whole capacity), then empties it; the
// stores are volatile so that they are not dropped before the buffer is freed.
inline void WipeText(std::string& text) {
  volatile char* chars = text.data();
  for (size_t i = 0; i < text.capacity(); ++i) chars[i] = '\0';
  text.clear();
}

// Text values behind a mutex of their own.
template <typename T>
class FlagStorage {
 public:
  explicit FlagStorage(T value, FlagSecrecy secrecy = FlagSecrecy::kPlain)
      : value_(std::move(value)), secret_(secrecy == FlagSecrecy::kSecret) {}
  ~FlagStorage() { WipeIfSecret(); }
  FlagStorage(const FlagStorage&) = delete;
  FlagStorage& operator=(const FlagStorage&) = delete;
  T Load() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void Store(T value) {
    std::lock_guard lock(mutex_);
    WipeIfSecret();
    value_ = std::move(value);
  }
  // A secret's value wiped and emptied (the library's teardown); a plain value is kept.
  void WipeSecret() {
    std::lock_guard lock(mutex_);
    WipeIfSecret();
  }

 private:
  void WipeIfSecret() {
    if constexpr (std::is_same_v<T, std::string>) {
      if (secret_) WipeText(value_);
    }
  }

  mutable std::mutex mutex_;
  T value_;
  bool secret_ = false;
};

// Numbers and booleans: a lock-free read for flags read on hot paths.
template <typename T>
requires std::is_arithmetic_v<T>
class FlagStorage<T> {
 public:
  explicit FlagStorage(T value, FlagSecrecy = FlagSecrecy::kPlain) : value_(value) {}
  T Load() const { return value_.load(std::memory_order_acquire); }
  void WipeSecret() {}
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
       std::string_view category = {}, FlagSecrecy secrecy = FlagSecrecy::kPlain)
      : name_(name), storage_(default_value, secrecy) {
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

  // A secret text flag's value wiped and emptied (FlagSecrecy); nothing for any other flag.
  void WipeSecret() { storage_.WipeSecret(); }

  const std::string& name() const { return name_; }
  bool registered() const { return id_.has_value(); }

 private:
  std::string name_;
  internal::FlagStorage<T> storage_;
  std::optional<FlagId> id_;
};

}  // namespace vdk::cvar
