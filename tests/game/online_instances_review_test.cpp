// Hostile records for the instance tables, the framework root's getters, the service object's
// hooks, the per-thread values and the slot event tables: links into memory that is not there,
// forged counts and vectors, instance and slot numbers out of range. Nothing may read or write
// outside what the records hold; every operation answers its plain failure.
#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <vdk/guest/held.h>
#include <vdkruntime/heap/allocation.h>

#include "game/online_fixture.h"
#include "online/core_runtime/instances/slot_event_table.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/foundation/objects/global_registry.h"
#include "online/online_methods.h"
#include "online/remote_calls/remote_calls_api.h"
#include "online/serialisation/serialisation_api.h"
#include "online/shared_objects/threads/wait_events.h"
#include "online/strings/instances/per_instance_variables.h"
#include "online/strings/events/slot_registration.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace fw = tavo::online::foundation;
namespace rc = tavo::online::remote_calls;
namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;
namespace str = tavo::online::strings;

// Memory no test commits, and the first address past a region this test commits.
constexpr uint32_t kForeign = 0x30000000;
constexpr uint32_t kEdgeRegion = 0x60000000;
constexpr uint32_t kEdgeRegionSize = 0x10000;
constexpr uint32_t kImageEnd = kEdgeRegion + kEdgeRegionSize;

constexpr uint32_t kVector = 0x82600000;    // a forged 12-byte vector record
constexpr uint32_t kElements = 0x82600100;  // its element array
constexpr uint32_t kTable1 = 0x82600200;    // a 52-byte instance table
constexpr uint32_t kRoot = 0x82600300;      // a 40-byte framework root
constexpr uint32_t kCore = 0x82600400;
constexpr uint32_t kObject = 0x82600500;

constexpr uint32_t kOutOfRange = 0xE0000003;
constexpr uint32_t kNotFound = 0xA0000006;

class OnlineInstancesReviewTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    Commit(kEdgeRegion, kEdgeRegionSize);
  }
  void TearDown() override {
    // The forged vector is not the framework's: it is taken away before anything frees it.
    PlantU32(Global() + 56, 0);
    str::SetMultiInstanceMode(0);
    fw::SetGlobalRegistryInstanceCount(1);
    OnlineTest::TearDown();
  }

  uint32_t Global() { return core::GlobalSlotTableAddress(); }

  // A root with one reference registered as `registration` (its object at +12 the root).
  void PlantRoot(uint32_t root) {
    PlantU32(root + 4, 1);
    PlantU32(root + 8 + 12, root);
    PlantU32(root + 28, kCore);
    PlantU32(root + 32, kCore + 0x40);
  }
};

// --- The instance-table vector and the slot readers ------------------------------------------

struct VectorCase {
  const char* name;
  std::function<void()> plant;
};

TEST_F(OnlineInstancesReviewTest, TheForeignAddressesAreNotInMemory) {
  EXPECT_FALSE(vdk::guest::HoldsBytes(kForeign, 4));
  EXPECT_TRUE(vdk::guest::HoldsBytes(kImageEnd - 4, 4));
  EXPECT_FALSE(vdk::guest::HoldsBytes(kImageEnd, 4));
}

TEST_F(OnlineInstancesReviewTest, ForgedVectorsAndTablesAreNeverReadOutsideWhatTheyHold) {
  const auto vector_at = [this](uint32_t first, uint32_t count) {
    return [this, first, count] {
      PlantU32(kVector, first);
      PlantU32(kVector + 4, first + 4 * count);
      PlantU32(kVector + 8, first + 4 * count);
      PlantU32(Global() + 56, kVector);
    };
  };
  const VectorCase cases[] = {
      {"vector record not in memory",
       [this] { PlantU32(Global() + 56, kForeign); }},
      {"element array not in memory", vector_at(kForeign, 4)},
      {"element array running past its memory", vector_at(kImageEnd - 8, 4)},
      {"a count of almost half the address space", vector_at(kElements, 0x1F000000)},
      {"instance 1's table not in memory",
       [&] {
         vector_at(kElements, 4)();
         PlantU32(kElements + 4, kForeign);
       }},
      {"instance 1's table running past its memory",
       [&] {
         vector_at(kElements, 4)();
         PlantU32(kElements + 4, kImageEnd - 16);
       }},
      {"a registration not in memory",
       [&] {
         vector_at(kElements, 4)();
         PlantU32(kElements + 4, kTable1);
         PlantU32(kTable1 + 12, kForeign);
       }},
      {"a registration whose root is not in memory",
       [&] {
         vector_at(kElements, 4)();
         PlantU32(kElements + 4, kTable1);
         PlantU32(kTable1 + 12, kRoot + 8);
         PlantU32(kRoot + 8 + 12, kForeign);
       }},
      {"a root whose core is not in memory",
       [&] {
         vector_at(kElements, 4)();
         PlantU32(kElements + 4, kTable1);
         PlantU32(kTable1 + 12, kRoot + 8);
         PlantRoot(kRoot);
         PlantU32(kRoot + 28, kForeign);
       }},
  };
  for (const VectorCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    for (uint32_t a = 0; a < 0x400; a += 4)
      PlantU32(kVector + a, 0);
    str::SetMultiInstanceMode(1);
    test_case.plant();
    ASSERT_TRUE(ser::SetCurrentInstance(1));

    const uint32_t root = rc::GetFrameworkRoot();
    EXPECT_TRUE(root == 0 || root == kRoot || root == kForeign);
    EXPECT_EQ(rc::GetLiveFrameworkRoot() == 0, root != kRoot);
    const uint32_t core = rc::GetFrameworkCore();
    EXPECT_TRUE(core == 0 || core == kCore || core == kForeign);
    (void)rc::GetPendingCallTable();
    const uint32_t lock = ser::GetMasterLock();
    EXPECT_TRUE(lock == 0 || vdk::guest::HoldsBytes(lock, 4));
    EXPECT_EQ(ser::GetSlot1Object(), 0u);
    EXPECT_EQ(ser::FindObjectInstance(kObject, 3), ser::kInstanceNotFound);
    EXPECT_EQ(ser::GetLastSystemError(), kNotFound);
    EXPECT_FALSE(ser::RegisterSlotObject(Global(), kObject, 5, 1) &&
                 ReadU32(kTable1 + 20) != kObject);
    (void)ser::ClearInstanceSlotEntry(Global(), kObject, 5, 1);
    (void)core::IsInstanceRegistered(1);
    (void)core::GetMaxInstanceNumber();

    ASSERT_TRUE(ser::SetCurrentInstance(0));
    PlantU32(Global() + 56, 0);
  }
}

TEST_F(OnlineInstancesReviewTest, InstanceAndSlotNumbersAtTheEdgesAreRefusedBeforeAnyTable) {
  ASSERT_TRUE(ser::SetFrameworkInstanceCount(3));
  const uint32_t first = ReadU32(ReadU32(Global() + 56));
  PlantU32(first + 4, ser::ConstructInstanceSlotTable(kTable1, kObject, 0));
  struct Case {
    uint32_t slot, instance;
  };
  const Case cases[] = {{12, 0}, {12, 1}, {0xFFFFFFFF, 0}, {0xFFFFFFFF, 1},
                        {0, 3},  {0, 0xFFFF}, {0, 0x10000}, {0x80000000, 0xFFFFFFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.slot) + " " + std::to_string(c.instance));
    ser::ClearSystemError();
    EXPECT_FALSE(ser::RegisterSlotObject(Global(), kObject + 4, c.slot, c.instance));
    EXPECT_EQ(ser::GetLastSystemError(), kOutOfRange);
    ser::ClearSystemError();
    EXPECT_FALSE(ser::ClearInstanceSlotEntry(Global(), kObject, c.slot, c.instance));
    EXPECT_EQ(ser::GetLastSystemError(), kOutOfRange);
    if (c.instance >= 3) {
      ser::ClearSystemError();
      EXPECT_FALSE(ser::DestroyInstanceTable(c.instance));
      EXPECT_EQ(ser::GetLastSystemError(), kOutOfRange);
    }
    EXPECT_EQ(ser::FindObjectInstance(kObject + 4, c.slot), ser::kInstanceNotFound);
    ASSERT_TRUE(ser::SetCurrentInstance(c.instance));
    EXPECT_EQ(ser::GetSlotObject(c.slot), 0u);
    EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
    ASSERT_TRUE(ser::SetCurrentInstance(0));
  }
  // Instance 1's table and its object were never touched by the refusals.
  EXPECT_EQ(ReadU32(first + 4), kTable1);
  EXPECT_EQ(ReadU32(kTable1), kObject);
  EXPECT_EQ(ser::FindObjectInstance(kObject, 0), 1u);
  PlantU32(first + 4, 0);  // the planted table is not the framework's to free
  ASSERT_TRUE(ser::LeaveMultiInstanceMode());
}

TEST_F(OnlineInstancesReviewTest, AnInstanceCountBeyondSixteenBitsLeavesTheVectorAlone) {
  ASSERT_TRUE(ser::SetFrameworkInstanceCount(2));
  const uint32_t vector = ReadU32(Global() + 56);
  ser::ClearSystemError();
  ser::CreateInstanceTables(0x10000);
  EXPECT_EQ(ReadU32(Global() + 56), vector);
  EXPECT_EQ(ser::GetLastSystemError(), kOutOfRange);
  ASSERT_TRUE(ser::LeaveMultiInstanceMode());
}

// --- Per-instance values ----------------------------------------------------------------------

TEST_F(OnlineInstancesReviewTest, AThreadOfAnInstanceWithoutAnElementTouchesNoArray) {
  ASSERT_TRUE(ser::SetFrameworkInstanceCount(3));
  ser::SetInstanceShortSetting(0x1234);
  const uint32_t inline_entry = ser::GetPacketKindSettings(5);
  for (const uint32_t instance : {3u, 4u, 0xFFFFu, 0x10000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(instance);
    ASSERT_TRUE(ser::SetCurrentInstance(instance));
    // Reads fall back to instance 0's values; a write has no place and is reported.
    EXPECT_EQ(ser::GetPacketKindSettings(5), inline_entry);
    EXPECT_EQ(ser::GetInstanceShortSetting(), 0x1234u);
    ser::ClearSystemError();
    ser::SetInstanceShortSetting(0xBEEF);
    EXPECT_EQ(ser::GetLastSystemError(), kOutOfRange);
    // Kind numbers past the sixteen records select none.
    EXPECT_EQ(ser::GetPacketKindSettings(16), 0u);
    EXPECT_EQ(ser::GetPacketKindSettings(0xFFFFFFFF), 0u);
  }
  ASSERT_TRUE(ser::SetCurrentInstance(0));
  EXPECT_EQ(ser::GetInstanceShortSetting(), 0x1234u);
  ASSERT_TRUE(ser::LeaveMultiInstanceMode());
}

// --- The service object -----------------------------------------------------------------------

constexpr uint32_t kService = 0x82610000;  // 628 bytes: registration +12, manager (the default
                                           // network host) +44, listener +48, default listener
                                           // +52, settings +624
constexpr uint32_t kServiceClass = 0x82611100;
constexpr uint32_t kHost = 0x82611200;
constexpr uint32_t kHostClass = 0x82611300;
constexpr uint32_t kMapping = 0x82611400;  // owner at +16
constexpr uint32_t kSettings = 0x82611600;
constexpr uint32_t kResult = 0x82611700;
constexpr uint32_t kRequest = 0x82611800;

const auto kRun = tavo::online::MethodRun(48, tavo::online::MethodGroup::kCollectionsAndValues);
const uint32_t kMappingMethod = kRun.Address(42);

TEST_F(OnlineInstancesReviewTest, AServiceObjectWithForeignLinksAnswersItsPlainFailures) {
  uint32_t mapping = 0;
  RegisterDouble<uint32_t(uint32_t)>(kMappingMethod, [&](uint32_t) { return mapping; });
  struct Case {
    const char* name;
    uint32_t object, host, settings, table, owner;
  };
  const Case cases[] = {
      {"service not in memory", kForeign, kHost, kSettings, kMapping, kSettings},
      {"service running past its memory", kImageEnd - 600, 0, 0, 0, 0},
      {"settings not in memory", kService, kHost, kForeign, kMapping, kSettings},
      {"network host not in memory", kService, kForeign, kSettings, kMapping, kSettings},
      {"mapping table not in memory", kService, kHost, kSettings, kForeign, kSettings},
      {"owner not in memory", kService, kHost, kSettings, kMapping, kForeign},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU32(kService, kServiceClass);
    PlantU32(kService + 4, 1);
    PlantU32(kService + 12 + 12, c.object);
    PlantU32(kService + 44, c.host);
    PlantU32(kService + 48, kService + 52);
    PlantU32(kService + 624, c.settings);
    PlantU32(kHost, kHostClass);
    PlantU32(kHostClass + 36, kMappingMethod);
    PlantU32(kMapping + 16, c.owner);
    PlantU32(kSettings + 8, 1264);
    mapping = c.table;
    PlantU32(core::GlobalSlotTableAddress() + 4, kService + 12);

    const bool whole = c.object == kService;
    EXPECT_EQ(ser::SetServiceHandler(0, 3, 0x82620000), whole);
    EXPECT_EQ(ser::ClearServiceHandler(0, 3), whole);
    ser::SetServiceTimeout(7000);
    const uint32_t timeout = ser::GetServiceTimeout();
    EXPECT_TRUE(timeout == 0 || (timeout == 7000 && c.settings == kSettings));
    const uint32_t room = ser::GetMaxPayloadSize();
    EXPECT_TRUE(room == 0 || room == 1264 - 8 - 29);
    EXPECT_EQ(room != 0, whole && c.host == kHost && c.table == kMapping && c.owner == kSettings);
    const uint32_t member = ser::GetServiceMember();
    EXPECT_EQ(member != 0, whole);
    PlantU32(kRequest + 12, 0);
    EXPECT_EQ(ser::ApplyDefaultNetworkHost(kResult, kRequest), kResult);
    EXPECT_EQ(ReadU32(kResult), 0x00010001u);
    PlantU32(core::GlobalSlotTableAddress() + 4, 0);
  }
}

// --- Per-thread values ----------------------------------------------------------------------

TEST_F(OnlineInstancesReviewTest, ForeignPerThreadObjectsAndThreadObjectsAnswerNothing) {
  EXPECT_EQ(ser::GetPerThreadValue(kForeign), 0u);
  EXPECT_EQ(ser::ReadPerThreadWord(kForeign), 0u);
  ser::StorePerThreadWord(kForeign, 5);
  ser::ForgetCurrentThread(kForeign);
  EXPECT_EQ(ser::GetPerThreadValue(kImageEnd - 4), 0u);
  // A framework thread object that is not in memory has no name to give.
  ser::SetCurrentFrameworkThread(kForeign);
  EXPECT_EQ(ser::GetCurrentFrameworkThread(), kForeign);
  EXPECT_EQ(ser::GetCurrentThreadName(), 0u);
  ser::SetCurrentFrameworkThread(0);
  // A record number word that is not in memory selects no record.
  EXPECT_EQ(ser::GetIndexedInstanceEntry(kForeign), 0u);
}

// --- Slot event tables ----------------------------------------------------------------------

constexpr uint32_t kEvents = 0x82630000;  // a 36-byte event object
constexpr uint32_t kStranger = 0x82631000;

TEST_F(OnlineInstancesReviewTest, AForgedSlotCountNeverTakesTheSearchesPastTheirMemory) {
  so::EventObjectInit(kEvents, 1);
  const uint32_t record = str::EventObjectRegister(kEvents, 1, 2);
  ASSERT_NE(record, 0u);
  const uint32_t keys = ReadU32(kEvents + 24);
  const uint16_t count = static_cast<uint16_t>(ReadU32(kEvents + 32) >> 16);
  ASSERT_EQ(count, 1u);

  // A key block of one element at the very end of its memory, the count saying 0xFFFF.
  PlantU32(kImageEnd - 8, 1);
  PlantU32(kImageEnd - 4, 0);
  PlantU32(kEvents + 24, kImageEnd - 4);
  PlantU16(kEvents + 32, 0xFFFF);
  EXPECT_EQ(core::FindSlotInLockedTable(kEvents, kStranger), 0u);
  core::EventSlotRelease(kEvents, kStranger);
  (void)core::SlotTableGetEvent(kEvents, kStranger);
  EXPECT_EQ(ReadU32(kImageEnd - 4), 0u);
  // The handle array, its slot count forged the same way, gives no handle past its memory.
  const uint32_t cell = ReadU32(kEvents + 20);
  const uint32_t handles = ReadU32(cell);
  PlantU32(cell, kImageEnd - 4);
  PlantU32(kEvents + 24, keys);
  PlantU32(keys, kStranger);  // the stranger holds slot 0 for the moment
  EXPECT_EQ(core::SlotTableGetEvent(kEvents, kStranger), 0u);
  PlantU32(keys, record);
  PlantU32(cell, handles);

  PlantU16(kEvents + 32, count);
  core::EventSlotRelease(kEvents, record);
  EXPECT_EQ(ReadU32(keys), 0u);
  core::DestroyEventObject(kEvents);
}

TEST_F(OnlineInstancesReviewTest, TheRegistrationIsFreedUnderTheTablesLock) {
  // The registration's block is released through a hook of the test's own, which sees whether
  // the table's lock (given a rank of its own here) is held at that moment.
  const uint32_t hook = kRun.Address(43);
  int releases = 0;
  bool under_lock = false;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      hook, [&](uint32_t block, uint32_t, uint32_t) {
        ++releases;
        under_lock = core::HoldsLockOfRank(core::LockRank::kMaster);
        vdk::crt::Free(block);
      });
  so::EventObjectInit(kEvents, 1);
  core::AssignLockRank(kEvents, core::LockRank::kMaster);
  core::SetFrameworkReleaseHook(hook);
  const uint32_t record = str::EventObjectRegister(kEvents, 1, 2);
  core::SetFrameworkReleaseHook(0);
  ASSERT_NE(record, 0u);
  EXPECT_FALSE(core::HoldsLockOfRank(core::LockRank::kMaster));
  core::EventSlotRelease(kEvents, record);
  EXPECT_EQ(releases, 1);
  EXPECT_TRUE(under_lock);
  EXPECT_FALSE(core::HoldsLockOfRank(core::LockRank::kMaster));
  core::AssignLockRank(kEvents, core::LockRank::kObject);
  core::DestroyEventObject(kEvents);
}

}  // namespace
