// Locks the timing layer holds around the calls it makes: the listener owner's lock while its
// listeners are told, and the tracked-object list's lock while its objects are told that tracking
// shuts down. A double reads the lock's critical section (its lock word is -1 while free).
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/statistics/lists.h"
#include "online/strings/events/event_adapters.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace strings = tavo::online::strings;

constexpr uint32_t kOwner = 0x82600000;  // word, lock holder, listener set {head, size}
constexpr uint32_t kHeadNode = 0x82600100, kNode = 0x82600140;
constexpr uint32_t kListener = 0x82600200;
constexpr uint32_t kTracked = 0x82600300;  // table, next, prev
constexpr uint32_t kTable = 0x82610000;    // slot 1 the double
constexpr uint32_t kCode = 0x82100300;
constexpr uint32_t kFreeLockWord = 0xFFFFFFFF;

class OnlineTimingReviewLocksTest : public OnlineTest {
 protected:
  // The lock word of the critical section the lock (holder or object) points at.
  uint32_t LockWord(uint32_t lock) { return ReadU32(ReadU32(lock) + 16); }
};

TEST_F(OnlineTimingReviewLocksTest, CallsOutAreMadeUnderTheirLock) {
  PlantU32(kTable + 4, kCode);
  uint32_t watched = 0;
  std::vector<uint32_t> words;
  RegisterDouble<void(uint32_t, uint32_t)>(
      kCode, [&](uint32_t, uint32_t) { words.push_back(LockWord(watched)); });
  struct Case {
    const char* what;
    std::function<uint32_t()> prepare;  // returns the lock to watch
    std::function<void()> run;
  };
  const Case cases[] = {
      {"listeners of an owner",
       [this] {
         core::CriticalSectionHolderInit(kOwner + 4);
         // One node holding the listener, under the set's head node.
         PlantU32(kHeadNode, kNode);
         PlantU32(kHeadNode + 4, kNode);
         PlantU32(kHeadNode + 8, kNode);
         PlantU8(kHeadNode + 13, 1);
         PlantU32(kNode, kHeadNode);
         PlantU32(kNode + 4, kHeadNode);
         PlantU32(kNode + 8, kHeadNode);
         PlantU32(kNode + 16, kListener);
         PlantU32(kListener, kTable);
         PlantU32(kOwner + 8, kHeadNode);
         PlantU32(kOwner + 12, 1);
         return kOwner + 4;
       },
       [] { strings::NotifyListenersLocked(kOwner, 7); }},
      {"tracked objects at shutdown",
       [this] {
         const uint32_t list = core::GetTrackedObjectList();
         PlantU32(kTracked, kTable);
         PlantU32(kTracked + 4, 0);
         PlantU32(kTracked + 8, 0);
         core::InstanceListAppend(list, kTracked);
         return list + static_cast<uint32_t>(offsetof(core::LockedProcessList, lock));
       },
       [] { core::NotifyTrackedObjectsShutdown(core::GetTrackedObjectList()); }},
  };
  for (const Case& c : cases) {
    words.clear();
    watched = c.prepare();
    ASSERT_EQ(LockWord(watched), kFreeLockWord) << c.what;
    c.run();
    ASSERT_EQ(words.size(), 1u) << c.what;
    EXPECT_NE(words[0], kFreeLockWord) << c.what;
    EXPECT_EQ(LockWord(watched), kFreeLockWord) << c.what;
  }
  core::CriticalSectionRelease(kOwner + 4);
}

}  // namespace
