// System notifications: each listener has its own queue of the areas it asked for, so two
// listeners both see every notification; XNotifyGetNext takes one at a time, by id when asked,
// and is safe from two threads at once.
#include <atomic>
#include <cstdint>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/exports.h>
#include <vdkruntime/guest_thread_scope.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/system/notifications.h>

#include "support/guest_test.h"

namespace {

namespace sys = vdk::system;
using Posts = std::vector<std::pair<uint32_t, uint32_t>>;

constexpr uint32_t kLiveConnection = 0x02000001;  // the online area's first notification
// The number of an area is not its mask: a listener created with mask 3 takes areas 0 and 1, so it
// does not receive this id.
constexpr uint32_t kAreaThree = 0x06000001;       // an id of area 3
// The end of a page a test commits itself; nothing follows it.
constexpr uint32_t kPageEnd = 0x70001000;

class SystemNotificationsTest : public GuestTest {
 protected:
  // The listener's notifications, oldest first; each thread reads through its own words.
  static Posts Drain(uint32_t listener, uint32_t words = 0x82C00000, uint32_t match = 0) {
    // Taking is destructive, so a second call returns just what arrived since the first. A match
    // of 0 takes any id; another value leaves the notifications with other ids in the queue.
    Posts out;
    for (int i = 0; i < 1000; ++i) {
      const vdk::GuestPtr<vdk::be_u32> id(words);
      const vdk::GuestPtr<vdk::be_u32> parameter(words + 4);
      if (sys::XNotifyGetNext(listener, match, id, parameter) == 0) break;
      out.emplace_back(static_cast<uint32_t>(*id), static_cast<uint32_t>(*parameter));
    }
    return out;
  }
};

TEST_F(SystemNotificationsTest, EachListenerSeesEveryNotificationOfItsAreas) {
  const uint32_t platform = sys::XamNotifyCreateListener(3);
  // It has the same mask as the listener above, to show that draining one queue takes nothing from
  // the other.
  const uint32_t front_end = sys::XamNotifyCreateListener(3);
  const uint32_t system_only = sys::XamNotifyCreateListener(1);
  const uint32_t online_only = sys::XamNotifyCreateListener(2);
  ASSERT_NE(platform, 0u);
  ASSERT_NE(front_end, platform);
  sys::PostNotification(sys::kNotifySystemUi, 1);
  sys::PostNotification(kLiveConnection, 7);
  sys::PostNotification(sys::kNotifySignInChanged, 1);
  sys::PostNotification(kAreaThree, 5);
  sys::PostNotification(sys::kNotifySystemUi, 0);
  // The posting order is kept across the areas, and the id of area 3 is absent because mask 3 does
  // not cover it.
  const Posts both = {{9, 1}, {0x02000001, 7}, {10, 1}, {9, 0}};
  EXPECT_EQ(Drain(platform), both);
  EXPECT_EQ(Drain(front_end), both);
  EXPECT_EQ(Drain(system_only), (Posts{{9, 1}, {10, 1}, {9, 0}}));
  EXPECT_EQ(Drain(online_only), (Posts{{0x02000001, 7}}));
  EXPECT_EQ(Drain(platform), Posts{});
}

TEST_F(SystemNotificationsTest, AListenerSeesOnlyWhatWasPostedAfterItsCreation) {
  // Posted before the listener exists, so it must not be delivered later.
  sys::PostNotification(sys::kNotifyStorageDevices, 0);
  const uint32_t listener = sys::XamNotifyCreateListener(1);
  EXPECT_EQ(Drain(listener), Posts{});
  sys::PostNotification(sys::kNotifyStorageDevices, 0);
  EXPECT_EQ(Drain(listener), (Posts{{11, 0}}));
}

TEST_F(SystemNotificationsTest, ADeviceThatGoesOrComesBackPostsOneStorageNotification) {
  const uint32_t listener = sys::XamNotifyCreateListener(1);
  // The device counts as present from the start, so this report changes nothing and posts nothing.
  sys::ReportStorageDevicePresent(true);
  EXPECT_EQ(Drain(listener), Posts{});
  sys::ReportStorageDevicePresent(false);
  // A repeated report is no change, and one notification comes out of the two calls.
  sys::ReportStorageDevicePresent(false);
  EXPECT_EQ(Drain(listener), (Posts{{11, 0}}));
  sys::ReportStorageDevicePresent(true);
  sys::ReportStorageDevicePresent(true);
  // The return posts the same id and parameter as the loss: the notification says that something
  // changed, not which way. The test ends with the device present, as it began.
  EXPECT_EQ(Drain(listener), (Posts{{11, 0}}));
}

TEST_F(SystemNotificationsTest, WordsOutsideGuestMemoryTakeNothing) {
  Commit(kPageEnd - 0x1000, 0x1000);
  const uint32_t listener = sys::XamNotifyCreateListener(1);
  sys::PostNotification(sys::kNotifySystemUi, 1);
  const vdk::GuestPtr<vdk::be_u32> nowhere(0x40000000);
  const vdk::GuestPtr<vdk::be_u32> word(0x82C00000);
  // Either word outside guest memory makes the call return 0, and both are checked before anything
  // is taken: the notification is still there for the Drain at the end. Null words are different,
  // as the test of bad handles shows.
  EXPECT_EQ(sys::XNotifyGetNext(listener, 0, nowhere, word), 0u);
  EXPECT_EQ(sys::XNotifyGetNext(listener, 0, word, vdk::GuestPtr<vdk::be_u32>(kPageEnd)), 0u);
  EXPECT_EQ(Drain(listener), (Posts{{9, 1}}));
}

TEST_F(SystemNotificationsTest, AMatchIdTakesTheOldestOfThatIdAndLeavesTheRest) {
  const uint32_t listener = sys::XamNotifyCreateListener(1);
  sys::PostNotification(9, 1);
  sys::PostNotification(10, 1);
  sys::PostNotification(9, 0);
  sys::PostNotification(10, 2);
  // Matching on 10 passes over the older 9 at the front. What remains keeps its order for the next
  // Drain.
  EXPECT_EQ(Drain(listener, 0x82C00000, 10), (Posts{{10, 1}, {10, 2}}));
  EXPECT_EQ(Drain(listener), (Posts{{9, 1}, {9, 0}}));
}

TEST_F(SystemNotificationsTest, BadHandlesAndMasksGiveNothing) {
  // A mask that asks for no area creates no listener and gives the handle 0.
  EXPECT_EQ(sys::XamNotifyCreateListener(0), 0u);
  EXPECT_EQ(Drain(0), Posts{});
  EXPECT_EQ(Drain(0xFFFFFFFF), Posts{});
  EXPECT_EQ(Drain(0x12345678), Posts{});
  const uint32_t listener = sys::XamNotifyCreateListener(1);
  sys::PostNotification(9, 1);
  // Null out-words: the notification is still taken.
  EXPECT_EQ(sys::XNotifyGetNext(listener, 0, {}, {}), 1u);
  // An empty queue confirms that the call with null words removed the notification.
  EXPECT_EQ(Drain(listener), Posts{});
  // A closed listener receives nothing more.
  EXPECT_TRUE(vdk::kernel::HandleTable::Get().Close(listener));
  sys::PostNotification(9, 1);
  EXPECT_EQ(Drain(listener), Posts{});
}

TEST_F(SystemNotificationsTest, AFullQueueDropsItsOldest) {
  const uint32_t listener = sys::XamNotifyCreateListener(1);
  // The parameters run from 0 to the limit plus 2. The last three posts push out 0, 1 and 2, so
  // the oldest one left is 3.
  for (uint32_t i = 0; i < sys::kNotifyQueueLimit + 3; ++i) sys::PostNotification(9, i);
  const Posts got = Drain(listener);
  ASSERT_EQ(got.size(), sys::kNotifyQueueLimit);
  EXPECT_EQ(got.front().second, 3u);
  EXPECT_EQ(got.back().second, sys::kNotifyQueueLimit + 2);
}

TEST_F(SystemNotificationsTest, TwoThreadsTakeEachNotificationOnce) {
  const uint32_t listener = sys::XamNotifyCreateListener(1);
  // If the queue could overflow, dropped notifications would keep the count from reaching 60 and
  // the readers would loop forever.
  constexpr uint32_t kCount = 60;  // below the queue's limit
  std::atomic<bool> go{false};
  std::vector<uint32_t> seen[2];
  std::thread readers[2];
  // Counts what both readers have taken together, so that either of them stops when all 60 are
  // gone, however they were shared out.
  std::atomic<uint32_t> taken{0};
  for (int r = 0; r < 2; ++r) {
    readers[r] = std::thread([&, r] {
      // Set up before the thread makes its first guest call, and kept for as long as the thread
      // runs.
      vdk::runtime::GuestThreadScope guest;
      ASSERT_TRUE(guest.ok());
      while (!go.load()) std::this_thread::yield();
      // Separate out-words, 0x82C01000 and 0x82C01100: with shared ones a reader could record the
      // parameter the other had just received.
      const uint32_t words = 0x82C01000 + 0x100 * static_cast<uint32_t>(r);
      while (taken.load() < kCount) {
        const vdk::GuestPtr<vdk::be_u32> id(words);
        const vdk::GuestPtr<vdk::be_u32> parameter(words + 4);
        if (sys::XNotifyGetNext(listener, 0, id, parameter) != 0) {
          seen[r].push_back(*parameter);
          taken.fetch_add(1);
        } else {
          std::this_thread::yield();
        }
      }
    });
  }
  go.store(true);
  // Posting runs while the readers take, so the queue is used from three threads at once.
  for (uint32_t i = 0; i < kCount; ++i) sys::PostNotification(10, i);
  for (std::thread& reader : readers) reader.join();
  // A multiset keeps duplicates, so a notification taken twice would be seen. The two vectors need
  // no lock: one thread fills each, and they are read after the joins.
  std::multiset<uint32_t> all(seen[0].begin(), seen[0].end());
  all.insert(seen[1].begin(), seen[1].end());
  ASSERT_EQ(all.size(), kCount);
  for (uint32_t i = 0; i < kCount; ++i) EXPECT_EQ(all.count(i), 1u) << i;
}

TEST_F(SystemNotificationsTest, TheExportsAreInTheTable) {
  for (const char* name : {"XamNotifyCreateListener", "XNotifyGetNext"}) {
    EXPECT_NE(vdk::kernel::FindExport(name), nullptr) << name;
  }
  vdk::GuestFunction create = vdk::kernel::FindExport("XamNotifyCreateListener");
  ASSERT_NE(create, nullptr);
  // Calls the export as guest code does: the mask goes in through r3 and the handle comes back in
  // r3. Writing all 64 bits leaves nothing of an earlier value in the upper half.
  ctx().r3.u64 = 3;
  create(ctx(), base());
  const uint32_t listener = ctx().r3.u32;
  EXPECT_NE(listener, 0u);
  sys::PostNotification(10, 1);
  EXPECT_EQ(Drain(listener), (Posts{{10, 1}}));
}

}  // namespace
