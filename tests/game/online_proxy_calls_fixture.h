// OnlineProxyCallsTest: OnlineProtocolHostTest with a recording transport connection and the
// steps of a client-side call: client calls (freed at teardown), their registered out-parameters,
// the golden request a call sent (after the length header) and a reply handed to a proxy's reply
// path on that connection. Offsets are literal: a client call's id at +48, its state at +12, its
// out-parameter vector {first, last} at +72.
#pragma once

#include <cstdint>
#include <vector>

#include "game/online_protocol_host_fixture.h"
#include "game/online_wire_bytes.h"
#include "online/client_proxies/client_call.h"
#include "online/client_proxies/request_serving.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/protocol_types/field_codecs.h"
#include "online/serialisation/call_message.h"
#include "online/serialisation/message_stream.h"

class OnlineProxyCallsTest : public OnlineProtocolHostTest {
 protected:
  using Bytes = std::vector<uint8_t>;
  // Where replies are assembled.
  static constexpr uint32_t kReplyMessage = 0x82A2F000;

  void SetUp() override {
    OnlineProtocolHostTest::SetUp();
    connection_ = NewConnection(0x51, 0x52);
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

  uint32_t connection_ = 0;
  std::vector<uint32_t> calls_;
};
