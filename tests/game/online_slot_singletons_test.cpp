// Slot singletons and the singleton table's lookups: registration in instance 0 and in an
// instance's own table, the refusals (slot 12, a taken slot, an instance past the vector), removal
// of registered and unregistered records, the instance and default variants, the lookups by
// instance number and the slot getters of the calling thread's instance.
#include <atomic>
#include <cstdint>
#include <thread>

#include <gtest/gtest.h>

#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/guest_thread_scope.h>

#include "game/online_fixture.h"
#include "online/connections/framework_objects/slot_singletons.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/online_methods.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/serialisation/instances/system_error.h"
#include "online/strings/instances/per_instance_variables.h"

namespace {

namespace conn = tavo::online::connections;
namespace core = tavo::online::core_runtime;
namespace rc = tavo::online::remote_calls;
namespace ser = tavo::online::serialisation;

// Registrations (20 bytes each: table, instance, slot, object, registered byte).
constexpr uint32_t kFirst = 0x82600000;
constexpr uint32_t kSecond = 0x82600040;
constexpr uint32_t kThird = 0x82600080;
constexpr uint32_t kRegistry = 0x82600200;  // an object whose slot 2 is Release
constexpr uint32_t kRegistryTable = 0x82600300;
constexpr uint32_t kReleaseDouble =
    tavo::online::MethodRun(53, tavo::online::MethodGroup::kSmallMembers).Address(63);

constexpr uint32_t kOutOfRange = 0xE0000003;
constexpr uint32_t kSlotTaken = 0xE000000F;
constexpr uint32_t kNoTable = 0xE0000008;

class SlotSingletonsTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    global_ = core::GlobalSlotTableAddress();
    ASSERT_NE(global_, 0u);
  }

  uint32_t Cell(uint32_t table, uint32_t slot) { return ReadU32(table + 4 * slot); }
  uint32_t Registered(uint32_t record) { return ReadU8(record + 16); }

  // Multi-instance mode with `count` instances, tables made for instances 1 and 2.
  void ThreeInstances() {
    ASSERT_TRUE(ser::SetFrameworkInstanceCount(3));
    const core::FrameworkScopedLock lock(core::FrameworkGlobalLockAddress());
    ASSERT_EQ(core::AllocateInstanceTable(global_), 1u);
    ASSERT_EQ(core::AllocateInstanceTable(global_), 2u);
  }
  uint32_t InstanceTable(uint32_t instance) {
    const uint32_t vector = ReadU32(global_ + 56);
    return ReadU32(ReadU32(vector) + 4 * instance);
  }

  uint32_t global_ = 0;
};

TEST_F(SlotSingletonsTest, RegistrationInInstanceZero) {
  struct Case {
    const char* name;
    uint32_t slot;
    bool occupy_first;
    uint32_t registered;
    uint32_t error;
  };
  const Case cases[] = {
      {"free slot 3", 3, false, 1, 0},
      {"free slot 11", 11, false, 1, 0},
      {"slot 12", 12, false, 0, kOutOfRange},
      {"slot taken", 3, true, 0, kSlotTaken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint32_t slot = 0; slot < 12; ++slot) PlantU32(global_ + 4 * slot, 0);
    if (c.occupy_first) conn::ConstructSlotSingleton(kFirst, c.slot, 0);
    ser::ClearSystemError();
    PlantU32(kSecond + 4, 0x11111111);  // words a refusal leaves as they were
    PlantU32(kSecond + 8, 0x22222222);
    PlantU8(kSecond + 16, 7);

    EXPECT_EQ(conn::ConstructSlotSingleton(kSecond, c.slot, 0), kSecond);
    EXPECT_EQ(ReadU32(kSecond), conn::SlotSingletonTable());
    EXPECT_EQ(Registered(kSecond), c.registered);
    EXPECT_EQ(ser::GetLastSystemError(), c.error);
    if (c.registered == 1) {
      EXPECT_EQ(ReadU32(kSecond + 4), 0u);
      EXPECT_EQ(ReadU32(kSecond + 8), c.slot);
      EXPECT_EQ(ReadU32(kSecond + 12), 0u);
      EXPECT_EQ(Cell(global_, c.slot), kSecond);
    } else {
      EXPECT_EQ(ReadU32(kSecond + 4), 0x11111111u);
      EXPECT_EQ(ReadU32(kSecond + 8), 0x22222222u);
      if (c.occupy_first) {
        EXPECT_EQ(Cell(global_, c.slot), kFirst);
      }
      EXPECT_EQ(ReadU8(global_ + 48), 1u);  // the in-use byte untouched
    }
  }
}

TEST_F(SlotSingletonsTest, DestroyingClearsOnlyItsOwnSlot) {
  conn::ConstructSlotSingleton(kFirst, 3, 0);
  conn::ConstructSlotSingleton(kSecond, 4, 0);
  conn::ConstructSlotSingleton(kThird, 3, 0);  // refused: slot 3 is taken
  ASSERT_EQ(Registered(kThird), 0u);

  ser::ClearSystemError();
  conn::DestroySlotSingleton(kThird);  // unregistered: harmless
  EXPECT_EQ(Cell(global_, 3), kFirst);
  EXPECT_EQ(ser::GetLastSystemError(), 0u);

  conn::DestroySlotSingleton(kFirst);
  EXPECT_EQ(Cell(global_, 3), 0u);
  EXPECT_EQ(Cell(global_, 4), kSecond);
  EXPECT_EQ(Registered(kFirst), 1u);  // the record's words stay as they are
  EXPECT_EQ(ReadU32(kFirst), conn::SlotSingletonTable());

  // The slot is free again; the old record, destroyed a second time, takes nothing out.
  conn::ConstructSlotSingleton(kThird, 3, 0);
  EXPECT_EQ(Registered(kThird), 1u);
  conn::DestroySlotSingleton(kFirst);
  EXPECT_EQ(Cell(global_, 3), kThird);
}

TEST_F(SlotSingletonsTest, ARecordClaimingSlotTwelveReportsAtDestruction) {
  PlantU32(kFirst + 8, 12);
  PlantU8(kFirst + 16, 1);
  ser::ClearSystemError();
  conn::DestroySlotSingleton(kFirst);
  EXPECT_EQ(ser::GetLastSystemError(), kOutOfRange);
  for (uint32_t slot = 0; slot < 12; ++slot) EXPECT_EQ(Cell(global_, slot), 0u) << slot;
}

TEST_F(SlotSingletonsTest, TheInstanceVariantFollowsTheCallingThreadsInstance) {
  // Switch clear: the global table whatever the thread selected before.
  EXPECT_EQ(conn::ConstructInstanceSlotSingleton(kFirst, 3), kFirst);
  EXPECT_EQ(ReadU32(kFirst), conn::InstanceSlotSingletonTable());
  EXPECT_EQ(Cell(global_, 3), kFirst);
  conn::DestroyInstanceSlotSingleton(kFirst);
  EXPECT_EQ(Cell(global_, 3), 0u);
  EXPECT_EQ(ReadU32(kFirst), conn::SlotSingletonTable());  // the base's, as destruction ends

  ThreeInstances();
  ASSERT_TRUE(ser::SetCurrentInstance(2));
  conn::ConstructInstanceSlotSingleton(kFirst, 11);
  EXPECT_EQ(Registered(kFirst), 1u);
  EXPECT_EQ(ReadU32(kFirst + 4), 2u);
  EXPECT_EQ(Cell(InstanceTable(2), 11), kFirst);
  EXPECT_EQ(Cell(global_, 11), 0u);

  // The default variant lands in instance 0 from the same thread.
  EXPECT_EQ(conn::ConstructDefaultSlotSingleton(kSecond, 11), kSecond);
  EXPECT_EQ(ReadU32(kSecond), conn::DefaultSlotSingletonTable());
  EXPECT_EQ(Cell(global_, 11), kSecond);

  conn::DestroyInstanceSlotSingleton(kFirst);
  EXPECT_EQ(Cell(InstanceTable(2), 11), 0u);
  EXPECT_EQ(Cell(global_, 11), kSecond);
  conn::DestroyDefaultSlotSingleton(kSecond);
  EXPECT_EQ(Cell(global_, 11), 0u);

  // An instance past the vector registers nowhere.
  ASSERT_TRUE(ser::SetCurrentInstance(3));
  ser::ClearSystemError();
  conn::ConstructInstanceSlotSingleton(kThird, 3);
  EXPECT_EQ(Registered(kThird), 0u);
  EXPECT_EQ(ser::GetLastSystemError(), kOutOfRange);
  ASSERT_TRUE(ser::SetCurrentInstance(0));
  ASSERT_TRUE(ser::LeaveMultiInstanceMode());
}

TEST_F(SlotSingletonsTest, TheDeletingDestructorsFreeOnlyWithBitZero) {
  const uint32_t tables[] = {conn::SlotSingletonTable(), conn::InstanceSlotSingletonTable(),
                             conn::DefaultSlotSingletonTable()};
  for (const uint32_t table : tables) {
    SCOPED_TRACE(table);
    const uint32_t record = core::FrameworkNew(20, 0, 0);
    ASSERT_NE(record, 0u);
    conn::ConstructDefaultSlotSingleton(record, 5);
    PlantU32(record, table);
    // Slot 0 without bit 0: unregistered, the storage kept; then with bit 0: freed (the checking
    // heap reports a block never freed or freed twice).
    EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, record, 0u)), record);
    EXPECT_EQ(Cell(global_, 5), 0u);
    EXPECT_EQ(ReadU32(record), conn::SlotSingletonTable());
    PlantU32(record, table);
    EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, record, 1u)), record);
  }
}

TEST_F(SlotSingletonsTest, LookupsByInstanceNumber) {
  conn::ConstructSlotSingleton(kFirst, 3, 0);
  // Instance 0 reads its own entries, with no vector at all.
  ASSERT_EQ(ReadU32(global_ + 56), 0u);
  ser::ClearSystemError();
  EXPECT_EQ(ser::GetInstanceSlot(3, 0), kFirst);
  EXPECT_EQ(ser::GetSlotFromTable(global_, 3, 0), kFirst);
  EXPECT_EQ(ser::GetInstanceSlot(4, 0), 0u);  // empty: no report
  EXPECT_EQ(ser::GetLastSystemError(), 0u);

  ThreeInstances();
  conn::ConstructSlotSingleton(kSecond, 3, 2);
  EXPECT_EQ(ser::LookupInstanceSlot(global_, 3, 2), kSecond);
  EXPECT_EQ(ser::GetInstanceSlot(3, 2), kSecond);
  EXPECT_EQ(ser::GetInstanceSlot(3, 1), 0u);
  EXPECT_EQ(ser::GetLastSystemError(), 0u);
  EXPECT_EQ(ser::GetInstanceSlot(3, 3), 0u);
  EXPECT_EQ(ser::GetLastSystemError(), kOutOfRange);
  ASSERT_TRUE(ser::LeaveMultiInstanceMode());
}

TEST_F(SlotSingletonsTest, TheGettersReadTheCallingThreadsInstance) {
  uint32_t releases = 0;
  RegisterDouble<void(uint32_t)>(kReleaseDouble, [&](uint32_t object) {
    EXPECT_EQ(object, kRegistry);
    ++releases;
  });
  PlantU32(kRegistryTable + 8, kReleaseDouble);
  PlantU32(kRegistry, kRegistryTable);

  PlantU32(kRegistry + 8, 0x82600380);  // its protocol table
  rc::ReleaseProtocolRegistry();  // none registered: nothing happens
  EXPECT_EQ(rc::GetProtocolRegistry(), 0u);
  EXPECT_EQ(rc::GetProtocolTable(), 0u);
  EXPECT_EQ(releases, 0u);

  ThreeInstances();
  ASSERT_TRUE(ser::SetCurrentInstance(2));
  conn::ConstructInstanceSlotSingleton(kFirst, 11);
  core::SlotSingletonSetObject(kFirst, kRegistry);
  EXPECT_EQ(rc::GetProtocolRegistry(), kRegistry);
  EXPECT_EQ(rc::GetProtocolTable(), 0x82600380u);
  rc::ReleaseProtocolRegistry();
  EXPECT_EQ(releases, 1u);

  ASSERT_TRUE(ser::SetCurrentInstance(0));
  EXPECT_EQ(rc::GetProtocolRegistry(), 0u);  // instance 0's slot 11 is empty
  // With the switch clear, instance 0's slots whatever the thread's number.
  ASSERT_TRUE(ser::SetCurrentInstance(2));
  tavo::online::strings::SetMultiInstanceMode(0);
  EXPECT_EQ(rc::GetProtocolRegistry(), 0u);
  tavo::online::strings::SetMultiInstanceMode(1);
  ASSERT_TRUE(ser::SetCurrentInstance(3));
  ser::ClearSystemError();
  EXPECT_EQ(rc::GetProtocolRegistry(), 0u);
  EXPECT_EQ(ser::GetLastSystemError(), kOutOfRange);
  ASSERT_TRUE(ser::SetCurrentInstance(0));
  ASSERT_TRUE(ser::LeaveMultiInstanceMode());
}

TEST_F(SlotSingletonsTest, ForgedTablesAnswerNothing) {
  // The vector record at +56 and what it names, planted: each case answers no entry for
  // instance 1, slot 3 (and the calling thread's getter no object), with the report it names.
  constexpr uint32_t kVector = 0x82600400;  // {first, last, end}
  constexpr uint32_t kArray = 0x82600440;
  constexpr uint32_t kTable = 0x82600480;   // a sound 12-slot table for instance 1
  constexpr uint32_t kPage = 0xF2FFF000;    // the last committed page before uncommitted memory
  constexpr uint32_t kOutside = 0xF3F00000;
  Commit(kPage, 0x1000);
  ASSERT_FALSE(vdk::guest::HoldsBytes(kPage + 0x1000, 1));
  ASSERT_FALSE(vdk::guest::HoldsBytes(kOutside, 1));
  struct Case {
    const char* name;
    uint32_t vector;
    uint32_t first;
    uint32_t last;
    uint32_t table;  // element 1
    uint32_t slot;
    uint32_t error;
  };
  const Case cases[] = {
      {"vector outside memory", kOutside, 0, 0, 0, 3, kOutOfRange},
      {"array outside memory", kVector, kOutside, kOutside + 8, 0, 3, kOutOfRange},
      {"array past the committed end", kVector, kPage + 0xFFC, kPage + 0x1004, 0, 3, kOutOfRange},
      {"last before first", kVector, kArray, kArray - 8, 0, 3, kOutOfRange},
      {"one element only", kVector, kArray, kArray + 4, kTable, 3, kOutOfRange},
      {"table outside memory", kVector, kArray, kArray + 8, kOutside, 3, 0},
      {"table past the committed end", kVector, kArray, kArray + 8, kPage + 0xFF0, 3, 0},
      {"slot 12", kVector, kArray, kArray + 8, kTable, 12, 0},
      {"slot 0xFFFFFFFF", kVector, kArray, kArray + 8, kTable, 0xFFFFFFFF, 0},
  };
  for (uint32_t slot = 0; slot <= 12; ++slot) PlantU32(kTable + 4 * slot, kFirst);
  PlantU32(kFirst + 12, kRegistry);
  for (uint32_t i = 0; i < 0x1000; i += 4) PlantU32(kPage + i, kFirst);
  ASSERT_TRUE(ser::SetFrameworkInstanceCount(2));
  const uint32_t sound_vector = ReadU32(global_ + 56);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU32(kVector, c.first);
    PlantU32(kVector + 4, c.last);
    PlantU32(kVector + 8, c.last);
    PlantU32(kArray, 0);
    PlantU32(kArray + 4, c.table);
    PlantU32(global_ + 56, c.vector);
    ser::ClearSystemError();
    EXPECT_EQ(ser::LookupInstanceSlot(global_, c.slot, 1), 0u);
    EXPECT_EQ(ser::GetSlotFromTable(global_, c.slot, 1), 0u);
    EXPECT_EQ(ser::GetLastSystemError(), c.error);
    ASSERT_TRUE(ser::SetCurrentInstance(1));
    EXPECT_EQ(ser::GetSlotObject(c.slot), 0u);
    ASSERT_TRUE(ser::SetCurrentInstance(0));
  }
  // The sound table answers its registration's object.
  PlantU32(kVector, kArray);
  PlantU32(kVector + 4, kArray + 8);
  PlantU32(kArray + 4, kTable);
  PlantU32(global_ + 56, kVector);
  EXPECT_EQ(ser::GetSlotFromTable(global_, 3, 1), kFirst);
  ASSERT_TRUE(ser::SetCurrentInstance(1));
  EXPECT_EQ(ser::GetSlotObject(3), kRegistry);
  // A registration running past the committed end is no registration.
  PlantU32(kTable + 12, kPage + 0xFF0);
  EXPECT_EQ(ser::GetSlotObject(3), 0u);
  ASSERT_TRUE(ser::SetCurrentInstance(0));
  PlantU32(global_ + 56, sound_vector);
  ASSERT_TRUE(ser::LeaveMultiInstanceMode());
}

TEST_F(SlotSingletonsTest, ARecordClaimingAForeignInstanceChangesNoTable) {
  // Registered records whose instance has no entry or whose table lies outside guest memory:
  // destruction reports or does nothing, and no slot anywhere changes.
  ThreeInstances();
  conn::ConstructSlotSingleton(kSecond, 3, 1);
  ASSERT_EQ(Registered(kSecond), 1u);
  conn::ConstructSlotSingleton(kThird, 3, 0);
  const uint32_t vector = ReadU32(global_ + 56);
  const uint32_t table2 = InstanceTable(2);
  struct Case {
    const char* name;
    uint32_t instance;
    bool table_outside;
    uint32_t error;
  };
  for (const Case c : {Case{"instance past the vector", 7, false, kOutOfRange},
                       Case{"instance 0xFFFFFFFF", 0xFFFFFFFF, false, kOutOfRange},
                       Case{"table outside memory", 2, true, kNoTable}}) {
    SCOPED_TRACE(c.name);
    if (c.table_outside) PlantU32(ReadU32(vector) + 8, 0xF3F00000);
    PlantU32(kFirst + 4, c.instance);
    PlantU32(kFirst + 8, 3);
    PlantU8(kFirst + 16, 1);
    ser::ClearSystemError();
    conn::DestroySlotSingleton(kFirst);
    EXPECT_EQ(ser::GetLastSystemError(), c.error);
    EXPECT_EQ(Cell(global_, 3), kThird);
    EXPECT_EQ(Cell(InstanceTable(1), 3), kSecond);
    PlantU32(ReadU32(vector) + 8, table2);
  }
  ASSERT_TRUE(ser::LeaveMultiInstanceMode());
}

TEST_F(SlotSingletonsTest, TwoThreadsTakingOneSlotNeverBothHoldIt) {
  // Each thread registers its own record in slot 3 and, when the table took it, finds its own
  // record there and destroys it again: under the global lock one of two racing registrations is
  // refused (0xE000000F), so a registered record always finds itself in the slot.
  ASSERT_FALSE(core::FrameworkLockingDisabled());
  constexpr uint32_t kRounds = 5000;
  std::atomic<uint32_t> lost{0};
  std::atomic<uint32_t> won{0};
  const auto work = [&](uint32_t record) {
    vdk::runtime::GuestThreadScope guest;
    for (uint32_t i = 0; i < kRounds; ++i) {
      conn::ConstructSlotSingleton(record, 3, 0);
      if (Registered(record) == 0) continue;
      won.fetch_add(1);
      if (Cell(global_, 3) != record) lost.fetch_add(1);
      conn::DestroySlotSingleton(record);
    }
  };
  std::thread first(work, kFirst);
  std::thread second(work, kSecond);
  first.join();
  second.join();
  EXPECT_EQ(lost.load(), 0u);
  EXPECT_GE(won.load(), 1u);
  EXPECT_EQ(Cell(global_, 3), 0u);
}

}  // namespace
