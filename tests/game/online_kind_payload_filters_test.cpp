// The reset of the payload filters of the service's packet kinds: the switch always cleared, the
// filters of kinds 3 and 2 of the current instance taken off only while a service object is
// registered in slot 1, every other kind's kept.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/connections/payload_filters/kind_payload_filters.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/serialisation/instances/singleton_tables.h"

namespace {

namespace conn = tavo::online::connections;
namespace core = tavo::online::core_runtime;
namespace ser = tavo::online::serialisation;

constexpr uint32_t kRegistration = 0x82740000;  // its object at +12
constexpr uint32_t kService = 0x82740100;
constexpr uint32_t kFilter = 0x82740200;

class OnlineKindPayloadFiltersTest : public OnlineTest {
 protected:
  // The payload filter word (+8) of kind `kind`'s current settings.
  uint32_t FilterOf(uint32_t kind) { return ser::GetPacketKindSettings(kind) + 8; }
  void PlantFilters() {
    for (uint32_t kind = 0; kind < 16; ++kind)
      PlantU32(FilterOf(kind), kFilter);
    conn::SetKindPayloadFilterSwitch(1);
  }
};

TEST_F(OnlineKindPayloadFiltersTest, OnlyTheServiceKindsLoseTheirFiltersWithAServiceObject) {
  EXPECT_EQ(conn::KindPayloadFilterSwitch(), 0u);
  // No service object: only the switch.
  PlantFilters();
  conn::ClearKindPayloadFilters();
  EXPECT_EQ(conn::KindPayloadFilterSwitch(), 0u);
  for (uint32_t kind = 0; kind < 16; ++kind)
    EXPECT_EQ(ReadU32(FilterOf(kind)), kFilter) << kind;

  PlantU32(kRegistration + 12, kService);
  ASSERT_TRUE(ser::RegisterSlot(core::GlobalSlotTableAddress(), kRegistration, 1));
  ASSERT_EQ(ser::GetSlot1Object(), kService);
  PlantFilters();
  conn::ClearKindPayloadFilters();
  EXPECT_EQ(conn::KindPayloadFilterSwitch(), 0u);
  for (uint32_t kind = 0; kind < 16; ++kind)
    EXPECT_EQ(ReadU32(FilterOf(kind)), kind == 2 || kind == 3 ? 0u : kFilter) << kind;
  ser::ClearSlot(core::GlobalSlotTableAddress(), kRegistration, 1);
}

}  // namespace
