// OnlineProxyCallsTest: OnlineProtocolHostTest with a recording transport connection, the steps
// of a client-side call (client calls freed at teardown, their registered out-parameters, the
// golden request a call sent after its length header, a reply handed to a proxy's reply path on
// that connection) and of a served one (a serving endpoint with its dispatcher and operations, a
// request routed to it on that connection, the reply sent back and the incoming call's outcome).
// Offsets are literal: a client call's id at +48, its state at +12, its out-parameter vector
// {first, last} at +72; the incoming call's outcome at +20.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "game/online_protocol_host_fixture.h"
#include "game/online_wire_bytes.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/hosts/incoming_call_scope.h"
#include "online/client_proxies/hosts/request_serving.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/protocol_types/fields/field_codecs.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/streams/message_stream.h"

class OnlineProxyCallsTest : public OnlineProtocolHostTest {
 protected:
  using Bytes = std::vector<uint8_t>;
  // Where replies and requests are assembled, and the incoming call served requests run as.
  static constexpr uint32_t kReplyMessage = 0x82A2F000;
  static constexpr uint32_t kRequestMessage = 0x82A2F400;
  static constexpr uint32_t kIncomingCall = 0x82A2F800;
  static constexpr uint32_t kServedCallId = 0x0A0B0C0D;

  void SetUp() override {
    OnlineProtocolHostTest::SetUp();
    connection_ = NewConnection(0x51, 0x52);
    tavo::online::client_proxies::ConstructIncomingCallRecord(kIncomingCall);
  }
  void TearDown() override {
    for (const uint32_t call : calls_) tavo::online::client_proxies::DeleteClientCall(call, 1);
    OnlineProtocolHostTest::TearDown();
  }

  uint32_t NewCall() {
    const uint32_t call = Allocate(96);
    tavo::online::client_proxies::ConstructClientCall(call, 0);
    calls_.push_back(call);
    return call;
  }
  uint32_t CallIdOf(uint32_t call) const { return ReadU32(call + 48); }
  uint32_t StateOf(uint32_t call) const { return ReadU32(call + 12); }
  std::vector<uint32_t> OutParameters(uint32_t call) const {
    std::vector<uint32_t> outs;
    for (uint32_t at = ReadU32(call + 72); at != 0 && at < ReadU32(call + 76); at += 4)
      outs.push_back(ReadU32(at));
    return outs;
  }
  Bytes LastSent() const {
    if (sent_.empty()) return {};
    return Bytes(sent_.back().bytes.begin() + 4, sent_.back().bytes.end());
  }
  // A request's payload: the one-byte header of protocol `id` (below 127), the call id, the
  // method number and the inputs.
  static Bytes Request(uint8_t id, uint32_t call_id, uint32_t method, const Bytes& inputs) {
    return online_wire::Concat({{uint8_t(0x80 | id)}, online_wire::Le32(call_id),
                                online_wire::Le32(method), inputs});
  }
  // The reply of `call` (status 1, its id, then `body`) through the proxy's reply path on the
  // test connection. The bytes of `body` left unread.
  uint32_t Answer(uint32_t proxy, uint32_t call, const Bytes& body) {
    namespace on = tavo::online;
    on::serialisation::CallMessageInit(kReplyMessage);
    EXPECT_TRUE(on::serialisation::StreamWriteHostBytes(
        kReplyMessage, online_wire::Concat({{1}, online_wire::Le32(CallIdOf(call)), body})));
    on::client_proxies::HandleProxyReply(proxy, kReplyMessage, connection_);
    const uint32_t left = 9 + static_cast<uint32_t>(body.size()) -
                          on::protocol_types::GetStreamPosition(kReplyMessage);
    on::foundation::DetachAndReleaseHeld(kReplyMessage);
    return left;
  }

  // A serving endpoint of protocol `id` (below 127) with `dispatcher` in slot 22 and the
  // `operations` in slots 23 and on, added to the host.
  void ServeWith(uint16_t id, uint32_t dispatcher, std::initializer_list<uint32_t> operations) {
    const uint32_t endpoint = NewEndpoint(id, 0, 1);
    const uint32_t table = ReadU32(endpoint);
    PlantU32(table + 4 * 22, dispatcher);
    uint32_t slot = 23;
    for (const uint32_t operation : operations) PlantU32(table + 4 * slot++, operation);
    ASSERT_TRUE(tavo::online::client_proxies::AddHostEndpoint(host_, endpoint));
  }
  // The bytes sent back (after the length header) for a request of method word `method` with
  // `inputs` to protocol `id` on the test connection; none when nothing was sent.
  Bytes Served(uint16_t id, uint32_t method, const Bytes& inputs) {
    namespace on = tavo::online;
    on::serialisation::CallMessageInit(kRequestMessage);
    EXPECT_TRUE(on::serialisation::StreamWriteHostBytes(
        kRequestMessage, online_wire::Concat({{uint8_t(0x80 | id)}, online_wire::Le32(kServedCallId),
                                              online_wire::Le32(method), inputs})));
    const uint32_t buffer = on::serialisation::FinishMessage(kRequestMessage);
    on::foundation::RefCountedAddRefCall(buffer);
    on::foundation::DetachAndReleaseHeld(kRequestMessage);
    sent_.clear();
    on::client_proxies::RouteReceivedMessage(host_, kIncomingCall, connection_, buffer);
    on::foundation::RefCountedReleaseCall(buffer);
    if (sent_.empty()) return {};
    EXPECT_EQ(sent_.size(), 1u);
    return Bytes(sent_[0].bytes.begin() + 4, sent_[0].bytes.end());
  }
  // A served call's reply: the reply header of `id`, status 1, the call id, then `body`; and a
  // failure reply with `code`.
  static Bytes ServedReply(uint16_t id, const Bytes& body) {
    return online_wire::Concat({{uint8_t(id), 0x01}, online_wire::Le32(kServedCallId), body});
  }
  static Bytes FailedReply(uint16_t id, uint32_t code) {
    return online_wire::Concat(
        {{uint8_t(id), 0x00}, online_wire::Le32(code), online_wire::Le32(kServedCallId)});
  }
  uint32_t Outcome() const { return ReadU32(kIncomingCall + 20); }

  uint32_t connection_ = 0;
  std::vector<uint32_t> calls_;
};
