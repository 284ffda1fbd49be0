// Framework thread objects: construction and destruction of the four classes, the bodies of the
// two bindings, and real threads started, ended and joined (the join bounded when the thread
// does not end), with the running-thread count and the thread-exit notification of tracked
// objects.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/threads.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/category_check.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/statistics/lists.h"
#include "online/online_methods.h"
#include "online/serialisation/instances/per_thread_values.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/threads/framework_threads.h"
#include "online/strings/text/framework_string.h"
#include "support/test_gate.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace so = tavo::online::shared_objects;
namespace ser = tavo::online::serialisation;

// Fixed guest addresses for objects the tests build in place. kThread and kTarget lie 256 bytes
// apart, so the largest thread object here, 48 bytes, fits between them.
constexpr uint32_t kName = 0x82600000;  // a FrameworkString
constexpr uint32_t kNameText = 0x82600010;
constexpr uint32_t kThread = 0x82600100;
constexpr uint32_t kTarget = 0x82600200;
constexpr uint32_t kTrackedTable = 0x82600300;
constexpr uint32_t kTracked = 0x82600340;
// Doubles at the end of the threads' own run.
constexpr vdk::own::Block kRun = tavo::online::MethodRun(47, tavo::online::MethodGroup::kSockets);
// The code address behind most thread bodies. Tests register their own lambda here, usually
// capturing locals by reference, so a started thread must be joined before those locals go out of
// scope.
constexpr uint32_t kBody = kRun.Address(60);
constexpr uint32_t kThreadExitDouble = kRun.Address(61);
constexpr uint32_t kNoOp = kRun.Address(62);

class OnlineThreadsTest : public OnlineTest {
 protected:
  // The name is built after the base set-up and destroyed before the base tear-down, so it lives
  // wholly inside the base fixture's lifetime.
  void SetUp() override {
    OnlineTest::SetUp();
    PlantString(kNameText, "worker");
    tavo::online::strings::StringFromCString(kName, kNameText);
  }
  void TearDown() override {
    tavo::online::strings::StringDestroy(kName);
    OnlineTest::TearDown();
  }

  // A function thread in a block of its own (category 3), bound to the body double.
  uint32_t NewFunctionThread(uint32_t context, uint32_t argument) {
    // 40 bytes are the 28-byte base plus three words: function at +28, context at +32 and argument
    // at +36. The words are planted after the constructor so that nothing it writes can replace
    // the binding. The caller owns the block and gives it back through DeleteThread.
    const uint32_t thread = core::FrameworkAllocate(40, core::AllocationCategory::kObject);
    so::FunctionThreadInit(thread, kName, 0);
    PlantU32(thread + 28, kBody);
    PlantU32(thread + 32, context);
    PlantU32(thread + 36, argument);
    return thread;
  }
  // Flag 1 frees the memory as well, so this suits blocks from NewFunctionThread. Objects built at
  // the fixed address kThread are deleted with flag 0 instead.
  void DeleteThread(uint32_t thread) { so::DeleteFunctionThread(thread, 1); }
};

TEST_F(OnlineThreadsTest, TheBaseStartsWithAFreeHandleCellAndNoProgress) {
  // Filled with 0xAA over the whole 28-byte base, so each zero read below must have been written
  // by the constructor.
  PlantBytes(kThread, std::vector<uint8_t>(28, 0xAA));
  EXPECT_EQ(so::ThreadObjectInit(kThread, kName, 7), kThread);
  EXPECT_EQ(ReadU32(kThread), so::ThreadObjectTable());
  EXPECT_EQ(ReadString(ReadU32(kThread + 4)), "worker");
  EXPECT_NE(ReadU32(kThread + 4), ReadU32(kName));  // a copy of its own
  EXPECT_EQ(ReadU32(kThread + 8), 7u);
  // The handle is not stored in the object itself: +12 points to a separate cell, and 0xFFFFFFFF
  // in that cell means no thread has been started.
  const uint32_t cell = ReadU32(kThread + 12);
  ASSERT_NE(cell, 0u);
  EXPECT_EQ(ReadU32(cell), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(kThread + 16), 0u);  // thread id
  EXPECT_EQ(ReadU32(kThread + 20), 0u);  // processor
  EXPECT_EQ(ReadU8(kThread + 24), 0u);   // start requested
  EXPECT_EQ(ReadU8(kThread + 25), 0u);   // may run
  EXPECT_EQ(ReadU8(kThread + 27), 0u);   // finished

  so::ThreadObjectDestroy(kThread);  // never started: the cell and the name go, nothing closed
  EXPECT_EQ(ReadU32(kThread + 12), 0u);
}

TEST_F(OnlineThreadsTest, EachDerivedClassHasItsOwnTableAndFields) {
  // Non-zero words are planted first, so the zeros read back show that the constructor clears both
  // fields.
  PlantU32(kThread + 28, 0x11111111);
  PlantU32(kThread + 32, 0x22222222);
  so::PairThreadObjectInit(kThread, kName, 0);
  EXPECT_EQ(ReadU32(kThread), so::PairThreadObjectTable());
  EXPECT_EQ(ReadU32(kThread + 28), 0u);
  EXPECT_EQ(ReadU32(kThread + 32), 0u);
  so::PairThreadObjectDestroy(kThread);
  // The derived destructor finishes as the base class, which leaves the base table in the object's
  // first word.
  EXPECT_EQ(ReadU32(kThread), so::ThreadObjectTable());

  // The method thread leaves the argument and the flag to its creator.
  PlantU32(kThread + 28, 0x11111111);
  PlantU32(kThread + 32, 0x22222222);
  // Five fields get distinct values: the words at +28, +32 and +36 must come back as zero, while
  // +40 and +44 must survive. A creator therefore has to fill in those last two, or they keep
  // whatever the memory held.
  PlantU32(kThread + 36, 0x33333333);
  PlantU32(kThread + 40, 0x44444444);
  PlantU8(kThread + 44, 0x55);
  so::MethodThreadInit(kThread, kName, 0);
  EXPECT_EQ(ReadU32(kThread), so::MethodThreadTable());
  EXPECT_EQ(ReadU32(kThread + 28), 0u);
  EXPECT_EQ(ReadU32(kThread + 32), 0u);
  EXPECT_EQ(ReadU32(kThread + 36), 0u);
  EXPECT_EQ(ReadU32(kThread + 40), 0x44444444u);
  EXPECT_EQ(ReadU8(kThread + 44), 0x55u);
  // Compares function addresses: both names must lead to the same function, not merely to two that
  // behave alike.
  EXPECT_EQ(so::ConstructMemberFunctionThread, &so::MethodThreadInit);
  so::MethodThreadDestroy(kThread);
  EXPECT_EQ(ReadU32(kThread), so::ThreadObjectTable());
}

TEST_F(OnlineThreadsTest, DeletingDestructorsFreeTheObjectOnlyWithBitZero) {
  // Flags 0: destroyed, the memory kept (the test frees it as category 3 afterwards).
  const uint32_t method = core::FrameworkAllocate(48, core::AllocationCategory::kObject);
  so::MethodThreadInit(method, kName, 0);
  PlantU32(method + 36, kTarget);
  PlantU32(kTarget, 0xCAFEF00D);
  EXPECT_EQ(so::MethodThreadDeletingDestroy(method, 0), method);
  // Reading the object after its destruction is valid here because flag 0 left the block
  // allocated.
  EXPECT_EQ(ReadU32(method + 12), 0u);
  EXPECT_EQ(ReadU32(kTarget), 0xCAFEF00Du);  // the target is never touched
  core::FrameworkRelease(method, core::AllocationCategory::kObject);

  // Flags 1 through each class's slot 0: freed as category 3 (the checking heap refuses any
  // other category).
  for (uint32_t size : {28u, 36u, 40u, 48u}) {
    // The sizes select the class: 28 is the base, 36 adds two words, 40 adds three, and 48 holds
    // the method thread, whose flag byte at +44 is padded to a whole word.
    const uint32_t object = core::FrameworkAllocate(size, core::AllocationCategory::kObject);
    switch (size) {
      case 28: so::ThreadObjectInit(object, kName, 0); break;
      case 36: so::PairThreadObjectInit(object, kName, 0); break;
      case 40: so::FunctionThreadInit(object, kName, 0); break;
      default: so::MethodThreadInit(object, kName, 0); break;
    }
    // The call goes through the object's own table, so a wrong table or slot 0 entry would show
    // up. The returned address is compared but not read through, since the block is already freed.
    EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, object, 1u), object);
  }
  EXPECT_TRUE(core::TakeCategoryMismatches().empty());
}

// The adjustment is a signed byte offset added to the target before the call. With kTarget at
// 0x82600200, 8 gives 0x82600208 and -4 gives 0x826001FC.
struct MemberCall {
  int32_t adjustment;
  uint32_t expected_object;
};

TEST_F(OnlineThreadsTest, AMemberBindingCallsTheMethodOnTheAdjustedTarget) {
  const MemberCall cases[] = {{0, kTarget}, {8, kTarget + 8}, {-4, kTarget - 4}};
  for (const MemberCall& c : cases) {
    uint32_t seen_object = 0;
    uint32_t seen_argument = 0;
    uint8_t running_at_call = 0;
    // Registered anew in each round because the lambda refers to that round's local variables.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kBody, [&](uint32_t object, uint32_t argument) {
      seen_object = object;
      seen_argument = argument;
      running_at_call = ReadU8(kThread + 26);
      return 9u;
    });
    so::MethodThreadInit(kThread, kName, 0);
    PlantU32(kThread + 28, kBody);
    // A negative adjustment is stored as its 32-bit pattern: -4 becomes 0xFFFFFFFC, and adding
    // that to the target wraps round to four bytes below it.
    PlantU32(kThread + 32, static_cast<uint32_t>(c.adjustment));
    PlantU32(kThread + 36, kTarget);
    PlantU32(kThread + 40, 0x1234);
    // Cleared by hand just before the call, so the 1 seen inside the body must come from Run
    // itself.
    PlantU8(kThread + 26, 0);
    // Slot 1 is Run. It passes the body's result through, hence the 9.
    EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t)>(1, kThread), 9u);
    EXPECT_EQ(seen_object, c.expected_object) << c.adjustment;
    EXPECT_EQ(seen_argument, 0x1234u);
    EXPECT_EQ(running_at_call, 1u);  // set before the member function runs
    so::MethodThreadDestroy(kThread);
  }
}

TEST_F(OnlineThreadsTest, AFunctionBindingCallsFunctionWithContextAndArgument) {
  uint32_t seen_context = 0;
  uint32_t seen_argument = 0;
  uint8_t running_at_call = 0;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kBody, [&](uint32_t context, uint32_t argument) {
    seen_context = context;
    seen_argument = argument;
    running_at_call = ReadU8(kThread + 26);
    return 0x77u;
  });
  so::FunctionThreadInit(kThread, kName, 0);
  EXPECT_EQ(ReadU32(kThread), so::FunctionThreadTable());
  PlantU32(kThread + 28, kBody);
  // Context and argument differ, so passing them in the wrong order would fail the checks below.
  PlantU32(kThread + 32, 0xC0);
  PlantU32(kThread + 36, 0xA7);
  EXPECT_EQ(so::FunctionThreadRun(kThread), 0x77u);
  EXPECT_EQ(seen_context, 0xC0u);
  EXPECT_EQ(seen_argument, 0xA7u);
  EXPECT_EQ(running_at_call, 1u);
  // Flag 0, because kThread is a fixed address and not a block from the allocator.
  so::DeleteFunctionThread(kThread, 0);

  // Nothing bound: the body ends at once with the running byte set.
  so::MethodThreadInit(kThread, kName, 0);
  // The constructor left the function word at +28 zero, so Run has nothing to call and returns 0.
  EXPECT_EQ(so::MethodThreadRun(kThread), 0u);
  EXPECT_EQ(ReadU8(kThread + 26), 1u);
  so::MethodThreadDestroy(kThread);
}

TEST_F(OnlineThreadsTest, AStartedThreadRunsItsBodyCountsItselfAndIsJoined) {
  // The gate holds the body inside Run, so the flags, the handle and the count can be read while
  // the thread is certainly still alive.
  TestGate gate;
  // Atomic because the started thread writes these values and the test thread reads them.
  std::atomic<uint32_t> body_thread{0};
  std::atomic<uint32_t> count_inside{0};
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kBody, [&](uint32_t, uint32_t) {
    body_thread = vdk::kernel::CurrentThreadId();
    count_inside = so::RunningThreadCount();
    gate.WaitOpen();
    return 0u;
  });
  const uint32_t thread = NewFunctionThread(1, 2);
  EXPECT_EQ(so::RunningThreadCount(), 0u);
  ASSERT_TRUE(so::ThreadObjectStart(thread));
  EXPECT_EQ(ReadU8(thread + 24), 1u);  // start requested
  EXPECT_EQ(ReadU8(thread + 25), 1u);  // may run
  EXPECT_EQ(ReadU8(thread + 26), 1u);  // Run entered before the start returned
  // Two reads: the object's +12 gives the cell, and the cell gives the handle.
  const uint32_t handle = ReadU32(ReadU32(thread + 12));
  EXPECT_NE(handle, 0xFFFFFFFFu);
  EXPECT_FALSE(so::ThreadObjectStart(thread));  // its cell holds a handle: refused

  gate.Open();
  // Once the join succeeds, the cell is free again and the body's stored values can be checked.
  // The 20-second bound turns a stuck thread into a failure instead of a hang.
  ASSERT_TRUE(so::JoinThread(thread, 20000));
  EXPECT_EQ(ReadU32(ReadU32(thread + 12)), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU8(thread + 27), 1u);  // finished
  EXPECT_EQ(count_inside.load(), 1u);
  EXPECT_EQ(so::RunningThreadCount(), 0u);
  EXPECT_NE(body_thread.load(), 0u);
  EXPECT_NE(body_thread.load(), vdk::kernel::CurrentThreadId());
  EXPECT_EQ(ReadU32(thread + 16), body_thread.load());
  // Joined already: true at once, again.
  EXPECT_TRUE(so::JoinThread(thread, 0));
  EXPECT_TRUE(so::JoinThread(thread, 0xFFFFFFFF));
  DeleteThread(thread);
}

TEST_F(OnlineThreadsTest, TwoThreadsStartedAndOneEndedLeaveACountOfOne) {
  TestGate first_gate;
  TestGate second_gate;
  // Both threads share one body, and the context word picks the gate: 1 waits on the first, 2 on
  // the second. This lets the test end them one at a time.
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kBody, [&](uint32_t which, uint32_t) {
    (which == 1 ? first_gate : second_gate).WaitOpen();
    return 0u;
  });
  const uint32_t first = NewFunctionThread(1, 0);
  const uint32_t second = NewFunctionThread(2, 0);
  ASSERT_TRUE(so::ThreadObjectStart(first));
  ASSERT_TRUE(so::ThreadObjectStart(second));
  // Both gates are still closed, so neither thread can have left the count. Each thread is already
  // counted when its start returns.
  EXPECT_EQ(so::RunningThreadCount(), 2u);
  first_gate.Open();
  ASSERT_TRUE(so::JoinThread(first, 20000));
  // The ending thread lowers the count before its join returns, so no extra waiting is needed
  // here.
  EXPECT_EQ(so::RunningThreadCount(), 1u);
  second_gate.Open();
  ASSERT_TRUE(so::JoinThread(second, 20000));
  EXPECT_EQ(so::RunningThreadCount(), 0u);
  DeleteThread(first);
  DeleteThread(second);
}

TEST_F(OnlineThreadsTest, AJoinOfAThreadThatKeepsRunningGivesUpAndKeepsTheHandle) {
  TestGate gate;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kBody, [&](uint32_t, uint32_t) {
    gate.WaitOpen();
    return 0u;
  });
  const uint32_t thread = NewFunctionThread(0, 0);
  ASSERT_TRUE(so::ThreadObjectStart(thread));
  const uint32_t handle = ReadU32(ReadU32(thread + 12));

  // A zero time-out looks once and fails with the time-out error. The handle must stay in the
  // cell, or the thread could not be joined later.
  EXPECT_FALSE(so::JoinThread(thread, 0));
  EXPECT_EQ(ser::GetLastSystemError(), 0xE000000Cu);
  EXPECT_EQ(ReadU32(ReadU32(thread + 12)), handle);

  // Without a time-out the join is still bounded: by the join limit.
  ser::ReportSystemError(0, 0);
  // With a limit of 0, even the join without a time-out gives up while the gate is closed.
  so::SetJoinLimit(0);
  EXPECT_FALSE(so::JoinThread(thread, 0xFFFFFFFF));
  EXPECT_EQ(ser::GetLastSystemError(), 0xE000000Cu);
  EXPECT_EQ(ReadU32(ReadU32(thread + 12)), handle);

  // Restored before the last join, which could otherwise give up before the thread has ended.
  so::SetJoinLimit(so::kDefaultJoinLimitMs);
  gate.Open();
  EXPECT_TRUE(so::JoinThread(thread, 0xFFFFFFFF));
  EXPECT_EQ(ReadU32(ReadU32(thread + 12)), 0xFFFFFFFFu);
  DeleteThread(thread);
}

TEST_F(OnlineThreadsTest, AThreadCannotJoinItself) {
  // -1 means the body never ran, which keeps that case apart from a refused join, stored as 0.
  std::atomic<int> joined{-1};
  std::atomic<uint32_t> error{0};
  uint32_t thread = 0;
  // The thread variable is captured by reference and filled in before the start, so the body finds
  // its own object there. Waiting for its own end could never finish, so the join has to fail even
  // without a time-out.
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kBody, [&](uint32_t, uint32_t) {
    joined = so::JoinThread(thread, 0xFFFFFFFF) ? 1 : 0;
    error = ser::GetLastSystemError();
    return 0u;
  });
  thread = NewFunctionThread(0, 0);
  ASSERT_TRUE(so::ThreadObjectStart(thread));
  ASSERT_TRUE(so::JoinThread(thread, 20000));
  EXPECT_EQ(joined.load(), 0);
  EXPECT_EQ(error.load(), 0xE000000Cu);
  DeleteThread(thread);
}

TEST_F(OnlineThreadsTest, AnEndingThreadTellsEveryTrackedObjectOnItsOwnThread) {
  // A tracked class whose slot 2 (the thread-exit operation) records the calling thread.
  PlantU32(kTrackedTable, kNoOp);
  PlantU32(kTrackedTable + 4, kNoOp);
  PlantU32(kTrackedTable + 8, kThreadExitDouble);
  RegisterDouble<void(uint32_t)>(kNoOp, [](uint32_t) {});
  std::atomic<uint32_t> calls{0};
  std::atomic<uint32_t> exit_thread{0};
  RegisterDouble<void(uint32_t)>(kThreadExitDouble, [&](uint32_t object) {
    EXPECT_EQ(object, kTracked);
    ++calls;
    exit_thread = vdk::kernel::CurrentThreadId();
  });
  core::TrackedObjectInit(kTracked);
  // Planted after the init call, so the test's table is the one in place when the thread ends.
  PlantU32(kTracked, kTrackedTable);
  std::atomic<uint32_t> body_thread{0};
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kBody, [&](uint32_t, uint32_t) {
    body_thread = vdk::kernel::CurrentThreadId();
    return 0u;
  });
  const uint32_t thread = NewFunctionThread(0, 0);
  ASSERT_TRUE(so::ThreadObjectStart(thread));
  ASSERT_TRUE(so::JoinThread(thread, 20000));
  EXPECT_EQ(calls.load(), 1u);
  // Equal ids show that the notice is given by the ending thread itself, not by the one that joins
  // it.
  EXPECT_EQ(exit_thread.load(), body_thread.load());
  DeleteThread(thread);
  core::TrackedObjectDestroy(kTracked);
}

TEST_F(OnlineThreadsTest, AfterTheTeardownTheExitStepCountsButNotifiesNobody) {
  PlantU32(kTrackedTable, kNoOp);
  PlantU32(kTrackedTable + 4, kNoOp);
  PlantU32(kTrackedTable + 8, kThreadExitDouble);
  RegisterDouble<void(uint32_t)>(kNoOp, [](uint32_t) {});
  uint32_t calls = 0;
  RegisterDouble<void(uint32_t)>(kThreadExitDouble, [&](uint32_t) { ++calls; });
  core::TrackedObjectInit(kTracked);
  PlantU32(kTracked, kTrackedTable);
  const uint32_t counter = so::RunningThreadCounterAddress();
  // Two increments stand for two running threads. The two exit steps, called directly on the test
  // thread, then take the count from 2 to 1 to 0.
  core::LockedCounterIncrement(counter);
  core::LockedCounterIncrement(counter);
  so::FrameworkThreadExit();
  EXPECT_EQ(calls, 1u);
  EXPECT_EQ(so::RunningThreadCount(), 1u);

  // With the list torn down, the second exit step must still lower the count, while the number of
  // notices stays at 1.
  core::TrackedObjectListTeardown(core::GetTrackedObjectList());
  so::FrameworkThreadExit();
  EXPECT_EQ(calls, 1u);
  EXPECT_EQ(so::RunningThreadCount(), 0u);
}

TEST_F(OnlineThreadsTest, AStartEndsWhenTheThreadFinishesWithoutEnteringRun) {
  // A class whose Run (slot 1) returns without setting the running byte: the starter's poll
  // ends on the finished byte instead of waiting for ever.
  PlantU32(kTrackedTable, kNoOp);
  PlantU32(kTrackedTable + 4, kBody);
  RegisterDouble<void(uint32_t)>(kNoOp, [](uint32_t) {});
  RegisterDouble<uint32_t(uint32_t)>(kBody, [](uint32_t) { return 0u; });
  const uint32_t thread = core::FrameworkAllocate(28, core::AllocationCategory::kObject);
  so::ThreadObjectInit(thread, kName, 0);
  // Replaces the base table after construction, so the started thread finds the test's Run in slot
  // 1.
  PlantU32(thread, kTrackedTable);
  ASSERT_TRUE(so::ThreadObjectStart(thread));
  ASSERT_TRUE(so::JoinThread(thread, 20000));
  EXPECT_EQ(ReadU8(thread + 26), 0u);
  EXPECT_EQ(ReadU8(thread + 27), 1u);
  // Called directly and not through slot 0, which in the planted table is a no-op and would leave
  // the block allocated.
  so::ThreadObjectDeletingDestroy(thread, 1);
}

TEST_F(OnlineThreadsTest, AnObjectWithoutAFreeHandleCellIsNotStarted) {
  so::ThreadObjectInit(kThread, kName, 0);
  const uint32_t cell = ReadU32(kThread + 12);
  PlantU32(cell, 0x1234);  // a handle already
  EXPECT_FALSE(so::ThreadObjectStart(kThread));
  // The refusal comes before the start-requested byte is written, so a refused object is left
  // unmarked.
  EXPECT_EQ(ReadU8(kThread + 24), 0u);
  // The made-up handle is taken out again first, so the destructor finds a free cell and has no
  // handle to close.
  PlantU32(cell, 0xFFFFFFFF);
  so::ThreadObjectDestroy(kThread);
  // The destructor left +12 at zero, so the start has to check the cell's address before reading
  // through it.
  EXPECT_FALSE(so::ThreadObjectStart(kThread));  // no cell at all
}

TEST_F(OnlineThreadsTest, AThreadsPerThreadEntriesGoWhenItEnds) {
  // A per-thread value (entry count at +40) made here holds this thread's entry; the started
  // thread adds its own, which its end drops; the thread knows its own object meanwhile.
  constexpr uint32_t kValue = 0x82600400;
  constexpr uint32_t kDefault = 0x82600480;
  constexpr uint32_t kWord = 0x82600484;
  PlantU32(kDefault, 5);
  PlantU32(kWord, 77);
  ser::ConstructPerThreadValue(kValue, kDefault);
  // Constructing the value already gives the test thread an entry, so the count starts at 1.
  ASSERT_EQ(ReadU32(kValue + 40), 1u);
  std::atomic<uint32_t> entries_inside{0};
  std::atomic<uint32_t> current{0};
  std::atomic<uint32_t> own_value{0};
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kBody, [&](uint32_t, uint32_t) {
    current = ser::GetCurrentFrameworkThread();
    // Sets 77 for the started thread alone. The count read next is 2: the test thread's entry and
    // this one.
    ser::SetPerThreadValue(kValue, kWord);
    own_value = ser::ReadPerThreadWord(kValue);
    entries_inside = ReadU32(kValue + 40);
    return 0u;
  });
  const uint32_t thread = NewFunctionThread(0, 0);
  ASSERT_TRUE(so::ThreadObjectStart(thread));
  ASSERT_TRUE(so::JoinThread(thread, 20000));
  EXPECT_EQ(current.load(), thread);
  EXPECT_EQ(own_value.load(), 77u);
  EXPECT_EQ(entries_inside.load(), 2u);
  EXPECT_EQ(ReadU32(kValue + 40), 1u);  // the ended thread's entry dropped
  EXPECT_EQ(ser::ReadPerThreadWord(kValue), 5u);  // this thread's entry untouched
  // The test thread was not started from a framework thread object, so it has no current one.
  EXPECT_EQ(ser::GetCurrentFrameworkThread(), 0u);
  DeleteThread(thread);
  ser::DestroyPerThreadValue(kValue);
}

}  // namespace
