// Teardown of the owned-object map (each entry's object deleted once, in key order, equal keys in
// insertion order; its deleting destructor frees the map only with flag bit 0) and of a list holder made by the C runtime's allocator (freed only with flag
// bit 0).
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/allocation.h>

#include "game/online_fixture.h"
#include "online/collections/container_lists.h"
#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/connections/framework_objects/object_teardown.h"
#include "online/foundation/framework/class.h"
#include "online/online_methods.h"

namespace {

namespace conn = tavo::online::connections;
namespace fn = tavo::online::foundation;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

constexpr uint32_t kMap = 0x826A0000;
constexpr uint32_t kObjects = 0x826A0100;  // 16 bytes each: the double's class, its name
constexpr uint32_t kKeys = 0x826A0400;

constexpr uint32_t kDeleteDouble = MethodRun(49, MethodGroup::kTimeAndNumbers).Address(63);
constexpr std::array<uint32_t, 1> kObjectSlots{kDeleteDouble};
constinit const fn::FrameworkClass kObjectClass{"OwnedDouble", kObjectSlots};

class OnlineObjectTeardownTest : public OnlineTest {};

TEST_F(OnlineObjectTeardownTest, TheMapDeletesEachEntrysObjectOnceInKeyOrder) {
  std::vector<std::pair<uint32_t, uint32_t>> deleted;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kDeleteDouble, [&](uint32_t object, uint32_t flags) {
    deleted.emplace_back(object, flags);
    return object;
  });
  ASSERT_TRUE(conn::ConstructOwnedObjectMap(kMap));
  EXPECT_EQ(ReadU32(kMap), conn::OwnedObjectMapTable());
  const std::vector<std::string> keys{"beta", "alpha", "beta", "gamma"};
  for (uint32_t i = 0; i < keys.size(); ++i) {
    PlantString(kKeys + 0x20 * i, keys[i]);
    PlantU32(kObjects + 16 * i, kObjectClass.Table());
    const uint32_t object = i == 3 ? 0 : kObjects + 16 * i;  // gamma holds no object
    ASSERT_TRUE(conn::OwnedObjectMapInsert(kMap, kKeys + 0x20 * i, object));
  }
  EXPECT_EQ(ReadU32(kMap + 8), 4u);
  conn::DestroyOwnedObjectMap(kMap);
  // alpha, then the two betas in the order they came; gamma's empty entry deletes nothing.
  const std::vector<std::pair<uint32_t, uint32_t>> expected{
      {kObjects + 16, 1}, {kObjects, 1}, {kObjects + 32, 1}};
  EXPECT_EQ(deleted, expected);
  EXPECT_EQ(ReadU32(kMap), conn::OwnedObjectMapBaseTable());
  EXPECT_EQ(ReadU32(kMap + 4), 0u);  // the head node freed
}

TEST_F(OnlineObjectTeardownTest, TheMapsDeletingDestructorEmptiesItAndFreesItsBlockOnlyWithFlagBitZero) {
  int deleted = 0;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kDeleteDouble, [&](uint32_t object, uint32_t) {
    ++deleted;
    return object;
  });
  for (const uint32_t flags : {0u, 1u}) {
    const uint32_t map = tavo::online::core_runtime::FrameworkAllocate(
        12, tavo::online::core_runtime::AllocationCategory::kObject);
    ASSERT_NE(map, 0u);
    ASSERT_TRUE(conn::ConstructOwnedObjectMap(map));
    PlantString(kKeys, "only");
    PlantU32(kObjects, kObjectClass.Table());
    ASSERT_TRUE(conn::OwnedObjectMapInsert(map, kKeys, kObjects));
    // Through the class's slot 0, as a framework object's owner deletes it.
    EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, map, flags)), map);
    EXPECT_EQ(deleted, static_cast<int>(flags) + 1);
    // The framework's block begins at its header, before the map.
    const uint32_t block = map - tavo::online::core_runtime::kAllocationHeaderSize;
    EXPECT_EQ(vdk::crt::MemSize(block) != 0, flags == 0) << flags;
    if (flags != 0) continue;
    EXPECT_EQ(ReadU32(map), conn::OwnedObjectMapBaseTable());
    tavo::online::core_runtime::FrameworkRelease(
        map, tavo::online::core_runtime::AllocationCategory::kObject);
  }
}

TEST_F(OnlineObjectTeardownTest, AListHolderIsFreedOnlyWithFlagBitZero) {
  for (const uint32_t flags : {0u, 1u}) {
    const uint32_t holder = vdk::crt::OperatorNew(12);
    ASSERT_NE(holder, 0u);
    PlantU32(holder, 0);
    ASSERT_TRUE(tavo::online::collections::ContainerListInit(holder + 4));
    EXPECT_EQ(conn::DeleteListHolder(holder, flags), holder);
    EXPECT_EQ(vdk::crt::MemSize(holder) != 0, flags == 0);
    if (flags != 0) continue;
    EXPECT_EQ(ReadU32(holder + 4), 0u);  // the list's head freed
    vdk::crt::OperatorDelete(holder);
  }
}

}  // namespace
