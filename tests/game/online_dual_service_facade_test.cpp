// The dual service facade's construction: a registry user of kind 8 under the facade's class, its
// two embedded clients of ids 18 and 19 under the flag and name-list proxy classes, one companion
// of each id in the protocol table and neither embedded client registered; its deletion gives
// every block and the registry back.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_protocol_registry_fixture.h"
#include "online/client_proxies/small_protocols/service_proxies.h"
#include "online/remote_calls/client_tasks/dual_service_facade.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/protocol_registry_user.h"
#include "online/remote_calls/singleton_access.h"

namespace protocol_registry_test {

// The facade (literal offsets): its class +0, kind +4, held object +8, flag byte +12; the primary
// client +16, the secondary +76; 136 bytes.
constexpr uint32_t kDualKind = 4, kDualHeld = 8, kDualFlag = 12, kDualPrimary = 16,
                   kDualSecondary = 76, kDualSize = 136;

TEST_F(OnlineProtocolRegistryTest, TheDualFacadeHoldsClientsOf18And19AndRegistersTwoCompanions) {
  // What is made once per generation is made by a first facade before the count.
  const uint32_t first = Allocate(kDualSize);
  rc::ConstructDualServiceFacade(first);
  rc::DeleteDualServiceFacade(first, 1);
  const uint32_t blocks = LiveBlocks();
  ASSERT_EQ(rc::GetProtocolRegistry(), 0u);

  const uint32_t facade = Allocate(kDualSize);
  EXPECT_EQ(rc::ConstructDualServiceFacade(facade), facade);
  EXPECT_EQ(ReadU32(facade), rc::DualServiceFacadeTable());
  EXPECT_EQ(ReadU32(facade + kDualKind), 8u);
  EXPECT_EQ(ReadU32(facade + kDualHeld), 0u);
  EXPECT_EQ(ReadU8(facade + kDualFlag), 0u);
  const uint32_t primary = facade + kDualPrimary, secondary = facade + kDualSecondary;
  EXPECT_EQ(ReadU32(primary), cp::ServiceProxyTable(cp::ServiceProxyClass::kFlagService));
  EXPECT_EQ(ReadU32(secondary), cp::ServiceProxyTable(cp::ServiceProxyClass::kNameListService));
  EXPECT_EQ(ReadU16(primary + kEpProtocolId), 18);
  EXPECT_EQ(ReadU16(secondary + kEpProtocolId), 19);

  const uint32_t registry = rc::GetProtocolRegistry();
  ASSERT_NE(registry, 0u);
  const uint32_t table = ReadU32(registry + kRegTable);
  EXPECT_EQ(ReadU32(table + kTabFirstSize) + ReadU32(table + kTabSecondSize), 2u);
  const uint32_t first_companion = rc::FindProtocolOfKind(table, 18, 0);
  const uint32_t second_companion = rc::FindProtocolOfKind(table, 19, 0);
  ASSERT_NE(first_companion, 0u);
  ASSERT_NE(second_companion, 0u);
  EXPECT_NE(first_companion, primary);
  EXPECT_NE(second_companion, secondary);
  EXPECT_EQ(ReadU32(first_companion), ReadU32(primary));
  EXPECT_EQ(ReadU32(second_companion), ReadU32(secondary));

  // Slot 0 with bit 0: the facade and its block go; with the last user the registry and the
  // companions it owned.
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, facade, 1), facade);
  EXPECT_EQ(rc::GetProtocolRegistry(), 0u);
  EXPECT_EQ(LiveBlocks(), blocks);
}

}  // namespace protocol_registry_test
