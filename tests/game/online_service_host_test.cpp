// The service host: construction and teardown order (the platform hooks, the connection manager
// and the probe service around the host's root reference), users sharing one host, the secondary
// transform and the cipher published for stream types 3 and 2 by the two settings and taken back
// when the host goes, and the copy of the host's addresses.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "game/online_manager_double.h"
#include "online/collections/container_trees.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/service_host/host_forwarding.h"
#include "online/connection_manager/service_host/platform_hooks.h"
#include "online/connection_manager/probe_service/probe_service.h"
#include "online/connection_manager/probe_service_methods.h"
#include "online/connection_manager/service_host/service_host.h"
#include "online/connection_manager/service_host_methods.h"
#include "online/connections/network_host/network_host.h"
#include "online/connections/stream_tables/stream_ports.h"
#include "online/connection_manager/streams/stream_demultiplexing.h"
#include "online/connection_manager/connection/transport_object_teardown.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/online_methods.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/serialisation/calls/service_hooks.h"
#include "online/serialisation/instances/singleton_tables.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;
namespace ser = tavo::online::serialisation;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

// Host fields: count +4, addresses (lock, list) +32, manager +44, listener +48, default listener
// +52, probe service +56, cipher +60, secondary transform +620, settings +624.
constexpr uint32_t kCount = 4, kAddressList = 36, kManagerField = 44, kListener = 48,
                   kDefaultListener = 52, kProbeField = 56, kCipher = 60, kTransform = 620,
                   kSettingsField = 624;
// The manager's stream port table (its network host part's registry).
constexpr uint32_t kRegistry = 1528;
constexpr uint32_t kResult = 0x82730500, kRequest = 0x82730600;
// Settings entry fields: the secondary transform +4, the cipher +8.
constexpr uint32_t kSettingsTransform = 4, kSettingsCipher = 8;

constexpr uint32_t kList = 0x82730000;   // an address list (8 bytes)
constexpr uint32_t kText = 0x82730100;
constexpr uint32_t kAddress = 0x82730200;  // an endpoint address record

class OnlineServiceHostTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    RegisterDouble(cm::kConstructConnectionManagerEntry, [this](uint32_t manager) {
      events_.push_back("manager built");
      for (uint32_t at = 0; at < manager_double::kSize; at += 4) PlantU32(manager + at, 0);
      PlantU32(manager, manager_double::kClass.Table());
      return manager;
    });
    // The manager's start fills a result: (result, manager).
    RegisterDouble<void(uint32_t, uint32_t)>(manager_double::kStart,
                                             [this](uint32_t result, uint32_t manager) {
      EXPECT_NE(result, 0u);
      started_manager_ = manager;
      events_.push_back("networking started");
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(manager_double::kDelete,
                                                 [this](uint32_t manager, uint32_t flags) {
      events_.push_back(tavo::online::remote_calls::GetLiveFrameworkRoot() != 0
                            ? "manager deleted, root live"
                            : "manager deleted, no root");
      if ((flags & 1) != 0) cr::FrameworkRelease(manager, cr::AllocationCategory::kObject);
      return manager;
    });
    RegisterDouble(cm::kStartAddressProbeServiceEntry,
                   [this](uint32_t) { events_.push_back("probe service started"); });
    RegisterDouble(cm::kStopAddressProbeServiceEntry,
                   [this](uint32_t) { events_.push_back("probe service stopped"); });
    RegisterDouble(cm::kDeleteAddressProbeServiceEntry, [this](uint32_t service, uint32_t flags) {
      events_.push_back("probe service deleted");
      return cm::DeleteAddressProbeService(service, flags);
    });
    RegisterDouble(cm::kHooksDefaultStartEntry, [this](uint32_t) {
      events_.push_back("hooks started");
      return 0u;
    });
    RegisterDouble(cm::kHooksDefaultStopEntry, [this](uint32_t) {
      events_.push_back(tavo::online::remote_calls::GetFrameworkRoot() == 0 ? "hooks stopped, no root"
                                                                            : "hooks stopped, root");
      return 0u;
    });
  }
  static uint32_t Settings(uint32_t type) { return ser::GetPacketKindSettings(type); }
  uint32_t NewUser(uint32_t id) {
    const uint32_t user = cr::FrameworkAllocate(20, cr::AllocationCategory::kObject);
    EXPECT_NE(user, 0u);
    return cm::ConstructServiceHostUser(user, id, 7);
  }
  static void DeleteUser(uint32_t user) { cm::DeleteServiceHostUser(user, 1); }
  std::vector<std::string> events_;
  uint32_t started_manager_ = 0;
};

TEST_F(OnlineServiceHostTest, TheHostIsBuiltAndTornDownInOrder) {
  const uint32_t user = NewUser(1);
  const uint32_t host = ser::GetSlot1Object();
  ASSERT_NE(host, 0u);
  EXPECT_EQ(ReadU32(host), cm::ServiceHostTable());
  EXPECT_EQ(ReadU32(host + kCount), 1u);
  EXPECT_NE(ReadU32(host + kManagerField), 0u);
  EXPECT_NE(ReadU32(host + kProbeField), 0u);
  EXPECT_EQ(ReadU32(host + kTransform), 0u);
  EXPECT_NE(tavo::online::remote_calls::GetLiveFrameworkRoot(), 0u);
  EXPECT_EQ(cm::PlatformHooks(), cm::DefaultPlatformHooks());
  EXPECT_EQ(cm::CurrentHostConnectionManager(), ReadU32(host + kManagerField));
  EXPECT_EQ(started_manager_, ReadU32(host + kManagerField));
  EXPECT_EQ(cm::CurrentHostProbeService(), ReadU32(host + kProbeField));
  EXPECT_EQ(ReadU32(user + 4), 1u);   // id
  EXPECT_EQ(ReadU32(user + 12), 7u);  // value
  const std::vector<std::string> built{"hooks started", "manager built", "networking started",
                                       "probe service started"};
  EXPECT_EQ(events_, built);

  events_.clear();
  DeleteUser(user);
  const std::vector<std::string> torn_down{"probe service stopped", "probe service deleted",
                                           "manager deleted, root live", "hooks stopped, no root"};
  EXPECT_EQ(events_, torn_down);
  EXPECT_EQ(ser::GetSlot1Object(), 0u);
  EXPECT_EQ(tavo::online::remote_calls::GetFrameworkRoot(), 0u);
  EXPECT_EQ(cm::CurrentHostConnectionManager(), 0u);
  EXPECT_EQ(cm::CurrentHostProbeService(), 0u);
}

TEST_F(OnlineServiceHostTest, TwoUsersShareOneHostThatGoesWithTheSecond) {
  const uint32_t first = NewUser(1);
  const uint32_t host = ser::GetSlot1Object();
  const uint32_t second = NewUser(2);
  EXPECT_EQ(ser::GetSlot1Object(), host);
  EXPECT_EQ(ReadU32(host + kCount), 2u);
  EXPECT_EQ(std::count(events_.begin(), events_.end(), "manager built"), 1);
  DeleteUser(first);
  EXPECT_EQ(ser::GetSlot1Object(), host);
  EXPECT_EQ(ReadU32(host + kCount), 1u);
  EXPECT_EQ(std::count(events_.begin(), events_.end(), "manager deleted, root live"), 0);
  DeleteUser(second);
  EXPECT_EQ(ser::GetSlot1Object(), 0u);
  EXPECT_EQ(std::count(events_.begin(), events_.end(), "manager deleted, root live"), 1);
}

TEST_F(OnlineServiceHostTest, TheSettingsPublishTheTransformAndCipherUntilTheHostGoes) {
  struct Case {
    uint32_t mode;
    bool cipher;
  };
  for (const Case c : {Case{1, true}, Case{0, false}, Case{2, true}, Case{1, false}}) {
    cm::SetSecondaryTransformModeSetting(c.mode);
    cm::SetRegisterHostCipherSetting(c.cipher);
    PlantU32(Settings(1) + kSettingsTransform, 0x1111);
    PlantU32(Settings(1) + kSettingsCipher, 0x2222);
    const uint32_t user = NewUser(1);
    const uint32_t host = ser::GetSlot1Object();
    const uint32_t transform = ReadU32(host + kTransform);
    EXPECT_EQ(transform != 0, c.mode == 1) << c.mode;
    for (const uint32_t type : {3u, 2u}) {
      EXPECT_EQ(ReadU32(Settings(type) + kSettingsTransform), transform) << type;
      EXPECT_EQ(ReadU32(Settings(type) + kSettingsCipher), c.cipher ? host + kCipher : 0u) << type;
    }
    // Other stream types keep theirs.
    EXPECT_EQ(ReadU32(Settings(1) + kSettingsTransform), 0x1111u);
    EXPECT_EQ(ReadU32(Settings(1) + kSettingsCipher), 0x2222u);
    DeleteUser(user);
    // The host's transform and cipher are gone: no stream type names them any more.
    for (const uint32_t type : {3u, 2u}) {
      EXPECT_EQ(ReadU32(Settings(type) + kSettingsTransform), 0u) << type;
      EXPECT_EQ(ReadU32(Settings(type) + kSettingsCipher), 0u) << type;
    }
    PlantU32(Settings(1) + kSettingsTransform, 0);
    PlantU32(Settings(1) + kSettingsCipher, 0);
  }
}

TEST_F(OnlineServiceHostTest, TheHostsAddressesAreCopiedButNeverOntoThemselves) {
  const uint32_t user = NewUser(1);
  const uint32_t host = ser::GetSlot1Object();
  const uint32_t own = host + kAddressList;
  PlantString(kText, "udp://address=10.0.0.5;port=80");
  cm::ConstructEndpointAddressFromText(kAddress, kText);
  ASSERT_TRUE(cm::AppendAddressCopy(own, kAddress));
  cm::CopyHostAddresses(host, own);
  EXPECT_EQ(cm::AddressListCount(own), 1u);
  ASSERT_TRUE(cm::ConstructAddressList(kList));
  cm::CopyHostAddresses(host, kList);
  EXPECT_EQ(cm::AddressListCount(kList), 1u);
  cm::DestroyAddressList(kList);
  cm::DestroyEndpointAddress(kAddress);
  DeleteUser(user);
}

TEST_F(OnlineServiceHostTest, AClientIsAUserWithEmptyRegistrationsUnderItsOwnClass) {
  constexpr uint32_t kClientTable = 0x82730400;
  const uint32_t client = cr::FrameworkAllocate(80, cr::AllocationCategory::kObject);
  ASSERT_NE(client, 0u);
  for (uint32_t at = 0; at < 80; at += 4) PlantU32(client + at, 0xA5A5A5A5);
  EXPECT_EQ(cm::ConstructServiceHostClient(client, kClientTable, 9, 11), client);
  const uint32_t host = ser::GetSlot1Object();
  ASSERT_NE(host, 0u);
  EXPECT_EQ(ReadU32(host + kCount), 1u);
  EXPECT_EQ(ReadU32(client), kClientTable);
  EXPECT_EQ(ReadU32(client + 4), 9u);    // id
  EXPECT_EQ(ReadU32(client + 8), 0u);    // second word
  EXPECT_EQ(ReadU32(client + 12), 11u);  // value
  EXPECT_EQ(ReadU8(client + 16), 0u);
  // Registrations: two empty trees (a head each, count 0) and an empty order vector.
  EXPECT_NE(ReadU32(client + 20), 0u);
  EXPECT_EQ(ReadU32(client + 24), 0u);
  EXPECT_NE(ReadU32(client + 28), 0u);
  EXPECT_EQ(ReadU32(client + 32), 0u);
  // The order vector, the 64-bit zero, the byte, three words, the instance (0 outside
  // multi-instance mode) and the 16-bit word.
  for (uint32_t at = 36; at < 56; at += 4) EXPECT_EQ(ReadU32(client + at), 0u) << at;
  EXPECT_EQ(ReadU8(client + 56), 0u);
  for (uint32_t at = 60; at < 76; at += 4) EXPECT_EQ(ReadU32(client + at), 0u) << at;
  EXPECT_EQ(ReadU16(client + 76), 0u);
  tavo::online::collections::ContainerTreeDestroy(client + 20);
  tavo::online::collections::ContainerTreeDestroy(client + 28);
  DeleteUser(client);
  EXPECT_EQ(ser::GetSlot1Object(), 0u);
}

// A transport stream is a user of its instance's host: one built while the host lives holds it
// (the stream +108 byte 1) until the stream goes, after the host's last other user; one built
// before any host exists holds none and gives none back.
TEST_F(OnlineServiceHostTest, AStreamHoldsItsInstancesHostForItsLife) {
  constexpr uint32_t kStreamSize = 112, kHeld = 108;
  const uint32_t stream = cr::FrameworkAllocate(kStreamSize, cr::AllocationCategory::kObject);
  ASSERT_NE(stream, 0u);
  const uint32_t user = NewUser(1);
  const uint32_t host = ser::GetSlot1Object();
  cm::ConstructTransportStream(stream, 0, 2, 1, 0);
  EXPECT_EQ(ReadU8(stream + kHeld), 1);
  EXPECT_EQ(ReadU32(host + kCount), 2u);
  DeleteUser(user);
  EXPECT_EQ(ser::GetSlot1Object(), host);
  EXPECT_EQ(ReadU32(host + kCount), 1u);
  EXPECT_EQ(std::count(events_.begin(), events_.end(), "manager deleted, root live"), 0);
  cm::DeleteTransportStream(stream, 0);
  EXPECT_EQ(ser::GetSlot1Object(), 0u);
  EXPECT_EQ(std::count(events_.begin(), events_.end(), "manager deleted, root live"), 1);

  cm::ConstructTransportStream(stream, 0, 2, 1, 0);
  EXPECT_EQ(ReadU8(stream + kHeld), 0);
  const uint32_t later = NewUser(2);
  const uint32_t second = ser::GetSlot1Object();
  cm::DeleteTransportStream(stream, 1);
  EXPECT_EQ(ser::GetSlot1Object(), second);
  EXPECT_EQ(ReadU32(second + kCount), 1u);
  DeleteUser(later);
  EXPECT_EQ(ser::GetSlot1Object(), 0u);
}

}  // namespace

namespace {

// The service host is the slot-1 service object of the lower layers: a port handler given no
// host takes the host's manager, a request without a network host is given the manager, the
// one handler of kind 3 is held by the listener pointer (the probe service's word untouched)
// and the member is the default listener.
TEST_F(OnlineServiceHostTest, TheLowerLayersReachTheHostsManagerThroughSlotOne) {
  const uint32_t user = NewUser(1);
  const uint32_t host = ser::GetSlot1Object();
  ASSERT_NE(host, 0u);
  const uint32_t manager = ReadU32(host + kManagerField);
  const uint32_t probe = ReadU32(host + kProbeField);
  ASSERT_NE(manager, 0u);

  const uint32_t handler = cr::FrameworkAllocate(16, cr::AllocationCategory::kObject);
  ASSERT_NE(handler, 0u);
  tavo::online::connections::ConstructPortHandler(handler, 5, 1, 0);
  EXPECT_EQ(ReadU32(handler + 8), manager);
  EXPECT_EQ(tavo::online::connections::FindStreamByPort(manager + kRegistry, 0x51), handler);
  tavo::online::connections::DestroyPortHandler(handler);
  EXPECT_EQ(tavo::online::connections::FindStreamByPort(manager + kRegistry, 0x51), 0u);
  cr::FrameworkRelease(handler, cr::AllocationCategory::kObject);

  PlantU32(kRequest + 12, 0);
  EXPECT_EQ(ser::ApplyDefaultNetworkHost(kResult, kRequest), kResult);
  EXPECT_EQ(ReadU32(kRequest + 12), manager);

  EXPECT_EQ(ReadU32(host + kListener), host + kDefaultListener);
  EXPECT_TRUE(ser::SetServiceHandler(0, 3, 0x82740000));
  EXPECT_EQ(ReadU32(host + kListener), 0x82740000u);
  EXPECT_EQ(ReadU32(host + kProbeField), probe);
  EXPECT_FALSE(ser::SetServiceHandler(0, 3, 0x82750000));
  EXPECT_TRUE(ser::ClearServiceHandler(0, 3));
  EXPECT_EQ(ReadU32(host + kListener), host + kDefaultListener);
  EXPECT_EQ(ser::GetServiceMember(), host + kDefaultListener);
  EXPECT_EQ(ReadU32(host + kSettingsField), 0u);  // no settings component built
  DeleteUser(user);
}

}  // namespace
