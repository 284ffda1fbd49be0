// The update pass on loopback sockets: a group for a remote destination whose packets need three
// datagrams is sent as three datagrams, in order, in one pass, through the manager's PortSocket,
// counted in the flush meter and the SharedSocket's sent meters.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/net/exports.h>

#include "game/online_net_fixture.h"
#include "game/online_pooled_buffer.h"
#include "online/collections/container_lists.h"
#include "online/collections/id_tables.h"
#include "online/connection_manager/traffic/manager_update.h"
#include "online/connection_manager/traffic/packet_dispatch.h"
#include "online/connections/network_host/network_host.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/core_runtime/sockets/net_socket.h"
#include "online/core_runtime/sockets/operation_set.h"
#include "online/core_runtime/statistics/rate_meter.h"
#include "online/serialisation/links/datagram_socket.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/strings/timing/framework_clock.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace cr = tavo::online::core_runtime;
namespace net = vdk::net;

constexpr uint32_t kManager = 0x82700000;  // 2,344 bytes
constexpr uint32_t kEntry = 0x82701000;
constexpr uint32_t kBind = 0x82701100;
constexpr uint32_t kLength = 0x82701200;
constexpr uint32_t kPeerAddress = 0x82701300;
constexpr uint32_t kSet = 0x82701400;      // an FdSet
constexpr uint32_t kTimeout = 0x82701600;  // a TimeVal
constexpr uint32_t kReceived = 0x82702000;
constexpr uint32_t kPackets = 0x82710000;   // 240-byte packets, 0x100 apart
constexpr uint32_t kPayloads = 0x82720000;  // 0x100 apart

// Manager fields: the wait set +1572, default payload +1660, the flush meter +1832, the socket
// table +1944, the pending and work lists +1992 and +2000, the SharedSocket +2032 (its manager
// +56, open +62,
// local socket +64, maximum datagram size +72, packets-sent meter +80, bits-sent +192).
constexpr uint32_t kWaitSet = 1572, kFlushMeter = 1832, kSocketTable = 1944, kPending = 1992,
                   kWork = 2000, kShared = 2032;
constexpr uint32_t kSharedManager = 56, kSharedOpen = 62, kSharedLocal = 64, kSharedMaxSize = 72,
                   kPacketsSent = 80, kBitsSent = 192;
// PortSocket: its handle +144, its manager +292; packet: destination port +42, IPv4 +44.
constexpr uint32_t kHandle = 144, kSocketManager = 292, kPortSocketSize = 320;
constexpr uint32_t kPacketPort = 42, kPacketAddress = 44, kPackingField = 24;

constexpr uint32_t kPayloadBytes = 50;  // a Data packet of 64 bytes on the wire

class OnlineManagerRemoteSendTest : public OnlineNetTest {
 protected:
  void SetUp() override {
    OnlineNetTest::SetUp();
    for (uint32_t at = 0; at < 2344; at += 4)
      PlantU32(kManager + at, 0);
    tavo::online::connections::ConstructNetworkHost(kManager);
    cr::SocketOperationSetInit(kManager + kWaitSet);
    ASSERT_TRUE(tavo::online::collections::ContainerListInit(kManager + kPending));
    ASSERT_TRUE(tavo::online::collections::ContainerListInit(kManager + kWork));
    ASSERT_TRUE(tavo::online::containers::ContainerVectorReserve(kManager + kSocketTable, 2, 8));
    cr::RateMeterRestart(kManager + kFlushMeter, tavo::online::strings::CurrentTime(), 1000);
    cr::RateMeterRestart(kManager + kShared + kPacketsSent, tavo::online::strings::CurrentTime(),
                         1000);
    cr::RateMeterRestart(kManager + kShared + kBitsSent, tavo::online::strings::CurrentTime(),
                         1000);
  }
  void TearDown() override {
    if (socket_ != 0) {
      tavo::online::serialisation::DestroyDatagramSocket(socket_);
      cr::FrameworkRelease(socket_, cr::AllocationCategory::kObject);
    }
    if (peer_ != 0) net::NetDll_closesocket(1, peer_);
    cr::SocketOperationSetDestroy(kManager + kWaitSet);
    tavo::online::connections::DestroyNetworkHost(kManager);
    OnlineNetTest::TearDown();
  }
  // The local port of a bound socket handle.
  uint16_t LocalPort(uint32_t handle, uint32_t at) {
    PlantU32(kLength, 16);
    EXPECT_EQ(net::NetDll_getsockname(1, handle, vdk::GuestPtr<net::SockAddrIn>(at),
                                      vdk::GuestPtr<vdk::be_s32>(kLength)),
              0);
    return ReadU16(at + 2);
  }
  // The manager's PortSocket on a loopback port, listed in its socket table under that port.
  uint16_t OpenPort() {
    socket_ = cr::FrameworkAllocate(kPortSocketSize, cr::AllocationCategory::kObject);
    EXPECT_NE(socket_, 0u);
    for (uint32_t at = 0; at < kPortSocketSize; at += 4)
      PlantU32(socket_ + at, 0);
    tavo::online::serialisation::ConstructDatagramSocket(socket_, kManager + kWaitSet, kManager,
                                                         kManager);
    EXPECT_EQ(cr::NetSocketOpen(socket_, 1), 1u);
    PlantAddress(kBind, kLoopback, 0);
    EXPECT_EQ(
        net::NetDll_bind(1, ReadU32(socket_ + kHandle), vdk::GuestPtr<net::SockAddrIn>(kBind), 16),
        0);
    const uint16_t port = LocalPort(ReadU32(socket_ + kHandle), socket_ + 4);
    PlantU32(socket_ + kSocketManager, kManager);
    PlantU16(kEntry, port);
    PlantU32(kEntry + 4, socket_);
    EXPECT_TRUE(tavo::online::collections::ShortIdTableInsertUnique(kManager + kSocketTable, kEntry)
                    .second);
    return port;
  }
  // A plain loopback socket the datagrams go to.
  uint16_t OpenPeer() {
    peer_ = net::NetDll_socket(1, 2, net::kSockDgram, 17);
    EXPECT_NE(peer_, 0xFFFFFFFFu);
    PlantAddress(kPeerAddress, kLoopback, 0);
    EXPECT_EQ(net::NetDll_bind(1, peer_, vdk::GuestPtr<net::SockAddrIn>(kPeerAddress), 16), 0);
    return LocalPort(peer_, kPeerAddress);
  }
  // The next datagram the peer receives (waiting at most 10 s), empty when none came.
  std::string Receive() {
    PlantU32(kSet, 1);
    PlantU32(kSet + 4, peer_);
    PlantU32(kTimeout, 10);
    PlantU32(kTimeout + 4, 0);
    if (net::NetDll_select(1, 1, vdk::GuestPtr<net::FdSet>(kSet), vdk::GuestPtr<net::FdSet>(0),
                           vdk::GuestPtr<net::FdSet>(0),
                           vdk::GuestPtr<net::TimeVal>(kTimeout)) != 1) {
      return {};
    }
    const int32_t n = net::NetDll_recv(1, peer_, kReceived, 2048, 0);
    std::string bytes;
    for (int32_t i = 0; i < n; ++i)
      bytes.push_back(static_cast<char>(ReadU8(kReceived + i)));
    return bytes;
  }
  uint64_t Total(uint32_t meter) {
    return cr::RateMeterTotal(kManager + meter, tavo::online::strings::CurrentTime());
  }

  uint32_t socket_ = 0, peer_ = 0;
};

TEST_F(OnlineManagerRemoteSendTest, AGroupThatNeedsThreeDatagramsIsSentAsThreeInOnePass) {
  const uint16_t port = OpenPort();
  const uint16_t peer_port = OpenPeer();
  // The SharedSocket is open and its own address is the PortSocket's: the peer is remote. A
  // maximum datagram size of 200 leaves 169 bytes of payload: two 64-byte packets a datagram.
  PlantU32(kManager + kShared + kSharedManager, kManager);
  PlantU8(kManager + kShared + kSharedOpen, 1);
  PlantU32(kManager + kShared + kSharedLocal, socket_);
  PlantU32(kManager + kShared + kSharedMaxSize, 200);
  PlantU8(tavo::online::serialisation::GetPacketKindSettings(2) + kPackingField, 1);
  for (uint32_t i = 0; i < 6; ++i) {
    const uint32_t payload = kPayloads + 0x100 * i;
    std::vector<uint8_t> bytes(kPayloadBytes, static_cast<uint8_t>('a' + i));
    PlantPooledBuffer(payload, payload + 0x20, kPayloadBytes, 0xC0, bytes);
    const uint32_t packet = kPackets + 0x100 * i;
    for (uint32_t at = 0; at < 240; at += 4)
      PlantU32(packet + at, 0);
    cr::NetPacketInit(packet, 0, 2, 0, payload);
    PlantU16(packet + kPacketPort, peer_port);
    PlantU32(packet + kPacketAddress, kLoopback);
    cm::SendTransportPacket(kManager, port, 2, 3, 5, packet, 0);
  }
  EXPECT_TRUE(cm::IsRemoteDestination(kManager + kShared, kPackets + 40));
  cm::FrameworkUpdate(kManager);
  EXPECT_EQ(Total(kFlushMeter), 3u);
  EXPECT_EQ(Total(kShared + kPacketsSent), 3u);
  EXPECT_EQ(Total(kShared + kBitsSent), 3u * (128 + 28) * 8);
  EXPECT_EQ(ReadU32(kManager + kPending + 4), 0u);
  // The three datagrams arrive in order, each with two packets' payloads.
  for (uint32_t d = 0; d < 3; ++d) {
    const std::string datagram = Receive();
    ASSERT_EQ(datagram.size(), 128u) << "datagram " << d;
    EXPECT_EQ(datagram[13], static_cast<char>('a' + 2 * d));
    EXPECT_EQ(datagram[64 + 13], static_cast<char>('a' + 2 * d + 1));
  }
  // A SharedSocket not yet bound to its manager sends through its own socket.
  PlantU32(kManager + kShared + kSharedManager, 0);
  cm::SendTransportPacket(kManager, port, 2, 3, 5, kPackets, 0);
  cm::FrameworkUpdate(kManager);
  EXPECT_EQ(Receive().size(), 64u);
}

}  // namespace
