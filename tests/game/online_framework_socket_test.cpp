// The socket wrapper on loopback: opening by kind, bind, datagrams with peer addresses, a TCP
// connection, would-block, refused destinations, close, and calls through its method table.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/guest_thread_scope.h>

#include "game/online_net_fixture.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/sockets/framework_socket.h"

namespace {

namespace cr = tavo::online::core_runtime;
namespace net = vdk::net;

// Scratch words in guest memory at fixed addresses, spaced so that none overlap: kPeer holds a
// 4-byte address at +0 and a 2-byte port at +4, well short of kCount at +0x10. Tests and helpers
// share them, so a word must be planted again before a call whose effect on it is checked.
constexpr uint32_t kPeer = 0x82600000;     // NetAddressPort
constexpr uint32_t kCount = 0x82600010;    // a count word
constexpr uint32_t kWord = 0x82600014;     // an option word
constexpr uint32_t kLength = 0x82600018;   // an option length
constexpr uint32_t kAddress = 0x82600020;  // a socket address
constexpr uint32_t kSet = 0x82600100;      // a socket set
constexpr uint32_t kTimeVal = 0x82600300;
constexpr uint32_t kSendBuffer = 0x82601000;
// Kept apart from kSendBuffer, so text found here came through a socket and is not left over from
// planting.
constexpr uint32_t kReceiveBuffer = 0x82602000;

// Gives each test wrapper sockets and checks them from outside: the helpers ask the NetDll_ layer
// about the raw handle, so the wrapper is not the witness for its own work.
class FrameworkSocketTest : public OnlineNetTest {
 protected:
  void TearDown() override {
    // Holds sockets that were never opened or that the test already closed as well, so the
    // destructor has to accept a handle word of 0xFFFFFFFF.
    for (const uint32_t socket : sockets_)
      cr::FrameworkSocketDeletingDestructor(socket, 1);
    // Runs last, so the sockets are destroyed while the base fixture's setup is still in place.
    OnlineNetTest::TearDown();
  }

  // Teardown destroys whatever is made here, so a test must not destroy the socket itself; closing
  // it is fine.
  uint32_t Make() {
    const uint32_t socket = cr::CreateFrameworkSocket();
    EXPECT_NE(socket, 0u);
    sockets_.push_back(socket);
    return socket;
  }
  // Reads the handle word from the object on each call. Open and close change that word, so a copy
  // kept across them would be stale.
  uint32_t Handle(uint32_t socket) { return ReadU32(socket + 4); }

  // Opens a UDP socket bound to a port the host picks; returns the port.
  uint16_t OpenBoundUdp(uint32_t socket) {
    EXPECT_TRUE(cr::FrameworkSocketOpen(socket, cr::kSocketKindDatagram));
    // Port 0 avoids a fixed number that another process could hold; the real port is read back
    // from the handle.
    EXPECT_TRUE(cr::FrameworkSocketBind(socket, 0));
    return BoundPort(Handle(socket));
  }
  // Takes a raw handle and not a wrapper, so it also serves the TCP listener, which has no
  // wrapper. The length word goes in as the room at kAddress and may be rewritten by the call,
  // hence the planting each time. The port lies at +2, behind the 2-byte family.
  uint16_t BoundPort(uint32_t handle) {
    PlantU32(kLength, 16);
    EXPECT_EQ(net::NetDll_getsockname(1, handle, vdk::GuestPtr<net::SockAddrIn>(kAddress),
                                      vdk::GuestPtr<vdk::be_s32>(kLength)),
              0);
    return ReadU16(kAddress + 2);
  }
  // The length word must say 4 before the call, the size of the one word at kWord. The next call
  // overwrites kWord, so the value is returned and not left for the caller to read.
  uint32_t Option(uint32_t handle, uint32_t level, uint32_t name) {
    PlantU32(kLength, 4);
    EXPECT_EQ(
        net::NetDll_getsockopt(1, handle, level, name, kWord, vdk::GuestPtr<vdk::be_s32>(kLength)),
        0);
    return ReadU32(kWord);
  }
  // Waits up to 5 seconds for data. Wrapper sockets don't block, so a receive right after a send
  // could report would-block before the bytes arrive. The set is a count word followed by handles,
  // and select rewrites it with the ready ones, so it is built anew per call. A result of 1 is the
  // one handle ready; 0 would be the timeout.
  bool WaitReadable(uint32_t handle) {
    PlantU32(kSet, 1);
    PlantU32(kSet + 4, handle);
    PlantU32(kTimeVal, 5);
    PlantU32(kTimeVal + 4, 0);
    return net::NetDll_select(1, 0, vdk::GuestPtr<net::FdSet>(kSet), vdk::GuestPtr<net::FdSet>(0),
                              vdk::GuestPtr<net::FdSet>(0),
                              vdk::GuestPtr<net::TimeVal>(kTimeVal)) == 1;
  }
  // Sends the characters without a terminator, so "hello" is 5 bytes. It overwrites kPeer with the
  // destination, and a finished send puts its byte count in kCount.
  uint32_t SendText(uint32_t socket, uint16_t port, const std::string& text) {
    PlantString(kSendBuffer, text);
    PlantU32(kPeer, kLoopback);
    PlantU16(kPeer + 4, port);
    return cr::FrameworkSocketSendTo(socket, kSendBuffer, static_cast<uint32_t>(text.size()), kPeer,
                                     kCount);
  }

  std::vector<uint32_t> sockets_;
};

TEST_F(FrameworkSocketTest, ANewSocketHasNoHandleAndItsLock) {
  const uint32_t socket = Make();
  EXPECT_NE(ReadU32(socket), 0u);  // the class table
  // The mark for "no handle" is 0xFFFFFFFF, not 0.
  EXPECT_EQ(Handle(socket), 0xFFFFFFFFu);
  EXPECT_NE(ReadU32(socket + 8), 0u);   // the lock's critical section
  // The lock starts at +8 in the object, so its own word at +8 is the object's +16.
  EXPECT_EQ(ReadU32(socket + 16), 0u);  // the lock's tag
}

// Only the datagram kind comes out of open with broadcast on; no separate call asks for it here.
TEST_F(FrameworkSocketTest, KindsOpenUdpWithBroadcastAndTcpWithout) {
  const uint32_t udp = Make();
  ASSERT_TRUE(cr::FrameworkSocketOpen(udp, cr::kSocketKindDatagram));
  EXPECT_EQ(Option(Handle(udp), net::kSolSocket, net::kSoType), net::kSockDgram);
  EXPECT_EQ(Option(Handle(udp), net::kSolSocket, net::kSoBroadcast), 1u);
  const uint32_t tcp = Make();
  ASSERT_TRUE(cr::FrameworkSocketOpen(tcp, cr::kSocketKindStream));
  EXPECT_EQ(Option(Handle(tcp), net::kSolSocket, net::kSoType), net::kSockStream);
  EXPECT_EQ(Option(Handle(tcp), net::kSolSocket, net::kSoBroadcast), 0u);
  const uint32_t vdp = Make();
  ASSERT_TRUE(cr::FrameworkSocketOpen(vdp, cr::kSocketKindVdp));
  EXPECT_EQ(Option(Handle(vdp), net::kSolSocket, net::kSoBroadcast), 0u);
  const uint32_t other = Make();
  // A kind that open doesn't know is refused before any handle is stored, so the object still
  // counts as unopened.
  EXPECT_FALSE(cr::FrameworkSocketOpen(other, 3));
  EXPECT_EQ(Handle(other), 0xFFFFFFFFu);
}

// Nothing was sent to this port, so if open left the socket blocking, the receive would hang here
// instead of returning.
TEST_F(FrameworkSocketTest, SocketsOpenNonBlocking) {
  const uint32_t socket = Make();
  OpenBoundUdp(socket);
  // Two different marks, so the checks below show that neither output is written unless a transfer
  // is done.
  PlantU32(kCount, 0xAAAAAAAA);
  PlantU32(kPeer, 0xBBBBBBBB);
  EXPECT_EQ(cr::FrameworkSocketReceiveFrom(socket, kReceiveBuffer, 64, kPeer, kCount),
            cr::kTransferWouldBlock);
  EXPECT_EQ(ReadU32(kCount), 0xAAAAAAAAu);  // untouched
  EXPECT_EQ(ReadU32(kPeer), 0xBBBBBBBBu);
}

TEST_F(FrameworkSocketTest, ADatagramCarriesItsSendersAddress) {
  const uint32_t a = Make();
  const uint32_t b = Make();
  const uint16_t port_a = OpenBoundUdp(a);
  const uint16_t port_b = OpenBoundUdp(b);
  ASSERT_EQ(SendText(a, port_b, "hello"), cr::kTransferDone);
  EXPECT_EQ(ReadU32(kCount), 5u);
  ASSERT_TRUE(WaitReadable(Handle(b)));
  // The send already left 5 here. Without clearing it, the check for 5 would pass even if the
  // receive wrote no count.
  PlantU32(kCount, 0);
  EXPECT_EQ(cr::FrameworkSocketReceiveFrom(b, kReceiveBuffer, 64, kPeer, kCount),
            cr::kTransferDone);
  EXPECT_EQ(ReadU32(kCount), 5u);
  EXPECT_EQ(vdk::guest::ReadString(kReceiveBuffer, 5), "hello");
  EXPECT_EQ(ReadU32(kPeer), kLoopback);
  // The send left port_b in this word, so finding port_a shows that the receive stored the
  // sender's port.
  EXPECT_EQ(ReadU16(kPeer + 4), port_a);
}

TEST_F(FrameworkSocketTest, AReceiveWithoutOutputsStillConsumesTheDatagram) {
  const uint32_t a = Make();
  const uint32_t b = Make();
  OpenBoundUdp(a);
  const uint16_t port_b = OpenBoundUdp(b);
  ASSERT_EQ(SendText(a, port_b, "x"), cr::kTransferDone);
  ASSERT_TRUE(WaitReadable(Handle(b)));
  // A zero address for the peer or the count means that output is not wanted.
  EXPECT_EQ(cr::FrameworkSocketReceiveFrom(b, kReceiveBuffer, 64, 0, 0), cr::kTransferDone);
  // One datagram was sent, so an empty queue now shows that the first receive took it.
  EXPECT_EQ(cr::FrameworkSocketReceiveFrom(b, kReceiveBuffer, 64, 0, 0), cr::kTransferWouldBlock);
}

TEST_F(FrameworkSocketTest, BindingAPortInUseFails) {
  const uint32_t a = Make();
  const uint16_t port = OpenBoundUdp(a);
  const uint32_t b = Make();
  // The open must succeed first, so that the failure below comes from the port and not from a
  // missing handle. The first socket holds its port until teardown.
  ASSERT_TRUE(cr::FrameworkSocketOpen(b, cr::kSocketKindDatagram));
  EXPECT_FALSE(cr::FrameworkSocketBind(b, port));
}

TEST_F(FrameworkSocketTest, ADestinationThePolicyRefusesFails) {
  const uint32_t a = Make();
  OpenBoundUdp(a);
  PlantString(kSendBuffer, "x");
  PlantU32(kPeer, 0x0A000001);  // 10.0.0.1: beyond loopback
  PlantU16(kPeer + 4, 9104);
  PlantU32(kCount, 0xAAAAAAAA);
  EXPECT_EQ(cr::FrameworkSocketSendTo(a, kSendBuffer, 1, kPeer, kCount), cr::kTransferFailed);
  // Read straight after the failed send, since a later socket call could replace the last error.
  EXPECT_EQ(net::NetDll_WSAGetLastError(1), net::kWsaEnetunreach);
  EXPECT_EQ(ReadU32(kCount), 0xAAAAAAAAu);
  const uint32_t tcp = Make();
  ASSERT_TRUE(cr::FrameworkSocketOpen(tcp, cr::kSocketKindStream));
  // kPeer still holds the refused address. Connect has to report failure at once, not a connection
  // under way.
  EXPECT_EQ(cr::FrameworkSocketConnect(tcp, kPeer), cr::kTransferFailed);
}

TEST_F(FrameworkSocketTest, ATcpConnectionIsUnderWayThenCarriesBytes) {
  // A listener of the layer on loopback.
  const uint32_t listener = net::NetDll_socket(1, 2, 1, 6);
  PlantAddress(kAddress, kLoopback, 0);
  ASSERT_EQ(net::NetDll_bind(1, listener, vdk::GuestPtr<net::SockAddrIn>(kAddress), 16), 0);
  ASSERT_EQ(net::NetDll_listen(1, listener, 4), 0);
  const uint16_t port = BoundPort(listener);

  const uint32_t client = Make();
  ASSERT_TRUE(cr::FrameworkSocketOpen(client, cr::kSocketKindStream));
  PlantU32(kPeer, kLoopback);
  PlantU16(kPeer + 4, port);
  // A non-blocking connect returns before the handshake is finished, so "in progress" is the good
  // result here, not a failure.
  EXPECT_EQ(cr::FrameworkSocketConnect(client, kPeer), cr::kConnectInProgress);
  const uint32_t server = net::NetDll_accept(1, listener, vdk::GuestPtr<net::SockAddrIn>(0),
                                             vdk::GuestPtr<vdk::be_s32>(0));
  ASSERT_NE(server, net::kInvalidSocket);

  // Writable once connected: the send goes through.
  uint32_t status = cr::kTransferWouldBlock;
  PlantString(kSendBuffer, "abc");
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Retries on every status but done, a failure included, so a send that never works shows up at
  // the ASSERT below after 30 seconds instead of hanging the test.
  while (status != cr::kTransferDone && std::chrono::steady_clock::now() < give_up) {
    status = cr::FrameworkSocketSend(client, kSendBuffer, 3, kCount);
    if (status != cr::kTransferDone) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(status, cr::kTransferDone);
  EXPECT_EQ(ReadU32(kCount), 3u);
  ASSERT_TRUE(WaitReadable(server));
  EXPECT_EQ(net::NetDll_recv(1, server, kReceiveBuffer, 64, 0), 3);
  EXPECT_EQ(vdk::guest::ReadString(kReceiveBuffer, 3), "abc");

  // Back the other way, and would-block when nothing is queued.
  PlantString(kSendBuffer, "xy");
  EXPECT_EQ(net::NetDll_send(1, server, kSendBuffer, 2, 0), 2);
  ASSERT_TRUE(WaitReadable(Handle(client)));
  PlantU32(kCount, 0);
  // A stream receive returns what is queued, here 2 bytes, and doesn't wait to fill the 64
  // offered.
  EXPECT_EQ(cr::FrameworkSocketReceive(client, kReceiveBuffer, 64, kCount), cr::kTransferDone);
  EXPECT_EQ(ReadU32(kCount), 2u);
  PlantU32(kCount, 0xAAAAAAAA);
  EXPECT_EQ(cr::FrameworkSocketReceive(client, kReceiveBuffer, 64, kCount),
            cr::kTransferWouldBlock);
  EXPECT_EQ(ReadU32(kCount), 0xAAAAAAAAu);
  // These two raw handles are not in sockets_, so teardown would not close them.
  net::NetDll_closesocket(1, server);
  net::NetDll_closesocket(1, listener);
}

TEST_F(FrameworkSocketTest, CloseLeavesNoHandleAndASecondCloseIsHarmless) {
  const uint32_t socket = Make();
  OpenBoundUdp(socket);
  EXPECT_TRUE(cr::FrameworkSocketClose(socket));
  EXPECT_EQ(Handle(socket), 0xFFFFFFFFu);
  // Closing with no handle left still reports success, so callers need not track whether they
  // closed already.
  EXPECT_TRUE(cr::FrameworkSocketClose(socket));
  EXPECT_EQ(Handle(socket), 0xFFFFFFFFu);
  // Every operation on a closed socket fails with the platform's error.
  EXPECT_EQ(cr::FrameworkSocketReceiveFrom(socket, kReceiveBuffer, 64, 0, 0), cr::kTransferFailed);
  EXPECT_FALSE(cr::FrameworkSocketSetBroadcast(socket, 1));
}

TEST_F(FrameworkSocketTest, BlockingModeAndBroadcastSwitch) {
  const uint32_t socket = Make();
  OpenBoundUdp(socket);
  EXPECT_TRUE(cr::FrameworkSocketSetNonBlocking(socket, 0));
  // The mode has to be switched back before the receive below: with nothing queued, a blocking
  // socket would wait there forever.
  EXPECT_TRUE(cr::FrameworkSocketSetNonBlocking(socket, 1));
  EXPECT_EQ(cr::FrameworkSocketReceiveFrom(socket, kReceiveBuffer, 64, 0, 0),
            cr::kTransferWouldBlock);
  EXPECT_TRUE(cr::FrameworkSocketSetBroadcast(socket, 0));
  EXPECT_EQ(Option(Handle(socket), net::kSolSocket, net::kSoBroadcast), 0u);
  // Any nonzero value means on: 0x80 has its lowest bit clear, yet the option reads back as 1.
  EXPECT_TRUE(cr::FrameworkSocketSetBroadcast(socket, 0x80));
  EXPECT_EQ(Option(Handle(socket), net::kSolSocket, net::kSoBroadcast), 1u);
  EXPECT_TRUE(cr::FrameworkSocketSync(socket));
  // With locking off, sync must still return true. The switch takes no socket, so it is turned on
  // again before the test ends.
  cr::DisableFrameworkLocking();
  EXPECT_TRUE(cr::FrameworkSocketSync(socket));
  cr::EnableFrameworkLocking();
}

TEST_F(FrameworkSocketTest, SyncReturnsOnlyOnceAnotherThreadLeavesTheSocketsLock) {
  const uint32_t socket = Make();
  std::atomic<bool> holding{false};
  std::atomic<bool> left{false};
  std::thread other([&] {
    // A plain host thread needs this scope before it can take a guest lock.
    vdk::runtime::GuestThreadScope guest;
    ASSERT_TRUE(guest.ok());
    cr::FrameworkLock(socket + 8);
    holding = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Set before the unlock. If sync returned without waiting for the lock, the main thread would
    // most likely still see false.
    left = true;
    cr::FrameworkUnlock(socket + 8);
  });
  // Without this wait, sync could take the free lock before the other thread does and return while
  // left is still false.
  while (!holding)
    std::this_thread::yield();
  EXPECT_TRUE(cr::FrameworkSocketSync(socket));
  EXPECT_TRUE(left.load());
  other.join();
}

// Calls by slot number: 0 open, 1 close, 2 bind, 3 receive-from, 4 send-to. The object is passed
// twice in effect, once to find its class table and once as the method's first argument, so
// reordering the table would break these calls.
TEST_F(FrameworkSocketTest, MethodsThroughTheClassTable) {
  const uint32_t a = Make();
  const uint32_t b = Make();
  ASSERT_TRUE((vdk::guest::CallMethod<bool(uint32_t, uint32_t)>(0, a, 0u)));  // open, UDP
  ASSERT_TRUE((vdk::guest::CallMethod<bool(uint32_t, uint32_t)>(0, b, 0u)));
  // Only the receiver is bound. The sender gets a local port from the host when it first sends.
  ASSERT_TRUE((vdk::guest::CallMethod<bool(uint32_t, uint32_t)>(2, b, 0u)));  // bind
  const uint16_t port_b = BoundPort(Handle(b));
  PlantString(kSendBuffer, "slot");
  PlantU32(kPeer, kLoopback);
  PlantU16(kPeer + 4, port_b);
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
                4, a, kSendBuffer, 4u, kPeer, kCount)),
            0u);  // send-to
  ASSERT_TRUE(WaitReadable(Handle(b)));
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
                3, b, kReceiveBuffer, 64u, 0u, kCount)),
            0u);  // receive-from
  EXPECT_EQ(ReadU32(kCount), 4u);
  EXPECT_TRUE((vdk::guest::CallMethod<bool(uint32_t)>(1, a)));  // close
  EXPECT_EQ(Handle(a), 0xFFFFFFFFu);
}

}  // namespace
