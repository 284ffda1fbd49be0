// Small framework objects: the text-slot table as the current trace log and its teardown, word
// lists made once per key, the named-value snapshot, the service-reference holder's release.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_fixture.h"
#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/connections/framework_objects/slot_singletons.h"
#include "online/connections/framework_objects/small_framework_objects.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/online_methods.h"
#include "online/serialisation/http/framework_access.h"
#include "online/shared_objects/logging/trace_ring.h"
#include "online/strings/registries/framework_registries.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace coll = tavo::online::collections;
namespace conn = tavo::online::connections;
namespace core = tavo::online::core_runtime;
namespace so = tavo::online::shared_objects;
namespace str = tavo::online::strings;

constexpr uint32_t kMap = 0x82600000;        // an ordered tree {head, count}
constexpr uint32_t kResult = 0x82600010;     // a linked list {head, count}
constexpr uint32_t kEntries = 0x82600100;    // named values, 20 bytes each
constexpr uint32_t kText = 0x82600200;
constexpr uint32_t kMessage = 0x82600300;    // FrameworkString
constexpr uint32_t kHolder = 0x82600400;
constexpr uint32_t kService = 0x82600500;    // class, then words
constexpr uint32_t kServiceTable = 0x82600600;
constexpr uint32_t kRegistration = 0x82600700;
constexpr uint32_t kReleaseDouble =
    tavo::online::MethodRun(53, tavo::online::MethodGroup::kSmallMembers).Address(59);

using SmallFrameworkObjectsTest = OnlineTest;

TEST_F(SmallFrameworkObjectsTest, TheTextSlotTableIsATraceLogUntilItIsDestroyed) {
  const uint32_t table = core::FrameworkNew(28, 0, 0);
  ASSERT_EQ(conn::ConstructTextSlotTable(table), table);
  EXPECT_EQ(ReadU32(table), conn::TextSlotTableTable());
  const uint32_t first = ReadU32(table + 4);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(ReadU32(table + 8) - first, 160u);  // 40 slots
  for (uint32_t i = 0; i < 40; ++i) EXPECT_EQ(ReadU32(first + 4 * i), 0u) << i;
  EXPECT_EQ(ReadU32(table + 16), 0u);  // next
  EXPECT_EQ(ReadU32(table + 24), 0u);  // reserved

  conn::UseTextSlotTable(table);
  EXPECT_EQ(so::CurrentTraceLog(), table + 4);
  PlantString(kText, "hello");
  str::StringFromCString(kMessage, kText);
  so::TraceLogAppend(so::CurrentTraceLog(), kMessage);
  EXPECT_NE(ReadU32(first), 0u);  // the line went into slot 0
  EXPECT_EQ(ReadU32(table + 16), 1u);

  // Slot 0 with bit 0: the slot texts and the array freed (the checking heap sees any left), the
  // current log no longer this one.
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, table, 1u)), table);
  EXPECT_NE(so::CurrentTraceLog(), table + 4);
  str::StringDestroy(kMessage);
}

TEST_F(SmallFrameworkObjectsTest, AWordListIsMadeOncePerKey) {
  ASSERT_TRUE(coll::ContainerTreeInit(kMap));
  const uint32_t list = conn::CreateWordListIfAbsent(kMap, 7);
  ASSERT_NE(list, 0u);
  EXPECT_EQ(ReadU32(list), conn::WordListTable());
  EXPECT_EQ(ReadU32(list + 4), 0u);  // an empty vector
  EXPECT_EQ(conn::CreateWordListIfAbsent(kMap, 7), 0u);
  EXPECT_EQ(ReadU32(kMap + 4), 1u);
  const uint32_t other = conn::CreateWordListIfAbsent(kMap, 3);
  ASSERT_NE(other, 0u);
  EXPECT_EQ(ReadU32(kMap + 4), 2u);
  for (const uint32_t made : {list, other})
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, made, 1u);
  coll::ContainerTreeDestroy(kMap);
}

TEST_F(SmallFrameworkObjectsTest, TheSnapshotHoldsTheNamedValuesInOrder) {
  conn::SnapshotNamedRegistry(kResult);
  EXPECT_EQ(ReadU32(kResult + 4), 0u);
  coll::ContainerListDestroy(kResult);

  PlantString(kText, "first");
  str::NamedValueInit(kEntries, kText, 11);
  str::NamedValueInit(kEntries + 20, kText, 22);
  conn::SnapshotNamedRegistry(kResult);
  ASSERT_EQ(ReadU32(kResult + 4), 2u);
  const uint32_t head = ReadU32(kResult);
  const uint32_t node = ReadU32(head);
  EXPECT_EQ(ReadU32(node + 8), 11u);
  EXPECT_EQ(ReadU32(ReadU32(node) + 8), 22u);
  coll::ContainerListDestroy(kResult);
  str::NamedValueDestroy(kEntries + 20);
  str::NamedValueDestroy(kEntries);
}

TEST_F(SmallFrameworkObjectsTest, TheServiceReferenceHolderGivesItsReferenceBack) {
  uint32_t releases = 0;
  RegisterDouble<void(uint32_t)>(kReleaseDouble, [&](uint32_t object) {
    EXPECT_EQ(object, kService);
    ++releases;
  });
  PlantU32(kServiceTable + 8, kReleaseDouble);
  PlantU32(kService, kServiceTable);

  EXPECT_EQ(conn::DestroyServiceReferenceHolder(kHolder, 0, 0x1111, 0x2222), kHolder);
  EXPECT_EQ(releases, 0u);  // no slot-1 object
  EXPECT_EQ(ReadU32(kHolder), 0x2222u);

  conn::ConstructDefaultSlotSingleton(kRegistration, 1);
  core::SlotSingletonSetObject(kRegistration, kService);
  conn::DestroyServiceReferenceHolder(kHolder, 0, 0x1111, 0x2222);
  EXPECT_EQ(releases, 1u);
  conn::DestroyDefaultSlotSingleton(kRegistration);
}

TEST_F(SmallFrameworkObjectsTest, TheTransferHandleBoxesTheRegistrysTransfer) {
  constexpr uint32_t kSlot = 0x82600800;
  ASSERT_EQ(tavo::online::serialisation::PeekSharedHttpState(), 0u);
  // Handle 0 with nothing registered: a new default client, in a box of its own.
  conn::NewHttpTransferHandle(kSlot, 0);
  const uint32_t box = ReadU32(kSlot);
  ASSERT_NE(box, 0u);
  EXPECT_NE(ReadU32(box), 0u);
  EXPECT_NE(tavo::online::serialisation::PeekSharedHttpState(), 0u);
  // An unregistered handle other than 0: a box holding none.
  conn::NewHttpTransferHandle(kSlot, 77);
  const uint32_t empty = ReadU32(kSlot);
  ASSERT_NE(empty, 0u);
  EXPECT_EQ(ReadU32(empty), 0u);
  core::FrameworkDelete(box);
  core::FrameworkDelete(empty);
  tavo::online::serialisation::ReleaseSharedHttpState();  // the state and its clients go
}

}  // namespace
