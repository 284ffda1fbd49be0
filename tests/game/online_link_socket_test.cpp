// The datagram socket object on loopback: its construction and teardown, datagrams held back by
// its send queue pair for bandwidth and latency or dropped for loss on a driven clock and then
// sent to a loopback peer, and a relay whose network host sends through the socket.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_driven_clock.h"
#include "game/online_net_fixture.h"
#include "game/online_pooled_buffer.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/core_runtime/packets/packets_records.h"
#include "online/core_runtime/sockets/net_socket.h"
#include "online/core_runtime/sockets/operation_set.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/online_methods.h"
#include "online/serialisation/links/address_mapping.h"
#include "online/serialisation/links/condition_queues.h"
#include "online/serialisation/links/datagram_socket.h"
#include "online/serialisation/links/packet_relay.h"
#include "online/serialisation/links/serialisation_links_records.h"
#include "online/strings/events/packet_delay_line.h"

namespace {

namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;
namespace se = tavo::online::serialisation;
namespace st = tavo::online::strings;
namespace net = vdk::net;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

// Works the send side of a datagram socket by hand: a test pushes a buffer and an address into the
// send line, moves the framework clock, and SendReady passes what has come due to the network
// layer, where a plain peer socket reads it back through Receive. The network host is a block of
// planted fields plus a method table with two filled slots. The socket's lines point at the
// conditions inside that block, so replanting them changes a socket already built. The operation
// set has to be ready before a socket takes slots from it and has to outlive that socket. Line
// delays follow framework time, while the wait for the peer follows real time.
constexpr vdk::own::Block kRun = MethodRun(48, MethodGroup::kSockets);
// Addresses for the host double's two methods; the relay test attaches its lambdas to them with
// RegisterDouble.
constexpr uint32_t kSendAddress = kRun.Address(57), kMappingAddress = kRun.Address(58);
// The position is the contract: index 7 is the host's send and index 9 gives its mapping table.
// The zero entries have no method behind them, so code under test that calls another slot needs it
// filled here first.
constexpr std::array<uint32_t, 10> kHostSlots{
    0, 0, 0, 0, 0, 0, 0, kSendAddress, 0, kMappingAddress};
constinit const fn::FrameworkClass kHostDoubleClass{"LoopbackHostDouble", kHostSlots};

// Fixed guest blocks, so a larger object must still end before its neighbour: the socket's 288
// bytes (0x120) stop short of the set at +0x200.
constexpr uint32_t kSocket = 0x82610000;   // a 288-byte datagram socket
constexpr uint32_t kSet = 0x82610200;      // its operation set
constexpr uint32_t kHost = 0x82618000;     // network host fields (about 1,550 bytes)
constexpr uint32_t kMapping = 0x82610600;  // mapping table
constexpr uint32_t kRelay = 0x82610640;
constexpr uint32_t kPacket = 0x82610700;
constexpr uint32_t kPeerAddress = 0x82610800;  // 32-byte block: the loopback peer
constexpr uint32_t kFromLength = 0x82610820;
constexpr uint32_t kFrom = 0x82610830;
constexpr uint32_t kOutBuffer = 0x82610850;
constexpr uint32_t kOutAddress = 0x82610860;
constexpr uint32_t kBuffers = 0x82610900;  // 20-byte buffers, 32 apart
constexpr uint32_t kData = 0x82611000;     // 256 bytes per buffer
constexpr uint32_t kReceived = 0x82614000;
// Offsets inside the socket. Each line is 40 bytes, a bandwidth queue at +0 and a latency and loss
// queue at +24, so the send line runs from 208 to 248 and the receive line from 248 to the
// socket's end at 288.
constexpr uint32_t kSendLine = 208, kReceiveLine = 248, kSendOperation = 168,
                   kReceiveOperation = 172;
// The host that the relayed datagram's header names; its low byte 0x42 comes first in the wire
// bytes.
constexpr uint32_t kFixedHost = 0x7F000042;

uint32_t Buffer(uint32_t i) {
  return kBuffers + 32 * i;
}

class FixedHostResolver final : public net::HostResolver {
 public:
  // Answers every name with the one fixed host, so the relay test depends on no real name lookup.
  std::optional<std::vector<uint32_t>> Resolve(const std::string&) override {
    return std::vector<uint32_t>{kFixedHost};
  }
};

class OnlineLinksSocketTest : public OnlineNetTest {
 protected:
  void SetUp() override {
    OnlineNetTest::SetUp();
    // The first word of the host is its method table, through which the double's slots are
    // reached.
    PlantU32(kHost, kHostDoubleClass.Table());
    // Conditions a shape the send line and conditions b the receive line; only sending is slowed
    // here.
    PlantConditions(kHost + offsetof(se::NetworkHostLinkFields, conditions_a), 8000, 30, 0.0f);
    PlantConditions(kHost + offsetof(se::NetworkHostLinkFields, conditions_b),
                    se::kUnlimitedBandwidth, 0, 0.0f);
    cr::SocketOperationSetInit(kSet);
  }

  void TearDown() override {
    // Only tests that called OpenPeer have a socket to close; the initial 0xFFFFFFFF marks none.
    if (peer_ != 0xFFFFFFFF) net::NetDll_closesocket(1, peer_);
    cr::SocketOperationSetDestroy(kSet);
    OnlineNetTest::TearDown();
  }

  // Fills a 28-byte conditions record: bandwidth in bits per second at +12, latency in
  // milliseconds at +16 and the loss probability, a float from 0 to 1, at +24. The other words are
  // cleared.
  void PlantConditions(uint32_t at, uint32_t bandwidth, int32_t latency, float loss) {
    PlantU32(at, 0);
    PlantU32(at + 4, 0);
    PlantU32(at + 8, 0);
    PlantU32(at + 12, bandwidth);
    PlantU32(at + 16, static_cast<uint32_t>(latency));
    PlantU32(at + 20, 0);
    PlantFloat(at + 24, loss);
  }

  // A plain UDP socket bound to a loopback port the layer picks; its address at kPeerAddress.
  void OpenPeer() {
    peer_ = net::NetDll_socket(1, 2, net::kSockDgram, 17);
    ASSERT_NE(peer_, 0xFFFFFFFFu);
    // Port 0 asks for a free port; getsockname below writes the chosen one back into the same
    // block, which then serves as the destination for sends.
    PlantAddress(kPeerAddress, kLoopback, 0);
    for (uint32_t b = 16; b < 32; b += 4) PlantU32(kPeerAddress + b, 0);
    ASSERT_EQ(net::NetDll_bind(1, peer_, vdk::GuestPtr<net::SockAddrIn>(kPeerAddress), 16), 0);
    PlantU32(kFromLength, 16);
    ASSERT_EQ(net::NetDll_getsockname(1, peer_, vdk::GuestPtr<net::SockAddrIn>(kPeerAddress),
                                      vdk::GuestPtr<vdk::be_s32>(kFromLength)),
              0);
  }

  // The next datagram the peer receives (empty after 30 s without one).
  std::vector<uint8_t> Receive() {
    int32_t received = -1;
    // Real time, not the driven clock: the datagram crosses the real loopback, and framework time
    // stands still while this waits.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (received < 0 && std::chrono::steady_clock::now() < give_up) {
      // The length is both input and output of recvfrom, so it is set again before each try.
      PlantU32(kFromLength, 16);
      received = net::NetDll_recvfrom(1, peer_, kReceived, 2048, 0,
                                      vdk::GuestPtr<net::SockAddrIn>(kFrom),
                                      vdk::GuestPtr<vdk::be_s32>(kFromLength));
      if (received < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (received < 0) return {};
    return ReadBytes(kReceived, static_cast<size_t>(received));
  }

  // Sends every datagram the send line has ready; returns the buffers sent.
  std::vector<uint32_t> SendReady() {
    std::vector<uint32_t> sent;
    // Each datagram taken is sent before it is popped, so its buffer and address are used while
    // the line still has the entry.
    while (st::DelayLineTakeReady(kSocket + kSendLine, kOutBuffer, kOutAddress)) {
      const uint32_t buffer = ReadU32(kOutBuffer);
      EXPECT_EQ(cr::SendBufferTo(kSocket, buffer, kOutAddress), 0u);
      st::DelayLinePopReady(kSocket + kSendLine);
      sent.push_back(buffer);
    }
    return sent;
  }

  uint32_t peer_ = 0xFFFFFFFF;
};

TEST_F(OnlineLinksSocketTest, AFreshSocketIsClosedWithItsOperationsAndQueuePairs) {
  se::ConstructDatagramSocket(kSocket, kSet, 0, kHost);
  EXPECT_EQ(ReadU32(kSocket), 3u);            // closed
  EXPECT_EQ(ReadU32(kSocket + 144), 0xFFFFFFFFu);  // no handle
  EXPECT_EQ(ReadU32(kSocket + 160), kSet);
  EXPECT_EQ(ReadU8(kSocket + 164), 0u);
  EXPECT_EQ(ReadU8(kSocket + 165), 0u);
  // The set's slots start at +20, four bytes each; the send operation registers first and gets
  // slot 0, the receive operation slot 1.
  EXPECT_EQ(ReadU32(kSocket + kSendOperation), ReadU32(kSet + 20));  // the first free slot
  EXPECT_EQ(ReadU32(kSocket + kReceiveOperation), ReadU32(kSet + 24));
  EXPECT_EQ(ReadU16(kSocket + 176), 2u);
  EXPECT_EQ(ReadU32(kSocket + 180), 0u);
  EXPECT_EQ(ReadU32(kSocket + kSendLine), se::BandwidthQueueTable());
  EXPECT_EQ(ReadU32(kSocket + kSendLine + 24), se::LatencyLossQueueTable());
  // The line stores the address of the host's conditions, not a copy of them.
  EXPECT_EQ(ReadU32(kSocket + kSendLine + 12),
            kHost + offsetof(se::NetworkHostLinkFields, conditions_a));
  EXPECT_EQ(ReadU32(kSocket + kReceiveLine + 12),
            kHost + offsetof(se::NetworkHostLinkFields, conditions_b));

  // Flags 0 tear the socket down without freeing its block, so the fields can still be read below.
  EXPECT_EQ(se::DeleteDatagramSocket(kSocket, 0), kSocket);  // the block is the test's
  EXPECT_EQ(ReadU32(kSocket + kSendOperation), 0u);
  EXPECT_EQ(ReadU32(kSocket + kReceiveOperation), 0u);
  EXPECT_EQ(ReadU32(kSet + 20), 0u);  // the slots are free again
  EXPECT_EQ(ReadU32(kSet + 24), 0u);
  EXPECT_EQ(ReadU32(kSocket + kSendLine + 4), 0u);  // the lists' heads went
  // 28 is the second queue's offset 24 plus 4, the same list head word checked at +4 for the first
  // queue.
  EXPECT_EQ(ReadU32(kSocket + kReceiveLine + 28), 0u);
}

TEST_F(OnlineLinksSocketTest, ASocketWithoutARegistryIsStillBuilt) {
  // With no set there is no slot to take, so both operation words stay 0 and the teardown has to
  // accept that.
  se::ConstructDatagramSocket(kSocket, 0, 0, kHost);
  EXPECT_EQ(ReadU32(kSocket + kSendOperation), 0u);
  EXPECT_EQ(ReadU32(kSocket + kReceiveOperation), 0u);
  se::SocketObjectDestroy(kSocket);
  se::DestroyDatagramSocket(kSocket);  // a second teardown closes and frees nothing twice
}

TEST_F(OnlineLinksSocketTest, AFullRegistryLeavesARegistrationEmptyAndDeletingFreesTheBlock) {
  std::vector<uint32_t> taken;
  // Seven of the eight slots are taken, leaving one for the send operation and none for the
  // receive operation.
  for (uint32_t i = 0; i < 7; ++i) taken.push_back(cr::AllocateSocketOperation(kSet));
  // This block comes from the framework allocator because deleting with flags 1 gives it back
  // there.
  const uint32_t socket = cr::FrameworkAllocate(
      sizeof(cr::ConnectionSocketRecord), cr::AllocationCategory::kObject);
  ASSERT_NE(socket, 0u);
  se::ConstructDatagramSocket(socket, kSet, 0, kHost);
  EXPECT_EQ(ReadU32(socket + kSendOperation), ReadU32(kSet + 20 + 4 * 7));  // the last slot
  EXPECT_EQ(ReadU32(socket + kReceiveOperation), 0u);                       // none left
  EXPECT_EQ(se::DeleteDatagramSocket(socket, 1), socket);  // flags 1: the block goes back too
  // The socket gave back its own slot when deleted; these seven are still the test's to release.
  for (const uint32_t operation : taken) cr::ReleaseSocketOperation(kSet, operation);
}

TEST_F(OnlineLinksSocketTest, DatagramsLeaveForALoopbackPeerAfterBandwidthAndLatency) {
  DrivenCounter counter;
  counter.SetFrameworkTime(1000);
  se::ConstructDatagramSocket(kSocket, kSet, 0, kHost);
  ASSERT_EQ(cr::NetSocketOpen(kSocket, 1), 1u);
  OpenPeer();
  for (uint32_t i = 0; i < 3; ++i) {
    // A different letter for each buffer lets the peer's bytes show which datagram arrived.
    std::vector<uint8_t> bytes(100, static_cast<uint8_t>('a' + i));
    PlantPooledBuffer(Buffer(i), kData + 256 * i, 100, 100, bytes);
  }
  // 100 bytes at 8000 bits per second hold the link for 100 ms; 30 ms latency after it.
  st::DelayLinePush(kSocket + kSendLine, Buffer(0), kPeerAddress);
  // The first datagram finds the link idle and waits only for latency: 1000 + 30 = 1030. This one
  // waits until the link is free at 1100, then 30 ms more: 1130. The steps check one millisecond
  // before each due time and the due time itself.
  st::DelayLinePush(kSocket + kSendLine, Buffer(1), kPeerAddress);
  const std::vector<std::pair<uint64_t, std::vector<uint32_t>>> steps{
      {1000, {}}, {1029, {}}, {1030, {Buffer(0)}}, {1100, {}}, {1129, {}}, {1130, {Buffer(1)}}};
  for (const auto& [time, expected] : steps) {
    counter.SetFrameworkTime(time);
    EXPECT_EQ(SendReady(), expected) << time;
  }
  EXPECT_EQ(Receive(), std::vector<uint8_t>(100, 'a'));
  EXPECT_EQ(Receive(), std::vector<uint8_t>(100, 'b'));
  EXPECT_EQ(ReadU32(kFrom + 4), kLoopback);

  // With a loss probability of 1 the latency stage drops the datagram: nothing is ever sent.
  PlantConditions(kHost + offsetof(se::NetworkHostLinkFields, conditions_a), 8000, 30, 1.0f);
  // The link has been free since 1200, so without the loss this datagram would be due at 2030; the
  // checks at 2100 and 5000 lie well past that.
  counter.SetFrameworkTime(2000);
  st::DelayLinePush(kSocket + kSendLine, Buffer(2), kPeerAddress);
  for (const uint64_t time : {2000u, 2100u, 5000u}) {
    counter.SetFrameworkTime(time);
    EXPECT_TRUE(SendReady().empty()) << time;
  }
  // Dropping must give back the line's reference, leaving only the one the buffer was planted
  // with.
  EXPECT_EQ(ReferenceCount(Buffer(2)), 1u);

  se::DeleteDatagramSocket(kSocket, 0);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(ReferenceCount(Buffer(i)), 1u);
}

TEST_F(OnlineLinksSocketTest, ARelayForwardsThroughItsSocketToALoopbackPeer) {
  net::SetHostResolver(std::make_shared<FixedHostResolver>());
  se::ConstructDatagramSocket(kSocket, kSet, 0, kHost);
  ASSERT_EQ(cr::NetSocketOpen(kSocket, 1), 1u);
  OpenPeer();
  ASSERT_TRUE(se::AddressMappingTableInit(kMapping, 0, 0));
  // The port in the wire bytes, 0x88 0x13, is 0x1388 = 5000 with the low byte first, and leads to
  // the peer's real address.
  se::RegisterMappedAddress(kMapping, 5000, kPeerAddress);  // virtual port 5000: the peer
  se::PacketRelayInit(kRelay, kHost, 0, 0);
  RegisterDouble<uint32_t(uint32_t)>(kMappingAddress, [](uint32_t) { return kMapping; });
  // The host sends the packet's payload to the packet's address through the socket.
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      kSendAddress, [](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t packet,
                       uint32_t) {
        // The payload buffer is at +36 and the address at +40. By the time of the send the relay
        // has put the mapped peer's address there, in place of the sender's planted below.
        const uint32_t payload = vdk::guest::At<vdk::be_u32>(packet + 36);
        return cr::SendBufferTo(kSocket, payload, packet + 40);
      });

  // From 10.0.0.7 port 6001 (unregistered: source port 0) to {fixed host, 5000}.
  const std::vector<uint8_t> wire{0x42, 0x00, 0x00, 0x7F, 0x88, 0x13, 'r', 'e', 'l', 'a', 'y',
                                  'e', 'd', '!'};
  PlantPooledBuffer(Buffer(0), kData, static_cast<uint32_t>(wire.size()), 256, wire);
  cr::NetPacketInit(kPacket, 0, 0, 0, Buffer(0));
  // The test's own reference: the packet lies in a fixed block, so the relay's releases must not
  // bring its count to deletion.
  fn::RefCountedAddRefCall(kPacket);
  PlantAddress(kPacket + 40, 0x0A000007, 6001);
  EXPECT_TRUE(se::RelayDatagram(kRelay, 0, 0, kPacket));
  // The host bytes and the text pass unchanged; only the port changes, from the destination's 5000
  // to the sender's mapped port, 0 because the sender has no mapping.
  EXPECT_EQ(Receive(), (std::vector<uint8_t>{0x42, 0x00, 0x00, 0x7F, 0x00, 0x00, 'r', 'e', 'l',
                                             'a', 'y', 'e', 'd', '!'}));

  // Taken down from the user to the used: the relay first, then the table and the socket that its
  // host's methods reach.
  se::PacketRelayDestroy(kRelay);
  se::DestroyAddressMappingTable(kMapping);
  se::DeleteDatagramSocket(kSocket, 0);  // the send's completion gave its buffer back
}

}  // namespace
