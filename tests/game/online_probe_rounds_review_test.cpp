// The address probe service under hostile and concurrent use: the lock order of a probe round
// (the master lock before the peer store's lock, as the receive path takes them), datagrams that
// lie outside guest memory or run past its end, address reports that are unterminated, forged or
// name a host, and a service that has an id but no sender.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_calls_fixture.h"
#include "game/online_driven_clock.h"
#include "game/online_planted_texts.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/probe_service/probe_service.h"
#include "online/connection_manager/probe_service_methods.h"
#include "online/connection_manager/probe_service/probed_peers.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/foundation/framework/class.h"
#include "online/online_methods.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

constexpr uint32_t kService = 0x82600000;    // 96 bytes
constexpr uint32_t kAddresses = 0x82601000;  // address records, 0x80 apart
constexpr uint32_t kTexts = 0x82604000;      // texts, one after another
constexpr uint32_t kReceiver = 0x82608000;   // class, service
constexpr uint32_t kSender = 0x82608100;     // class
constexpr uint32_t kListener = 0x82608200;   // class
constexpr uint32_t kTransport = 0x82608300;  // class, address
constexpr uint32_t kMessage = 0x82609000;    // a received datagram (up to 2 KB)
constexpr uint32_t kScratch = 0x8260A000;    // a FrameworkString word
// A page of its own with nothing committed after it.
constexpr uint32_t kPage = 0x70000000;

// Service fields: own id +4, sender +8, secure transport +72, report listener +76; a peer's
// address +8 and probe count +116; a pooled buffer's data +8 and size +12.
constexpr uint32_t kOwnId = 4, kSenderField = 8, kTransportField = 72, kListenerField = 76;
constexpr uint32_t kBufferData = 8, kBufferSize = 12;

constexpr vdk::own::Block kRun = MethodRun(50, MethodGroup::kRemoteCalls);
constexpr uint32_t kReportSecureDouble = kRun.Address(59);
constexpr uint32_t kReportDouble = kRun.Address(60);
constexpr uint32_t kSenderDeleteDouble = kRun.Address(61);
constexpr uint32_t kListenerDouble = kRun.Address(62);
constexpr std::array<uint32_t, 3> kReceiverSlots{0, kReportSecureDouble, kReportDouble};
constinit const fn::FrameworkClass kReceiverClass{"ReviewReceiver", kReceiverSlots};
constexpr std::array<uint32_t, 1> kSenderSlots{kSenderDeleteDouble};
constinit const fn::FrameworkClass kSenderClass{"ReviewSender", kSenderSlots};
constexpr std::array<uint32_t, 2> kListenerSlots{0, kListenerDouble};
constinit const fn::FrameworkClass kListenerClass{"ReviewListener", kListenerSlots};

std::vector<uint8_t> ProbeBytes(uint8_t kind, uint32_t id, uint64_t stamp) {
  std::vector<uint8_t> bytes{kind};
  for (int i = 0; i < 4; ++i)
    bytes.push_back(static_cast<uint8_t>(id >> (8 * i)));
  for (int i = 0; i < 8; ++i)
    bytes.push_back(static_cast<uint8_t>(stamp >> (8 * i)));
  return bytes;
}

std::vector<uint8_t> ReportBytes(const std::string& text) {
  std::vector<uint8_t> bytes{2};
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

class OnlineProbeRoundsReviewTest : public OnlineCallsTest {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    clock_ = std::make_unique<DrivenCounter>();
    clock_->SetFrameworkTime(1000);
    cm::ConstructAddressProbeService(kService);
    PlantU32(kService + kOwnId, 77);
    PlantU32(kSender, kSenderClass.Table());
    PlantU32(kService + kSenderField, kSender);
    PlantU32(kReceiver, kReceiverClass.Table());
    PlantU32(kListener, kListenerClass.Table());
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kSenderDeleteDouble,
                                                 [](uint32_t sender, uint32_t) { return sender; });
    // The real send path takes the master lock (the manager's packet send): so does the double.
    RegisterDouble(cm::kSendToTaggedAddressEntry,
                   [this](uint32_t, uint32_t address, uint32_t payload) {
                     sends_in_order_.push_back(cr::HoldsLockOfRank(cr::LockRank::kMaster));
                     if (sends_in_order_.back()) {
                       const tavo::online::connections::MasterLockScope master;
                       sent_.push_back(HostOf(address));
                     }
                     sent_bytes_.push_back(
                         ReadBytes(ReadU32(payload + kBufferData), ReadU32(payload + kBufferSize)));
                   });
    RegisterDouble<void(uint32_t, uint32_t)>(kReportDouble, [this](uint32_t, uint32_t list) {
      reports_in_order_.push_back(cr::HoldsLockOfRank(cr::LockRank::kMaster));
      reported_ += cm::AddressListCount(list);
    });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(kReportSecureDouble,
                                                       [](uint32_t, uint32_t, uint32_t) {});
    RegisterDouble(cm::kAnnounceProbeServiceEntry, [](uint32_t) {});
    RegisterDouble<void(uint32_t, uint32_t)>(kListenerDouble, [this](uint32_t, uint32_t address) {
      told_.push_back(HostOf(address) + "/" + std::to_string(cm::GetAddressPeerId(address)));
    });
    cm::AttachProbeReceiver(kService, kReceiver);
  }
  void TearDown() override {
    cm::DestroyAddressProbeService(kService);
    for (uint32_t i = 0; i < made_; ++i)
      cm::DestroyEndpointAddress(Address(i));
    if (transport_made_) cm::DestroyEndpointAddress(kTransport + 4);
    OnlineCallsTest::TearDown();
    clock_.reset();
  }
  static uint32_t Address(uint32_t i) { return kAddresses + 0x80 * i; }
  // A parsed address made from the text (destroyed at teardown).
  uint32_t MakeAddress(const std::string& text) {
    const uint32_t address = Address(made_++);
    cm::ConstructEndpointAddressFromText(address, texts_(text));
    cm::EnsureAddressParsed(address);
    return address;
  }
  std::string HostOf(uint32_t address) {
    cm::GetAddressHostText(kScratch, address);
    std::string host = ReadU32(kScratch) != 0 ? ReadString(ReadU32(kScratch)) : "";
    tavo::online::strings::StringDestroy(kScratch);
    return host;
  }
  void UseTransportAndListener() {
    PlantU32(kTransport, 0);
    cm::ConstructEndpointAddress(kTransport + 4);
    transport_made_ = true;
    PlantU32(kService + kTransportField, kTransport);
    PlantU32(kService + kListenerField, kListener);
  }
  // A peer at 10.0.0.5 (peer id 17) the service has probed once.
  void ProbeOnePeer() {
    ASSERT_TRUE(cm::TrackPeerAddress(
        kService, MakeAddress("udp://address=10.0.0.5;port=80;peerid=17"), false));
    cm::RunProbeRound(kService);
    ASSERT_EQ(sent_bytes_.size(), 1u);
  }

  std::unique_ptr<DrivenCounter> clock_;
  PlantedTexts texts_{kTexts};
  uint32_t made_ = 0;
  bool transport_made_ = false;
  std::vector<bool> sends_in_order_;
  std::vector<bool> reports_in_order_;
  std::vector<std::string> sent_;
  std::vector<std::vector<uint8_t>> sent_bytes_;
  std::vector<std::string> told_;
  uint32_t reported_ = 0;
};

// The receive path holds the master lock and then takes the store's lock; a round that held the
// store's lock first and then sent (which takes the master lock) could deadlock against it.
TEST_F(OnlineProbeRoundsReviewTest, ARoundHoldsTheMasterLockBeforeTheStoresLockAsReceivesDo) {
  cm::TrackPeerAddress(kService, MakeAddress("udp://address=10.0.0.5;port=80;peerid=17"), false);
  cm::TrackPeerAddress(kService, MakeAddress("udp://address=10.0.0.6;port=80;peerid=18"), true);
  cm::RunProbeRound(kService);
  // One probe (the reported peer is only reported in its first round), one report.
  EXPECT_EQ(sends_in_order_, std::vector<bool>{true});
  EXPECT_EQ(sent_, std::vector<std::string>{"10.0.0.5"});
  EXPECT_EQ(reports_in_order_, std::vector<bool>{true});
  EXPECT_EQ(reported_, 1u);
  // An echo answered on the receive path: master lock, then the store's lock, then the send.
  const std::vector<uint8_t> request = ProbeBytes(0, 18, 1000);
  PlantBytes(kMessage, request);
  cm::HandleProbeReply(kService, MakeAddress("udp://address=10.0.0.6;port=90"), kMessage,
                       static_cast<uint32_t>(request.size()));
  EXPECT_EQ(sends_in_order_, (std::vector<bool>{true, true}));
  EXPECT_EQ(sent_bytes_.back(), ProbeBytes(1, 77, 1000));
  // The echo handling called on its own keeps the same order.
  cm::HandleProbeEcho(kService, 0, MakeAddress("udp://address=10.0.0.6;port=91"), 18, 2000);
  EXPECT_EQ(sends_in_order_, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(sent_bytes_.back(), ProbeBytes(1, 77, 2000));
}

// Datagrams whose bytes are not (all) in guest memory are ignored whatever their length says;
// a datagram that ends exactly at the end of committed memory is read.
TEST_F(OnlineProbeRoundsReviewTest, DatagramsOutsideOrPastGuestMemoryAreIgnored) {
  Commit(kPage, 4096);
  ASSERT_FALSE(vdk::guest::HoldsBytes(kPage + 4096, 1));
  const uint32_t peer = MakeAddress("udp://address=10.0.0.9;port=5");
  const std::vector<uint8_t> request = ProbeBytes(0, 5, 1234);
  const uint32_t at_end = kPage + 4096 - static_cast<uint32_t>(request.size());
  PlantBytes(at_end, request);
  struct Case {
    const char* name;
    uint32_t data;
    uint32_t length;
    size_t echoes;
  } cases[] = {
      {"outside guest memory", 0x10000000, 13, 0},
      {"null data", 0, 13, 0},
      {"length past the end of committed memory", at_end, 0xFFFFFFFF, 0},
      {"one byte past the end", at_end, 14, 0},
      {"ending at the end", at_end, 13, 1},
      {"data just below the end, length wrapping", kPage + 4095, 0xFFFFFFFF, 0},
  };
  size_t echoes = 0;
  for (const Case& c : cases) {
    cm::HandleProbeReply(kService, peer, c.data, c.length);
    echoes += c.echoes;
    EXPECT_EQ(sent_bytes_.size(), echoes) << c.name;
  }
  EXPECT_EQ(sent_bytes_.back(), ProbeBytes(1, 77, 1234));
}

// Reports from the probed host: an unterminated or overlong text, a text with a forged peer id, a
// name, an empty text; only a dotted host is told, always with the service's own id.
TEST_F(OnlineProbeRoundsReviewTest, HostileReportsFromAProbedHostAreReadSafely) {
  UseTransportAndListener();
  ProbeOnePeer();
  const uint32_t from = MakeAddress("udp://address=10.0.0.5;port=4000");
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> told;
  } cases[] = {
      {"empty text", "", {}},
      {"overlong unterminated text", std::string(3000, 'x'), {}},
      {"a name", "udps://address=peer.example;port=9", {}},
      {"a dotted host, then a name", "udps://address=10.7.7.7;address=peer.example;port=9", {}},
      {"a name, then a dotted host", "udps://address=peer.example;address=10.7.7.8;port=9", {}},
      {"a forged peer id", "udps://address=10.7.7.7;port=9;peerid=555", {"10.7.7.7/77"}},
      {"text then bytes after its end",
       std::string("udps://address=10.8.8.8;port=9") + '\0' + "address=1.1.1.1",
       {"10.8.8.8/77"}},
  };
  for (const Case& c : cases) {
    told_.clear();
    const std::vector<uint8_t> bytes = ReportBytes(c.text);
    PlantBytes(kMessage, std::vector<uint8_t>(2048, 'y'));
    PlantBytes(kMessage, bytes);
    cm::HandleProbeReply(kService, from, kMessage, static_cast<uint32_t>(bytes.size()));
    EXPECT_EQ(told_, c.told) << c.name;
  }
  EXPECT_EQ(HostOf(kTransport + 4), "10.8.8.8");
}

// A service that has an id but no sender yet answers a request from the network: nothing is sent
// (there is nothing to send through), and nothing breaks.
TEST_F(OnlineProbeRoundsReviewTest, AServiceWithoutASenderSendsNothing) {
  PlantU32(kService + kSenderField, 0);
  RegisterDouble(cm::kSendToTaggedAddressEntry, [this](uint32_t port, uint32_t, uint32_t) {
    EXPECT_NE(port, 0u);
    sent_bytes_.push_back({});
  });
  const uint32_t peer = MakeAddress("udp://address=10.0.0.5;port=80;peerid=17");
  cm::TrackPeerAddress(kService, peer, false);
  const std::vector<uint8_t> request = ProbeBytes(0, 17, 1000);
  PlantBytes(kMessage, request);
  cm::HandleProbeReply(kService, MakeAddress("udp://address=10.0.0.5;port=90"), kMessage,
                       static_cast<uint32_t>(request.size()));
  cm::RunProbeRound(kService);
  EXPECT_TRUE(sent_bytes_.empty());
  // The peer was still heard: its port is refreshed.
  const uint32_t entry = cm::ProbedPeerAt(kService + 12, 0);
  ASSERT_NE(entry, 0u);
  EXPECT_EQ(cm::GetAddressPort(entry + 8), 90u);
}

// A peer expires in the first round after its expiry time, not in a round at exactly that time
// (tracked at 1000 with the 300000 ms lifetime: expiry 301000).
TEST_F(OnlineProbeRoundsReviewTest, APeerExpiresOnlyAfterItsExpiryTime) {
  cm::TrackPeerAddress(kService, MakeAddress("udp://address=10.0.0.5;port=80;peerid=17"), false);
  struct Round {
    uint64_t time;
    uint32_t entries;
  } rounds[] = {{1001, 1}, {301000, 1}, {302001, 0}};
  for (const Round& r : rounds) {
    clock_->SetFrameworkTime(r.time);
    cm::RunProbeRound(kService);
    EXPECT_EQ(ReadU32(kService + 40), r.entries) << r.time;
  }
}

}  // namespace
