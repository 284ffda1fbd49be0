// Streams bound to their manager's port table, the table emptied, port registrations (the probe
// sender among them) dispatched to and ticked like streams, the probe clock offset, the addressed
// endpoint's teardown and the network address record stored as a hexadecimal parameter.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/connection/addressed_endpoints.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/streams/stream_port_bindings.h"
#include "online/connections/network_host/network_host.h"
#include "online/connections/stream_tables/stream_ports.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/online_methods.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace cn = tavo::online::connections;
namespace fn = tavo::online::foundation;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

constexpr uint32_t kManager = 0x82600000;  // a network host part (1,560 bytes)
constexpr uint32_t kRegistry = kManager + 1528;
constexpr uint32_t kStreams = 0x82602000;  // 52-byte streams, 0x40 apart
constexpr uint32_t kOut = 0x82603000;
constexpr uint32_t kSender = 0x82603100;
constexpr uint32_t kEndpoint = 0x82604000;  // a connection's base part
constexpr uint32_t kOwner = 0x82605000;
constexpr uint32_t kRecord = 0x82605100;  // 36 bytes
constexpr uint32_t kResult = 0x82605200;
constexpr uint32_t kTexts = 0x82606000;
constexpr uint32_t kAddress = 0x82607000;

// Stream fields: type +4, manager +8, port byte +12. Table words {first, last, end}.
constexpr uint32_t kStreamType = 4, kStreamManager = 8, kStreamPort = 12;
// Endpoint fields: owner +4, address +8, registrations +92 and +96.
constexpr uint32_t kEndpointOwner = 4, kEndpointAddress = 8, kFirstRegistration = 92,
                   kSecondRegistration = 96;

constexpr vdk::own::Block kDoubles = MethodRun(50, MethodGroup::kPacketsAndMeters);
constexpr uint32_t kReleaseSecond = kDoubles.Address(62);
constexpr uint32_t kReleaseFirst = kDoubles.Address(63);
// A stream's release slots: 6 the first registration, 7 the second.
constexpr std::array<uint32_t, 8> kOwnerSlots{0, 0, 0, 0, 0, 0, kReleaseFirst, kReleaseSecond};
constinit const fn::FrameworkClass kOwnerClass{"EndpointOwnerDouble", kOwnerSlots};

uint32_t Stream(uint32_t i) {
  return kStreams + 0x40 * i;
}

class OnlineStreamPortBindingsTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    cn::ConstructNetworkHost(kManager);
  }
  void TearDown() override {
    cn::DestroyNetworkHost(kManager);
    OnlineTest::TearDown();
  }
  void PlantStream(uint32_t stream, uint32_t type, uint8_t port) {
    PlantU32(stream, 0);
    PlantU32(stream + kStreamType, type);
    PlantU32(stream + kStreamManager, kManager);
    PlantU8(stream + kStreamPort, port);
  }
};

TEST_F(OnlineStreamPortBindingsTest, ABindStoresThePortInTheStreamAndOutOnlyWhenItSucceeds) {
  PlantStream(Stream(0), 2, 0);
  PlantU8(kOut, 0xEE);
  ASSERT_TRUE(cm::BindStreamPort(Stream(0), 0, kOut));
  EXPECT_EQ(ReadU8(Stream(0) + kStreamPort), 15);
  EXPECT_EQ(ReadU8(kOut), 15);
  EXPECT_EQ(cn::FindStreamByPort(kRegistry, 0x2F), Stream(0));
  // The next free port is 14; no out-port asked.
  PlantStream(Stream(1), 2, 0);
  ASSERT_TRUE(cm::BindStreamPort(Stream(1), 0, 0));
  EXPECT_EQ(ReadU8(Stream(1) + kStreamPort), 14);
  // Port 15 of type 2 is taken: out and the stream's port stay as they were.
  PlantStream(Stream(2), 2, 3);
  PlantU8(kOut, 0xEE);
  EXPECT_FALSE(cm::BindStreamPort(Stream(2), 15, kOut));
  EXPECT_EQ(ReadU8(kOut), 0xEE);
  EXPECT_EQ(ReadU8(Stream(2) + kStreamPort), 3);
  // Another type may take the same number.
  PlantStream(Stream(3), 3, 0);
  ASSERT_TRUE(cm::ManagerRegisterStreamPort(kManager, Stream(3), 15, kOut));
  EXPECT_EQ(ReadU8(kOut), 15);
  EXPECT_EQ(cn::FindStreamByPort(kRegistry, 0x3F), Stream(3));
  EXPECT_EQ(cn::CountStreamPorts(kRegistry), 3u);
}

TEST_F(OnlineStreamPortBindingsTest, ClearingTheTableReleasesItsStorageAndLeavesTheStreams) {
  // Empty: only the storage goes and the three words become 0.
  EXPECT_NE(ReadU32(kRegistry), 0u);
  cn::ClearStreamPortTable(kRegistry);
  EXPECT_EQ(ReadU32(kRegistry), 0u);
  EXPECT_EQ(ReadU32(kRegistry + 4), 0u);
  EXPECT_EQ(ReadU32(kRegistry + 8), 0u);
  // With entries: every entry goes, the streams keep their fields.
  for (uint32_t i = 0; i < 3; ++i) {
    PlantStream(Stream(i), 1 + i, 0);
    ASSERT_TRUE(cm::BindStreamPort(Stream(i), 0, 0));
  }
  EXPECT_EQ(cn::CountStreamPorts(kRegistry), 3u);
  cn::ClearStreamPortTable(kRegistry);
  EXPECT_EQ(ReadU32(kRegistry), 0u);
  EXPECT_EQ(ReadU32(kRegistry + 4), 0u);
  EXPECT_EQ(ReadU32(kRegistry + 8), 0u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ReadU32(Stream(i) + kStreamType), 1 + i);
    EXPECT_EQ(ReadU8(Stream(i) + kStreamPort), 15);
  }
}

TEST_F(OnlineStreamPortBindingsTest, TheProbeSenderIsAPortRegistrationOfTypeFiveOnPortOne) {
  constexpr uint32_t kService = 0x82608000;
  PlantU32(kSender + 16, 0xDEADBEEF);
  EXPECT_EQ(cm::ConstructProbeSender(kSender, kService, kManager), kSender);
  EXPECT_NE(ReadU32(kSender), 0u);
  EXPECT_EQ(ReadU32(kSender + 4), 5u);
  EXPECT_EQ(ReadU32(kSender + 8), kManager);
  EXPECT_EQ(ReadU8(kSender + 12), 1);
  EXPECT_EQ(ReadU32(kSender + 16), 0u);
  EXPECT_EQ(ReadU32(kSender + 20), kService);
  EXPECT_EQ(cn::FindStreamByPort(kRegistry, 0x51), kSender);
  // Its destruction takes the key (5 << 4 | 1) out of the table.
  cn::DestroyPortHandler(kSender);
  EXPECT_EQ(cn::FindStreamByPort(kRegistry, 0x51), 0u);
}

TEST_F(OnlineStreamPortBindingsTest, APortRegistrationInTheTableIsTickedAndOfferedPacketsSafely) {
  // A registration sits in the table like a stream: the tick pass calls its slot 2 and the
  // dispatch its slot 1, which takes no packet.
  cn::ConstructPortHandler(kSender, 5, 1, kManager);
  cn::ConstructPortHandler(kSender + 0x20, 3, 1, kManager);
  cn::TickStreams(kRegistry);
  const uint32_t table = ReadU32(kSender);
  const uint32_t receive = ReadU32(table + 4);
  ASSERT_NE(receive, 0u);
  EXPECT_EQ((vdk::guest::Call<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(receive, kSender, 1,
                                                                                2, 0x82609000)),
            0u);
  EXPECT_EQ(cn::FindStreamByPort(kRegistry, 0x51), kSender);
  EXPECT_EQ(cn::FindStreamByPort(kRegistry, 0x31), kSender + 0x20);
  cn::DestroyPortHandler(kSender);
  cn::DestroyPortHandler(kSender + 0x20);
}

TEST_F(OnlineStreamPortBindingsTest, TheProbeClockOffsetIsASettingResetWithTheFramework) {
  EXPECT_EQ(cm::ProbeClockOffset(), 0);
  cm::SetProbeClockOffset(-500);
  EXPECT_EQ(cm::ProbeClockOffset(), -500);
  fn::ResetFrameworkState();
  EXPECT_EQ(cm::ProbeClockOffset(), 0);
}

TEST_F(OnlineStreamPortBindingsTest, AnEndpointGivesItsRegistrationsBackToItsOwnerOnly) {
  struct Case {
    bool owner;
    uint32_t first;
    uint32_t second;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {false, 0x11, 0x22, {}},
      {true, 0x11, 0x22, {"first 11", "second 22"}},
      {true, 0, 0x22, {"second 22"}},
      {true, 0x11, 0, {"first 11"}},
      {true, 0, 0, {}},
  };
  PlantU32(kOwner, kOwnerClass.Table());
  for (const Case& item : cases) {
    std::vector<std::string> calls;
    const auto record = [&](const char* name) {
      return [&calls, name](uint32_t owner, uint32_t registration, uint32_t endpoint) {
        EXPECT_EQ(owner, kOwner);
        EXPECT_EQ(endpoint, kEndpoint);
        char line[32];
        std::snprintf(line, sizeof(line), "%s %X", name, registration);
        calls.push_back(line);
      };
    };
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(kReleaseFirst, record("first"));
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(kReleaseSecond, record("second"));
    cm::ConstructEndpointAddress(kEndpoint + kEndpointAddress);
    PlantU32(kEndpointOwner + kEndpoint, item.owner ? kOwner : 0);
    PlantU32(kEndpoint + kFirstRegistration, item.first);
    PlantU32(kEndpoint + kSecondRegistration, item.second);
    cm::DestroyAddressedEndpoint(kEndpoint);
    EXPECT_EQ(calls, item.calls);
    EXPECT_EQ(ReadU32(kEndpoint), cm::AddressedEndpointTable());
    EXPECT_EQ(ReadU32(kEndpoint + kFirstRegistration), 0u);
    EXPECT_EQ(ReadU32(kEndpoint + kSecondRegistration), 0u);
  }
}

TEST_F(OnlineStreamPortBindingsTest, TheNetworkAddressRecordIsStoredAsUpperCaseHexadecimal) {
  for (uint32_t i = 0; i < 36; ++i)
    PlantU8(kRecord + i, static_cast<uint8_t>(i));
  cm::ConstructEndpointAddress(kAddress);
  PlantU32(kResult, 0);
  cm::SetAddressNetworkRecord(kResult, kAddress, kRecord);
  EXPECT_EQ(ReadU32(kResult), 0x00010001u);
  std::string expected;
  for (uint32_t i = 0; i < 36; ++i) {
    char pair[3];
    std::snprintf(pair, sizeof(pair), "%02X", i);
    expected += pair;
  }
  ASSERT_EQ(expected.size(), 72u);
  EXPECT_NE(expected.find("0A"), std::string::npos);
  // The key word names its characters; the value comes back as a framework string.
  PlantString(kTexts, "secureaddress");
  constexpr uint32_t kKey = kTexts + 0x40, kValue = kTexts + 0x80;
  PlantU32(kKey, kTexts);
  ASSERT_TRUE(cm::GetAddressTextParameter(kAddress, kKey, kValue, 0));
  EXPECT_EQ(ReadString(ReadU32(kValue)), expected);
  tavo::online::strings::FreeStringBuffer(ReadU32(kValue));
  cm::DestroyEndpointAddress(kAddress);
}

}  // namespace
