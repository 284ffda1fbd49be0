// Hostile and re-entrant uses of a transport connection: a listener that lets its connection go
// from inside a notice, packets of a connection that are gone from its stream, and the receive
// side's answers to forged sequence and session ids. Heaps in checking mode, driven clock.
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_calls_fixture.h"
#include "game/online_connection_fixture.h"
#include "online/connections/core/framework_core.h"
#include "online/connections/keep_alive/keep_alive_packet.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/serialisation/calls/pending_calls.h"

namespace {

using namespace connection_fixture;
namespace conn = tavo::online::connections;

namespace cr = tavo::online::core_runtime;

constexpr uint32_t kUsers = 100, kRemoteSession = 192;  // connection fields
constexpr uint8_t kData = 2, kDisconnect = 3, kReliable = 0x10, kNeedAck = 0x20;
constexpr uint32_t kReceiveWindow = 108, kNextExpected = 8;  // the window's next expected id

// A listener whose slots 2 to 4 are doubles: terminated, peer disconnected, owns termination.
constexpr uint32_t kPeerGone = DoubleAddress(21);
constexpr std::array<uint32_t, 5> kNoticeSlots{0, 0, kListenerTerminated, kPeerGone,
                                               kListenerOwns};
constinit const fn::FrameworkClass kNoticeListener{"NoticeListener", kNoticeSlots};
constexpr uint32_t kNoticeListenerAt = kScratch + 0x800;

class OnlineConnectionReviewTest : public ConnectionFixture {
 protected:
  // A received packet of the peer's session 0x44 (the case's reference).
  uint32_t Received(uint8_t type, uint8_t flags, uint16_t sequence) {
    const uint32_t p = cr::FrameworkAllocate(240, cr::AllocationCategory::kObject);
    cr::NetPacketInit(p, 0, type, flags, 0);
    PlantU8(p + kSessionId, 0x44);
    PlantU16(p + kSequence, sequence);
    return p;
  }
};

// The listener's terminated notice is where a user lets its connection go (its last user): the
// termination goes on without reading the connection's memory after it was freed, and the
// connection leaves its stream once, after the notices.
TEST_F(OnlineConnectionReviewTest, AListenerThatClosesItsConnectionInTheNoticeEndsItOnce) {
  struct Case {
    const char* name;
    uint32_t state;
    uint32_t owns;
    uint32_t left;  // connections of the stream afterwards
  };
  const Case cases[] = {
      {"connected", 2, 0, 0},
      {"active", 5, 0, 0},
      {"connected, the listener owns the termination", 2, 1, 1},
  };
  uint32_t n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    cm::DestroyConnectionTable(kStream);
    cm::InitConnectionTable(kStream, 0);
    closed_ = 0;
    listener_owns_ = k.owns;
    const uint32_t c = MakeConnection(++n, k.state);
    PlantU32(c + kListenerField, kListener);
    uint32_t count_in_notice = 99;
    uint32_t held_in_notice = 99;
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kListenerTerminated, [&](uint32_t, uint32_t connection, uint32_t reason) {
          EXPECT_EQ(connection, c);
          EXPECT_EQ(reason, 2u);
          // The user's own close: its last reference.
          cm::CloseConnection(kStream, connection);
          count_in_notice = cm::CountStreamConnections(kStream);
          held_in_notice = cm::StreamHoldsConnection(kStream, connection) ? 1 : 0;
        });
    uint32_t held_when_closed = 99;
    RegisterDouble(cm::kConnectionOnClosedEntry, [&](uint32_t connection) {
      ++closed_;
      held_when_closed = cm::StreamHoldsConnection(kStream, connection) ? 1 : 0;
    });
    conn::StartKeepAlive(c + kPing, c, kStream + kStreamResendList, 1000);
    cm::TerminateConnection(c, 2);
    // Still in the table while the notices run: the closed notice follows on a live connection.
    EXPECT_EQ(count_in_notice, 1u);
    EXPECT_EQ(held_in_notice, 1u);
    EXPECT_EQ(closed_, 1u);
    EXPECT_EQ(held_when_closed, 1u);
    EXPECT_EQ(cm::CountStreamConnections(kStream), k.left);
    EXPECT_EQ(ResendCount(), 0u);  // the Ping dropped, no packet of a freed connection waits
    if (k.left != 0) {
      EXPECT_EQ(ReadU32(c + kUsers), 0u);  // the notice's hold given back
      PlantU32(c + kState, 0);
      PlantU32(c + kListenerField, 0);
      cm::RemoveStreamConnection(kStream, c);
      EXPECT_EQ(cm::CountStreamConnections(kStream), 0u);
    }
  }
}

// The peer's Disconnect tells the listener of an active connection; a listener that ends the
// connection from inside that notice (its termination deletes it) leaves nothing for the
// handler to read afterwards: the connection is out of its stream once, and freed.
TEST_F(OnlineConnectionReviewTest, AListenerThatEndsItsConnectionWhenThePeerLeavesFreesItOnce) {
  PlantU32(kNoticeListenerAt, kNoticeListener.Table());
  const uint32_t c = MakeConnection(1, 5);  // active
  cm::CloseConnection(kStream, c);          // no user left: the termination deletes it
  PlantU32(c + kListenerField, kNoticeListenerAt);
  PlantU8(c + kRemoteSession, 0x44);
  uint32_t told = 0;
  RegisterDouble<void(uint32_t, uint32_t)>(kPeerGone, [&](uint32_t, uint32_t connection) {
    ++told;
    EXPECT_EQ(connection, c);
    cm::TerminateConnection(connection, 0);
    // The handler still holds it: it stays in the table until the handler is done.
    EXPECT_TRUE(cm::StreamHoldsConnection(kStream, connection));
  });
  const uint32_t p = Received(kDisconnect, kNeedAck, 1);
  cm::HandleConnectionPacket(c, p);
  fn::RefCountedReleaseCall(p);
  EXPECT_EQ(told, 1u);
  EXPECT_EQ(terminated_.size(), 1u);
  EXPECT_EQ(cm::CountStreamConnections(kStream), 0u);
  ASSERT_EQ(sent_.size(), 1u);  // the Disconnect's Ack
  EXPECT_EQ(sent_[0].type_flags, kDisconnect | 0x08);
}

// A waiting disconnect drives the framework; a termination while it waits (the peer fell
// silent: the keep-alive tick in the pump ends the connection) must not free the connection under
// the wait. The wait then ends (the connection is dead: success) and the connection leaves its
// stream after it.
TEST_F(OnlineConnectionReviewTest, AConnectionTerminatedDuringAWaitingDisconnectIsFreedAfterIt) {
  constexpr uint32_t kResult = kScratch, kCompleted = kScratch + 16;
  const uint32_t c = MakeConnection(1, 2);
  cm::CloseConnection(kStream, c);  // no user: its termination would delete it
  uint32_t looks = 0;
  bool held_after_termination = false;
  RegisterDouble(cm::kConnectionIsDisconnectingEntry, [&](uint32_t d) -> uint32_t {
    Advance(50);
    if (++looks == 2) {
      cm::TerminateConnection(d, 2);
      held_after_termination = cm::StreamHoldsConnection(kStream, d);
    }
    return ReadU32(d + kState) == 5;
  });
  cm::SendConnectionDisconnect(kResult, c, 0, 0, 0, kCompleted, 10000);
  EXPECT_TRUE(held_after_termination);
  EXPECT_EQ(looks, 2u);  // the wait ended at the termination
  EXPECT_EQ(ReadU32(kResult), 0x00010001u);
  EXPECT_EQ(ReadU8(kCompleted), 1);
  EXPECT_EQ(cm::CountStreamConnections(kStream), 0u);
  EXPECT_EQ(ResendCount(), 0u);  // the Disconnect left the list with its connection
}

// A waiting disconnect that ends without a termination leaves its connection where it was: an
// established one acknowledged (0), a closing one acknowledged (its closed state 4).
TEST_F(OnlineConnectionReviewTest, AWaitingDisconnectLeavesAnUnterminatedConnectionInItsStream) {
  constexpr uint32_t kResult = kScratch, kCompleted = kScratch + 16;
  struct Case {
    uint32_t state, acknowledged;
  };
  const Case cases[] = {{2, 0}, {3, 4}};
  uint32_t n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.state);
    cm::DestroyConnectionTable(kStream);
    cm::InitConnectionTable(kStream, 0);
    const uint32_t c = MakeConnection(++n, k.state);
    cm::CloseConnection(kStream, c);
    RegisterDouble(cm::kConnectionIsDisconnectingEntry, [&](uint32_t d) -> uint32_t {
      Advance(50);
      PlantU32(d + kState, k.acknowledged);
      return 0;
    });
    cm::SendConnectionDisconnect(kResult, c, 0, 0, 0, kCompleted, 10000);
    EXPECT_EQ(ReadU32(kResult), 0x00010001u);
    EXPECT_EQ(cm::CountStreamConnections(kStream), 1u);
    EXPECT_EQ(ReadU32(c + kState), k.acknowledged);
    EXPECT_EQ(ReadU32(c + kUsers), 0u);
    conn::RemovePacketTimer(kStream + kStreamResendList, sent_.back().packet);
  }
}

// Reliable ids at the edges of the 16-bit serial order: an id exactly half the space ahead
// (received above expected) is old and never delivered; half the space ahead from below is new
// and waits; across the wrap the order holds. Every NeedAck packet is answered; nothing is
// delivered twice or out of order, and what waits is released with the connection.
TEST_F(OnlineConnectionReviewTest, ReliableIdsAtTheEdgesOfTheSerialOrder) {
  struct Case {
    const char* name;
    uint16_t next;
    std::vector<uint16_t> sent;
    std::vector<uint16_t> delivered;
    uint16_t next_after;
  };
  const Case cases[] = {
      {"half ahead from above is old", 0x0001, {0x8001, 0x8000, 0x0000, 0x0001, 0x0002},
       {0x0001, 0x0002}, 0x0003},
      {"half ahead from below is new", 0x8000, {0x0000, 0x8000}, {0x8000}, 0x8001},
      {"across the wrap", 0xFFFF, {0x0000, 0x0001, 0xFFFF, 0xFFFF, 0x0000}, {0xFFFF, 0x0000, 0x0001},
       0x0002},
  };
  uint32_t n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    sent_.clear();
    std::vector<uint16_t> delivered;
    RegisterDouble(cm::kDeliverTransportDataEntry, [&](uint32_t, uint32_t packet, uint64_t) {
      delivered.push_back(ReadU16(packet + kSequence));
    });
    const uint32_t c = MakeConnection(++n, 2);
    PlantU8(c + kRemoteSession, 0x44);
    const uint32_t window = ReadU32(c + kReceiveWindow);
    ASSERT_NE(window, 0u);
    PlantU16(window + kNextExpected, k.next);
    for (const uint16_t id : k.sent) {
      const uint32_t p = Received(kData, kReliable | kNeedAck, id);
      cm::HandleConnectionPacket(c, p);
      fn::RefCountedReleaseCall(p);
    }
    EXPECT_EQ(delivered, k.delivered);
    EXPECT_EQ(ReadU16(window + kNextExpected), k.next_after);
    EXPECT_EQ(sent_.size(), k.sent.size());  // each answered
  }
}

// A Disconnect the send window refuses is not handed to the transport (0x80050007): it does not
// stay behind in the stream's resend list either, where the scan would send it after all.
TEST_F(OnlineConnectionReviewTest, ADisconnectTheWindowRefusesLeavesNothingToResend) {
  constexpr uint32_t kResult = kScratch, kCompleted = kScratch + 16, kCall = kScratch + 0x100;
  const uint32_t c = MakeConnection(1, 2);
  // 0x8000 numbers from the oldest to the next: the next would span half the numbers.
  const uint32_t window = ReadU32(c + kSendWindow);
  PlantU16(window + 10, 0x8001);  // next number
  PlantU16(window + 12, 0x8001);  // send cursor
  PlantU16(window + 14, 1);       // oldest
  const uint32_t waiting = ResendCount();
  cm::SendConnectionDisconnect(kResult, c, kCall, 0, 0, kCompleted, 10000);
  EXPECT_EQ(ReadU32(kResult), 0x80050007u);
  EXPECT_EQ(ResendCount(), waiting);
  for (uint32_t scan = 0; scan < 3; ++scan) {
    Advance(600);
    cm::ScanResendList(kStream + kStreamResendList);
  }
  for (const SentPacket& p : sent_) EXPECT_NE(p.type_flags & 7, kDisconnect);
  PlantU16(window + 10, 1);
  PlantU16(window + 12, 1);
}

// A user whose delivery ends its connection (a message it refuses): the handler delivers
// nothing more and reads nothing of the freed connection; the connection leaves its stream once
// and what waited in its window goes with it.
TEST_F(OnlineConnectionReviewTest, ADeliveryThatEndsItsConnectionStopsTheHandler) {
  struct Case {
    const char* name;
    uint8_t flags;                  // of the packets
    std::vector<uint16_t> sent;     // ids in arrival order
    std::vector<uint16_t> delivered;
  };
  const Case cases[] = {
      {"reliable: 1 releases 1, 2, 3 but ends the connection at 1", kReliable | kNeedAck,
       {2, 3, 1}, {1}},
      {"unreliable", kNeedAck, {5}, {5}},
  };
  uint32_t n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    cm::DestroyConnectionTable(kStream);
    cm::InitConnectionTable(kStream, 0);
    const uint32_t c = MakeConnection(++n, 2);
    cm::CloseConnection(kStream, c);  // no user: its termination deletes it
    PlantU8(c + kRemoteSession, 0x44);
    std::vector<uint16_t> delivered;
    RegisterDouble(cm::kDeliverTransportDataEntry, [&](uint32_t d, uint32_t packet, uint64_t) {
      delivered.push_back(ReadU16(packet + kSequence));
      cm::TerminateConnection(d, 0);
    });
    for (const uint16_t id : k.sent) {
      const uint32_t p = Received(kData, k.flags, id);
      cm::HandleConnectionPacket(c, p);
      fn::RefCountedReleaseCall(p);
      if (cm::CountStreamConnections(kStream) == 0) break;
    }
    EXPECT_EQ(delivered, k.delivered);
    EXPECT_EQ(cm::CountStreamConnections(kStream), 0u);
    EXPECT_EQ(ResendCount(), 0u);
  }
}

// A framework root whose core has a master lock (registered in slot 3, as the framework does),
// so that the framework's lock scopes take a real lock.
class OnlineConnectionLockTest : public ConnectionFixture {
 protected:
  static constexpr uint32_t kRoot = kScratch + 0x1000;
  // The core's master lock object at +56; its first word names the critical section, whose lock
  // count (-1 free) is at +16.
  static constexpr uint32_t kMasterLock = 56, kLockCount = 16;

  void SetUp() override {
    ConnectionFixture::SetUp();
    ASSERT_TRUE(OnlineCallsTest::PlantFrameworkRoot(kRoot, core_, table_));
  }
  void TearDown() override {
    if (table_ != 0) tavo::online::serialisation::DestroyPendingCallTable(table_);
    ConnectionFixture::TearDown();
  }
  bool MasterLockHeld() {
    const uint32_t section = ReadU32(core_ + kMasterLock);
    return section != 0 && ReadU32(section + kLockCount) != 0xFFFFFFFFu;
  }

  uint32_t core_ = 0;
  uint32_t table_ = 0;
};

// A connection's packet send does its own locking: a user thread's single-packet send and the
// network thread's sends on the same connection (Pings, acknowledgements) write the same fields
// (the unreliable sequence counter, the meters, the send window), so the send holds the master
// lock until the packet is with the manager.
TEST_F(OnlineConnectionLockTest, APacketSendHoldsTheMasterLockUntilTheManagerHasThePacket) {
  ASSERT_FALSE(MasterLockHeld());
  std::vector<bool> held;
  RegisterDouble(cm::kSendTransportPacketEntry,
                 [&](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) -> uint32_t {
                   held.push_back(MasterLockHeld());
                   return 1;
                 });
  const uint32_t c = MakeConnection(1, 2);
  for (const uint8_t flags : {uint8_t{0}, uint8_t{kReliable | kNeedAck}}) {
    const uint32_t p = cm::NewConnectionPacket(c, kData, flags, 0);
    EXPECT_TRUE(cm::SendConnectionPacket(c, p));
    fn::RefCountedReleaseCall(p);
  }
  EXPECT_EQ(held, (std::vector<bool>{true, true}));
  EXPECT_FALSE(MasterLockHeld());
}

}  // namespace
