// The protocol registry against hostile uses: an object registered twice, objects entered by
// destructors while the table is torn down, objects looked up while they are deleted, entries
// naming no object in guest memory, and looped serving maps, object sets and id tables (every step
// ends, nothing is deleted twice, no block is left behind).
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_protocol_registry_fixture.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/remote_calls/protocol_id_tables.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/registry_server_protocol.h"
#include "online/remote_calls/singleton_access.h"

namespace protocol_registry_test {
namespace {

// The server protocol's object set head (its count at +92); an id table's map head and count.
constexpr uint32_t kSpSetHead = 88, kIdMapHead = 24, kIdMapSize = 28;

}  // namespace

TEST_F(OnlineProtocolRegistryTest, AnObjectRegisteredAgainStaysAndIsDeletedOnce) {
  Acquire();
  Release();
  const uint32_t before = LiveBlocks();
  Acquire();
  const uint32_t table = Table();
  const uint32_t object = NewObject(60, 0);
  const uint32_t other = NewObject(61, 0);
  EXPECT_EQ(rc::RegisterProtocol(table, object), 1u);
  EXPECT_EQ(rc::RegisterProtocol(table, other), 1u);
  // The same object again under its id: it is the entry, nothing is deleted.
  EXPECT_EQ(rc::RegisterProtocol(table, object), 1u);
  EXPECT_TRUE(deleted_.empty());
  // The same object under the id another object holds: that entry stays, the object stays too
  // (the table still names it under 60).
  PlantU16(object + kEpProtocolId, 61);
  EXPECT_EQ(rc::RegisterProtocol(table, object), 1u);
  EXPECT_TRUE(deleted_.empty());
  EXPECT_EQ(rc::FindProtocolOfKind(table, 60, 0), object);
  EXPECT_EQ(rc::FindProtocolOfKind(table, 61, 0), other);
  EXPECT_EQ(ReadU32(table + kTabFirstSize), 2u);
  Release();
  EXPECT_EQ(deleted_, (std::vector<uint32_t>{object, other}));
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineProtocolRegistryTest, ObjectsEnteredDuringTheTeardownAreDeletedToo) {
  Acquire();
  Release();
  const uint32_t before = LiveBlocks();
  Acquire();
  const uint32_t table = Table();
  const uint32_t first = NewObject(5, 0);
  rc::RegisterProtocol(table, first);
  // The first object's destructor enters three more: below and above its id in the first map and
  // one in the second; the newest one's destructor enters yet another.
  std::vector<uint32_t> late;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(
      kDeleteDouble, [this, table, first, &late](uint32_t object, uint32_t flags) {
        deleted_.push_back(object);
        if (object == first) {
          for (const auto& [id, kind] : {std::pair<uint16_t, uint32_t>{2, 0}, {9, 2}, {4, 1}}) {
            late.push_back(NewObject(id, kind));
            rc::RegisterProtocol(table, late.back());
          }
        } else if (late.size() == 3 && object == late[2]) {
          late.push_back(NewObject(1, 0));
          rc::RegisterProtocol(table, late.back());
        }
        return cp::DeletePeerProtocolClient(object, flags);
      });
  Release();
  ASSERT_EQ(late.size(), 4u);
  // Round one: 5, then the second map's 4 (entered meanwhile, its destructor enters 1); round
  // two: the first map's 1, 2 and 9 in ascending id.
  EXPECT_EQ(deleted_, (std::vector<uint32_t>{first, late[2], late[3], late[0], late[1]}));
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineProtocolRegistryTest, DestructorsThatAlwaysEnterAnotherObjectEndTheTeardown) {
  Acquire();
  const uint32_t table = Table();
  rc::RegisterProtocol(table, NewObject(1, 0));
  // Every destructor enters a successor: the teardown stops after its bounded rounds; what is
  // entered last is left behind (its node freed with the map, the object not deleted).
  uint16_t next_id = 2;
  std::vector<uint32_t> made;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(
      kDeleteDouble, [this, table, &next_id, &made](uint32_t object, uint32_t flags) {
        deleted_.push_back(object);
        made.push_back(NewObject(next_id++, 0));
        rc::RegisterProtocol(table, made.back());
        return cp::DeletePeerProtocolClient(object, flags);
      });
  Release();
  ASSERT_FALSE(made.empty());
  EXPECT_LT(deleted_.size(), 100u);
  std::map<uint32_t, int> times;
  for (uint32_t object : deleted_) EXPECT_EQ(++times[object], 1) << object;
  EXPECT_EQ(times.count(made.back()), 0u);
  cp::DeletePeerProtocolClient(made.back(), 1);
}

TEST_F(OnlineProtocolRegistryTest, AnObjectIsNotFoundWhileItIsDeleted) {
  const uint32_t registry = Acquire();
  const uint32_t table = Table();
  const uint32_t a = NewObject(7, 0), b = NewObject(7, 1), c = NewObject(8, 2);
  for (uint32_t object : {a, b, c}) rc::RegisterProtocol(table, object);
  PlantU16(a + kEpProtocolId, 3);
  rc::RegisterProtocol(table, a);  // a under a second id
  // Each destructor looks its object up under every id and kind the table held it by.
  std::map<uint32_t, std::vector<uint32_t>> seen;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(
      kDeleteDouble, [this, table, &seen](uint32_t object, uint32_t flags) {
        deleted_.push_back(object);
        for (uint32_t id : {3u, 7u, 8u})
          for (uint32_t kind : {0u, 1u})
            seen[object].push_back(rc::FindProtocolOfKind(table, id, kind));
        return cp::DeletePeerProtocolClient(object, flags);
      });
  // The built-in server protocol: while its slot 0 runs, id 14 names nothing.
  const uint32_t server = ReadU32(registry + kRegServer);
  constexpr uint32_t kServerTable = kObjectTables + 0x8000;
  PlantTableCopy(kServerTable, rc::RegistryServerProtocolTable(), kEndpointSlots);
  PlantU32(kServerTable, kHostRelease);
  PlantU32(server, kServerTable);
  uint32_t found_while_deleted = 0xFFFFFFFF;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(
      kHostRelease, [&found_while_deleted, registry](uint32_t object, uint32_t flags) {
        found_while_deleted = rc::FindProtocol(registry, 14);
        return rc::DeleteRegistryServerProtocol(object, flags);
      });
  Release();
  EXPECT_EQ(deleted_, (std::vector<uint32_t>{a, c, b}));
  // a, while deleted: nothing under 3 or 7 in the first map; b (7 in the second) and c (8) were
  // still there. c: a gone, b still there. b: nothing left.
  EXPECT_EQ(seen[a], (std::vector<uint32_t>{0, 0, 0, b, c, 0}));
  EXPECT_EQ(seen[c], (std::vector<uint32_t>{0, 0, 0, b, 0, 0}));
  EXPECT_EQ(seen[b], (std::vector<uint32_t>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(found_while_deleted, 0u);
}

TEST_F(OnlineProtocolRegistryTest, LoopedServingMapsObjectSetsAndIdTablesEndEveryStep) {
  const uint32_t registry = Acquire();
  const uint32_t server = ReadU32(registry + kRegServer);
  const uint32_t a = NewEndpoint(0, 0, 1);
  for (uint32_t id : {3u, 20u}) ASSERT_TRUE(rc::RegisterServerProtocol(registry, id, a));
  for (uint32_t key : {0x10u, 0x20u, 0x30u}) ASSERT_TRUE(rc::AddServerProtocolObject(server, key));
  const uint32_t table = Allocate(56);
  rc::ConstructProtocolIdTable(table);
  for (uint32_t id : {1u, 2u, 3u}) ASSERT_TRUE(rc::ProtocolIdTableAdd(table, id, a));
  // Each tree's root node becomes its own children and its count far larger than its nodes: a
  // search or walk would loop without its bounds.
  for (const auto& [head_word, size_word] :
       {std::pair{registry + kRegMapHead, registry + kRegMapSize},
        std::pair{server + kSpSetHead, server + kSpSetSize},
        std::pair{table + kIdMapHead, table + kIdMapSize}}) {
    const uint32_t root = ReadU32(ReadU32(head_word) + kNodeParent);
    PlantU32(root + kNodeLeft, root);
    PlantU32(root + kNodeRight, root);
    PlantU32(size_word, 0x7FFFFFFF);
  }
  expect_no_heap_reports_ = false;
  // Lookups, entries and removals of ids on both sides of the looped root end.
  for (uint32_t id : {1u, 14u, 40u}) {
    rc::FindProtocol(registry, id);
    rc::RegisterServerProtocol(registry, id, a);
    EXPECT_TRUE(rc::UnregisterProtocolWithId(registry, id));
    rc::ProtocolIdTableFind(table, id);
    rc::ProtocolIdTableAdd(table, id, a);
    EXPECT_TRUE(rc::ProtocolIdTableRemove(table, id));
  }
  for (uint32_t key : {0x08u, 0x20u, 0x40u}) {
    rc::AddServerProtocolObject(server, key);
    rc::ServerProtocolHasObject(server, key);
    rc::RemoveServerProtocolObject(server, key);
  }
  // The teardowns end too; the serving map's object is never touched.
  const uint32_t a_table = ReadU32(a);
  rc::DestroyProtocolIdTable(table);
  Release();
  EXPECT_EQ(ReadU32(a), a_table);
  EXPECT_TRUE(deleted_.empty());
}

TEST_F(OnlineProtocolRegistryTest, AServingEntryNamingNoObjectInMemoryIsNotHandedOut) {
  const uint32_t registry = Acquire();
  const uint32_t a = NewEndpoint(0, 0, 1);
  ASSERT_TRUE(rc::RegisterServerProtocol(registry, 30, a));
  // The entries' objects forged: past the end of guest memory, straddling it, and 0.
  const uint32_t root = ReadU32(ReadU32(registry + kRegMapHead) + kNodeParent);
  ASSERT_EQ(ReadU16(root + kNodeId), 14);
  const uint32_t node = ReadU32(root + kNodeRight);
  ASSERT_EQ(ReadU16(node + kNodeId), 30);
  for (uint32_t forged : {0xFFFFFFF0u, 0xFFFFFFFCu, 0u}) {
    PlantU32(node + kNodeId + 4, forged);
    EXPECT_EQ(rc::FindProtocol(registry, 30), 0u) << forged;
  }
  PlantU32(node + kNodeId + 4, a);
  EXPECT_EQ(rc::FindProtocol(registry, 30), a);
}

TEST_F(OnlineProtocolRegistryTest, ARegistryBeingDestroyedIsFoundButNotAcquired) {
  Acquire();
  Release();
  const uint32_t served = NewEndpoint(0, 0, 1);
  const uint32_t before = LiveBlocks();
  const uint32_t registry = Acquire();
  ASSERT_TRUE(rc::RegisterServerProtocol(registry, 50, served));
  rc::RegisterProtocol(Table(), NewObject(3, 0));
  // The table object's destructor runs while the registry goes: the registry is still found and
  // serves lookups, but an acquisition (and the release that would pair with it) must not bring it
  // back to life and destroy it a second time.
  uint32_t found = 0, lookup = 0, acquired = 0xFFFFFFFF;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(
      kDeleteDouble, [&](uint32_t object, uint32_t flags) {
        deleted_.push_back(object);
        found = rc::GetProtocolRegistry();
        lookup = rc::FindProtocol(found, 50);
        acquired = rc::AcquireProtocolRegistry();
        if (acquired != 0) on::foundation::RefCountedReleaseCall(acquired);
        return cp::DeletePeerProtocolClient(object, flags);
      });
  Release();
  EXPECT_EQ(deleted_.size(), 1u);
  EXPECT_EQ(found, registry);
  EXPECT_EQ(lookup, served);
  EXPECT_EQ(acquired, 0u);
  EXPECT_EQ(rc::GetProtocolRegistry(), 0u);
  EXPECT_EQ(ReadU32(kRoot + 4), 1u);  // the root's reference given back once
  // A later acquisition makes a new registry.
  EXPECT_NE(Acquire(), 0u);
  Release();
  EXPECT_EQ(LiveBlocks(), before);
}

}  // namespace protocol_registry_test
