// Named statistics, tracked-object notifications and the locked counter.
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/guest_thread_scope.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/statistics/lists.h"
#include "online/online_methods.h"

namespace {

namespace core = tavo::online::core_runtime;

// The two entries at which the tests register doubles for the tracked-object notifications. They
// lie four bytes apart, and the planted class table puts them in slots 1 and 2.
constexpr uint32_t kOnShutdown = tavo::online::MethodBlockOf(43).Address(764);
constexpr uint32_t kOnThreadFinished = kOnShutdown + 4;
constexpr uint32_t kRecords = 0x82600000;
constexpr uint32_t kFirst = kRecords;  // NamedStatistic or TrackedObject records
// Records start 0x40 bytes apart. The largest record planted here is a 28-byte named statistic, so
// the two cannot overlap.
constexpr uint32_t kSecond = kRecords + 0x40;
constexpr uint32_t kTable = kRecords + 0x100;  // a tracked object's class table
// The counter's value word, with its lock object directly behind it at +4.
constexpr uint32_t kCounter = kRecords + 0x200;
// Nothing is planted at this address. It is passed as the list while tracking is off, where the
// notifications must return without dereferencing it.
constexpr uint32_t kUncommitted = 0x9F000000;

// Plants records word by word, so a test can set up links and counts that the real constructors
// would not produce, such as a loop. The offsets used here appear again as literals in the
// assertions, so a change of layout has to be made in both places.
class StatisticListsTest : public OnlineTest {
 protected:
  // A named statistic at `entry`: links, name word, minimum, maximum, sum,
  // samples.
  void PlantStatistic(uint32_t entry, uint32_t next, uint32_t prev, uint32_t name) {
    PlantU32(entry, next);
    PlantU32(entry + 4, prev);
    PlantU32(entry + 8, name);
    // Minimum 3, maximum 40, sum 100 and 7 samples all differ from the values a reset leaves, so a
    // skipped entry shows up in the assertions.
    PlantU32(entry + 12, 3);
    PlantU32(entry + 16, 40);
    PlantU32(entry + 20, 100);
    PlantU32(entry + 24, 7);
  }
  // A list record's head, tail, end and count.
  void PlantList(uint32_t list, uint32_t head, uint32_t tail, uint32_t count) {
    PlantU32(list, head);
    PlantU32(list + 4, tail);
    PlantU32(list + 8, 0);
    PlantU32(list + 12, count);
  }
};

TEST_F(StatisticListsTest, TheNamedStatisticListStartsEmptyBesideItsProcessLock) {
  const uint32_t list = core::NamedStatisticListAddress();
  ASSERT_NE(list, 0u);
  // Asking again must give the same record, since the other tests fetch the address anew and
  // expect the same list.
  EXPECT_EQ(core::NamedStatisticListAddress(), list);
  // Head, tail, end and count are all zero in an empty list.
  EXPECT_EQ(ReadBytes(list, 16), (std::vector<uint8_t>(16, 0)));
  const uint32_t lock = core::NamedStatisticLockAddress();
  // The lock object follows the 16-byte list record. Its first word points to the critical
  // section, which later tests follow to see whether the lock is held.
  EXPECT_EQ(lock, list + 16);
  EXPECT_NE(ReadU32(lock), 0u);
  // The tag at +8 differs between the two locks: 0x40000000 here, 0 in the lock of the
  // tracked-object list.
  EXPECT_EQ(ReadU32(lock + 8), 0x40000000u);
}

TEST_F(StatisticListsTest, SamplesMoveTheExtremesAndTheSumWraps) {
  PlantStatistic(kFirst, 0, 0, 0x82601000);
  // The minimum starts at the largest value so that the first sample lowers it. Samples 5, 2, 9
  // take it through 5, 2, 2 and the maximum through 5, 5, 9, with a sum of 16 over 3 samples.
  PlantU32(kFirst + 12, 0xFFFFFFFF);
  PlantU32(kFirst + 16, 0);
  PlantU32(kFirst + 20, 0);
  PlantU32(kFirst + 24, 0);
  for (uint32_t value : {5u, 2u, 9u})
    core::RecordStatisticSample(kFirst, value);
  EXPECT_EQ(ReadU32(kFirst + 12), 2u);
  EXPECT_EQ(ReadU32(kFirst + 16), 9u);
  EXPECT_EQ(ReadU32(kFirst + 20), 16u);
  EXPECT_EQ(ReadU32(kFirst + 24), 3u);
  // The sum is 32 bits wide and wraps without saturating: 0xFFFFFFFF + 2 gives 1. The sample count
  // still moves from 3 to 4.
  PlantU32(kFirst + 20, 0xFFFFFFFF);
  core::RecordStatisticSample(kFirst, 2);
  EXPECT_EQ(ReadU32(kFirst + 20), 1u);
  EXPECT_EQ(ReadU32(kFirst + 24), 4u);
}

TEST_F(StatisticListsTest, ResetClearsEveryEntryAndKeepsItsName) {
  const uint32_t list = core::NamedStatisticListAddress();
  PlantStatistic(kFirst, kSecond, 0, 0x82601000);
  PlantStatistic(kSecond, 0, kFirst, 0x82601100);
  // The head, tail and count must agree with the links planted above, because the walk depends on
  // both the links and the count.
  PlantList(list, kFirst, kSecond, 2);
  core::ResetNamedStatistics();
  for (uint32_t entry : {kFirst, kSecond}) {
    // Reset restores the starting state for sampling: the minimum at the largest value, the rest
    // zero. The name and the links stay as they were.
    EXPECT_EQ(ReadU32(entry + 12), 0xFFFFFFFFu);
    EXPECT_EQ(ReadU32(entry + 16), 0u);
    EXPECT_EQ(ReadU32(entry + 20), 0u);
    EXPECT_EQ(ReadU32(entry + 24), 0u);
  }
  EXPECT_EQ(ReadU32(kFirst + 8), 0x82601000u);
  EXPECT_EQ(ReadU32(kSecond + 8), 0x82601100u);
  EXPECT_EQ(ReadU32(kFirst), kSecond);
  core::ReportNamedStatistics();  // visits, writes nothing
  EXPECT_EQ(ReadU32(kFirst + 12), 0xFFFFFFFFu);
  // The lock object holds a pointer to its section. The word at +16 is 0xFFFFFFFF while nobody
  // owns it, so this catches a reset or report that returns without leaving the lock.
  const uint32_t section = ReadU32(core::NamedStatisticLockAddress());
  EXPECT_EQ(ReadU32(section + 16), 0xFFFFFFFFu);  // the lock left free
}

TEST_F(StatisticListsTest, AWalkOfALoopingListEndsAfterTheCountedEntries) {
  const uint32_t list = core::NamedStatisticListAddress();
  PlantStatistic(kFirst, kSecond, 0, 0);
  // No next link is zero here, so a walk that waited for a null link would not end. The count of 2
  // has to stop it.
  PlantStatistic(kSecond, kFirst, kFirst, 0);  // links back to the first
  PlantList(list, kFirst, kSecond, 2);
  core::ResetNamedStatistics();
  // The sample word was planted as 7, so zero proves that the walk got as far as the second entry
  // before stopping.
  EXPECT_EQ(ReadU32(kSecond + 24), 0u);
  // An empty list takes and leaves the lock and changes nothing.
  PlantList(list, 0, 0, 0);
  // A nonzero value makes an unwanted reset visible. The record is still in memory, but the list's
  // head no longer leads to it.
  PlantU32(kFirst + 24, 7);
  core::ResetNamedStatistics();
  EXPECT_EQ(ReadU32(kFirst + 24), 7u);
}

TEST_F(StatisticListsTest, WithTrackingOffTheNotificationsTouchNeitherLockNorList) {
  // Tracking is off until the tracked-object list is first fetched, which this test avoids doing.
  EXPECT_FALSE(core::TrackingEnabled());
  // No assertion follows these calls. The test passes if both return without using the address
  // they are given.
  core::NotifyTrackedObjectsShutdown(kUncommitted);
  core::NotifyTrackedObjectsThreadFinished(kUncommitted);
}

TEST_F(StatisticListsTest, TrackedObjectsHearEachNotificationInListOrderUnderTheListsLock) {
  // Fetching the list also sets it up and switches tracking on, as the check two lines down shows.
  const uint32_t list = core::GetTrackedObjectList();
  ASSERT_NE(list, 0u);
  EXPECT_TRUE(core::TrackingEnabled());
  EXPECT_EQ(ReadU32(list + 24), 0u);  // the lock object's tag
  // The lock object sits at +16, behind the list's head, tail, end and count, and its first word
  // leads to the critical section.
  const uint32_t section = ReadU32(list + 16);
  std::vector<std::pair<char, uint32_t>> calls;
  // Both doubles append to one log, so the order of objects and the order of notifications are
  // checked together.
  RegisterDouble<void(uint32_t)>(kOnShutdown, [&](uint32_t object) {
    calls.emplace_back('s', object);
    EXPECT_EQ(ReadU32(section + 20), 1u);  // held during the walk
  });
  RegisterDouble<void(uint32_t)>(kOnThreadFinished,
                                 [&](uint32_t object) { calls.emplace_back('f', object); });
  // Slot 0 stays zero because nothing in this test destroys the objects. Slots 1 and 2 lead to the
  // doubles.
  PlantU32(kTable, 0);
  PlantU32(kTable + 4, kOnShutdown);
  PlantU32(kTable + 8, kOnThreadFinished);
  // Tracked objects: class table, next, prev.
  PlantU32(kFirst, kTable);
  PlantU32(kFirst + 4, kSecond);
  PlantU32(kFirst + 8, 0);
  PlantU32(kSecond, kTable);
  PlantU32(kSecond + 4, 0);
  PlantU32(kSecond + 8, kFirst);
  PlantList(list, kFirst, kSecond, 2);

  // Thread-finished goes first, so the log must read f, f, s, s, with the first object ahead of
  // the second in each pair.
  core::NotifyTrackedObjectsThreadFinished(list);
  core::NotifyTrackedObjectsShutdown(list);
  EXPECT_EQ(calls, (std::vector<std::pair<char, uint32_t>>{
                       {'f', kFirst}, {'f', kSecond}, {'s', kFirst}, {'s', kSecond}}));
  EXPECT_EQ(ReadU32(section + 16), 0xFFFFFFFFu);

  calls.clear();
  // Teardown sends every listed object a shutdown notification, with no thread-finished one.
  // Afterwards tracking is off, the lock's section pointer is zero and the 16-byte list record is
  // cleared.
  core::TrackedObjectListTeardown(list);
  EXPECT_EQ(calls, (std::vector<std::pair<char, uint32_t>>{{'s', kFirst}, {'s', kSecond}}));
  EXPECT_FALSE(core::TrackingEnabled());
  EXPECT_EQ(ReadU32(list + 16), 0u);
  EXPECT_EQ(ReadBytes(list, 16), (std::vector<uint8_t>(16, 0)));
  calls.clear();
  // The section pointer is gone by now, so a notification after teardown has to stop at the
  // tracking check before it reaches the lock.
  core::NotifyTrackedObjectsShutdown(list);
  EXPECT_TRUE(calls.empty());
}

TEST_F(StatisticListsTest, TheLockedCounterWrapsAndReturnsTheValueBefore) {
  PlantU32(kCounter, 0xFFFFFFFF);
  // The lock object must be initialised before the first counter call, since each call enters it.
  core::CriticalSectionObjectInit(kCounter + 4, 0);
  // The return value is the one held before the change: 0xFFFFFFFF is returned while the stored
  // word wraps to 0. The decrement then returns 0 and wraps back to 0xFFFFFFFF.
  EXPECT_EQ(core::LockedCounterIncrement(kCounter), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(kCounter), 0u);
  EXPECT_EQ(core::LockedCounterDecrement(kCounter), 0u);
  EXPECT_EQ(ReadU32(kCounter), 0xFFFFFFFFu);
  EXPECT_EQ(core::LockedCounterDecrement(kCounter), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(kCounter), 0xFFFFFFFEu);
}

TEST_F(StatisticListsTest, TwoThreadsCountUnderTheCountersLockWithoutLosingACount) {
  PlantU32(kCounter, 0);
  core::CriticalSectionObjectInit(kCounter + 4, 0);
  constexpr int kRounds = 10000;
  auto work = [&](bool up) {
    // Each host thread opens a guest thread scope before calling guest code and keeps it for the
    // whole loop. A failed ASSERT here leaves just the lambda, so that thread's counts would be
    // missing from the total.
    vdk::runtime::GuestThreadScope guest;
    ASSERT_TRUE(guest.ok());
    for (int i = 0; i < kRounds; ++i) {
      // The first thread counts up each round. The second goes up on even rounds and down on odd
      // ones, so it adds nothing overall, and a lost update on either side shifts the final total
      // by one.
      if (up || (i & 1) == 0) {
        core::LockedCounterIncrement(kCounter);
      } else {
        core::LockedCounterDecrement(kCounter);
      }
    }
  };
  std::thread first(work, true);
  std::thread second(work, false);
  first.join();
  second.join();
  EXPECT_EQ(ReadU32(kCounter),
            static_cast<uint32_t>(kRounds));  // 10000 up, 5000 up, 5000 down
}

TEST_F(StatisticListsTest, NamedStatisticsJoinTheListWithACopiedNameAndLeaveIt) {
  constexpr uint32_t kName = kRecords + 0x300;
  PlantString(kName, "message bytes");
  // Fills all 28 bytes of both records with 0xEE, so the zeros checked later must have been
  // written by the init and not left over from fresh memory.
  for (uint32_t i = 0; i < 28; ++i) {
    PlantU8(kFirst + i, 0xEE);
    PlantU8(kSecond + i, 0xEE);
  }
  core::NamedStatisticInit(kFirst, kName);
  // A new entry joins at the tail: the first stays head and the second becomes tail. Sharing one
  // source name is allowed, since entries are not looked up by it.
  core::NamedStatisticInit(kSecond, kName);
  const uint32_t list = core::NamedStatisticListAddress();
  EXPECT_EQ(ReadU32(list), kFirst);
  EXPECT_EQ(ReadU32(list + 4), kSecond);
  EXPECT_EQ(ReadU32(list + 12), 2u);
  const uint32_t chars = ReadU32(kFirst + 8);
  EXPECT_NE(chars, kName);  // a copy of its own
  EXPECT_EQ(ReadString(chars), "message bytes");
  EXPECT_EQ(ReadU32(kFirst + 12), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(kFirst + 16), 0u);
  EXPECT_EQ(ReadU32(kFirst + 20), 0u);
  EXPECT_EQ(ReadU32(kFirst + 24), 0u);

  // Removing the head moves the list's head to the second entry and clears that entry's prev link.
  // Removing the last one then brings head and count back to zero.
  core::NamedStatisticDestroy(kFirst);
  EXPECT_EQ(ReadU32(list), kSecond);
  EXPECT_EQ(ReadU32(list + 12), 1u);
  EXPECT_EQ(ReadU32(kSecond + 4), 0u);
  core::NamedStatisticDestroy(kSecond);
  EXPECT_EQ(ReadU32(list), 0u);
  EXPECT_EQ(ReadU32(list + 12), 0u);
}

TEST_F(StatisticListsTest, TrackedObjectsJoinTheListWhenMadeAndLeaveItWhenDestroyed) {
  // Twelve bytes hold the class table, next and prev. The storage comes from the framework
  // allocator because the deleting destructor below releases it.
  const uint32_t first = core::FrameworkNew(12, 0, 0);
  const uint32_t second = core::FrameworkNew(12, 0, 0);
  EXPECT_EQ(core::TrackedObjectInit(first), first);
  core::TrackedObjectInit(second);
  const uint32_t list = core::GetTrackedObjectList();
  EXPECT_TRUE(core::TrackingEnabled());
  EXPECT_EQ(ReadU32(first), core::TrackedObjectTable());
  EXPECT_EQ(ReadU32(list), first);
  EXPECT_EQ(ReadU32(list + 4), second);
  EXPECT_EQ(ReadU32(list + 12), 2u);
  EXPECT_EQ(ReadU32(first + 4), second);  // links at words 1 and 2
  EXPECT_EQ(ReadU32(second + 8), first);
  // The base's notifications do nothing.
  core::NotifyTrackedObjectsThreadFinished(list);
  core::NotifyTrackedObjectsShutdown(list);

  core::TrackedObjectDestroy(first);
  EXPECT_EQ(ReadU32(list), second);
  EXPECT_EQ(ReadU32(list + 12), 1u);
  // The storage is still allocated at this point, so a second destroy may read the object. It
  // finds it unlisted and must not lower the count again.
  core::TrackedObjectDestroy(first);  // not listed any more: left alone
  EXPECT_EQ(ReadU32(list + 12), 1u);
  core::FrameworkDelete(first);
  // The deleting destructor through the object's table: out of the list, storage released.
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, second, 1u)), second);
  EXPECT_EQ(ReadU32(list), 0u);
  EXPECT_EQ(ReadU32(list + 12), 0u);

  core::TrackedObjectListTeardown(list);
  // Clears the links first, so that the append starts from a record with no old neighbours.
  PlantU32(kFirst + 4, 0);
  PlantU32(kFirst + 8, 0);
  core::InstanceListAppend(list, kFirst);  // tracking off: nothing
  EXPECT_EQ(ReadU32(list), 0u);
}

}  // namespace
