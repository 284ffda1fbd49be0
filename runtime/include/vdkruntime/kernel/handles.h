// Kernel objects and the process-wide handle table.
//
// Every object guest code reaches by handle (threads, events, files, enumerators ...) derives from
// KernelObject and lives as long as a handle or a host reference holds it. Handles are 32-bit
// values, never 0 and never one of the pseudo-handles; a closed handle's value is not handed out
// again soon (values advance through the handle range), so a stale handle fails instead of naming
// a new object.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

namespace vdk::kernel {

// Pseudo-handles: always the calling thread or the process, never in the table.
inline constexpr uint32_t kCurrentThreadHandle = 0xFFFFFFFE;
inline constexpr uint32_t kCurrentProcessHandle = 0xFFFFFFFF;
// The value the wrapper-level open and create services return on failure (as the process one).
inline constexpr uint32_t kInvalidHandleValue = 0xFFFFFFFF;

class Waitable;  // kernel/objects.h

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // The object's kind for log lines ("event", "thread", "file" ...).
  virtual std::string_view KindName() const = 0;
  // The object's wait interface, or null when it cannot be waited on.
  virtual Waitable* AsWaitable() { return nullptr; }
};

class HandleTable {
 public:
  // The process's table.
  static HandleTable& Get();

  // A new handle for the object; 0 when the object is null or the table is full.
  uint32_t Insert(std::shared_ptr<KernelObject> object);

  // The object behind a handle; null for an unknown handle. The current-thread pseudo-handle
  // names the calling guest thread's object.
  std::shared_ptr<KernelObject> LookupObject(uint32_t handle) const;

  // The object behind a handle as a T; null when the handle is unknown or names another kind.
  template <typename T>
  std::shared_ptr<T> Lookup(uint32_t handle) const {
    std::shared_ptr<KernelObject> object = LookupObject(handle);
    if constexpr (std::is_final_v<T> && std::is_base_of_v<KernelObject, T>) {
      // A final kind is known by its exact type: no search through the class hierarchy.
      if (!object) return nullptr;
      const KernelObject& kind = *object;
      if (typeid(kind) != typeid(T)) return nullptr;
      return std::static_pointer_cast<T>(std::move(object));
    } else {
      return std::dynamic_pointer_cast<T>(std::move(object));
    }
  }

  // Removes the handle; the object lives on while other handles or references hold it. False
  // for an unknown handle (pseudo-handles included).
  bool Close(uint32_t handle);

  // A second handle to the same object (the current-thread pseudo-handle gives a real handle of
  // the calling thread); 0 for an unknown handle.
  uint32_t Duplicate(uint32_t handle);

  // Number of open handles (for tests and diagnostics).
  size_t size() const;

 private:
  HandleTable() = default;

  mutable std::mutex mutex_;
  std::unordered_map<uint32_t, std::shared_ptr<KernelObject>> objects_;
  uint32_t next_ = 0;  // offset of the next candidate value in the handle range
};

}  // namespace vdk::kernel
