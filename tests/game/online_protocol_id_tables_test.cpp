// The protocol id table (first of an id kept, nothing owned, removals of what is not there, ids
// above 16 bits, no block left) and its owner (the service object acquired and released, its
// link word, the table it owns).
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/online_protocol_registry_fixture.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/remote_calls/protocol_id_tables.h"
#include "online/serialisation/instances/singleton_tables.h"

namespace protocol_registry_test {

// The table: the named object's name at +8, the map's count at +28, the word at +32, the member
// (class, 0, 0, count, 0) at +36.
constexpr uint32_t kIdName = 8, kIdMapSize = 28, kIdZero = 32, kIdLimit = 36, kIdTableSize = 56;
// The owner: kind at +4, table at +8, link word at +12, flag at +16, the word after at +20.
constexpr uint32_t kOwnerKind = 4, kOwnerTable = 8, kOwnerLink = 12, kOwnerExtra = 20;
// A service object planted in slot 1: its class, count, registration at +12, manager at +44.
constexpr uint32_t kHost = 0x82934000, kHostTable = 0x82933F00;

TEST_F(OnlineProtocolRegistryTest, AProtocolIdTableKeepsTheFirstOfAnIdAndOwnsNothing) {
  const uint32_t warm = Allocate(kIdTableSize);  // first use of the classes and the name
  rc::ConstructProtocolIdTable(warm);
  rc::DeleteProtocolIdTable(warm, 1);
  const uint32_t a = NewEndpoint(0, 0, 1), b = NewEndpoint(0, 0, 1);
  const uint32_t before = LiveBlocks();
  const uint32_t table = Allocate(kIdTableSize);
  PlantU32(table + kIdZero, 0xFFFFFFFF);
  EXPECT_EQ(rc::ConstructProtocolIdTable(table), table);
  EXPECT_EQ(ReadU32(table), rc::ProtocolIdTableTable());
  EXPECT_EQ(ReadU32(ReadU32(table)), rc::kDeleteProtocolIdTableEntry.kAddress);
  EXPECT_EQ(ReadString(ReadU32(table + kIdName)), rc::kProtocolIdTableName);
  EXPECT_EQ(ReadU32(table + kIdZero), 0u);
  EXPECT_EQ(ReadU32(table + kIdLimit), rc::CountedLimitObjectTable());
  EXPECT_EQ(ReadU32(table + kIdLimit + 4), 0u);
  EXPECT_EQ(ReadU32(table + kIdLimit + 8), 0u);
  EXPECT_EQ(ReadU32(table + kIdLimit + 12), 3u);
  EXPECT_EQ(ReadU32(table + kIdLimit + 16), 0u);
  EXPECT_EQ(rc::ProtocolIdTableFind(table, 10), 0u);  // empty
  struct Case {
    uint32_t id, object;
    bool entered;
  };
  const Case cases[] = {{10, a, true}, {10, b, false}, {0x1000A, b, false}, {11, 0, false},
                        {0xFFFF, b, true}};
  for (const Case& c : cases) EXPECT_EQ(rc::ProtocolIdTableAdd(table, c.id, c.object), c.entered);
  EXPECT_EQ(rc::ProtocolIdTableFind(table, 10), a);
  EXPECT_EQ(rc::ProtocolIdTableFind(table, 0x1000A), 0u);
  EXPECT_EQ(rc::ProtocolIdTableFind(table, 0xFFFF), b);
  EXPECT_EQ(ReadU32(table + kIdMapSize), 2u);
  // Removal: of what is not there, out of range, no table: true, nothing changes.
  EXPECT_TRUE(rc::ProtocolIdTableRemove(table, 11));
  EXPECT_TRUE(rc::ProtocolIdTableRemove(table, 0x1000A));
  EXPECT_TRUE(rc::ProtocolIdTableRemove(0, 10));
  EXPECT_EQ(ReadU32(table + kIdMapSize), 2u);
  EXPECT_TRUE(rc::ProtocolIdTableRemove(table, 10));
  EXPECT_EQ(rc::ProtocolIdTableFind(table, 10), 0u);
  EXPECT_FALSE(rc::ProtocolIdTableAdd(0, 12, a));
  EXPECT_EQ(rc::ProtocolIdTableFind(0, 10), 0u);
  // Teardown frees the table and its entries, leaving the objects.
  rc::DeleteProtocolIdTable(table, 1);
  EXPECT_EQ(LiveBlocks(), before);
  EXPECT_NE(ReadU32(b), 0u);
}

TEST_F(OnlineProtocolRegistryTest, AnOwnerHoldsTheServiceObjectAndOwnsItsTable) {
  // A service object in slot 1 whose release counts down.
  RegisterDouble<void(uint32_t)>(kHostRelease, [this](uint32_t host) {
    PlantU32(host + 4, ReadU32(host + 4) - 1);
  });
  PlantU32(kHostTable + 4, on::foundation::kRefCountedAddRefEntry.kAddress);
  PlantU32(kHostTable + 8, kHostRelease);
  PlantU32(kHost, kHostTable);
  PlantU32(kHost + 4, 1);
  PlantU32(kHost + 12 + 8, 1);      // registration: slot 1
  PlantU32(kHost + 12 + 12, kHost);  // its object
  PlantU8(kHost + 12 + 16, 1);
  PlantU32(kHost + 44, 0x82934800);  // the link word
  ASSERT_TRUE(on::serialisation::RegisterSlot(on::core_runtime::GlobalSlotTableAddress(),
                                              kHost + 12, 1));
  const uint32_t warm = Allocate(24);
  rc::ConstructProtocolIdTableOwner(warm, 3);
  rc::DeleteProtocolIdTableOwner(warm, 1);
  const uint32_t before = LiveBlocks();
  const uint32_t owner = Allocate(24);
  EXPECT_EQ(rc::ConstructProtocolIdTableOwner(owner, 3), owner);
  EXPECT_EQ(ReadU32(owner), rc::ProtocolIdTableOwnerTable());
  EXPECT_EQ(ReadU32(owner + kOwnerKind), 3u);
  EXPECT_EQ(ReadU32(owner + kOwnerLink), 0x82934800u);
  EXPECT_EQ(ReadU32(owner + kOwnerExtra), 0u);
  EXPECT_EQ(ReadU32(kHost + 4), 2u);
  const uint32_t table = ReadU32(owner + kOwnerTable);
  ASSERT_NE(table, 0u);
  EXPECT_EQ(rc::ProtocolIdTableOfOwner(owner), table);
  EXPECT_EQ(ReadU32(table), rc::ProtocolIdTableTable());
  EXPECT_TRUE(rc::ProtocolIdTableAdd(table, 4, kHost));
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, owner, 1);
  EXPECT_EQ(ReadU32(kHost + 4), 1u);
  EXPECT_EQ(LiveBlocks(), before);
  on::serialisation::ClearSlot(on::core_runtime::GlobalSlotTableAddress(), kHost + 12, 1);
}

}  // namespace protocol_registry_test
