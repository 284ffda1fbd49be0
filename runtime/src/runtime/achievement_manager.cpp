/*
 * Passes achievement unlocks to registered callbacks and keeps a list of them for later readers.
 * Notify adds to the list, then delivers on the calling thread or, when a poster is set, through a
 * job given to it. Seed only adds to the list.
 */
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include <vdkruntime/system/achievement_manager.h>
#include <vdkruntime/system/services.h>

namespace vdk::system {

// Shared with queued deliveries (weakly), so a delivery that runs after the manager is gone
// finds nothing to call.
struct AchievementManager::Callbacks {
  std::mutex mutex;
  uint64_t next_id = 1;
  std::map<uint64_t, Callback> by_id;
  Poster poster;
  std::vector<ui::AchievementNotification> unlocked;

  void Deliver(const ui::AchievementNotification& notification) {
    // Callbacks run from a copy, outside the lock, so they may register, unregister or read the
    // list without deadlock. One unregistered meanwhile can still get this notification.
    std::vector<Callback> snapshot;
    {
      std::lock_guard lock(mutex);
      for (const auto& [id, callback] : by_id)
        snapshot.push_back(callback);
    }
    for (const Callback& callback : snapshot)
      callback(notification);
  }
};

AchievementManager::AchievementManager() : callbacks_(std::make_shared<Callbacks>()) {}

// Waits while another thread passes an unlock from the achievement record to this manager, then
// clears the record's pointer to it.
AchievementManager::~AchievementManager() { ForgetAchievementManager(this); }

uint64_t AchievementManager::RegisterNotificationCallback(Callback callback) {
  // Ids start at 1, so 0 can mean "not registered", and unregistering 0 does nothing.
  if (!callback) return 0;
  std::lock_guard lock(callbacks_->mutex);
  const uint64_t id = callbacks_->next_id++;
  callbacks_->by_id.emplace(id, std::move(callback));
  return id;
}

void AchievementManager::UnregisterCallback(uint64_t id) {
  std::lock_guard lock(callbacks_->mutex);
  callbacks_->by_id.erase(id);
}

void AchievementManager::Notify(const ui::AchievementNotification& notification) {
  // Called after the lock is released: a poster that ran the job at once would otherwise lock the
  // same mutex again in Deliver.
  Poster poster;
  {
    std::lock_guard lock(callbacks_->mutex);
    callbacks_->unlocked.push_back(notification);
    poster = callbacks_->poster;
  }
  if (!poster) {
    callbacks_->Deliver(notification);
    return;
  }
  poster([weak = std::weak_ptr<Callbacks>(callbacks_), notification] {
    if (std::shared_ptr<Callbacks> callbacks = weak.lock()) callbacks->Deliver(notification);
  });
}

void AchievementManager::Seed(const ui::AchievementNotification& notification) {
  std::lock_guard lock(callbacks_->mutex);
  callbacks_->unlocked.push_back(notification);
}

void AchievementManager::SetPoster(Poster poster) {
  std::lock_guard lock(callbacks_->mutex);
  callbacks_->poster = std::move(poster);
}

std::vector<ui::AchievementNotification> AchievementManager::Unlocked() const {
  std::lock_guard lock(callbacks_->mutex);
  return callbacks_->unlocked;
}

}  // namespace vdk::system
