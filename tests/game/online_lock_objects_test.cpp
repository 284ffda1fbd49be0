// Lock objects and wait events: tagged construction and copying, the deleting destructor, the
// event object's events and slot table, the socket event set, and the interface object that owns
// a lock, with their allocation categories.
#include <cstdint>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/kernel/exports_objects.h>

#include "game/online_allocation_hooks.h"
#include "online/core_runtime/instances/slot_event_table.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/online_methods.h"
#include "online/shared_objects/threads/wait_events.h"
#include "support/log_capture.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace so = tavo::online::shared_objects;

// The release hook sits at the very next guest word, so each hook has its own address and a double
// registered at one does not replace the other.
constexpr uint32_t kAllocHook = tavo::online::MethodBlockOf(43).Address(760);
constexpr uint32_t kReleaseHook = kAllocHook + 4;

// The two objects lie 0x100 bytes apart. The largest record these tests read at either address
// ends at byte 60, so a write to one cannot spill into the other.
constexpr uint32_t kObject = 0x82600000;
constexpr uint32_t kOther = 0x82600100;

// The kernel's wait results.
constexpr uint32_t kSignalled = 0;
// A wait with a timeout of zero returns this at once for an unsignalled event, which lets the
// tests probe an event without blocking.
constexpr uint32_t kTimedOut = 0x102;

class OnlineLocksTest : public FrameworkHooksTest {
 protected:
  // The hooks are installed before any test body runs, so the first section a test creates already
  // goes through the recorded allocator.
  void SetUp() override {
    FrameworkHooksTest::SetUp();
    RegisterHooks(kAllocHook, kReleaseHook);
    InstallHooks();
  }

  // Undoes EventObjectInit: closes the events, frees the arrays, the cell and the section.
  void DestroyEventObject(uint32_t object) {
    // Word 20 holds a cell, and the cell's own word holds the handle array, so handles are two
    // reads away. The count is a 16-bit field at 32.
    const uint32_t cell = ReadU32(object + 20);
    const uint32_t count = ReadU16(object + 32);
    if (cell != 0) {
      const uint32_t handles = ReadU32(cell);
      // The array pointer is zero when its allocation was refused. The count may still be nonzero
      // then, so the loop must not run on it.
      if (handles != 0) {
        for (uint32_t i = 0; i < count; ++i)
          vdk::kernel::CloseHandle(ReadU32(handles + 4 * i));
        // The array pointer lies one word past the start of its block, because the element count
        // is stored in front. The block to give back therefore starts at handles - 4.
        core::FrameworkRelease(handles - 4, core::AllocationCategory::kText);
      }
      core::FrameworkRelease(cell, core::AllocationCategory::kObject);
    }
    // The slot array hangs directly off the object, without a cell, and is likewise zero after a
    // refused allocation.
    if (const uint32_t keys = ReadU32(object + 24); keys != 0)
      core::FrameworkRelease(keys - 4, core::AllocationCategory::kText);
    // The lock comes first in the object, so the object's address is also the lock's address.
    core::CriticalSectionRelease(object);
  }

  // (requested size, category) of each allocation so far.
  std::vector<std::pair<uint32_t, uint32_t>> Requests() const {
    // Only elements 1 and 4 of a recorded call are kept, so the expectations do not depend on the
    // remaining arguments of the hook.
    std::vector<std::pair<uint32_t, uint32_t>> requests;
    for (const AllocCall& call : allocs_)
      requests.emplace_back(std::get<1>(call), std::get<4>(call));
    return requests;
  }
};

using RequestList = std::vector<std::pair<uint32_t, uint32_t>>;

// The objects live at fixed guest addresses and cost no allocation, so the two requests seen are
// the sections alone, 28 bytes each.
TEST_F(OnlineLocksTest, TwoConstructionsMakeTwoDistinctSectionsOfCategoryEight) {
  core::CriticalSectionObjectInit(kObject, 0);
  core::CriticalSectionObjectInit(kOther, 0);
  EXPECT_EQ(Requests(), (RequestList{{28, 8}, {28, 8}}));
  EXPECT_NE(ReadU32(kObject), ReadU32(kOther));
  core::CriticalSectionRelease(kObject);
  core::CriticalSectionRelease(kOther);
}

TEST_F(OnlineLocksTest, TheTaggedConstructionUsesTheProcessTag) {
  // The 20 bytes of the lock object are filled with 0xEE first, so a field that construction
  // leaves alone reads as 0xEE bytes and not as an accidental zero.
  for (uint32_t i = 0; i < 20; ++i)
    PlantU8(kObject + i, 0xEE);
  EXPECT_EQ(core::CriticalSectionObjectInitTagged(kObject), kObject);
  EXPECT_NE(ReadU32(kObject), 0u);
  EXPECT_EQ(ReadU8(kObject + 4), 0u);
  EXPECT_EQ(ReadU32(kObject + 8), 0x40000000u);
  EXPECT_EQ(ReadU32(kObject + 12), 0u);
  EXPECT_EQ(ReadU32(kObject + 16), 0u);
  core::CriticalSectionRelease(kObject);
}

TEST_F(OnlineLocksTest, ACopyHasItsOwnSectionTheSourcesTagAndClearedFields) {
  core::CriticalSectionObjectInit(kObject, 0x40000000);
  // The source gets a set flag byte and a nonzero word 12, so a plain byte copy would be noticed:
  // the copy must show 0 in both places and take over only the tag.
  PlantU8(kObject + 4, 1);
  PlantU32(kObject + 12, 5);
  for (uint32_t i = 0; i < 20; ++i)
    PlantU8(kOther + i, 0xEE);
  EXPECT_EQ(core::CriticalSectionObjectCopy(kOther, kObject), kOther);
  EXPECT_NE(ReadU32(kOther), 0u);
  // A shared section would be released twice by the two releases at the end of the test.
  EXPECT_NE(ReadU32(kOther), ReadU32(kObject));
  EXPECT_EQ(ReadU8(kOther + 4), 0u);
  EXPECT_EQ(ReadU32(kOther + 8), 0x40000000u);
  EXPECT_EQ(ReadU32(kOther + 12), 0u);
  EXPECT_EQ(ReadU32(kOther + 16), 0u);
  // Independent: the copy is entered while the source stays free.
  core::FrameworkLock(kOther);
  // Word 16 of a section is 0xFFFFFFFF while nobody is inside. The inner read follows the source's
  // word 0 to its section.
  EXPECT_EQ(ReadU32(ReadU32(kObject) + 16), 0xFFFFFFFFu);
  core::FrameworkUnlock(kOther);
  core::CriticalSectionRelease(kObject);
  core::CriticalSectionRelease(kOther);
}

TEST_F(OnlineLocksTest, TheDeletingDestructorFreesTheObjectOnlyWithBitZero) {
  // Each pair of names must be the same function, so what is checked below through one name holds
  // for the other too.
  EXPECT_EQ(core::LockOnlyDeletingDestroy, &core::DeleteCriticalSectionObject);
  EXPECT_EQ(core::DestroyCriticalSectionObject, &core::CriticalSectionRelease);
  for (uint32_t flags : {0u, 1u}) {
    // The object has to come from the framework's allocator here, since with flags 1 the
    // destructor hands it back there.
    const uint32_t object = core::FrameworkAllocate(20, core::AllocationCategory::kObject);
    core::CriticalSectionObjectInit(object, 0);
    const uint32_t section = ReadU32(object);
    // Forgetting earlier releases leaves only those made by the destructor in the comparison.
    releases_.clear();
    EXPECT_EQ(core::DeleteCriticalSectionObject(object, flags), object);
    // A release is recorded as block start, pointer and category, and the block starts four bytes
    // before the pointer. The section goes in both rounds, and the object follows it only with bit
    // zero set.
    std::vector<ReleaseCall> expected{{section - 4, section, 8}};
    if (flags == 1) {
      expected.emplace_back(object - 4, object, 3);
    } else {
      // With flags 0 the storage is still allocated and may be read, and its section word has been
      // cleared. With flags 1 the object is already freed, so nothing is read from it.
      EXPECT_EQ(ReadU32(object), 0u);
    }
    EXPECT_EQ(releases_, expected) << flags;
    if (flags == 0) core::FrameworkRelease(object, core::AllocationCategory::kObject);
  }
}

TEST_F(OnlineLocksTest, AnEventObjectOfOneEventHasAnUnsignalledAutoResetEventAndOneFreeSlot) {
  // All 36 bytes are dirtied, which covers the lock in the first 20, the two array words, the
  // in-use word and the 16-bit count.
  for (uint32_t i = 0; i < 36; ++i)
    PlantU8(kObject + i, 0xEE);
  EXPECT_EQ(so::EventObjectInit(kObject, 1), kObject);
  // Section, cell, handles (count in front), slots (count in front).
  EXPECT_EQ(Requests(), (RequestList{{28, 8}, {4, 3}, {8, 9}, {8, 9}}));
  EXPECT_EQ(ReadU32(kObject + 8), 0x40000000u);
  const uint32_t cell = ReadU32(kObject + 20);
  const uint32_t handles = ReadU32(cell);
  const uint32_t slots = ReadU32(kObject + 24);
  // Each array is preceded by its element count. With one event that makes 4 + 4 * 1 = 8 bytes,
  // the size requested for both arrays.
  EXPECT_EQ(ReadU32(handles - 4), 1u);
  EXPECT_EQ(ReadU32(slots - 4), 1u);
  EXPECT_EQ(ReadU32(slots), 0u);
  EXPECT_EQ(ReadU32(kObject + 28), 0u);  // in use
  EXPECT_EQ(ReadU16(kObject + 32), 1u);
  const uint32_t event = ReadU32(handles);
  // The four steps show both properties: the first wait times out because the event starts
  // unsignalled, the wait after SetEvent succeeds and consumes the signal, and the last one times
  // out again.
  EXPECT_EQ(vdk::kernel::WaitForSingleObjectEx(event, 0, 0), kTimedOut);
  vdk::kernel::SetEvent(event);
  EXPECT_EQ(vdk::kernel::WaitForSingleObjectEx(event, 0, 0), kSignalled);
  EXPECT_EQ(vdk::kernel::WaitForSingleObjectEx(event, 0, 0), kTimedOut);  // auto reset
  // The slot table's operations serve it.
  EXPECT_EQ(core::SlotTableGetEvent(kObject, 0x1234), event);
  DestroyEventObject(kObject);
}

TEST_F(OnlineLocksTest, AnEventObjectOfThreeEventsHasThreeDistinctEventsAndZeroSlots) {
  so::EventObjectInit(kObject, 3);
  const uint32_t handles = ReadU32(ReadU32(kObject + 20));
  const uint32_t slots = ReadU32(kObject + 24);
  std::set<uint32_t> events;
  for (uint32_t i = 0; i < 3; ++i) {
    events.insert(ReadU32(handles + 4 * i));
    EXPECT_EQ(ReadU32(slots + 4 * i), 0u);
    EXPECT_EQ(vdk::kernel::WaitForSingleObjectEx(ReadU32(handles + 4 * i), 0, 0), kTimedOut);
  }
  EXPECT_EQ(events.size(), 3u);
  // Three distinct values could still include one zero handle from a failed creation, so zero is
  // ruled out separately.
  EXPECT_EQ(events.count(0), 0u);
  DestroyEventObject(kObject);
}

TEST_F(OnlineLocksTest, AnEventObjectWhoseBlocksAreRefusedKeepsZeroWordsInsteadOfWritingAtZero) {
  tavo::test::LogCapture capture;
  bool refuse_arrays = true;
  // This double takes the place of the recording hook. It refuses category 9, which the two arrays
  // use, and serves the section and the cell as usual.
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      kAllocHook, [&](uint32_t total, uint32_t, uint32_t, uint32_t, uint32_t category) {
        if (category == 9 && refuse_arrays) return 0u;
        return vdk::crt::Malloc(total);
      });
  so::EventObjectInit(kObject, 2);
  const uint32_t cell = ReadU32(kObject + 20);
  // The cell is read through on the next line, so the test stops here if it is missing.
  ASSERT_NE(cell, 0u);
  EXPECT_EQ(ReadU32(cell), 0u);
  EXPECT_EQ(ReadU32(kObject + 24), 0u);
  EXPECT_TRUE(capture.Contains("no memory"));
  // A lookup on an object without arrays answers 0 instead of following the zero pointers.
  EXPECT_EQ(core::SlotTableGetEvent(kObject, 0), 0u);
  DestroyEventObject(kObject);
}

TEST_F(OnlineLocksTest, TheSocketEventSetHasEightDistinctResetEventsAndEightFreeSlots) {
  constexpr uint32_t kSet = kObject;
  EXPECT_EQ(so::SocketEventSetInit(kSet), kSet);
  EXPECT_EQ(ReadU32(kSet + 8), 0x40000000u);
  // Unlike the event object, this set keeps its eight slots inline, at bytes 20 to 51, and reaches
  // the events through a single pointer at 56.
  const uint32_t events = ReadU32(kSet + 56);
  EXPECT_EQ(ReadU32(events - 4), 8u);
  std::set<uint32_t> distinct;
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(ReadU32(kSet + 20 + 4 * i), 0u);
    distinct.insert(ReadU32(events + 4 * i));
  }
  EXPECT_EQ(distinct.size(), 8u);
  // DestroyEventObject would not fit this layout, because word 20 is a slot here and not a cell.
  core::SocketOperationSetDestroy(kSet);
}

TEST_F(OnlineLocksTest, ALockObjectHasItsTableOwnerMinusOneAndALockOfTagZero) {
  // The 28 bytes are a table word, an owner word and a 20-byte lock at offset 8. The lock's fields
  // therefore appear at 8, 12, 16, 20 and 24.
  for (uint32_t i = 0; i < 28; ++i)
    PlantU8(kObject + i, 0xEE);
  EXPECT_EQ(so::LockObjectInit(kObject), kObject);
  EXPECT_EQ(ReadU32(kObject), so::LockObjectTable());
  EXPECT_EQ(ReadU32(kObject + 4), 0xFFFFFFFFu);
  EXPECT_NE(ReadU32(kObject + 8), 0u);
  EXPECT_EQ(ReadU8(kObject + 12), 0u);
  EXPECT_EQ(ReadU32(kObject + 16), 0u);  // tag
  EXPECT_EQ(ReadU32(kObject + 20), 0u);
  EXPECT_EQ(ReadU32(kObject + 24), 0u);
  // The table's first word is the delete entry, the one reached when slot 0 is called on an
  // object.
  EXPECT_EQ(ReadU32(so::LockObjectTable()), so::kLockObjectDeleteEntry.kAddress);
  // Destruction releases the section and leaves the object on the interface's table, but keeps the
  // storage, so its words can still be read.
  so::LockObjectDestroy(kObject);
  EXPECT_EQ(ReadU32(kObject + 8), 0u);
  EXPECT_EQ(ReadU32(kObject), so::LockInterfaceTable());
  EXPECT_NE(so::LockInterfaceTable(), so::LockObjectTable());
}

TEST_F(OnlineLocksTest, ACreatedLockObjectIsAnObjectOfItsClassAndItsSlotZeroDeletesIt) {
  const uint32_t object = so::CreateLockObject();
  ASSERT_NE(object, 0u);
  // The object's own 28 bytes are requested first and its section second, as the section is made
  // by the construction inside that storage.
  EXPECT_EQ(Requests(), (RequestList{{28, 3}, {28, 8}}));
  EXPECT_EQ(ReadU32(object), so::LockObjectTable());
  // The section's address is saved now because the object that holds it is gone after the call.
  const uint32_t section = ReadU32(object + 8);
  releases_.clear();
  // The call goes through the table in the object's first word. The argument 1 has bit zero set,
  // so the object is freed after its section.
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, object, 1)), object);
  EXPECT_EQ(releases_,
            (std::vector<ReleaseCall>{{section - 4, section, 8}, {object - 4, object, 3}}));
}

TEST_F(OnlineLocksTest, CreatingALockObjectWithoutMemoryGivesNullAndBuildsNothing) {
  refuse_ = true;
  EXPECT_EQ(so::CreateLockObject(), 0u);
  // Only the object itself was asked for. A second request would mean that construction had run on
  // a null address.
  EXPECT_EQ(Requests(), (RequestList{{28, 3}}));
}

}  // namespace
