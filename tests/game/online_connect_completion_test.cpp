// The completion object of a connect or a disconnect (a call context): the call ends once,
// Succeeded when the handshake completes or the Disconnect is acknowledged, Failed with
// 0x80050008 when the connect gives up or its connection ends first, or when the Disconnect is
// given up; the request's payload reference is released with it.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_connection_fixture.h"
#include "online/connections/calls/call_context.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

using namespace connection_fixture;
namespace conn = tavo::online::connections;
namespace so = tavo::online::shared_objects;

constexpr uint32_t kSuccess = 0x00010001, kTimedOut = 0x80050008;
constexpr uint32_t kResult = kScratch, kCompleted = kScratch + 16, kCall = kScratch + 0x100;
// Call context fields: state +12 (1 in progress, 2 succeeded, 3 failed), result code +36.
constexpr uint32_t kCallState = 12, kCallResult = 36;
constexpr uint32_t kInProgress = 1, kSucceeded = 2, kFailed = 3;
// The connection's remote session id; a buffer's reference count.
constexpr uint32_t kRemoteSession = 192, kBufferCount = 4;
constexpr uint8_t kConnectType = 1, kDisconnectType = 3, kAck = 0x08;
constexpr uint8_t kPeerSession = 9;

class OnlineConnectCompletionTest : public ConnectionFixture {
 protected:
  void SetUp() override {
    ConnectionFixture::SetUp();
    conn::ConstructCallContext(kCall);
    // Every end of a call context passes its ended hook.
    RegisterDouble(conn::kCallContextEndedOutsideEntry,
                   [this](uint32_t call) { ends_.push_back(call); });
  }
  // A fresh call in progress at kCall.
  void StartCall() {
    ends_.clear();
    ASSERT_TRUE(conn::StartCallContext(kCall));
    ASSERT_EQ(ReadU32(kCall + kCallState), kInProgress);
  }
  // The peer's packet of `type` and `flags` under its session, handed to the connection.
  void Receive(uint32_t c, uint8_t type, uint8_t flags) {
    const uint32_t packet = Packet(c, type, flags);
    PlantU8(packet + kSessionId, kPeerSession);
    cm::HandleConnectionPacket(c, packet);
    Release(packet);
  }
  uint32_t NewBuffer() {
    const uint32_t b = so::PooledBufferObjectAlloc();
    so::PooledBufferCreate(b, 16);
    return b;
  }
  // How a connect or a disconnect ends in the cases.
  enum class End { kAcknowledged, kGivenUp, kTerminated, kPeerDisconnected, kTornDown };
  void EndBy(uint32_t c, End end) {
    switch (end) {
      case End::kAcknowledged:
        Receive(c, kDisconnectType, kAck);
        break;
      case End::kGivenUp:  // the time-out (1,000 ms) passed at the scan
        Advance(1001);
        cm::ScanResendList(kStream + kStreamResendList);
        break;
      case End::kTerminated:
        cm::TerminateConnection(c, 2);
        break;
      case End::kPeerDisconnected:
        PlantU8(c + kRemoteSession, kPeerSession);
        Receive(c, kDisconnectType, 0);
        break;
      case End::kTornDown:
        // The stream's table goes with the connections it holds (a fresh one for the next).
        cm::DestroyConnectionTable(kStream);
        cm::InitConnectionTable(kStream, 0);
        break;
    }
  }
  void ExpectEndedOnce(uint32_t state, uint32_t code) {
    EXPECT_EQ(ReadU32(kCall + kCallState), state);
    EXPECT_EQ(ReadU32(kCall + kCallResult), code);
    EXPECT_EQ(ends_, (std::vector<uint32_t>{kCall}));
  }

  std::vector<uint32_t> ends_;
};

TEST_F(OnlineConnectCompletionTest, TheHandshakesEndEndsTheConnectsCallSucceededOnce) {
  const uint32_t c = MakeConnection(1, 0);
  const uint32_t payload = NewBuffer();
  StartCall();
  cm::ConnectTransportConnection(kResult, c, payload, 0, kCall, 0, 3000);
  ASSERT_EQ(ReadU32(kResult), kSuccess);
  EXPECT_EQ(ReadU32(payload + kBufferCount), 2u);
  // A Disconnect answer while connecting is not the handshake's end.
  PlantU8(c + kRemoteSession, kPeerSession);
  Receive(c, kDisconnectType, kAck);
  EXPECT_EQ(ReadU32(kCall + kCallState), kInProgress);
  EXPECT_TRUE(ends_.empty());
  // The peer's Connect+Ack: connected, the call Succeeded, the request cleared.
  Receive(c, kConnectType, kAck);
  EXPECT_EQ(ReadU32(c + kState), 2u);
  ExpectEndedOnce(kSucceeded, kSuccess);
  EXPECT_EQ(ReadU32(c + kConnect + 8), 0u);
  EXPECT_EQ(ReadU32(c + kConnect + 4), 0u);
  EXPECT_EQ(ReadU32(payload + kBufferCount), 1u);
  // A repeated answer ends nothing more.
  Receive(c, kConnectType, kAck);
  EXPECT_EQ(ends_.size(), 1u);
  EXPECT_EQ(ReadU32(payload + kBufferCount), 1u);
  Release(payload);
}

TEST_F(OnlineConnectCompletionTest, AConnectThatGivesUpOrLosesItsConnectionFailsOnce) {
  struct Case {
    const char* name;
    End end;
    bool gone;  // out of its stream
  };
  const Case cases[] = {
      {"the Syn given up at the time-out", End::kGivenUp, false},
      {"terminated while connecting", End::kTerminated, false},
      {"the peer's Disconnect while connecting", End::kPeerDisconnected, true},
      {"the connection torn down with its stream's table", End::kTornDown, true},
  };
  uint32_t n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t c = MakeConnection(++n, 0);
    const uint32_t payload = NewBuffer();
    StartCall();
    cm::ConnectTransportConnection(kResult, c, payload, 0, kCall, 0, 1000);
    ASSERT_EQ(ReadU32(kResult), kSuccess);
    EndBy(c, k.end);
    ExpectEndedOnce(kFailed, kTimedOut);
    if (!k.gone) {
      EXPECT_EQ(ReadU32(c + kState), 0u);
      EXPECT_EQ(ReadU32(c + kConnect + 8), 0u);
    }
    EXPECT_EQ(ReadU32(payload + kBufferCount), 1u);
    Release(payload);
  }
}

TEST_F(OnlineConnectCompletionTest, ADisconnectsCallEndsWhenItsDisconnectIsAnsweredOrGivenUp) {
  struct Case {
    const char* name;
    End end;
    uint32_t call_state, code;
    int32_t connection_state;  // -1: out of its stream
  };
  const Case cases[] = {
      {"acknowledged", End::kAcknowledged, kSucceeded, kSuccess, 0},
      {"given up at the time-out", End::kGivenUp, kFailed, kTimedOut, 0},
      {"terminated first", End::kTerminated, kSucceeded, kSuccess, -1},
      {"the peer's own Disconnect", End::kPeerDisconnected, kSucceeded, kSuccess, -1},
  };
  uint32_t n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t c = MakeConnection(++n, 2);
    PlantU8(c + kRemoteSession, kPeerSession);
    StartCall();
    cm::SendConnectionDisconnect(kResult, c, kCall, 0, 0, kCompleted, 1000);
    ASSERT_EQ(ReadU32(kResult), kSuccess);
    ASSERT_EQ(ReadU32(c + kState), 5u);
    EXPECT_TRUE(ends_.empty());
    EndBy(c, k.end);
    ExpectEndedOnce(k.call_state, k.code);
    if (k.connection_state >= 0) {
      EXPECT_EQ(ReadU32(c + kState), static_cast<uint32_t>(k.connection_state));
      EXPECT_EQ(ReadU32(c + kConnect + 8), 0u);
      // Nothing later ends it again: neither a second answer nor the scans.
      EndBy(c, End::kAcknowledged);
      EndBy(c, End::kGivenUp);
      EXPECT_EQ(ends_.size(), 1u);
    }
  }
}

// A connect started over a disconnect still under way (from an active connection), or a second
// disconnect over the first, ends the call stored first (Failed 0x80050008, as its waiting form answers) before it stores
// its own; the new call stays in progress.
TEST_F(OnlineConnectCompletionTest, AnOperationStartedOverAnotherEndsTheCallStoredFirst) {
  constexpr uint32_t kSecondCall = kCall + 0x100;
  struct Case {
    const char* name;
    bool then_connect;  // else a second disconnect
  };
  const Case cases[] = {
      {"a connect over a disconnect under way", true},
      {"a disconnect over a disconnect under way", false},
  };
  uint32_t n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t c = MakeConnection(++n, 2);
    PlantU8(c + kRemoteSession, kPeerSession);
    conn::ConstructCallContext(kSecondCall);
    StartCall();
    cm::SendConnectionDisconnect(kResult, c, kCall, 0, 0, kCompleted, 1000);
    ASSERT_EQ(ReadU32(kResult), kSuccess);
    ASSERT_EQ(ReadU32(c + kState), 5u);
    ASSERT_TRUE(conn::StartCallContext(kSecondCall));
    if (k.then_connect) {
      cm::ConnectTransportConnection(kResult, c, 0, 0, kSecondCall, 0, 1000);
    } else {
      // Closing (3) again with the first call still stored: the request record is reused.
      PlantU32(c + kState, 3);
      cm::SendConnectionDisconnect(kResult, c, kSecondCall, 0, 0, kCompleted, 1000);
    }
    ASSERT_EQ(ReadU32(kResult), kSuccess);
    ExpectEndedOnce(kFailed, kTimedOut);
    EXPECT_EQ(ReadU32(kSecondCall + kCallState), kInProgress);
    EXPECT_EQ(ReadU32(c + kConnect + 8), kSecondCall);
  }
}

// A disconnect the transport refuses answers its caller at once (0x80050007): its call is not
// ended later by the connection's teardown.
TEST_F(OnlineConnectCompletionTest, ARefusedDisconnectLeavesItsCallToItsCaller) {
  const uint32_t c = MakeConnection(1, 2);
  // 0x8000 numbers from the oldest to the next: the send window refuses the Disconnect.
  const uint32_t window = ReadU32(c + kSendWindow);
  PlantU16(window + 10, 0x8001);  // next number
  PlantU16(window + 12, 0x8001);  // send cursor
  PlantU16(window + 14, 1);       // oldest
  StartCall();
  cm::SendConnectionDisconnect(kResult, c, kCall, 0, 0, kCompleted, 1000);
  EXPECT_EQ(ReadU32(kResult), 0x80050007u);
  EXPECT_EQ(ReadU32(c + kConnect + 8), 0u);
  PlantU16(window + 10, 1);
  PlantU16(window + 12, 1);
  cm::CloseConnection(kStream, c);
  cm::RemoveStreamConnection(kStream, c);
  EXPECT_TRUE(ends_.empty());
  EXPECT_EQ(ReadU32(kCall + kCallState), kInProgress);
}

}  // namespace
