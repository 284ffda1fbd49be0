// Overlapped datagram transfers on loopback (completed at once, pending and completed by the
// layer, aborted by a close; one waited on through its event alone) and the event waits, with the
// layer's clock driven by the test.
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include <poll.h>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/objects.h>
#include <vdkruntime/net/io_thread_testing.h>

#include "net_fixture.h"

namespace {

using vdk::be_s32;
using vdk::be_u32;
using vdk::GuestPtr;
using vdk::net::SockAddrIn;
using vdk::net::WsaBuf;
using vdk::net::WsaOverlapped;
namespace net = vdk::net;

// Posts overlapped receives and sends on loopback UDP sockets and checks how each one ends.
// PlantTransfer lays out the buffer descriptor and the overlapped block in guest memory,
// PostReceive starts a receive on them, and Wait or a result query watches the end. The block is
// the shared state: its first word is the status (997 while pending, then 0 or an error), the word
// at +4 the byte count, the word at +16 the event handle. Because the cases reuse the same guest
// addresses, a transfer has to end before its block is planted again.
class NetOverlappedTest : public NetTest {
 protected:
  // One buffer descriptor and an overlapped block whose event is the given one.
  void PlantTransfer(uint32_t buffer, uint32_t length, uint32_t event) {
    PlantU32(kBufs, length);
    PlantU32(kBufs + 4, buffer);
    for (uint32_t i = 0; i < 16; i += 4)
      PlantU32(kOverlapped + i, 0);
    PlantU32(kOverlapped + 16, event);
  }

  // The length word is both input and output, so it is planted anew with the 16 bytes of a socket
  // address before each post. A pending receive returns -1 with last error 997, and the sender's
  // address reaches kAddressB only when a datagram does.
  int32_t PostReceive(uint32_t socket) {
    PlantU32(kLength, 16);
    return net::NetDll_WSARecvFrom(1, socket, GuestPtr<WsaBuf>(kBufs), 1,
                                   GuestPtr<be_u32>(kOutWord), GuestPtr<be_u32>(kWord),
                                   GuestPtr<SockAddrIn>(kAddressB), GuestPtr<be_s32>(kLength),
                                   GuestPtr<WsaOverlapped>(kOverlapped), 0);
  }

  // Waits for any of one event, so 0 means the event at index 0 is signalled and kWsaWaitTimeout
  // that it is not. A time-out of 0 only looks at the event's present state.
  uint32_t Wait(uint32_t event, uint32_t timeout_ms) {
    PlantU32(kEvents, event);
    return net::NetDll_WSAWaitForMultipleEvents(1, 1, GuestPtr<be_u32>(kEvents), 0, timeout_ms, 0);
  }
};

// Puts the host's poll back at the end of a case.
struct IoPollScope {
  explicit IoPollScope(net::IoPoll poll) { net::SetIoPollForTesting(std::move(poll)); }
  // An empty function selects the host's poll again. As a destructor this also runs when a failed
  // ASSERT leaves the test early, so the replacement does not reach later cases.
  ~IoPollScope() { net::SetIoPollForTesting({}); }
};

TEST_F(NetOverlappedTest, AReceiveWithNothingQueuedIsPendingUntilTheDatagramArrives) {
  const uint32_t receiver = OpenUdp();
  const uint16_t port = BindLoopback(receiver);
  const uint32_t sender = OpenUdp();
  const uint16_t sender_port = BindLoopback(sender);
  SetNonBlocking(receiver, true);
  const uint32_t event = net::NetDll_WSACreateEvent(1);
  ASSERT_NE(event, 0u);
  // The event is signalled on purpose: the zero wait after the post can time out only if posting
  // has reset it.
  ASSERT_EQ(net::NetDll_WSASetEvent(1, event), 1u);  // posting resets it

  PlantTransfer(kReceiveBuffer, 64, event);
  ASSERT_EQ(PostReceive(receiver), -1);
  ASSERT_EQ(LastError(), 997u);
  EXPECT_EQ(ReadU32(kOverlapped), 997u);
  EXPECT_EQ(Wait(event, 0), net::kWsaWaitTimeout);
  // The wait argument is 0, so the query does not block: it fails with 996 while the receive is
  // pending and leaves the transfer running.
  EXPECT_EQ(
      net::NetDll_WSAGetOverlappedResult(1, receiver, GuestPtr<WsaOverlapped>(kOverlapped),
                                         GuestPtr<be_u32>(kOutWord), 0, GuestPtr<be_u32>(kWord)),
      0u);
  EXPECT_EQ(LastError(), 996u);

  ASSERT_EQ(SendTo(sender, port, "overlap"), 7);
  ASSERT_EQ(Wait(event, 5000), 0u);
  // Cleared so that the 7 checked below has to come from the result query.
  PlantU32(kOutWord, 0);
  ASSERT_EQ(
      net::NetDll_WSAGetOverlappedResult(1, receiver, GuestPtr<WsaOverlapped>(kOverlapped),
                                         GuestPtr<be_u32>(kOutWord), 0, GuestPtr<be_u32>(kWord)),
      1u);
  EXPECT_EQ(ReadU32(kOutWord), 7u);
  EXPECT_EQ(ReadString(kReceiveBuffer, 7), "overlap");
  // The sender's address is filled in at completion, long after the post returned: family at +0,
  // port at +2, IPv4 address at +4. The guest memory given to a post must therefore stay in place
  // until the transfer ends.
  EXPECT_EQ(ReadU16(kAddressB), 2);
  EXPECT_EQ(ReadU16(kAddressB + 2), sender_port);
  EXPECT_EQ(ReadU32(kAddressB + 4), kLoopback);
  net::NetDll_closesocket(1, receiver);
  net::NetDll_closesocket(1, sender);
  net::NetDll_WSACloseEvent(1, event);
}

// A receive whose event is waited on by the kernel's own wait alone is completed by the I/O
// thread, polled at once: also when its polls never end on a time-out (a transfer's grace never
// runs out).
TEST_F(NetOverlappedTest, AReceiveWaitedOnThroughTheEventAloneStillCompletes) {
  for (const bool untimed : {false, true}) {
    SCOPED_TRACE(untimed ? "polls without a time-out" : "host poll");
    // The replacement ignores the time-out it is given and passes -1, so a poll returns only for a
    // ready entry. The I/O thread then has to be woken to take in a new receive, since no time-out
    // brings it back to its list.
    IoPollScope poll(untimed ? net::IoPoll([](pollfd* entries, nfds_t count, int) {
      return ::poll(entries, count, -1);
    })
                             : net::IoPoll());
    const uint32_t receiver = OpenUdp();
    const uint16_t port = BindLoopback(receiver);
    const uint32_t sender = OpenUdp();
    const uint32_t event = net::NetDll_WSACreateEvent(1);
    PlantTransfer(kReceiveBuffer, 64, event);
    // The socket was left in blocking mode, yet the post returns at once as pending: an overlapped
    // receive does not block its caller.
    ASSERT_EQ(PostReceive(receiver), -1);
    ASSERT_EQ(LastError(), 997u);
    ASSERT_EQ(SendTo(sender, port, "alone"), 5);
    // The kernel's wait is used in place of the layer's own event wait, so nothing on this thread
    // moves the transfer forward. The bound of 20 s is real time and keeps a lost wake-up from
    // hanging the run.
    EXPECT_EQ(vdk::kernel::WaitForHandle(event, std::chrono::seconds(20)), 0u);
    EXPECT_EQ(ReadU32(kOverlapped), 0u);
    EXPECT_EQ(ReadString(kReceiveBuffer, 5), "alone");
    net::NetDll_closesocket(1, receiver);
    net::NetDll_closesocket(1, sender);
    net::NetDll_WSACloseEvent(1, event);
  }
}

TEST_F(NetOverlappedTest, ASendAndAReceiveThatCanCompleteAtOnceDoAndSetTheEvent) {
  const uint32_t receiver = OpenUdp();
  const uint16_t port = BindLoopback(receiver);
  const uint32_t sender = OpenUdp();
  const uint32_t event = net::NetDll_WSACreateEvent(1);

  PlantString(kSendBuffer, "abcdefgh");
  PlantTransfer(kSendBuffer, 8, event);
  PlantAddress(kAddressA, kLoopback, port);
  PlantU32(kOutWord, 0);
  // A send that completes at once returns 0 and reports its 8 bytes twice, in the out word and at
  // +4 of the block. It also sets the event, so a caller that waits regardless is not left
  // hanging.
  ASSERT_EQ(net::NetDll_WSASendTo(1, sender, GuestPtr<WsaBuf>(kBufs), 1, GuestPtr<be_u32>(kOutWord),
                                  0, GuestPtr<SockAddrIn>(kAddressA), 16,
                                  GuestPtr<WsaOverlapped>(kOverlapped), 0),
            0);
  EXPECT_EQ(ReadU32(kOutWord), 8u);
  EXPECT_EQ(ReadU32(kOverlapped), 0u);
  EXPECT_EQ(ReadU32(kOverlapped + 4), 8u);
  EXPECT_EQ(Wait(event, 0), 0u);

  // The datagram must be queued before the receive is posted; otherwise the post would return -1
  // as pending, and the check for 0 would fail.
  ASSERT_TRUE(WaitReadable(receiver));
  // The send left the event signalled. Resetting it means the zero wait at the end can succeed
  // only through the receive.
  ASSERT_EQ(net::NetDll_WSAResetEvent(1, event), 1u);
  // Two descriptors: the datagram spreads over both.
  PlantTransfer(kReceiveBuffer, 3, event);
  // The second descriptor follows the first after 8 bytes: length, then buffer. The 8 bytes of
  // "abcdefgh" fill the first buffer with 3, and the other 5 go to the second, which has room for
  // 16.
  PlantU32(kBufs + 8, 16);
  PlantU32(kBufs + 12, kReceiveBuffer + 0x100);
  PlantU32(kLength, 16);
  ASSERT_EQ(
      net::NetDll_WSARecvFrom(1, receiver, GuestPtr<WsaBuf>(kBufs), 2, GuestPtr<be_u32>(kOutWord),
                              GuestPtr<be_u32>(kWord), GuestPtr<SockAddrIn>(kAddressB),
                              GuestPtr<be_s32>(kLength), GuestPtr<WsaOverlapped>(kOverlapped), 0),
      0);
  EXPECT_EQ(ReadU32(kOutWord), 8u);
  EXPECT_EQ(ReadString(kReceiveBuffer, 3), "abc");
  EXPECT_EQ(ReadString(kReceiveBuffer + 0x100, 5), "defgh");
  EXPECT_EQ(Wait(event, 0), 0u);
  net::NetDll_closesocket(1, receiver);
  net::NetDll_closesocket(1, sender);
  net::NetDll_WSACloseEvent(1, event);
}

TEST_F(NetOverlappedTest, AWaitingResultQueryReturnsWhenTheTransferEnds) {
  const uint32_t receiver = OpenUdp();
  const uint16_t port = BindLoopback(receiver);
  const uint32_t sender = OpenUdp();
  // The second round uses event 0: a waiting query must also work for a transfer that has no event
  // to wait on.
  for (uint32_t event : {net::NetDll_WSACreateEvent(1), 0u}) {
    PlantTransfer(kReceiveBuffer, 64, event);
    ASSERT_EQ(PostReceive(receiver), -1);
    ASSERT_EQ(LastError(), 997u);
    ASSERT_EQ(SendTo(sender, port, "late"), 4);
    PlantU32(kOutWord, 0);
    // With the wait argument 1 the query blocks until the transfer ends. The datagram may arrive
    // before or during the call; both give 1 and a count of 4.
    EXPECT_EQ(
        net::NetDll_WSAGetOverlappedResult(1, receiver, GuestPtr<WsaOverlapped>(kOverlapped),
                                           GuestPtr<be_u32>(kOutWord), 1, GuestPtr<be_u32>(kWord)),
        1u)
        << event;
    EXPECT_EQ(ReadU32(kOutWord), 4u) << event;
    if (event != 0) net::NetDll_WSACloseEvent(1, event);
  }
  net::NetDll_closesocket(1, receiver);
  net::NetDll_closesocket(1, sender);
}

// The I/O thread's poll as when a datagram lands while the host's poll walks the entries: of one
// socket's ready entries only the last is reported; a round whose wake-up is ready reports it
// alone (the thread reads its list again and polls once more).
int PollSeeingOnlyTheLastEntryOfASocket(pollfd* entries, nfds_t count, int timeout_ms) {
  if (::poll(entries, count, timeout_ms) < 0) return -1;
  // Entry 0 is the I/O thread's wake-up. When it is ready the other results are cleared, and the
  // return value 1 matches the single entry still marked.
  if (entries[0].revents != 0) {
    for (nfds_t i = 1; i < count; ++i)
      entries[i].revents = 0;
    return 1;
  }
  int ready = 0;
  for (nfds_t i = 1; i < count; ++i) {
    for (nfds_t later = i + 1; later < count; ++later) {
      // The events are compared too, so a read entry and a write entry of one socket do not hide
      // each other. With two receives on one socket at entries 1 and 2, both ready, entry 1 is
      // cleared, entry 2 stays and the result is 1.
      if (entries[later].fd == entries[i].fd && entries[later].events == entries[i].events) {
        entries[i].revents = 0;
        break;
      }
    }
    // Counted after the clearing, so the return value agrees with the entries still marked, as
    // poll's callers expect. After a time-out nothing is marked and the result is 0.
    if (entries[i].revents != 0) ++ready;
  }
  return ready;
}

// A receive started while another thread's kernel wait is blocked on its event is polled from its
// start: the I/O thread's polls never end on a time-out here, and the waiter still wakes.
TEST_F(NetOverlappedTest, AReceiveStartedWhileAWaitBlocksOnItsEventIsPolledAtOnce) {
  IoPollScope poll([](pollfd* entries, nfds_t count, int) { return ::poll(entries, count, -1); });
  const uint32_t receiver = OpenUdp();
  const uint16_t port = BindLoopback(receiver);
  const uint32_t sender = OpenUdp();
  const uint32_t event = net::NetDll_WSACreateEvent(1);
  // The event object itself is needed because the handle calls used here do not tell whether a
  // thread is blocked on it.
  const auto object = vdk::kernel::HandleTable::Get().Lookup<vdk::kernel::Event>(event);
  ASSERT_NE(object, nullptr);
  // Starts at 1, so the 0 checked at the end must have been stored by the waiter.
  std::atomic<uint32_t> status{1};
  std::thread waiter([&] {
    status = vdk::kernel::WaitForHandle(event, std::chrono::seconds(20));
  });
  // Until the waiter is blocked on the event (a bound of 20 s).
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!object->HasBlockedWaiters() && std::chrono::steady_clock::now() < bound)
    std::this_thread::yield();
  PlantTransfer(kReceiveBuffer, 64, event);
  // EXPECT rather than ASSERT from here to the join: an early return would destroy a joinable
  // std::thread, which terminates the program.
  EXPECT_EQ(PostReceive(receiver), -1);
  EXPECT_EQ(SendTo(sender, port, "waiting"), 7);
  // The join comes before the reads of the status and the buffer, so they see what had been
  // written when the wait ended.
  waiter.join();
  EXPECT_EQ(status.load(), 0u);
  EXPECT_EQ(ReadU32(kOverlapped), 0u);
  EXPECT_EQ(ReadString(kReceiveBuffer, 7), "waiting");
  net::NetDll_closesocket(1, receiver);
  net::NetDll_closesocket(1, sender);
  net::NetDll_WSACloseEvent(1, event);
}

// A receive without an event, which no wait can name, is polled once its grace has run out: its
// status word ends the wait (read with a bound of 20 s).
TEST_F(NetOverlappedTest, AReceiveNobodyWaitsOnIsPolledAfterItsGrace) {
  const uint32_t receiver = OpenUdp();
  const uint16_t port = BindLoopback(receiver);
  const uint32_t sender = OpenUdp();
  PlantTransfer(kReceiveBuffer, 64, 0);
  ASSERT_EQ(PostReceive(receiver), -1);
  ASSERT_EQ(LastError(), 997u);
  ASSERT_EQ(SendTo(sender, port, "grace"), 5);
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Reading the status word is the only way to follow this receive without helping it along. The
  // buffer check below relies on the data being in place before the word leaves 997.
  while (ReadU32(kOverlapped) == 997u && std::chrono::steady_clock::now() < bound)
    std::this_thread::yield();
  EXPECT_EQ(ReadU32(kOverlapped), 0u);
  EXPECT_EQ(ReadString(kReceiveBuffer, 5), "grace");
  net::NetDll_closesocket(1, receiver);
  net::NetDll_closesocket(1, sender);
}

TEST_F(NetOverlappedTest, AWaitOnALaterReceiveLeavesTheDatagramsInTheOrderTheReceivesWerePosted) {
  for (const bool partial_poll : {false, true}) {
    SCOPED_TRACE(partial_poll ? "a poll that sees the later receive ready alone" : "host poll");
    IoPollScope poll(partial_poll ? net::IoPoll(PollSeeingOnlyTheLastEntryOfASocket)
                                  : net::IoPoll());
    const uint32_t receiver = OpenUdp();
    const uint16_t port = BindLoopback(receiver);
    const uint32_t sender = OpenUdp();
    // The fixture's text area serves as the second overlapped block, and the second descriptor
    // lies 0x20 bytes past the first. Neither may overlap the first receive's memory, since both
    // transfers are pending together.
    constexpr uint32_t kOverlapped2 = kText;  // a second block and descriptor
    constexpr uint32_t kBufs2 = kBufs + 0x20;
    const uint32_t first_event = net::NetDll_WSACreateEvent(1);
    const uint32_t second_event = net::NetDll_WSACreateEvent(1);
    // Both buffers start with dots, so a datagram that lands in the wrong one, or in neither,
    // shows in the text checks.
    PlantString(kReceiveBuffer, "....");
    PlantString(kReceiveBuffer + 0x100, "....");
    PlantTransfer(kReceiveBuffer, 64, first_event);
    ASSERT_EQ(PostReceive(receiver), -1);
    ASSERT_EQ(LastError(), 997u);
    PlantU32(kBufs2, 64);
    PlantU32(kBufs2 + 4, kReceiveBuffer + 0x100);
    for (uint32_t i = 0; i < 16; i += 4)
      PlantU32(kOverlapped2 + i, 0);
    PlantU32(kOverlapped2 + 16, second_event);
    // The count, flags, address and length pointers are all null, which a post accepts; the
    // outcome can then be read only from the overlapped block.
    ASSERT_EQ(net::NetDll_WSARecvFrom(1, receiver, GuestPtr<WsaBuf>(kBufs2), 1,
                                      GuestPtr<be_u32>(0), GuestPtr<be_u32>(0),
                                      GuestPtr<SockAddrIn>(0), GuestPtr<be_s32>(0),
                                      GuestPtr<WsaOverlapped>(kOverlapped2), 0),
              -1);
    ASSERT_EQ(LastError(), 997u);

    // The datagrams differ in length as well as text, 3 and 4 bytes, so the count at +4 of each
    // block also shows which receive took which.
    ASSERT_EQ(SendTo(sender, port, "one"), 3);
    ASSERT_EQ(SendTo(sender, port, "two!"), 4);
    // Waiting on the later receive's event alone: the earlier receive still takes the first one.
    ASSERT_EQ(Wait(second_event, 5000), 0u);
    ASSERT_EQ(Wait(first_event, 5000), 0u);
    EXPECT_EQ(ReadU32(kOverlapped), 0u);
    EXPECT_EQ(ReadU32(kOverlapped + 4), 3u);
    EXPECT_EQ(ReadString(kReceiveBuffer, 3), "one");
    EXPECT_EQ(ReadU32(kOverlapped2), 0u);
    EXPECT_EQ(ReadU32(kOverlapped2 + 4), 4u);
    EXPECT_EQ(ReadString(kReceiveBuffer + 0x100, 4), "two!");
    net::NetDll_closesocket(1, receiver);
    net::NetDll_closesocket(1, sender);
    net::NetDll_WSACloseEvent(1, first_event);
    net::NetDll_WSACloseEvent(1, second_event);
  }
}

TEST_F(NetOverlappedTest, ClosingTheSocketAbortsItsPendingReceive) {
  const uint32_t receiver = OpenUdp();
  BindLoopback(receiver);
  const uint32_t event = net::NetDll_WSACreateEvent(1);
  PlantTransfer(kReceiveBuffer, 64, event);
  ASSERT_EQ(PostReceive(receiver), -1);
  ASSERT_EQ(LastError(), 997u);
  ASSERT_EQ(net::NetDll_closesocket(1, receiver), 0);
  // A wait of 0 suffices because the abort is finished before closesocket returns: the event is
  // set, the status is 995 and the byte count 0. A thread waiting on the event is thus released by
  // the close.
  EXPECT_EQ(Wait(event, 0), 0u);
  EXPECT_EQ(ReadU32(kOverlapped), 995u);
  EXPECT_EQ(ReadU32(kOverlapped + 4), 0u);
  net::NetDll_WSACloseEvent(1, event);
}

TEST_F(NetOverlappedTest, TransfersRefuseBadDescriptorsAndCompletionRoutines) {
  const uint32_t socket = OpenUdp();
  BindLoopback(socket);
  struct Case {
    uint32_t count, length, data, completion, error;
  };
  // The address cases turn on where the range ends: 0xFFFFFFF0 + 0x20 wraps past 32 bits to 0x10,
  // and 0xDFFFFFF0 + 0x20 gives 0xE0000010, beyond 0xE0000000. The last case is valid but for its
  // completion routine, and is refused for that alone.
  const Case cases[] = {
      {0, 4, kReceiveBuffer, 0, 10022},   // no descriptor
      {17, 4, kReceiveBuffer, 0, 10022},  // too many
      {1, 0x20, 0xFFFFFFF0, 0, 10014},    // past the end of guest memory
      {1, 0x20, 0xDFFFFFF0, 0, 10014},    // across the start of the physical view
      {1, 4, 0, 0, 10014},                // no data
      {1, 4, kReceiveBuffer, 0x82000000, 10022},
  };
  for (const Case& c : cases) {
    // Event 0 is enough, as a refused transfer never becomes pending and has nothing to signal.
    PlantTransfer(c.data, c.length, 0);
    PlantU32(kLength, 16);
    EXPECT_EQ(net::NetDll_WSARecvFrom(1, socket, GuestPtr<WsaBuf>(kBufs), c.count,
                                      GuestPtr<be_u32>(kOutWord), GuestPtr<be_u32>(kWord),
                                      GuestPtr<SockAddrIn>(kAddressB), GuestPtr<be_s32>(kLength),
                                      GuestPtr<WsaOverlapped>(kOverlapped), c.completion),
              -1);
    EXPECT_EQ(LastError(), c.error) << c.count << " " << c.data;
  }
  net::NetDll_closesocket(1, socket);
}

TEST_F(NetOverlappedTest, AWaitForAnyGivesTheFirstSignalledEventAndAWaitForAllNeedsEvery) {
  const uint32_t first = net::NetDll_WSACreateEvent(1);
  const uint32_t second = net::NetDll_WSACreateEvent(1);
  PlantU32(kEvents, first);
  PlantU32(kEvents + 4, second);
  const auto wait = [&](uint32_t all) {
    return net::NetDll_WSAWaitForMultipleEvents(1, 2, GuestPtr<be_u32>(kEvents), all, 0, 0);
  };
  EXPECT_EQ(wait(0), net::kWsaWaitTimeout);
  net::NetDll_WSASetEvent(1, second);
  // The result is the index of the signalled event, here 1 for the second. Once both are set, a
  // wait for any gives the lowest index, 0.
  EXPECT_EQ(wait(0), 1u);
  EXPECT_EQ(wait(0), 1u);  // manual reset: still signalled
  EXPECT_EQ(wait(1), net::kWsaWaitTimeout);
  net::NetDll_WSASetEvent(1, first);
  EXPECT_EQ(wait(1), 0u);
  EXPECT_EQ(wait(0), 0u);

  // An unknown handle, no events, too many.
  PlantU32(kEvents + 4, 0x12345);
  // The first event is still signalled, yet the wait fails: an unknown handle anywhere in the list
  // outweighs an event that is ready.
  EXPECT_EQ(wait(0), net::kWsaWaitFailed);
  EXPECT_EQ(LastError(), 6u);
  EXPECT_EQ(net::NetDll_WSAWaitForMultipleEvents(1, 0, GuestPtr<be_u32>(kEvents), 0, 0, 0),
            net::kWsaWaitFailed);
  EXPECT_EQ(LastError(), 87u);
  EXPECT_EQ(net::NetDll_WSAWaitForMultipleEvents(1, 65, GuestPtr<be_u32>(kEvents), 0, 0, 0),
            net::kWsaWaitFailed);
  EXPECT_EQ(LastError(), 87u);
  EXPECT_EQ(net::NetDll_WSACloseEvent(1, first), 1u);
  // The handle is gone after the first close, so closing it again returns 0 with the same error 6
  // as an unknown handle.
  EXPECT_EQ(net::NetDll_WSACloseEvent(1, first), 0u);
  EXPECT_EQ(LastError(), 6u);
  net::NetDll_WSACloseEvent(1, second);
}

TEST_F(NetOverlappedTest, AnEventWaitEndsWhenTheDrivenClockReachesItsTimeOut) {
  auto clock = std::make_shared<net::ManualTimeSource>(1000);
  net::SetTimeSource(clock);
  const uint32_t event = net::NetDll_WSACreateEvent(1);
  // The driver is set up before the wait, which blocks this thread. The time-out is relative to
  // the clock's present value: 500 ms from 1000 falls due at 1500.
  ClockDriver driver(*clock, 500);
  EXPECT_EQ(Wait(event, 500), net::kWsaWaitTimeout);
  EXPECT_FALSE(driver.Returned());
  net::NetDll_WSACloseEvent(1, event);
}

TEST_F(NetOverlappedTest, ASelectTimeOutFollowsTheDrivenClock) {
  auto clock = std::make_shared<net::ManualTimeSource>();
  net::SetTimeSource(clock);
  const uint32_t socket = OpenUdp();
  BindLoopback(socket);
  PlantU32(kSetA, 1);
  PlantU32(kSetA + 4, socket);
  // The time-out is in seconds and microseconds, so 2 and 0 make the 2000 ms the driver is given.
  PlantU32(kTimeVal, 2);
  PlantU32(kTimeVal + 4, 0);
  ClockDriver driver(*clock, 2000);
  EXPECT_EQ(net::NetDll_select(1, 0, GuestPtr<net::FdSet>(kSetA), {}, {},
                               GuestPtr<net::TimeVal>(kTimeVal)),
            0);
  EXPECT_FALSE(driver.Returned());
  // A select that times out returns 0 and also empties its set, so the count word drops from 1 to
  // 0. A caller has to fill the set again before the next select.
  EXPECT_EQ(ReadU32(kSetA), 0u);
  net::NetDll_closesocket(1, socket);
}

}  // namespace
