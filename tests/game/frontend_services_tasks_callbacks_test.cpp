// Callback lists and the method callback: firing in order over a list that changes while it is
// fired, clearing and destroying, the callable's invoke, clone and deleting destructor, and the
// refusals when the heap has no room.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/frontend_services_tasks_fixture.h"
#include "support/log_capture.h"

namespace {

namespace svc = tavo::frontend::services;

// Three consecutive guest words make up the list: the address of the first slot, the address just
// past the last holder, and the address just past the storage. Each slot is one word holding the
// address of a holder, and a holder is a 4-byte heap block whose only word points at the callable.
constexpr uint32_t kList = 0x82620200;
// Differs from the fixture's kOwnerMethod, so each test can register its own double here; calls to
// it do not reach the fixture's log_.
constexpr uint32_t kSecondMethod = 0x82100024;

class CallbackListTest : public TaskTest {
 protected:
  void SetUp() override {
    TaskTest::SetUp();
    // All three words zero is the state of a list that has never grown, so the first append has to
    // allocate storage.
    PlantU32(kList, 0);
    PlantU32(kList + 4, 0);
    PlantU32(kList + 8, 0);
  }
  static vdk::GuestPtr<svc::CallbackList> List() { return vdk::GuestPtr<svc::CallbackList>{kList}; }
  // Appending hands the holder and its callable to the list, which deletes both on clear or
  // destroy. The returned address is for inspection only; callers must not free it.
  uint32_t Append(uint32_t target, uint32_t function) {
    const uint32_t holder = vdk::crt::OperatorNew(4);
    svc::MakeTaskCallback(vdk::GuestPtr<svc::CallbackHolder>{holder}, target, function);
    EXPECT_TRUE(svc::AppendCallbackHolder(List(), holder));
    return holder;
  }
  // Slots are four bytes wide, so an end word 8 bytes past the first word means two holders.
  uint32_t Count() const { return (Word(kList + 4) - Word(kList)) / 4; }
};

TEST_F(CallbackListTest, FiringAnEmptyListCallsNothing) {
  svc::FireCallbackList(List(), 5);
  EXPECT_TRUE(log_.empty());
}

TEST_F(CallbackListTest, FiringCallsEveryCallableFirstToLastWithTheArgument) {
  std::vector<uint32_t> seen;
  RegisterDouble<void(uint32_t, uint32_t)>(kSecondMethod, [&](uint32_t target, uint32_t argument) {
    seen.push_back(target);
    seen.push_back(argument);
  });
  Append(0x1111, kSecondMethod);
  Append(0x2222, kSecondMethod);
  svc::FireCallbackList(List(), 7);
  EXPECT_EQ(seen, (std::vector<uint32_t>{0x1111, 7, 0x2222, 7}));
}

TEST_F(CallbackListTest, AHolderAppendedByACallbackIsCalledInTheSameFiring) {
  int calls = 0;
  RegisterDouble<void(uint32_t, uint32_t)>(kSecondMethod, [&](uint32_t target, uint32_t) {
    ++calls;
    // Only target 1 appends, which keeps the firing finite. The list has storage for one holder at
    // this point, so this append makes it grow in the middle of a firing: the loop has to see the
    // list's current words after each call, not a begin and end saved beforehand.
    if (target == 1) Append(2, kSecondMethod);
  });
  Append(1, kSecondMethod);
  svc::FireCallbackList(List(), 0);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(Count(), 2u);
}

TEST_F(CallbackListTest, NullHoldersAndNullCallablesAreSkipped) {
  int calls = 0;
  RegisterDouble<void(uint32_t, uint32_t)>(kSecondMethod, [&](uint32_t, uint32_t) { ++calls; });
  // A null holder is accepted and takes up a slot like any other, so firing and destroying both
  // have to check for it.
  EXPECT_TRUE(svc::AppendCallbackHolder(List(), 0));
  const uint32_t empty = vdk::crt::OperatorNew(4);
  PlantU32(empty, 0);
  EXPECT_TRUE(svc::AppendCallbackHolder(List(), empty));
  Append(3, kSecondMethod);
  svc::FireCallbackList(List(), 0);
  EXPECT_EQ(calls, 1);
  svc::DestroyCallbackList(List());
  EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(empty));
}

TEST_F(CallbackListTest, ClearingDeletesHoldersAndCallablesAndKeepsTheStorage) {
  const uint32_t holder = Append(1, kSecondMethod);
  // The addresses are read now because the holder's word cannot be relied on once clearing has
  // freed it.
  const uint32_t callable = Word(holder);
  const uint32_t storage = Word(kList);
  svc::ClearCallbackList(List());
  EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(holder));
  EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(callable));
  EXPECT_EQ(Word(kList), storage);
  // The end word moves back to the first slot, which makes the list empty while its block stays
  // allocated. Only destroying frees the block and zeroes the words.
  EXPECT_EQ(Word(kList + 4), storage);
  EXPECT_TRUE(vdk::heap::ProcessHeap()->IsLive(storage));
  svc::DestroyCallbackList(List());
  EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(storage));
  EXPECT_EQ(Word(kList), 0u);
  EXPECT_EQ(Word(kList + 4), 0u);
  EXPECT_EQ(Word(kList + 8), 0u);
}

TEST_F(CallbackListTest, DestroyingANeverGrownListFreesNothing) {
  svc::DestroyCallbackList(List());
  EXPECT_EQ(Word(kList), 0u);
  EXPECT_EQ(Word(kList + 8), 0u);
}

TEST_F(CallbackListTest, TheMethodCallbackClonesAndDeletesThroughItsTable) {
  std::vector<uint32_t> seen;
  RegisterDouble<void(uint32_t, uint32_t)>(kSecondMethod, [&](uint32_t target, uint32_t argument) {
    seen.push_back(target);
    seen.push_back(argument);
  });
  const uint32_t holder = Append(0x4444, kSecondMethod);
  // The callable is three words: its method table, the target at +4 and the function at +8. The
  // table holds invoke at +0, clone at +4 and the deleting destructor at +8.
  const uint32_t callable = Word(holder);
  EXPECT_EQ(Word(callable + 4), 0x4444u);
  EXPECT_EQ(Word(callable + 8), kSecondMethod);
  const uint32_t table = Word(callable);
  const uint32_t copy = vdk::guest::Call<uint32_t(uint32_t)>(Word(table + 4), callable);
  ASSERT_NE(copy, 0u);
  EXPECT_NE(copy, callable);
  EXPECT_EQ(Word(copy), table);
  EXPECT_EQ(Word(copy + 4), 0x4444u);
  EXPECT_EQ(Word(copy + 8), kSecondMethod);
  vdk::guest::Call<void(uint32_t, uint32_t)>(Word(table), copy, 0x5555);
  EXPECT_EQ(seen, (std::vector<uint32_t>{0x4444, 0x5555}));
  // Flag 1 asks the destructor to free the block as well. The clone never joined the list, so the
  // test has to delete it here; the original goes with the list below.
  vdk::guest::Call<void(uint32_t, uint32_t)>(Word(table + 8), copy, 1);
  EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(copy));
  svc::DestroyCallbackList(List());
}

// With no room for the callable, MakeTaskCallback stores null (logged) and AddTaskCallback
// appends nothing: no holder with a null callable reaches the list.
TEST_F(CallbackListTest, NoRoomForTheCallableLeavesItOutAndLogs) {
  tavo::test::LogCapture capture;
  const uint32_t holder = vdk::crt::OperatorNew(4);
  // A nonzero filler shows that the null checked below was written by MakeTaskCallback and was not
  // there already.
  PlantU32(holder, 0xDEADBEEF);
  // Armed after the holder is allocated, so the next allocation, the one that fails, is the
  // callable's.
  vdk::heap::ProcessHeap()->FailNthAllocation(1);
  svc::MakeTaskCallback(vdk::GuestPtr<svc::CallbackHolder>{holder}, 1, kSecondMethod);
  EXPECT_EQ(Word(holder), 0u);
  EXPECT_TRUE(capture.Contains("no memory"));
  vdk::crt::OperatorDelete(holder);
  for (uint32_t nth : {1u, 2u}) {  // the holder, then the callable
    vdk::heap::ProcessHeap()->FailNthAllocation(nth);
    svc::AddTaskCallback(List(), 1, kSecondMethod);
    EXPECT_EQ(Word(kList), 0u) << nth;
    EXPECT_EQ(Word(kList + 4), 0u) << nth;
  }
  vdk::heap::ProcessHeap()->FailNthAllocation(0);
}

TEST_F(CallbackListTest, NoRoomToCloneGivesNull) {
  const uint32_t holder = Append(0x4444, kSecondMethod);
  const uint32_t callable = Word(holder);
  tavo::test::LogCapture capture;
  vdk::heap::ProcessHeap()->FailNthAllocation(1);
  // The callable's first word leads to its table, and the word at +4 there is the clone method.
  EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t)>(Word(Word(callable) + 4), callable), 0u);
  EXPECT_TRUE(capture.Contains("no memory"));
  svc::DestroyCallbackList(List());
}

// A list that cannot grow keeps its holders, destroys the one it could not take (logged) and
// says so; the next append with room succeeds.
TEST_F(CallbackListTest, AListThatCannotGrowDropsTheNewHolderAndKeepsItsOwn) {
  int calls = 0;
  RegisterDouble<void(uint32_t, uint32_t)>(kSecondMethod, [&](uint32_t, uint32_t) { ++calls; });
  const uint32_t kept = Append(1, kSecondMethod);  // storage for one holder
  const uint32_t storage = Word(kList);
  const uint32_t dropped = vdk::crt::OperatorNew(4);
  svc::MakeTaskCallback(vdk::GuestPtr<svc::CallbackHolder>{dropped}, 2, kSecondMethod);
  // Saved before the append, because a refused append frees the holder this word is read from.
  const uint32_t dropped_callable = Word(dropped);
  tavo::test::LogCapture capture;
  vdk::heap::ProcessHeap()->FailNthAllocation(1);
  // The append takes ownership even when it answers false, so the caller must not delete the
  // holder afterwards.
  EXPECT_FALSE(svc::AppendCallbackHolder(List(), dropped));
  EXPECT_TRUE(capture.Contains("cannot grow"));
  EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(dropped));
  EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(dropped_callable));
  EXPECT_EQ(Word(kList), storage);
  EXPECT_EQ(Count(), 1u);
  EXPECT_EQ(Word(storage), kept);
  svc::FireCallbackList(List(), 0);
  EXPECT_EQ(calls, 1);
  Append(3, kSecondMethod);
  EXPECT_EQ(Count(), 2u);
  svc::DestroyCallbackList(List());
}

// A list whose words claim more holders than its storage has room for is not grown (the copy would
// run past the new block): the holder is dropped and the list's words stay.
TEST_F(CallbackListTest, AListClaimingMoreHoldersThanItsRoomIsNotGrown) {
  const uint32_t storage = vdk::crt::OperatorNew(8);
  PlantU32(storage, 0);
  PlantU32(storage + 4, 0);
  PlantU32(kList, storage);
  // The end word lies 160 bytes past the start, and 160 / 4 gives the 40 holders named in the log,
  // while the block is only 8 bytes long.
  PlantU32(kList + 4, storage + 4 * 40);  // forty holders claimed
  PlantU32(kList + 8, storage + 8);       // room for two
  const uint32_t holder = vdk::crt::OperatorNew(4);
  svc::MakeTaskCallback(vdk::GuestPtr<svc::CallbackHolder>{holder}, 1, kSecondMethod);
  const uint32_t callable = Word(holder);
  tavo::test::LogCapture capture;
  EXPECT_FALSE(svc::AppendCallbackHolder(List(), holder));
  EXPECT_TRUE(capture.Contains("claims 40 holders"));
  EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(holder));
  EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(callable));
  EXPECT_EQ(Word(kList), storage);
  EXPECT_EQ(Word(kList + 4), storage + 4 * 40);
  EXPECT_EQ(Word(kList + 8), storage + 8);
  // The storage is freed directly because DestroyCallbackList would go by the claimed end and read
  // 38 slots beyond the block. Zeroing the words then leaves no pointer to the freed storage.
  vdk::crt::OperatorDelete(storage);
  PlantU32(kList, 0);
  PlantU32(kList + 4, 0);
  PlantU32(kList + 8, 0);
}

}  // namespace
