// The remote-call service object's hooks: the one handler of kind 3, the member's address, the
// release, the time-out and its lower bound, the default network host and the payload room per
// packet, with the service object planted in slot 1 and its network host's class of the test's
// own.
#include <climits>
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/online_methods.h"
#include "online/serialisation/serialisation_api.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace ser = tavo::online::serialisation;

// The service host's layout: registration +12, manager (the default network host) +44, listener
// +48, default listener +52 (the member), settings +624; 628 bytes.
constexpr uint32_t kService = 0x82600000;
constexpr uint32_t kServiceClass = 0x82601100;
constexpr uint32_t kSettings = 0x82601300;
constexpr uint32_t kHost = 0x82601400;
constexpr uint32_t kHostClass = 0x82601500;
constexpr uint32_t kMapping = 0x82601600;  // owner at +16, relay flag at +20
constexpr uint32_t kOwner = 0x82601700;    // the packet size in its third word
constexpr uint32_t kResult = 0x82601800;
constexpr uint32_t kRequest = 0x82601900;

const auto kRun = tavo::online::MethodRun(48, tavo::online::MethodGroup::kCollectionsAndValues);
const uint32_t kReleaseMethod = kRun.Address(40);
const uint32_t kMappingMethod = kRun.Address(41);

class OnlineInstancesServiceTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    PlantU32(kService, kServiceClass);
    PlantU32(kServiceClass + 8, kReleaseMethod);
    PlantU32(kService + 4, 1);
    PlantU32(kService + 12 + 12, kService);
    PlantU32(kService + 44, kHost);
    PlantU32(kService + 48, kService + 52);
    PlantU32(kService + 624, kSettings);
    PlantU32(kSettings + 4, 30000);
    PlantU32(kHost, kHostClass);
    PlantU32(kHostClass + 36, kMappingMethod);
    PlantU32(kMapping + 16, kOwner);
    PlantU32(kOwner + 8, 1264);
    RegisterDouble<void(uint32_t)>(kReleaseMethod, [this](uint32_t object) {
      EXPECT_EQ(object, kService);
      ++releases_;
    });
    RegisterDouble<uint32_t(uint32_t)>(kMappingMethod, [](uint32_t host) {
      EXPECT_EQ(host, kHost);
      return kMapping;
    });
  }
  void Register() {
    ASSERT_TRUE(ser::RegisterSlot(core::GlobalSlotTableAddress(), kService + 12, 1));
  }

  int releases_ = 0;
};

TEST_F(OnlineInstancesServiceTest, OnlyOneHandlerOfKindThreeIsInstalled) {
  Register();
  EXPECT_FALSE(ser::SetServiceHandler(0, 2, 0x82610000));
  EXPECT_EQ(ReadU32(kService + 48), kService + 52);  // the default listener: none installed
  EXPECT_FALSE(ser::ClearServiceHandler(0, 3));
  EXPECT_TRUE(ser::SetServiceHandler(0, 3, 0x82610000));
  EXPECT_FALSE(ser::SetServiceHandler(0, 3, 0x82620000));
  EXPECT_EQ(ReadU32(kService + 48), 0x82610000u);
  EXPECT_FALSE(ser::ClearServiceHandler(0, 2));
  EXPECT_TRUE(ser::ClearServiceHandler(0, 3));
  EXPECT_EQ(ReadU32(kService + 48), kService + 52);
  EXPECT_TRUE(ser::SetServiceHandler(0, 3, 0x82620000));
  EXPECT_EQ(ReadU32(kService + 48), 0x82620000u);
  EXPECT_EQ(ReadU32(kService + 56), 0u);  // the probe service's word untouched
}

TEST_F(OnlineInstancesServiceTest, AHandlerOfZeroIsNoHandler) {
  // A handler of 0 would leave the listener pointer 0, which reads as no handler installed:
  // it is refused, and a real handler is still accepted after it.
  Register();
  EXPECT_FALSE(ser::SetServiceHandler(0, 3, 0));
  EXPECT_EQ(ReadU32(kService + 48), kService + 52);
  EXPECT_FALSE(ser::ClearServiceHandler(0, 3));
  EXPECT_TRUE(ser::SetServiceHandler(0, 3, 0x82610000));
  EXPECT_EQ(ReadU32(kService + 48), 0x82610000u);
}

TEST_F(OnlineInstancesServiceTest, TheTimeOutHasALowerBoundOf5000) {
  Register();
  EXPECT_EQ(ser::GetServiceTimeout(), 30000u);
  const struct {
    int32_t given;
    uint32_t stored;
  } cases[] = {{4999, 5000}, {5000, 5000}, {120000, 120000}, {0, 5000}, {-1, 5000},
               {INT_MIN, 5000}};
  for (const auto& c : cases) {
    ser::SetServiceTimeout(c.given);
    EXPECT_EQ(ReadU32(kSettings + 4), c.stored) << c.given;
    EXPECT_EQ(ser::GetServiceTimeout(), c.stored) << c.given;
  }
}

TEST_F(OnlineInstancesServiceTest, TheMemberAndTheReleaseAreTheServiceObjects) {
  Register();
  EXPECT_EQ(ser::GetServiceMember(), kService + 52);
  ser::ReleaseServiceObject();
  EXPECT_EQ(releases_, 1);
  ser::ServiceUserDestroy(0x82610000);
  EXPECT_EQ(releases_, 2);
}

TEST_F(OnlineInstancesServiceTest, ARequestWithoutANetworkHostGetsTheDefaultOne) {
  Register();
  PlantU32(kRequest + 12, 0);
  EXPECT_EQ(ser::ApplyDefaultNetworkHost(kResult, kRequest), kResult);
  EXPECT_EQ(ReadU32(kResult), 0x00010001u);
  EXPECT_EQ(ReadU32(kResult + 8), 27u);
  EXPECT_EQ(ReadU32(kRequest + 12), kHost);
  PlantU32(kRequest + 12, 0x82630000);
  PlantU32(kResult, 0);
  ser::ApplyDefaultNetworkHost(kResult, kRequest);
  EXPECT_EQ(ReadU32(kResult), 0x00010001u);
  EXPECT_EQ(ReadU32(kRequest + 12), 0x82630000u);
}

TEST_F(OnlineInstancesServiceTest, ThePayloadRoomDropsByAHeaderPerRelayAndTwoPerWideHeader) {
  Register();
  const struct {
    uint8_t relay;
    uint32_t wide, room;
  } cases[] = {{0, 0, 1227}, {1, 0, 1198}, {0, 1, 1225}, {1, 1, 1194}};
  for (const auto& c : cases) {
    PlantU8(kMapping + 20, c.relay);
    ser::SetWideHeaderSwitch(c.wide);
    EXPECT_EQ(ser::GetMaxPayloadSize(), c.room) << int(c.relay) << c.wide;
  }
}

TEST_F(OnlineInstancesServiceTest, WithoutAServiceObjectNothingIsReadThroughIt) {
  EXPECT_FALSE(ser::SetServiceHandler(0, 3, 0x82610000));
  EXPECT_FALSE(ser::ClearServiceHandler(0, 3));
  EXPECT_EQ(ser::GetServiceMember(), 0u);
  EXPECT_EQ(ser::GetServiceTimeout(), 0u);
  EXPECT_EQ(ser::GetMaxPayloadSize(), 0u);
  ser::SetServiceTimeout(7000);
  ser::ReleaseServiceObject();
  EXPECT_EQ(releases_, 0);
  PlantU32(kRequest + 12, 0);
  ser::ApplyDefaultNetworkHost(kResult, kRequest);
  EXPECT_EQ(ReadU32(kResult), 0x00010001u);
  EXPECT_EQ(ReadU32(kRequest + 12), 0u);
}

}  // namespace
