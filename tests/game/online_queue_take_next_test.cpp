// Taking the next queued item: an empty queue, two items taken in order with a reference each,
// the owner's lock entered and left (also with locking disabled).
#include <cstdint>
#include <thread>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>

#include "game/online_fixture.h"
#include "online/core_runtime/lists/intrusive_list.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/strings/events/queue_take_next.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace foundation = tavo::online::foundation;
namespace strings = tavo::online::strings;

// Runs QueueTakeNext on a slot laid out by hand in guest memory and reads its words back. SetUp
// leaves an empty list, a created lock and two items with clear links; the tests push items onto
// the list inside the slot, take them, and check slot, list and items together. The slot keeps the
// current item at +0, a has-item byte at +4, the lock holder's address at +8 and the list at +12.
constexpr uint32_t kSlot = 0x82600000;
constexpr uint32_t kHolder = 0x82600100;
constexpr uint32_t kFirstItem = 0x82600200;
constexpr uint32_t kSecondItem = 0x82600300;

class QueueTakeNextTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    // Zeroes the slot through the list's count at +24; an all-zero list is an empty one.
    for (uint32_t offset = 0; offset < 28; offset += 4)
      PlantU32(kSlot + offset, 0);
    PlantU32(kSlot, 0x82FFFFF0);  // a stale current item: overwritten, never released
    // Set beforehand so that the empty-queue test can see the byte being cleared.
    PlantU8(kSlot + 4, 1);
    ASSERT_EQ(core::CriticalSectionHolderInit(kHolder), kHolder);
    ASSERT_NE(ReadU32(kHolder), 0u);
    PlantU32(kSlot + 8, kHolder);
    for (uint32_t item : {kFirstItem, kSecondItem}) {
      foundation::RefCountedInit(item);
      PlantU32(item + 8, 0);
      PlantU32(item + 12, 0);
    }
  }
  void TearDown() override {
    core::CriticalSectionRelease(kHolder);
    OnlineTest::TearDown();
  }
};

TEST_F(QueueTakeNextTest, AnEmptyQueueLeavesNoCurrentItem) {
  strings::QueueTakeNext(kSlot);
  EXPECT_EQ(ReadU32(kSlot), 0u);
  EXPECT_EQ(ReadU8(kSlot + 4), 0u);
}

TEST_F(QueueTakeNextTest, ItemsComeInQueueOrderEachWithOneMoreReference) {
  core::IntrusiveListPushBack<core::ListLinks::kWords3And4>(kSlot + 12, kFirstItem);
  core::IntrusiveListPushBack<core::ListLinks::kWords3And4>(kSlot + 12, kSecondItem);
  strings::QueueTakeNext(kSlot);
  EXPECT_EQ(ReadU32(kSlot), kFirstItem);
  EXPECT_EQ(ReadU8(kSlot + 4), 1u);
  EXPECT_EQ(ReadU32(kFirstItem + 4), 2u);
  EXPECT_EQ(ReadU32(kSlot + 12 + 12), 1u);  // queue count
  EXPECT_EQ(ReadU32(kSlot + 12), kSecondItem);
  // Both link words are cleared when the item leaves the list, so it keeps no pointer to
  // kSecondItem.
  EXPECT_EQ(ReadU32(kFirstItem + 8), 0u);
  EXPECT_EQ(ReadU32(kFirstItem + 12), 0u);

  strings::QueueTakeNext(kSlot);
  EXPECT_EQ(ReadU32(kSlot), kSecondItem);
  EXPECT_EQ(ReadU32(kSecondItem + 4), 2u);
  EXPECT_EQ(ReadU32(kFirstItem + 4), 2u);  // the previous item is not released
  EXPECT_EQ(ReadU32(kSlot + 12 + 12), 0u);
  EXPECT_EQ(ReadU32(kSlot + 12), 0u);
  EXPECT_EQ(ReadU32(kSlot + 16), 0u);

  strings::QueueTakeNext(kSlot);
  EXPECT_EQ(ReadU32(kSlot), 0u);
  EXPECT_EQ(ReadU8(kSlot + 4), 0u);
}

// If the lock were still held, the other thread would block and the test would hang in join
// instead of failing a check.
TEST_F(QueueTakeNextTest, TheLockIsLeftAgainSoAnotherThreadCanTakeIt) {
  core::IntrusiveListPushBack<core::ListLinks::kWords3And4>(kSlot + 12, kFirstItem);
  strings::QueueTakeNext(kSlot);
  bool entered = false;
  std::thread other([&] {
    vdk::runtime::GuestThreadScope guest;
    // ASSERT returns from the lambda only; entered then stays false and the check after join fails
    // too.
    ASSERT_TRUE(guest.ok());
    core::FrameworkLock(kHolder);
    entered = true;
    core::FrameworkUnlock(kHolder);
  });
  other.join();
  EXPECT_TRUE(entered);
}

TEST_F(QueueTakeNextTest, WithLockingDisabledTheHandOverIsTheSame) {
  core::DisableFrameworkLocking();
  PlantU32(kSlot + 8, 0);  // no lock at all: never touched
  core::IntrusiveListPushBack<core::ListLinks::kWords3And4>(kSlot + 12, kFirstItem);
  strings::QueueTakeNext(kSlot);
  EXPECT_EQ(ReadU32(kSlot), kFirstItem);
  EXPECT_EQ(ReadU32(kFirstItem + 4), 2u);
  // The switch takes no slot or lock, so it must be turned back on here. The EXPECTs above carry
  // on after a mismatch and still reach this line.
  core::EnableFrameworkLocking();
}

}  // namespace
