// The connection manager's receive pass and transport pump on loopback sockets: a datagram sent to
// the manager's port is handed to the manager with its source address and the socket armed
// again; a translator that takes every datagram still lets the socket be armed; with no socket
// the pump does nothing; a port with two users keeps its socket until the second release.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/net/exports.h>

#include "game/online_net_fixture.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/framework/framework_root.h"
#include "online/connection_manager/manager/network_thread.h"
#include "online/connection_manager/service_host_methods.h"
#include "online/connections/network_host/network_host.h"
#include "online/connections/network_host/transport_ports.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/sockets/net_socket.h"
#include "online/core_runtime/sockets/operation_set.h"
#include "online/foundation/framework/class.h"
#include "online/online_methods.h"
#include "online/serialisation/links/datagram_socket.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/shared_objects/threads/framework_threads.h"
#include "online/shared_objects/network/socket_receive.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;
namespace net = vdk::net;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

constexpr uint32_t kManager = 0x82700000;  // 2344 bytes
constexpr uint32_t kTable = 0x82701000;    // the socket table's storage
constexpr uint32_t kBind = 0x82701100;
constexpr uint32_t kPeerAddress = 0x82701200;
constexpr uint32_t kLength = 0x82701300;
constexpr uint32_t kPayload = 0x82701400;
constexpr uint32_t kTranslator = 0x82701500;

// Manager fields: the socket wait set +1572, the address translator +1644, the forced- and
// queued-receive bytes +1665, +1666, the socket table {first, last, end} +1944.
constexpr uint32_t kWaitSet = kManager + 1572, kTranslatorField = kManager + 1644,
                   kSocketTable = kManager + 1944;
// PortSocket fields: the handle +144, the receiving byte +165, the send operation +168, the users
// +300.
constexpr uint32_t kHandle = 144, kReceiving = 165, kSendOperation = 168, kUsers = 300,
                   kPortSocketSize = 320;
// Buffer fields.
constexpr uint32_t kBufData = 8, kBufSize = 12;

constexpr uint32_t kTranslateDouble = MethodRun(50, MethodGroup::kObjectsAndResults).Address(63);
constexpr std::array<uint32_t, 2> kTranslatorSlots{0, kTranslateDouble};
constinit const fn::FrameworkClass kTranslatorClass{"TranslatorDouble", kTranslatorSlots};

struct Handed {
  uint32_t socket;
  std::vector<uint8_t> bytes;
  uint16_t port;
  uint32_t address;
};

class OnlineNetworkThreadTest : public OnlineNetTest {
 protected:
  void SetUp() override {
    OnlineNetTest::SetUp();
    for (uint32_t at = 0; at < 2344; at += 4) PlantU32(kManager + at, 0);
    tavo::online::connections::ConstructNetworkHost(kManager);
    cr::SocketOperationSetInit(kWaitSet);
    RegisterDouble(cm::kHandleReceivedDatagramEntry,
                   [this](uint32_t manager, uint32_t socket, uint32_t datagram, uint32_t source) {
                     EXPECT_EQ(manager, kManager);
                     handed_.push_back({socket,
                                        ReadBytes(ReadU32(datagram + kBufData),
                                                  ReadU32(datagram + kBufSize)),
                                        ReadU16(source + 2), ReadU32(source + 4)});
                     return 1u;
                   });
    RegisterDouble(cm::kDispatchReceivedPacketsEntry, [this](uint32_t) { ++dispatches_; });
    RegisterDouble(cm::kFrameworkUpdateEntry, [this](uint32_t) { ++updates_; });
  }
  void TearDown() override {
    while (ReadU32(kSocketTable + 4) != ReadU32(kSocketTable)) {
      const uint16_t port = ReadU16(ReadU32(kSocketTable));
      if (cm::ReleaseTransportPort(kManager, port) == 0) break;
    }
    if (peer_ != 0) net::NetDll_closesocket(1, peer_);
    cr::SocketOperationSetDestroy(kWaitSet);
    tavo::online::connections::DestroyNetworkHost(kManager);
    OnlineNetTest::TearDown();
  }

  // A PortSocket of the manager bound to a loopback port, armed, listed in the socket table.
  uint16_t OpenPort(uint32_t users) {
    socket_ = cr::FrameworkAllocate(kPortSocketSize, cr::AllocationCategory::kObject);
    EXPECT_NE(socket_, 0u);
    for (uint32_t at = 0; at < kPortSocketSize; at += 4) PlantU32(socket_ + at, 0);
    tavo::online::connections::ConstructPortSocket(socket_, kWaitSet, 0, kManager);
    EXPECT_EQ(cr::NetSocketOpen(socket_, 1), 1u);
    PlantAddress(kBind, kLoopback, 0);
    EXPECT_EQ(net::NetDll_bind(1, ReadU32(socket_ + kHandle), vdk::GuestPtr<net::SockAddrIn>(kBind),
                               16),
              0);
    PlantU32(kLength, 16);
    EXPECT_EQ(net::NetDll_getsockname(1, ReadU32(socket_ + kHandle),
                                      vdk::GuestPtr<net::SockAddrIn>(kBind),
                                      vdk::GuestPtr<vdk::be_s32>(kLength)),
              0);
    const uint16_t port = ReadU16(kBind + 2);
    PlantU32(socket_ + kUsers, users);
    EXPECT_TRUE(tavo::online::shared_objects::SocketStartReceive(socket_, 1000));
    PlantU16(kTable, port);
    PlantU32(kTable + 4, socket_);
    PlantU32(kSocketTable, kTable);
    PlantU32(kSocketTable + 4, kTable + 8);
    PlantU32(kSocketTable + 8, kTable + 8);
    return port;
  }

  // A plain loopback socket sends `text` to the port; the wait reports the completed receive
  // (bounded: 30 s).
  void SendAndWait(uint16_t port, const std::string& text) {
    Send(port, text);
    bool ready = false;
    for (int i = 0; i < 300 && !ready; ++i) ready = cr::WaitForSocketOperations(kWaitSet, 100) != 0;
    ASSERT_TRUE(ready);
  }
  // The send alone: on loopback the datagram is in the port's queue when the send returns.
  void Send(uint16_t port, const std::string& text) {
    if (peer_ == 0) {
      peer_ = net::NetDll_socket(1, 2, net::kSockDgram, 17);
      ASSERT_NE(peer_, 0xFFFFFFFFu);
      PlantAddress(kPeerAddress, kLoopback, 0);
      ASSERT_EQ(net::NetDll_bind(1, peer_, vdk::GuestPtr<net::SockAddrIn>(kPeerAddress), 16), 0);
      PlantU32(kLength, 16);
      ASSERT_EQ(net::NetDll_getsockname(1, peer_, vdk::GuestPtr<net::SockAddrIn>(kPeerAddress),
                                        vdk::GuestPtr<vdk::be_s32>(kLength)),
                0);
    }
    PlantString(kPayload, text);
    PlantAddress(kBind, kLoopback, port);
    ASSERT_EQ(net::NetDll_sendto(1, peer_, kPayload, static_cast<int32_t>(text.size()), 0,
                                 vdk::GuestPtr<net::SockAddrIn>(kBind), 16),
              static_cast<int32_t>(text.size()));
  }

  std::vector<Handed> handed_;
  uint32_t dispatches_ = 0, updates_ = 0;
  uint32_t socket_ = 0, peer_ = 0;
};

TEST_F(OnlineNetworkThreadTest, AReceivedDatagramReachesTheManagerAndTheSocketIsArmedAgain) {
  const uint16_t port = OpenPort(1);
  SendAndWait(port, "first datagram");
  cm::ReceivePass(kManager);
  ASSERT_EQ(handed_.size(), 1u);
  EXPECT_EQ(handed_[0].socket, socket_);
  EXPECT_EQ(std::string(handed_[0].bytes.begin(), handed_[0].bytes.end()), "first datagram");
  EXPECT_EQ(handed_[0].port, ReadU16(kPeerAddress + 2));
  EXPECT_EQ(handed_[0].address, kLoopback);
  EXPECT_EQ(dispatches_, 1u);
  EXPECT_EQ(ReadU8(socket_ + kReceiving), 1u);

  // The armed socket receives the next one; the pump reads it on the caller's thread.
  SendAndWait(port, "second");
  const uint32_t updates_before = updates_;
  cm::PumpTransportOnce(kManager);
  ASSERT_EQ(handed_.size(), 2u);
  EXPECT_EQ(std::string(handed_[1].bytes.begin(), handed_[1].bytes.end()), "second");
  EXPECT_GE(updates_, updates_before + 2);
}

// The pump reads every datagram that is waiting before its update, in order, and stops at the
// first re-arm that finds nothing; the socket stays armed for the next one.
TEST_F(OnlineNetworkThreadTest, APumpReadsEveryWaitingDatagramAndLeavesTheSocketArmed) {
  const uint16_t port = OpenPort(1);
  SendAndWait(port, "d0");
  for (const char* text : {"d1", "d2", "d3", "d4"}) Send(port, text);
  cm::PumpTransportOnce(kManager);
  std::vector<std::string> read;
  for (const Handed& h : handed_) read.emplace_back(h.bytes.begin(), h.bytes.end());
  const std::vector<std::string> expected{"d0", "d1", "d2", "d3", "d4"};
  EXPECT_EQ(read, expected);
  EXPECT_EQ(ReadU8(socket_ + kReceiving), 1u);
  SendAndWait(port, "d5");
  cm::PumpTransportOnce(kManager);
  ASSERT_EQ(handed_.size(), 6u);
  EXPECT_EQ(std::string(handed_[5].bytes.begin(), handed_[5].bytes.end()), "d5");
}

TEST_F(OnlineNetworkThreadTest, ATranslatorThatTakesEveryDatagramStillLetsTheSocketBeArmed) {
  const uint16_t port = OpenPort(1);
  uint32_t asked = 0;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kTranslateDouble, [&](uint32_t translator,
                                                                      uint32_t) {
    EXPECT_EQ(translator, kTranslator);
    ++asked;
    return 1u;
  });
  PlantU32(kTranslator, kTranslatorClass.Table());
  PlantU32(kTranslatorField, kTranslator);
  SendAndWait(port, "taken");
  cm::ReceivePass(kManager);
  EXPECT_EQ(asked, 1u);
  EXPECT_TRUE(handed_.empty());
  EXPECT_EQ(ReadU8(socket_ + kReceiving), 1u);
  PlantU32(kTranslatorField, 0);
}

TEST_F(OnlineNetworkThreadTest, QueuedReceiveHandsTheDatagramOverBeforeTheDispatch) {
  const uint16_t port = OpenPort(1);
  PlantU8(kManager + 1666, 1);  // queued-receive mode
  std::vector<std::string> order;
  RegisterDouble(cm::kHandleReceivedDatagramEntry,
                 [&](uint32_t, uint32_t socket, uint32_t datagram, uint32_t source) {
                   EXPECT_EQ(socket, socket_);
                   EXPECT_EQ(ReadU16(source + 2), ReadU16(kPeerAddress + 2));
                   order.push_back(ReadString(ReadU32(datagram + kBufData),
                                              ReadU32(datagram + kBufSize)));
                   return 1u;
                 });
  RegisterDouble(cm::kDispatchReceivedPacketsEntry, [&](uint32_t) { order.push_back("dispatch"); });
  SendAndWait(port, "queued");
  cm::ReceivePass(kManager);
  const std::vector<std::string> expected{"queued", "dispatch"};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(ReadU8(socket_ + kReceiving), 1u);
  PlantU8(kManager + 1666, 0);
}

TEST_F(OnlineNetworkThreadTest, ADatagramLargerThanTheReceiveBufferIsDroppedAndTheNextOneRead) {
  const uint16_t port = OpenPort(1);
  SendAndWait(port, std::string(1500, 'x'));  // the buffer holds the maximum datagram size, 1000
  cm::ReceivePass(kManager);
  EXPECT_TRUE(handed_.empty());
  EXPECT_EQ(ReadU8(socket_ + kReceiving), 1u);
  SendAndWait(port, "after");
  cm::ReceivePass(kManager);
  ASSERT_EQ(handed_.size(), 1u);
  EXPECT_EQ(std::string(handed_[0].bytes.begin(), handed_[0].bytes.end()), "after");
}

TEST_F(OnlineNetworkThreadTest, ASendThatCompletedDoesNotKeepTheSocketWaitReady) {
  const uint16_t port = OpenPort(1);
  SendAndWait(port, "wake");  // the peer exists and its address is known
  cm::ReceivePass(kManager);
  // The manager's socket sends to the peer; the loopback send completes at once.
  PlantString(kPayload, "reply");
  ASSERT_EQ(cr::NetSocketSendTo(socket_, kPayload, 5, kPeerAddress, ReadU32(socket_ + kSendOperation)),
            0);
  // The finished send may wake a cycle or two (its completion, then its event); after that the
  // wait no longer reports it ready (nothing has arrived), so the network thread blocks again.
  uint32_t wakes = 0;
  while (wakes < 4 && cr::WaitForSocketOperations(kWaitSet, 0) != 0) {
    cm::ReceivePass(kManager);
    ++wakes;
  }
  EXPECT_LE(wakes, 2u);
  EXPECT_EQ(handed_.size(), 1u);
}

TEST_F(OnlineNetworkThreadTest, ATranslatorMayRewriteTheSourceTheManagerIsGiven) {
  constexpr uint32_t kRewritten = 0x82701600;  // 32-byte block: 10.1.2.3 port 4000
  const uint16_t port = OpenPort(1);
  for (uint32_t at = 0; at < 32; at += 4) PlantU32(kRewritten + at, 0);
  PlantAddress(kRewritten, 0x0A010203, 4000);
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kTranslateDouble, [&](uint32_t, uint32_t address) {
    EXPECT_EQ(ReadU16(cm::GetAddressSocketBlock(address) + 2), ReadU16(kPeerAddress + 2));
    cm::SetAddressSocketBlock(address, kRewritten);
    return 0u;
  });
  PlantU32(kTranslator, kTranslatorClass.Table());
  PlantU32(kTranslatorField, kTranslator);
  SendAndWait(port, "rewritten");
  cm::ReceivePass(kManager);
  ASSERT_EQ(handed_.size(), 1u);
  EXPECT_EQ(handed_[0].address, 0x0A010203u);
  EXPECT_EQ(handed_[0].port, 4000u);
  PlantU32(kTranslatorField, 0);
}

TEST_F(OnlineNetworkThreadTest, WithoutASocketThePumpDoesNothingAtAll) {
  cm::PumpTransportOnce(kManager);
  EXPECT_EQ(dispatches_, 0u);
  EXPECT_EQ(updates_, 0u);
  EXPECT_TRUE(handed_.empty());
}

TEST_F(OnlineNetworkThreadTest, APortWithTwoUsersKeepsItsSocketUntilTheSecondRelease) {
  const uint16_t port = OpenPort(2);
  EXPECT_EQ(cm::ReleaseTransportPort(kManager, port), 1u);
  EXPECT_EQ(ReadU32(kSocketTable + 4) - ReadU32(kSocketTable), 8u);
  EXPECT_EQ(ReadU32(socket_ + kUsers), 1u);
  EXPECT_EQ(cm::ReleaseTransportPort(kManager, port), 1u);
  EXPECT_EQ(ReadU32(kSocketTable + 4), ReadU32(kSocketTable));
  // A port without a socket finds none.
  EXPECT_EQ(cm::ReleaseTransportPort(kManager, port), 0u);
}

TEST_F(OnlineNetworkThreadTest, ClosingTheSharedSocketsPortLeavesItWithoutASocket) {
  // The manager's SharedSocket at +2032: its open byte +62 (2094), its local socket +64 (2096).
  constexpr uint32_t kSharedOpen = kManager + 2094, kSharedSocket = kManager + 2096;
  for (const bool its_own : {true, false}) {
    SCOPED_TRACE(its_own);
    const uint16_t port = OpenPort(1);
    const uint32_t planted = its_own ? socket_ : 0x82FF0000;
    PlantU8(kSharedOpen, 1);
    PlantU32(kSharedSocket, planted);
    EXPECT_EQ(cm::ReleaseTransportPort(kManager, port), 1u);
    // Its own socket closed: no socket and not open; another's socket stays.
    EXPECT_EQ(ReadU32(kSharedSocket), its_own ? 0u : planted);
    EXPECT_EQ(ReadU8(kSharedOpen), its_own ? 0 : 1);
  }
  PlantU8(kSharedOpen, 0);
  PlantU32(kSharedSocket, 0);
}

TEST_F(OnlineNetworkThreadTest, TheNetworkThreadRunsOnItsManagerUntilItsStopByte) {
  constexpr uint32_t kThreadField = kManager + 1652, kStopByte = kManager + 1667;
  // Without a live core no thread is started.
  cm::StartNetworkThread(kManager);
  EXPECT_EQ(ReadU32(kThreadField), 0u);
  ASSERT_NE(cm::AcquireFrameworkRoot(), 0u);
  cm::StartNetworkThread(kManager);
  const uint32_t thread = ReadU32(kThreadField);
  ASSERT_NE(thread, 0u);
  cm::StartNetworkThread(kManager);  // idempotent
  EXPECT_EQ(ReadU32(kThreadField), thread);
  EXPECT_EQ(ReadU32(thread + 36), kManager);  // the member-function thread's target
  PlantU8(kStopByte, 1);
  EXPECT_TRUE(tavo::online::shared_objects::JoinThread(thread, 30000));
  EXPECT_EQ(ReadU8(thread + 27), 1u);  // finished
  tavo::online::shared_objects::MethodThreadDeletingDestroy(thread, 1);
  PlantU32(kThreadField, 0);
  // Without sockets the thread neither updated nor dispatched.
  EXPECT_EQ(updates_, 0u);
  EXPECT_EQ(dispatches_, 0u);
  tavo::online::serialisation::ReleaseFrameworkRoot();
}

}  // namespace
