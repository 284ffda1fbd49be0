#include <atomic>
#include <memory>

#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/kernel/threads.h>

namespace vdk::kernel {

namespace {

// Handles are kHandleBase + kHandleStep * n for n in [1, kHandleSlots]: never 0 and below the
// pseudo-handles.
constexpr uint32_t kHandleBase = 0xF8000000;
constexpr uint32_t kHandleStep = 4;
constexpr uint32_t kHandleSlots = 0x01FFFFFE;

// Counts the handles closed in the process's table (changed under its lock). While it stands
// still, a handle names the object it named before: values are not handed out twice while open.
std::atomic<uint64_t> g_closed_handles{0};

// The calling thread's last lookup, answered again without the table's lock while no handle has
// been closed since. It holds no reference: the object's end empties it too.
struct RememberedLookup {
  uint32_t handle = 0;
  uint64_t closed = 0;
  std::weak_ptr<KernelObject> object;
};
thread_local RememberedLookup t_last_lookup;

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
  RememberedLookup& last = t_last_lookup;
  if (handle != 0 && last.handle == handle &&
      last.closed == g_closed_handles.load(std::memory_order_acquire)) {
    if (std::shared_ptr<KernelObject> object = last.object.lock()) return object;
  }
  std::lock_guard lock(mutex_);
  auto it = objects_.find(handle);
  if (it == objects_.end()) return nullptr;
  last.handle = handle;
  last.closed = g_closed_handles.load(std::memory_order_relaxed);
  last.object = it->second;
  return it->second;
}

bool HandleTable::Close(uint32_t handle) {
  std::shared_ptr<KernelObject> released;  // destroyed after the lock is dropped
  std::lock_guard lock(mutex_);
  auto it = objects_.find(handle);
  if (it == objects_.end()) return false;
  released = std::move(it->second);
  objects_.erase(it);
  g_closed_handles.fetch_add(1, std::memory_order_release);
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
