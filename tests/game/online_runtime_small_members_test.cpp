// The core runtime's small members: the text prefix, small table lookups, payload equality,
// record initialisers, the socket endpoint object, create-then-register calls, the value table's
// removal, the live-instance count, stored callbacks and the global callback under two threads,
// the rate meter's restart, bit-stream bookkeeping, vector accessors and small classes, on
// records planted at literal offsets.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/kernel/exports_threads.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/locks/guarded_tables.h"
#include "online/core_runtime/members/members_records.h"
#include "online/core_runtime/members/record_members.h"
#include "online/core_runtime/members/small_members.h"
#include "online/core_runtime/members/stored_callback.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/online_methods.h"
#include "online/strings/diagnostic_counters.h"
#include "support/log_capture.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace fw = tavo::online::foundation;
namespace str = tavo::online::strings;

constexpr uint32_t kObject = 0x82600000;
constexpr uint32_t kOther = 0x82600400;
constexpr uint32_t kArray = 0x82601000;
constexpr uint32_t kTable = 0x82610000;  // a test class's table
constexpr uint32_t kText = 0x82620000;

// Gives the address of the nth test method, counted from entry 20 of the group's run. A case
// registers a host function there and plants the address in a table or passes it as a function.
constexpr uint32_t Method(uint32_t n) {
  return tavo::online::MethodRun(53, tavo::online::MethodGroup::kSmallMembers).Address(20 + n);
}

// The functions below append to this log, so a case can compare the order of calls as well as
// their arguments.
std::vector<std::string> g_calls;
uint32_t g_register_answer = 1;

// The parameter names give the position each value had in the outer create-and-register call,
// which passes them on in a different order.
uint32_t Create4(uint32_t, uint32_t a3, uint32_t a6, uint32_t a5) {
  g_calls.push_back("create4 " + std::to_string(a3) + " " + std::to_string(a6) + " " +
                    std::to_string(a5));
  return 0x4444;
}
uint32_t Create3(uint32_t, uint32_t a3, uint32_t a7, uint32_t a4, uint32_t a6) {
  g_calls.push_back("create3 " + std::to_string(a3) + " " + std::to_string(a7) + " " +
                    std::to_string(a4) + " " + std::to_string(a6));
  return 0x3333;
}
uint32_t Register(uint32_t, uint32_t a2, uint32_t x, uint32_t extra, uint32_t holder) {
  g_calls.push_back("register " + std::to_string(a2) + " " + std::to_string(x) + " " +
                    std::to_string(extra) + " " + std::to_string(holder));
  // The answer is read at call time, so a case can switch from acceptance to refusal between two
  // calls.
  return g_register_answer;
}
void Undo(uint32_t, uint32_t x) {
  g_calls.push_back("undo " + std::to_string(x));
}

class RuntimeSmallMembersTest : public OnlineTest {
 protected:
  // The log and the answer are globals shared by the cases, so they are reset before each one.
  void SetUp() override {
    OnlineTest::SetUp();
    g_calls.clear();
    g_register_answer = 1;
  }
};

// --- Text prefix ----------------------------------------------------------------------------

TEST_F(RuntimeSmallMembersTest, TheTextPrefixIsCutAtTheObjectsCountAndBoundedByTheRoom) {
  const std::string prefix = core::kTextPrefix;
  ASSERT_EQ(prefix.size(), 26u);
  // The shortest of three limits wins: the count n, the 26 characters of the prefix, and the room
  // left. With "ab" in 6 bytes there are 4 left, one goes to the terminator, and 3 characters of
  // the prefix fit.
  const struct {
    uint32_t n;
    std::string before;
    uint32_t capacity;
    std::string after;
  } cases[] = {
      {40, "ab", 64, "ab" + prefix},
      {28, "", 64, prefix},
      {3, "ab", 64, "ab" + prefix.substr(0, 3)},
      {0, "ab", 64, "ab"},
      {40, "ab", 3, "ab"},                        // full: nothing appended
      {40, "ab", 6, "ab" + prefix.substr(0, 3)},  // the room left, with the terminator
  };
  for (const auto& c : cases) {
    PlantU32(kObject + 4, c.n);
    for (uint32_t i = 0; i < 64; ++i)
      PlantU8(kText + i, 0);
    PlantString(kText, c.before);
    PlantU8(kText + c.capacity, 0x7E);  // the byte past the capacity stays
    core::AppendTextPrefix(kObject, kText, c.capacity);
    EXPECT_EQ(ReadString(kText), c.after) << c.n << " " << c.capacity;
    EXPECT_EQ(ReadU8(kText + c.capacity), 0x7Eu);
  }
  // A buffer without a terminator inside its capacity is full.
  PlantString(kText, "abcdef");
  // The first four bytes, "abcd", hold no zero, so there is no end to append at and the text must
  // stay as it is.
  core::AppendTextPrefix(kObject, kText, 4);
  EXPECT_EQ(ReadString(kText), "abcdef");
}

// --- Small tables and arrays ----------------------------------------------------------------

TEST_F(RuntimeSmallMembersTest, FlaggedEntriesAreCountedByBitFour) {
  // The count is at +0 and the array's address at +4; entries are 56 bytes apart with their flag
  // byte at +12.
  PlantU32(kObject, 0);
  PlantU32(kObject + 4, kArray);
  EXPECT_EQ(core::CountFlaggedEntries(kObject), 0u);
  // The test is on the bit with value 4: 0x04 and 0xFF have it, 0x03 and 0x00 do not, which makes
  // 2.
  const uint8_t flags[] = {0x04, 0x03, 0xFF, 0x00};
  for (uint32_t i = 0; i < 4; ++i)
    PlantU8(kArray + 56 * i + 12, flags[i]);
  PlantU32(kObject, 4);
  EXPECT_EQ(core::CountFlaggedEntries(kObject), 2u);
}

TEST_F(RuntimeSmallMembersTest, SlotsAndRecordsAreBoundedByTheirArrays) {
  PlantU32(kObject + 52, kOther);
  PlantU32(kOther, kArray);
  PlantU32(kOther + 4, kArray);  // empty
  // Index 0 is accepted even when the list is empty; higher indexes need an element.
  EXPECT_TRUE(core::IsValidSlot(kObject, 0));
  EXPECT_FALSE(core::IsValidSlot(kObject, 1));
  PlantU32(kArray, 0);
  PlantU32(kArray + 4, 0x1234);
  PlantU32(kArray + 8, 0);
  PlantU32(kOther + 4, kArray + 12);
  // Inside the list the element must also be nonzero: slot 1 holds 0x1234 and passes, slot 2 holds
  // 0 and fails, and slot 3 is past the end.
  EXPECT_TRUE(core::IsValidSlot(kObject, 1));
  EXPECT_FALSE(core::IsValidSlot(kObject, 2));
  EXPECT_FALSE(core::IsValidSlot(kObject, 3));

  PlantU32(kOther, kArray);
  PlantU32(kOther + 4, kArray + 48);  // two 24-byte records
  // The answer is the address of the field at +4 of the record, not its value; 48 bytes at 24 each
  // allow indexes 0 and 1.
  EXPECT_EQ(core::RecordFieldAt(kOther, 1), kArray + 24 + 4);
  EXPECT_EQ(core::RecordFieldAt(kOther, 2), 0u);
  EXPECT_EQ(core::RecordFieldAt(kOther, 0xFFFFFFFF), 0u);
  // An end below the start would give a huge count if the difference were taken as unsigned, so
  // this order has to count as no records.
  PlantU32(kOther + 4, kArray - 24);  // reversed: empty
  EXPECT_EQ(core::RecordFieldAt(kOther, 0), 0u);
}

TEST_F(RuntimeSmallMembersTest, BytePayloadsAreEqualByLengthBytesAndTag) {
  // Refs at kObject and kOther: payload at +4, tag at +16; payloads: data +8, length +12.
  constexpr uint32_t kLeft = kArray;
  constexpr uint32_t kRight = kArray + 0x100;
  PlantU32(kObject + 4, kLeft);
  PlantU32(kOther + 4, kRight);
  PlantU32(kLeft + 8, kText);
  PlantU32(kRight + 8, kText + 0x100);
  PlantString(kText, "abcd");
  PlantString(kText + 0x100, "abce");
  // The two texts differ in their fourth byte, so length 3 compares equal and length 4 does not.
  // Equal bytes with different tags are unequal, and two empty payloads with the same tag are
  // equal.
  const struct {
    uint32_t left_length, right_length, left_tag, right_tag;
    bool equal;
  } cases[] = {{3, 3, 1, 1, true},
               {4, 4, 1, 1, false},
               {3, 4, 1, 1, false},
               {3, 3, 1, 2, false},
               {0, 0, 5, 5, true}};
  for (const auto& c : cases) {
    PlantU32(kLeft + 12, c.left_length);
    PlantU32(kRight + 12, c.right_length);
    PlantU32(kObject + 16, c.left_tag);
    PlantU32(kOther + 16, c.right_tag);
    EXPECT_EQ(core::BytePayloadEquals(kObject, kOther), c.equal) << c.left_length;
  }
}

// --- Record initialisers and the socket endpoint object -------------------------------------

TEST_F(RuntimeSmallMembersTest, RecordInitialisersWriteTheirFieldsOnly) {
  // The filler makes a field that was skipped visible, since it would still read 0xEE.
  for (uint32_t i = 0; i < 64; ++i)
    PlantU8(kObject + i, 0xEE);
  core::RangeRecordInit(kObject, 0x0102030405060708);
  EXPECT_EQ(ReadU64(kObject + 16), ~uint64_t{0});
  EXPECT_EQ(ReadU64(kObject + 40), 0x0102030405060708u);
  EXPECT_EQ(ReadU32(kObject + 48), 0u);
  EXPECT_EQ(ReadU64(kObject + 8), 0u);

  for (uint32_t i = 0; i < 64; ++i)
    PlantU8(kObject + i, 0xEE);
  core::ZeroRecord60Init(kObject);
  for (uint32_t i = 0; i < 60; ++i) {
    // Bytes 22 and 23 are a gap that the initialiser leaves alone, as it does the byte just past
    // the record at 60.
    EXPECT_EQ(ReadU8(kObject + i), (i == 22 || i == 23) ? 0xEEu : 0u) << i;
  }
  EXPECT_EQ(ReadU8(kObject + 60), 0xEEu);

  for (uint32_t i = 0; i < 64; ++i)
    PlantU8(kObject + i, 0xEE);
  core::ZeroRecord48FlagInit(kObject);
  EXPECT_EQ(ReadU32(kObject + 44), 0u);
  // The flag after the 48 zeroed bytes starts as 1, and the byte behind it is not touched.
  EXPECT_EQ(ReadU8(kObject + 48), 1u);
  EXPECT_EQ(ReadU8(kObject + 49), 0xEEu);
  core::ZeroRecord16Init(kObject + 50);
  EXPECT_EQ(ReadU32(kObject + 62), 0u);
}

TEST_F(RuntimeSmallMembersTest, TheSocketEndpointObjectIsCountedOnceWithItsOwnerAndFamily) {
  // The object has to come from the framework allocator, because the release at the end of the
  // case frees it.
  const uint32_t object = core::FrameworkAllocate(192, core::AllocationCategory::kObject);
  for (uint32_t i = 0; i < 192; ++i)
    PlantU8(object + i, 0xEE);
  core::SocketEndpointObjectInit(object, 0xABCD);
  EXPECT_EQ(ReadU32(object), core::SocketEndpointObjectTable());
  // The new object starts with one reference, which belongs to the test.
  EXPECT_EQ(ReadU32(object + 4), 1u);
  EXPECT_EQ(ReadU32(object + 36), 0xABCDu);
  EXPECT_EQ(ReadU16(object + 40), 2u);
  EXPECT_EQ(ReadU8(object + 56), 0xEEu);  // its members' bytes are theirs
  EXPECT_EQ(ReadU64(object + 168), 0u);
  EXPECT_EQ(ReadU16(object + 188), 0u);
  // A nonzero value is planted so that the reset has something to clear.
  PlantU64(object + 176, 99);
  core::SocketEndpointResetCounter(object);
  EXPECT_EQ(ReadU64(object + 176), 0u);
  core::SocketEndpointSetFirstFlag(object, 7);
  EXPECT_EQ(ReadU8(object + 16), 7u);
  fw::RefCountedReleaseCall(object);  // the last reference: freed through its slot 0
}

TEST_F(RuntimeSmallMembersTest, UseCountsAndHeldObjects) {
  PlantU32(kObject + 100, 0);
  // The count at +100 of the second argument has no floor: one below 0 wraps to 0xFFFFFFFF.
  core::DecrementUseCount(0, kObject);
  EXPECT_EQ(ReadU32(kObject + 100), 0xFFFFFFFFu);
  // The holder points at its object from +16, and the object is idle while its word at +24 is 0.
  PlantU32(kObject + 16, kOther);
  PlantU32(kOther + 24, 0);
  EXPECT_TRUE(core::HeldObjectIsIdle(kObject));
  PlantU32(kOther + 24, 3);
  EXPECT_FALSE(core::HeldObjectIsIdle(kObject));
}

TEST_F(RuntimeSmallMembersTest, CreateThenRegisterUndoesARefusedRegistration) {
  RegisterTyped<&Create3>(Method(0));
  RegisterTyped<&Create4>(Method(1));
  RegisterTyped<&Register>(Method(2));
  RegisterTyped<&Undo>(Method(3));
  // Offsets 12 to 24 are table slots 3 to 6: the two create methods, the registration and the
  // undo.
  PlantU32(kTable + 12, Method(0));
  PlantU32(kTable + 16, Method(1));
  PlantU32(kTable + 20, Method(2));
  PlantU32(kTable + 24, Method(3));
  // The calls follow two steps, from the holder's first word to the interface and from there to
  // its table, so both must be planted.
  PlantU32(kOther, kTable);
  PlantU32(kObject, kOther);  // the holder's interface
  const std::string holder = std::to_string(kObject);
  EXPECT_EQ(core::CreateRegisterSlot4(kObject, 2, 3, 4, 5, 6), 0x4444u);
  // 17476 is 0x4444, the value just created. It is handed to the registration together with the
  // holder's own address, and no undo follows an accepted one.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"create4 3 6 5", "register 2 17476 4 " + holder}));
  g_calls.clear();
  // The answer is a byte-sized truth value: 0x100 is nonzero as a word, but its low byte is what
  // counts.
  g_register_answer = 0x100;  // the low byte is 0: refused
  // The created value, 0x3333 or 13107, is still returned after the refusal, although the undo has
  // already been called with it.
  EXPECT_EQ(core::CreateRegisterSlot3(kObject, 2, 3, 4, 5, 6, 7), 0x3333u);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"create3 3 7 4 6", "register 2 13107 5 " + holder,
                                               "undo 13107"}));
}

// --- The value table, the live-instance count, the worker thread ----------------------------

class ValueTableTest : public RuntimeSmallMembersTest {
 protected:
  // The part is a count at +0, 256 value words from +4, and a lock holder at 4 + 4 * 256 = 1028.
  // The lock is built before the part becomes the global table, because removal works through that
  // global.
  void SetUp() override {
    RuntimeSmallMembersTest::SetUp();
    part_ =
        core::FrameworkAllocate(sizeof(core::ValueTablePart), core::AllocationCategory::kObject);
    core::CriticalSectionHolderInit(part_ + 1028);
    core::SetValueTable(part_);
  }
  void TearDown() override {
    // The lock lives inside the part, so it is released before the memory that holds it.
    core::CriticalSectionRelease(part_ + 1028);
    core::FrameworkRelease(part_, core::AllocationCategory::kObject);
    RuntimeSmallMembersTest::TearDown();
  }
  // Writes the count and the values directly, without the lock, so it is for use while no other
  // thread has the table.
  void Fill(std::vector<uint32_t> values) {
    PlantU32(part_, static_cast<uint32_t>(values.size()));
    for (uint32_t i = 0; i < values.size(); ++i)
      PlantU32(part_ + 4 + 4 * i, values[i]);
  }
  std::vector<uint32_t> Values() const {
    std::vector<uint32_t> values;
    // The bound of 256 keeps a damaged count from leading the read past the slots.
    for (uint32_t i = 0; i < ReadU32(part_) && i < 256; ++i)
      values.push_back(ReadU32(part_ + 4 + 4 * i));
    return values;
  }
  uint32_t part_ = 0;
};

TEST_F(ValueTableTest, RemovalTakesTheFirstOccurrenceAndMovesTheRestDown) {
  Fill({5, 6, 7, 6});
  // The value 6 is at indexes 1 and 3. Only the first goes, and the 7 and the second 6 each move
  // down by one.
  core::GlobalSlotTableRemove(6);
  EXPECT_EQ(Values(), (std::vector<uint32_t>{5, 7, 6}));
  core::GlobalSlotTableRemove(9);  // absent: nothing changes
  EXPECT_EQ(Values(), (std::vector<uint32_t>{5, 7, 6}));
  core::GlobalSlotTableRemove(6);  // the last value: nothing moves
  EXPECT_EQ(Values(), (std::vector<uint32_t>{5, 7}));
  EXPECT_EQ(ReadU32(part_ + 12), 6u);  // the old slot keeps its word
  std::vector<uint32_t> full(256);
  for (uint32_t i = 0; i < 256; ++i)
    full[i] = i + 1;
  Fill(full);
  // The value 256 sits in the last slot, where moving one more word down would read past the
  // array.
  core::GlobalSlotTableRemove(256);
  EXPECT_EQ(ReadU32(part_), 255u);
  // Removing the first value moves all the others, so the 2 arrives in the first slot.
  core::GlobalSlotTableRemove(1);
  EXPECT_EQ(ReadU32(part_ + 4), 2u);
  EXPECT_EQ(ReadU32(part_), 254u);
  PlantU32(part_, 0xFFFFFFF0);  // a damaged count: the 256 slots are searched, no further
  core::GlobalSlotTableRemove(0xDEAD);
  EXPECT_EQ(ReadU32(part_), 0xFFFFFFF0u);
  // A sane count is put back before the table is detached, so the unchanged first slot below is
  // due to the missing table and not to the count.
  PlantU32(part_, 254);
  core::SetValueTable(0);
  core::GlobalSlotTableRemove(2);  // no table: nothing
  EXPECT_EQ(ReadU32(part_ + 4), 2u);
}

TEST_F(RuntimeSmallMembersTest, LiveInstancesCountUnderTheirLockFromTwoThreads) {
  EXPECT_EQ(core::LiveInstanceCount(), 0u);
  // Besides adding one to the global count, the call stores its second argument in the object at
  // +16.
  core::CountLiveInstance(kObject, 0x77);
  EXPECT_EQ(ReadU32(kObject + 16), 0x77u);
  auto work = [&](uint32_t object) {
    // A host thread needs its own guest scope before it may call guest code.
    vdk::runtime::GuestThreadScope scope;
    ASSERT_TRUE(scope.ok());
    for (int i = 0; i < 200; ++i)
      core::CountLiveInstance(object, 1);
  };
  // Each thread has its own object, so the count is the one thing they share.
  std::thread first(work, kOther);
  std::thread second(work, kOther + 0x40);
  first.join();
  second.join();
  // One call above and 2 * 200 from the threads; an increment lost between them would make the
  // total smaller.
  EXPECT_EQ(core::LiveInstanceCount(), 401u);
}

TEST_F(RuntimeSmallMembersTest, TheWorkerProcessorFollowsTheChainAndStopsAtABrokenLink) {
  PlantU32(kObject + 16, 0);
  core::SetWorkerProcessor(kObject, 2);  // nothing to follow: no call, no fault
  PlantU32(kObject + 16, kOther);
  // The chain goes from +16 of the object to +28 of the next one; this time the first link is good
  // and the second is null.
  PlantU32(kOther + 28, 0);
  core::SetWorkerProcessor(kObject, 2);
}

// --- Stored callbacks -----------------------------------------------------------------------

std::atomic<int> g_inside{0};
std::atomic<int> g_overlaps{0};
std::atomic<int> g_runs{0};
uint32_t Callback(uint32_t a, uint32_t b, uint32_t c) {
  // A previous value other than 0 means another thread is still inside the callback, which counts
  // as an overlap.
  if (g_inside.fetch_add(1) != 0) g_overlaps.fetch_add(1);
  // The wait keeps the callback open long enough for a second thread to run into it if nothing
  // held that thread back.
  std::this_thread::sleep_for(std::chrono::milliseconds(15));
  g_inside.fetch_sub(1);
  g_runs.fetch_add(1);
  return a + b + c;
}

TEST_F(RuntimeSmallMembersTest, AStoredCallbackCountsEachInvocationAndCallsItsFunction) {
  RegisterTyped<&Callback>(Method(4));
  // The second argument is the function, here none, and the last three are the arguments stored
  // for it.
  core::StoredCallbackInit(kObject, 0, 1, 2, 3);
  EXPECT_EQ(ReadU32(kObject), core::StoredCallbackTable());
  EXPECT_EQ(core::StoredCallbackInvoke(kObject), 0u);  // no counters, no function: nothing
  const uint32_t counters = str::CreateDiagnosticCounters();
  ASSERT_NE(counters, 0u);
  // Slot 1 of the table leads to the same invocation. With counters present it is counted even
  // though there is no function to call.
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t)>(1, kObject), 0u);
  EXPECT_EQ(str::CounterGet(counters, 0), 1u);
  core::StoredCallbackInit(kObject, Method(4), 1, 2, 3);
  // The stored arguments reach the function: 1 + 2 + 3 = 6.
  EXPECT_EQ(core::StoredCallbackInvoke(kObject), 6u);
  EXPECT_EQ(str::CounterGet(counters, 0), 2u);
  // The counters are global, so they are destroyed here and do not carry over into later cases.
  str::DestroyDiagnosticCounters();
}

TEST_F(RuntimeSmallMembersTest, TheGlobalCallbackRunsOnOneThreadAtATime) {
  // The tallies are globals that other cases may have changed, so they start again from 0.
  g_inside = 0;
  g_overlaps = 0;
  g_runs = 0;
  RegisterTyped<&Callback>(Method(4));
  core::InvokeGlobalCallback(1, 2, 3);  // no function: nothing runs
  EXPECT_EQ(g_runs.load(), 0);
  core::SetGlobalCallbackFunction(Method(4));
  auto work = [&] {
    vdk::runtime::GuestThreadScope scope;
    ASSERT_TRUE(scope.ok());
    for (int i = 0; i < 3; ++i)
      core::InvokeGlobalCallback(1, 2, 3);
  };
  std::thread first(work);
  std::thread second(work);
  first.join();
  second.join();
  // Two threads with three calls each: no call may be dropped because the other thread was busy.
  EXPECT_EQ(g_runs.load(), 6);
  EXPECT_EQ(g_overlaps.load(), 0);
}

// --- Rate meter, clock, bit stream ----------------------------------------------------------

TEST_F(RuntimeSmallMembersTest, RestartingAMeterKeepsItsWindowUnlessOneIsGiven) {
  for (uint32_t i = 0; i < 112; ++i)
    PlantU8(kObject + i, 0x11);
  PlantU64(kObject + 96, 1000);
  // The second argument becomes the new start time at +88; a window of 0 keeps the 1000 already at
  // +96.
  core::RateMeterRestart(kObject, 5000, 0);
  for (uint32_t i = 0; i < 10; ++i)
    EXPECT_EQ(ReadU32(kObject + 20 + 4 * i), 0u);
  // The minimum starts at the largest word, so any smaller sample replaces it; the totals and the
  // maximum start at 0.
  EXPECT_EQ(ReadU32(kObject + 60), 0xFFFFFFFFu);  // window min
  EXPECT_EQ(ReadU32(kObject + 64), 0u);
  EXPECT_EQ(ReadU32(kObject + 68), 0u);
  EXPECT_EQ(ReadU32(kObject + 72), 0u);
  EXPECT_EQ(ReadU64(kObject + 80), 0u);
  EXPECT_EQ(ReadU64(kObject + 88), 5000u);
  EXPECT_EQ(ReadU64(kObject + 96), 1000u);
  EXPECT_EQ(ReadU32(kObject + 8), 0x11111111u);  // the serial is not the restart's
  core::RateMeterRestart(kObject, 6000, 2000);
  EXPECT_EQ(ReadU64(kObject + 96), 2000u);
  core::ClockTicksPerSecond(kOther);
  EXPECT_EQ(ReadU64(kOther), 1000u);
}

TEST_F(RuntimeSmallMembersTest, BitStreamBookkeeping) {
  // Stream: error +0, buffer +4, byte position +8, bit index +12, bit limit +16; buffer: size
  // +12, capacity +16.
  PlantU8(kObject, 1);
  PlantU32(kObject + 4, kOther);
  PlantU32(kOther + 12, 30);
  PlantU32(kOther + 16, 20);
  // The size of 30 is above the capacity of 20, so it is cut to 20, and the limit becomes 20 * 8 =
  // 160 bits.
  core::BitStreamSyncLimit(kObject);
  EXPECT_EQ(ReadU32(kOther + 12), 20u);
  EXPECT_EQ(ReadU32(kObject + 16), 160u);
  // The cursor at bit 159 of 160 consumed bits: before the end, whatever the capacity.
  PlantU32(kObject + 8, 19);
  // The bit index counts down from 7, so the bits consumed are 8 * position + 7 - index: here 8 *
  // 19 + 7 - 0 = 159, one short of the limit.
  PlantU32(kObject + 12, 0);
  EXPECT_EQ(core::BitStreamHasRoomToAppend(kObject, 0), 0u);
  PlantU32(kObject + 8, 20);
  PlantU32(kObject + 12, 7);  // 160 consumed: at the end
  // At the end, appending 0 bits fits, but 1 bit does not, because 20 bytes of capacity are
  // exactly 160 bits.
  EXPECT_EQ(core::BitStreamHasRoomToAppend(kObject, 0), 1u);
  EXPECT_EQ(core::BitStreamHasRoomToAppend(kObject, 1), 0u);
  // One more byte of capacity makes 168 bits, which leaves room for 8 but not for 9.
  PlantU32(kOther + 16, 21);
  EXPECT_EQ(core::BitStreamHasRoomToAppend(kObject, 8), 1u);
  EXPECT_EQ(core::BitStreamHasRoomToAppend(kObject, 9), 0u);
  EXPECT_EQ(core::BitStreamHasRoomToAppend(kObject, 0xFFFFFFFF), 0u);  // no wrap to room
  // Clearing empties the buffer and puts the cursor at its first bit, which is index 7 and not 0;
  // the buffer's capacity is not part of this.
  core::BitStreamClear(kObject);
  EXPECT_EQ(ReadU32(kOther + 12), 0u);
  EXPECT_EQ(ReadU32(kObject + 8), 0u);
  EXPECT_EQ(ReadU32(kObject + 12), 7u);
  EXPECT_EQ(ReadU32(kObject + 16), 0u);
  EXPECT_EQ(ReadU8(kObject), 1u);
}

// --- Vectors, queries, holder, wire mode ----------------------------------------------------

TEST_F(RuntimeSmallMembersTest, PointerVectorsFindByExactName) {
  // The vector's start is at +4 and its end at +8, so 12 bytes make three pointers; each element
  // has its name's address at +4.
  PlantU32(kObject + 4, kArray);
  PlantU32(kObject + 8, kArray + 12);
  PlantU32(kArray, kOther);
  // The null comes before the element searched for below, so the search has to step over it
  // without reading a name.
  PlantU32(kArray + 4, 0);  // a null element
  PlantU32(kArray + 8, kOther + 0x40);
  PlantU32(kOther + 4, kText);
  PlantU32(kOther + 0x44, kText + 0x20);
  PlantString(kText, "Alpha");
  PlantString(kText + 0x20, "beta");
  PlantString(kText + 0x40, "alpha");
  PlantString(kText + 0x60, "beta");
  EXPECT_EQ(core::PointerVectorGetAt(kObject, 2), kOther + 0x40);
  EXPECT_EQ(core::PointerVectorGetAt(kObject, 3), 0u);
  EXPECT_EQ(core::PointerVectorGetAt(kObject, 0xFFFFFFFF), 0u);
  // The key is a second copy of "beta" at another address, so the match must come from the
  // characters and not from the pointer.
  EXPECT_EQ(core::PointerVectorFindByName(kObject, kText + 0x60), kOther + 0x40);
  EXPECT_EQ(core::PointerVectorFindByName(kObject, kText + 0x40), 0u);  // case differs
}

TEST_F(RuntimeSmallMembersTest, SlotVectorsGiveTheSharedNullSlotPastTheirEnd) {
  PlantU32(kObject + 32, kArray);
  PlantU32(kObject + 36, kArray + 8);
  PlantU32(kArray + 4, 0x55);
  EXPECT_EQ(core::SlotVectorCount(kObject), 2u);
  // The answer is the address of the slot, so a caller still has to read the 0x55 through it.
  EXPECT_EQ(core::SlotVectorItemAt(kObject, 1), kArray + 4);
  // Past the end the caller gets a real address whose word is 0, so it can read through the answer
  // without checking the index first.
  const uint32_t null_slot = core::SlotVectorItemAt(kObject, 2);
  ASSERT_NE(null_slot, 0u);
  EXPECT_EQ(ReadU32(null_slot), 0u);
  EXPECT_EQ(core::SlotVectorItemAt(kObject, 7), null_slot);
  PlantU32(kObject + 52, 0);
  // No list at all gives 0, while a list that exists but is empty gives -1; with three words the
  // answer is 12 / 4 - 1 = 2.
  EXPECT_EQ(core::LastIndexOfList(kObject), 0);
  PlantU32(kObject + 52, kOther);
  PlantU32(kOther, kArray);
  PlantU32(kOther + 4, kArray + 12);
  EXPECT_EQ(core::LastIndexOfList(kObject), 2);
  PlantU32(kOther + 4, kArray);
  EXPECT_EQ(core::LastIndexOfList(kObject), -1);
}

TEST_F(RuntimeSmallMembersTest, QueriesHolderFlagBitsAndTheWireMode) {
  PlantU32(kArray + 24, 0);  // the worker pool's mode
  EXPECT_EQ(core::IsWorkerPoolIdle(kArray), 1u);
  PlantU32(kArray + 24, 2);
  EXPECT_EQ(core::IsWorkerPoolIdle(kArray), 0u);
  EXPECT_EQ(core::IsCoreThread(vdk::kernel::GetCurrentThreadId()), 1u);
  EXPECT_EQ(core::IsCoreThread(vdk::kernel::GetCurrentThreadId() + 1), 0u);
  const uint32_t object = core::FrameworkAllocate(8, core::AllocationCategory::kObject);
  fw::RefCountedInit(object);
  // Stale values in the byte at +0 and the word at +8 show that the initialiser clears both.
  PlantU8(kObject, 9);
  PlantU32(kObject + 8, 9);
  EXPECT_EQ(core::RefHolderInit(kObject, object), kObject);
  EXPECT_EQ(ReadU32(kObject + 4), object);
  // The holder takes a reference of its own, which brings the count from 1 to 2.
  EXPECT_EQ(ReadU32(object + 4), 2u);
  EXPECT_EQ(ReadU8(kObject), 0u);
  EXPECT_EQ(ReadU32(kObject + 8), 0u);
  // Two releases are needed, the test's and the holder's, because the holder is planted memory
  // that is never destroyed.
  fw::RefCountedRelease(object);
  fw::RefCountedRelease(object);
  // In these rows the answer is 0 when the bit of value 8 is set and that of value 4 is clear. 12
  // has both bits and 0 has neither, and both give 1.
  const struct {
    uint32_t flags;
    uint32_t result;
  } cases[] = {{8, 0}, {12, 1}, {4, 1}, {0, 1}, {0xFFFFFFF8, 0}};
  for (const auto& c : cases) {
    PlantU32(kOther + 8, c.flags);
    EXPECT_EQ(core::FlagBitsTest(kOther), c.result) << c.flags;
  }
  EXPECT_EQ(core::GetStringWireMode(), 1u);
  core::SetStringWireMode(2);
  EXPECT_EQ(core::GetStringWireMode(), 2u);
  // Once the lock is set, a later change is ignored without an error, so the mode stays 2.
  core::SetStringWireModeLock(1);
  core::SetStringWireMode(3);
  EXPECT_EQ(core::GetStringWireMode(), 2u);
}

TEST_F(RuntimeSmallMembersTest, TheBannerPrintsThreeLinesOnTheTraceOutput) {
  tavo::test::LogCapture capture;
  // The banner is logged at info level, so the logger must let that level through for the capture
  // to see it.
  tavo::test::ScopedLogLevel level(fw::OnlineLog(), spdlog::level::info);
  PlantString(kText, "tavo");
  core::PrintFrameworkBanner(kText);
  std::vector<std::string> lines;
  for (const std::string& line : capture.Lines()) {
    const std::string prefix = "[online] [info] ";
    // Lines from other sources are dropped, and the prefix is cut off so that the text alone is
    // compared.
    if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"tavo 1.3.10.55159", "online framework",
                                             "online framework"}));
}

// Logs the object and the flags instead of freeing anything, since the members in this case are
// planted memory.
void Deleted(uint32_t object, uint32_t flags) {
  g_calls.push_back("delete " + std::to_string(object) + " " + std::to_string(flags));
}

TEST_F(RuntimeSmallMembersTest, TraceChannelsDeleteTheirMembersHeaderFirst) {
  RegisterTyped<&Deleted>(Method(5));
  // Deletion goes through slot 0, so one table with one method serves all three members.
  PlantU32(kTable, Method(5));
  for (const uint32_t member : {kOther, kOther + 0x10, kOther + 0x20})
    PlantU32(member, kTable);
  PlantU32(kObject + 4, kOther);          // output
  PlantU32(kObject + 8, kOther + 0x10);   // header
  PlantU32(kObject + 12, kOther + 0x20);  // third
  core::TraceChannelDerivedDestroy(kObject);
  EXPECT_EQ(ReadU32(kObject), core::RuntimeSmallClassTable(core::RuntimeSmallClass::kTraceChannel));
  // The order is fixed: the header at +8, then the output at +4, then the third at +12, each with
  // flag 1.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"delete " + std::to_string(kOther + 0x10) + " 1",
                                               "delete " + std::to_string(kOther) + " 1",
                                               "delete " + std::to_string(kOther + 0x20) + " 1"}));
  g_calls.clear();
  // Null members are skipped, so the log holds the third one alone.
  PlantU32(kObject + 4, 0);
  PlantU32(kObject + 8, 0);
  PlantU32(kObject + 12, kOther);
  core::TraceChannelDestroy(kObject);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"delete " + std::to_string(kOther) + " 1"}));
  // A trace output object goes back to the framework allocator (checked by the heap).
  const uint32_t output = core::FrameworkAllocate(4, core::AllocationCategory::kObject);
  PlantU32(output, core::RuntimeSmallClassTable(core::RuntimeSmallClass::kTraceOutput));
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, output, 1u);
}

TEST_F(RuntimeSmallMembersTest, SmallClassesRestoreTheirTablesAndFreeToTheHeap) {
  // A cleared first word makes sure the table address read below was written by the destructor
  // body.
  PlantU32(kObject, 0);
  core::TraceOutputDestroy(kObject);
  EXPECT_EQ(ReadU32(kObject), core::RuntimeSmallClassTable(core::RuntimeSmallClass::kTraceOutput));
  core::EmptyBaseDestroyA(kObject);
  EXPECT_EQ(ReadU32(kObject), core::RuntimeSmallClassTable(core::RuntimeSmallClass::kEmptyBaseA));
  const uint32_t plain = vdk::crt::Malloc(8);
  // The address comes back even though the block is already freed, so it may be compared but not
  // read.
  EXPECT_EQ(core::EmptyBaseDeletingDestroy(plain, 1), plain);  // freed: checked by the heap
  const uint32_t held = core::FrameworkAllocate(8, core::AllocationCategory::kObject);
  fw::RefCountedInit(held);
  // The second reference is the one the holder will drop; the test keeps the first so that the
  // count can be read afterwards.
  fw::RefCountedAddRef(held);
  const uint32_t holder = vdk::crt::Malloc(12);
  PlantU32(holder + 8, held);
  // The table has to be in the first word before the call, because the call finds slot 0 through
  // it.
  PlantU32(holder, core::RuntimeSmallClassTable(core::RuntimeSmallClass::kHolder));
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, holder, 1u);  // freed to the heap
  EXPECT_EQ(ReadU32(held + 4), 1u);
  // Drops the test's own reference, the last one left.
  fw::RefCountedRelease(held);
  EXPECT_EQ(core::ReturnZero(), 0u);
}

}  // namespace
