// The protocol registry's holders: the registry user (one reference from construction to
// destruction, its held object), the service facades' teardown (the secondary client before the
// primary), the service-call client's identity and its companion, and the instance's object
// registry with the announcement of new objects.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/online_protocol_registry_fixture.h"
#include "online/call_handlers/types/class_type_identity.h"
#include "online/collections/container_lists.h"
#include "online/collections/named_objects.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/remote_calls/object_announcements.h"
#include "online/remote_calls/protocol_registry_user.h"
#include "online/remote_calls/singleton_access.h"

namespace protocol_registry_test {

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
