// The service station: its teardown order (active and inactive), the counted subclass, the
// name sum written into its settings entry and the transport's stopped test.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/client_proxies/facilities/framework_name.h"
#include "online/client_proxies/facilities/service_station.h"
#include "online/client_proxies/small_object_methods.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/strings/text/framework_string.h"

namespace service_station_test {

namespace cp = tavo::online::client_proxies;
namespace ser = tavo::online::serialisation;
namespace str = tavo::online::strings;

// Literal offsets: worker +4, first +8, second +12, transport +16, active +20, owner +24,
// settings slot +28, id +32, the subclass's counted object +36; a transport's lifecycle state at
// +8 + 12.
constexpr uint32_t kStation = 0x82700000;
constexpr uint32_t kWorker = 0x82700100, kFirst = 0x82700120, kSecond = 0x82700140;
// The planted objects stand 0x20 bytes apart, enough for the furthest word a test writes into one:
// the transport's state at +20 is 0x82700174, below the owner at 0x82700180.
constexpr uint32_t kTransport = 0x82700160, kOwner = 0x82700180, kCounted = 0x827001A0;
constexpr uint32_t kTable = 0x82700200, kNameHolder = 0x82700300, kNameText = 0x82700310;
constexpr uint32_t Double(uint32_t n) {
  return cp::kSmallObjectMethods.Address(cp::kFirstSmallObjectTestEntry + n);
}

// The doubles stand in for the methods of the station's parts and append to events_ in call order,
// so a test compares one list to check which calls were made and in what order.
class OnlineServiceStationTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    auto log = [this](const std::string& what) { events_.push_back(what); };
    // Logs the object and its flag but frees nothing. The owner's slot 0 leads here too, so an
    // owner that was deleted would appear as "delete ? ...".
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(Double(0), [this, log](uint32_t o, uint32_t f) {
      log("delete " + Name(o) + " " + std::to_string(f));
      return o;
    });
    RegisterDouble<void(uint32_t)>(Double(1), [log](uint32_t) { log("deactivate"); });
    // The first argument is the address the result is written to, not the object. The code planted
    // there is 0x80010001, and the expected lists still have the deletes following it.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(Double(2), [this, log](uint32_t out, uint32_t) {
      log("shutdown");
      PlantU32(out, 0x80010001);
      return out;
    });
    RegisterDouble<void(uint32_t, uint32_t)>(Double(3), [log](uint32_t, uint32_t id) {
      log("unregister " + std::to_string(id));
    });
    RegisterDouble<void(uint32_t)>(Double(4), [log](uint32_t) { log("release"); });
    // One block holds three method tables, at +0 for the four parts, +0x40 for the owner and +0x80
    // for the counted object. Slots are four bytes wide, so slot 2 of the last is 0x80 + 8 = 0x88.
    PlantU32(kTable, Double(0));
    PlantU32(kTable + 4, Double(1));
    PlantU32(kTable + 8, Double(2));
    PlantU32(kTable + 0x40, Double(0));
    PlantU32(kTable + 0x44, Double(4));   // the owner's slot 1 is not called
    PlantU32(kTable + 0x48, Double(3));   // the owner's unregister
    PlantU32(kTable + 0x88, Double(4));   // the counted object's release (slot 2)
    for (uint32_t object : {kWorker, kFirst, kSecond, kTransport}) PlantU32(object, kTable);
    PlantU32(kOwner, kTable + 0x40);
    PlantU32(kCounted, kTable + 0x80);
  }
  std::string Name(uint32_t object) const {
    if (object == kWorker) return "worker";
    if (object == kFirst) return "first";
    if (object == kSecond) return "second";
    if (object == kTransport) return "transport";
    return "?";
  }
  // Plants the counted object at +36 for the plain station as well. The exact lists in the first
  // two tests contain no "release", so the plain teardown must leave that word's object alone.
  void PlantStation(uint8_t active) {
    PlantU32(kStation, 0);
    PlantU32(kStation + 4, kWorker);
    PlantU32(kStation + 8, kFirst);
    PlantU32(kStation + 12, kSecond);
    PlantU32(kStation + 16, kTransport);
    PlantU8(kStation + 20, active);
    PlantU32(kStation + 24, kOwner);
    PlantU32(kStation + 28, 3);
    PlantU16(kStation + 32, 0x1234);
    PlantU32(kStation + 36, kCounted);
  }
  // SetFrameworkName takes the address of a word that points to the text, so the text and the
  // holder are planted before the call.
  void SetGlobalName(const std::string& name) {
    PlantString(kNameText, name);
    PlantU32(kNameHolder, kNameText);
    cp::SetFrameworkName(kNameHolder);
  }
  std::vector<std::string> events_;
};

TEST_F(OnlineServiceStationTest, AnActiveStationIsTornDownInOrder) {
  PlantStation(1);
  cp::DestroyServiceStation(kStation);
  // The id is logged in decimal: 0x1234 is 4660. It must be unregistered before the worker is shut
  // down.
  EXPECT_EQ(events_, (std::vector<std::string>{"delete first 1", "deactivate", "unregister 4660",
                                               "shutdown", "delete worker 1", "delete transport 1",
                                               "delete second 1"}));
  for (uint32_t offset : {4u, 8u, 12u, 16u}) EXPECT_EQ(ReadU32(kStation + offset), 0u);
  EXPECT_EQ(ReadU8(kStation + 20), 0);
  EXPECT_NE(ReadU32(kStation), cp::ServiceStationTable());  // the base's class last
}

TEST_F(OnlineServiceStationTest, AnInactiveStationStillShutsItsWorkerDown) {
  PlantStation(0);
  // Null parts are skipped: neither gives a delete event below.
  PlantU32(kStation + 8, 0);
  PlantU32(kStation + 12, 0);
  // The station sits at a planted address, not in an allocated block, and gets flag 0 here, while
  // its own parts are deleted with flag 1.
  cp::DeleteServiceStation(kStation, 0);
  EXPECT_EQ(events_, (std::vector<std::string>{"shutdown", "delete worker 1",
                                               "delete transport 1"}));
}

TEST_F(OnlineServiceStationTest, TheCountedStationReleasesItsObjectFirst) {
  PlantStation(0);
  cp::DeleteCountedServiceStation(kStation, 0);
  // front() on an empty vector is undefined, so the test stops here if nothing was logged.
  ASSERT_FALSE(events_.empty());
  EXPECT_EQ(events_.front(), "release");
  EXPECT_EQ(ReadU32(kStation + 36), 0u);
}

TEST_F(OnlineServiceStationTest, TheNameSumGoesToTheSettingsEntrysFirstByte) {
  PlantStation(0);
  // The index must match the settings slot PlantStation writes at +28, or the byte checked below
  // would belong to another entry.
  const uint32_t entry = ser::GetPacketKindSettings(3);
  ASSERT_NE(entry, 0u);
  struct Case {
    std::string name;
    uint32_t number;
    uint8_t sum;
  };
  // Number 0 adds no digit, otherwise the first case would give 38 + 48 = 86. Other numbers add
  // the character code of each decimal digit: "ab" with 12 gives 97 + 98 + 49 + 50 = 294, again
  // 38.
  const Case cases[] = {
      {"abc", 0, 38},           // 97 + 98 + 99 = 294 = 38 mod 256
      {"", 0, 0},               // an empty name
      {"abc", 7, (294 + '7') % 256},  // "abc7"
      {"ab", 12, (97 + 98 + '1' + '2') % 256},
  };
  for (const Case& c : cases) {
    SetGlobalName(c.name);
    cp::SetGlobalNameNumber(c.number);
    // 0xEE is 238, which none of the expected sums equals, so a byte left unwritten fails even for
    // the empty name, whose sum is 0.
    PlantU8(entry, 0xEE);
    cp::ApplyStationName(kStation);
    EXPECT_EQ(ReadU8(entry), c.sum) << c.name << " " << c.number;
  }
  PlantU32(0x82700400, 0);
  // The last case left the name "ab" and the number 12. The name comes back without the number, so
  // the digits enter the sum but not the stored name.
  cp::GetFrameworkGlobalName(0x82700400);
  EXPECT_EQ(ReadString(ReadU32(0x82700400)), "ab");
  str::StringDestroy(0x82700400);
}

TEST_F(OnlineServiceStationTest, OnlyTheStoppedStateIsStopped) {
  PlantStation(0);
  // Single-bit states with 64 left out, as that is the one value tested as stopped below.
  for (uint32_t state : {1u, 2u, 4u, 8u, 16u, 32u, 128u, 256u}) {
    PlantU32(kTransport + 8 + 12, state);
    EXPECT_FALSE(cp::IsStationTransportStopped(kStation)) << state;
  }
  PlantU32(kTransport + 8 + 12, 64);
  EXPECT_TRUE(cp::IsStationTransportStopped(kStation));
  // Without a transport the answer is false, although the state word at the old address still
  // holds 64.
  PlantU32(kStation + 16, 0);
  EXPECT_FALSE(cp::IsStationTransportStopped(kStation));
}

}  // namespace service_station_test
