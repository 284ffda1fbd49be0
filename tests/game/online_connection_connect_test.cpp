// A connection's connect and termination: the refusals by stream and state, the Syn sent with its
// give-up deadline and the pending request stored, the waiting form's time-out (0x80050008) and
// completion on the driven clock, and the termination by state and listener.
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
namespace so = tavo::online::shared_objects;

constexpr uint32_t kSuccess = 0x00010001, kNoPort = 0x80050001, kWrongState = 0x80050002,
                   kTimedOut = 0x80050008;
constexpr uint32_t kResult = kScratch, kArgument = kScratch + 16, kResponse = kScratch + 0x40,
                   kCall = kScratch + 0x100;
constexpr uint32_t kBufferCount = 4;  // a buffer's reference count

class OnlineConnectionConnectTest : public ConnectionFixture {
 protected:
  // The completion object the connects store is a call context (ended when they end, or with
  // its connection at the fixture's teardown); it holds no storage of its own.
  void SetUp() override {
    ConnectionFixture::SetUp();
    tavo::online::connections::ConstructCallContext(kCall);
  }
  // The caller owns the one reference a new buffer starts with and must release it. A connect that
  // keeps the payload raises the count to 2.
  uint32_t NewBuffer() {
    const uint32_t b = so::PooledBufferObjectAlloc();
    so::PooledBufferCreate(b, 16);
    return b;
  }
};

TEST_F(OnlineConnectionConnectTest, AConnectIsRefusedByItsStreamAndState) {
  struct Case {
    const char* name;
    uint8_t stream_byte;
    uint32_t state, result;
  };
  const Case cases[] = {
      {"a stream without a stream byte", 0, 0, kNoPort},
      {"connecting", 3, 1, kWrongState},
      {"connected", 3, 2, kWrongState},
      {"closed after a fault", 3, 4, kWrongState},
  };
  uint32_t n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The row with stream byte 0 uses the otherwise acceptable state 0, and the state rows use
    // stream byte 3, so each row can be refused for one reason only.
    PlantU8(kStream + kStreamByte, k.stream_byte);
    const uint32_t c = MakeConnection(++n, k.state);
    cm::ConnectTransportConnection(kResult, c, 0, 0, kCall, 0, 1000);
    EXPECT_EQ(ReadU32(kResult), k.result);
    EXPECT_EQ(ReadU32(c + kState), k.state);
    EXPECT_TRUE(sent_.empty());
    EXPECT_TRUE(states_.empty());
  }
}

TEST_F(OnlineConnectionConnectTest, AConnectWithACompletionSendsTheSynAndStoresTheRequest) {
  struct Case {
    uint32_t timeout;
    uint64_t give_up_after;
  };
  // An ordinary time-out is used as given, while 0xFFFFFFFF does not mean an endless wait: the Syn
  // then gives up 10,000,000 ms after it is sent.
  const Case cases[] = {{3000, 3000}, {0xFFFFFFFF, 10000000}};
  uint32_t n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.timeout);
    // Only the record of sent packets starts afresh. The resend list is left alone, so the second
    // case finds two Syns in it, its own and the first one's.
    sent_.clear();
    const uint32_t c = MakeConnection(++n, 0);
    // Planted as 1 so that the 0 read after the connect shows the connect itself resets it.
    PlantU8(c + kSynAcknowledged, 1);
    const uint32_t payload = NewBuffer();
    // The request keeps the word found at this address, 0xABCD, whereas the response is kept as
    // the address passed in.
    PlantU32(kArgument, 0xABCD);
    cm::ConnectTransportConnection(kResult, c, payload, kResponse, kCall, kArgument, k.timeout);
    EXPECT_EQ(ReadU32(kResult), kSuccess);
    EXPECT_EQ(ReadU32(c + kState), 1u);
    EXPECT_EQ(ReadU8(c + kSynAcknowledged), 0);
    EXPECT_EQ(ReadU32(c + kConnect + 0), kResponse);
    EXPECT_EQ(ReadU32(c + kConnect + 4), payload);
    EXPECT_EQ(ReadU32(payload + kBufferCount), 2u);  // the request's reference
    EXPECT_EQ(ReadU32(c + kConnect + 8), kCall);
    EXPECT_EQ(ReadU32(c + kConnect + 12), 0xABCDu);
    ASSERT_EQ(sent_.size(), 1u);
    const uint32_t syn = ReadU32(c + kSyn);
    EXPECT_EQ(sent_[0].packet, syn);
    EXPECT_EQ(sent_[0].type_flags, 0x20);  // Syn, NeedAck
    EXPECT_EQ(ReadU16(syn + kPeerAddress + 2), 9);
    EXPECT_EQ(ReadU32(syn + kPeerAddress + 4), 0x0A000000u + n);
    // The deadline is an absolute time on the driven clock, which nothing moves between the
    // connect and this check.
    EXPECT_EQ(ReadU64(syn + kGiveUp), Now() + k.give_up_after);
    EXPECT_EQ(ReadU16(syn + kSendCount), 1);
    EXPECT_EQ(ResendCount(), n);
    // Clearing gives back the request's reference, taking the count from 2 to 1; what remains is
    // the test's own, released last.
    cm::ClearPendingConnectRequest(c + kConnect);
    EXPECT_EQ(ReadU32(payload + kBufferCount), 1u);
    fn::RefCountedReleaseCall(payload);
  }
}

TEST_F(OnlineConnectionConnectTest, AWaitingConnectEndsAtItsTimeOutOrWhenConnected) {
  struct Case {
    const char* name;
    uint32_t looks_to_connect;  // 0: never
    uint32_t result, state;
  };
  const Case cases[] = {
      {"no answer", 0, kTimedOut, 0},
      {"connected on the fourth look", 4, kSuccess, 2},
  };
  uint32_t n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t c = MakeConnection(++n, 0);
    const uint32_t payload = NewBuffer();
    // Each look moves the clock on 50 ms (the framework's poll); the handshake completes at the
    // given look.
    uint32_t looks = 0;
    // The waiting connect polls this entry, and on the driven clock only this double lets time
    // pass. It is registered again in each pass because it captures that pass's case and look
    // counter by reference.
    RegisterDouble(cm::kConnectionIsOpeningEntry, [&](uint32_t d) -> uint32_t {
      if (ReadU32(d + kState) == 1) {
        Advance(50);
        // Four looks of 50 ms bring the connection up at 200 ms, well inside the 400 ms allowed.
        // With 0 the state is left alone and the clock runs on until the time-out.
        if (k.looks_to_connect != 0 && ++looks == k.looks_to_connect) PlantU32(d + kState, 2);
      }
      // The state is read again, so the look that completes the handshake already answers 0 and
      // the wait ends there.
      return ReadU32(d + kState) == 1;
    });
    // Resets the last error, so that the 0xE000000C found after a time-out can only come from this
    // connect.
    tavo::online::serialisation::ReportSystemError(0, 0);
    // With no completion object passed, the connect returns only once the attempt has ended, so
    // the result and state can be checked straight away.
    cm::ConnectTransportConnection(kResult, c, payload, 0, 0, 0, 400);
    EXPECT_EQ(ReadU32(kResult), k.result);
    EXPECT_EQ(ReadU32(c + kState), k.state);
    EXPECT_EQ(ReadU32(c + kConnect + 4), 0u);  // the request cleared, its reference released
    EXPECT_EQ(ReadU32(payload + kBufferCount), 1u);
    if (k.result == kTimedOut) {
      EXPECT_EQ(tavo::online::serialisation::GetLastSystemError(), 0xE000000Cu);
      EXPECT_EQ(ResendCount(), n);  // the Syn waits for its own deadline
    }
    fn::RefCountedReleaseCall(payload);
  }
}

TEST_F(OnlineConnectionConnectTest, TerminationFollowsTheStateAndTheListener) {
  struct Case {
    const char* name;
    uint32_t state;
    uint32_t owns;
    uint32_t state_after;  // 99: deleted
    bool told;
  };
  // A connection stays in the stream's table while it has a user or is still connected.
  const Case cases[] = {
      {"connected", 2, 0, 99, true},
      {"connected, the listener owns the termination", 2, 1, 2, true},
      {"connecting and not active", 1, 0, 0, false},
      {"disconnecting", 3, 0, 0, false},
      {"idle", 0, 0, 0, false},
  };
  uint32_t n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A fresh table lets the connection count speak for this case alone. The records are emptied
    // after the teardown, so nothing reported during it is counted here.
    cm::DestroyConnectionTable(kStream);
    cm::InitConnectionTable(kStream, 0);
    terminated_.clear();
    closed_ = 0;
    listener_owns_ = k.owns;
    const uint32_t c = MakeConnection(++n, k.state);
    PlantU32(c + kListenerField, kListener);
    // Without its user the faulted connection is deleted as it leaves the stream.
    if (k.state_after == 99) cm::CloseConnection(kStream, c);
    // Taken before the Ping is queued: a termination that tells the listener brings the list back
    // to this length, and the others leave it one longer.
    const uint32_t waiting = ResendCount();
    conn::StartKeepAlive(c + kPing, c, kStream + kStreamResendList, 1000);
    cm::TerminateConnection(c, 7);
    EXPECT_EQ(terminated_.size(), k.told ? 1u : 0u);
    if (k.told) {
      EXPECT_EQ(terminated_[0].first, c);
      EXPECT_EQ(terminated_[0].second, 7u);
      EXPECT_EQ(closed_, 1u);
      EXPECT_EQ(ResendCount(), waiting);  // the Ping dropped
    } else {
      EXPECT_EQ(ResendCount(), waiting + 1);
    }
    if (k.state_after == 99) {
      // The connection's memory is gone by now, so its last state is taken from the recorded state
      // changes instead of being read from the connection.
      EXPECT_EQ(states_.back(), 4u);
      EXPECT_EQ(cm::CountStreamConnections(kStream), 0u);  // deleted
    } else {
      EXPECT_EQ(ReadU32(c + kState), k.state_after);
      EXPECT_EQ(cm::CountStreamConnections(kStream), 1u);
    }
  }
}

TEST_F(OnlineConnectionConnectTest, AFaultTerminatesAtOnceOrLater) {
  const uint32_t later = MakeConnection(1, 2);
  PlantU32(later + kListenerField, kListener);
  // With a last argument of 0 the fault only notes its reason in the connection; the listener
  // hears nothing yet.
  cm::FaultConnection(later, 2, 0);
  EXPECT_EQ(ReadU32(later + kTerminationReason), 2u);
  EXPECT_TRUE(terminated_.empty());
  const uint32_t now = MakeConnection(2, 2);
  PlantU32(now + kListenerField, kListener);
  // With 1 the termination happens inside the call. The single record belongs to this connection,
  // so the one noted earlier is still waiting.
  cm::FaultConnection(now, 0, 1);
  ASSERT_EQ(terminated_.size(), 1u);
  EXPECT_EQ(terminated_[0].first, now);
  EXPECT_EQ(terminated_[0].second, 0u);
  EXPECT_EQ(ReadU32(now + kState), 4u);
}

TEST_F(OnlineConnectionConnectTest, ASecondConnectReleasesThePayloadTheFirstLeftInTheRequest) {
  const uint32_t c = MakeConnection(1, 0);
  const uint32_t first = NewBuffer();
  const uint32_t second = NewBuffer();
  cm::ConnectTransportConnection(kResult, c, first, 0, kCall, 0, 1000);
  ASSERT_EQ(ReadU32(first + kBufferCount), 2u);
  // Planting the state leaves the stored request untouched, so it still holds the first payload.
  // Without state 0 the second connect would be refused with 0x80050002.
  PlantU32(c + kState, 0);  // the attempt was given up
  cm::ConnectTransportConnection(kResult, c, second, 0, kCall, 0, 1000);
  EXPECT_EQ(ReadU32(kResult), kSuccess);
  // Storing the second request released the first payload, from 2 to 1; otherwise that reference
  // would be lost when the field is overwritten.
  EXPECT_EQ(ReadU32(first + kBufferCount), 1u);
  EXPECT_EQ(ReadU32(c + kConnect + 4), second);
  cm::ClearPendingConnectRequest(c + kConnect);
  fn::RefCountedReleaseCall(first);
  fn::RefCountedReleaseCall(second);
}

}  // namespace
