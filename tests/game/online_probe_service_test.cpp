// The address probe service: probe messages sent, answered and read; peers tracked, probed in
// rounds, reported and expired; the probed-peer list's search and queries; address reports
// accepted only from probed hosts, with no name looked up; endpoint records given their
// representative address from the probe results or a QoS result.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/net/options.h>

#include "game/online_clock_fixture.h"
#include "online/collections/container_lists.h"
#include "online/connection_manager/address_lists/address_groups.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/address_lists/address_lists_walk.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/probe_service/address_selection.h"
#include "online/connection_manager/address_lists/connection_manager_address_records.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/probe_service/probe_service.h"
#include "online/connection_manager/probe_service_methods.h"
#include "online/connection_manager/probe_service/probed_peers.h"
#include "online/foundation/framework/class.h"
#include "online/online_methods.h"
#include "online/strings/text/framework_string.h"
#include "support/loopback_network.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace fn = tavo::online::foundation;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

// The fixed addresses from here on are laid out by hand in emulated memory and must not overlap.
// The service takes 96 bytes here, and one test puts a second service 0x100 further on, still
// below kAddresses.
constexpr uint32_t kService = 0x82600000;    // 96 bytes
// With 0x80 between records and 0x3000 bytes up to kTexts, 96 records fit. A 97th would be written
// over the first text, so a test that needs many peers should relabel one record instead of making
// more.
constexpr uint32_t kAddresses = 0x82601000;  // 76-byte address records, 0x80 apart
constexpr uint32_t kTexts = 0x82604000;      // texts, 0x80 apart
constexpr uint32_t kReceiver = 0x82608000;   // class, service
// A lone class word is enough, because sends are intercepted before they use another sender field
// and the delete goes through the class table.
constexpr uint32_t kSender = 0x82608100;     // class
constexpr uint32_t kListener = 0x82608200;   // class
// The address sits directly after the class word, at +4, which is the pointer the secure report is
// expected to pass on.
constexpr uint32_t kTransport = 0x82608300;  // class, address (80 bytes)
constexpr uint32_t kHeader = 0x82608400;     // the transport's header bytes
constexpr uint32_t kMessage = 0x82608500;    // a received datagram
constexpr uint32_t kScratch = 0x82608800;    // a FrameworkString word
constexpr uint32_t kFinished = 0x82608810;   // a byte

// Service fields: own id +4, sender +8, list entries +36 {head, count}, next round +48,
// announcement period +56, secure transport +72, report listener +76, receivers +80 {head, count}.
constexpr uint32_t kOwnId = 4, kSenderField = 8, kEntryCount = 40, kPeriod = 56,
                   kTransportField = 72, kListenerField = 76, kReceiverCount = 84;
// Probed peer fields: address +8, expiry +88, round trip +96, last seen +104, report +112,
// probe count +116.
constexpr uint32_t kPeerAddress = 8, kExpiry = 88, kRoundTrip = 96, kLastSeen = 104, kReport = 112,
                   kProbeCount = 116;
// The receiver's back reference +4; a pooled buffer's data +8 and size +12.
constexpr uint32_t kBackReference = 4, kBufferData = 8, kBufferSize = 12;

// A run of method addresses for the doubles. Each one is placed in a class's slot table below and
// given a body with RegisterDouble, so a virtual call made by the service ends in a lambda of the
// test.
constexpr vdk::own::Block kRun = MethodRun(50, MethodGroup::kRemoteCalls);
constexpr uint32_t kReportSecureDouble = kRun.Address(59);
constexpr uint32_t kReportDouble = kRun.Address(60);
constexpr uint32_t kSenderDeleteDouble = kRun.Address(61);
constexpr uint32_t kListenerDouble = kRun.Address(62);
constexpr uint32_t kHeaderDouble = kRun.Address(63);
constexpr uint32_t kSendToDouble = kRun.Address(58);
// The position in the array is the virtual slot: slot 1 is the secure report and slot 2 the plain
// one. Swapping them would send each report to a double with the wrong argument count.
constexpr std::array<uint32_t, 3> kReceiverSlots{0, kReportSecureDouble, kReportDouble};
constinit const fn::FrameworkClass kReceiverClass{"ReceiverDouble", kReceiverSlots};
constexpr std::array<uint32_t, 1> kSenderSlots{kSenderDeleteDouble};
constinit const fn::FrameworkClass kSenderClass{"SenderDouble", kSenderSlots};
constexpr std::array<uint32_t, 2> kListenerSlots{0, kListenerDouble};
constinit const fn::FrameworkClass kListenerClass{"ListenerDouble", kListenerSlots};
// Slot 1 supplies the header bytes and slot 2 sends. Neither has a body from SetUp, so a test that
// sends through the transport registers both first.
constexpr std::array<uint32_t, 3> kTransportSlots{0, kHeaderDouble, kSendToDouble};
constinit const fn::FrameworkClass kTransportClass{"TransportDouble", kTransportSlots};

// A probe message as it goes on the wire (little-endian).
std::vector<uint8_t> ProbeBytes(uint8_t kind, uint32_t id, uint64_t stamp) {
  // The result is 1 + 4 + 8 = 13 bytes. ProbeBytes(0, 17, 1000) gives 00, then 11 00 00 00, then
  // E8 03 00 00 00 00 00 00, as 1000 is 0x3E8.
  std::vector<uint8_t> bytes{kind};
  for (int i = 0; i < 4; ++i)
    bytes.push_back(static_cast<uint8_t>(id >> (8 * i)));
  for (int i = 0; i < 8; ++i)
    bytes.push_back(static_cast<uint8_t>(stamp >> (8 * i)));
  return bytes;
}

// What a send reached: the destination's host, port and peer id, and the bytes.
struct Sent {
  // Host and bytes are copied out of emulated memory during the send, so they can be compared
  // after the service has finished with its own address and buffer.
  std::string host;
  uint16_t port;
  uint32_t peer_id;
  std::vector<uint8_t> bytes;
};

class TableResolver final : public vdk::net::HostResolver {
 public:
  std::optional<std::vector<uint32_t>> Resolve(const std::string& name) override {
    asked.push_back(name);
    return std::vector<uint32_t>{0x7F000002};
  }
  std::vector<std::string> asked;
};

// Runs the real service code on a service at kService and replaces its neighbours (sender,
// receiver, listener, transport) with doubles. What leaves the service is collected in the vectors
// and counters at the end of the class, which the tests then compare.
class OnlineProbeServiceTest : public OnlineClockTest {
 protected:
  void SetUp() override {
    OnlineClockTest::SetUp();
    // The tests count from this time: a peer tracked without moving the clock expires at 1000 plus
    // the lifetime, and a probe sent then is stamped 1000.
    SetTime(1000);
    cm::ConstructAddressProbeService(kService);
    // The id must not be zero for the service to echo requests or send probes. Tests that want it
    // silent plant 0 again.
    PlantU32(kService + kOwnId, 77);
    PlantU32(kSender, kSenderClass.Table());
    PlantU32(kService + kSenderField, kSender);
    PlantU32(kReceiver, kReceiverClass.Table());
    // Destroying the service deletes its sender, so this body is needed by each TearDown that
    // destroys the service. It frees nothing, because kSender is a planted word and not a heap
    // object.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kSenderDeleteDouble,
                                                 [](uint32_t sender, uint32_t) { return sender; });
    // Stands in for the plain datagram path. The payload is a pooled buffer, so the bytes are
    // found through its data pointer and size rather than at the payload address itself.
    RegisterDouble(
        cm::kSendToTaggedAddressEntry, [this](uint32_t port, uint32_t address, uint32_t payload) {
          EXPECT_EQ(port, kSender);
          sent_.push_back(
              Describe(address, ReadU32(payload + kBufferData), ReadU32(payload + kBufferSize)));
        });
    // One element is added per call, holding the number of addresses in that call's list. A result
    // of {1} thus means a single report with a single address.
    RegisterDouble<void(uint32_t, uint32_t)>(kReportDouble, [this](uint32_t, uint32_t list) {
      reported_.push_back(cm::AddressListCount(list));
    });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kReportSecureDouble, [this](uint32_t, uint32_t list, uint32_t transport_address) {
          EXPECT_EQ(transport_address, kTransport + 4);
          secure_reported_.push_back(cm::AddressListCount(list));
        });
    RegisterDouble(cm::kAnnounceProbeServiceEntry, [this](uint32_t) { ++announcements_; });
  }
  void TearDown() override {
    // The service goes first, then the address records the test made. A test that destroys the
    // service itself clears service_live_, or it would be destroyed twice.
    if (service_live_) cm::DestroyAddressProbeService(kService);
    for (uint32_t i = 0; i < made_; ++i)
      cm::DestroyEndpointAddress(Address(i));
    // This address exists only after UseTransport; without the flag, memory that was never
    // constructed would be destroyed.
    if (transport_made_) cm::DestroyEndpointAddress(kTransport + 4);
    OnlineClockTest::TearDown();
  }
  static uint32_t Address(uint32_t i) { return kAddresses + 0x80 * i; }
  // Takes the next free slot for both text and record: the first call uses 0x82604000 and
  // 0x82601000, the second 0x82604080 and 0x82601080. The text must fit in 0x80 bytes. TearDown
  // destroys the record, so the caller must not.
  uint32_t MakeAddress(const std::string& text) {
    const uint32_t at = kTexts + 0x80 * made_;
    PlantString(at, text);
    cm::ConstructEndpointAddressFromText(Address(made_), at);
    cm::EnsureAddressParsed(Address(made_));
    return Address(made_++);
  }
  // The host text is written to the scratch word as a framework string. A zero word is read as "",
  // which is how an address without a host shows up in the tests. The string is destroyed each
  // time so that the word can be used again.
  std::string HostOf(uint32_t address) {
    cm::GetAddressHostText(kScratch, address);
    std::string host = ReadU32(kScratch) != 0 ? ReadString(ReadU32(kScratch)) : "";
    tavo::online::strings::StringDestroy(kScratch);
    return host;
  }
  Sent Describe(uint32_t address, uint32_t data, uint32_t size) {
    return {HostOf(address), cm::GetAddressPort(address), cm::GetAddressPeerId(address),
            ReadBytes(data, size)};
  }
  // Tracking is refused while the service has no receiver, so nearly every test that tracks a peer
  // calls this first.
  void Attach() { cm::AttachProbeReceiver(kService, kReceiver); }
  // Indexes follow the order of tracking, from 0. Erasing an entry moves the later ones down, so a
  // peer address should be fetched again after a removal.
  uint32_t Entry(uint32_t index) { return cm::ProbedPeerAt(kService + 12, index); }
  uint32_t Count() { return ReadU32(kService + kEntryCount); }
  // Each call overwrites the datagram before it at kMessage. The sender address usually has no
  // peer id, as the service takes that from the message itself.
  void Receive(uint32_t sender, const std::vector<uint8_t>& bytes) {
    PlantBytes(kMessage, bytes);
    cm::HandleProbeReply(kService, sender, kMessage, static_cast<uint32_t>(bytes.size()));
  }
  // Gives the service a transport whose own address is still empty, so HostOf(kTransport + 4) is
  // "" until a report or a test fills it in.
  void UseTransport() {
    PlantU32(kTransport, kTransportClass.Table());
    cm::ConstructEndpointAddress(kTransport + 4);
    transport_made_ = true;
    PlantU32(kService + kTransportField, kTransport);
  }

  uint32_t made_ = 0;
  bool service_live_ = true;
  bool transport_made_ = false;
  std::vector<Sent> sent_;
  std::vector<uint32_t> reported_;
  std::vector<uint32_t> secure_reported_;
  uint32_t announcements_ = 0;
};

TEST_F(OnlineProbeServiceTest, ANewServiceHoldsItsDefaults) {
  // SetUp has already planted an id and a sender. Building the service anew at the same place
  // shows that the constructor overwrites them; destroying it first releases what the old one
  // held.
  cm::DestroyAddressProbeService(kService);
  cm::ConstructAddressProbeService(kService);
  EXPECT_NE(ReadU32(kService), 0u);
  EXPECT_EQ(ReadU32(kService + kOwnId), 0u);
  EXPECT_EQ(ReadU32(kService + kSenderField), 0u);
  EXPECT_EQ(Count(), 0u);
  // With the next round at 0, the first call of RunProbeRound is due whatever the clock says.
  EXPECT_EQ(ReadU64(kService + 48), 0u);
  EXPECT_EQ(ReadU32(kService + kPeriod), 30000u);
  EXPECT_EQ(ReadU64(kService + 64), 0u);
  EXPECT_EQ(ReadU32(kService + kTransportField), 0u);
  EXPECT_EQ(ReadU32(kService + kListenerField), 0u);
  EXPECT_EQ(ReadU32(kService + kReceiverCount), 0u);
  EXPECT_EQ(ReadU32(kService + 92), 0u);
}

TEST_F(OnlineProbeServiceTest, TrackingNeedsAReceiverAndKeepsOneEntryPerPeer) {
  const uint32_t a = MakeAddress("udp://address=10.0.0.5;port=80;peerid=17");
  // A false result means that no entry was added. It covers a missing receiver, a full list and a
  // peer that is already known, so callers can't take it for a failure.
  EXPECT_FALSE(cm::TrackPeerAddress(kService, a, false));
  EXPECT_EQ(Count(), 0u);
  Attach();
  EXPECT_EQ(ReadU32(kReceiver + kBackReference), kService);
  cm::SetPeerLifetimeMs(5000);
  EXPECT_TRUE(cm::TrackPeerAddress(kService, a, false));
  const uint32_t peer = Entry(0);
  // The expiry is the current time plus the lifetime, 1000 + 5000. The round trip starts as
  // 0xFFFFFFFF, which stands for "not measured" throughout these tests.
  EXPECT_EQ(ReadU64(peer + kExpiry), 6000u);
  EXPECT_EQ(ReadU32(peer + kRoundTrip), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU64(peer + kLastSeen), 0u);
  EXPECT_EQ(ReadU8(peer + kReport), 0u);
  EXPECT_EQ(ReadU32(peer + kProbeCount), 0u);
  // The same host and peer id at another port is the same peer: its expiry moves.
  SetTime(3000);
  // The result is false because no entry was added, although the call did renew the peer: 3000 +
  // 5000 = 8000.
  EXPECT_FALSE(cm::TrackPeerAddress(kService,
                                    MakeAddress("udp://address=10.0.0.5;port=81;peerid=17"), true));
  EXPECT_EQ(Count(), 1u);
  EXPECT_EQ(ReadU64(peer + kExpiry), 8000u);
  // Another peer id is another peer.
  EXPECT_TRUE(cm::TrackPeerAddress(kService,
                                   MakeAddress("udp://address=10.0.0.5;port=80;peerid=18"), true));
  EXPECT_EQ(Count(), 2u);
  // The last argument of TrackPeerAddress ends up in the entry's report flag, which the next round
  // acts on.
  EXPECT_EQ(ReadU8(Entry(1) + kReport), 1u);
}

TEST_F(OnlineProbeServiceTest, TheListTakesAtMostItsBoundOfPeers) {
  Attach();
  const uint32_t address = MakeAddress("udp://address=10.0.0.5;port=80;peerid=1");
  // One address record is relabelled with a new peer id for each turn. This works because an entry
  // keeps its own copy of the address, so later changes to the record don't reach the peers
  // tracked before.
  for (uint32_t id = 1; id <= 256; ++id) {
    cm::SetOrRemoveAddressParameter(address, id);
    ASSERT_TRUE(cm::TrackPeerAddress(kService, address, false)) << id;
  }
  cm::SetOrRemoveAddressParameter(address, 257);
  // The 257th peer is turned away; no older entry is dropped to make room for it.
  EXPECT_FALSE(cm::TrackPeerAddress(kService, address, false));
  EXPECT_EQ(Count(), 256u);
  // A peer already tracked is still renewed while the list is full.
  cm::SetOrRemoveAddressParameter(address, 3);
  SetTime(2000);
  EXPECT_FALSE(cm::TrackPeerAddress(kService, address, false));
  // Ids start at 1, so peer 3 is at index 2. No lifetime was set here, so the default of 300000 ms
  // applies.
  EXPECT_EQ(ReadU64(Entry(2) + kExpiry), 2000u + 300000u);
}

TEST_F(OnlineProbeServiceTest, ARequestIsEchoedWithItsStampAndRefreshesTheKnownPeer) {
  Attach();
  cm::TrackPeerAddress(kService, MakeAddress("udp://address=10.0.0.5;port=80;peerid=17"), false);
  SetTime(2500);
  // The request comes from port 4000 while the peer was tracked at port 80, and its address has no
  // peer id. The entry can be found only through the host and the id 17 in the message.
  Receive(MakeAddress("udp://address=10.0.0.5;port=4000"), ProbeBytes(0, 17, 1000));
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].host, "10.0.0.5");
  EXPECT_EQ(sent_[0].port, 4000);
  EXPECT_EQ(sent_[0].peer_id, 17u);
  // The echo has kind 1 and the service's own id but repeats the requester's stamp unchanged, so
  // the requester can take the round trip from its own clock.
  EXPECT_EQ(sent_[0].bytes, ProbeBytes(1, 77, 1000));
  const uint32_t peer = Entry(0);
  // The entry now holds the port the peer was last heard from. Its round trip stays unknown,
  // because a request carries the other side's stamp and measures nothing here.
  EXPECT_EQ(cm::GetAddressPort(peer + kPeerAddress), 4000);
  EXPECT_EQ(ReadU64(peer + kLastSeen), 2500u);
  EXPECT_EQ(ReadU32(peer + kRoundTrip), 0xFFFFFFFFu);
}

TEST_F(OnlineProbeServiceTest, EchoesSetTheRoundTripOfTheirOwnPeerOnly) {
  Attach();
  cm::TrackPeerAddress(kService, MakeAddress("udp://address=10.0.0.5;port=80;peerid=17"), false);
  cm::TrackPeerAddress(kService, MakeAddress("udp://address=10.0.0.5;port=80;peerid=18"), false);
  SetTime(1040);
  // Both peers share host and port, so the id in the echo alone decides which entry is measured:
  // 1040 - 1000 = 40 for peer 17, and later 1100 - 1000 = 100 for peer 18.
  Receive(MakeAddress("udp://address=10.0.0.5;port=80"), ProbeBytes(1, 17, 1000));
  SetTime(1100);
  Receive(MakeAddress("udp://address=10.0.0.5;port=80"), ProbeBytes(1, 18, 1000));
  EXPECT_EQ(ReadU32(Entry(0) + kRoundTrip), 40u);
  EXPECT_EQ(ReadU64(Entry(0) + kLastSeen), 1040u);
  EXPECT_EQ(ReadU32(Entry(1) + kRoundTrip), 100u);
  EXPECT_TRUE(sent_.empty());  // echoes are not answered
}

TEST_F(OnlineProbeServiceTest, MessagesThatAreShortOrCarryNoIdChangeNothing) {
  Attach();
  cm::TrackPeerAddress(kService, MakeAddress("udp://address=10.0.0.5;port=80;peerid=17"), false);
  // Port 90 differs from the tracked port 80, so a message wrongly accepted would show as a
  // changed port as well as a new last-seen time.
  const uint32_t from = MakeAddress("udp://address=10.0.0.5;port=90");
  const std::vector<std::vector<uint8_t>> messages = {
      {0},                                          // one byte
      {},                                           // empty
      ProbeBytes(0, 0, 1000),                       // sender id 0
      {0, 17, 0, 0, 0, 0xE8, 3, 0, 0, 0, 0, 0},     // twelve bytes: the stamp is cut
      {9, 17, 0, 0, 0, 0xE8, 3, 0, 0, 0, 0, 0, 0},  // an unknown kind
  };
  for (const auto& message : messages)
    Receive(from, message);
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(cm::GetAddressPort(Entry(0) + kPeerAddress), 80);
  EXPECT_EQ(ReadU64(Entry(0) + kLastSeen), 0u);
}

TEST_F(OnlineProbeServiceTest, AServiceWithoutAnIdDoesNotEchoButStillRefreshes) {
  Attach();
  cm::TrackPeerAddress(kService, MakeAddress("udp://address=10.0.0.5;port=80;peerid=17"), false);
  PlantU32(kService + kOwnId, 0);
  SetTime(1200);
  Receive(MakeAddress("udp://address=10.0.0.5;port=80"), ProbeBytes(0, 17, 1000));
  EXPECT_TRUE(sent_.empty());
  // Only the answer depends on the own id; the known peer's last-seen time still moves.
  EXPECT_EQ(ReadU64(Entry(0) + kLastSeen), 1200u);
  // A request from a peer the list does not hold is still echoed.
  PlantU32(kService + kOwnId, 77);
  Receive(MakeAddress("udp://address=10.0.0.6;port=80"), ProbeBytes(0, 30, 5));
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].bytes, ProbeBytes(1, 77, 5));
  // Being echoed doesn't make a stranger a tracked peer, so the list keeps its single entry.
  EXPECT_EQ(Count(), 1u);
}

TEST_F(OnlineProbeServiceTest, APeerThatNeverAnswersGetsTheLimitsRequestsOnePerRound) {
  Attach();
  cm::SetProbeRequestLimit(3);
  cm::SetProbeRoundIntervalMs(100);
  cm::TrackPeerAddress(kService, MakeAddress("udp://address=10.0.0.5;port=80;peerid=17"), false);
  // A round needs a time later than the previous round's time plus 100. Of the calls at 1001,
  // 1051, 1101, 1151 and so on, those at 1001, 1151 and 1301 send; after that the limit of 3 is
  // used up and later rounds send nothing.
  for (uint64_t t = 1001; t < 1001 + 10 * 100; t += 50) {  // two calls per interval
    SetTime(t);
    cm::RunProbeRound(kService);
  }
  ASSERT_EQ(sent_.size(), 3u);
  for (const Sent& s : sent_) {
    EXPECT_EQ(s.port, 80);
    ASSERT_EQ(s.bytes.size(), 13u);
    EXPECT_EQ(s.bytes[0], 0);
  }
  EXPECT_EQ(sent_[0].bytes, ProbeBytes(0, 77, 1001));
  EXPECT_EQ(ReadU32(Entry(0) + kProbeCount), 3u);
  uint8_t finished_seen = 0;
  // Cleared first, so that the 1 read afterwards must have been written by the lookup.
  PlantU8(kFinished, 0);
  // The round trip is still unknown, yet the lookup reports "finished": with all 3 requests used,
  // no further probe will bring an answer.
  EXPECT_EQ(cm::LookupPeerRoundTrip(kService, Address(0), kFinished), 0xFFFFFFFFu);
  finished_seen = ReadU8(kFinished);
  EXPECT_EQ(finished_seen, 1u);
}

TEST_F(OnlineProbeServiceTest, AnAnsweredPeerIsProbedAgainOnlyAfterAMinuteOfSilence) {
  Attach();
  // With an interval of 0, each call at a later millisecond is a round of its own, so the silence
  // rule alone decides what is sent.
  cm::SetProbeRoundIntervalMs(0);
  cm::TrackPeerAddress(kService, MakeAddress("udp://address=10.0.0.5;port=80;peerid=17"), false);
  SetTime(2000);
  Receive(MakeAddress("udp://address=10.0.0.5;port=80"), ProbeBytes(1, 17, 1990));
  // The echo sets last seen to 2000. At 62000 exactly 60000 ms have passed, which is not yet
  // enough; 62001 sends. The peer stays silent, so 62002 sends again. The default lifetime keeps
  // it listed until 301000.
  const struct {
    uint64_t time;
    size_t sent;
  } rounds[] = {{2001, 0}, {62000, 0}, {62001, 1}, {62002, 2}};
  for (const auto& round : rounds) {
    SetTime(round.time);
    cm::RunProbeRound(kService);
    EXPECT_EQ(sent_.size(), round.sent) << round.time;
  }
}

TEST_F(OnlineProbeServiceTest, PeersExpireAndAreReportedOnceEvenWithoutAnId) {
  Attach();
  UseTransport();
  PlantU32(kService + kOwnId, 0);
  cm::SetPeerLifetimeMs(1000);
  cm::SetProbeRoundIntervalMs(0);
  // All four peers are tracked at 1000 with a lifetime of 1000, so each expires at 2000, long
  // before the first round at 5000. All of them ask for a report.
  cm::TrackPeerAddress(kService, MakeAddress("udp://address=10.0.0.5;port=80;peerid=17"), true);
  cm::TrackPeerAddress(kService, MakeAddress("http://address=10.0.0.6;port=80;peerid=18"), true);
  cm::TrackPeerAddress(kService, MakeAddress("udps://address=10.0.0.7;port=80;peerid=19"), true);
  cm::TrackPeerAddress(kService, MakeAddress("udp://address=10.0.0.8;port=80"), true);
  // The report round: kind 1 and kind 3 reported, kind 2 cleared without a report; nothing
  // expires or is probed in it, whatever the time.
  SetTime(5000);
  cm::RunProbeRound(kService);
  EXPECT_EQ(reported_, std::vector<uint32_t>{1});
  EXPECT_EQ(secure_reported_, std::vector<uint32_t>{1});
  // A pending report holds back the expiry of the three entries with a peer id, so they get
  // through this round although their time is over. Their flags are now clear, and the next round
  // removes them.
  EXPECT_EQ(Count(), 3u);  // the entry without a peer id expired
  for (uint32_t i = 0; i < Count(); ++i)
    EXPECT_EQ(ReadU8(Entry(i) + kReport), 0u);
  SetTime(5001);
  cm::RunProbeRound(kService);
  EXPECT_EQ(reported_.size(), 1u);
  EXPECT_EQ(Count(), 0u);
  // With an own id of 0 the rounds still report and expire peers, but they send no probe and make
  // no announcement, even with a transport set.
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(announcements_, 0u);
}

TEST_F(OnlineProbeServiceTest, TheAnnouncementFollowsItsPeriod) {
  UseTransport();
  // After the round at 1001 the next would need a time later than 1001001. The second announcement
  // at 31002 therefore shows that announcements keep their own schedule.
  cm::SetProbeRoundIntervalMs(1000000);
  const struct {
    uint64_t time;
    uint32_t period;
    uint32_t announcements;
  } steps[] = {{1001, 30000, 1}, {31001, 30000, 1}, {31002, 30000, 2}, {90000, 0xFFFFFFFF, 2}};
  for (const auto& step : steps) {
    PlantU32(kService + kPeriod, step.period);
    SetTime(step.time);
    cm::RunProbeRound(kService);
    EXPECT_EQ(announcements_, step.announcements) << step.time;
  }
}

TEST_F(OnlineProbeServiceTest, ProbesToSecureAddressesGoThroughTheTransportWithItsHeader) {
  UseTransport();
  std::vector<Sent> through;
  // Captures a local by reference, which is fine as long as the sends happen inside this test
  // body.
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
      kSendToDouble, [&](uint32_t, uint32_t address, uint32_t data, uint32_t length) {
        through.push_back(Describe(address, data, length));
      });
  const std::vector<uint8_t> header{0xA1, 0xA2, 0xA3};
  PlantBytes(kHeader, header);
  // The header double fills in pointer and length both times and changes only its answer, so the
  // answer alone decides whether the header is used. It captures the loop variable by reference,
  // so it must be registered again in each turn.
  for (const uint32_t answer : {1u, 0u}) {
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        kHeaderDouble, [&](uint32_t, uint32_t data, uint32_t length) {
          PlantU32(data, kHeader);
          PlantU32(length, 3);
          return answer;
        });
    cm::SendProbeMessage(kService, 0, MakeAddress("http://address=10.0.0.5;port=80"), 1234);
  }
  ASSERT_EQ(through.size(), 2u);
  std::vector<uint8_t> framed = header;
  const auto body = ProbeBytes(0, 77, 1234);
  framed.insert(framed.end(), body.begin(), body.end());
  // An answer of 1 puts the 3 header bytes in front of the 13-byte message, 16 in all; with an
  // answer of 0 the bare 13 bytes go out.
  EXPECT_EQ(through[0].bytes, framed);
  EXPECT_EQ(through[1].bytes, body);
  EXPECT_TRUE(sent_.empty());
  // Without a transport nothing is sent.
  PlantU32(kService + kTransportField, 0);
  cm::SendProbeMessage(kService, 0, Address(0), 1234);
  EXPECT_EQ(through.size(), 2u);
  // A message for such an address doesn't fall back to the plain sender when the transport is
  // missing; it is dropped.
  EXPECT_TRUE(sent_.empty());
}

TEST_F(OnlineProbeServiceTest, AnAddressReportIsTakenOnlyFromAHostTheServiceProbed) {
  Attach();
  UseTransport();
  PlantU32(kListener, kListenerClass.Table());
  std::vector<std::string> told;
  RegisterDouble<void(uint32_t, uint32_t)>(kListenerDouble, [&](uint32_t, uint32_t address) {
    told.push_back(HostOf(address) + "/" + std::to_string(cm::GetAddressPeerId(address)));
  });
  const std::string text = "udps://address=10.1.2.3;port=9";
  // A report is the kind byte 2 followed by the address text. The text has no terminator, so its
  // end comes from the datagram's size alone.
  std::vector<uint8_t> report{2};
  report.insert(report.end(), text.begin(), text.end());
  const uint32_t prober = MakeAddress("udp://address=10.0.0.5;port=80;peerid=17");
  const uint32_t stranger = MakeAddress("udp://address=10.0.0.66;port=80");
  // Without a listener nothing changes.
  cm::TrackPeerAddress(kService, prober, false);
  cm::RunProbeRound(kService);  // one probe sent to 10.0.0.5
  ASSERT_EQ(sent_.size(), 1u);
  Receive(MakeAddress("udp://address=10.0.0.5;port=4000"), report);
  EXPECT_EQ(HostOf(kTransport + 4), "");
  PlantU32(kService + kListenerField, kListener);
  // From a host it never probed: ignored.
  Receive(stranger, report);
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(HostOf(kTransport + 4), "");
  // From the probed host: the transport takes the address with the service's id.
  Receive(MakeAddress("udp://address=10.0.0.5;port=4000"), report);
  // The reported text has no peer id; the 77 is the service's own id, added before the listener is
  // told and the transport's address is set.
  EXPECT_EQ(told, std::vector<std::string>{"10.1.2.3/77"});
  EXPECT_EQ(HostOf(kTransport + 4), "10.1.2.3");
  EXPECT_EQ(cm::GetAddressPeerId(kTransport + 4), 77u);
  // Once the peer's lifetime is over its host's reports are ignored again.
  SetTime(1000 + 300001);
  Receive(MakeAddress("udp://address=10.0.0.5;port=4000"), report);
  // The peer expired at 1000 + 300000 = 301000 and the clock is at 301001. No round has run since,
  // so the lapse is noticed when the report arrives and doesn't wait for a round to drop the
  // entry.
  EXPECT_EQ(told.size(), 1u);
}

TEST_F(OnlineProbeServiceTest, AReportedHostNameIsNotLookedUp) {
  StartLoopbackNetwork();
  auto resolver = std::make_shared<TableResolver>();
  vdk::net::SetHostResolver(resolver);
  Attach();
  UseTransport();
  PlantU32(kListener, kListenerClass.Table());
  uint32_t told = 0;
  RegisterDouble<void(uint32_t, uint32_t)>(kListenerDouble, [&](uint32_t, uint32_t) { ++told; });
  PlantU32(kService + kListenerField, kListener);
  cm::TrackPeerAddress(kService, MakeAddress("udp://address=10.0.0.5;port=80;peerid=17"), false);
  // The host is probed and a listener is set, so everything a report needs is in place except a
  // numeric address. The name is then the one reason for refusing it.
  cm::RunProbeRound(kService);
  const std::string text = "udps://address=peer.test;port=9";
  std::vector<uint8_t> report{2};
  report.insert(report.end(), text.begin(), text.end());
  Receive(MakeAddress("udp://address=10.0.0.5;port=4000"), report);
  // The resolver is taken out and the network stopped before the checks, so that neither outlasts
  // the test. The local shared pointer keeps the list of names readable.
  vdk::net::SetHostResolver(nullptr);
  StopLoopbackNetwork();
  EXPECT_TRUE(resolver->asked.empty());
  EXPECT_EQ(told, 0u);
  EXPECT_EQ(HostOf(kTransport + 4), "");
}

TEST_F(OnlineProbeServiceTest, TheSearchMatchesHostAndPeerIdAndTheQueriesFollowIt) {
  Attach();
  const uint32_t first = MakeAddress("udp://address=10.0.0.5;port=80;peerid=17");
  cm::TrackPeerAddress(kService, first, false);
  // A second entry for the same peer at another port (pushed directly: tracking would merge it).
  const uint32_t second = MakeAddress("udp://address=10.0.0.5;port=81;peerid=17");
  // Pushes a copy of the first entry straight into the entry list and returns the new one.
  // Changing its port leaves the first entry alone, as each holds its own address.
  const uint32_t copy = cm::PushProbedPeer(kService + 16, Entry(0));
  cm::SetAddressPort(copy + kPeerAddress, 81);
  // The port is not compared and the first match wins, so asking for port 81 finds the entry at
  // port 80. A peer id is compared even when the asked address has none, which is why the next
  // search finds nothing.
  EXPECT_EQ(cm::FindProbedPeer(kService + 12, second), Entry(0));
  EXPECT_EQ(cm::FindProbedPeer(kService + 12, MakeAddress("udp://address=10.0.0.5;port=80")), 0u);
  EXPECT_EQ(
      cm::FindProbedPeer(kService + 12, MakeAddress("udp://address=10.0.0.6;port=80;peerid=17")),
      0u);
  // Translation: the entry's text differs from the asked address's text (another port).
  const uint32_t out = MakeAddress("udp://address=1.1.1.1;port=1");
  EXPECT_TRUE(cm::TranslateThroughProbedPeer(kService, second, out));
  // Translation answers with the address on record for the peer: port 81 was asked for, and the
  // first entry's port 80 comes back.
  EXPECT_EQ(cm::GetAddressPort(out), 80);
  // The identical text: no translation, out unchanged.
  const uint32_t out2 = MakeAddress("udp://address=1.1.1.1;port=1");
  EXPECT_FALSE(cm::TranslateThroughProbedPeer(kService, first, out2));
  EXPECT_EQ(cm::GetAddressPort(out2), 1);
  // Not in the list: unknown round trip, finished.
  PlantU8(kFinished, 0);
  EXPECT_EQ(
      cm::LookupPeerRoundTrip(kService, MakeAddress("udp://address=10.0.0.9;port=1"), kFinished),
      0xFFFFFFFFu);
  EXPECT_EQ(ReadU8(kFinished), 1u);
  // A measured round trip is returned, but "finished" is now 0, because this peer has had no
  // probes and more can follow.
  PlantU32(Entry(0) + kRoundTrip, 40);
  EXPECT_EQ(cm::LookupPeerRoundTrip(kService, first, kFinished), 40u);
  EXPECT_EQ(ReadU8(kFinished), 0u);
  // Forgetting erases the first match only.
  EXPECT_TRUE(cm::ForgetPeerAddress(kService, second));
  EXPECT_EQ(Count(), 1u);
  // The address to forget had port 81, yet the entry left over is the one at 81: the removal uses
  // the same search, which stops at the first entry, at port 80.
  EXPECT_EQ(cm::GetAddressPort(Entry(0) + kPeerAddress), 81);
}

TEST_F(OnlineProbeServiceTest, AnUpdateWithoutASentTimeKeepsTheRoundTrip) {
  Attach();
  cm::TrackPeerAddress(kService, MakeAddress("udp://address=10.0.0.5;port=80;peerid=17"), false);
  const uint32_t peer = Entry(0);
  PlantU32(peer + kRoundTrip, 55);
  SetTime(4000);
  // A sent time of 0 means that there is nothing to measure. The address and last-seen time are
  // still replaced, while the entry keeps its peer id 17 although the new address has none.
  EXPECT_TRUE(cm::UpdateProbedPeer(peer, MakeAddress("udp://address=10.0.0.5;port=91"), 0));
  EXPECT_EQ(ReadU32(peer + kRoundTrip), 55u);
  EXPECT_EQ(ReadU64(peer + kLastSeen), 4000u);
  EXPECT_EQ(cm::GetAddressPort(peer + kPeerAddress), 91);
  EXPECT_EQ(cm::GetAddressPeerId(peer + kPeerAddress), 17u);
  EXPECT_TRUE(cm::UpdateProbedPeer(peer, Address(1), 3990));
  // With a sent time, the round trip is the current time minus it: 4000 - 3990 = 10.
  EXPECT_EQ(ReadU32(peer + kRoundTrip), 10u);
}

TEST_F(OnlineProbeServiceTest, TheLocalAddressOfAKind) {
  const uint32_t out = MakeAddress("udp://address=1.1.1.1;port=1");
  EXPECT_FALSE(cm::GetLocalAddressOfKindBody(kService, 0, 3, out));  // no transport
  UseTransport();
  PlantString(kTexts + 0x7000, "udps://address=10.9.9.9;port=7");
  // UseTransport built an empty address here. It has to be destroyed before another is constructed
  // in its place; TearDown destroys the new one, since transport_made_ is already set.
  cm::DestroyEndpointAddress(kTransport + 4);
  cm::ConstructEndpointAddressFromText(kTransport + 4, kTexts + 0x7000);
  // Kind 3 matches the transport's udps address, which is copied to out. The same transport asked
  // for kind 2, or an out of 0, gives false.
  EXPECT_TRUE(cm::GetLocalAddressOfKindBody(kService, 0, 3, out));
  EXPECT_EQ(HostOf(out), "10.9.9.9");
  EXPECT_FALSE(cm::GetLocalAddressOfKindBody(kService, 0, 2, out));
  EXPECT_FALSE(cm::GetLocalAddressOfKindBody(kService, 0, 3, 0));
  EXPECT_FALSE(cm::GetLocalAddressOfKindBody(kService, 0, 1, out));  // no host list
}

TEST_F(OnlineProbeServiceTest, TeardownLeavesNoEntryAndDetachesTheReceivers) {
  Attach();
  for (uint32_t n = 0; n < 40; ++n) {
    cm::TrackPeerAddress(
        kService, MakeAddress("udp://address=10.0.1." + std::to_string(n) + ";port=80;peerid=1"),
        false);
  }
  EXPECT_EQ(Count(), 40u);
  uint32_t sender_deleted = 0;
  // Replaces the body from SetUp for this test. It writes to a local, so it must not be called
  // once the test body has ended; clearing service_live_ below also sees to that.
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kSenderDeleteDouble,
                                               [&](uint32_t sender, uint32_t flags) {
                                                 // Flag 1 asks the delete method to release the
                                                 // object's memory too, so the service treats the
                                                 // sender as its own.
                                                 EXPECT_EQ(flags, 1u);
                                                 ++sender_deleted;
                                                 return sender;
                                               });
  cm::DestroyAddressProbeService(kService);
  service_live_ = false;
  // The receiver outlives the service, so its pointer back to the service has to be cleared or it
  // would point to a destroyed object.
  EXPECT_EQ(ReadU32(kReceiver + kBackReference), 0u);
  EXPECT_EQ(sender_deleted, 1u);
  // The checking heap's teardown reports any node or address storage left behind.
}

TEST_F(OnlineProbeServiceTest, AReplyForwardedToTheThreadsServiceIsHandledThere) {
  Attach();
  cm::TrackPeerAddress(kService, MakeAddress("udp://address=10.0.0.5;port=80;peerid=17"), false);
  const uint32_t from = MakeAddress("udp://address=10.0.0.5;port=80");
  PlantBytes(kMessage, ProbeBytes(0, 17, 9));
  uint32_t current = 0;
  // Captures current by reference, so the assignment further down changes the answer without
  // another registration.
  RegisterDouble(cm::kCurrentProbeServiceEntry, [&current] { return current; });
  cm::ForwardProbeReplyToService(0, from, kMessage, 13);
  EXPECT_TRUE(sent_.empty());  // no service on this thread
  current = kService;
  cm::ForwardProbeReplyToService(0, from, kMessage, 13);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].bytes, ProbeBytes(1, 77, 9));
}

TEST_F(OnlineProbeServiceTest, TheProbeSenderForwardsItsBufferAndCountsIt) {
  constexpr uint32_t kProbeSender = 0x82608900;  // 24 bytes: received count +16, service +20
  constexpr uint32_t kBuffer = 0x82608A00;       // a pooled buffer: data +8, size +12, capacity +16
  const uint32_t from = MakeAddress("udp://address=10.0.0.5;port=80");
  PlantBytes(kMessage, ProbeBytes(0, 17, 9));
  PlantU32(kBuffer + kBufferData, kMessage);
  // The size claims 40 bytes while the capacity is 13. Cut to 13, the message is exactly one whole
  // probe and is echoed as usual.
  PlantU32(kBuffer + kBufferSize, 40);  // above the capacity: cut to it
  PlantU32(kBuffer + 16, 13);
  PlantU32(kProbeSender + 16, 0);
  PlantU32(kProbeSender + 20, 0);
  cm::ForwardProbeReply(kProbeSender, from, kBuffer);  // no service: only counted
  // The count goes up for each datagram that arrives, whether or not there is a service to hand it
  // to.
  EXPECT_EQ(ReadU32(kProbeSender + 16), 1u);
  EXPECT_TRUE(sent_.empty());
  PlantU32(kProbeSender + 20, kService);
  cm::ForwardProbeReply(kProbeSender, from, kBuffer);
  EXPECT_EQ(ReadU32(kProbeSender + 16), 2u);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].bytes, ProbeBytes(1, 77, 9));
}

TEST_F(OnlineProbeServiceTest, TwoServicesMeasureEachOther) {
  constexpr uint32_t kOther = 0x82600100;
  cm::ConstructAddressProbeService(kOther);
  PlantU32(kOther + kOwnId, 88);
  // Both services share the one sender, because the send double expects kSender as the port. Their
  // messages therefore land in the same sent_ list, in order.
  PlantU32(kOther + kSenderField, kSender);
  Attach();
  // This service (77, at 10.0.0.1) tracks the other (88, at 10.0.0.2); the other answers.
  cm::TrackPeerAddress(kService, MakeAddress("udp://address=10.0.0.2;port=80;peerid=88"), false);
  cm::RunProbeRound(kService);
  ASSERT_EQ(sent_.size(), 1u);
  // The test plays the network: it copies what one service sent into the datagram buffer and hands
  // it to the other, with the sending side's address as the source.
  PlantBytes(kMessage, sent_[0].bytes);
  cm::HandleProbeReply(kOther, MakeAddress("udp://address=10.0.0.1;port=80"), kMessage, 13);
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_[1].host, "10.0.0.1");
  EXPECT_EQ(sent_[1].peer_id, 77u);
  SetTime(1035);
  PlantBytes(kMessage, sent_[1].bytes);
  cm::HandleProbeReply(kService, MakeAddress("udp://address=10.0.0.2;port=80"), kMessage, 13);
  // The probe was stamped 1000 by this service and its echo is read at 1035. The other service
  // only repeats the stamp, so its own clock has no part in the result.
  EXPECT_EQ(ReadU32(Entry(0) + kRoundTrip), 35u);
  // TearDown destroys only kService, so this one must be destroyed here.
  cm::DestroyAddressProbeService(kOther);
}

// Endpoint records: a list of 100-byte records (group id, addresses +4, representative +12, best
// round trip +88, all-settled flag +92).
constexpr uint32_t kRecords = 0x82609000;  // the list {head, count}
constexpr uint32_t kQosResult = 0x82609100;
constexpr uint32_t kRepresentative = 12, kBest = 88, kSettled = 92;

// Adds a list of endpoint records to the service fixture, for the code that chooses a
// representative address for each record.
class OnlineAddressSelectionTest : public OnlineProbeServiceTest {
 protected:
  void SetUp() override {
    OnlineProbeServiceTest::SetUp();
    tavo::online::collections::ContainerListInit(kRecords);
    // The selection calls are given only the record list, so they have to find the service through
    // this entry.
    RegisterDouble(cm::kCurrentProbeServiceEntry, [] { return kService; });
    Attach();
  }
  void TearDown() override {
    // The records hold copies of addresses with storage of their own, so they are cleared before
    // the list itself is destroyed.
    cm::ClearEndpointRecordList(kRecords);
    tavo::online::collections::ContainerListDestroy(kRecords);
    OnlineProbeServiceTest::TearDown();
  }
  // A record holding copies of the addresses, appended to the list.
  uint32_t AddRecord(const std::vector<uint32_t>& addresses) {
    std::vector<uint8_t> blank(100, 0);
    PlantBytes(kScratch + 0x100, blank);
    // Inserting at the list's head word puts the record last, so a walk meets the records in the
    // order they were added. The QoS test relies on this to pair records with targets.
    const uint32_t node = tavo::online::collections::ContainerListInsert(
        kRecords, ReadU32(kRecords), kScratch + 0x100, 100);
    // The record's data starts 8 bytes into the node. It was copied in as zeros and is now
    // constructed in place, before the addresses are appended.
    const uint32_t record = node + 8;
    cm::ConstructEmptyEndpointRecord(record);
    for (const uint32_t a : addresses)
      cm::AppendAddressCopy(record + 4, a);
    return record;
  }
  // A tracked peer with a measured round trip (and probes counted to the limit when settled).
  void Probed(uint32_t address, uint32_t round_trip, bool settled) {
    cm::TrackPeerAddress(kService, address, false);
    const uint32_t peer = cm::FindProbedPeer(kService + 12, address);
    PlantU32(peer + kRoundTrip, round_trip);
    // A count at the limit makes the round-trip lookup report "finished"; a count of 0 leaves
    // probes to come.
    PlantU32(peer + kProbeCount, settled ? cm::ProbeRequestLimit() : 0);
  }
};

TEST_F(OnlineAddressSelectionTest, TheLowestRoundTripPicksTheRepresentative) {
  const uint32_t slow = MakeAddress("udp://address=10.0.0.5;port=80;peerid=17");
  const uint32_t fast = MakeAddress("udp://address=10.0.0.6;port=80;peerid=17");
  Probed(slow, 80, true);
  Probed(fast, 40, false);
  // The fast peer was last heard at another port: the representative is that translation.
  cm::SetAddressPort(cm::FindProbedPeer(kService + 12, fast) + kPeerAddress, 4000);
  const uint32_t unknown = MakeAddress("udp://address=10.0.0.9;port=80");
  const uint32_t chosen = AddRecord({slow, fast});
  const uint32_t untouched = AddRecord({unknown});
  // Gives the record a representative beforehand, to show that a selection without a measured
  // address leaves it alone.
  cm::SetRecordAddress(untouched, MakeAddress("udp://address=10.7.7.7;port=7"));
  const uint32_t same_text = AddRecord({slow});
  cm::SelectAllRecordAddresses(kRecords);
  // The lower of 80 and 40 wins, and the representative takes port 4000 from the probed entry, not
  // port 80 from the record's own address.
  EXPECT_EQ(ReadU32(chosen + kBest), 40u);
  EXPECT_EQ(HostOf(chosen + kRepresentative), "10.0.0.6");
  EXPECT_EQ(cm::GetAddressPort(chosen + kRepresentative), 4000);
  EXPECT_EQ(ReadU8(chosen + kSettled), 0u);  // the fast peer has probes left
  EXPECT_EQ(ReadU32(untouched + kBest), 0xFFFFFFFFu);
  EXPECT_EQ(HostOf(untouched + kRepresentative), "10.7.7.7");
  // An address that is not tracked counts as finished, so a record can be settled without having a
  // round trip.
  EXPECT_EQ(ReadU8(untouched + kSettled), 1u);
  EXPECT_EQ(ReadU32(same_text + kBest), 80u);
  // The entry's text equals the record's address, so there is no translation and the address
  // itself becomes the representative.
  EXPECT_EQ(cm::GetAddressPort(same_text + kRepresentative), 80);
  EXPECT_EQ(ReadU8(same_text + kSettled), 1u);
  // A record only improves on its selection until it is reset.
  PlantU32(cm::FindProbedPeer(kService + 12, slow) + kRoundTrip, 90);
  cm::SelectAllRecordAddresses(kRecords);
  // 90 is not lower than the stored 80, so the old choice stands. After the reset sets the best
  // value to 0xFFFFFFFF, 90 is accepted.
  EXPECT_EQ(ReadU32(same_text + kBest), 80u);
  cm::ResetAllRecordSelections(kRecords);
  EXPECT_EQ(ReadU32(same_text + kBest), 0xFFFFFFFFu);
  EXPECT_EQ(HostOf(same_text + kRepresentative), "");
  cm::SelectAllRecordAddresses(kRecords);
  EXPECT_EQ(ReadU32(same_text + kBest), 90u);
}

TEST_F(OnlineAddressSelectionTest, AQosResultGivesEachRecordItsMedianOrNone) {
  std::vector<uint32_t> firsts;
  for (const char* host : {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"}) {
    const uint32_t a = MakeAddress(std::string("udp://address=") + host + ";port=1");
    // The second address is the same in all four records, so the hosts checked at the end show
    // that the representative is taken from a record's first address.
    AddRecord({a, MakeAddress("udp://address=10.9.9.9;port=2")});
  }
  // Three targets: complete (25 ms), neither, partially complete (70 ms); a fourth record has
  // no target.
  PlantU32(kQosResult, 3);
  PlantU32(kQosResult + 4, 0);
  // The middle target has a median of 33 but no flag set, so its value must be ignored and not
  // merely be absent.
  const struct {
    uint8_t flags;
    uint16_t median;
  } targets[] = {{0x01, 25}, {0x00, 33}, {0x10, 70}};
  for (uint32_t i = 0; i < 3; ++i) {
    PlantU8(kQosResult + 8 + 24 * i, targets[i].flags);
    // Targets start at +8 and are 24 bytes apart, with the flags first and the median at +14. For
    // i = 2 the flags are at +56 and the median at +70.
    PlantU16(kQosResult + 8 + 24 * i + 14, targets[i].median);
  }
  cm::ApplyQosResultsTo(kRecords, kQosResult);
  const uint32_t expected[] = {25, 0xFFFFFFFF, 70, 0xFFFFFFFF};
  const char* hosts[] = {"10.0.0.1", "10.0.0.2", "10.0.0.3", ""};
  for (uint32_t i = 0; i < 4; ++i) {
    uint32_t seen = 0;
    uint32_t record = 0;
    // Walks to the record with index i: the count goes up for each record, and returning true once
    // it has passed i ends the walk there.
    tavo::online::connection_manager::WalkOwnedList<cm::EndpointRecord>(kRecords, [&](uint32_t r) {
      if (seen++ == i) record = r;
      return seen > i;
    });
    EXPECT_EQ(ReadU32(record + kBest), expected[i]) << i;
    EXPECT_EQ(HostOf(record + kRepresentative), hosts[i]) << i;
  }
}

}  // namespace
