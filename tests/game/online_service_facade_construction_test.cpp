// The service facade's construction: a registry user of kind 14 under the facade's class, its
// embedded service-call client of id 25 with a companion of id 25 in the protocol table (one per
// id), the default holder factory; its deletion gives every block and the registry back.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_protocol_registry_fixture.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/protocol_registry_user.h"
#include "online/remote_calls/service_objects/service_facade_forwarders.h"
#include "online/remote_calls/singleton_access.h"

namespace protocol_registry_test {

// The facade (literal offsets): its class +0, kind +4, held object +8; its client +16.
constexpr uint32_t kFacadeKind = 4, kFacadeHeld = 8, kFacadeClient = 16, kFacadeSize = 76;

TEST_F(OnlineProtocolRegistryTest, TheServiceFacadeIsAUserOfKind14WithItsClientOf25) {
  namespace pt = tavo::online::protocol_types;
  // What is made once per generation (the holder factory, the first registration's state) is
  // made by a first facade before the count.
  const uint32_t first = Allocate(kFacadeSize);
  rc::ConstructServiceFacade(first);
  rc::DeleteServiceFacade(first, 1);
  const uint32_t blocks = LiveBlocks();
  ASSERT_EQ(rc::GetProtocolRegistry(), 0u);
  const uint32_t facade = Allocate(kFacadeSize);
  EXPECT_EQ(rc::ConstructServiceFacade(facade), facade);
  EXPECT_EQ(ReadU32(facade), rc::ServiceFacadeTable());
  EXPECT_EQ(ReadU32(facade + kFacadeKind), 14u);
  EXPECT_EQ(ReadU32(facade + kFacadeHeld), 0u);
  const uint32_t client = facade + kFacadeClient;
  EXPECT_EQ(rc::ServiceFacadeClient(facade), client);
  EXPECT_EQ(ReadU32(client), rc::ServiceCallClientTable());
  EXPECT_EQ(ReadU16(client + kEpProtocolId), 25);
  EXPECT_NE(pt::GetDefaultHolderFactory(), 0u);
  // The registry made on demand; one companion of 25 in its table.
  const uint32_t registry = rc::GetProtocolRegistry();
  ASSERT_NE(registry, 0u);
  EXPECT_EQ(ReadU32(registry + kRegCount), 1u);
  const uint32_t table = ReadU32(registry + kRegTable);
  const uint32_t companion = rc::FindProtocolOfKind(table, 25, 0);
  ASSERT_NE(companion, 0u);
  EXPECT_NE(companion, client);
  EXPECT_EQ(ReadU32(companion), rc::ServiceCallClientTable());
  EXPECT_EQ(ReadU16(companion + kEpProtocolId), 25);
  // A second facade: its companion refused (and deleted), the first kept.
  const uint32_t second = Allocate(kFacadeSize);
  rc::ConstructServiceFacade(second);
  EXPECT_EQ(rc::FindProtocolOfKind(table, 25, 0), companion);
  EXPECT_EQ(ReadU32(table + kTabFirstSize) + ReadU32(table + kTabSecondSize), 1u);
  EXPECT_EQ(ReadU32(registry + kRegCount), 2u);
  // Slot 0 with bit 0: each facade and its block go; with the last the registry and the
  // companion it owned.
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, second, 1), second);
  EXPECT_EQ(ReadU32(registry + kRegCount), 1u);
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, facade, 1), facade);
  EXPECT_EQ(rc::GetProtocolRegistry(), 0u);
  EXPECT_EQ(LiveBlocks(), blocks);
}

}  // namespace protocol_registry_test
