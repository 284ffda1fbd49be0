// Damaged records reach the timing layer's walks and adapters: lists whose links loop under a
// forged count of 2^32 - 1, a tree whose child links back to its ancestor, null heads and links,
// forged key bounds and out-of-range indices. Every walk ends (a loop is noticed at a position
// met before), nothing outside the planted records is written, and nothing calls through null.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_driven_clock.h"
#include "game/online_fixture.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/strings/events/event_adapters.h"
#include "online/strings/crypto/hmac_md5.h"
#include "online/strings/containers/intrusive_list_identity.h"
#include "online/strings/jobs/job_queries.h"
#include "online/strings/instances/kind_settings.h"
#include "online/strings/timing/rate_meter_adapters.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace fw = tavo::online::foundation;
namespace strings = tavo::online::strings;

constexpr uint32_t kHuge = 0xFFFFFFFF;
constexpr uint32_t kList = 0x82600000;       // {head, tail, end, count}
constexpr uint32_t kObjects = 0x82600100;    // objects of 16 bytes: table, next, prev
constexpr uint32_t kScheduler = 0x82601000;  // lock, ready, waiting, held, fourth, queue
constexpr uint32_t kReady = 4, kHeld = 36, kFourth = 52, kQueue = 68;
constexpr uint32_t kTree = 0x82601100;   // head node, then nodes of 32 bytes
constexpr uint32_t kJobs = 0x82602000;   // jobs of 64 bytes: table, count, next, prev, .. owner
constexpr uint32_t kOwner = 0x82603000;  // the listener owner: word, lock, set {head, size}
constexpr uint32_t kListeners = 0x82603100;
constexpr uint32_t kListenerTable = 0x82603200;
constexpr uint32_t kWordList = 0x82603400;  // {head node, size}, nodes of 16 bytes after it
constexpr uint32_t kRecords = 0x82603600;
constexpr uint32_t kSink = 0x82603800;
constexpr uint32_t kSinkTable = 0x82603900;
constexpr uint32_t kHasher = 0x82604000;
constexpr uint32_t kCode = 0x82100300;  // doubles at + 4 n
constexpr uint32_t kOwnerA = 0x82700000;

uint32_t Object(uint32_t i) {
  return kObjects + 16 * i;
}
uint32_t Job(uint32_t i) {
  return kJobs + 64 * i;
}
uint32_t Node(uint32_t i) {
  return kTree + 32 * (i + 1);
}

class OnlineTimingReviewHostileTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    PlantBytes(kList, std::vector<uint8_t>(0x100 + 16 * 8, 0));
  }

  void PlantList(uint32_t head, uint32_t tail, uint32_t count) {
    PlantU32(kList, head);
    PlantU32(kList + 4, tail);
    PlantU32(kList + 8, 0);
    PlantU32(kList + 12, count);
  }
  // Object i's links (words 1 and 2) to objects (or 0 for kNone).
  static constexpr uint32_t kNone = 99;
  void Link(uint32_t i, uint32_t next, uint32_t prev) {
    PlantU32(Object(i) + 4, next == kNone ? 0 : Object(next));
    PlantU32(Object(i) + 8, prev == kNone ? 0 : Object(prev));
  }

  // The scheduler's lock and empty lists; the deadline queue's head node links to itself.
  void PlantScheduler() {
    PlantBytes(kScheduler, std::vector<uint8_t>(76, 0));
    core::CriticalSectionHolderInit(kScheduler);
    PlantBytes(kJobs, std::vector<uint8_t>(64 * 4, 0));
    for (uint32_t i = 0; i < 4; ++i) {
      PlantU32(Job(i) + 4, 1);
      PlantU32(Job(i) + 24, kOwnerA);
    }
    PlantEmptyTree(kScheduler + kQueue);
  }
  void PlantEmptyTree(uint32_t tree) {
    PlantBytes(kTree, std::vector<uint8_t>(32 * 4, 0));
    PlantU32(kTree, kTree);
    PlantU32(kTree + 4, kTree);
    PlantU32(kTree + 8, kTree);
    PlantU8(kTree + 13, 1);
    PlantU32(tree, kTree);
    PlantU32(tree + 4, 0);
  }
  // A root with a right child whose right link goes back to the root, under a forged size; each
  // node's element word is `elements[i]` (at +16 for a listener set, +24 for a deadline queue).
  void PlantLoopedTree(uint32_t tree, uint32_t element_offset, uint32_t root_element,
                       uint32_t child_element) {
    PlantEmptyTree(tree);
    const uint32_t root = Node(0), child = Node(1);
    PlantU32(kTree, root);       // smallest
    PlantU32(kTree + 4, root);   // root
    PlantU32(kTree + 8, child);  // largest
    PlantU32(root, kTree);       // left: nil
    PlantU32(root + 4, kTree);   // parent: the head
    PlantU32(root + 8, child);   // right
    PlantU32(child, kTree);      // left: nil
    PlantU32(child + 4, root);   // parent
    PlantU32(child + 8, root);   // right: back to its ancestor
    PlantU32(root + element_offset, root_element);
    PlantU32(child + element_offset, child_element);
    PlantU32(tree + 4, kHuge);
  }
};

TEST_F(OnlineTimingReviewHostileTest, RemovalByIdentityEndsOnLoopedOrMiscountedLists) {
  struct Case {
    const char* what;
    uint32_t head, tail, count;                // object numbers (kNone: 0)
    std::vector<std::vector<uint32_t>> links;  // {object, next, prev}
    uint32_t remove;
    uint32_t removed;
    uint32_t count_after;
  };
  const Case cases[] = {
      {"two objects looping, forged count, absent object",
       0,
       1,
       kHuge,
       {{0, 1, kNone}, {1, 0, 0}},
       2,
       0,
       kHuge},
      // Object 1's next (object 0) does not link back to it: the erase is refused.
      {"two objects looping, forged count, a member",
       0,
       1,
       kHuge,
       {{0, 1, kNone}, {1, 0, 0}},
       1,
       1,
       kHuge},
      {"an object linked to itself", 0, 0, kHuge, {{0, 0, kNone}}, 3, 0, kHuge},
      {"a sound list under a forged count",
       0,
       2,
       kHuge,
       {{0, 1, kNone}, {1, 2, 0}, {2, kNone, 1}},
       2,
       1,
       kHuge - 1},
      {"a count of 0 over linked objects", 0, 1, 0, {{0, 1, kNone}, {1, kNone, 0}}, 0, 0, 0},
      {"a null head", kNone, kNone, 3, {}, 0, 0, 3},
  };
  for (const Case& c : cases) {
    PlantBytes(kObjects, std::vector<uint8_t>(16 * 8, 0));
    PlantList(c.head == kNone ? 0 : Object(c.head), c.tail == kNone ? 0 : Object(c.tail), c.count);
    for (const auto& l : c.links)
      Link(l[0], l[1], l[2]);
    const std::vector<uint8_t> guard = ReadBytes(Object(4), 64);
    EXPECT_EQ(
        (strings::IntrusiveListRemoveValue<core::ListLinks::kWords2And3>(kList, Object(c.remove))),
        c.removed)
        << c.what;
    EXPECT_EQ(ReadU32(kList + 12), c.count_after) << c.what;
    EXPECT_EQ(ReadBytes(Object(4), 64), guard) << c.what;
  }
}

TEST_F(OnlineTimingReviewHostileTest, JobQueriesEndOnLoopedListsAndTrees) {
  PlantScheduler();
  // The ready list loops through jobs 0 and 1 under a forged count.
  PlantU32(kScheduler + kReady, Job(0));
  PlantU32(kScheduler + kReady + 4, Job(1));
  PlantU32(kScheduler + kReady + 12, kHuge);
  PlantU32(Job(0) + 8, Job(1));
  PlantU32(Job(1) + 8, Job(0));
  PlantU32(Job(1) + 12, Job(0));
  EXPECT_FALSE(strings::IsJobQueued(kScheduler, Job(3)));
  EXPECT_TRUE(strings::IsJobQueued(kScheduler, Job(1)));
  EXPECT_EQ(strings::CountJobsOfOwner(kScheduler, kOwnerA), 2u);
  // The fourth list is a job linked to itself; the deadline queue's child links to its root.
  PlantU32(kScheduler + kFourth, Job(2));
  PlantU32(kScheduler + kFourth + 12, kHuge);
  PlantU32(Job(2) + 8, Job(2));
  PlantLoopedTree(kScheduler + kQueue, 24, Job(3), Job(3));
  EXPECT_TRUE(strings::IsJobQueued(kScheduler, Job(3)));
  EXPECT_FALSE(strings::IsJobQueued(kScheduler, Job(3) + 64));
  EXPECT_LE(strings::CountJobsOfOwner(kScheduler, kOwnerA), 6u);
  // The held list loops: a job that is not held is not released, and nothing is released.
  PlantU32(kScheduler + kHeld, Job(0));
  PlantU32(kScheduler + kHeld + 12, kHuge);
  strings::ReleaseHeldJob(kScheduler, Job(3));
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(ReadU32(Job(i) + 4), 1u) << i;
  core::CriticalSectionRelease(kScheduler);
}

TEST_F(OnlineTimingReviewHostileTest, ANullJobInTheDeadlineQueueCountsForNoOwner) {
  PlantScheduler();
  PlantLoopedTree(kScheduler + kQueue, 24, 0, Job(0));
  PlantU32(kScheduler + kQueue + 4, 2);  // a sound count: root, then child
  PlantU32(Node(1) + 8, kTree);          // the child's right is nil again
  EXPECT_EQ(strings::CountJobsOfOwner(kScheduler, kOwnerA), 1u);
  EXPECT_EQ(strings::CountJobsOfOwner(kScheduler, 0), 0u);
  EXPECT_FALSE(strings::IsJobQueued(kScheduler, Job(1)));
  core::CriticalSectionRelease(kScheduler);
}

TEST_F(OnlineTimingReviewHostileTest, AJobAloneInAQueueIsNotHeldToo) {
  PlantScheduler();
  // Job 0 alone in the ready list (links null), job 1 alone in the fourth list.
  PlantU32(kScheduler + kReady, Job(0));
  PlantU32(kScheduler + kReady + 4, Job(0));
  PlantU32(kScheduler + kReady + 12, 1);
  PlantU32(kScheduler + kFourth, Job(1));
  PlantU32(kScheduler + kFourth + 4, Job(1));
  PlantU32(kScheduler + kFourth + 12, 1);
  const std::vector<uint8_t> before = ReadBytes(kScheduler, 76);
  strings::HoldJob(kScheduler, Job(0));
  strings::HoldJob(kScheduler, Job(1));
  EXPECT_EQ(ReadBytes(kScheduler, 76), before);
  EXPECT_EQ(ReadU32(Job(0) + 8), 0u);
  EXPECT_EQ(ReadU32(Job(1) + 12), 0u);
  // A job in no list is held.
  strings::HoldJob(kScheduler, Job(2));
  EXPECT_EQ(ReadU32(kScheduler + kHeld), Job(2));
  EXPECT_EQ(ReadU32(kScheduler + kHeld + 12), 1u);
  core::CriticalSectionRelease(kScheduler);
}

TEST_F(OnlineTimingReviewHostileTest, ListenersOfALoopedSetAreToldABoundedNumberOfTimes) {
  PlantBytes(kOwner, std::vector<uint8_t>(16, 0));
  core::CriticalSectionHolderInit(kOwner + 4);
  PlantU32(kListeners, kListenerTable);
  PlantU32(kListeners + 16, kListenerTable);
  PlantU32(kListenerTable + 4, kCode);
  std::vector<uint32_t> told;
  RegisterDouble<void(uint32_t, uint32_t)>(
      kCode, [&](uint32_t listener, uint32_t) { told.push_back(listener); });
  PlantLoopedTree(kOwner + 8, 16, kListeners, kListeners + 16);
  strings::NotifyListenersLocked(kOwner, 5);
  ASSERT_GE(told.size(), 2u);
  EXPECT_LE(told.size(), 4u);
  EXPECT_EQ(told[0], kListeners);
  EXPECT_EQ(told[1], kListeners + 16);
  // A set whose head is null tells nobody.
  told.clear();
  PlantU32(kOwner + 8, 0);
  strings::NotifyListeners(kOwner, 5);
  EXPECT_TRUE(told.empty());
  core::CriticalSectionRelease(kOwner + 4);
}

TEST_F(OnlineTimingReviewHostileTest, FlaggedRecordSearchEndsOnALoopedList) {
  // Head node, then two nodes that link to each other, never back to the head.
  const uint32_t head = kWordList + 16, a = kWordList + 32, b = kWordList + 48;
  PlantBytes(kWordList, std::vector<uint8_t>(64, 0));
  PlantBytes(kRecords, std::vector<uint8_t>(32, 0));
  PlantU32(kWordList, head);
  PlantU32(kWordList + 4, kHuge);
  PlantU32(head, a);
  PlantU32(a, b);
  PlantU32(b, a);
  PlantU32(a + 8, kRecords);
  PlantU32(b + 8, kRecords + 16);
  EXPECT_FALSE(strings::AnyRecordFlagged(kWordList));
  PlantU8(kRecords + 16 + 4, 1);
  EXPECT_TRUE(strings::AnyRecordFlagged(kWordList));
  // A node whose next is null ends the walk; a null head is an empty list.
  PlantU8(kRecords + 16 + 4, 0);
  PlantU32(a, 0);
  EXPECT_FALSE(strings::AnyRecordFlagged(kWordList));
  PlantU32(kWordList, 0);
  EXPECT_FALSE(strings::AnyRecordFlagged(kWordList));
}

TEST_F(OnlineTimingReviewHostileTest, ANullSenderIsPostedWithoutACount) {
  PlantU32(kSink, kSinkTable);
  PlantU32(kSinkTable + 4, kCode);
  std::vector<uint32_t> senders;
  RegisterDouble<void(uint32_t, uint32_t, uint64_t)>(
      kCode, [&](uint32_t, uint32_t record, uint64_t) { senders.push_back(ReadU32(record)); });
  PlantBytes(kRecords, std::vector<uint8_t>(32, 0x11));
  strings::PostToSink(kSink, 0, kRecords);
  EXPECT_EQ(senders, std::vector<uint32_t>{0});
}

TEST_F(OnlineTimingReviewHostileTest, ForgedBoundsAndIndicesChangeNothing) {
  // A key whose last lies below its first is an empty key.
  strings::HmacMd5HasherInit(kHasher);
  strings::HmacMd5SetKey(kHasher, 0x82000100, 0x82000000);
  EXPECT_EQ(ReadBytes(kHasher + 36, 65), [] {
    std::vector<uint8_t> pad(65, 0x36);
    pad[64] = 0;
    return pad;
  }());
  // A key of 4,096 bytes is hashed to 16 and leaves the 65th pad bytes 0.
  strings::HmacMd5SetKey(kHasher, 0x82010000, 0x82011000);
  EXPECT_EQ(ReadU8(kHasher + 36 + 64), 0);
  EXPECT_EQ(ReadU8(kHasher + 101 + 64), 0);
  EXPECT_EQ(ReadU8(kHasher + 36 + 16), 0x36);
  EXPECT_EQ(ReadU8(kHasher + 101 + 16), 0x5C);
  // Kind and meter indices past their tables.
  for (const uint32_t kind : {16u, 0x80000000u, kHuge})
    EXPECT_EQ(strings::KindSettingsRecordOf(kind), 0u) << kind;
  // The meter a 14th index would name lies at kRecords: it stays as planted.
  PlantBytes(kRecords, std::vector<uint8_t>(strings::kRateMeterSize, 0));
  const std::vector<uint8_t> before = ReadBytes(kRecords, strings::kRateMeterSize);
  for (const uint32_t index : {13u, 0x80000000u, kHuge})
    strings::TrafficStatsAdd(kRecords - 13 * strings::kRateMeterSize, index, 5);
  EXPECT_EQ(ReadBytes(kRecords, strings::kRateMeterSize), before);
}

TEST_F(OnlineTimingReviewHostileTest, TheAverageDividesByTheWholeCountOfWindows) {
  std::optional<DrivenCounter> counter;
  counter.emplace();
  constexpr uint32_t kMeter = 0x82605000;
  constexpr uint64_t kTwoTo32 = uint64_t{1} << 32;
  struct Case {
    uint64_t elapsed;
    uint32_t expected;
  };
  // 30 over 3 windows is 10; over 2^32 windows, and over 2^32 + 1, both round to 0 (a count cut
  // to 32 bits would give a division by zero, and 30 over one window). In rising order: the
  // clock never goes back.
  for (const Case c :
       {Case{3500, 10}, Case{1000 * kTwoTo32 + 1, 0}, Case{1000 * (kTwoTo32 + 1) + 500, 0}}) {
    counter->SetFrameworkTime(c.elapsed + 1000);
    PlantBytes(kMeter, std::vector<uint8_t>(strings::kRateMeterSize, 0));
    PlantU32(kMeter + 60, 0xFFFFFFFF);
    PlantU32(kMeter + 72, 30);
    PlantU64(kMeter + 88, 1000);
    PlantU64(kMeter + 96, 1000);
    EXPECT_EQ(strings::RateMeterStatistic(kMeter, strings::kRateMeterAveragePerWindow), c.expected)
        << c.elapsed;
  }
}

}  // namespace
