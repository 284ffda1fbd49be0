// The thread-owner guard (nested calls from the owner return at once; two threads run one after
// the other) and the interface bases' destructors.
#include <atomic>
#include <cstdint>
#include <thread>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>
#include <vdkruntime/heap/allocation.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/thread_owner_guard.h"
#include "online/online_methods.h"

namespace {

namespace fw = tavo::online::foundation;

// Exercises a guard made of one word, which is 0 while free and nonzero while a callback runs.
// RunAsOwner calls the entry at offset 4 of the callback object's table, where the setup places a
// registered double. The last test uses the same object address as plain storage for the interface
// bases' table words.
constexpr uint32_t kGuard = 0x82600000;
constexpr uint32_t kCallback = 0x82600010;  // its table at kTable
constexpr uint32_t kTable = 0x82610000;
constexpr uint32_t kRun = tavo::online::MethodBlockOf(42).Address(760);

class ThreadOwnerGuardTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    PlantU32(kTable + 4, kRun);
    PlantU32(kCallback, kTable);
    // A nonzero start value proves that the init call itself writes the 0 that marks the guard as
    // free.
    PlantU32(kGuard, 0xDEAD);
    fw::ThreadOwnerGuardInit(kGuard);
  }
};

TEST_F(ThreadOwnerGuardTest, ANestedCallFromTheOwnerReturnsAtOnce) {
  int runs = 0;
  uint32_t owner_inside = 0;
  RegisterDouble<void(uint32_t)>(kRun, [&](uint32_t object) {
    ++runs;
    owner_inside = ReadU32(kGuard);
    // If the nested call ran the callback, it would recurse without end; it has to return with
    // runs still at 1.
    fw::RunAsOwner(kGuard, object);
  });
  EXPECT_EQ(ReadU32(kGuard), 0u);
  fw::RunAsOwner(kGuard, kCallback);
  EXPECT_EQ(runs, 1);
  EXPECT_NE(owner_inside, 0u);
  EXPECT_EQ(ReadU32(kGuard), 0u);
}

TEST_F(ThreadOwnerGuardTest, TwoThreadsRunTheirCallbacksOneAfterTheOther) {
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> runs{0};
  RegisterDouble<void(uint32_t)>(kRun, [&](uint32_t) {
    // fetch_add gives the value before the addition, so anything but 0 means the other thread is
    // still inside. The sleep widens the window in which an overlap would show.
    if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    inside.fetch_sub(1);
    runs.fetch_add(1);
  });
  auto work = [&] {
    vdk::runtime::GuestThreadScope scope;
    ASSERT_TRUE(scope.ok());
    for (int i = 0; i < 3; ++i)
      fw::RunAsOwner(kGuard, kCallback);
  };
  std::thread first(work);
  std::thread second(work);
  first.join();
  second.join();
  // Two threads with 3 calls each give 6: a contending thread waits for its turn, whereas a nested
  // call is skipped.
  EXPECT_EQ(runs.load(), 6);
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(ReadU32(kGuard), 0u);
}

TEST_F(ThreadOwnerGuardTest, InterfaceBasesHaveTheirOwnTablesAndDestructors) {
  uint32_t tables[fw::kInterfaceBaseCount];
  for (uint32_t i = 0; i < fw::kInterfaceBaseCount; ++i) {
    const auto base = static_cast<fw::InterfaceBase>(i);
    tables[i] = fw::InterfaceBaseTable(base);
    for (uint32_t j = 0; j < i; ++j)
      EXPECT_NE(tables[i], tables[j]);
    PlantU32(kCallback, 0xDEAD);
    fw::InterfaceBaseReset(kCallback, base);
    EXPECT_EQ(ReadU32(kCallback), tables[i]);
  }
  // The first base's storage goes back to the C runtime, the others' to the framework allocator.
  const uint32_t first = vdk::crt::Malloc(4);
  // Flag 1 also frees the storage, so each block must come from the allocator that its base
  // releases to.
  EXPECT_EQ(fw::InterfaceBaseDeletingDestructor(first, 1, fw::InterfaceBase::kFirst), first);
  const uint32_t second = tavo::online::core_runtime::FrameworkNew(4, 0, 0);
  EXPECT_EQ(fw::InterfaceBaseDeletingDestructor(second, 1, fw::InterfaceBase::kSecond), second);
  // With flag 0 only the table word is reset; the block stays allocated and the test frees it
  // itself.
  const uint32_t kept = tavo::online::core_runtime::FrameworkNew(4, 0, 0);
  EXPECT_EQ(fw::InterfaceBaseDeletingDestructor(kept, 0, fw::InterfaceBase::kThird), kept);
  EXPECT_EQ(ReadU32(kept), tables[2]);
  tavo::online::core_runtime::FrameworkDelete(kept);
}

}  // namespace
