// The network layer's sockets on loopback: datagrams through the non-blocking calls, would-block,
// TCP connect and accept, options, the reachability policy's refusals and the Winsock error codes.
#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "net_fixture.h"

namespace {

using vdk::be_s32;
using vdk::be_u32;
using vdk::GuestPtr;
using vdk::net::FdSet;
using vdk::net::SockAddrIn;
using vdk::net::TimeVal;
namespace net = vdk::net;

// Drives the socket calls on real loopback sockets and checks both the return value and the error
// code left for the calling thread. Arguments are planted in guest memory at the fixture's fixed
// addresses, and results are read back from there, so in-out words such as the address length are
// planted again before each use. Sockets block unless SetNonBlocking is called; cases that expect
// an empty queue switch first, as the receive would otherwise never return. Two cases close a
// socket under a call blocked on another thread, and InPoll and WaitUntilInPoll let one of them
// time its close. The NetReachabilityTest cases check the policy by itself, without the fixture.
class NetSocketsTest : public NetTest {};

// Whether the thread is blocked in the host's poll call now (its current system call, as the
// kernel reports it).
bool InPoll(pid_t thread) {
  std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
  long number = -1;
  // A thread that is running shows a word here instead of a number, so the read fails and the
  // thread counts as not in poll. A thread that has already ended gives no file, with the same
  // result.
  if (!(file >> number)) return false;
#ifdef SYS_poll
  // Some architectures have only ppoll and do not define SYS_poll, hence the guard; where both
  // exist, either may be the call in progress.
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll;
}

// Waits (up to 30 s) until the thread blocks in poll; false when it never does.
bool WaitUntilInPoll(pid_t thread) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!InPoll(thread)) {
    // The bound turns a thread that never reaches poll into a false result, which the caller can
    // report, rather than an endless loop.
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST_F(NetSocketsTest, ADatagramCrossesLoopbackThroughTheNonBlockingCalls) {
  const uint32_t receiver = OpenUdp();
  const uint32_t sender = OpenUdp();
  ASSERT_NE(receiver, net::kInvalidSocket);
  ASSERT_NE(sender, net::kInvalidSocket);
  const uint16_t receiver_port = BindLoopback(receiver);
  const uint16_t sender_port = BindLoopback(sender);
  ASSERT_NE(receiver_port, 0);
  ASSERT_NE(sender_port, 0);
  SetNonBlocking(receiver, true);

  // Nothing queued yet.
  PlantU32(kLength, 16);
  EXPECT_EQ(net::NetDll_recvfrom(1, receiver, kReceiveBuffer, 64, 0,
                                 GuestPtr<SockAddrIn>(kAddressB), GuestPtr<be_s32>(kLength)),
            -1);
  EXPECT_EQ(LastError(), 10035u);

  ASSERT_EQ(SendTo(sender, receiver_port, "hello"), 5);
  // Sending on loopback does not promise that the datagram can be read at that instant, so the
  // test waits before using the non-blocking calls.
  ASSERT_TRUE(WaitReadable(receiver));
  PlantU32(kWord, 0);
  // Asks for the waiting byte count without taking anything: the receive below still gets all 5
  // bytes.
  ASSERT_EQ(net::NetDll_ioctlsocket(1, receiver, net::kFionread, GuestPtr<be_u32>(kWord)), 0);
  EXPECT_EQ(ReadU32(kWord), 5u);

  PlantU32(kLength, 16);
  ASSERT_EQ(net::NetDll_recvfrom(1, receiver, kReceiveBuffer, 64, 0,
                                 GuestPtr<SockAddrIn>(kAddressB), GuestPtr<be_s32>(kLength)),
            5);
  EXPECT_EQ(ReadString(kReceiveBuffer, 5), "hello");
  // The sender's address, big-endian: family 2, its port, 127.0.0.1.
  EXPECT_EQ(ReadBytes(kAddressB, 8),
            (std::vector<uint8_t>{0, 2, static_cast<uint8_t>(sender_port >> 8),
                                  static_cast<uint8_t>(sender_port), 127, 0, 0, 1}));
  EXPECT_EQ(ReadU32(kLength), 16u);

  EXPECT_EQ(net::NetDll_closesocket(1, receiver), 0);
  EXPECT_EQ(net::NetDll_closesocket(1, sender), 0);
}

TEST_F(NetSocketsTest, BindingTheAnyAddressStaysOnLoopbackWhileThePolicyReachesNothingElse) {
  const uint32_t socket = OpenUdp();
  // Address 0 with port 0 leaves both to the layer, which picks a free port and, as only loopback
  // is reachable, narrows the address to 127.0.0.1.
  PlantAddress(kAddressA, 0, 0);
  ASSERT_EQ(net::NetDll_bind(1, socket, GuestPtr<SockAddrIn>(kAddressA), 16), 0);
  EXPECT_NE(BoundPort(socket), 0);
  // kAddressB is not planted here, so this check depends on the BoundPort call above having filled
  // it.
  EXPECT_EQ(ReadU32(kAddressB + 4), kLoopback);
  net::NetDll_closesocket(1, socket);
}

TEST_F(NetSocketsTest, TheProtocolOfTheConsoleOpensAPlainDatagramSocket) {
  // Protocol 254 decides the kind of socket whatever type is asked for: types 2 and 1 both read
  // back as 2, a datagram socket.
  for (uint32_t type : {2u, 1u}) {
    const uint32_t socket = net::NetDll_socket(1, 2, type, 254);
    ASSERT_NE(socket, net::kInvalidSocket) << type;
    PlantU32(kLength, 4);
    ASSERT_EQ(net::NetDll_getsockopt(1, socket, net::kSolSocket, net::kSoType, kWord,
                                     GuestPtr<be_s32>(kLength)),
              0);
    EXPECT_EQ(ReadU32(kWord), 2u) << type;
    net::NetDll_closesocket(1, socket);
  }
}

TEST_F(NetSocketsTest, TcpConnectsAndAcceptsOnLoopback) {
  const uint32_t listener = OpenTcp();
  const uint16_t port = BindLoopback(listener);
  ASSERT_EQ(net::NetDll_listen(1, listener, 4), 0);

  const uint32_t client = OpenTcp();
  SetNonBlocking(client, true);
  PlantAddress(kAddressA, kLoopback, port);
  const int32_t connected = net::NetDll_connect(1, client, GuestPtr<SockAddrIn>(kAddressA), 16);
  // Both outcomes are valid: loopback may connect within the call, or the non-blocking connect is
  // still under way and reports 10035.
  if (connected != 0) {
    EXPECT_EQ(LastError(), 10035u);  // under way
  }

  // The blocking listener waits for the connection.
  PlantU32(kLength, 16);
  const uint32_t accepted =
      net::NetDll_accept(1, listener, GuestPtr<SockAddrIn>(kAddressB), GuestPtr<be_s32>(kLength));
  ASSERT_NE(accepted, net::kInvalidSocket);
  EXPECT_EQ(ReadU32(kAddressB + 4), kLoopback);

  // The client becomes writable once connected; connecting again then says so.
  PlantU32(kSetA, 1);
  PlantU32(kSetA + 4, client);
  PlantU32(kTimeVal, 5);
  PlantU32(kTimeVal + 4, 0);
  // The handle is in the write set, since writability is what marks a finished connect. The
  // time-out of 5 s bounds the wait if the connection never completes.
  ASSERT_EQ(net::NetDll_select(1, 0, {}, GuestPtr<FdSet>(kSetA), {}, GuestPtr<TimeVal>(kTimeVal)),
            1);
  EXPECT_EQ(net::NetDll_connect(1, client, GuestPtr<SockAddrIn>(kAddressA), 16), -1);
  EXPECT_EQ(LastError(), 10056u);

  PlantString(kSendBuffer, "stream");
  ASSERT_EQ(net::NetDll_send(1, client, kSendBuffer, 6, 0), 6);
  ASSERT_EQ(net::NetDll_recv(1, accepted, kReceiveBuffer, 64, 0), 6);  // blocking: waits
  EXPECT_EQ(ReadString(kReceiveBuffer, 6), "stream");

  // Nothing more: the non-blocking client would block, and a closed peer reads as 0 bytes.
  EXPECT_EQ(net::NetDll_recv(1, client, kReceiveBuffer, 64, 0), -1);
  EXPECT_EQ(LastError(), 10035u);
  net::NetDll_closesocket(1, accepted);
  // The close also makes the socket readable. Without this wait the receive could run before the
  // close has arrived and see 10035 again.
  ASSERT_TRUE(WaitReadable(client));
  EXPECT_EQ(net::NetDll_recv(1, client, kReceiveBuffer, 64, 0), 0);
  net::NetDll_closesocket(1, client);
  net::NetDll_closesocket(1, listener);
}

TEST_F(NetSocketsTest, ThePolicyRefusesEveryDestinationBeyondLoopbackBeforeAnythingIsSent) {
  struct Case {
    uint32_t address;
    const char* what;
  };
  const Case cases[] = {
      {0x0A000001, "private network"}, {0xC0A80101, "home network"},
      {0xA9FE0001, "link-local"},      {0xFFFFFFFF, "broadcast"},
      {0x08080808, "internet"},        {0x00000000, "the any-address"},
      {0xE0000001, "multicast"},
  };
  const uint32_t udp = OpenUdp();
  BindLoopback(udp);
  for (const Case& c : cases) {
    PlantAddress(kAddressA, c.address, 9104);
    PlantString(kSendBuffer, "x");
    EXPECT_EQ(net::NetDll_sendto(1, udp, kSendBuffer, 1, 0, GuestPtr<SockAddrIn>(kAddressA), 16),
              -1)
        << c.what;
    EXPECT_EQ(LastError(), 10051u) << c.what;
    // A fresh TCP socket for each address keeps one refused connect or bind from affecting the
    // next case.
    const uint32_t tcp = OpenTcp();
    EXPECT_EQ(net::NetDll_connect(1, tcp, GuestPtr<SockAddrIn>(kAddressA), 16), -1) << c.what;
    EXPECT_EQ(LastError(), 10051u) << c.what;
    // The any-address is left out because binding it succeeds, narrowed to loopback. As a
    // destination it is still refused above.
    if (c.address != 0) {
      EXPECT_EQ(net::NetDll_bind(1, tcp, GuestPtr<SockAddrIn>(kAddressA), 16), -1) << c.what;
      EXPECT_EQ(LastError(), 10049u) << c.what;
    }
    net::NetDll_closesocket(1, tcp);
  }
  net::NetDll_closesocket(1, udp);
}

TEST_F(NetSocketsTest, AnAddressTheTestGivesIsReachableWhateverItsClass) {
  net::NetworkOptions options;
  options.reach.loopback = false;
  options.reach.addresses = {kLoopback};
  net::SetNetworkOptions(options);
  const uint32_t receiver = OpenUdp();
  const uint16_t port = BindLoopback(receiver);
  const uint32_t sender = OpenUdp();
  EXPECT_EQ(SendTo(sender, port, "ok"), 2);
  PlantAddress(kAddressA, 0x7F000002, port);  // another loopback address: not given
  EXPECT_EQ(net::NetDll_sendto(1, sender, kSendBuffer, 2, 0, GuestPtr<SockAddrIn>(kAddressA), 16),
            -1);
  EXPECT_EQ(LastError(), 10051u);
  net::NetDll_closesocket(1, receiver);
  net::NetDll_closesocket(1, sender);
}

TEST_F(NetSocketsTest, DatagramsFromAddressesThePolicyDoesNotReachNeverArrive) {
  const uint32_t receiver = OpenUdp();
  const uint16_t port = BindLoopback(receiver);
  const uint32_t stranger = OpenUdp();
  PlantAddress(kAddressA, 0x7F000002, 0);
  ASSERT_EQ(net::NetDll_bind(1, stranger, GuestPtr<SockAddrIn>(kAddressA), 16), 0);
  const uint32_t friend_socket = OpenUdp();
  BindLoopback(friend_socket);
  // From here on only 127.0.0.1 is reachable.
  net::NetworkOptions options;
  options.reach.loopback = false;
  options.reach.addresses = {kLoopback};
  net::SetNetworkOptions(options);
  // The stranger sends first, so its datagram is at the head of the queue and has to be dropped
  // before the friend's can be seen. The send itself is allowed, because its destination is
  // 127.0.0.1.
  ASSERT_EQ(SendTo(stranger, port, "stranger"), 8);
  ASSERT_EQ(SendTo(friend_socket, port, "friend"), 6);
  ASSERT_TRUE(WaitReadable(receiver));
  // Only the friend's datagram counts as waiting.
  PlantU32(kWord, 0);
  ASSERT_EQ(net::NetDll_ioctlsocket(1, receiver, net::kFionread, GuestPtr<be_u32>(kWord)), 0);
  // Only the 6 bytes of "friend" are counted, not the 8 of "stranger" nor the 14 of both.
  EXPECT_EQ(ReadU32(kWord), 6u);
  // The peek leaves the datagram queued, so the second round must find the same 6 bytes; flags 0
  // then take it out.
  for (uint32_t flags : {2u, 0u}) {  // a peek, then the receive
    PlantU32(kLength, 16);
    ASSERT_EQ(net::NetDll_recvfrom(1, receiver, kReceiveBuffer, 64, flags,
                                   GuestPtr<SockAddrIn>(kAddressB), GuestPtr<be_s32>(kLength)),
              6)
        << flags;
    EXPECT_EQ(ReadString(kReceiveBuffer, 6), "friend");
    EXPECT_EQ(ReadU32(kAddressB + 4), kLoopback);
  }
  SetNonBlocking(receiver, true);
  // Would-block shows that the queue is now empty: the stranger's datagram was discarded, not
  // merely passed over for later.
  EXPECT_EQ(net::NetDll_recv(1, receiver, kReceiveBuffer, 64, 0), -1);
  EXPECT_EQ(LastError(), 10035u);
  for (uint32_t socket : {receiver, stranger, friend_socket})
    net::NetDll_closesocket(1, socket);
}

TEST(NetReachabilityTest, TheProgramsDefaultReachesLocalNetworksButNotTheInternet) {
  // Passing no options selects the defaults. It must come before the read below, or options set by
  // an earlier test would be checked instead.
  net::SetNetworkOptions(std::nullopt);
  const net::NetworkOptions options = net::CurrentNetworkOptions();
  EXPECT_TRUE(options.reach.loopback);
  EXPECT_TRUE(options.reach.local_networks);
  EXPECT_FALSE(options.reach.internet);
  EXPECT_TRUE(options.reach.addresses.empty());
  EXPECT_EQ(options.dns_timeout_ms, 5000u);
  EXPECT_FALSE(options.reach.MayReach(0x08080808));
}

TEST(NetReachabilityTest, TheClassesOfAddresses) {
  struct Case {
    uint32_t address;
    bool loopback_only;
    bool with_local;
    bool with_internet;
  };
  const Case cases[] = {
      {0x7F000001, true, true, true},   {0x7FFFFFFE, true, true, true},
      {0x0A0B0C0D, false, true, true},  {0xAC100001, false, true, true},
      {0xAC1FFFFF, false, true, true},  {0xAC200000, false, false, true},
      {0xC0A80001, false, true, true},  {0xA9FE1234, false, true, true},
      {0xE00000FB, false, true, true},  {0xFFFFFFFF, false, true, true},
      {0x08080808, false, false, true}, {0x00000000, false, false, false},
  };
  const net::ReachabilityPolicy loopback_only;
  net::ReachabilityPolicy with_local;
  with_local.local_networks = true;
  // Copied from with_local, so the classes add up: this policy has loopback, local networks and
  // the internet.
  net::ReachabilityPolicy with_internet = with_local;
  with_internet.internet = true;
  for (const Case& c : cases) {
    EXPECT_EQ(loopback_only.MayReach(c.address), c.loopback_only) << std::hex << c.address;
    EXPECT_EQ(with_local.MayReach(c.address), c.with_local) << std::hex << c.address;
    EXPECT_EQ(with_internet.MayReach(c.address), c.with_internet) << std::hex << c.address;
  }
  EXPECT_FALSE(loopback_only.ReachesBeyondLoopback());
  EXPECT_TRUE(with_local.ReachesBeyondLoopback());
  net::ReachabilityPolicy given;
  // One listed address outside 127.x.x.x is enough to count as reaching beyond loopback, even with
  // the wider classes off.
  given.addresses = {0x0A000001};
  EXPECT_TRUE(given.ReachesBeyondLoopback());
}

TEST_F(NetSocketsTest, SocketCreationRefusesWhatTheLayerDoesNotServe) {
  struct Case {
    uint32_t family, type, protocol, error;
  };
  // Each case has one part that is not served, and the error names it: the family gives 10047, the
  // type 10044, and a protocol that does not fit the type 10043.
  const Case cases[] = {
      {23, 2, 17, 10047},  // IPv6
      {2, 3, 0, 10044},    // raw
      {2, 2, 6, 10043},    // a datagram over TCP
      {2, 1, 17, 10043},   // a stream over UDP
  };
  for (const Case& c : cases) {
    EXPECT_EQ(net::NetDll_socket(1, c.family, c.type, c.protocol), net::kInvalidSocket);
    EXPECT_EQ(LastError(), c.error) << c.family << " " << c.type << " " << c.protocol;
  }
}

TEST_F(NetSocketsTest, CallsOnWhatIsNoSocketFailWithNotASocket) {
  const uint32_t event = net::NetDll_WSACreateEvent(1);
  // The event is a live handle of another kind, so the handle's type has to be checked and not
  // just its presence in the table.
  for (uint32_t handle : {0u, 0xFFFFFFFFu, 0x12345u, event}) {
    EXPECT_EQ(net::NetDll_closesocket(1, handle), -1);
    EXPECT_EQ(LastError(), 10038u);
    EXPECT_EQ(net::NetDll_recv(1, handle, kReceiveBuffer, 4, 0), -1);
    EXPECT_EQ(LastError(), 10038u);
  }
  const uint32_t socket = OpenUdp();
  ASSERT_EQ(net::NetDll_closesocket(1, socket), 0);
  EXPECT_EQ(net::NetDll_closesocket(1, socket), -1);  // closed once only
  EXPECT_EQ(LastError(), 10038u);
  net::NetDll_WSACloseEvent(1, event);
}

TEST_F(NetSocketsTest, BadArgumentsGiveTheirErrorsAndChangeNothing) {
  const uint32_t socket = OpenUdp();
  BindLoopback(socket);
  // A short address, another family, a buffer past the end of guest memory.
  PlantAddress(kAddressA, kLoopback, 9104);
  EXPECT_EQ(net::NetDll_sendto(1, socket, kSendBuffer, 1, 0, GuestPtr<SockAddrIn>(kAddressA), 15),
            -1);
  EXPECT_EQ(LastError(), 10014u);
  PlantU16(kAddressA, 23);
  EXPECT_EQ(net::NetDll_sendto(1, socket, kSendBuffer, 1, 0, GuestPtr<SockAddrIn>(kAddressA), 16),
            -1);
  EXPECT_EQ(LastError(), 10047u);
  // Restores the valid family, so the two sends that follow can fail only for their buffer: one
  // whose end wraps past 32 bits, and one with length -1.
  PlantAddress(kAddressA, kLoopback, 9104);
  EXPECT_EQ(net::NetDll_sendto(1, socket, 0xFFFFFFF0, 0x20, 0, GuestPtr<SockAddrIn>(kAddressA), 16),
            -1);
  EXPECT_EQ(LastError(), 10014u);
  EXPECT_EQ(net::NetDll_sendto(1, socket, kSendBuffer, -1, 0, GuestPtr<SockAddrIn>(kAddressA), 16),
            -1);
  EXPECT_EQ(LastError(), 10014u);
  // A short address length word for the sender's address.
  SetNonBlocking(socket, true);
  // The word claims 8 bytes where a socket address takes 16. The socket is non-blocking, so a call
  // that let this pass would return with 10035 instead of hanging.
  PlantU32(kLength, 8);
  EXPECT_EQ(net::NetDll_recvfrom(1, socket, kReceiveBuffer, 4, 0, GuestPtr<SockAddrIn>(kAddressB),
                                 GuestPtr<be_s32>(kLength)),
            -1);
  EXPECT_EQ(LastError(), 10014u);
  // Unknown options and controls.
  PlantU32(kWord, 1);
  EXPECT_EQ(net::NetDll_setsockopt(1, socket, net::kSolSocket, 0x4444, kWord, 4), -1);
  EXPECT_EQ(LastError(), 10042u);
  // The option is a known one, but 2 bytes are too short for its 4-byte word.
  EXPECT_EQ(net::NetDll_setsockopt(1, socket, net::kSolSocket, net::kSoBroadcast, kWord, 2), -1);
  EXPECT_EQ(LastError(), 10014u);
  EXPECT_EQ(net::NetDll_ioctlsocket(1, socket, 0x1234, GuestPtr<be_u32>(kWord)), -1);
  EXPECT_EQ(LastError(), 10022u);
  // A socket set claiming more than its 64 handles is refused before any handle is read.
  PlantU32(kSetA, 65);
  for (uint32_t i = 0; i < 65; ++i)
    PlantU32(kSetA + 4 + 4 * i, socket);
  PlantU32(kTimeVal, 0);
  PlantU32(kTimeVal + 4, 0);
  EXPECT_EQ(net::NetDll_select(1, 0, GuestPtr<FdSet>(kSetA), {}, {}, GuestPtr<TimeVal>(kTimeVal)),
            -1);
  EXPECT_EQ(LastError(), 10022u);
  // The count still reads 65: a refused select leaves the caller's set as it was, whereas a
  // time-out empties it.
  EXPECT_EQ(ReadU32(kSetA), 65u);
  net::NetDll_closesocket(1, socket);
}

TEST_F(NetSocketsTest, ADatagramLongerThanTheBufferFillsItAndReportsMessageSize) {
  const uint32_t receiver = OpenUdp();
  const uint16_t port = BindLoopback(receiver);
  const uint32_t sender = OpenUdp();
  ASSERT_EQ(SendTo(sender, port, "0123456789"), 10);
  ASSERT_TRUE(WaitReadable(receiver));
  // A guard word just past the 4-byte buffer: it must keep its value even though the datagram has
  // 10 bytes. The call reports -1 although the 4 bytes that fit were stored.
  PlantU32(kReceiveBuffer + 4, 0xAAAAAAAA);
  EXPECT_EQ(net::NetDll_recv(1, receiver, kReceiveBuffer, 4, 0), -1);
  EXPECT_EQ(LastError(), 10040u);
  EXPECT_EQ(ReadString(kReceiveBuffer, 4), "0123");
  EXPECT_EQ(ReadU32(kReceiveBuffer + 4), 0xAAAAAAAAu);
  // The rest of that datagram is gone.
  SetNonBlocking(receiver, true);
  EXPECT_EQ(net::NetDll_recv(1, receiver, kReceiveBuffer, 64, 0), -1);
  EXPECT_EQ(LastError(), 10035u);
  net::NetDll_closesocket(1, receiver);
  net::NetDll_closesocket(1, sender);
}

TEST_F(NetSocketsTest, OptionsAreWordsInGuestOrder) {
  const uint32_t socket = OpenUdp();
  struct Case {
    uint32_t name, set, read;
  };
  // A switch set to any non-zero word reads back as 1, as 5 does here. The buffer sizes must read
  // back as set, although a Linux host reports twice the size it was given: 0x10000 would come
  // back as 0x20000.
  const Case cases[] = {
      {net::kSoBroadcast, 5, 1},
      {net::kSoBroadcast, 0, 0},
      {net::kSoRcvbuf, 0x10000, 0x10000},
      {net::kSoSndbuf, 0x8000, 0x8000},
  };
  for (const Case& c : cases) {
    PlantU32(kWord, c.set);
    ASSERT_EQ(net::NetDll_setsockopt(1, socket, net::kSolSocket, c.name, kWord, 4), 0) << c.name;
    // Overwrites the word that was set, so a getsockopt that wrote nothing could not pass by
    // leaving the old value there.
    PlantU32(kWord, 0xDEAD);
    PlantU32(kLength, 4);
    ASSERT_EQ(net::NetDll_getsockopt(1, socket, net::kSolSocket, c.name, kWord,
                                     GuestPtr<be_s32>(kLength)),
              0);
    EXPECT_EQ(ReadU32(kWord), c.read) << c.name;
  }
  net::NetDll_closesocket(1, socket);
}

TEST_F(NetSocketsTest, TheLastErrorBelongsToTheThreadThatFailed) {
  EXPECT_EQ(net::NetDll_closesocket(1, 0x12345), -1);
  ASSERT_EQ(LastError(), 10038u);
  // Starts at 1, so the 0 checked below must come from the new thread, which has had no failure of
  // its own.
  uint32_t other = 1;
  std::thread([&] { other = net::NetDll_WSAGetLastError(1); }).join();
  EXPECT_EQ(other, 0u);
  EXPECT_EQ(LastError(), 10038u);
}

TEST_F(NetSocketsTest, StartUpIsCountedAndTheLastCleanUpStopsTheSocketCalls) {
  // The fixture has already started the layer once, so this makes two users. The first clean-up
  // leaves one and sockets still open; the second leaves none, and the calls then fail with 10093.
  ASSERT_EQ(net::NetDll_WSAStartup(1, 0x0202, kText), 0u);
  EXPECT_EQ(ReadU16(kText), 0x0202);
  EXPECT_EQ(net::NetDll_WSACleanup(1), 0);
  const uint32_t socket = OpenUdp();
  EXPECT_NE(socket, net::kInvalidSocket);  // still one user
  ASSERT_EQ(net::NetDll_WSACleanup(1), 0);
  EXPECT_EQ(OpenUdp(), net::kInvalidSocket);
  EXPECT_EQ(LastError(), 10093u);
  EXPECT_EQ(net::NetDll_closesocket(1, socket), -1);
  EXPECT_EQ(LastError(), 10093u);
  EXPECT_EQ(net::NetDll_WSACleanup(1), -1);
  EXPECT_EQ(LastError(), 10093u);
  ASSERT_EQ(net::NetDll_WSAStartup(1, 0x0202, 0), 0u);  // the fixture's, again
  // The handle outlived the clean-up: the close attempted while the layer was stopped failed
  // without releasing it, so it succeeds now.
  EXPECT_EQ(net::NetDll_closesocket(1, socket), 0);
}

TEST_F(NetSocketsTest, ClosingASocketEndsABlockingReceiveOnAnotherThread) {
  const uint32_t socket = OpenUdp();
  BindLoopback(socket);
  std::atomic<bool> closed{false};
  std::thread closer([&] {
    // Gives the receive time to block. The close has to catch it waiting, which ends it with
    // 10004; a receive begun after the close would give 10038.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Set before the close, so a receive that the close has ended must find it true; false would
    // mean that it returned for another reason.
    closed = true;
    // The closer has no guest memory of its own: the handle alone is enough.
    net::NetDll_closesocket(1, socket);
  });
  EXPECT_EQ(net::NetDll_recv(1, socket, kReceiveBuffer, 16, 0), -1);
  EXPECT_TRUE(closed.load());
  EXPECT_EQ(LastError(), 10004u);
  closer.join();
}

TEST_F(NetSocketsTest, ClosingASocketEndsASelectWithoutATimeOutOnAnotherThread) {
  const uint32_t closing = OpenUdp();
  const uint32_t idle = OpenUdp();
  BindLoopback(closing);
  const uint16_t idle_port = BindLoopback(idle);
  // The closing socket is planted second on purpose. It must come back in the first slot with a
  // count of 1, which shows that the set is rewritten with the ready handles only.
  PlantU32(kSetA, 2);
  PlantU32(kSetA + 4, idle);
  PlantU32(kSetA + 8, closing);
  // The kernel's thread id, as /proc names threads by it. It is read here because the closer,
  // running on its own thread, would get its own id.
  const pid_t selecting = static_cast<pid_t>(::syscall(SYS_gettid));
  std::atomic<bool> seen_waiting{false};
  std::promise<void> returned;
  // The future is taken while the closure is built, on this thread, so the closer can wait on it
  // however early the select returns.
  std::thread closer([&, ended = returned.get_future()] {
    // Once the select waits (it has taken its sets in), the socket is closed under it.
    seen_waiting = WaitUntilInPoll(selecting);
    net::NetDll_closesocket(1, closing);
    if (ended.wait_for(std::chrono::seconds(30)) == std::future_status::ready) return;
    // Still waiting: a datagram for the idle socket ends it, and the checks below fail.
    const int wake = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(idle_port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(wake, "x", 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(wake);
  });
  // With no time-out given, only the close, or the closer's fallback datagram after 30 s, can end
  // this call.
  const int32_t ready = net::NetDll_select(1, 0, GuestPtr<FdSet>(kSetA), {}, {}, {});
  returned.set_value();
  closer.join();
  // The first ASSERT stands after the join, since returning with the closer still joinable would
  // terminate the program.
  ASSERT_TRUE(seen_waiting.load());
  EXPECT_EQ(ready, 1);
  // Reported readable, alone; the next call on it finds no socket.
  EXPECT_EQ(ReadU32(kSetA), 1u);
  EXPECT_EQ(ReadU32(kSetA + 4), closing);
  EXPECT_EQ(net::NetDll_recv(1, closing, kReceiveBuffer, 16, 0), -1);
  EXPECT_EQ(LastError(), 10038u);
  PlantU32(kSetA, 1);
  PlantU32(kSetA + 4, closing);
  // A closed handle makes the select fail at once with 10038, even without a time-out. Only a
  // select already waiting when the socket closes reports it as readable.
  EXPECT_EQ(net::NetDll_select(1, 0, GuestPtr<FdSet>(kSetA), {}, {}, {}), -1);
  EXPECT_EQ(LastError(), 10038u);
  net::NetDll_closesocket(1, idle);
}

}  // namespace
