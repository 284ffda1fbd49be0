// A connection's time-outs on the driven clock: the keep-alive Ping (never sent for an interval of
// 0 or 0xFFFFFFFF, re-armed every time) and the inactivity check behind it; a Disconnect resent
// every 500 ms until the maximum resend count, then given up; give-ups of handshake packets; an
// entry not yet due ending the scan; the disconnect's refusals and its waiting form.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_connection_fixture.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/keep_alive/keep_alive_packet.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

using namespace connection_fixture;
namespace conn = tavo::online::connections;

constexpr uint8_t kSynType = 0, kConnectType = 1, kDisconnectType = 3, kPingType = 4;
constexpr uint8_t kNeedAck = 0x20;
constexpr uint32_t kSuccess = 0x00010001, kWrongState = 0x80050002, kTimedOut = 0x80050008;
constexpr uint32_t kResult = kScratch, kCompleted = kScratch + 16, kArgument = kScratch + 20;
constexpr uint32_t kCall = kScratch + 0x100;

class OnlineConnectionTimeoutsTest : public ConnectionFixture {
 protected:
  // The completion object the disconnects store is a call context (ended when they end, or
  // with its connection at the fixture's teardown); it holds no storage of its own.
  void SetUp() override {
    ConnectionFixture::SetUp();
    conn::ConstructCallContext(kCall);
  }
  // A connection in `state` without users (so a termination deletes it), told to the listener.
  uint32_t Connected(uint32_t n, uint32_t state) {
    const uint32_t c = MakeConnection(n, state);
    cm::CloseConnection(kStream, c);
    PlantU32(c + kListenerField, kListener);
    return c;
  }
  void Scan() { cm::ScanResendList(kStream + kStreamResendList); }
};

TEST_F(OnlineConnectionTimeoutsTest, KeepAliveIntervalsOfNoneNeverSendAPingButTheChecksGoOn) {
  struct Case {
    uint32_t interval;
    bool pings;
  };
  const Case cases[] = {{0, false}, {0xFFFFFFFF, false}, {1000, true}};
  uint32_t n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.interval);
    sent_.clear();
    terminated_.clear();
    const uint32_t c = Connected(++n, 2);
    PlantU32(c + kKeepAlive, k.interval);
    PlantU64(c + kLastReceive, Now());
    const uint64_t start = Now();
    conn::StartKeepAlive(c + kPing, c, kStream + kStreamResendList, k.interval);
    const uint32_t ping = ReadU32(c + kPing);
    ASSERT_NE(ping, 0u);
    // The Ping comes due every 1,000 ms; the peer's last packet is 5,000 ms old after the fifth.
    uint32_t ticks = 0;
    while (terminated_.empty() && ticks < 10) {
      Advance(1001);
      Scan();
      ++ticks;
      if (!terminated_.empty()) break;
      EXPECT_EQ(ResendCount(), 1u);  // re-armed
      EXPECT_EQ(ReadU64(ping + kNextResend), Now() + 1000);
      EXPECT_EQ(sent_.size(), k.pings ? ticks : 0u);
      if (k.pings) {
        EXPECT_EQ(sent_.back().type_flags & 7, kPingType);
        EXPECT_EQ(sent_.back().sequence, ticks);
      }
    }
    // Terminated at the first tick more than 5,000 ms after the last receive, for reason 2.
    EXPECT_EQ(ticks, 5u);
    EXPECT_GT(Now() - start, 5000u);
    ASSERT_EQ(terminated_.size(), 1u);
    EXPECT_EQ(terminated_[0].first, c);
    EXPECT_EQ(terminated_[0].second, 2u);
    EXPECT_EQ(ResendCount(), 0u);
    EXPECT_EQ(cm::CountStreamConnections(kStream), 0u);  // out of the stream
  }
}

TEST_F(OnlineConnectionTimeoutsTest, APendingTerminationEndsTheConnectionAtItsNextTick) {
  const uint32_t c = Connected(1, 2);
  PlantU64(c + kLastReceive, Now());
  conn::StartKeepAlive(c + kPing, c, kStream + kStreamResendList, 1000);
  cm::FaultConnection(c, 2, 0);
  EXPECT_EQ(ReadU32(c + kTerminationReason), 2u);
  EXPECT_TRUE(terminated_.empty());
  Advance(1001);
  Scan();
  ASSERT_EQ(terminated_.size(), 1u);
  EXPECT_EQ(terminated_[0].second, 2u);
  EXPECT_EQ(cm::CountStreamConnections(kStream), 0u);
}

TEST_F(OnlineConnectionTimeoutsTest, ADisconnectIsResentEvery500MsUntilTheMaximumThenGivenUp) {
  PlantU32(Settings() + kMaxResends, 4);
  const uint32_t c = Connected(1, 2);
  PlantU32(kArgument, 0x5A);
  cm::SendConnectionDisconnect(kResult, c, kCall, kArgument, 1, kCompleted, 100000);
  EXPECT_EQ(ReadU32(kResult), kSuccess);
  EXPECT_EQ(ReadU8(kCompleted), 0);
  EXPECT_EQ(ReadU32(c + kState), 5u);  // started while established
  EXPECT_EQ(ReadU32(c + kConnect + 8), kCall);
  EXPECT_EQ(ReadU32(c + kConnect + 12), 0x5Au);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].type_flags, kDisconnectType | 0x30);
  EXPECT_EQ(sent_[0].payload_size, 0u);  // stream type 2: no flag byte
  const uint32_t bye = sent_[0].packet;
  EXPECT_EQ(ReadU64(bye + kGiveUp), Now() + 100000);
  // The peer answers nothing (the handler moved the connection to disconnecting).
  PlantU32(c + kState, 3);
  std::vector<uint64_t> times{sent_[0].time};
  for (int i = 0; i < 8 && ReadU32(c + kState) == 3; ++i) {
    Advance(250);
    Scan();
    EXPECT_EQ(sent_.size(), times.size());  // not due yet
    Advance(251);
    Scan();
    if (sent_.size() > times.size()) times.push_back(sent_.back().time);
  }
  ASSERT_EQ(times.size(), 4u);  // the maximum resend count
  for (size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i] - times[i - 1], 501u);
  EXPECT_EQ(ReadU32(c + kState), 0u);  // given up: 3 -> 0
  EXPECT_EQ(ResendCount(), 0u);
}

TEST_F(OnlineConnectionTimeoutsTest, GivingUpOnAHandshakePacketFollowsTheState) {
  struct Case {
    const char* name;
    uint8_t type;
    uint32_t state, after, reason;
  };
  const Case cases[] = {
      {"Syn while connecting", kSynType, 1, 0, 0},
      {"Connect while connecting", kConnectType, 1, 0, 0},
      {"Connect while connected faults", kConnectType, 2, 2, 2},
      {"Disconnect while connected faults", kDisconnectType, 2, 2, 2},
      {"Disconnect begun while established ends idle", kDisconnectType, 5, 0, 0},
      {"Disconnect begun otherwise ends closed", kDisconnectType, 6, 4, 0},
  };
  PlantU32(Settings() + kMaxResends, 3);
  uint32_t n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t c = MakeConnection(++n, k.state);
    const uint32_t p = Packet(c, k.type, kNeedAck);
    PlantU16(p + kSendCount, 3);
    PlantU32(p + kInterval, 100);
    conn::AddPacketTimer(kStream + kStreamResendList, p);
    sent_.clear();
    Advance(101);
    Scan();
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(ReadU32(c + kState), k.after);
    EXPECT_EQ(ReadU32(c + kTerminationReason), k.reason);
    Release(p);
  }
}

TEST_F(OnlineConnectionTimeoutsTest, AnEntryNotYetDueHidesLaterOnesFromTheScan) {
  const uint32_t c = MakeConnection(1, 2);
  const uint32_t first = Packet(c, kConnectType, kNeedAck);
  const uint32_t second = Packet(c, kConnectType, kNeedAck);
  PlantU32(first + kInterval, 100);
  PlantU32(second + kInterval, 200);
  conn::AddPacketTimer(kStream + kStreamResendList, first);
  conn::AddPacketTimer(kStream + kStreamResendList, second);
  PlantU64(second + kGiveUp, Now() - 1);  // due by its give-up deadline
  Scan();
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(ResendCount(), 2u);
  // Once the first is due both are handled: the first resent, the second given up.
  Advance(101);
  Scan();
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].packet, first);
  EXPECT_EQ(ResendCount(), 1u);
  EXPECT_EQ(ReadU32(c + kTerminationReason), 2u);
  conn::RemovePacketTimer(kStream + kStreamResendList, first);
  Release(first);
  Release(second);
}

TEST_F(OnlineConnectionTimeoutsTest, ADisconnectOfAConnectionNeitherEstablishedNorClosingIsRefused) {
  const uint32_t idle = MakeConnection(1, 0);
  cm::SendConnectionDisconnect(kResult, idle, kCall, kArgument, 0, kCompleted, 1000);
  EXPECT_EQ(ReadU32(kResult), kWrongState);
  EXPECT_EQ(ReadU8(kCompleted), 0);
  EXPECT_TRUE(states_.empty());
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(ReadU32(idle + kState), 0u);
  // A closing connection disconnects: faulted (6), the Disconnect sent.
  const uint32_t closing = MakeConnection(2, 3);
  cm::SendConnectionDisconnect(kResult, closing, kCall, kArgument, 0, kCompleted, 1000);
  EXPECT_EQ(ReadU32(kResult), kSuccess);
  EXPECT_EQ(states_, (std::vector<uint32_t>{6}));
  EXPECT_EQ(sent_.size(), 1u);
}

TEST_F(OnlineConnectionTimeoutsTest, AWaitingDisconnectEndsAtItsTimeOutOrWhenIdle) {
  struct Case {
    const char* name;
    uint32_t queries_to_idle;  // 0: never
    uint32_t result, state;
  };
  const Case cases[] = {
      {"not acknowledged", 0, kTimedOut, 0},
      {"acknowledged on the third look", 3, kSuccess, 0},
  };
  uint32_t n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t c = MakeConnection(++n, 2);
    // Each look at the disconnect moves the clock on 50 ms (the framework's poll), and the
    // peer's answer ends it at the given look.
    uint32_t looks = 0;
    RegisterDouble(cm::kConnectionIsDisconnectingEntry, [&](uint32_t d) -> uint32_t {
      Advance(50);
      if (k.queries_to_idle != 0 && ++looks == k.queries_to_idle) PlantU32(d + kState, 0);
      return ReadU32(d + kState) == 5;
    });
    tavo::online::serialisation::ReportSystemError(0, 0);
    cm::SendConnectionDisconnect(kResult, c, 0, 0, 0, kCompleted, 200);
    EXPECT_EQ(ReadU32(kResult), k.result);
    EXPECT_EQ(ReadU8(kCompleted), 1);
    EXPECT_EQ(ReadU32(c + kState), k.state);
    EXPECT_EQ(ReadU32(c + kConnect + 8), 0u);  // the pending request cleared
    if (k.result == kTimedOut) {
      EXPECT_EQ(tavo::online::serialisation::GetLastSystemError(), 0xE000000Cu);
    }
    conn::RemovePacketTimer(kStream + kStreamResendList, sent_.back().packet);
  }
}

TEST_F(OnlineConnectionTimeoutsTest, AWaitingDisconnectGivenUpEndsAtTheGiveUpUnacknowledged) {
  PlantU32(Settings() + kMaxResends, 2);
  const uint32_t c = MakeConnection(1, 2);
  // The peer answers nothing: each look at the disconnect moves the clock on 250 ms and runs
  // the resend scan (not again from the scan's own looks).
  bool scanning = false;
  RegisterDouble(cm::kConnectionIsDisconnectingEntry, [&](uint32_t d) -> uint32_t {
    if (!scanning) {
      scanning = true;
      Advance(250);
      Scan();
      scanning = false;
    }
    return ReadU32(d + kState) == 5;
  });
  const uint64_t start = Now();
  cm::SendConnectionDisconnect(kResult, c, 0, 0, 0, kCompleted, 20000);
  EXPECT_EQ(ReadU32(kResult), kTimedOut);
  EXPECT_EQ(ReadU8(kCompleted), 1);
  EXPECT_EQ(ReadU32(c + kState), 0u);  // begun while established (5): idle
  EXPECT_EQ(sent_.size(), 2u);          // sent, resent once: the maximum
  EXPECT_EQ(ResendCount(), 0u);
  EXPECT_LT(Now() - start, 5000u);  // at the give-up, long before the time-out
}

TEST_F(OnlineConnectionTimeoutsTest, AnAcknowledgedWaitingDisconnectSucceedsWhateverItsDeadline) {
  // The clock's first reading is 1: a Disconnect armed then with a time-out of 0, or one tick
  // later with 0xFFFFFFFF (-1), has the give-up deadline 1. Acknowledged on the first look and
  // never given up, it succeeds.
  struct Case {
    uint64_t after_start;
    uint32_t timeout;
  };
  const Case cases[] = {{0, 0}, {1, 0xFFFFFFFF}, {0, 5000}};
  uint32_t n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.timeout);
    tavo::online::strings::ResetFrameworkClock();
    ASSERT_EQ(Now(), 1u);
    Advance(k.after_start);
    const uint32_t c = MakeConnection(++n, 2);
    RegisterDouble(cm::kConnectionIsDisconnectingEntry, [&](uint32_t d) -> uint32_t {
      PlantU32(d + kState, 0);  // the peer's acknowledgement
      return 0;
    });
    cm::SendConnectionDisconnect(kResult, c, 0, 0, 0, kCompleted, k.timeout);
    EXPECT_EQ(ReadU32(kResult), kSuccess);
    EXPECT_EQ(ReadU8(kCompleted), 1);
    EXPECT_EQ(ReadU32(c + kState), 0u);
    EXPECT_EQ(ReadU64(sent_.back().packet + kGiveUp),
              1 + k.after_start + static_cast<uint64_t>(int64_t{static_cast<int32_t>(k.timeout)}));
    conn::RemovePacketTimer(kStream + kStreamResendList, sent_.back().packet);
  }
}

}  // namespace

namespace {

using namespace connection_fixture;

class OnlineConnectionScanBoundsTest : public ConnectionFixture {};

TEST_F(OnlineConnectionScanBoundsTest, APacketDueAgainAtOnceWaitsForTheNextScan) {
  // A negative factor makes every resend interval negative: the packet is due again as soon as
  // it is re-armed, and with no resend limit only the scan's own bound ends the pass.
  PlantU32(Settings() + kMaxResends, 0xFFFFFFFF);
  PlantFloat(Settings() + kFactorA, -1.0f);
  const uint32_t c = MakeConnection(1, 2);
  const uint32_t p = Packet(c, 1, 0x20);
  PlantU32(p + kInterval, 10);
  tavo::online::connections::AddPacketTimer(kStream + kStreamResendList, p);
  Advance(11);
  cm::ScanResendList(kStream + kStreamResendList);
  EXPECT_EQ(sent_.size(), 1u);
  cm::ScanResendList(kStream + kStreamResendList);
  EXPECT_EQ(sent_.size(), 2u);
  Release(p);
}

TEST_F(OnlineConnectionScanBoundsTest, ADuePacketOfAConnectionTheStreamNoLongerHoldsIsDropped) {
  constexpr uint32_t kGone = 0x82706000;  // not a connection of the stream (zeroed memory)
  for (uint32_t i = 0; i < 256; i += 4) PlantU32(kGone + i, 0);
  const uint32_t p = Packet(kGone, 1, 0x20);
  PlantU32(p + kInterval, 10);
  tavo::online::connections::AddPacketTimer(kStream + kStreamResendList, p);
  Release(p);  // the list holds the only reference
  Advance(11);
  cm::ScanResendList(kStream + kStreamResendList);
  EXPECT_EQ(ResendCount(), 0u);
  EXPECT_TRUE(sent_.empty());
}

}  // namespace

namespace {

using namespace connection_fixture;

class OnlineConnectionDisconnectRequestTest : public OnlineConnectionTimeoutsTest {};

TEST_F(OnlineConnectionDisconnectRequestTest, ADisconnectReleasesTheConnectPayloadItsRequestHeld) {
  const uint32_t c = MakeConnection(1, 0);
  const uint32_t payload = tavo::online::shared_objects::PooledBufferObjectAlloc();
  tavo::online::shared_objects::PooledBufferCreate(payload, 16);
  cm::ConnectTransportConnection(kScratch, c, payload, 0, kScratch + 0x100, 0, 1000);
  ASSERT_EQ(ReadU32(payload + 4), 2u);  // the request's reference
  PlantU32(c + kState, 2);              // the handshake completed
  cm::SendConnectionDisconnect(kScratch, c, kScratch + 0x100, 0, 0, kScratch + 0x20, 1000);
  EXPECT_EQ(ReadU32(kScratch), 0x00010001u);
  EXPECT_EQ(ReadU32(c + kConnect + 4), 0u);
  EXPECT_EQ(ReadU32(payload + 4), 1u);
  fn::RefCountedReleaseCall(payload);
}

}  // namespace
