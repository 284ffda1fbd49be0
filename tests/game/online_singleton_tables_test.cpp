// The singleton tables of the framework's instances: slot registration in one table, the
// instance-table vector, finding an object's instance, multi-instance mode, the slot readers
// and the framework root's getters, with two framework instances whose threads select their own
// tables.
#include <cstdint>
#include <thread>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>

#include "game/online_fixture.h"
#include "online/connections/core/connections_core_records.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/online_methods.h"
#include "online/foundation/objects/global_registry.h"
#include "online/remote_calls/remote_calls_api.h"
#include "online/serialisation/serialisation_api.h"
#include "online/strings/instances/per_instance_variables.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace fw = tavo::online::foundation;
namespace rc = tavo::online::remote_calls;
namespace ser = tavo::online::serialisation;
namespace str = tavo::online::strings;

// Slot i of a table is the word at table + 4 * i. The twelve slots fill bytes 0 to 47, the in-use
// byte is at +48, and so the valid slot numbers are 0 to 11.
constexpr uint32_t kTable = 0x82600000;   // a 52-byte instance table
constexpr uint32_t kTable1 = 0x82600100;  // instance 1's table
constexpr uint32_t kTable2 = 0x82600200;  // instance 2's table
constexpr uint32_t kObjectA = 0x82610000;
constexpr uint32_t kObjectB = 0x82610100;
// Framework roots (40 bytes each; the registration at +8, the core at +28, the pending-call
// table at +32) and their cores.
constexpr uint32_t kRoot0 = 0x82620000;
constexpr uint32_t kRoot1 = 0x82620100;
constexpr uint32_t kRoot2 = 0x82620200;
constexpr uint32_t kCore0 = 0x82630000;
constexpr uint32_t kCore1 = 0x82630100;
constexpr uint32_t kCore2 = 0x82630200;

// Values the tests expect as the thread's last error. A slot above 11 or an instance not below the
// vector's length gives kOutOfRange, while an instance inside the vector whose entry is still null
// gives kNoTable.
constexpr uint32_t kOutOfRange = 0xE0000003;
constexpr uint32_t kNoTable = 0xE0000008;
constexpr uint32_t kWrongState = 0xE000000E;
constexpr uint32_t kOccupied = 0xE000000F;
constexpr uint32_t kNotFound = 0xA0000006;

class OnlineInstancesTablesTest : public OnlineTest {
 protected:
  // Multi-instance mode and the registry's instance count outlive a test body, and a failed ASSERT
  // returns before the body can leave the mode itself. Both are therefore put back here to the
  // single-instance state, whatever the test did.
  void TearDown() override {
    str::SetMultiInstanceMode(0);
    fw::SetGlobalRegistryInstanceCount(1);
    OnlineTest::TearDown();
  }

  uint32_t Global() { return core::GlobalSlotTableAddress(); }
  // The vector's element array and its entry count (the vector's pointer is at +56).
  uint32_t Vector() { return ReadU32(Global() + 56); }
  // The vector's first word is the address of its first element and the second is the address just
  // past the last. Elements are 4 bytes, so 0x1000 and 0x100C give 0x0C / 4 = 3. With no vector at
  // all the count is 0.
  uint32_t VectorCount() {
    const uint32_t vector = Vector();
    return vector == 0 ? 0 : (ReadU32(vector + 4) - ReadU32(vector)) / 4;
  }
  // Gives the address of the entry, not the table it holds, so that a test can both read and plant
  // it. There is no check here: a vector must exist and the instance must be below VectorCount().
  uint32_t VectorEntry(uint32_t instance) { return ReadU32(Vector()) + 4 * instance; }

  // A root with `count` references whose registration (object = the root) is registered in
  // slot 3 of instance `instance`'s table.
  void PlantRoot(uint32_t root, uint32_t count, uint32_t core, uint32_t instance) {
    // The signed word at +4 decides whether the root counts as live, so tests change just this
    // word to imitate teardown.
    PlantU32(root + 4, count);
    PlantU32(root + 8 + 12, root);  // the registration's object
    PlantU32(root + 28, core);
    PlantU32(root + 32, core + 0x40);
    // Instance 0 uses the global table itself and has no table in the vector. For any other
    // instance the entry must already hold a table, or the registration below would go to address
    // 0.
    const uint32_t table = instance == 0 ? Global() : ReadU32(VectorEntry(instance));
    // The slot receives the address of the registration, root + 8, and not the root. A reader has
    // to go on through the registration's word at +12: for kRoot0 the slot holds 0x82620008 and
    // the root is read from 0x82620014. An ASSERT failing here ends only this helper, not the
    // calling test.
    ASSERT_TRUE(ser::RegisterSlot(table, root + 8, 3));
  }
};

// --- One table ------------------------------------------------------------------------------

TEST_F(OnlineInstancesTablesTest, RegisterSlotRefusesBadAndTakenSlots) {
  // Slot 5 is the word at 4 * 5 = +20. The second object is then refused and the first one stays,
  // so a slot must be cleared before it can be given to another object.
  EXPECT_TRUE(ser::RegisterSlot(kTable, kObjectA, 5));
  EXPECT_EQ(ReadU32(kTable + 20), kObjectA);
  EXPECT_FALSE(ser::RegisterSlot(kTable, kObjectB, 5));
  EXPECT_EQ(ser::GetLastSystemError(), kOccupied);
  EXPECT_EQ(ReadU32(kTable + 20), kObjectA);

  PlantU32(kTable + 48, 0xA5A5A5A5);  // the in-use byte and the word after: never written
  ser::ClearSystemError();
  // Slot 12 is the first invalid number. Without the range check its word would be at 4 * 12 =
  // +48, exactly the pattern planted above, so a stray write by either call would show.
  EXPECT_FALSE(ser::RegisterSlot(kTable, kObjectB, 12));
  EXPECT_EQ(ser::GetLastSystemError(), kOutOfRange);
  EXPECT_EQ(ReadU32(kTable + 48), 0xA5A5A5A5u);
  EXPECT_FALSE(ser::ClearSlot(kTable, 0, 12));
  EXPECT_EQ(ReadU32(kTable + 48), 0xA5A5A5A5u);

  EXPECT_TRUE(ser::ClearSlot(kTable, 0, 5));
  EXPECT_EQ(ReadU32(kTable + 20), 0u);
  EXPECT_TRUE(ser::ClearSlot(kTable, 0, 5));  // an empty slot clears too
}

TEST_F(OnlineInstancesTablesTest, ConstructingATableRegistersItsFirstObject) {
  // All 13 words (52 bytes) start as garbage, so the zeros expected below can only come from the
  // constructor.
  for (uint32_t i = 0; i < 13; ++i)
    PlantU32(kTable + 4 * i, 0xDEAD0000 + i);
  EXPECT_EQ(ser::ConstructInstanceSlotTable(kTable, kObjectA, 3), kTable);
  for (uint32_t slot = 0; slot < 12; ++slot)
    EXPECT_EQ(ReadU32(kTable + 4 * slot), slot == 3 ? kObjectA : 0u) << slot;
  EXPECT_EQ(ReadU8(kTable + 48), 1);

  // The constructor returns the table's address even when it refuses the first object. A caller
  // has to look at the byte at +48 to tell the two outcomes apart. The slots are emptied all the
  // same, slot 3 at +12 included.
  EXPECT_EQ(ser::ConstructInstanceSlotTable(kTable, kObjectA, 12), kTable);
  EXPECT_EQ(ReadU8(kTable + 48), 0);  // refused: not in use
  EXPECT_EQ(ReadU32(kTable + 12), 0u);
}

// --- The vector -----------------------------------------------------------------------------

TEST_F(OnlineInstancesTablesTest, RegistrationByInstanceChecksTheVectorFirst) {
  // This makes a vector of three null entries and no tables. Each table has to be allocated or
  // planted separately.
  ser::CreateInstanceTables(3);
  ASSERT_NE(Vector(), 0u);
  EXPECT_EQ(VectorCount(), 3u);
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(ReadU32(VectorEntry(i)), 0u);

  struct Case {
    uint32_t instance, slot;
    bool ok;
    uint32_t error;
  };
  // Instance 2 passes the length check (2 < 3) and fails on its null entry, while 3 equals the
  // length and fails earlier. 0xFFFFFFFF would be -1 in a signed comparison and pass as below 3,
  // so the check has to be unsigned.
  const Case cases[] = {
      {2, 7, false, kNoTable},     // no table yet
      {3, 7, false, kOutOfRange},  // not below the vector's length
      {0xFFFFFFFF, 7, false, kOutOfRange},
  };
  for (const Case& c : cases) {
    ser::ClearSystemError();
    EXPECT_EQ(ser::RegisterSlotObject(Global(), kObjectA, c.slot, c.instance), c.ok) << c.instance;
    EXPECT_EQ(ser::GetLastSystemError(), c.error) << c.instance;
  }

  // The table takes kObjectB in slot 0, which leaves slot 7 free for the registration that follows
  // at 4 * 7 = +28.
  PlantU32(VectorEntry(2), ser::ConstructInstanceSlotTable(kTable2, kObjectB, 0));
  EXPECT_TRUE(ser::RegisterSlotObject(Global(), kObjectA, 7, 2));
  EXPECT_EQ(ReadU32(kTable2 + 28), kObjectA);
  ser::ClearSystemError();
  EXPECT_FALSE(ser::RegisterSlotObject(Global(), kObjectA, 12, 2));
  EXPECT_EQ(ser::GetLastSystemError(), kOutOfRange);
  EXPECT_FALSE(ser::RegisterSlotObject(Global(), kObjectA, 12, 0));
  EXPECT_EQ(ser::GetLastSystemError(), kOutOfRange);

  // Finding it: instance 2; an object in no table: 0xFFFF and the thread's last error.
  EXPECT_EQ(ser::FindObjectInstance(kObjectA, 7), 2u);
  ser::ClearSystemError();
  EXPECT_EQ(ser::FindObjectInstance(0x82619999, 7), 0xFFFFu);
  EXPECT_EQ(ser::GetLastSystemError(), kNotFound);
  EXPECT_EQ(ser::FindObjectInstance(kObjectA, 12), 0xFFFFu);  // no slot 12 anywhere

  // Instance 0 first, even when a per-instance table holds the object too.
  ASSERT_TRUE(ser::RegisterSlot(kTable2, kObjectB, 3));
  // kObjectB is now in slot 3 of both the global table and instance 2's table, so the answer
  // depends on the order of the search.
  ASSERT_TRUE(ser::RegisterSlot(Global(), kObjectB, 3));
  EXPECT_EQ(ser::FindObjectInstance(kObjectB, 3), 0u);

  // Clearing by instance.
  EXPECT_TRUE(ser::ClearInstanceSlotEntry(Global(), 0, 7, 2));
  EXPECT_EQ(ReadU32(kTable2 + 28), 0u);
  EXPECT_TRUE(ser::ClearInstanceSlotEntry(Global(), 0, 3, 0));
  EXPECT_EQ(ReadU32(Global() + 12), 0u);
  ser::ClearSystemError();
  EXPECT_FALSE(ser::ClearInstanceSlotEntry(Global(), 0, 3, 3));
  EXPECT_EQ(ser::GetLastSystemError(), kOutOfRange);
  EXPECT_FALSE(ser::ClearInstanceSlotEntry(Global(), 0, 12, 2));
  ser::ClearSystemError();
  EXPECT_FALSE(ser::ClearInstanceSlotEntry(Global(), 0, 3, 1));  // no table: nothing written
  EXPECT_EQ(ser::GetLastSystemError(), kNoTable);
}

TEST_F(OnlineInstancesTablesTest, FreeingATableChecksTheInstanceAndEmptiesTheEntry) {
  EXPECT_FALSE(ser::DestroyInstanceTable(0));  // no vector: length 0
  EXPECT_EQ(ser::GetLastSystemError(), kOutOfRange);
  ser::CreateInstanceTables(3);
  ser::ClearSystemError();
  EXPECT_FALSE(ser::DestroyInstanceTable(3));
  EXPECT_EQ(ser::GetLastSystemError(), kOutOfRange);
  EXPECT_TRUE(ser::DestroyInstanceTable(1));  // already empty

  // Entry 0 is null too, yet the number handed out is 1: instance 0 is served by the global table
  // and its entry is passed over.
  const uint32_t table = core::AllocateInstanceTable(Global());
  ASSERT_EQ(table, 1u);
  const uint32_t made = ReadU32(VectorEntry(1));
  ASSERT_NE(made, 0u);
  EXPECT_TRUE(ser::DestroyInstanceTable(1));
  EXPECT_EQ(ReadU32(VectorEntry(1)), 0u);
}

TEST_F(OnlineInstancesTablesTest, ASecondVectorKeepsTheTablesOfTheInstancesItStillHas) {
  ser::CreateInstanceTables(3);
  ASSERT_EQ(core::AllocateInstanceTable(Global()), 1u);
  ASSERT_EQ(core::AllocateInstanceTable(Global()), 2u);
  // The address is saved now because VectorEntry reads through the current vector, which the next
  // call replaces.
  const uint32_t table1 = ReadU32(VectorEntry(1));
  ser::CreateInstanceTables(2);
  EXPECT_EQ(VectorCount(), 2u);
  EXPECT_EQ(ReadU32(VectorEntry(1)), table1);  // instance 2's table went with the old vector

  ser::ClearSystemError();
  // The refusal comes before the present vector is touched, so its two entries stay.
  ser::CreateInstanceTables(0x10000);  // beyond 16-bit instance numbers: refused
  EXPECT_EQ(ser::GetLastSystemError(), kOutOfRange);
  EXPECT_EQ(VectorCount(), 2u);

  ser::DestroyInstanceTables();
  EXPECT_EQ(Vector(), 0u);
  ser::DestroyInstanceTables();  // nothing left
}

TEST_F(OnlineInstancesTablesTest, AVectorWithoutAnArrayOrReversedHoldsNoInstance) {
  constexpr uint32_t kVector = 0x82650000;
  PlantU32(Global() + 56, kVector);
  const struct {
    uint32_t first, last;
  } vectors[] = {{0, 0x82650100}, {0x82650100, 0x82650000}};
  // Subtracting the two words blindly would give huge lengths: 0x82650100 / 4 = 0x20994040 entries
  // for the null array, and 0xFFFFFF00 / 4 = 0x3FFFFFC0 for the reversed one. Instance 1 would
  // then pass the length check and an entry would be read from a bogus address. Both shapes must
  // count as length 0.
  for (const auto& v : vectors) {
    PlantU32(kVector, v.first);
    PlantU32(kVector + 4, v.last);
    PlantU32(kVector + 8, v.last);
    ser::ClearSystemError();
    EXPECT_FALSE(ser::RegisterSlotObject(Global(), kObjectA, 3, 1));
    EXPECT_EQ(ser::GetLastSystemError(), kOutOfRange);
    EXPECT_FALSE(ser::DestroyInstanceTable(0));
    EXPECT_EQ(ser::FindObjectInstance(kObjectA, 3), 0xFFFFu);
  }
  // The vector was planted at a literal address and not made by CreateInstanceTables, so it is
  // unhooked before the teardown.
  PlantU32(Global() + 56, 0);
}

// --- Instances ------------------------------------------------------------------------------

TEST_F(OnlineInstancesTablesTest, TheCurrentInstanceCountsOnlyInMultiInstanceMode) {
  EXPECT_FALSE(ser::SetCurrentInstance(2));
  EXPECT_EQ(ser::GetLastSystemError(), kWrongState);
  EXPECT_EQ(ser::GetCurrentInstanceNumber(), 0u);

  // One call enters the mode, sets the registry's count and builds the vector.
  // LeaveMultiInstanceMode below undoes all three, and the thread's choice of instance 2 no longer
  // has an effect.
  EXPECT_TRUE(ser::SetFrameworkInstanceCount(3));
  EXPECT_EQ(str::GetMultiInstanceMode(), 1u);
  EXPECT_EQ(fw::GlobalRegistryInstanceCount(), 3u);
  EXPECT_EQ(VectorCount(), 3u);
  EXPECT_EQ(ser::GetCurrentInstanceNumber(), 0u);  // a fresh thread works for instance 0
  EXPECT_TRUE(ser::SetCurrentInstance(2));
  EXPECT_EQ(ser::GetCurrentInstanceNumber(), 2u);
  EXPECT_EQ(ser::GetCurrentInstance(), 2u);

  EXPECT_TRUE(ser::LeaveMultiInstanceMode());
  EXPECT_EQ(str::GetMultiInstanceMode(), 0u);
  EXPECT_EQ(fw::GlobalRegistryInstanceCount(), 1u);
  EXPECT_EQ(Vector(), 0u);
  EXPECT_EQ(ser::GetCurrentInstanceNumber(), 0u);
}

TEST_F(OnlineInstancesTablesTest, SettingAPerInstanceShortWritesTheCurrentInstancesValue) {
  constexpr uint32_t kVariable = 0x82640000;
  constexpr uint32_t kValue = 0x82640100;
  PlantU16(kValue, 0x0102);
  str::PerInstanceU16Init(kVariable, kValue);
  ASSERT_TRUE(ser::SetFrameworkInstanceCount(3));
  // Instance 0's value is stored inline at +12. The word at +8 leads to an array of 2-byte values
  // indexed by instance, so instance 2's value is at 2 * 2 = +4 in it.
  const uint32_t values = ReadU32(kVariable + 8);
  ASSERT_NE(values, 0u);

  PlantU16(kValue, 0x0A0B);
  EXPECT_EQ(ser::SetPerInstanceShort(kVariable, kValue), kVariable);  // instance 0: inline
  EXPECT_EQ(ReadU16(kVariable + 12), 0x0A0B);
  ASSERT_TRUE(ser::SetCurrentInstance(2));
  PlantU16(kValue, 0x0C0D);
  ser::SetInstanceShortValue(kVariable, kValue);
  EXPECT_EQ(ReadU16(values + 4), 0x0C0D);
  EXPECT_EQ(ReadU16(kVariable + 12), 0x0A0B);
  EXPECT_EQ(ser::GetInstanceShortValue(kVariable), 0x0C0Du);

  // An instance without an element gets nothing written anywhere.
  ASSERT_TRUE(ser::SetCurrentInstance(5));
  ser::ClearSystemError();
  PlantU16(kValue, 0x0E0F);
  // Selecting instance 5 succeeded although the count is 3: the number is checked when it is used,
  // not when it is chosen. The setter must not fall back to the inline value of instance 0.
  ser::SetPerInstanceShort(kVariable, kValue);
  EXPECT_EQ(ser::GetLastSystemError(), kOutOfRange);
  EXPECT_EQ(ReadU16(kVariable + 12), 0x0A0B);
  ASSERT_TRUE(ser::LeaveMultiInstanceMode());
  str::PerInstanceU16Destroy(kVariable);
}

// --- The slot readers and the root ----------------------------------------------------------

TEST_F(OnlineInstancesTablesTest, InstanceZerosRootIsReadWhateverTheThreadSelected) {
  EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
  EXPECT_EQ(rc::GetFrameworkCore(), 0u);
  PlantRoot(kRoot0, 1, kCore0, 0);
  EXPECT_EQ(rc::GetFrameworkRoot(), kRoot0);
  EXPECT_EQ(rc::GetLiveFrameworkRoot(), kRoot0);
  EXPECT_EQ(rc::GetFrameworkCore(), kCore0);
  EXPECT_EQ(rc::GetPendingCallTable(), kCore0 + 0x40);

  // A root being torn down (count 0, or an underflowed count) is found but not live.
  for (const uint32_t count : {0u, 0x80000000u}) {
    // 0x80000000 is not zero but is negative as a signed number, so a root is live only when its
    // signed count is above 0. The core and the pending-call table are reached through the live
    // root and vanish with it.
    PlantU32(kRoot0 + 4, count);
    EXPECT_EQ(rc::GetFrameworkRoot(), kRoot0);
    EXPECT_EQ(rc::GetLiveFrameworkRoot(), 0u);
    EXPECT_EQ(rc::GetFrameworkCore(), 0u);
    EXPECT_EQ(rc::GetPendingCallTable(), 0u);
  }
  EXPECT_EQ(ser::GetSlotObject(12), 0u);
}

TEST_F(OnlineInstancesTablesTest, TheRootsReleaseAndMasterLockAndTheCoresInstance) {
  constexpr uint32_t kRootClass = 0x82640000;
  const uint32_t release =
      tavo::online::MethodRun(48, tavo::online::MethodGroup::kCollectionsAndValues).Address(40);
  int releases = 0;
  // The double only counts its calls and leaves the root's reference count at 1, so the master
  // lock can still be found after the release.
  RegisterDouble<void(uint32_t)>(release, [&](uint32_t root) {
    EXPECT_EQ(root, kRoot0);
    ++releases;
  });
  ser::ReleaseFrameworkRoot();  // no root: nothing
  EXPECT_EQ(ser::GetMasterLock(), 0u);
  PlantU32(kRoot0, kRootClass);
  // The root's first word leads to its method table, and +8 there is slot 2, the one the release
  // is expected to call.
  PlantU32(kRootClass + 8, release);
  PlantRoot(kRoot0, 1, kCore0, 0);
  ser::ReleaseFrameworkRoot();
  EXPECT_EQ(releases, 1);
  // The lock is the address of a field inside the core, not a value stored in it.
  EXPECT_EQ(ser::GetMasterLock(),
            kCore0 + offsetof(tavo::online::connections::FrameworkCore, master_lock));
  PlantU32(kRoot0 + 4, 0);
  EXPECT_EQ(ser::GetMasterLock(), 0u);

  // A core selects its own instance, in multi-instance mode only.
  PlantU32(kCore1 + offsetof(tavo::online::connections::FrameworkCore, instance_number), 2);
  ser::UseCoreInstance(kCore1);
  EXPECT_EQ(ser::GetCurrentInstanceNumber(), 0u);
  ASSERT_TRUE(ser::SetFrameworkInstanceCount(3));
  ser::UseCoreInstance(kCore1);
  EXPECT_EQ(ser::GetCurrentInstanceNumber(), 2u);
  ASSERT_TRUE(ser::LeaveMultiInstanceMode());
}

TEST_F(OnlineInstancesTablesTest, ThreadsOfTwoInstancesEachFindTheirOwnRoot) {
  ASSERT_TRUE(ser::SetFrameworkInstanceCount(3));
  // The tables go into the vector before PlantRoot, which looks them up there. Their first objects
  // take slot 0, because slot 3 must stay free for the root's registration.
  PlantU32(VectorEntry(1), ser::ConstructInstanceSlotTable(kTable1, kObjectA, 0));
  PlantU32(VectorEntry(2), ser::ConstructInstanceSlotTable(kTable2, kObjectB, 0));
  PlantRoot(kRoot0, 1, kCore0, 0);
  PlantRoot(kRoot1, 2, kCore1, 1);
  PlantRoot(kRoot2, 1, kCore2, 2);

  struct Seen {
    uint32_t root = 0, core = 0, error = 0;
  };
  // Each thread writes its own element, and the main thread reads them only after the joins, so no
  // lock is needed.
  Seen seen[4];
  auto work = [&](uint32_t instance, Seen& out) {
    vdk::runtime::GuestThreadScope guest;
    // The thread for instance 0 selects nothing, which also checks that a new thread starts with
    // instance 0.
    if (instance != 0) {
      EXPECT_TRUE(ser::SetCurrentInstance(instance));
    }
    for (int round = 0; round < 200; ++round) {  // interleaved with the other threads
      out.root = rc::GetFrameworkRoot();
      out.core = rc::GetFrameworkCore();
      out.error = ser::GetLastSystemError();
      // For instances 0 to 2 a missing root is a failure. Stopping at once keeps it in `out`,
      // where a later good round would overwrite it. Instance 3 expects no root and runs all its
      // rounds.
      if (out.root == 0 && instance < 3) break;
    }
  };
  // std::thread copies its arguments, so std::ref is needed for the lambda to write to the
  // elements of `seen` themselves.
  std::thread threads[] = {std::thread(work, 0, std::ref(seen[0])),
                           std::thread(work, 1, std::ref(seen[1])),
                           std::thread(work, 2, std::ref(seen[2])),
                           std::thread(work, 3, std::ref(seen[3]))};
  for (auto& thread : threads)
    thread.join();

  EXPECT_EQ(seen[0].root, kRoot0);
  EXPECT_EQ(seen[0].core, kCore0);
  EXPECT_EQ(seen[1].root, kRoot1);
  EXPECT_EQ(seen[1].core, kCore1);
  EXPECT_EQ(seen[2].root, kRoot2);
  EXPECT_EQ(seen[2].core, kCore2);
  // Instance 3 has no table entry: nothing, and the thread's error says why.
  EXPECT_EQ(seen[3].root, 0u);
  // The vector has length 3, so instance 3 fails the length check and not the check for a null
  // entry.
  EXPECT_EQ(seen[3].error, kOutOfRange);

  // The main thread still works for instance 0; once the mode is left every thread does.
  EXPECT_EQ(rc::GetFrameworkRoot(), kRoot0);
  ASSERT_TRUE(ser::SetCurrentInstance(2));
  EXPECT_EQ(rc::GetFrameworkRoot(), kRoot2);
  // Only the mode changes here. The thread never selects instance 0 again, yet it gets instance
  // 0's root.
  str::SetMultiInstanceMode(0);
  EXPECT_EQ(rc::GetFrameworkRoot(), kRoot0);
}

}  // namespace
