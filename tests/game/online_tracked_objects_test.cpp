// Tracked objects and instance lists: the list made on first use with tracking on, objects
// listed in construction order and unlinked by their destructors, the deleting destructor's
// flag, and the list left alone after its exit-time teardown.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/statistics/lists.h"
#include "online/shared_objects/collections/instance_list.h"
#include "online/shared_objects/collections/tracked_objects.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace so = tavo::online::shared_objects;

constexpr uint32_t kA = 0x82600000;
constexpr uint32_t kB = 0x82600020;
constexpr uint32_t kC = 0x82600040;
// The second list of the last test sits 64 bytes further on, clear of these 36 bytes.
constexpr uint32_t kList = 0x82600100;  // an instance list: 36 bytes

// The readers take raw record offsets: in a list, head at +0, tail at +4 and count at +12; in an
// object, next at +4 and previous at +8. A change to either record layout has to be carried over
// here, or the tests read the wrong words.
class OnlineThreadsTrackedTest : public OnlineTest {
 protected:
  uint32_t Head(uint32_t list) { return ReadU32(list); }
  uint32_t Tail(uint32_t list) { return ReadU32(list + 4); }
  uint32_t Count(uint32_t list) { return ReadU32(list + 12); }
  uint32_t Next(uint32_t object) { return ReadU32(object + 4); }
  uint32_t Prev(uint32_t object) { return ReadU32(object + 8); }
};

TEST_F(OnlineThreadsTrackedTest, TheFirstTrackedObjectMakesTheListAndIsItsOnlyMember) {
  // Tracking starts off, so the change seen two lines below comes from constructing the object.
  EXPECT_FALSE(core::TrackingEnabled());
  EXPECT_EQ(so::TrackedObjectInit(kA), kA);
  EXPECT_TRUE(core::TrackingEnabled());
  const uint32_t list = so::GetTrackedObjectList();
  EXPECT_EQ(so::GetTrackedObjectList(), list);
  EXPECT_EQ(Head(list), kA);
  EXPECT_EQ(Tail(list), kA);
  EXPECT_EQ(Count(list), 1u);
  EXPECT_EQ(Next(kA), 0u);
  EXPECT_EQ(Prev(kA), 0u);
  EXPECT_EQ(ReadU32(kA), core::TrackedObjectTable());
  // Removing the sole member has to clear the head as well as the count.
  so::TrackedObjectDestroy(kA);
  EXPECT_EQ(Head(list), 0u);
  EXPECT_EQ(Count(list), 0u);
}

TEST_F(OnlineThreadsTrackedTest, ObjectsAreListedInOrderAndUnlinkedByTheirDestructors) {
  so::TrackedObjectInit(kA);
  so::TrackedObjectInit(kB);
  so::TrackedObjectInit(kC);
  const uint32_t list = so::GetTrackedObjectList();
  EXPECT_EQ(Head(list), kA);
  EXPECT_EQ(Next(kA), kB);
  EXPECT_EQ(Next(kB), kC);
  EXPECT_EQ(Tail(list), kC);
  EXPECT_EQ(Count(list), 3u);
  // The middle object goes first, so both neighbours need relinking: A's next becomes C, C's
  // previous becomes A, and the count drops from 3 to 2.
  so::TrackedObjectDestroy(kB);
  EXPECT_EQ(Next(kA), kC);
  EXPECT_EQ(Prev(kC), kA);
  EXPECT_EQ(Count(list), 2u);
  so::TrackedObjectDestroy(kA);
  so::TrackedObjectDestroy(kC);
  EXPECT_EQ(Count(list), 0u);
}

TEST_F(OnlineThreadsTrackedTest, TheDeletingDestructorFreesOnlyWithBitZero) {
  so::TrackedObjectInit(kA);
  // A is a fixed address and not an allocation, so it takes flag 0.
  EXPECT_EQ(so::TrackedObjectDeletingDestroy(kA, 0), kA);  // unlinked, storage kept
  EXPECT_EQ(Count(so::GetTrackedObjectList()), 0u);

  // Flag 1 gives the storage back, so this object has to come from the framework allocator.
  const uint32_t object = core::FrameworkAllocate(12, core::AllocationCategory::kObject);
  so::TrackedObjectInit(object);
  // Called through slot 0 of the object's own table, which also proves that the constructor stored
  // a table with the deleting destructor there. The result is compared as a number; the object
  // isn't read again.
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, object, 1u), object);
  EXPECT_EQ(Count(so::GetTrackedObjectList()), 0u);
}

TEST_F(OnlineThreadsTrackedTest, AfterTheTeardownObjectsAreNeitherLinkedNorUnlinked) {
  so::TrackedObjectInit(kA);
  const uint32_t list = so::GetTrackedObjectList();
  // A is still listed here, so the zero head and count read below also show that the teardown
  // dropped it.
  core::TrackedObjectListTeardown(list);
  EXPECT_FALSE(core::TrackingEnabled());
  // The accessor does not turn tracking on again in this generation.
  EXPECT_EQ(so::GetTrackedObjectList(), list);
  EXPECT_FALSE(core::TrackingEnabled());
  so::TrackedObjectInit(kB);
  EXPECT_EQ(Head(list), 0u);
  EXPECT_EQ(Count(list), 0u);
  // An unlink here would take the unsigned count from 0 to 0xFFFFFFFF.
  so::TrackedObjectDestroy(kB);
  EXPECT_EQ(Count(list), 0u);
}

TEST_F(OnlineThreadsTrackedTest, ANewInstanceListIsEmptyAndTurnsTrackingOn) {
  // The filler covers head, tail, end marker and count, so the zeros read below must have been
  // written by the constructor.
  PlantBytes(kList, std::vector<uint8_t>(16, 0xEE));
  EXPECT_EQ(so::ConstructInstanceList(kList), kList);
  EXPECT_EQ(Head(kList), 0u);
  EXPECT_EQ(Tail(kList), 0u);
  EXPECT_EQ(ReadU32(kList + 8), Head(kList));  // head equals the end marker
  EXPECT_EQ(Count(kList), 0u);
  EXPECT_NE(ReadU32(kList + 16), 0u);  // the lock's critical section
  EXPECT_EQ(ReadU32(kList + 24), 0u);  // level 0
  EXPECT_TRUE(core::TrackingEnabled());
  // A second construction must leave tracking on, not toggle it.
  so::ConstructInstanceList(kList + 64);
  EXPECT_TRUE(core::TrackingEnabled());
  // Objects go into a constructed instance list once tracking is on.
  core::InstanceListAppend(kList, kA);
  EXPECT_EQ(Head(kList), kA);
  EXPECT_EQ(Count(kList), 1u);
  core::InstanceListRemove(kList, kA);
  EXPECT_EQ(Count(kList), 0u);
  // No destructor runs for these two lists, so the test releases their critical sections itself,
  // each at +16 of its list.
  core::CriticalSectionRelease(kList + 16);
  core::CriticalSectionRelease(kList + 64 + 16);
}

}  // namespace
