// The owning object list: clearing with and without ownership, teardown of empty and filled lists
// (head node and lock block freed, the plain base's class), and the state holder's deletion.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_fixture.h"
#include "online/collections/container_lists.h"
#include "online/connections/framework_objects/owning_object_list.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/online_methods.h"

namespace {

namespace conn = tavo::online::connections;
namespace coll = tavo::online::collections;
namespace core = tavo::online::core_runtime;

constexpr uint32_t kElementTable = 0x82600000;  // slot 0: the deletion double
constexpr uint32_t kElements = 0x82600100;      // 8 bytes each: class, id
constexpr uint32_t kDeleteDouble =
    tavo::online::MethodRun(53, tavo::online::MethodGroup::kSmallMembers).Address(61);

class OwningObjectListTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    PlantU32(kElementTable, kDeleteDouble);
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kDeleteDouble,
                                                 [this](uint32_t object, uint32_t flags) {
                                                   deleted_.push_back(object);
                                                   flags_.push_back(flags);
                                                   return object;
                                                 });
  }
  // A list (its record from the framework allocator) holding `count` elements.
  uint32_t MakeList(bool owns, uint32_t count) {
    const uint32_t list = core::FrameworkNew(20, 0, 0);
    EXPECT_TRUE(conn::ConstructOwningObjectList(list, owns));
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t element = kElements + 8 * i;
      PlantU32(element, kElementTable);
      PlantU32(0x82601000, element);
      coll::ContainerListInsert(list + 8, ReadU32(list + 8), 0x82601000, 4);
    }
    return list;
  }

  std::vector<uint32_t> deleted_;
  std::vector<uint32_t> flags_;
};

TEST_F(OwningObjectListTest, ClearingDeletesOwnedElementsInOrder) {
  const uint32_t list = MakeList(true, 3);
  EXPECT_EQ(ReadU32(list), conn::OwningObjectListTable());
  EXPECT_NE(ReadU32(list + 4), 0u);  // the lock's block
  EXPECT_EQ(ReadU32(list + 12), 3u);
  EXPECT_EQ(ReadU8(list + 16), 1u);
  conn::ClearOwningObjectList(list, true);
  EXPECT_EQ(deleted_, (std::vector<uint32_t>{kElements, kElements + 8, kElements + 16}));
  EXPECT_EQ(flags_, (std::vector<uint32_t>{1, 1, 1}));
  EXPECT_EQ(ReadU32(list + 12), 0u);
  const uint32_t head = ReadU32(list + 8);
  EXPECT_EQ(ReadU32(head), head);  // linked to itself: empty and usable
  conn::DestroyOwningObjectList(list);
  core::FrameworkDelete(list);
}

TEST_F(OwningObjectListTest, AListThatDoesNotOwnItsElementsDeletesNone) {
  const uint32_t list = MakeList(false, 2);
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, list, 1u)), list);
  EXPECT_TRUE(deleted_.empty());
}

TEST_F(OwningObjectListTest, DestroyingFreesTheHeadNodeAndTheLockBlock) {
  // The checking heap reports any block of the list left behind at the case's end.
  for (const uint32_t count : {0u, 2u}) {
    const uint32_t list = MakeList(true, count);
    conn::DestroyOwningObjectList(list);
    EXPECT_EQ(deleted_.size(), count);
    EXPECT_EQ(ReadU32(list + 4), 0u);
    EXPECT_NE(ReadU32(list), conn::OwningObjectListTable());  // the plain base's class
    EXPECT_NE(ReadU32(list), 0u);
    core::FrameworkDelete(list);
    deleted_.clear();
  }
}

TEST_F(OwningObjectListTest, ADamagedLinkEndsTheWalk) {
  const uint32_t list = MakeList(true, 3);
  const uint32_t head = ReadU32(list + 8);
  const uint32_t second = ReadU32(ReadU32(head));
  PlantU32(second + 4, 0x82700000);  // its prev names no node before it
  PlantU32(list + 12, 0x7FFFFFFF);   // and a forged count
  conn::ClearOwningObjectList(list, true);
  EXPECT_EQ(deleted_, (std::vector<uint32_t>{kElements}));
  expect_no_heap_reports_ = false;  // the damaged list's nodes past the break stay behind
}

TEST_F(OwningObjectListTest, TheStateHolderDeletesItsStateObject) {
  for (const uint32_t flags : {0u, 1u}) {
    const uint32_t holder = core::FrameworkNew(12, 0, 0);
    PlantU32(holder, conn::StateHolderTable());
    PlantU32(holder + 4, 1);
    PlantU32(holder + 8, kElements);
    PlantU32(kElements, kElementTable);
    EXPECT_EQ(conn::DeleteStateHolder(holder, flags), holder);
    EXPECT_EQ(deleted_, (std::vector<uint32_t>{kElements}));
    EXPECT_EQ(flags_, (std::vector<uint32_t>{1}));
    deleted_.clear();
    flags_.clear();
    if (flags == 0) {  // storage kept: the holder's words readable
      EXPECT_EQ(ReadU32(holder), tavo::online::foundation::RefCountedTable());
      EXPECT_EQ(ReadU32(holder + 4), 0u);
      EXPECT_EQ(ReadU32(holder + 8), 0u);
      core::FrameworkDelete(holder);
    }
  }
}

TEST_F(OwningObjectListTest, LinksThatLoopOrLeaveGuestMemoryEndTheWalk) {
  // Three elements; the last node's next leads back to the first (never to the head) or out of
  // guest memory, under a forged count: each element is deleted once and the walk ends.
  struct Case {
    const char* name;
    bool loop;
  };
  for (const Case c : {Case{"loop", true}, Case{"outside", false}}) {
    SCOPED_TRACE(c.name);
    const uint32_t list = MakeList(true, 3);
    const uint32_t head = ReadU32(list + 8);
    const uint32_t first = ReadU32(head);
    const uint32_t third = ReadU32(ReadU32(first));
    PlantU32(third, c.loop ? first : 0xF3F00000u);
    PlantU32(list + 12, 0xFFFFFFFF);
    conn::ClearOwningObjectList(list, true);
    EXPECT_EQ(deleted_, (std::vector<uint32_t>{kElements, kElements + 8, kElements + 16}));
    EXPECT_EQ(ReadU32(list + 12), 0u);
    EXPECT_EQ(ReadU32(head), head);
    conn::DestroyOwningObjectList(list);
    core::FrameworkDelete(list);
    deleted_.clear();
    flags_.clear();
  }
}

TEST_F(OwningObjectListTest, AHeadOutsideGuestMemoryIsNotWalked) {
  const uint32_t list = MakeList(true, 2);
  const uint32_t head = ReadU32(list + 8);
  PlantU32(list + 8, 0xF3F00000);
  conn::ClearOwningObjectList(list, true);
  EXPECT_TRUE(deleted_.empty());
  PlantU32(list + 8, head);  // the true head back: the list tears down whole
  conn::DestroyOwningObjectList(list);
  EXPECT_EQ(deleted_.size(), 2u);
  core::FrameworkDelete(list);
}

}  // namespace
