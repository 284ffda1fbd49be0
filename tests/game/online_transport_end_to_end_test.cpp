// The transport end to end between two connection managers of one instance, each on a loopback
// UDP port of its own: every packet goes through the real send (the manager's queue and update
// pass), the network layer, the receive pass, the intake, the dispatch by port and the stream's
// receive side. The handshake, reliable data reaching the peer's connection user in order, a
// connect that times out, a refused connection, a peer whose socket goes away mid-stream,
// datagrams a manager addresses to itself, the acknowledgements of one pump grouped and a
// shutdown with datagrams still queued.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_driven_clock.h"
#include "game/online_net_fixture.h"
#include "online/connection_manager/connection/connection_connect.h"
#include "online/connection_manager/connection/connection_data_send.h"
#include "online/connection_manager/manager/connection_manager.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/framework/framework_root.h"
#include "online/connection_manager/manager/local_addresses.h"
#include "online/connection_manager/traffic/manager_update.h"
#include "online/connection_manager/manager/network_thread.h"
#include "online/connection_manager/streams/stream_demultiplexing.h"
#include "online/connection_manager/streams/stream_port_bindings.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connection_manager/connection/transport_connections.h"
#include "online/connection_manager/connection/transport_object_teardown.h"
#include "online/connections/calls/call_completion.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/keep_alive/keep_alive_control.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/sockets/operation_set.h"
#include "online/core_runtime/statistics/rate_meter.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/online_methods.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/timing/framework_clock.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;
namespace so = tavo::online::shared_objects;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

constexpr uint32_t kTexts = 0x82600000;  // address texts, 0x80 apart
constexpr uint32_t kResult = 0x82601000;
constexpr uint32_t kCompletion = 0x82601010;  // the connects' completion object (a call context)
constexpr uint32_t kScratch = 0x82601100;
constexpr uint32_t kListener = 0x82601200;  // a listener object: its class word
constexpr uint32_t kCalls = 0x82602000;     // call contexts, 0x80 apart

// Manager: the socket wait set +1572, the pending list +1992; a stream is 64 bytes, its
// connection table's first entry at +36; a connection: its class word +0, listener +84, state
// +136, remote session +192, local session +193; a packet's payload +36, a buffer's data +8.
// The SharedSocket's packets-sent meter +2112 (the SharedSocket +2032, its limits +72, the meter
// +8 in them).
constexpr uint32_t kManagerSize = 2344, kWaitSet = 1572, kPending = 1992, kPacketsSent = 2112;
constexpr uint32_t kStreamSize = 112, kStreamTable = 36, kStreamListener = 16;
constexpr uint32_t kListenerField = 84, kState = 136, kRemoteSession = 192, kLocalSession = 193;
constexpr uint32_t kPacketPayload = 36, kBufferData = 8;
// A stream type's settings entry: its packing byte +24 (packets share datagrams).
constexpr uint32_t kPackingField = 24;
// Call context fields: state +12, result code +36.
constexpr uint32_t kCallState = 12, kCallResult = 36;

constexpr uint8_t kStreamPort = 2;  // every stream here listens on stream port 2 (type 2)

// Doubles of this test at the end of the transport run.
constexpr uint32_t kUserDeliver = MethodRun(50, MethodGroup::kTransport).Address(63);
constexpr uint32_t kAccept = MethodRun(50, MethodGroup::kTransport).Address(62);
constexpr uint32_t kTerminated = MethodRun(50, MethodGroup::kTransport).Address(61);
constexpr uint32_t kTimedOpening = MethodRun(50, MethodGroup::kTransport).Address(60);
constexpr uint32_t kPeerGone = MethodRun(50, MethodGroup::kTransport).Address(59);
constexpr uint32_t kOwnsTermination = MethodRun(50, MethodGroup::kTransport).Address(58);

// The connection's own class with one slot replaced.
template <uint32_t kSlot, uint32_t kAddress>
constexpr auto OwnSlotsWith() {
  std::array<uint32_t, cm::kConnectionSlotCount> slots{};
  for (uint32_t slot = 0; slot < cm::kConnectionSlotCount; ++slot)
    slots[slot] = cm::kConnectionMethods.Address(slot);
  slots[kSlot] = kAddress;
  return slots;
}
// The peer's connection user: its data delivery (slot 34) the test's.
constexpr auto kUserSlots = OwnSlotsWith<cm::kDeliverTransportDataSlot, kUserDeliver>();
constinit const fn::FrameworkClass kUserConnection{"ConnectionUserDouble", kUserSlots};
// Its opening query moves the driven clock 50 ms per look (the waiting connect's poll).
constexpr auto kTimedSlots = OwnSlotsWith<cm::kConnectionIsOpeningSlot, kTimedOpening>();
constinit const fn::FrameworkClass kTimedConnection{"TimedConnectionDouble", kTimedSlots};
// A listener whose accept (slot 1) and termination notice (slot 2) are doubles.
constexpr std::array<uint32_t, 5> kListenerSlots{0, kAccept, kTerminated, kPeerGone,
                                                 kOwnsTermination};
constinit const fn::FrameworkClass kListenerClass{"ListenerDouble", kListenerSlots};

struct End {
  uint32_t manager = 0;
  uint16_t port = 0;
  uint32_t stream = 0;
  std::vector<uint32_t> streams;  // every stream of the manager
};

class OnlineTransportEndToEndTest : public OnlineNetTest {
 protected:
  void SetUp() override {
    OnlineNetTest::SetUp();
    clock_.emplace();
    clock_->SetFrameworkTime(10000);
    ASSERT_NE(cm::AcquireFrameworkRoot(), 0u);
    tavo::online::connections::ConstructCallContext(kCompletion);
    RegisterDouble<void(uint32_t, uint32_t, uint64_t)>(
        kUserDeliver, [this](uint32_t, uint32_t packet, uint64_t) {
          const uint32_t payload = ReadU32(packet + kPacketPayload);
          delivered_.push_back(payload != 0 ? ReadU32(ReadU32(payload + kBufferData)) : 0);
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kAccept, [this](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
          ++asked_;
          return 0u;
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kTerminated, [this](uint32_t, uint32_t c, uint32_t reason) {
          terminated_.push_back({c, reason});
          tavo::online::connections::FailCallsOnConnection(
              tavo::online::remote_calls::GetPendingCallTable(), c, 0);
        });
    // The listener owns the termination: the connection stays for the test to read.
    RegisterDouble<uint32_t(uint32_t)>(kOwnsTermination, [](uint32_t) { return 1u; });
    RegisterDouble<void(uint32_t, uint32_t)>(kPeerGone, [this](uint32_t, uint32_t) { ++gone_; });
    RegisterDouble<uint32_t(uint32_t)>(kTimedOpening, [this](uint32_t c) {
      clock_->Advance(50);
      return ReadU32(c + kState) == 1u ? 1u : 0u;
    });
  }
  void TearDown() override {
    for (uint32_t i = 0; i < calls_; ++i) tavo::online::connections::DestroyCallContext(Call(i));
    for (End& end : ends_) Close(end);
    for (uint32_t i = 0; i < made_; ++i) {
      cm::DestroyEndpointAddress(addresses_[i]);
      cr::FrameworkRelease(addresses_[i], cr::AllocationCategory::kObject);
    }
    tavo::online::serialisation::ReleaseFrameworkRoot();
    clock_.reset();
    OnlineNetTest::TearDown();
  }

  // A manager with a loopback port of its own and a type-2 stream on stream port 2.
  End& Open() {
    End& end = ends_.emplace_back();
    end.manager = cr::FrameworkAllocate(kManagerSize, cr::AllocationCategory::kObject);
    EXPECT_NE(end.manager, 0u);
    cm::ConstructConnectionManager(end.manager);
    EXPECT_TRUE(cm::AcquireTransportPort(end.manager, 0, kScratch, 0, end.manager));
    end.port = ReadU16(kScratch);
    EXPECT_NE(end.port, 0u);
    end.stream = AddStream(end, kStreamPort);
    return end;
  }
  uint32_t AddStream(End& end, uint8_t port) {
    const uint32_t stream = cr::FrameworkAllocate(kStreamSize, cr::AllocationCategory::kObject);
    cm::ConstructTransportStream(stream, end.manager, 2, 0, 0);
    EXPECT_TRUE(cm::BindStreamPort(stream, port, 0));
    end.streams.push_back(stream);
    return stream;
  }
  void Close(End& end) {
    if (end.manager == 0) return;
    for (const uint32_t stream : end.streams) cm::DeleteTransportStream(stream, 1);
    end.streams.clear();
    cm::FrameworkShutdown(end.manager);
    cr::FrameworkRelease(end.manager, cr::AllocationCategory::kObject);
    end.manager = 0;
  }
  // The address of `port`'s stream `stream` on the loopback interface (or at `host`).
  uint32_t AddressOf(uint16_t port, uint8_t stream = kStreamPort,
                     const std::string& host = "127.0.0.1") {
    const uint32_t text = kTexts + 0x80 * made_;
    PlantString(text, "udp://address=" + host + ";port=" + std::to_string(port) +
                          ";stream=" + std::to_string(stream));
    const uint32_t address = cr::FrameworkAllocate(0x80, cr::AllocationCategory::kObject);
    cm::ConstructEndpointAddressFromText(address, text);
    addresses_[made_++] = address;
    return address;
  }
  // A's connection to `to`'s stream, its connect begun with a completion object.
  uint32_t BeginConnect(const End& from, uint16_t to, uint8_t stream = kStreamPort,
                        const std::string& host = "127.0.0.1") {
    const uint32_t c = cm::OpenConnection(from.stream, AddressOf(to, stream, host), from.port);
    EXPECT_NE(c, 0u);
    cm::ConnectTransportConnection(kResult, c, 0, 0, kCompletion, 0, 5000);
    EXPECT_EQ(ReadU32(kResult), 0x00010001u);
    return c;
  }
  // Runs each open manager's transport pump (the update pass, the receive pass, the dispatch)
  // until `done` holds: the loop waits on the managers' sockets between rounds, bounded at 20 s.
  bool DriveUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < limit) {
      for (const End& end : ends_) {
        if (end.manager != 0) cm::PumpTransportOnce(end.manager);
      }
      if (done()) return true;
      for (const End& end : ends_) {
        if (end.manager != 0) cr::WaitForSocketOperations(end.manager + kWaitSet, 5);
      }
    }
    return done();
  }
  static uint32_t SentDatagrams(const End& end) {
    return cr::RateMeterTotal(end.manager + kPacketsSent, tavo::online::strings::CurrentTime());
  }
  uint32_t FirstConnection(uint32_t stream) const { return ReadU32(ReadU32(stream + kStreamTable)); }
  uint32_t Message(uint32_t word) {
    const uint32_t b = so::PooledBufferObjectAlloc();
    so::PooledBufferCreate(b, 16);
    PlantU32(kScratch, word);
    so::PooledBufferWrite(b, kScratch, 4, 0);
    return b;
  }
  static constexpr uint32_t Call(uint32_t i) { return kCalls + 0x80 * i; }
  // A call in progress sent on `connection`.
  uint32_t CallOn(uint32_t connection) {
    const uint32_t call = Call(calls_++);
    tavo::online::connections::ConstructCallContext(call);
    EXPECT_TRUE(tavo::online::connections::BeginCall(call));
    tavo::online::connections::BindCallToConnection(call, connection, 1);
    return call;
  }
  // A connected pair: A's connection and B's accepted one.
  std::pair<uint32_t, uint32_t> Connected(End& a, End& b) {
    const uint32_t c = BeginConnect(a, b.port);
    EXPECT_TRUE(DriveUntil([&] {
      return ReadU32(c + kState) == 2u && cm::CountStreamConnections(b.stream) == 1u &&
             ReadU32(FirstConnection(b.stream) + kState) == 2u;
    }));
    return {c, cm::CountStreamConnections(b.stream) == 1u ? FirstConnection(b.stream) : 0u};
  }
  // A connected pair whose accepted connection is the user double; A's connection.
  uint32_t ConnectedToUser(End& a, End& b) {
    const auto [c, accepted] = Connected(a, b);
    EXPECT_NE(accepted, 0u);
    if (accepted != 0) PlantU32(accepted, kUserConnection.Table());
    return c;
  }
  // A reliable 1 KB message on `connection`: words `first`, `first` + 4, ...
  void SendKilobyte(uint32_t connection, uint32_t first) {
    const uint32_t m = so::PooledBufferObjectAlloc();
    so::PooledBufferCreate(m, 1024);
    for (uint32_t i = 0; i < 1024; i += 4) PlantU32(kTexts + i, first + i);
    so::PooledBufferWrite(m, kTexts, 1024, 0);
    cm::SendConnectionData(kResult, connection, m, cm::kSendReliable);
    EXPECT_EQ(ReadU32(kResult), 0x00010001u);
    fn::RefCountedReleaseCall(m);
  }

  std::optional<DrivenCounter> clock_;
  std::vector<End> ends_ = [] {
    std::vector<End> v;
    v.reserve(4);
    return v;
  }();
  std::array<uint32_t, 16> addresses_{};
  uint32_t made_ = 0;
  uint32_t calls_ = 0;
  uint32_t asked_ = 0, gone_ = 0;
  std::vector<std::pair<uint32_t, uint32_t>> terminated_;
  std::vector<uint32_t> delivered_;
};

TEST_F(OnlineTransportEndToEndTest, TwoManagersCompleteTheHandshake) {
  End& a = Open();
  End& b = Open();
  const uint32_t c = BeginConnect(a, b.port);
  EXPECT_EQ(ReadU32(c + kState), 1u);  // connecting
  ASSERT_TRUE(DriveUntil([&] {
    return ReadU32(c + kState) == 2u && cm::CountStreamConnections(b.stream) == 1u &&
           ReadU32(FirstConnection(b.stream) + kState) == 2u;
  }));
  const uint32_t accepted = FirstConnection(b.stream);
  // Each side knows the other's session id; a session id is never 0.
  EXPECT_EQ(ReadU8(c + kRemoteSession), ReadU8(accepted + kLocalSession));
  EXPECT_EQ(ReadU8(accepted + kRemoteSession), ReadU8(c + kLocalSession));
  EXPECT_NE(ReadU8(c + kLocalSession), 0u);
  EXPECT_NE(ReadU8(accepted + kLocalSession), 0u);
  EXPECT_EQ(cm::CountStreamConnections(a.stream), 1u);
}

TEST_F(OnlineTransportEndToEndTest, ReliableDataReachesThePeersUserInOrder) {
  End& a = Open();
  End& b = Open();
  const auto [c, accepted] = Connected(a, b);
  ASSERT_NE(accepted, 0u);
  PlantU32(accepted, kUserConnection.Table());
  std::vector<uint32_t> expected;
  for (uint32_t i = 0; i < 30; ++i) {
    const uint32_t m = Message(0xC0DE0000 + i);
    cm::SendConnectionData(kResult, c, m, cm::kSendReliable);
    EXPECT_EQ(ReadU32(kResult), 0x00010001u) << i;
    fn::RefCountedReleaseCall(m);
    expected.push_back(0xC0DE0000 + i);
  }
  ASSERT_TRUE(DriveUntil([&] { return delivered_.size() >= expected.size(); }));
  EXPECT_EQ(delivered_, expected);
}

TEST_F(OnlineTransportEndToEndTest, AMessageOfOneKilobyteGoesAsTwoFragmentsThatFitTheirDatagrams) {
  End& a = Open();
  End& b = Open();
  const auto [c, accepted] = Connected(a, b);
  ASSERT_NE(accepted, 0u);
  PlantU32(accepted, kUserConnection.Table());
  SendKilobyte(c, 0xF0000000);
  // Each fragment's payload is at most the stream's largest payload, whose packet fits the
  // datagram the update pass builds (1000 bytes less its 31-byte allowance): 940 then 84 bytes.
  EXPECT_EQ(cm::MaxPayloadSize(a.stream), 940u);
  ASSERT_TRUE(DriveUntil([&] { return delivered_.size() >= 2; }));
  EXPECT_EQ(delivered_, (std::vector<uint32_t>{0xF0000000, 0xF0000000 + 940}));
}

TEST_F(OnlineTransportEndToEndTest, AConnectToAnAbsentPeerTimesOut) {
  End& b = Open();
  const uint16_t absent = b.port;
  Close(b);  // nothing listens on the port any more
  End& a = Open();
  const uint32_t c = cm::OpenConnection(a.stream, AddressOf(absent), a.port);
  ASSERT_NE(c, 0u);
  PlantU32(c, kTimedConnection.Table());
  // The waiting form: no completion object, a time-out of 300 ms.
  cm::ConnectTransportConnection(kResult, c, 0, 0, 0, 0, 300);
  EXPECT_EQ(ReadU32(kResult), 0x80050008u);
  EXPECT_EQ(ReadU32(c + kState), 0u);  // back to idle
}

TEST_F(OnlineTransportEndToEndTest, ARefusedConnectionIsNotMade) {
  End& a = Open();
  End& b = Open();
  PlantU32(kListener, kListenerClass.Table());
  PlantU32(b.stream + kStreamListener, kListener);
  const uint32_t c = BeginConnect(a, b.port);
  ASSERT_TRUE(DriveUntil([&] { return asked_ >= 1; }));
  EXPECT_EQ(asked_, 1u);
  EXPECT_EQ(cm::CountStreamConnections(b.stream), 0u);
  EXPECT_EQ(ReadU32(c + kState), 1u);  // still connecting: the peer answered nothing
}

TEST_F(OnlineTransportEndToEndTest, APeerWhoseSocketClosesEndsItsCallsWithConnectionGone) {
  End& a = Open();
  End& b = Open();
  const auto [c, accepted] = Connected(a, b);
  ASSERT_NE(accepted, 0u);
  PlantU32(c + kListenerField, kListener);
  PlantU32(kListener, kListenerClass.Table());
  const std::vector<uint32_t> calls{CallOn(c), CallOn(c)};
  Close(b);  // the peer's manager and socket go away mid-stream
  tavo::online::connections::SetKeepAliveInterval(c, 1000);
  for (uint32_t tick = 0; tick < 10 && terminated_.empty(); ++tick) {
    clock_->Advance(1001);
    cm::PumpTransportOnce(a.manager);
  }
  ASSERT_EQ(terminated_.size(), 1u);
  EXPECT_EQ(terminated_[0].first, c);
  EXPECT_EQ(terminated_[0].second, 2u);  // the peer stopped answering
  for (const uint32_t call : calls) {
    EXPECT_EQ(ReadU32(call + kCallState), 3u);  // Failed
    EXPECT_EQ(ReadU32(call + kCallResult), 0x80010004u);
  }
  EXPECT_EQ(gone_, 0u);
}

// A connection from one stream of a manager to another stream of the same manager, addressed
// at the manager's own bound address (the address and port its socket reports: 127.0.0.1 here):
// every datagram is delivered locally into the manager's own socket, none goes through the
// network. The handshake completes and a reliable message reaches the other stream's connection
// user: each local delivery leaves the socket waiting for the receive pass, which the pump runs
// although no socket wait reports it.
TEST_F(OnlineTransportEndToEndTest, DatagramsAManagerAddressesToItselfAreDeliveredLocally) {
  constexpr uint8_t kOtherPort = 3;
  End& a = Open();
  const uint32_t other = AddStream(a, kOtherPort);
  const uint32_t c = BeginConnect(a, a.port, kOtherPort, "127.0.0.1");
  ASSERT_TRUE(DriveUntil([&] {
    return ReadU32(c + kState) == 2u && cm::CountStreamConnections(other) == 1u &&
           ReadU32(FirstConnection(other) + kState) == 2u;
  }));
  const uint32_t accepted = FirstConnection(other);
  EXPECT_NE(accepted, c);
  EXPECT_EQ(ReadU8(c + kRemoteSession), ReadU8(accepted + kLocalSession));
  EXPECT_EQ(ReadU8(accepted + kRemoteSession), ReadU8(c + kLocalSession));
  PlantU32(accepted, kUserConnection.Table());
  const uint32_t m = Message(0x5E1F0001);
  cm::SendConnectionData(kResult, c, m, cm::kSendReliable);
  EXPECT_EQ(ReadU32(kResult), 0x00010001u);
  fn::RefCountedReleaseCall(m);
  ASSERT_TRUE(DriveUntil([&] { return !delivered_.empty(); }));
  EXPECT_EQ(delivered_, (std::vector<uint32_t>{0x5E1F0001}));
  // Nothing was sent to the network: the manager's packets-sent meter never counted.
  EXPECT_EQ(SentDatagrams(a), 0u);
}

// The two fragments of a 1 KB message arrive as two datagrams; the peer's pump reads both before
// its update, so in a stream type that packs packets their two acknowledgements leave together in
// one datagram.
TEST_F(OnlineTransportEndToEndTest, TheAcknowledgementsOfOnePumpLeaveInOneDatagram) {
  End& a = Open();
  End& b = Open();
  const uint32_t c = ConnectedToUser(a, b);
  PlantU8(tavo::online::serialisation::GetPacketKindSettings(2) + kPackingField, 1);
  SendKilobyte(c, 0xA0000000);
  const uint32_t sent_by_a = SentDatagrams(a);
  cm::PumpTransportOnce(a.manager);
  ASSERT_EQ(SentDatagrams(a) - sent_by_a, 2u);  // a datagram per fragment
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (cr::WaitForSocketOperations(b.manager + kWaitSet, 5) == 0)
    ASSERT_LT(std::chrono::steady_clock::now(), limit);
  const uint32_t sent_by_b = SentDatagrams(b);
  cm::PumpTransportOnce(b.manager);
  EXPECT_EQ(delivered_, (std::vector<uint32_t>{0xA0000000, 0xA0000000 + 940}));
  EXPECT_EQ(SentDatagrams(b) - sent_by_b, 1u);
}

TEST_F(OnlineTransportEndToEndTest, AShutdownWithDatagramsQueuedReleasesThemUnsent) {
  End& a = Open();
  End& b = Open();
  const auto [c, accepted] = Connected(a, b);
  ASSERT_NE(accepted, 0u);
  PlantU32(accepted, kUserConnection.Table());
  // Three messages queued in A's pending list (the update pass has not run since).
  for (uint32_t i = 0; i < 3; ++i) {
    const uint32_t m = Message(0xD0D00000 + i);
    cm::SendConnectionData(kResult, c, m, cm::kSendReliable);
    EXPECT_EQ(ReadU32(kResult), 0x00010001u);
    fn::RefCountedReleaseCall(m);
  }
  ASSERT_NE(ReadU32(a.manager + kPending + 4), 0u);  // the pending list's size (+4) is not 0
  Close(a);  // FrameworkShutdown: the queued packets are dropped, each released once
  // B's receive passes find nothing: the datagrams were never sent.
  for (int round = 0; round < 20; ++round) cm::PumpTransportOnce(b.manager);
  EXPECT_TRUE(delivered_.empty());
}

}  // namespace
