#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/kernel/threads.h>

namespace vdk::kernel {

namespace {

// Handles are kHandleBase + kHandleStep * n for n in [1, kHandleSlots]: never 0 and below the
// pseudo-handles.
constexpr uint32_t kHandleBase = 0xF8000000;
constexpr uint32_t kHandleStep = 4;
constexpr uint32_t kHandleSlots = 0x01FFFFFE;

}  // namespace

HandleTable& HandleTable::Get() {
  // Never destroyed: guest threads may close handles while the process exits.
  static HandleTable* table = new HandleTable();
  return *table;
}

uint32_t HandleTable::Insert(std::shared_ptr<KernelObject> object) {
  if (!object) return 0;
  std::lock_guard lock(mutex_);
  if (objects_.size() >= kHandleSlots) return 0;
  for (;;) {
    next_ = next_ % kHandleSlots + 1;
    const uint32_t handle = kHandleBase + kHandleStep * next_;
    if (objects_.try_emplace(handle, object).second) return handle;
  }
}

std::shared_ptr<KernelObject> HandleTable::LookupObject(uint32_t handle) const {
  if (handle == kCurrentThreadHandle) return CurrentThread();
  std::lock_guard lock(mutex_);
  auto it = objects_.find(handle);
  return it != objects_.end() ? it->second : nullptr;
}

bool HandleTable::Close(uint32_t handle) {
  std::shared_ptr<KernelObject> released;  // destroyed after the lock is dropped
  std::lock_guard lock(mutex_);
  auto it = objects_.find(handle);
  if (it == objects_.end()) return false;
  released = std::move(it->second);
  objects_.erase(it);
  return true;
}

uint32_t HandleTable::Duplicate(uint32_t handle) {
  return Insert(LookupObject(handle));
}

size_t HandleTable::size() const {
  std::lock_guard lock(mutex_);
  return objects_.size();
}

}  // namespace vdk::kernel
