// Achievement events of the running title: the shell registers callbacks (the toast), the kernel
// reports unlocks with Notify, and the achievements overlay lists what was unlocked.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <vdkruntime/ui/achievement_notification.h>

namespace vdk::system {

class AchievementManager {
 public:
  using Callback = std::function<void(const ui::AchievementNotification&)>;
  // Runs a delivery job on another thread (the UI thread); see SetPoster.
  using Poster = std::function<void(std::function<void()>)>;

  AchievementManager();
  ~AchievementManager();
  AchievementManager(const AchievementManager&) = delete;
  AchievementManager& operator=(const AchievementManager&) = delete;

  // Ids start at 1 and are never reused; an empty callback is not registered and gets 0.
  uint64_t RegisterNotificationCallback(Callback callback);
  // Unknown ids (0 included) are ignored.
  void UnregisterCallback(uint64_t id);

  // Records the notification and passes it to every callback registered when the delivery runs:
  // through the poster when one is set, else at once on the calling thread. A delivery still queued
  // when the manager is destroyed calls nothing. Callbacks run without the manager's lock held.
  void Notify(const ui::AchievementNotification& notification);

  // Records an unlock stored before this run (the overlay lists it) without delivering it.
  void Seed(const ui::AchievementNotification& notification);

  // Deliveries from now on go through the poster (empty: on the notifying thread).
  void SetPoster(Poster poster);

  // Every unlock seeded, then every notification reported in this run, in order. Any thread.
  std::vector<ui::AchievementNotification> Unlocked() const;

 private:
  struct Callbacks;
  std::shared_ptr<Callbacks> callbacks_;
};

}  // namespace vdk::system
