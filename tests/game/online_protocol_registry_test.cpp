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

#include "game/online_protocol_host_fixture.h"
#include "online/client_proxies/protocol_endpoints.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/call_handlers/class_type_identity.h"
#include "online/collections/named_objects.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/collections/container_lists.h"
#include "online/remote_calls/object_announcements.h"
#include "online/remote_calls/protocol_id_tables.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/serialisation/singleton_tables.h"
#include "online/remote_calls/protocol_registry_user.h"
#include "online/remote_calls/registry_server_protocol.h"
#include "online/remote_calls/singleton_access.h"

namespace protocol_registry_test {

namespace on = tavo::online;
namespace cp = tavo::online::client_proxies;
namespace rc = tavo::online::remote_calls;

// Literal offsets. The registry: count, protocol table, built-in server protocol, serving map.
constexpr uint32_t kRegCount = 4, kRegTable = 8, kRegServer = 32, kRegMapHead = 36,
                   kRegMapSize = 40;
// The protocol table: its class, the first map (head, count), the second map.
constexpr uint32_t kTabFirstHead = 4, kTabFirstSize = 8, kTabSecondHead = 12, kTabSecondSize = 16;
// The server protocol: its flag word and its object set's count.
constexpr uint32_t kSpFlags = 36, kSpSetSize = 92;
// A tree node: left, parent, right; its element (u16 id, then the object) at +16.
constexpr uint32_t kNodeLeft = 0, kNodeParent = 4, kNodeRight = 8, kNodeId = 16;

// The doubles of this file: the test entries of the registry's own run.
constexpr uint32_t Double(uint32_t n) {
  return rc::kRegistryObjectMethods.Address(rc::kFirstRegistryObjectTestEntry + n);
}
constexpr uint32_t kDeleteDouble = Double(0), kKindOne = Double(1), kKindZero = Double(2),
                   kKindTwo = Double(3), kRootRelease = Double(4), kAllocHook = Double(5),
                   kReleaseHook = Double(6), kHeldRelease = Double(7), kHostRelease = Double(8),
                   kObserverNotice = Double(9);
constexpr uint32_t kRootTable = 0x82930000;
constexpr uint32_t kObjectTables = 0x82931000;  // 0x100 apart

class OnlineProtocolRegistryTest : public OnlineProtocolHostTest {
 protected:
  void SetUp() override {
    OnlineProtocolHostTest::SetUp();
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kDeleteDouble,
                                                 [this](uint32_t object, uint32_t flags) {
                                                   deleted_.push_back(object);
                                                   return cp::DeletePeerProtocolClient(object, flags);
                                                 });
    RegisterDouble<uint32_t(uint32_t)>(kKindOne, [](uint32_t) { return 1u; });
    RegisterDouble<uint32_t(uint32_t)>(kKindZero, [](uint32_t) { return 0u; });
    RegisterDouble<uint32_t(uint32_t)>(kKindTwo, [](uint32_t) { return 2u; });
    RegisterDouble<void(uint32_t)>(kRootRelease, [this](uint32_t root) {
      PlantU32(root + 4, ReadU32(root + 4) - 1);
    });
    // The registry holds a reference on the root while it exists.
    PlantU32(kRootTable + 4, on::foundation::kRefCountedAddRefEntry.kAddress);
    PlantU32(kRootTable + 8, kRootRelease);
    PlantU32(kRoot, kRootTable);
  }
  void TearDown() override {
    if (registry_ != 0) on::foundation::RefCountedReleaseCall(registry_);
    OnlineProtocolHostTest::TearDown();
  }

  static uint32_t LiveBlocks() { return vdk::heap::ProcessHeap()->Stats().live_blocks; }

  // A peer-shaped protocol object of `id` whose kind query answers `kind` (0, 1 or 2) and whose
  // deleting destructor records it; freed by its deletion (the table owns it once registered).
  uint32_t NewObject(uint16_t id, uint32_t kind) {
    const uint32_t object = Allocate(kEndpointSize);
    cp::ConstructPeerProtocolClient(object, 1);
    PlantU16(object + kEpProtocolId, id);
    const uint32_t table = kObjectTables + 0x100 * next_object_table_++;
    PlantTableCopy(table, cp::PeerProtocolClientTable(), kEndpointSlots);
    PlantU32(table, kDeleteDouble);
    PlantU32(table + 4 * 18, kind == 1 ? kKindOne : kind == 2 ? kKindTwo : kKindZero);
    PlantU32(object, table);
    return object;
  }
  uint32_t Acquire() {
    registry_ = rc::AcquireProtocolRegistry();
    EXPECT_NE(registry_, 0u);
    return registry_;
  }
  uint32_t Table() const { return ReadU32(registry_ + kRegTable); }
  // Gives the test's reference back: the registry goes.
  void Release() {
    on::foundation::RefCountedReleaseCall(registry_);
    registry_ = 0;
  }

  uint32_t registry_ = 0;
  uint32_t next_object_table_ = 0;
  std::vector<uint32_t> deleted_;
};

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
  EXPECT_EQ(rc::FindProtocolOfKind(table, 12, 0), 0xFFFFFFF0u);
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

// --- The registry user and the service-call client -------------------------------------------

// The user: kind at +4, held object at +8, flag byte at +12.
constexpr uint32_t kUserKind = 4, kUserHeld = 8, kUserFlag = 12, kUserSize = 16;
constexpr uint32_t kHeldTable = 0x82932000, kHeld = 0x82932100;

TEST_F(OnlineProtocolRegistryTest, EachUserHoldsOneReferenceOnTheRegistryMadeOnFirstDemand) {
  std::vector<uint32_t> released;
  RegisterDouble<void(uint32_t)>(kHeldRelease, [&released](uint32_t o) { released.push_back(o); });
  PlantU32(kHeldTable + 8, kHeldRelease);
  PlantU32(kHeld, kHeldTable);
  ASSERT_EQ(rc::GetProtocolRegistry(), 0u);
  const uint32_t first = Allocate(kUserSize), second = Allocate(kUserSize);
  PlantU8(first + kUserFlag, 0xAA);
  PlantU32(first + kUserHeld, 0x11111111);
  EXPECT_EQ(rc::ConstructProtocolRegistryUser(first, 14), first);
  EXPECT_EQ(ReadU32(first), rc::ProtocolRegistryUserTable());
  EXPECT_EQ(ReadU32(ReadU32(first)), rc::kDeleteProtocolRegistryUserEntry.kAddress);
  EXPECT_EQ(ReadU32(first + kUserKind), 14u);
  EXPECT_EQ(ReadU32(first + kUserHeld), 0u);
  EXPECT_EQ(ReadU8(first + kUserFlag), 0u);
  const uint32_t registry = rc::GetProtocolRegistry();
  ASSERT_NE(registry, 0u);
  EXPECT_EQ(ReadU32(registry + kRegCount), 1u);
  rc::ConstructProtocolRegistryUser(second, 8);
  EXPECT_EQ(rc::GetProtocolRegistry(), registry);
  EXPECT_EQ(ReadU32(registry + kRegCount), 2u);
  // A user holding an object releases it once and clears the field; one without releases only
  // the registry.
  PlantU32(second + kUserHeld, kHeld);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, second, 1);
  EXPECT_EQ(released, std::vector<uint32_t>{kHeld});
  EXPECT_EQ(ReadU32(registry + kRegCount), 1u);
  rc::DestroyProtocolRegistryUser(first);
  EXPECT_EQ(released.size(), 1u);
  EXPECT_EQ(ReadU32(first + kUserHeld), 0u);
  // The last reference gone, so is the registry; a user without one releases nothing.
  EXPECT_EQ(rc::GetProtocolRegistry(), 0u);
  rc::DestroyProtocolRegistryUser(first);
  EXPECT_EQ(rc::GetProtocolRegistry(), 0u);
}

TEST_F(OnlineProtocolRegistryTest, TheServiceCallClientsIdentityAndItsCompanion) {
  Acquire();
  const uint32_t table = Table();
  const uint32_t plain = Allocate(60);
  rc::ConstructServiceCallClient(plain, 0);
  EXPECT_EQ(ReadU32(plain), rc::ServiceCallClientTable());
  EXPECT_EQ(ReadU32(ReadU32(plain)), rc::kDeleteServiceCallClientEntry.kAddress);
  EXPECT_EQ(ReadU32(plain + kEpFlags), 1u);
  EXPECT_EQ(ReadU32(table + kTabFirstSize) + ReadU32(table + kTabSecondSize), 0u);
  // Its type identity, through its slots 3 and 4.
  const uint32_t type = vdk::guest::CallMethod<uint32_t(uint32_t)>(3, plain);
  EXPECT_EQ(type, rc::ServiceCallClientType());
  struct Case {
    uint32_t descriptor;
    uint32_t kind_of;
  };
  const Case cases[] = {{rc::ServiceCallClientType(), 1},
                        {on::call_handlers::ProtocolClientType(), 1},
                        {on::collections::NamedObjectType(), 1},
                        {on::call_handlers::PeerServiceType(), 0},
                        {0, 0},
                        {rc::ServiceCallClientType() + 4, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(4, plain, c.descriptor),
              c.kind_of)
        << c.descriptor;
  // Id 25: the client keeps it, one companion of id 25 in the table.
  const uint32_t with_id = Allocate(60);
  rc::ConstructServiceCallClient(with_id, 25);
  EXPECT_EQ(ReadU16(with_id + kEpProtocolId), 25);
  const uint32_t companion = rc::FindProtocolOfKind(table, 25, 0);
  ASSERT_NE(companion, 0u);
  EXPECT_NE(companion, with_id);
  EXPECT_EQ(ReadU32(companion), rc::ServiceCallClientTable());
  EXPECT_EQ(ReadU16(companion + kEpProtocolId), 25);
  EXPECT_EQ(ReadU32(table + kTabFirstSize) + ReadU32(table + kTabSecondSize), 1u);
  // A second client of 25: its companion is refused and deleted, the first stays.
  const uint32_t blocks = LiveBlocks();
  const uint32_t again = Allocate(60);
  rc::ConstructServiceCallClient(again, 25);
  EXPECT_EQ(rc::FindProtocolOfKind(table, 25, 0), companion);
  const uint32_t one_client = LiveBlocks() - blocks;
  rc::DeleteServiceCallClient(again, 1);
  EXPECT_EQ(LiveBlocks(), blocks);
  const uint32_t lone = Allocate(60);
  rc::ConstructServiceCallClient(lone, 0);
  EXPECT_EQ(LiveBlocks() - blocks, one_client);  // no companion kept for the second id-25 client
  for (uint32_t client : {plain, with_id, lone}) rc::DeleteServiceCallClient(client, 1);
}

TEST_F(OnlineProtocolRegistryTest, TheFacadesTearDownTheirClientsSecondFirstThenTheUser) {
  std::vector<uint32_t> released;
  RegisterDouble<void(uint32_t)>(kHeldRelease, [&released](uint32_t o) { released.push_back(o); });
  PlantU32(kHeldTable + 8, kHeldRelease);
  const uint32_t targets[] = {kHeld, kHeld + 0x10, kHeld + 0x20};
  for (uint32_t t : targets) PlantU32(t, kHeldTable);
  // The single facade: the user at 0, the client at +16 (its target at +56 of the client).
  const uint32_t facade = Allocate(76);
  rc::ConstructProtocolRegistryUser(facade, 14);
  rc::ConstructServiceCallClient(facade + 16, 0);
  PlantU32(facade, rc::ServiceFacadeTable());
  PlantU32(facade + 16 + 56, targets[0]);
  const uint32_t registry = rc::GetProtocolRegistry();
  ASSERT_NE(registry, 0u);
  // The dual facade: the primary client at +16, the secondary at +76.
  const uint32_t dual = Allocate(136);
  rc::ConstructProtocolRegistryUser(dual, 1);
  rc::ConstructServiceCallClient(dual + 16, 0);
  rc::ConstructServiceCallClient(dual + 76, 0);
  PlantU32(dual + 16 + 56, targets[1]);
  PlantU32(dual + 76 + 56, targets[2]);
  EXPECT_EQ(ReadU32(registry + kRegCount), 2u);
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, facade, 1), facade);
  EXPECT_EQ(released, std::vector<uint32_t>{targets[0]});
  EXPECT_EQ(ReadU32(registry + kRegCount), 1u);
  PlantU32(dual, rc::DualServiceFacadeTable());
  EXPECT_EQ(rc::DeleteDualServiceFacade(dual, 1), dual);
  EXPECT_EQ(released, (std::vector<uint32_t>{targets[0], targets[2], targets[1]}));
  EXPECT_EQ(rc::GetProtocolRegistry(), 0u);
}

// --- The protocol id table and its owner ----------------------------------------------------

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

// --- The instance's object registry -------------------------------------------------------

TEST_F(OnlineProtocolRegistryTest, AnAnnouncedObjectReachesTheInstancesObservers) {
  const uint32_t registry = rc::GetObjectRegistry();
  ASSERT_NE(registry, 0u);
  EXPECT_EQ(rc::GetObjectRegistry(), registry);
  EXPECT_EQ(registry, rc::ObjectRegistryVariable() + 12);  // the variable's default element
  // Observers {class, level} at levels 5 (additions) and -5 (removals), in level order.
  std::vector<std::pair<uint32_t, uint32_t>> told;
  RegisterDouble<void(uint32_t, uint32_t)>(kObserverNotice, [&told](uint32_t o, uint32_t object) {
    EXPECT_TRUE(on::core_runtime::HoldsLockOfRank(on::core_runtime::LockRank::kMaster));
    told.emplace_back(o, object);
  });
  const uint32_t observer_table = 0x82935000, adding = 0x82935100, removing = 0x82935110;
  PlantU32(observer_table + 4, kObserverNotice);
  PlantU32(adding, observer_table);
  PlantU32(adding + 4, 5);
  PlantU32(removing, observer_table);
  PlantU32(removing + 4, static_cast<uint32_t>(-5));
  const uint32_t entry = 0x82935200;
  for (uint32_t observer : {removing, adding}) {
    PlantU32(entry, observer);
    ASSERT_NE(on::collections::ContainerListInsert(registry, ReadU32(registry), entry, 4), 0u);
  }
  const uint32_t holder = 0x82935300;
  PlantU32(holder, 0x82936000);
  rc::AnnounceObject(0xFFFFFFFF, holder);
  EXPECT_EQ(told, (std::vector<std::pair<uint32_t, uint32_t>>{{adding, 0x82936000}}));
  rc::AnnounceObject(0, 0xFFFFFFFE);  // an object pointer out of guest memory: nothing
  EXPECT_EQ(told.size(), 1u);
  rc::DestroyObjectRegistryVariableGlobal();
  EXPECT_NE(rc::GetObjectRegistry(), 0u);  // made again on the next use
}

}  // namespace protocol_registry_test
