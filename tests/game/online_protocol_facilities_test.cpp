// The message monitor (offers under the master lock, only to a monitor that accepts), the global
// buffer store (made once, torn down twice safely) and the clearing of named-object lists.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/client_proxies/facilities/buffer_store.h"
#include "online/client_proxies/facilities/message_monitor.h"
#include "online/client_proxies/facilities/named_object_lists.h"
#include "online/client_proxies/small_object_methods.h"
#include "online/collections/container_lists.h"
#include "online/strings/text/framework_string.h"

namespace protocol_facilities_test {

namespace cp = tavo::online::client_proxies;
namespace col = tavo::online::collections;
namespace str = tavo::online::strings;

constexpr uint32_t kMonitor = 0x82700000, kMonitorTable = 0x82700100;
constexpr uint32_t kList = 0x82700200, kElement = 0x82700210, kName = 0x82700220;
constexpr uint32_t kObjects = 0x82701000;  // named objects, 0x20 apart: class, name text address
constexpr uint32_t kObjectTable = 0x82700300, kTexts = 0x82702000;
constexpr uint32_t Double(uint32_t n) {
  return cp::kSmallObjectMethods.Address(cp::kFirstSmallObjectTestEntry + n);
}

class OnlineProtocolFacilitiesTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    RegisterDouble<void(uint32_t, uint32_t)>(Double(0), [this](uint32_t, uint32_t object) {
      received_.push_back(object);
    });
    RegisterDouble<uint32_t(uint32_t)>(Double(1), [this](uint32_t) { return accepts_ ? 1u : 0u; });
    // Named objects: slot 0 records the deletion, slot 2 makes the name from the planted text.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(Double(2), [this](uint32_t object, uint32_t flags) {
      deleted_.push_back(object);
      EXPECT_EQ(flags, 1u);
      return object;
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(Double(3), [this](uint32_t out, uint32_t object) {
      return str::StringFromCString(out, ReadU32(object + 4));
    });
    PlantU32(kObjectTable, Double(2));
    PlantU32(kObjectTable + 8, Double(3));
  }

  // A monitor whose receive and accepts slots are the doubles.
  void PlantMonitor() {
    cp::ConstructMessageMonitor(kMonitor);
    const uint32_t base = ReadU32(kMonitor);
    for (uint32_t slot = 0; slot < cp::kMonitorSlotCount; ++slot)
      PlantU32(kMonitorTable + 4 * slot, ReadU32(base + 4 * slot));
    PlantU32(kMonitorTable + 4 * cp::kMonitorReceiveSlot, Double(0));
    PlantU32(kMonitorTable + 4 * cp::kMonitorAcceptsSlot, Double(1));
    PlantU32(kMonitor, kMonitorTable);
  }
  // Appends the named object `index` called `name`.
  uint32_t AddObject(uint32_t index, const std::string& name) {
    const uint32_t object = kObjects + 0x20 * index;
    PlantString(kTexts + 0x40 * index, name);
    PlantU32(object, kObjectTable);
    PlantU32(object + 4, kTexts + 0x40 * index);
    PlantU32(kElement, object);
    col::ContainerListInsert(kList, ReadU32(kList), kElement, 4);
    return object;
  }

  bool accepts_ = true;
  std::vector<uint32_t> received_;
  std::vector<uint32_t> deleted_;
};

TEST_F(OnlineProtocolFacilitiesTest, OffersReachOnlyAnInstalledMonitorThatAccepts) {
  cp::OfferToMessageMonitor(0x1234);  // no monitor: nothing
  PlantMonitor();
  EXPECT_EQ(cp::InstalledMessageMonitor(), kMonitor);
  accepts_ = false;
  cp::OfferToMessageMonitor(0x1234);
  EXPECT_TRUE(received_.empty());
  accepts_ = true;
  cp::OfferToMessageMonitor(0x5678);
  EXPECT_EQ(received_, std::vector<uint32_t>{0x5678});

  // A monitor made later stays installed when the older one goes.
  constexpr uint32_t kLater = 0x82700040;
  cp::ConstructMessageMonitor(kLater);
  cp::DestroyMessageMonitor(kMonitor);
  EXPECT_EQ(cp::InstalledMessageMonitor(), kLater);
  cp::DestroyMessageMonitor(kLater);
  EXPECT_EQ(cp::InstalledMessageMonitor(), 0u);
  EXPECT_EQ(ReadU32(kLater), cp::MessageMonitorTable());
  cp::OfferToMessageMonitor(0x9999);
  EXPECT_EQ(received_, std::vector<uint32_t>{0x5678});
}

TEST_F(OnlineProtocolFacilitiesTest, TheBufferStoreIsMadeOnceAndItsTeardownRunsTwiceSafely) {
  EXPECT_EQ(cp::GlobalBufferStore(), 0u);
  const uint32_t store = cp::CreateGlobalBufferStore();
  ASSERT_NE(store, 0u);
  EXPECT_EQ(cp::CreateGlobalBufferStore(), store);
  EXPECT_EQ(cp::GlobalBufferStore(), store);
  // Both maps empty (count 0 at +4 and +12), the lock made (+16).
  EXPECT_EQ(ReadU32(store + 4), 0u);
  EXPECT_EQ(ReadU32(store + 12), 0u);
  EXPECT_NE(ReadU32(store + 16), 0u);
  cp::DestroyGlobalBufferStore();
  EXPECT_EQ(cp::GlobalBufferStore(), 0u);
  cp::DestroyGlobalBufferStore();
  EXPECT_EQ(cp::GlobalBufferStore(), 0u);
}

TEST_F(OnlineProtocolFacilitiesTest, ClearingDeletesEveryElementFrontFirstAlsoUnderOneName) {
  ASSERT_TRUE(col::ContainerListInit(kList));
  const uint32_t a = AddObject(0, "same");
  const uint32_t b = AddObject(1, "other");
  const uint32_t c = AddObject(2, "same");
  PlantString(kTexts + 0x800, "absent");
  PlantU32(kName, kTexts + 0x800);
  EXPECT_FALSE(cp::RemoveNamedObject(kList, kName));
  EXPECT_TRUE(deleted_.empty());

  cp::ClearNamedObjectList(kList);
  EXPECT_EQ(deleted_, (std::vector<uint32_t>{a, b, c}));
  EXPECT_EQ(ReadU32(kList + 4), 0u);
  col::ContainerListDestroy(kList);
}

}  // namespace protocol_facilities_test
