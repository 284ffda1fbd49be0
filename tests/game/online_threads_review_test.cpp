// Thread objects, event-set waits, instance lists and timers fed forged records: event sets whose
// counts pass their arrays or whose entries name a foreign set, instance lists whose links loop
// or pass their count, joins of cells holding something other than a thread, bindings started
// with nothing bound, and timers in a state no step knows. Nothing may hang, crash or touch
// memory outside the records; waits that could block are bounded by tens of seconds.
#include <atomic>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/exports_objects.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/statistics/lists.h"
#include "online/online_methods.h"
#include "online/serialisation/timing/elapsed_timers.h"
#include "online/serialisation/instances/per_thread_values.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/threads/framework_threads.h"
#include "online/shared_objects/collections/instance_list.h"
#include "online/shared_objects/classes/small_locked_classes.h"
#include "online/containers/container_allocator.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace so = tavo::online::shared_objects;
namespace ser = tavo::online::serialisation;

constexpr uint32_t kWaitObject0 = 0;
constexpr uint32_t kWaitTimeout = 258;

// --- Event sets planted word by word ---------------------------------------------------------

constexpr uint32_t kSet = 0x82700000;      // 36 bytes: lock, events cell, keys, in use, count
constexpr uint32_t kCell = 0x82700040;     // the events cell
constexpr uint32_t kHandles = 0x82700084;  // count word at 0x82700080
constexpr uint32_t kKeys = 0x82700104;     // count word at 0x82700100
constexpr uint32_t kEntry = 0x82700200;    // an entry: its set first
constexpr uint32_t kOtherEntry = 0x82700240;
constexpr uint32_t kForeign = 0x82700300;  // bytes that are not a set
constexpr uint32_t kOut = 0x82700400;
constexpr uint32_t kJunk = 0x00BADBAD;

struct ForgedSet {
  uint32_t handle_block;  // the handle array's counted length
  uint32_t key_block;     // the key array's counted length
  uint16_t slot_count;    // what the set claims
  uint32_t owner;         // the entry's first word
  uint32_t signalled;     // the handle signalled before the wait
  bool found;             // the wait answers the entry in slot 0
  uint32_t error;         // what a wait that answers nothing reports
};

class OnlineThreadsReviewTest : public OnlineTest {
 protected:
  // A set of `handle_block` real events (slots past them hold junk words), keys of
  // `key_block` words (slot 0 holds kEntry, the word past them kOtherEntry).
  std::vector<uint32_t> PlantSet(const ForgedSet& c) {
    PlantBytes(kSet, std::vector<uint8_t>(36, 0));
    core::CriticalSectionObjectInit(kSet, core::kProcessLockTag);
    PlantU32(kSet + 20, kCell);
    PlantU32(kCell, kHandles);
    PlantU32(kSet + 24, kKeys);
    PlantU16(kSet + 32, c.slot_count);
    PlantU32(kHandles - 4, c.handle_block);
    PlantU32(kKeys - 4, c.key_block);
    std::vector<uint32_t> handles;
    for (uint32_t i = 0; i < 16; ++i) {
      uint32_t handle = kJunk;
      if (i < c.handle_block) {
        handle = vdk::kernel::CreateEvent(0, 0, 0, 0);
        handles.push_back(handle);
      }
      PlantU32(kHandles + 4 * i, handle);
      PlantU32(kKeys + 4 * i, 0);
    }
    PlantU32(kKeys, kEntry);
    PlantU32(kKeys + 4 * c.key_block, kOtherEntry);
    PlantU32(kEntry, c.owner);
    PlantU32(kOtherEntry, kSet);
    for (uint32_t i = 0; i < 64; ++i) PlantU8(kForeign + i, 0xA5);
    return handles;
  }
  void DropSet(const std::vector<uint32_t>& handles) {
    for (uint32_t handle : handles) vdk::kernel::CloseHandle(handle);
    core::CriticalSectionRelease(kSet);
  }
};

TEST_F(OnlineThreadsReviewTest, AForgedEventSetIsWaitedOnlyWithinItsArrays) {
  const ForgedSet cases[] = {
      // A count past both arrays: only the two real events are waited on.
      {2, 2, 8, kSet, 0, true, 0},
      // A key array shorter than the handles: the event past it is not waited on, and the word
      // after the keys is never taken for an entry.
      {2, 1, 2, kSet, 1, false, 0xE000000C},
      // A handle array shorter than the keys: the junk word past it is not waited on (a wait on
      // it would fail; the wait on the one real event times out).
      {1, 2, 2, kSet, 0xFFFFFFFF, false, 0xE000000C},
      // An entry naming a foreign set: the signalled event of this set is reset and the foreign
      // bytes are not touched (no lock taken there).
      {2, 2, 2, kForeign, 0, true, 0},
      // An entry with no set: its own set's event.
      {2, 2, 2, 0, 0, true, 0},
      // Arrays of no length: refused.
      {0, 2, 2, kSet, 0xFFFFFFFF, false, 0xE0000002},
      {2, 0, 2, kSet, 0, false, 0xE0000002},
  };
  for (const ForgedSet& c : cases) {
    SCOPED_TRACE(testing::Message() << c.handle_block << "/" << c.key_block << "/"
                                    << c.slot_count << " owner " << std::hex << c.owner);
    const std::vector<uint32_t> handles = PlantSet(c);
    if (c.signalled < handles.size()) vdk::kernel::SetEvent(handles[c.signalled]);
    PlantU32(kOut, 0x0BAD);
    ser::ReportSystemError(0, 0);
    const bool found = so::WaitForAnyEvent(kSet, 0, kOut);
    EXPECT_EQ(found, c.found);
    if (!c.found) { EXPECT_EQ(ser::GetLastSystemError(), c.error); }
    EXPECT_EQ(ReadU32(kOut), c.found ? kEntry : 0x0BADu);
    if (found) {
      EXPECT_EQ(vdk::kernel::WaitForSingleObjectEx(handles[c.signalled], 0, 0), kWaitTimeout)
          << "the signalled event is reset";
    }
    for (uint32_t i = 0; i < 64; ++i) ASSERT_EQ(ReadU8(kForeign + i), 0xA5u);
    DropSet(handles);
  }
  // An events cell or arrays outside guest memory: refused without a read there.
  for (const uint32_t word : {kSet + 20, kCell, kSet + 24}) {
    SCOPED_TRACE(testing::Message() << std::hex << word);
    const std::vector<uint32_t> handles = PlantSet({2, 2, 2, kSet, 0, true, 0});
    vdk::kernel::SetEvent(handles[0]);
    PlantU32(word, 0xFFFFFFF0);
    PlantU32(kOut, 0x0BAD);
    EXPECT_FALSE(so::WaitForAnyEvent(kSet, 0, kOut));
    EXPECT_EQ(ReadU32(kOut), 0x0BADu);
    DropSet(handles);
  }
}

// --- Instance lists whose links are forged ---------------------------------------------------

constexpr uint32_t kList = 0x82710000;  // 36 bytes: head, tail, end, count, lock
constexpr uint32_t kTable = 0x82710100;
constexpr uint32_t kObjects = 0x82710200;  // four objects of 16 bytes
constexpr vdk::own::Block kRun = tavo::online::MethodRun(47, tavo::online::MethodGroup::kSockets);
constexpr uint32_t kVisit = kRun.Address(56);
constexpr uint32_t kNothing = kRun.Address(57);

struct ForgedLinks {
  const char* what;
  uint32_t last_next;  // the third object's next link (index into kObjects, or a raw word)
  uint32_t count;      // what the list claims
  uint32_t visits;     // the most a walk may visit (a loop is seen within twice its length)
};

uint32_t Object(uint32_t index) {
  return kObjects + 16 * index;
}

TEST_F(OnlineThreadsReviewTest, WalksOfForgedInstanceListsEnd) {
  const ForgedLinks cases[] = {
      {"the last links back to the first", Object(0), 3, 3},
      {"a loop under a huge count", Object(1), 0xFFFFFFFF, 6},
      {"more linked than counted", 0, 2, 2},
      {"a link to itself under a huge count", Object(2), 0xFFFFFFFF, 6},
      {"a link out of guest memory", 0xFFFFFFF8, 0xFFFFFFFF, 3},
  };
  PlantU32(kTable, kNothing);
  PlantU32(kTable + 4, kVisit);
  PlantU32(kTable + 8, kVisit);
  RegisterDouble<void(uint32_t)>(kNothing, [](uint32_t) {});
  uint32_t visits = 0;
  RegisterDouble<void(uint32_t)>(kVisit, [&](uint32_t) { ++visits; });
  for (const ForgedLinks& c : cases) {
    SCOPED_TRACE(c.what);
    so::ConstructInstanceList(kList);
    for (uint32_t i = 0; i < 4; ++i) {
      PlantBytes(Object(i), std::vector<uint8_t>(16, 0));
      PlantU32(Object(i), kTable);
    }
    for (uint32_t i = 0; i < 3; ++i) core::InstanceListAppend(kList, Object(i));
    ASSERT_EQ(ReadU32(kList + 12), 3u);
    PlantU32(Object(2) + 4, c.last_next);
    PlantU32(kList + 12, c.count);

    visits = 0;
    core::NotifyTrackedObjectsThreadFinished(kList);
    EXPECT_LE(visits, c.visits);
    EXPECT_GE(visits, 1u);
    visits = 0;
    core::NotifyTrackedObjectsShutdown(kList);
    EXPECT_LE(visits, c.visits);
    // A removal of an object that is not listed walks the same links and ends.
    core::InstanceListRemove(kList, Object(3));
    EXPECT_EQ(ReadU32(kList), Object(0));
    // An object linked already is not linked again.
    core::InstanceListAppend(kList, Object(1));
    EXPECT_EQ(ReadU32(Object(2) + 4), c.last_next);
    core::CriticalSectionRelease(kList + 16);
  }
}

TEST_F(OnlineThreadsReviewTest, AListMadeAfterTheTeardownLeavesTrackingOff) {
  constexpr uint32_t kTracked = 0x82710400;
  const uint32_t list = core::GetTrackedObjectList();
  core::TrackedObjectListTeardown(list);
  so::ConstructInstanceList(kList);
  EXPECT_FALSE(core::TrackingEnabled());
  // A tracked object made now does not go into the torn-down list, whose lock is gone.
  core::TrackedObjectInit(kTracked);
  EXPECT_EQ(ReadU32(list), 0u);
  EXPECT_EQ(ReadU32(list + 12), 0u);
  core::TrackedObjectDestroy(kTracked);
  core::CriticalSectionRelease(kList + 16);
}

// --- Joins of cells that do not hold a thread ------------------------------------------------

constexpr uint32_t kName = 0x82720000;
constexpr uint32_t kNameText = 0x82720010;
constexpr uint32_t kThread = 0x82720100;

TEST_F(OnlineThreadsReviewTest, AJoinOfACellHoldingNoThreadIsRefusedAndLeavesIt) {
  PlantString(kNameText, "worker");
  tavo::online::strings::StringFromCString(kName, kNameText);
  so::ThreadObjectInit(kThread, kName, 0);
  const uint32_t cell = ReadU32(kThread + 12);
  ASSERT_NE(cell, 0u);
  const uint32_t event = vdk::kernel::CreateEvent(0, 1, 1, 0);  // signalled, manual reset
  const uint32_t forged[] = {event, 0x12345678, 0};
  for (const uint32_t handle : forged) {
    SCOPED_TRACE(testing::Message() << std::hex << handle);
    PlantU32(cell, handle);
    ser::ReportSystemError(0, 0);
    so::SetJoinLimit(20000);
    EXPECT_FALSE(so::JoinThread(kThread, 0xFFFFFFFF));
    EXPECT_EQ(ser::GetLastSystemError(), 0xE000000Cu);
    EXPECT_EQ(ReadU32(cell), handle);
  }
  // The event was neither waited on as a thread nor closed.
  EXPECT_EQ(vdk::kernel::WaitForSingleObjectEx(event, 0, 0), kWaitObject0);
  vdk::kernel::CloseHandle(event);
  PlantU32(cell, 0xFFFFFFFF);
  EXPECT_TRUE(so::JoinThread(kThread, 0xFFFFFFFF));  // never started: at once
  so::ThreadObjectDestroy(kThread);
  EXPECT_TRUE(so::JoinThread(kThread, 0xFFFFFFFF));  // no cell at all
  tavo::online::strings::StringDestroy(kName);
}

TEST_F(OnlineThreadsReviewTest, TheJoinLimitNeverBecomesNoLimit) {
  const uint32_t limits[][2] = {
      {0, 0}, {30000, 30000}, {600000, 600000}, {600001, 600000}, {0xFFFFFFFF, 600000}};
  for (const auto& limit : limits) {
    so::SetJoinLimit(limit[0]);
    EXPECT_EQ(so::JoinLimit(), limit[1]) << limit[0];
  }
}

// --- A thread's own values dropped at its end with tracking off ------------------------------

constexpr uint32_t kEntryCount = 40;  // a per-thread value's count of thread entries
constexpr uint32_t kBody = kRun.Address(58);

TEST_F(OnlineThreadsReviewTest, AnEndingThreadDropsItsOwnValuesAfterTheTeardown) {
  PlantString(kNameText, "late");
  tavo::online::strings::StringFromCString(kName, kNameText);
  const uint32_t objects[] = {ser::CurrentFrameworkThreadObject(),
                              ser::LastSystemErrorCodeObject(),
                              ser::LastSystemErrorDetailObject()};
  core::TrackedObjectListTeardown(core::GetTrackedObjectList());
  ASSERT_FALSE(core::TrackingEnabled());
  std::vector<uint32_t> before;
  for (const uint32_t object : objects) {
    ASSERT_NE(object, 0u);
    before.push_back(ReadU32(object + kEntryCount));
  }
  std::atomic<uint32_t> inside{0};
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kBody, [&](uint32_t, uint32_t) {
    ser::ReportSystemError(0xE0000002, 7);  // the thread's own error code and detail
    inside = ReadU32(objects[1] + kEntryCount);
    return 0u;
  });
  const uint32_t thread = core::FrameworkAllocate(40, core::AllocationCategory::kObject);
  so::FunctionThreadInit(thread, kName, 0);
  PlantU32(thread + 28, kBody);
  ASSERT_TRUE(so::ThreadObjectStart(thread));
  ASSERT_TRUE(so::JoinThread(thread, 20000));
  EXPECT_EQ(inside.load(), before[1] + 1);
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(ReadU32(objects[i] + kEntryCount), before[i]) << i;
  so::DeleteFunctionThread(thread, 1);
  tavo::online::strings::StringDestroy(kName);
}

// --- Bindings started with nothing bound -----------------------------------------------------

TEST_F(OnlineThreadsReviewTest, ABindingWithNothingBoundRunsAndEnds) {
  PlantString(kNameText, "idle");
  tavo::online::strings::StringFromCString(kName, kNameText);
  struct Binding {
    uint32_t size;
    uint32_t (*init)(uint32_t, uint32_t, uint32_t);
    uint32_t (*destroy)(uint32_t, uint32_t);
  };
  const Binding bindings[] = {
      {40, &so::FunctionThreadInit, &so::DeleteFunctionThread},
      {48, &so::MethodThreadInit, &so::MethodThreadDeletingDestroy},
  };
  for (const Binding& b : bindings) {
    const uint32_t thread = core::FrameworkAllocate(b.size, core::AllocationCategory::kObject);
    ASSERT_NE(thread, 0u);
    b.init(thread, kName, 0);
    ASSERT_TRUE(so::ThreadObjectStart(thread));
    ASSERT_TRUE(so::JoinThread(thread, 20000));
    EXPECT_EQ(ReadU8(thread + 26), 1u);  // Run entered
    EXPECT_EQ(ReadU8(thread + 27), 1u);  // and ended
    EXPECT_EQ(so::RunningThreadCount(), 0u);
    b.destroy(thread, 1);
  }
  tavo::online::strings::StringDestroy(kName);
}

// --- Byte vector writes from the vector's own storage across a growth -----------------------

constexpr uint32_t kVectorObject = 0x82740000;  // table, byte vector {first, last, end}
constexpr uint32_t kBytes = 0x82740100;

struct OwnSource {
  const char* what;
  int32_t from;  // the source, from the old storage's first byte
  uint32_t written;
  std::vector<uint8_t> landed;  // the bytes at offset 40 afterwards
};

TEST_F(OnlineThreadsReviewTest, AWriteFromTheVectorsOwnStorageReadsNoGivenBackBytes) {
  const OwnSource cases[] = {
      {"inside the length", 0, 4, {0xB0, 0xB1, 0xB2, 0xB3}},
      // Past the length but inside the storage: those bytes read as the growth's zeros.
      {"into the spare storage", 6, 4, {0xB6, 0xB7, 0, 0}},
      {"straddling the storage's start", -2, 0, {}},
      {"straddling the storage's end", 30, 0, {}},
  };
  for (const OwnSource& c : cases) {
    SCOPED_TRACE(c.what);
    PlantBytes(kVectorObject, std::vector<uint8_t>(16, 0));
    ASSERT_TRUE(tavo::online::containers::ContainerVectorReserve(kVectorObject + 4, 32, 1));
    PlantBytes(kBytes, std::vector<uint8_t>{0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7});
    ASSERT_EQ(so::ByteVectorWrite(kVectorObject, 0, 8, kBytes), 8u);
    const uint32_t first = ReadU32(kVectorObject + 4);
    ASSERT_EQ(ReadU32(kVectorObject + 12) - first, 32u);
    const uint32_t source = first + static_cast<uint32_t>(c.from);
    EXPECT_EQ(so::ByteVectorWrite(kVectorObject, 40, 4, source), c.written);
    if (c.written == 0) {
      EXPECT_EQ(ReadU32(kVectorObject + 4), first);  // nothing changed
      EXPECT_EQ(ReadU32(kVectorObject + 8) - first, 8u);
    } else {
      const uint32_t moved = ReadU32(kVectorObject + 4);
      EXPECT_EQ(ReadU32(kVectorObject + 8) - moved, 44u);
      EXPECT_EQ(ReadBytes(moved + 40, 4), c.landed);
      EXPECT_EQ(ReadBytes(moved, 8),
                (std::vector<uint8_t>{0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7}));
    }
    tavo::online::containers::ContainerVectorRelease(kVectorObject + 4);
  }
}

// --- Timers in a state no step knows ---------------------------------------------------------

constexpr uint32_t kTimer = 0x82730000;

TEST_F(OnlineThreadsReviewTest, ATimerInAnUnknownStateRefusesEveryStep) {
  for (const uint32_t state : {3u, 7u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(state);
    ser::ElapsedTimerInit(kTimer);
    PlantU64(kTimer + 24, 5);
    PlantU32(kTimer + 32, 40);
    PlantU32(kTimer + 36, state);
    ser::ReportSystemError(0, 0);
    EXPECT_FALSE(ser::ElapsedTimerStart(kTimer));
    EXPECT_EQ(ser::GetLastSystemError(), 0xE000000Eu);
    ser::ReportSystemError(0, 0);
    EXPECT_EQ(ser::ElapsedTimerStop(kTimer), 0xFFFFFFFFu);
    EXPECT_EQ(ser::GetLastSystemError(), 0xE000000Eu);
    ser::ReportSystemError(0, 0);
    EXPECT_EQ(ser::ElapsedTimerPause(kTimer), 0xFFFFFFFFu);
    EXPECT_EQ(ser::GetLastSystemError(), 0xE000000Eu);
    ser::ReportSystemError(0, 0);
    EXPECT_FALSE(ser::ElapsedTimerResume(kTimer));
    EXPECT_EQ(ser::GetLastSystemError(), 0xE000000Eu);
    EXPECT_EQ(ReadU64(kTimer + 24), 5u);
    EXPECT_EQ(ReadU32(kTimer + 32), 40u);
    EXPECT_EQ(ReadU32(kTimer + 36), state);
    EXPECT_EQ(ser::ElapsedTimerTotal(kTimer), 40u);
  }
}

}  // namespace
