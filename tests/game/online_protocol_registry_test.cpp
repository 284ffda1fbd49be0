// The protocol registry and its protocol table: the built-in server protocol at id 14, the serving
// map (first of an id kept, nothing owned), the table's two maps by kind (first of an id kept, the
// newcomer deleted), lookups and removals, the server protocol's object set, teardown in order
// with no block left, and hostile inputs (ids above 16 bits, damaged maps, removals of what is not
// there, refused blocks).
#include <cstdint>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/online_protocol_registry_fixture.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/registry_server_protocol.h"
#include "online/remote_calls/singleton_access.h"

namespace protocol_registry_test {

TEST_F(OnlineProtocolRegistryTest, ConstructionEntersTheBuiltInServerProtocolUnderId14) {
  const uint32_t registry = Acquire();
  EXPECT_EQ(ReadU32(registry + kRegCount), 1u);
  EXPECT_EQ(rc::GetProtocolRegistry(), registry);
  EXPECT_EQ(ReadU32(kRoot + 4), 2u);  // the registry's reference on the root
  const uint32_t server = ReadU32(registry + kRegServer);
  ASSERT_NE(server, 0u);
  EXPECT_EQ(rc::FindProtocol(registry, 14), server);
  EXPECT_EQ(ReadU32(registry + kRegMapSize), 1u);
  EXPECT_EQ(ReadU32(server), rc::RegistryServerProtocolTable());
  EXPECT_EQ(ReadU32(ReadU32(server)), rc::kDeleteRegistryServerProtocolEntry.kAddress);
  EXPECT_EQ(ReadU32(server + kSpFlags), 0x8u);  // flag word 0, then bit 0x8
  EXPECT_EQ(ReadU32(server + kSpSetSize), 0u);
  // The table: its class, both maps empty.
  const uint32_t table = Table();
  ASSERT_NE(table, 0u);
  EXPECT_EQ(ReadU32(table), rc::ProtocolTableTable());
  EXPECT_EQ(ReadU32(table + kTabFirstSize), 0u);
  EXPECT_EQ(ReadU32(table + kTabSecondSize), 0u);
  EXPECT_EQ(rc::GetProtocolTable(), table);
  // A second acquisition: the same registry, one more reference.
  EXPECT_EQ(rc::AcquireProtocolRegistry(), registry);
  EXPECT_EQ(ReadU32(registry + kRegCount), 2u);
  on::foundation::RefCountedReleaseCall(registry);
  EXPECT_EQ(ReadU32(registry + kRegCount), 1u);
}

TEST_F(OnlineProtocolRegistryTest, TheServingMapKeepsTheFirstOfAnIdAndOwnsNothing) {
  const uint32_t registry = Acquire();
  const uint32_t a = NewEndpoint(0, 0, 1);
  const uint32_t b = NewEndpoint(0, 0, 1);
  const uint32_t server = ReadU32(registry + kRegServer);
  struct Case {
    uint32_t id, object;
    bool entered;
  };
  const Case cases[] = {
      {10, a, true},       {10, b, false},      // first of an id wins
      {14, b, false},                           // the built-in server protocol's id is taken
      {0x10000, b, false}, {0xFFFFFFFF, b, false},  // no 16-bit id
      {0xFFFF, b, true},   {0, a, true},        // the extremes of the range
      {20, 0, false},                           // no object
  };
  for (const Case& c : cases)
    EXPECT_EQ(rc::RegisterServerProtocol(registry, c.id, c.object), c.entered) << c.id;
  EXPECT_EQ(rc::FindProtocol(registry, 10), a);
  EXPECT_EQ(rc::FindProtocol(registry, 14), server);
  EXPECT_EQ(rc::FindProtocol(registry, 0xFFFF), b);
  EXPECT_EQ(rc::FindProtocol(registry, 0), a);
  EXPECT_EQ(rc::FindProtocol(registry, 0x10000), 0u);  // not id 0
  EXPECT_EQ(rc::FindProtocol(registry, 0x1000A), 0u);  // not id 10
  EXPECT_EQ(rc::FindProtocol(registry, 20), 0u);
  EXPECT_EQ(ReadU32(registry + kRegMapSize), 4u);
  EXPECT_EQ(rc::RegisterProtocolWithId(registry, 10, b), false);  // the same operation
  // No registry: nothing found, nothing entered.
  EXPECT_EQ(rc::FindProtocol(0, 10), 0u);
  EXPECT_FALSE(rc::RegisterServerProtocol(0, 30, a));
  EXPECT_EQ(rc::FindProtocol(0xFFFFFFF0, 10), 0u);  // a registry that does not fit in memory
}

TEST_F(OnlineProtocolRegistryTest, RemovalFromTheServingMapLeavesTheObjectAlive) {
  const uint32_t registry = Acquire();
  const uint32_t server = ReadU32(registry + kRegServer);
  const uint32_t a = NewEndpoint(0, 0, 1);
  ASSERT_TRUE(rc::RegisterServerProtocol(registry, 10, a));
  // Ids never entered, out of range, or no registry: true, the map unchanged.
  for (uint32_t id : {77u, 0x1000Au, 0x10000u}) {
    EXPECT_TRUE(rc::UnregisterProtocolWithId(registry, id)) << id;
    EXPECT_EQ(ReadU32(registry + kRegMapSize), 2u) << id;
  }
  EXPECT_TRUE(rc::UnregisterProtocolWithId(0, 10));
  EXPECT_EQ(rc::FindProtocol(registry, 10), a);
  EXPECT_TRUE(rc::UnregisterProtocolWithId(registry, 10));
  EXPECT_EQ(rc::FindProtocol(registry, 10), 0u);
  EXPECT_TRUE(rc::UnregisterProtocolWithId(registry, 10));  // twice: still true
  EXPECT_TRUE(rc::UnregisterProtocolWithId(registry, 14));
  EXPECT_EQ(rc::FindProtocol(registry, 14), 0u);
  EXPECT_EQ(ReadU32(registry + kRegMapSize), 0u);
  // The server protocol is still the registry's and whole.
  EXPECT_EQ(ReadU32(registry + kRegServer), server);
  EXPECT_EQ(ReadU32(server), rc::RegistryServerProtocolTable());
  EXPECT_TRUE(rc::RegistryAddServerObject(registry, 5));
  EXPECT_TRUE(deleted_.empty());
}

TEST_F(OnlineProtocolRegistryTest, TheTableChoosesItsMapByKindAndKeepsTheFirstOfAnId) {
  Acquire();
  const uint32_t table = Table();
  const uint32_t other = NewObject(25, 0);
  const uint32_t kind_one = NewObject(25, 1);
  const uint32_t kind_two = NewObject(26, 2);
  EXPECT_EQ(rc::RegisterProtocol(table, other), 1u);
  EXPECT_EQ(rc::RegisterProtocol(table, kind_one), 1u);
  EXPECT_EQ(rc::RegisterProtocol(table, kind_two), 1u);
  EXPECT_EQ(ReadU32(table + kTabFirstSize), 2u);
  EXPECT_EQ(ReadU32(table + kTabSecondSize), 1u);
  struct Case {
    uint32_t id, kind, found;
  };
  const Case cases[] = {
      {25, 1, kind_one}, {25, 0, other},    {25, 2, other}, {25, 0xFFFFFFFF, other},
      {26, 0, kind_two}, {26, 2, kind_two}, {26, 1, 0},     {27, 0, 0},
      {0x10019, 0, 0},   {0x10019, 1, 0},  // 25 + 0x10000 is no id
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rc::FindProtocolOfKind(table, c.id, c.kind), c.found) << c.id << " " << c.kind;
    EXPECT_EQ(rc::FindTableProtocol(table, c.id, c.kind), c.found) << c.id << " " << c.kind;
  }
  EXPECT_EQ(rc::FindSecondTableProtocol(table, 25), kind_one);
  EXPECT_EQ(rc::FindSecondTableProtocol(table, 26), 0u);  // only in the first map
  EXPECT_EQ(rc::FindProtocolInRegistry(registry_, 25, 1), kind_one);
  // A second object of a taken id and kind: answered 1, deleted at once, the first stays.
  const uint32_t late = NewObject(25, 1);
  EXPECT_EQ(rc::RegisterProtocol(table, late), 1u);
  EXPECT_EQ(deleted_, std::vector<uint32_t>{late});
  EXPECT_EQ(rc::FindSecondTableProtocol(table, 25), kind_one);
  EXPECT_EQ(ReadU32(table + kTabSecondSize), 1u);
  // No table, no object: nothing taken and nothing deleted.
  const uint32_t loose = NewObject(30, 0);
  EXPECT_EQ(rc::RegisterProtocol(0, loose), 1u);
  EXPECT_EQ(rc::RegisterProtocol(table, 0), 1u);
  EXPECT_EQ(deleted_.size(), 1u);
  EXPECT_EQ(rc::FindProtocolOfKind(0, 25, 1), 0u);
  cp::DeletePeerProtocolClient(loose, 1);
}

TEST_F(OnlineProtocolRegistryTest, RemovalFromTheTableGoesByTheObjectsKindAndId) {
  Acquire();
  const uint32_t table = Table();
  const uint32_t other = NewObject(40, 0);
  const uint32_t kind_one = NewObject(40, 1);
  const uint32_t a = NewObject(41, 0);
  rc::RegisterProtocol(table, other);
  rc::RegisterProtocol(table, kind_one);
  rc::RegisterProtocol(table, a);
  // A kind-1 object leaves the second map; the first map's entry of the same id stays.
  rc::UnregisterTableProtocol(table, kind_one);
  EXPECT_EQ(rc::FindSecondTableProtocol(table, 40), 0u);
  EXPECT_EQ(rc::FindProtocolOfKind(table, 40, 0), other);
  // An unregistered object b of a's id and kind takes a's entry away.
  const uint32_t b = NewObject(41, 0);
  rc::UnregisterTableProtocol(table, b);
  EXPECT_EQ(rc::FindProtocolOfKind(table, 41, 0), 0u);
  EXPECT_EQ(ReadU32(table + kTabFirstSize), 1u);
  // What is not there, no table, no object: nothing changes.
  rc::UnregisterTableProtocol(table, b);
  rc::UnregisterTableProtocol(table, kind_one);
  rc::UnregisterTableProtocol(0, other);
  rc::UnregisterTableProtocol(table, 0);
  EXPECT_EQ(ReadU32(table + kTabFirstSize), 1u);
  EXPECT_EQ(ReadU32(table + kTabSecondSize), 0u);
  EXPECT_TRUE(deleted_.empty());  // a removal deletes nothing
  for (uint32_t object : {kind_one, a, b}) cp::DeletePeerProtocolClient(object, 1);
}

TEST_F(OnlineProtocolRegistryTest, TheServerProtocolsObjectSetTakesEachValueOnce) {
  const uint32_t registry = Acquire();
  const uint32_t server = ReadU32(registry + kRegServer);
  EXPECT_TRUE(rc::AddServerProtocolObject(server, 0x82000010));
  EXPECT_FALSE(rc::AddServerProtocolObject(server, 0x82000010));
  EXPECT_TRUE(rc::RegistryAddServerObject(registry, 0x82000020));
  EXPECT_FALSE(rc::RegistryAddServerObject(registry, 0x82000020));
  EXPECT_EQ(ReadU32(server + kSpSetSize), 2u);
  EXPECT_TRUE(rc::ServerProtocolHasObject(server, 0x82000020));
  EXPECT_TRUE(rc::RemoveServerProtocolObject(server, 0x82000020));
  EXPECT_FALSE(rc::RemoveServerProtocolObject(server, 0x82000020));
  EXPECT_TRUE(rc::RegistryRemoveServerObject(registry, 0x82000010));
  EXPECT_FALSE(rc::RegistryRemoveServerObject(registry, 0x82000010));
  EXPECT_FALSE(rc::RegistryRemoveServerObject(registry, 0x82000030));  // never entered
  EXPECT_EQ(ReadU32(server + kSpSetSize), 0u);
  // No server protocol (its block refused), an object of another class, no registry: false.
  PlantU32(registry + kRegServer, 0);
  EXPECT_FALSE(rc::RegistryAddServerObject(registry, 1));
  EXPECT_FALSE(rc::RegistryRemoveServerObject(registry, 1));
  PlantU32(registry + kRegServer, server);
  const uint32_t endpoint = NewEndpoint(0, 0, 1);
  EXPECT_FALSE(rc::AddServerProtocolObject(endpoint, 1));
  EXPECT_FALSE(rc::AddServerProtocolObject(0, 1));
  EXPECT_FALSE(rc::RegistryAddServerObject(0, 1));
}

TEST_F(OnlineProtocolRegistryTest, TeardownDeletesTheTablesObjectsInOrderAndLeavesNoBlock) {
  // A first registry makes the classes' tables (first-use storage) before the count is taken; the
  // serving map's object is the test's and outlives the registry.
  Acquire();
  Release();
  const uint32_t served = NewEndpoint(0, 0, 1);
  const uint32_t served_table = ReadU32(served);
  const uint32_t before = LiveBlocks();
  const uint32_t registry = Acquire();
  const uint32_t table = Table();
  // First map: ids 7 and 3; second map: 5 and 2.
  const uint32_t f7 = NewObject(7, 0), f3 = NewObject(3, 2), s5 = NewObject(5, 1),
                 s2 = NewObject(2, 1);
  for (uint32_t object : {f7, s5, f3, s2}) rc::RegisterProtocol(table, object);
  ASSERT_TRUE(rc::RegisterServerProtocol(registry, 50, served));
  ASSERT_TRUE(rc::RegistryAddServerObject(registry, served));
  EXPECT_GT(LiveBlocks(), before);
  Release();
  // The first map in ascending id, then the second.
  EXPECT_EQ(deleted_, (std::vector<uint32_t>{f3, f7, s2, s5}));
  EXPECT_EQ(rc::GetProtocolRegistry(), 0u);
  EXPECT_EQ(ReadU32(kRoot + 4), 1u);          // the root's reference given back
  EXPECT_EQ(ReadU32(served), served_table);  // the serving map's object was not touched
  // Everything the registry, its table, its server protocol and the four objects took is back.
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineProtocolRegistryTest, AnObjectEnteredTwiceIsDeletedOnce) {
  Acquire();
  const uint32_t table = Table();
  const uint32_t object = NewObject(60, 0);
  rc::RegisterProtocol(table, object);
  PlantU16(object + kEpProtocolId, 61);  // the same object under a second id
  rc::RegisterProtocol(table, object);
  EXPECT_EQ(ReadU32(table + kTabFirstSize), 2u);
  Release();
  EXPECT_EQ(deleted_, std::vector<uint32_t>{object});
}

TEST_F(OnlineProtocolRegistryTest, ADestructorThatRemovesAnotherObjectIsNotFollowedByItsDeletion) {
  Acquire();
  const uint32_t table = Table();
  const uint32_t first = NewObject(1, 0);
  const uint32_t second = NewObject(2, 0);
  rc::RegisterProtocol(table, first);
  rc::RegisterProtocol(table, second);
  // The first object's destructor takes the second out of the table and deletes it itself.
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(
      kDeleteDouble, [this, table, second](uint32_t object, uint32_t flags) {
        deleted_.push_back(object);
        if (object != second) {
          rc::UnregisterTableProtocol(table, second);
          deleted_.push_back(second);
          cp::DeletePeerProtocolClient(second, 1);
        }
        return cp::DeletePeerProtocolClient(object, flags);
      });
  Release();
  EXPECT_EQ(deleted_, (std::vector<uint32_t>{first, second}));
}

TEST_F(OnlineProtocolRegistryTest, ADamagedMapEndsEveryWalk) {
  Acquire();
  const uint32_t table = Table();
  std::vector<uint32_t> objects;
  for (uint16_t id : {10, 20, 30}) {
    objects.push_back(NewObject(id, 0));
    rc::RegisterProtocol(table, objects.back());
  }
  // The root (id 20) becomes its own children, and the count far larger than the nodes: a search
  // and a walk would loop along these links without their bounds.
  const uint32_t head = ReadU32(table + kTabFirstHead);
  const uint32_t root = ReadU32(head + kNodeParent);
  ASSERT_EQ(ReadU16(root + kNodeId), 20);
  PlantU32(root + kNodeLeft, root);
  PlantU32(root + kNodeRight, root);
  PlantU32(table + kTabFirstSize, 0x7FFFFFFF);
  EXPECT_EQ(rc::FindProtocolOfKind(table, 20, 0), objects[1]);
  EXPECT_EQ(rc::FindProtocolOfKind(table, 25, 0), 0u);
  EXPECT_EQ(rc::FindProtocolOfKind(table, 5, 0), 0u);
  rc::UnregisterTableProtocol(table, objects[0]);
  // A link out of guest memory in the second map.
  const uint32_t s = NewObject(40, 1);
  rc::RegisterProtocol(table, s);
  const uint32_t head2 = ReadU32(table + kTabSecondHead);
  PlantU32(ReadU32(head2 + kNodeParent) + kNodeRight, 0xFFFFFFF0);
  EXPECT_EQ(rc::FindSecondTableProtocol(table, 45), 0u);
  // The teardown ends too, deleting no object twice; what the damaged links hide stays behind.
  expect_no_heap_reports_ = false;
  Release();
  std::map<uint32_t, int> times;
  for (uint32_t object : deleted_) EXPECT_EQ(++times[object], 1) << object;
}

TEST_F(OnlineProtocolRegistryTest, AnElementNamingNoObjectIsNotDeleted) {
  Acquire();
  const uint32_t table = Table();
  const uint32_t object = NewObject(12, 0);
  rc::RegisterProtocol(table, object);
  const uint32_t node = ReadU32(ReadU32(table + kTabFirstHead) + kNodeParent);
  ASSERT_EQ(ReadU16(node + kNodeId), 12);
  PlantU32(node + kNodeId + 4, 0xFFFFFFF0);  // the element's object out of guest memory
  EXPECT_EQ(rc::FindProtocolOfKind(table, 12, 0), 0u);  // no object to hand out
  Release();
  EXPECT_TRUE(deleted_.empty());
  cp::DeletePeerProtocolClient(object, 1);
}

TEST_F(OnlineProtocolRegistryTest, RefusedBlocksLeaveAUsableRegistryAndNoBlockBehind) {
  Acquire();
  Release();
  // The object blocks of the registry (44 bytes), its table (20) and its server protocol (96),
  // each refused in turn; every other block comes from the guest heap.
  uint32_t refused_size = 0;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      kAllocHook, [&refused_size](uint32_t total, uint32_t requested, uint32_t, uint32_t,
                                  uint32_t category) {
        const bool refuse = requested == refused_size &&
                            category == static_cast<uint32_t>(on::core_runtime::AllocationCategory::kObject);
        return refuse ? 0u : vdk::crt::Malloc(total);
      });
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      kReleaseHook, [](uint32_t block, uint32_t, uint32_t) { vdk::crt::Free(block); });
  on::core_runtime::SetFrameworkAllocHook(kAllocHook);
  on::core_runtime::SetFrameworkReleaseHook(kReleaseHook);
  const uint32_t served = NewEndpoint(0, 0, 1);
  const uint32_t before = LiveBlocks();
  struct Case {
    uint32_t size;
    bool registry, table, server;
  };
  const Case cases[] = {{44, false, false, false}, {20, true, false, true}, {96, true, true, false}};
  for (const Case& c : cases) {
    refused_size = c.size;
    const uint32_t registry = rc::AcquireProtocolRegistry();
    refused_size = 0;
    ASSERT_EQ(registry != 0, c.registry) << c.size;
    if (registry == 0) {
      EXPECT_EQ(rc::GetProtocolRegistry(), 0u);
      continue;
    }
    const uint32_t table = ReadU32(registry + kRegTable);
    const uint32_t server = ReadU32(registry + kRegServer);
    EXPECT_EQ(table != 0, c.table) << c.size;
    EXPECT_EQ(server != 0, c.server) << c.size;
    // Id 14 is there only with a server protocol; the rest of the registry works either way.
    EXPECT_EQ(rc::FindProtocol(registry, 14), server) << c.size;
    EXPECT_TRUE(rc::RegisterServerProtocol(registry, 3, served)) << c.size;
    EXPECT_EQ(rc::FindProtocol(registry, 3), served) << c.size;
    EXPECT_EQ(rc::RegistryAddServerObject(registry, 1), c.server) << c.size;
    const uint32_t object = NewObject(9, 0);
    EXPECT_EQ(rc::RegisterProtocol(table, object), 1u);
    EXPECT_EQ(rc::FindProtocolOfKind(table, 9, 0), c.table ? object : 0u) << c.size;
    if (!c.table) cp::DeletePeerProtocolClient(object, 1);  // nothing took it
    on::foundation::RefCountedReleaseCall(registry);
    EXPECT_EQ(rc::GetProtocolRegistry(), 0u) << c.size;
  }
  on::core_runtime::SetFrameworkAllocHook(0);
  on::core_runtime::SetFrameworkReleaseHook(0);
  EXPECT_EQ(LiveBlocks(), before);
}

}  // namespace protocol_registry_test
