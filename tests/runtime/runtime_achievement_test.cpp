// The achievement manager: callback ids, delivery to every registered callback, unregistering,
// the list of unlocked achievements, and delivery through a poster (the UI thread), which calls
// nothing once the manager is gone.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/system/achievement_manager.h>

namespace {

using vdk::system::AchievementManager;
using vdk::ui::AchievementNotification;

AchievementNotification Unlock(uint32_t id, std::string title = "", uint32_t gamerscore = 0) {
  AchievementNotification notification;
  notification.id = id;
  notification.title = std::move(title);
  notification.gamerscore = gamerscore;
  return notification;
}

class AchievementManagerTest : public ::testing::Test {
 protected:
  // Registers a callback that logs "who:id", so calls_ shows both who was called and in what
  // order. Returns the id the manager handed out.
  uint64_t Record(const std::string& who) {
    return manager_.RegisterNotificationCallback([this, who](const AchievementNotification& n) {
      calls_.push_back(who + ":" + std::to_string(n.id));
    });
  }

  AchievementManager manager_;
  std::vector<std::string> calls_;
};

TEST_F(AchievementManagerTest, IdsStartAtOneAndEveryCallbackHearsEachEvent) {
  EXPECT_EQ(Record("a"), 1u);
  EXPECT_EQ(Record("b"), 2u);
  // An empty callback is refused with 0, a value that no successful registration returns.
  EXPECT_EQ(manager_.RegisterNotificationCallback({}), 0u);
  manager_.Notify(Unlock(7, "Seven"));
  EXPECT_EQ(calls_, (std::vector<std::string>{"a:7", "b:7"}));
}

TEST_F(AchievementManagerTest, ListsWhatWasUnlockedInOrder) {
  EXPECT_TRUE(manager_.Unlocked().empty());
  // Id 2 is unlocked before id 1, so a list sorted by id would fail the checks below. No callback
  // is registered either: the list is kept whether or not anyone listens.
  manager_.Notify(Unlock(2, "Two", 10));
  manager_.Notify(Unlock(1, "One"));
  const auto unlocked = manager_.Unlocked();
  ASSERT_EQ(unlocked.size(), 2u);
  EXPECT_EQ(unlocked[0].title, "Two");
  EXPECT_EQ(unlocked[0].gamerscore, 10u);
  EXPECT_EQ(unlocked[1].id, 1u);
}

TEST_F(AchievementManagerTest, UnregisteredCallbacksHearNothingAndIdsAreNotReused) {
  const uint64_t a = Record("a");
  Record("b");
  manager_.UnregisterCallback(a);
  manager_.UnregisterCallback(a);   // again: ignored
  manager_.UnregisterCallback(0);   // never handed out
  manager_.UnregisterCallback(99);  // unknown
  manager_.Notify(Unlock(1));
  EXPECT_EQ(calls_, std::vector<std::string>{"b:1"});
  // Ids 1 and 2 were handed out, and although 1 is free again the next is 3. A stale id can
  // therefore never remove a later caller's callback.
  EXPECT_EQ(Record("c"), 3u);
}

TEST_F(AchievementManagerTest, APosterDefersDeliveryToItsThread) {
  std::vector<std::function<void()>> queue;
  // The poster only stores the job, so Notify returns with nothing delivered; running the job by
  // hand plays the part of the UI thread.
  manager_.SetPoster([&](std::function<void()> job) { queue.push_back(std::move(job)); });
  Record("a");
  manager_.Notify(Unlock(4));
  EXPECT_TRUE(calls_.empty());
  ASSERT_EQ(queue.size(), 1u);
  queue.front()();
  EXPECT_EQ(calls_, std::vector<std::string>{"a:4"});
}

TEST(AchievementManager, AQueuedDeliveryAfterTheManagerIsGoneCallsNothing) {
  // The queue and the counter are declared outside the inner block so that both outlive the
  // manager and the job can still be run.
  std::vector<std::function<void()>> queue;
  int calls = 0;
  {
    AchievementManager manager;
    manager.SetPoster([&](std::function<void()> job) { queue.push_back(std::move(job)); });
    manager.RegisterNotificationCallback([&](const AchievementNotification&) { ++calls; });
    manager.Notify(Unlock(1));
  }
  ASSERT_EQ(queue.size(), 1u);
  // The job was queued while a callback was registered, yet it must notice that its manager has
  // been destroyed and return without calling it.
  queue.front()();
  EXPECT_EQ(calls, 0);
}

}  // namespace
