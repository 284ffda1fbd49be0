// The connection manager's network-host slots and address-mapping member, and the mapping
// operations of objects that reach it through the calling thread's service host: registering an
// endpoint, testing an address, building an address of the fixed host.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/net/options.h>

#include "game/online_net_fixture.h"
#include "online/connection_manager/manager/connection_manager.h"
#include "online/connection_manager/connection_manager_methods.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/manager/host_address_mapping.h"
#include "online/connection_manager/probe_service_methods.h"
#include "online/connection_manager/service_host/service_host.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/core_runtime/sockets/address_scheme.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/framework/class.h"
#include "online/serialisation/links/address_mapping.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/shared_objects/classes/small_class_operations.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;
namespace ser = tavo::online::serialisation;
namespace net = vdk::net;

// The fixed host's address here: 127.0.0.66 (the loopback network reaches loopback alone; no
// other name resolves).
constexpr uint32_t kFixedHost = 0x7F000042;

// Host: the manager at +44. Manager: the class table at +0, the member word at +1716.
constexpr uint32_t kManagerField = 44, kMemberWord = 1716;
// Mapping client: own socket address at +4 (family, port +6, IPv4 +8), flag byte at +36.
constexpr uint32_t kOwnFamily = 4, kOwnPort = 6, kOwnIpv4 = 8, kFlag = 36;
// Endpoint (a connection's base): class +0, peer address record at +8.
constexpr uint32_t kPeer = 8;
// Endpoint address record: its socket block word at +0; the block's port +2 and IPv4 +4.
constexpr uint32_t kBlockPort = 2, kBlockIpv4 = 4;

constexpr uint32_t kClient = 0x82740000;
constexpr uint32_t kEndpoints = 0x82741000;  // 96 bytes each
constexpr uint32_t kEndpointStride = 96;
constexpr uint32_t kAddress = 0x82750000;
constexpr uint32_t kOut = 0x82750100;
constexpr uint32_t kText = 0x82750200;
constexpr uint32_t kWord = 0x82750300;
constexpr uint32_t kFound = 0x82750400;

// The endpoint's class: slot 13 (inactivity time-out) and slot 16 (set the flag) are doubles.
constexpr uint32_t kTimeoutDouble = cm::kManagerMethods.Address(62);
constexpr uint32_t kFlagDouble = cm::kManagerMethods.Address(63);
constexpr std::array<uint32_t, 17> kEndpointSlots{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                  kTimeoutDouble, 0, 0, kFlagDouble};
constinit const fn::FrameworkClass kEndpointClass{"EndpointDouble", kEndpointSlots};

// Resolves the fixed host's name alone.
class FixedResolver final : public net::HostResolver {
 public:
  std::optional<std::vector<uint32_t>> Resolve(const std::string& name) override {
    if (name != cr::kFixedHostName) return std::nullopt;
    return std::vector<uint32_t>{kFixedHost};
  }
};

std::string Dotted(uint32_t ipv4) {
  return std::to_string(ipv4 >> 24) + "." + std::to_string((ipv4 >> 16) & 0xFF) + "." +
         std::to_string((ipv4 >> 8) & 0xFF) + "." + std::to_string(ipv4 & 0xFF);
}

class OnlineHostAddressMappingTest : public OnlineNetTest {
 protected:
  void SetUp() override {
    OnlineNetTest::SetUp();
    net::SetHostResolver(std::make_shared<FixedResolver>());
    // The real manager, not started on the network; the probe service neither.
    RegisterDouble(cm::kStartNetworkingEntry, [](uint32_t, uint32_t) {});
    RegisterDouble(cm::kStartAddressProbeServiceEntry, [](uint32_t) {});
    RegisterDouble(cm::kStopAddressProbeServiceEntry, [](uint32_t) {});
    RegisterDouble<void(uint32_t, uint32_t)>(kTimeoutDouble, [this](uint32_t e, uint32_t ms) {
      calls_.push_back("timeout " + std::to_string(e) + " " + std::to_string(ms));
    });
    RegisterDouble<void(uint32_t)>(kFlagDouble, [this](uint32_t e) {
      calls_.push_back("flag " + std::to_string(e));
    });
    for (uint32_t at = 0; at < 40; at += 4) PlantU32(kClient + at, 0);
    PlantU16(kClient + kOwnFamily, 2);
  }
  void TearDown() override {
    for (uint32_t endpoint : endpoints_) cm::DestroyEndpointAddress(endpoint + kPeer);
    if (user_ != 0) cm::DeleteServiceHostUser(user_, 1);
    OnlineNetTest::TearDown();
  }
  // Builds the calling thread's service host (with its real manager); returns the manager.
  uint32_t StartHost() {
    user_ = cr::FrameworkAllocate(20, cr::AllocationCategory::kObject);
    EXPECT_NE(user_, 0u);
    cm::ConstructServiceHostUser(user_, 1, 7);
    const uint32_t host = ser::GetSlot1Object();
    EXPECT_NE(host, 0u);
    return host == 0 ? 0u : ReadU32(host + kManagerField);
  }
  uint32_t Member(uint32_t manager) {
    return vdk::guest::CallMethod<uint32_t(uint32_t)>(cm::kManagerAddressMappingSlot, manager);
  }
  void SetOwn(uint32_t ipv4, uint16_t port) {
    PlantU32(kClient + kOwnIpv4, ipv4);
    PlantU16(kClient + kOwnPort, port);
  }
  uint32_t Endpoint(uint32_t index, const std::string& text) {
    const uint32_t endpoint = kEndpoints + index * kEndpointStride;
    PlantU32(endpoint, kEndpointClass.Table());
    PlantU32(endpoint + 4, 0);
    PlantString(kText, text);
    cm::ConstructEndpointAddressFromText(endpoint + kPeer, kText);
    endpoints_.push_back(endpoint);
    return endpoint;
  }
  // An endpoint address record from text at `at` (destroyed by the caller).
  void AddressFrom(uint32_t at, const std::string& text) {
    PlantString(kText, text);
    cm::ConstructEndpointAddressFromText(at, kText);
  }
  std::string HostTextOf(uint32_t address) {
    cm::GetAddressHostText(kWord, address);
    std::string text = ReadString(ReadU32(kWord));
    tavo::online::strings::FreeStringBuffer(ReadU32(kWord));
    return text;
  }
  uint32_t IsMapped(const std::string& text) {
    AddressFrom(kAddress, text);
    const uint32_t mapped = cm::kIsMappedAddressEntry(kClient, kAddress);
    cm::DestroyEndpointAddress(kAddress);
    return mapped;
  }

  uint32_t user_ = 0;
  std::vector<uint32_t> endpoints_;
  std::vector<std::string> calls_;
};

TEST_F(OnlineHostAddressMappingTest, TheManagersSlotsSevenToNineAreItsHostOperations) {
  const uint32_t manager = StartHost();
  ASSERT_NE(manager, 0u);
  const uint32_t table = ReadU32(manager);
  EXPECT_EQ(ReadU32(table + 4 * 7), cm::kSendTransportPacketEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 4 * 8), cm::kManagerDeliverEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 4 * 9), cm::kManagerAddressMappingEntry.kAddress);
  const uint32_t member = Member(manager);
  EXPECT_NE(member, 0u);
  EXPECT_EQ(member, ReadU32(manager + kMemberWord));
  EXPECT_EQ(cm::CurrentHostAddressMapping(), member);
  // Slot 8 with a socket key the manager has no socket for takes nothing.
  PlantAddress(kFound, 0x0A000001, 80);
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
                cm::kManagerDeliverSlot, manager, 0x4242, 0, kFound)),
            0u);
}

TEST_F(OnlineHostAddressMappingTest, SlotSevenStampsAndQueuesAPacketForTheUpdatePass) {
  // Packet: source byte +16, destination byte +17, socket key +188, queued byte +190. Manager:
  // the pending list's count at +1996.
  const uint32_t manager = StartHost();
  ASSERT_NE(manager, 0u);
  const uint32_t packet = cr::FrameworkAllocate(240, cr::AllocationCategory::kObject);
  ASSERT_NE(packet, 0u);
  cr::NetPacketInit(packet, 0, 2, 0, 0);
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                             uint32_t, uint32_t)>(
                cm::kManagerSendPacketSlot, manager, 0x1234, 2, 3, 5, packet, 1)),
            1u);
  EXPECT_EQ(ReadU8(packet + 16), 0x23u);
  EXPECT_EQ(ReadU8(packet + 17), 0x25u);
  EXPECT_EQ(ReadU16(packet + 188), 0x1234u);
  EXPECT_NE(ReadU8(packet + 190), 0u);
  EXPECT_EQ(ReadU32(manager + 1996), 1u);
  // The queue holds its own reference: the manager's shutdown releases it with the host.
  fn::RefCountedReleaseCall(packet);
}

TEST_F(OnlineHostAddressMappingTest, AnObjectWithoutAnIpv4AddressOfItsOwnMapsNothing) {
  StartHost();
  SetOwn(0, 9000);
  const uint32_t endpoint = Endpoint(0, "udp://address=10.0.0.5;port=80");
  cm::kRegisterEndpointMappingEntry(kClient, endpoint);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(IsMapped("udp://address=10.0.0.5;port=80"), 0u);
}

TEST_F(OnlineHostAddressMappingTest, ARegisteredEndpointIsMappedToTheObjectsAddress) {
  StartHost();
  SetOwn(0xC0A80001, 9000);
  const uint32_t endpoint = Endpoint(0, "udp://address=10.0.0.5;port=80");
  cm::kRegisterEndpointMappingEntry(kClient, endpoint);
  const std::vector<std::string> expected{"timeout " + std::to_string(endpoint) + " 4294967295",
                                          "flag " + std::to_string(endpoint)};
  EXPECT_EQ(calls_, expected);
  EXPECT_EQ(IsMapped("udp://address=10.0.0.5;port=80"), 1u);
  // Another port of the same host is another key.
  EXPECT_EQ(IsMapped("udp://address=10.0.0.5;port=81"), 0u);
  // A second registration of the same endpoint replaces its entry's mapped address.
  SetOwn(0xC0A80002, 9001);
  cm::kRegisterEndpointMappingEntry(kClient, endpoint);
  EXPECT_EQ(IsMapped("udp://address=10.0.0.5;port=80"), 1u);
  // The member's address map (at +24) gives the object's second address for the endpoint's.
  PlantAddress(kWord, 0x0A000005, 80);
  PlantAddress(kFound, 0, 0);
  ASSERT_TRUE(tavo::online::shared_objects::AddressPairTableGet(
      cm::CurrentHostAddressMapping() + 24, kWord, kFound));
  EXPECT_EQ(ReadU32(kFound + kBlockIpv4), 0xC0A80002u);
  EXPECT_EQ(ReadU16(kFound + kBlockPort), 9001u);
}

TEST_F(OnlineHostAddressMappingTest, AnAddressNotInTheMapAnswersTheObjectsFlag) {
  StartHost();
  for (const uint8_t flag : {0, 1}) {
    PlantU8(kClient + kFlag, flag);
    EXPECT_EQ(IsMapped("udp://address=10.9.9.9;port=1"), flag);
  }
  // Without a host the flag answers too.
  cm::DeleteServiceHostUser(user_, 1);
  user_ = 0;
  ASSERT_EQ(ser::GetSlot1Object(), 0u);
  PlantU8(kClient + kFlag, 1);
  EXPECT_EQ(IsMapped("udp://address=10.9.9.9;port=1"), 1u);
}

TEST_F(OnlineHostAddressMappingTest, TheFixedHostsAddressHasTheGivenPortWhateverTheAddressHeld) {
  const uint32_t manager = StartHost();
  const uint32_t member = Member(manager);
  struct Case {
    const char* given;
    const char* out;
    uint16_t port;
  };
  const Case cases[] = {
      {"udp://address=10.1.2.3;port=80", "udp://address=192.168.0.9;port=5000", 7},
      {"udp://port=4", "udp://", 65535},
      {"udp://address=127.0.0.1;port=1", "udp://address=10.0.0.1", 1}};
  for (const Case& c : cases) {
    AddressFrom(kAddress, c.given);
    AddressFrom(kOut, c.out);
    cm::kBuildFixedHostAddressEntry(kClient, c.port, kAddress, kOut);
    EXPECT_EQ(HostTextOf(kOut), Dotted(kFixedHost)) << c.given;
    EXPECT_EQ(cm::GetAddressPort(kOut), c.port) << c.given;
    EXPECT_EQ(cm::GetAddressText(kOut) != 0 &&
                  ReadString(cm::GetAddressText(kOut)).find("port=" + std::to_string(c.port)) !=
                      std::string::npos,
              true)
        << c.given;
    // The given address went with the call; the port names its copy in the link-layer maps.
    ASSERT_TRUE(ser::LookupAddressByPort(member, c.port, kFound)) << c.given;
    EXPECT_EQ(ReadU16(kFound + kBlockPort), c.port);
    cm::DestroyEndpointAddress(kOut);
  }
  // The first case's address, with its port replaced, maps back to that port.
  PlantAddress(kFound, 0x0A010203, 7);
  PlantU16(kWord, 0);
  ASSERT_TRUE(ser::LookupPortByAddress(member, kFound, kWord));
  EXPECT_EQ(ReadU16(kWord), 7u);
}

TEST_F(OnlineHostAddressMappingTest, APortInNoEntryIsNotFoundAndWithoutAHostOnlyOutIsBuilt) {
  const uint32_t member = Member(StartHost());
  AddressFrom(kAddress, "udp://address=10.1.2.3;port=80");
  AddressFrom(kOut, "udp://");
  cm::kBuildFixedHostAddressEntry(kClient, 7, kAddress, kOut);
  cm::DestroyEndpointAddress(kOut);
  EXPECT_TRUE(ser::LookupAddressByPort(member, 7, kFound));
  for (const uint16_t port : {0, 6, 8, 65535})
    EXPECT_FALSE(ser::LookupAddressByPort(member, port, kFound)) << port;

  cm::DeleteServiceHostUser(user_, 1);
  user_ = 0;
  AddressFrom(kAddress, "udp://address=10.1.2.3;port=80");
  AddressFrom(kOut, "udp://");
  cm::kBuildFixedHostAddressEntry(kClient, 12, kAddress, kOut);
  EXPECT_EQ(HostTextOf(kOut), Dotted(kFixedHost));
  EXPECT_EQ(cm::GetAddressPort(kOut), 12u);
  cm::DestroyEndpointAddress(kOut);
}

TEST_F(OnlineHostAddressMappingTest, ManyEndpointsAreEachMappedAndOthersAreNot) {
  StartHost();
  SetOwn(0xC0A80001, 9000);
  constexpr uint32_t kCount = 300;
  for (uint32_t i = 0; i < kCount; ++i) {
    const uint32_t endpoint = Endpoint(i, "udp://address=10.0." + std::to_string(i / 200) + "." +
                                              std::to_string(i % 200 + 1) + ";port=" +
                                              std::to_string(1000 + i));
    cm::kRegisterEndpointMappingEntry(kClient, endpoint);
  }
  EXPECT_EQ(calls_.size(), 2 * kCount);
  for (uint32_t i = 0; i < kCount; ++i) {
    const std::string host =
        "10.0." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1);
    EXPECT_EQ(IsMapped("udp://address=" + host + ";port=" + std::to_string(1000 + i)), 1u) << i;
    EXPECT_EQ(IsMapped("udp://address=" + host + ";port=" + std::to_string(2000 + i)), 0u) << i;
  }
}

TEST_F(OnlineHostAddressMappingTest, AnEndpointWhoseAddressDoesNotParseIsNotMapped) {
  StartHost();
  SetOwn(0xC0A80001, 9000);
  const uint32_t endpoint = Endpoint(0, "udp://address=not-an-address;port=80");
  cm::kRegisterEndpointMappingEntry(kClient, endpoint);
  // The endpoint's own operations still ran; its address entered no map, so another address that
  // does not parse is not taken for a mapped one.
  EXPECT_EQ(calls_.size(), 2u);
  EXPECT_EQ(IsMapped("udp://address=not-an-address;port=80"), 0u);
  EXPECT_EQ(IsMapped("garbage"), 0u);
  EXPECT_EQ(IsMapped("udp://address=0.0.0.0;port=0"), 0u);
  // With 0.0.0.0:0 mapped (a valid address), an address that does not parse is still not mapped.
  const uint32_t zero = Endpoint(1, "udp://address=0.0.0.0;port=0");
  cm::kRegisterEndpointMappingEntry(kClient, zero);
  EXPECT_EQ(IsMapped("udp://address=0.0.0.0;port=0"), 1u);
  EXPECT_EQ(IsMapped("udp://address=not-an-address;port=80"), 0u);
  EXPECT_EQ(IsMapped("garbage"), 0u);
}

// A given address that does not parse leaves the port's entry as it was (the relay's way to the
// peer registered before), and out is still the fixed host's address with the port.
TEST_F(OnlineHostAddressMappingTest, AGivenAddressThatDoesNotParseLeavesThePortsEntry) {
  const uint32_t member = Member(StartHost());
  AddressFrom(kAddress, "udp://address=10.1.2.3;port=80");
  AddressFrom(kOut, "udp://");
  cm::kBuildFixedHostAddressEntry(kClient, 7, kAddress, kOut);
  cm::DestroyEndpointAddress(kOut);
  for (const char* given : {"udp://address=not-an-address;port=80", "garbage"}) {
    AddressFrom(kAddress, given);
    AddressFrom(kOut, "udp://");
    cm::kBuildFixedHostAddressEntry(kClient, 7, kAddress, kOut);
    EXPECT_EQ(HostTextOf(kOut), Dotted(kFixedHost)) << given;
    EXPECT_EQ(cm::GetAddressPort(kOut), 7u) << given;
    cm::DestroyEndpointAddress(kOut);
    PlantU32(kFound + kBlockIpv4, 0);
    ASSERT_TRUE(ser::LookupAddressByPort(member, 7, kFound)) << given;
    EXPECT_EQ(ReadU32(kFound + kBlockIpv4), 0x0A010203u) << given;
    PlantAddress(kWord, 0, 7);
    EXPECT_FALSE(ser::LookupPortByAddress(member, kWord, kFound + 0x40)) << given;
  }
}

TEST_F(OnlineHostAddressMappingTest, ACoreWithoutAPoolStartsNoWorker) {
  constexpr uint32_t kCore = 0x82760000;
  for (uint32_t at = 0; at < 376; at += 4) PlantU32(kCore + at, 0);
  EXPECT_FALSE(cm::StartSingleWorker(kCore));
}

}  // namespace
