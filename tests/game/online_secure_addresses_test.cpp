// Secure-address resolution as a call (a port parameter, no secure address, a translated and a
// refused secure address), the secure-address test and the start of a QoS lookup over endpoint
// records, answered from the network layer's QoS table.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vdkruntime/net/exports.h>
#include <vdkruntime/net/options.h>

#include "game/online_call_fields.h"
#include "game/online_calls_fixture.h"
#include "game/online_driven_clock.h"
#include "game/online_planted_texts.h"
#include "online/collections/container_lists.h"
#include "online/connection_manager/address_lists/address_groups.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/secure_addresses/qos_lookup_job.h"
#include "online/connection_manager/secure_addresses/secure_addresses.h"
#include "online/connections/calls/call_context.h"
#include "support/loopback_network.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace con = tavo::online::connections;

constexpr uint32_t kTexts = 0x82780000;
constexpr uint32_t kResolver = 0x82781000;
constexpr uint32_t kAddress = 0x82781100;  // 76-byte endpoint address
constexpr uint32_t kScratch = 0x82781200;  // an endpoint record being filled (100 bytes)
constexpr uint32_t kRecords = 0x82781300;  // a list of endpoint records {head, count}
constexpr uint32_t kRemote = 0x0A090909;   // an address the policy does not reach
constexpr uint32_t kPeerA = 0x0A000001;    // reached and answered
constexpr uint32_t kPeerB = 0x0A000002;    // reached, not in the QoS table

// The job's fields.
constexpr uint32_t kJobEndpoints = 92;
constexpr uint32_t kJobSecure = 112;
constexpr uint32_t kJobKeyIds = 1264;
constexpr uint32_t kJobKeys = 1520;
constexpr uint32_t kJobSecurePointers = 2032;
constexpr uint32_t kJobKeyIdPointers = 2160;
constexpr uint32_t kJobKeyPointers = 2288;
constexpr uint32_t kJobResult = 2416;
constexpr uint32_t kJobSize = 2424;

// A secure address of the network layer's form: the IPv4 address in its first four bytes.
std::string SecureHex(uint32_t ip) {
  static const char* digits = "0123456789ABCDEF";
  std::string text;
  for (int shift = 28; shift >= 0; shift -= 4) text += digits[(ip >> shift) & 0xF];
  for (int i = 4; i < 36; ++i) text += "A5";
  return text;
}

class OnlineSecureAddressesTest : public OnlineCallsTest, protected CallFields {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    StartLoopbackNetwork();
    vdk::net::NetworkOptions options;
    options.reach.loopback = true;
    options.reach.addresses = {kPeerA, kPeerB};
    options.qos_answers = {{kPeerA, 42}};
    vdk::net::SetNetworkOptions(options);
    // The resolver's fixed block: AF_INET, port 1111, 192.168.7.9.
    PlantU32(kResolver, 0);
    PlantU16(kResolver + 4, 2);
    PlantU16(kResolver + 6, 1111);
    PlantU32(kResolver + 8, 0xC0A80709);
  }
  void TearDown() override {
    StopLoopbackNetwork();
    OnlineCallsTest::TearDown();
  }

  uint32_t BlockIp(uint32_t address) { return ReadU32(cm::GetAddressSocketBlock(address) + 4); }
  uint16_t BlockPort(uint32_t address) { return ReadU16(cm::GetAddressSocketBlock(address) + 2); }

  // Appends an endpoint record holding the address of `text` to the record list.
  void AppendRecord(const std::string& text) {
    cm::ConstructEmptyEndpointRecord(kScratch);
    cm::ConstructEndpointAddressFromText(kAddress, Text(text));
    ASSERT_TRUE(cm::AppendAddressCopy(kScratch + 4, kAddress));
    cm::DestroyEndpointAddress(kAddress);
    ASSERT_NE(tavo::online::collections::ContainerListInsert(kRecords, ReadU32(kRecords), kScratch,
                                                              100),
              0u);
  }

  PlantedTexts Text{kTexts};
};

TEST_F(OnlineSecureAddressesTest, AResolveCallEndsBeforeItReturns) {
  struct Case {
    std::string text;
    uint32_t state;
    uint32_t code;
    uint32_t ip;
    uint16_t port;
  };
  const std::string secure_local = ";secureaddress=" + SecureHex(0x7F000001);
  for (const Case& c : {
           // A port parameter wins over the secure address: the resolver's host, that port.
           Case{"udp://address=10.0.0.5;port=80;mappedport=5000" + secure_local, kSucceeded,
                0x00010001, 0xC0A80709, 5000},
           // No secure address: the host is kept.
           Case{"udp://address=10.0.0.5;port=80", kSucceeded, 0x00010001, 0x0A000005, 80},
           // A malformed secure address is none.
           Case{"udp://address=10.0.0.5;port=80;secureaddress=7F0000", kSucceeded, 0x00010001,
                0x0A000005, 80},
           // Translated: the host becomes the secure address's IPv4 address.
           Case{"udp://address=10.0.0.5;port=80" + secure_local, kSucceeded, 0x00010001,
                0x7F000001, 80},
           // Refused by the network layer (not reached): Failed, the host kept.
           Case{"udp://address=10.0.0.5;port=80;secureaddress=" + SecureHex(kRemote), kFailed,
                0x80010001, 0x0A000005, 80},
       }) {
    SCOPED_TRACE(c.text);
    cm::ConstructEndpointAddressFromText(kAddress, Text(c.text));
    const uint32_t call = NewContext();
    EXPECT_EQ(cm::ResolveSecureAddressCall(kResolver, call, kAddress), c.code);
    EXPECT_EQ(ReadU32(call + kState), c.state);
    EXPECT_EQ(ReadU32(call + kResultCode), c.code);
    EXPECT_EQ(ReadU32(call + kResultLine), 27u);
    EXPECT_EQ(BlockIp(kAddress), c.ip);
    EXPECT_EQ(BlockPort(kAddress), c.port);
    cm::DestroyEndpointAddress(kAddress);
    con::DestroyCallContext(call);
    tavo::online::core_runtime::FrameworkDelete(call);
  }
}

TEST_F(OnlineSecureAddressesTest, APortParameterOfZeroOrNoneLeavesTheResolverPortAtZero) {
  // The resolver record's block takes the parameter's low 16 bits; none gives port 0.
  cm::ConstructEndpointAddressFromText(kAddress, Text("udp://address=10.0.0.5;port=80"));
  EXPECT_TRUE(cm::ApplyPortParameter(kResolver, kAddress));
  EXPECT_EQ(ReadU16(kResolver + 6), 0u);
  EXPECT_EQ(BlockIp(kAddress), 0xC0A80709u);
  EXPECT_EQ(BlockPort(kAddress), 0u);
  cm::DestroyEndpointAddress(kAddress);
  cm::ConstructEndpointAddressFromText(kAddress, Text("udp://address=10.0.0.5;mappedport=70000"));
  EXPECT_TRUE(cm::ApplyPortParameter(kResolver, kAddress));
  EXPECT_EQ(BlockPort(kAddress), 70000u & 0xFFFF);
  cm::DestroyEndpointAddress(kAddress);
}

TEST_F(OnlineSecureAddressesTest, OnlyAWholeSecureAddressCounts) {
  struct Case {
    std::string parameter;
    bool has;
  };
  for (const Case& c : {Case{"", false}, Case{";secureaddress=" + SecureHex(kPeerA), true},
                        Case{";secureaddress=" + SecureHex(kPeerA).substr(2), false},
                        Case{";secureaddress=" + SecureHex(kPeerA) + "00", false}}) {
    cm::ConstructEndpointAddressFromText(kAddress, Text("udp://address=10.0.0.5" + c.parameter));
    EXPECT_EQ(cm::HasSecureAddress(0xDEADBEEF, kAddress), c.has) << c.parameter;
    cm::DestroyEndpointAddress(kAddress);
  }
}

TEST_F(OnlineSecureAddressesTest, AQosLookupProbesEveryEndpointOfItsList) {
  ASSERT_TRUE(tavo::online::collections::ContainerListInit(kRecords));
  const std::string key_id = "0102030405060708";
  const std::string key = "11223344556677889900AABBCCDDEEFF";
  AppendRecord("udp://address=10.0.0.1;secureaddress=" + SecureHex(kPeerA) + ";keyid=" + key_id +
               ";key=" + key);
  AppendRecord("udp://address=10.0.0.2;secureaddress=" + SecureHex(kPeerB));
  AppendRecord("udp://address=10.0.0.3;secureaddress=" + SecureHex(kRemote) + ";keyid=12");
  const uint32_t job = tavo::online::core_runtime::FrameworkAllocate(
      kJobSize, tavo::online::core_runtime::AllocationCategory::kObject);
  PlantBytes(job, std::vector<uint8_t>(kJobSize, 0xEE));
  PlantU32(job + kJobEndpoints, kRecords);

  ASSERT_TRUE(cm::StartQosLookup(job));
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ReadU32(job + kJobSecurePointers + 4 * i), job + kJobSecure + 36 * i);
    EXPECT_EQ(ReadU32(job + kJobKeyIdPointers + 4 * i), job + kJobKeyIds + 8 * i);
    EXPECT_EQ(ReadU32(job + kJobKeyPointers + 4 * i), job + kJobKeys + 16 * i);
  }
  // The slots hold the decoded parameters; a missing or malformed one leaves its slot as it was.
  EXPECT_EQ(ReadU32(job + kJobSecure), kPeerA);
  EXPECT_EQ(ReadU32(job + kJobSecure + 36), kPeerB);
  EXPECT_EQ(ReadU32(job + kJobSecure + 72), kRemote);
  EXPECT_EQ(ReadBytes(job + kJobKeyIds, 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(ReadU8(job + kJobKeys + 15), 0xFFu);
  EXPECT_EQ(ReadBytes(job + kJobKeyIds + 8, 8), std::vector<uint8_t>(8, 0xEE));
  EXPECT_EQ(ReadBytes(job + kJobKeyIds + 16, 8), std::vector<uint8_t>(8, 0xEE));
  EXPECT_EQ(ReadBytes(job + kJobKeys + 16, 16), std::vector<uint8_t>(16, 0xEE));
  EXPECT_EQ(ReadBytes(job + kJobSecurePointers + 12, 4), std::vector<uint8_t>(4, 0xEE));

  // The result: three targets, 8 probes each; the answered one complete with its round trip.
  const uint32_t result = ReadU32(job + kJobResult);
  ASSERT_NE(result, 0u);
  EXPECT_EQ(ReadU32(result), 3u);
  EXPECT_EQ(ReadU8(result + 8), 0x01u);
  EXPECT_EQ(ReadU8(result + 8 + 1), 8u);
  EXPECT_EQ(ReadU16(result + 8 + 14), 42u);
  EXPECT_EQ(ReadU8(result + 8 + 24) & 0x01, 0u);
  EXPECT_EQ(ReadU8(result + 8 + 48) & 0x01, 0u);
  EXPECT_EQ(vdk::net::NetDll_XNetQosRelease(1, result), 0);

  // An empty list is refused by the network layer: no lookup.
  cm::ClearEndpointRecordList(kRecords);
  PlantU32(job + kJobResult, 0xEEEEEEEE);
  EXPECT_FALSE(cm::StartQosLookup(job));
  EXPECT_EQ(ReadU32(job + kJobResult), 0u);
  tavo::online::collections::ContainerListDestroy(kRecords);
  tavo::online::core_runtime::FrameworkRelease(
      job, tavo::online::core_runtime::AllocationCategory::kObject);
}

TEST_F(OnlineSecureAddressesTest, ALookupOverMoreEndpointsThanTheJobHoldsProbesTheFirst32) {
  ASSERT_TRUE(tavo::online::collections::ContainerListInit(kRecords));
  for (int i = 0; i < 33; ++i) {
    AppendRecord("udp://address=10.0.0.1;secureaddress=" + SecureHex(i == 31 ? kPeerA : kPeerB));
  }
  const uint32_t job = tavo::online::core_runtime::FrameworkAllocate(
      kJobSize + 64, tavo::online::core_runtime::AllocationCategory::kObject);
  PlantBytes(job, std::vector<uint8_t>(kJobSize + 64, 0xEE));
  PlantU32(job + kJobEndpoints, kRecords);
  ASSERT_TRUE(cm::StartQosLookup(job));
  const uint32_t result = ReadU32(job + kJobResult);
  ASSERT_NE(result, 0u);
  EXPECT_EQ(ReadU32(result), 32u);
  EXPECT_EQ(ReadU16(result + 8 + 24 * 31 + 14), 42u);  // the 32nd endpoint is the answered one
  // Nothing past the job's last pointer slot nor its own end is written.
  EXPECT_EQ(ReadU32(job + kJobSecurePointers + 4 * 31), job + kJobSecure + 36 * 31);
  EXPECT_EQ(ReadBytes(job + kJobSize, 64), std::vector<uint8_t>(64, 0xEE));
  EXPECT_EQ(vdk::net::NetDll_XNetQosRelease(1, result), 0);
  cm::ClearEndpointRecordList(kRecords);
  tavo::online::collections::ContainerListDestroy(kRecords);
  tavo::online::core_runtime::FrameworkRelease(
      job, tavo::online::core_runtime::AllocationCategory::kObject);
}

TEST_F(OnlineSecureAddressesTest, AQosCallEndsWithTheAnsweredEndpointOrAtItsDeadline) {
  // The network layer's time stands still: a target the QoS table does not list stays pending.
  vdk::net::SetTimeSource(std::make_shared<vdk::net::ManualTimeSource>(100));
  DrivenCounter clock;
  uint64_t now = 50000;
  struct Case {
    std::vector<uint32_t> peers;
    uint32_t state;
    uint32_t code;
    std::vector<uint32_t> round_trips;
  };
  for (const Case& c : {Case{{kPeerB, kPeerA}, kSucceeded, 0x00010001, {0xFFFFFFFF, 42}},
                        Case{{kPeerB}, kFailed, 0x8001000B, {0xFFFFFFFF}}}) {
    ASSERT_TRUE(tavo::online::collections::ContainerListInit(kRecords));
    for (const uint32_t peer : c.peers) {
      AppendRecord("udp://address=10.0.0.1;secureaddress=" + SecureHex(peer));
    }
    const uint32_t call = NewContext();
    ASSERT_TRUE(con::BeginCall(call));
    const uint32_t job = tavo::online::core_runtime::FrameworkAllocate(
        kJobSize, tavo::online::core_runtime::AllocationCategory::kObject);
    clock.SetFrameworkTime(now);
    cm::ConstructQosLookupJob(job, 0, ReadU32(call + kCallId), kRecords, 1000);
    // Runs 600 ms apart: the deadline (1000 ms) has passed at the third.
    for (int run = 0; run < 4 && ReadU32(job + kJobState) != 5; ++run) {
      cm::QosLookupJobStep(job);
      now += 600;
      clock.SetFrameworkTime(now);
    }
    EXPECT_EQ(ReadU32(job + kJobState), 5u);
    EXPECT_EQ(ReadU32(call + kState), c.state);
    EXPECT_EQ(ReadU32(call + kResultCode), c.code);
    // Each record's best round trip from the lookup; a finished job gives its result back.
    uint32_t node = ReadU32(ReadU32(kRecords));
    for (const uint32_t round_trip : c.round_trips) {
      EXPECT_EQ(ReadU32(node + 8 + 88), round_trip);
      node = ReadU32(node);
    }
    EXPECT_EQ(ReadU32(job + kJobResult), 0u);
    cm::DeleteQosLookupJob(job, 1);
    con::DestroyCallContext(call);
    tavo::online::core_runtime::FrameworkDelete(call);
    cm::ClearEndpointRecordList(kRecords);
    tavo::online::collections::ContainerListDestroy(kRecords);
  }
}

}  // namespace
