/*
 * Keeps the process-wide table of named flags behind one mutex and decides which source may set
 * each of them. A value set before its flag exists waits in a pending list, and registration
 * claims it. Values themselves live with the flag's owner and are reached through the entry's
 * getter and setter as text. Changes are found by comparing that text before and after a store,
 * and the callbacks run only after the lock is released, so they may call the registry again.
 */
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include <vdkruntime/cvar/registry.h>

#include "cvar_log.h"

namespace vdk::cvar {

namespace {

struct Record {
  FlagId id;
  FlagEntry entry;
  // The source of the last accepted store; Set compares a new source against it.
  FlagSource source = FlagSource::kDefault;
};

// A value for a name that is not registered yet, kept as unchecked text because its type is still
// unknown.
struct Pending {
  std::string text;
  FlagSource source;
};

struct Watcher {
  ChangeCallbackId id;
  std::string name;
  // Shared, so that a callback can run after its registration was removed by another thread.
  std::shared_ptr<ChangeCallback> callback;
};

// A change that callbacks must hear about once the lock is released.
struct Notification {
  bool changed = false;
  std::vector<std::shared_ptr<ChangeCallback>> callbacks;
  // The text as read under the lock; by the time a callback gets it, another thread may have
  // stored a newer value.
  std::string value;

  // Must be called without the registry's mutex held, or a callback that uses the registry would
  // lock it a second time. With no callbacks collected it does nothing.
  void Run() const {
    for (const auto& callback : callbacks)
      (*callback)(value);
  }
};

std::string InvalidValueMessage(const FlagEntry& entry, std::string_view text, FlagSource source) {
  return fmt::format("Invalid value '{}' for flag '{}' from the {}: expected {}", text, entry.name,
                     FlagSourceName(source), FlagTypeExpectation(entry.type));
}

class Registry {
 public:
  // Adds the flag and applies a value that was waiting for its name. A bad name, a missing
  // accessor or a duplicate gives nullopt and leaves the table unchanged.
  std::optional<FlagId> Register(FlagEntry entry) {
    Notification notification;
    FlagId id{};
    {
      std::lock_guard lock(mutex_);
      if (!IsValidFlagName(entry.name)) {
        VDK_LOG_ERROR(CvarLog(), "Invalid flag name '{}'", entry.name);
        return std::nullopt;
      }
      if (!entry.setter || !entry.getter) {
        VDK_LOG_ERROR(CvarLog(), "Flag '{}' has no setter or getter", entry.name);
        return std::nullopt;
      }
      if (flags_.contains(entry.name)) {
        VDK_LOG_ERROR(CvarLog(), "Flag '{}' is already registered", entry.name);
        return std::nullopt;
      }
      id = FlagId{next_id_++};
      // Copied first, because the entry is moved into the record in the next statement and the
      // name is needed again for the pending lookup.
      const std::string name = entry.name;
      Record& record =
          flags_.emplace(name, Record{id, std::move(entry), FlagSource::kDefault}).first->second;
      if (auto it = pending_.find(name); it != pending_.end()) {
        // The pending value is removed before it is tried, so a text the setter rejects is logged
        // once and dropped. The flag is still registered then, with its source left at the
        // default.
        Pending pending = std::move(it->second);
        pending_.erase(it);
        const std::string before = record.entry.getter();
        if (!record.entry.setter(pending.text)) {
          VDK_LOG_WARN(CvarLog(), "{}",
                       InvalidValueMessage(record.entry, pending.text, pending.source));
        } else {
          record.source = pending.source;
          notification = Notify(record, before);
        }
      }
    }
    notification.Run();
    return id;
  }

  bool Unregister(std::string_view name) {
    std::lock_guard lock(mutex_);
    auto it = flags_.find(name);
    if (it == flags_.end()) return false;
    // Watchers are matched by name and stay, so a flag registered again under this name still
    // notifies them. The value and source are not remembered: the new record starts from the
    // default source.
    flags_.erase(it);
    return true;
  }

  bool Unregister(FlagId id) {
    std::lock_guard lock(mutex_);
    // The map is ordered by name, so a lookup by id has to go through the records one by one.
    auto it = std::find_if(flags_.begin(), flags_.end(),
                           [id](const auto& pair) { return pair.second.id == id; });
    if (it == flags_.end()) return false;
    flags_.erase(it);
    return true;
  }

  std::optional<std::string> Get(std::string_view name) {
    std::lock_guard lock(mutex_);
    auto it = flags_.find(name);
    if (it == flags_.end()) return std::nullopt;
    // The getter runs under the lock, as setters do too. Neither may call back into the registry,
    // because the mutex is not recursive.
    return it->second.entry.getter();
  }

  // Stores a value unless a source that compares higher has already set the flag. The order of the
  // FlagSource enumerators is therefore the order of precedence, and an equal source overwrites,
  // so the later of two settings from the same source wins.
  SetFlagResult Set(std::string_view name, std::string_view text, FlagSource source) {
    if (!IsValidFlagName(name)) {
      return {SetFlagStatus::kInvalidName, fmt::format("Invalid flag name '{}'", name)};
    }
    Notification notification;
    {
      std::lock_guard lock(mutex_);
      auto it = flags_.find(name);
      if (it == flags_.end()) {
        // A runtime set of an unknown name is an error for the caller; the other sources may run
        // before the flag's owner registers it, so their values wait.
        if (source == FlagSource::kRuntime) {
          return {SetFlagStatus::kUnknownFlag, fmt::format("Unknown flag '{}'", name)};
        }
        // try_emplace leaves an existing entry alone, which lets its source be compared before it
        // is overwritten. A fresh entry holds an empty text until the assignment below.
        auto [pending, inserted] = pending_.try_emplace(std::string(name), Pending{{}, source});
        if (!inserted && pending->second.source > source) return {SetFlagStatus::kKept, {}};
        pending->second = Pending{std::string(text), source};
        return {SetFlagStatus::kPending, {}};
      }
      Record& record = it->second;
      // Refused before the setter is called, so the text is not checked in this case and an
      // invalid one also returns kKept.
      if (record.source > source) return {SetFlagStatus::kKept, {}};
      const std::string before = record.entry.getter();
      if (!record.entry.setter(text)) {
        return {SetFlagStatus::kInvalidValue, InvalidValueMessage(record.entry, text, source)};
      }
      // Updated even when the new text equals the old value: the flag then belongs to this source,
      // and lower ones can no longer change it.
      record.source = source;
      notification = Notify(record, before);
    }
    if (!notification.changed) return {SetFlagStatus::kUnchanged, {}};
    notification.Run();
    return {SetFlagStatus::kChanged, {}};
  }

  ChangeCallbackId Watch(std::string_view name, ChangeCallback callback) {
    std::lock_guard lock(mutex_);
    const ChangeCallbackId id{next_callback_id_++};
    watchers_.push_back(
        Watcher{id, std::string(name), std::make_shared<ChangeCallback>(std::move(callback))});
    return id;
  }

  void Unwatch(ChangeCallbackId id) {
    std::lock_guard lock(mutex_);
    // Does not wait for a callback that is already running or was already collected; it may still
    // run after this returns.
    std::erase_if(watchers_, [id](const Watcher& watcher) { return watcher.id == id; });
  }

  std::vector<FlagInfo> List() {
    std::lock_guard lock(mutex_);
    std::vector<FlagInfo> flags;
    flags.reserve(flags_.size());
    for (const auto& [name, record] : flags_)
      flags.push_back(Info(record));
    return flags;
  }

  std::optional<FlagInfo> Find(std::string_view name) {
    std::lock_guard lock(mutex_);
    auto it = flags_.find(name);
    if (it == flags_.end()) return std::nullopt;
    return Info(it->second);
  }

  std::vector<std::string> Unclaimed() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& [name, pending] : pending_)
      names.push_back(name);
    return names;
  }

 private:
  static FlagInfo Info(const Record& record) {
    // Calls the getter for the current value, so the caller must hold the lock.
    return FlagInfo{record.id,
                    record.entry.name,
                    record.entry.type,
                    record.entry.category,
                    record.entry.description,
                    record.entry.default_value,
                    record.entry.getter(),
                    record.source};
  }

  // Called under the lock after a successful store; collects the callbacks when the value changed.
  Notification Notify(const Record& record, const std::string& before) {
    Notification notification;
    std::string after = record.entry.getter();
    notification.changed = after != before;
    if (!notification.changed) return notification;
    // Callbacks are collected, and later run, in the order they were registered.
    for (const Watcher& watcher : watchers_) {
      if (watcher.name == record.entry.name) notification.callbacks.push_back(watcher.callback);
    }
    notification.value = std::move(after);
    return notification;
  }

  std::mutex mutex_;
  // std::less<> allows lookups by string_view without building a string; the order also makes List
  // and Unclaimed return names sorted.
  std::map<std::string, Record, std::less<>> flags_;
  std::map<std::string, Pending, std::less<>> pending_;
  std::vector<Watcher> watchers_;
  // Ids start at 1 and are not reused when a flag is removed.
  uint32_t next_id_ = 1;
  uint64_t next_callback_id_ = 1;
};

// Never destroyed: flags living in other static objects unregister during process exit.
Registry& TheRegistry() {
  static Registry* registry = new Registry();
  return *registry;
}

}  // namespace

std::string_view FlagSourceName(FlagSource source) {
  switch (source) {
    case FlagSource::kDefault:
      return "default";
    case FlagSource::kConfig:
      return "config";
    case FlagSource::kEnvironment:
      return "environment";
    case FlagSource::kCommandLine:
      return "command line";
    case FlagSource::kRuntime:
      return "runtime";
  }
  return "unknown";
}

bool IsValidFlagName(std::string_view name) {
  // An empty name or a leading digit is refused: "vsync_2" is valid, "2_vsync" and "VSync" are
  // not.
  if (name.empty() || (name.front() >= '0' && name.front() <= '9')) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

std::optional<FlagId> RegisterFlag(FlagEntry entry) {
  return TheRegistry().Register(std::move(entry));
}

bool UnregisterFlag(std::string_view name) {
  return TheRegistry().Unregister(name);
}

bool UnregisterFlag(FlagId id) {
  return TheRegistry().Unregister(id);
}

std::optional<std::string> GetFlagByName(std::string_view name) {
  return TheRegistry().Get(name);
}

SetFlagResult SetFlagByName(std::string_view name, std::string_view text) {
  return TheRegistry().Set(name, text, FlagSource::kRuntime);
}

SetFlagResult SetFlagFromSource(std::string_view name, std::string_view text, FlagSource source) {
  return TheRegistry().Set(name, text, source);
}

ChangeCallbackId RegisterChangeCallback(std::string_view name, ChangeCallback callback) {
  return TheRegistry().Watch(name, std::move(callback));
}

void UnregisterChangeCallback(ChangeCallbackId id) {
  TheRegistry().Unwatch(id);
}

std::vector<FlagInfo> ListFlags() {
  return TheRegistry().List();
}

std::optional<FlagInfo> FindFlag(std::string_view name) {
  return TheRegistry().Find(name);
}

std::vector<std::string> UnclaimedFlags() {
  return TheRegistry().Unclaimed();
}

}  // namespace vdk::cvar
