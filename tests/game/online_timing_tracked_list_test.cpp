// The tracked-instance list: appending (an object linked already refused) and removal by
// identity under the list's lock, nothing while tracking is off, and removal that walks the list
// (an object of another list is left alone, a list linking more than it counts ends the walk).
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/lists/lists_records.h"
#include "online/core_runtime/statistics/lists.h"
#include "online/strings/containers/intrusive_list_identity.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace strings = tavo::online::strings;

// Objects: a table word, then next and prev.
constexpr uint32_t kA = 0x82600000, kB = 0x82600010, kC = 0x82600020, kD = 0x82600030;
constexpr uint32_t kOther = 0x82600100;  // a second list record: head, tail, end, count
constexpr uint32_t kHead = 0, kTail = 4, kCount = 12;

class OnlineTimingTrackedListTest : public OnlineTest {
 protected:
  void PlantObjects() {
    for (const uint32_t object : {kA, kB, kC, kD}) {
      PlantU32(object, 0x82700000);
      PlantU32(object + 4, 0);
      PlantU32(object + 8, 0);
    }
  }
  uint32_t Next(uint32_t object) { return ReadU32(object + 4); }
  uint32_t Prev(uint32_t object) { return ReadU32(object + 8); }
};

TEST_F(OnlineTimingTrackedListTest, WithTrackingOffAppendAndRemoveDoNothing) {
  PlantObjects();
  PlantU32(kOther + kHead, 0);
  PlantU32(kOther + kTail, 0);
  PlantU32(kOther + 8, 0);
  PlantU32(kOther + kCount, 0);
  ASSERT_FALSE(core::TrackingEnabled());
  core::InstanceListAppend(kOther, kA);
  EXPECT_EQ(ReadU32(kOther + kHead), 0u);
  EXPECT_EQ(ReadU32(kOther + kCount), 0u);
  EXPECT_EQ(Next(kA), 0u);
  EXPECT_EQ(Prev(kA), 0u);
}

TEST_F(OnlineTimingTrackedListTest, AppendsAtTheTailAndRemovesByIdentity) {
  PlantObjects();
  const uint32_t list = core::GetTrackedObjectList();
  ASSERT_NE(list, 0u);
  core::InstanceListAppend(list, kA);
  core::InstanceListAppend(list, kB);
  core::InstanceListAppend(list, kC);
  EXPECT_EQ(ReadU32(list + kHead), kA);
  EXPECT_EQ(ReadU32(list + kTail), kC);
  EXPECT_EQ(ReadU32(list + kCount), 3u);
  EXPECT_EQ(Next(kA), kB);
  EXPECT_EQ(Prev(kC), kB);

  core::InstanceListRemove(list, kD);  // not listed: nothing changes
  EXPECT_EQ(ReadU32(list + kHead), kA);
  EXPECT_EQ(ReadU32(list + kTail), kC);
  EXPECT_EQ(ReadU32(list + kCount), 3u);

  core::InstanceListRemove(list, kB);
  EXPECT_EQ(Next(kA), kC);
  EXPECT_EQ(Prev(kC), kA);
  EXPECT_EQ(Next(kB), 0u);
  EXPECT_EQ(Prev(kB), 0u);
  EXPECT_EQ(ReadU32(list + kCount), 2u);

  core::InstanceListRemove(list, kA);
  EXPECT_EQ(ReadU32(list + kHead), kC);
  EXPECT_EQ(Prev(kC), 0u);
  core::InstanceListRemove(list, kC);
  EXPECT_EQ(ReadU32(list + kHead), ReadU32(list + 8));  // head equals end: empty
  EXPECT_EQ(ReadU32(list + kCount), 0u);
}

TEST_F(OnlineTimingTrackedListTest, AnObjectOfAnotherListIsLeftAlone) {
  PlantObjects();
  const uint32_t list = core::GetTrackedObjectList();
  core::InstanceListAppend(list, kA);
  // D sits in the other list after C: its prev is set, but it is not on the tracked list.
  PlantU32(kOther + kHead, kC);
  PlantU32(kOther + kTail, kD);
  PlantU32(kOther + 8, 0);
  PlantU32(kOther + kCount, 2);
  PlantU32(kC + 4, kD);
  PlantU32(kD + 8, kC);
  core::InstanceListRemove(list, kD);
  EXPECT_EQ(ReadU32(list + kHead), kA);
  EXPECT_EQ(ReadU32(list + kTail), kA);
  EXPECT_EQ(ReadU32(list + kCount), 1u);
  EXPECT_EQ(ReadU32(kOther + kTail), kD);
  EXPECT_EQ(ReadU32(kOther + kCount), 2u);
  EXPECT_EQ(Prev(kD), kC);
}

TEST_F(OnlineTimingTrackedListTest, AnObjectLinkedAlreadyIsNotAppendedAgain) {
  PlantObjects();
  const uint32_t list = core::GetTrackedObjectList();
  core::InstanceListAppend(list, kA);
  core::InstanceListAppend(list, kA);  // the head: a second link would make a.next = a
  core::InstanceListAppend(list, kB);
  core::InstanceListAppend(list, kB);  // its prev is set
  EXPECT_EQ(ReadU32(list + kCount), 2u);
  EXPECT_EQ(Next(kA), kB);
  EXPECT_EQ(Next(kB), 0u);
  EXPECT_EQ(ReadU32(list + kTail), kB);
}

TEST_F(OnlineTimingTrackedListTest, RemovalEndsOnAListThatLinksMoreThanItCounts) {
  PlantObjects();
  // A and B link each other in a ring, but the list counts one element.
  PlantU32(kOther + kHead, kA);
  PlantU32(kOther + kTail, kB);
  PlantU32(kOther + 8, 0);
  PlantU32(kOther + kCount, 1);
  PlantU32(kA + 4, kB);
  PlantU32(kB + 4, kA);
  PlantU32(kA + 8, kB);
  PlantU32(kB + 8, kA);
  EXPECT_EQ(strings::IntrusiveListRemoveValue<core::ListLinks::kWords2And3>(kOther, kD), 0u);
  EXPECT_EQ(ReadU32(kOther + kCount), 1u);
}

}  // namespace
