// System notifications. Every listener is a kernel object with a queue of its own, so the
// platform layer's and the front end's listeners each see every notification of their areas;
// a post reaches the listeners that exist at that moment.
#include <vdkruntime/system/notifications.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include <vdk/guest/held.h>
#include <vdkruntime/kernel/handles.h>

#include "system_log.h"

namespace vdk::system {

// Keeps one process-wide list of weak references to listeners and delivers posted notifications
// into their queues. XamNotifyCreateListener puts a listener in the handle table and then in the
// list; PostNotification turns the list into strong references and calls Post on each;
// XNotifyGetNext finds a listener by handle and removes one entry with Take. The list and each
// queue have their own lock, and no path holds both at once. The log category is registered on the
// first call and shared with the layer's other files.
LogCategoryId UsersLog() {
  static const LogCategoryId id = RegisterLogCategory("users");
  return id;
}

namespace {

class NotificationListener final : public kernel::KernelObject {
 public:
  explicit NotificationListener(uint64_t areas) : areas_(areas) {}
  std::string_view KindName() const override { return "notification listener"; }

  void Post(uint32_t id, uint32_t parameter) {
    // The area mask never changes after construction, so it is tested before taking the lock.
    if ((NotifyAreaBit(id) & areas_) == 0) return;
    std::lock_guard lock(mutex_);
    if (queue_.size() >= kNotifyQueueLimit) {
      // Once per listener: one nobody reads fills up and stays full.
      if (!dropped_) {
        VDK_LOG_WARN(UsersLog(), "Notification listener full: its oldest are dropped");
      }
      dropped_ = true;
      // Dropping one entry before adding one keeps the queue at the limit, with the newest
      // notifications in it.
      queue_.pop_front();
    }
    queue_.emplace_back(id, parameter);
  }

  bool Take(uint32_t match_id, uint32_t& id, uint32_t& parameter) {
    std::lock_guard lock(mutex_);
    // A match_id of 0 takes the oldest entry; any other value takes the oldest entry with that id
    // and leaves earlier ones queued.
    auto it = match_id == 0 ? queue_.begin()
                            : std::find_if(queue_.begin(), queue_.end(),
                                           [&](const auto& n) { return n.first == match_id; });
    if (it == queue_.end()) return false;
    id = it->first;
    parameter = it->second;
    queue_.erase(it);
    return true;
  }

 private:
  const uint64_t areas_;
  std::mutex mutex_;
  std::deque<std::pair<uint32_t, uint32_t>> queue_;
  bool dropped_ = false;
};

struct Listeners {
  std::mutex mutex;
  std::vector<std::weak_ptr<NotificationListener>> all;
};

Listeners& TheListeners() {
  // Allocated once and never deleted, so the list stays usable while static objects are destroyed
  // at exit.
  static Listeners* listeners = new Listeners;
  return *listeners;
}

}  // namespace

void PostNotification(uint32_t id, uint32_t parameter) {
  std::vector<std::shared_ptr<NotificationListener>> targets;
  {
    Listeners& listeners = TheListeners();
    std::lock_guard lock(listeners.mutex);
    // The list does not own its listeners, so entries whose listener is gone are cleared out on
    // each post.
    std::erase_if(listeners.all, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : listeners.all) {
      if (auto listener = weak.lock()) targets.push_back(std::move(listener));
    }
  }
  VDK_LOG_DEBUG(UsersLog(), "Notification {:#x} ({}) to {} listener(s)", id, parameter,
                targets.size());
  // Delivery happens after the list lock is released; the strong references keep the targets alive
  // until then.
  for (const auto& listener : targets) listener->Post(id, parameter);
}

void ReportStorageDevicePresent(bool present) {
  static std::atomic<bool> last_present{true};
  // Only a change is posted. The state starts as present, so a first report of true posts nothing,
  // and a first report of false posts once.
  if (last_present.exchange(present) == present) return;
  VDK_LOG_INFO(UsersLog(), "Storage device {}", present ? "back" : "gone");
  PostNotification(kNotifyStorageDevices, 0);
}

uint32_t XamNotifyCreateListener(uint64_t areas) {
  if (areas == 0) return 0;
  auto listener = std::make_shared<NotificationListener>(areas);
  const uint32_t handle = kernel::HandleTable::Get().Insert(listener);
  if (handle == 0) {
    VDK_LOG_ERROR(UsersLog(), "No handle for a notification listener");
    return 0;
  }
  Listeners& listeners = TheListeners();
  std::lock_guard lock(listeners.mutex);
  // Registered only once the handle exists, so a failed insert leaves nothing in the list.
  listeners.all.push_back(listener);
  return handle;
}

uint32_t XNotifyGetNext(uint32_t handle, uint32_t match_id, GuestPtr<be_u32> id,
                        GuestPtr<be_u32> parameter) {
  auto listener = kernel::HandleTable::Get().Lookup<NotificationListener>(handle);
  if (!listener) return 0;
  // Words outside guest memory take nothing, so no notification is lost.
  if ((id && !guest::Holds<be_u32>(id.address())) ||
      (parameter && !guest::Holds<be_u32>(parameter.address()))) {
    return 0;
  }
  uint32_t taken_id = 0;
  uint32_t taken_parameter = 0;
  if (!listener->Take(match_id, taken_id, taken_parameter)) return 0;
  if (id) *id = taken_id;
  if (parameter) *parameter = taken_parameter;
  return 1;
}

}  // namespace vdk::system
