// OnlineService30ServingTest: OnlineProtocolHostTest with the thirty-method service's test
// implementation (online_service30_test_service.h) serving protocol kProtocol on the framework
// host, a connection, an incoming-call record, and helpers that route a request as received on
// the connection and give back the reply sent (after its length header), with the golden forms
// of a served and a refused reply. Offsets are literal.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_protocol_host_fixture.h"
#include "game/online_service30_test_service.h"
#include "game/online_wire_bytes.h"
#include "online/client_proxies/hosts/incoming_call_scope.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/client_proxies/hosts/request_serving.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/streams/message_stream.h"

namespace service30_serving {

using online_wire::Bytes;
using online_wire::Concat;
using online_wire::Le;
using online_wire::Le32;

inline Bytes Str(const std::string& text) { return online_wire::StringFieldBytes(text); }
inline Bytes Le64(uint64_t value) { return Le(value, 8); }
// An object as the test factory writes it: its tag (0 for none).
inline Bytes Obj(uint32_t tag) { return Le32(tag); }
// The compact protocol header (request or reply form).
inline Bytes Header(uint16_t id, bool request) {
  if (id <= 126) return {static_cast<uint8_t>((request ? 0x80 : 0) | id)};
  return Concat({{static_cast<uint8_t>(request ? 0xFF : 0x7F)}, Le(id, 2)});
}

}  // namespace service30_serving

class OnlineService30ServingTest : public OnlineProtocolHostTest {
 public:
  static constexpr uint32_t kMessage = 0x82930000;
  static constexpr uint32_t kRecord = 0x82930100;
  // The served protocol (header bytes 0xA8 in a request, 0x28 in a reply).
  static constexpr uint16_t kProtocol = 40;
  static constexpr uint32_t kCallId = 0xC0DE0001;
  // Literal offsets of the incoming-call record: its outcome's code.
  static constexpr uint32_t kRecordOutcomeCode = 20;

 protected:

  void SetUp() override {
    OnlineProtocolHostTest::SetUp();
    tavo::online::client_proxies::ConstructIncomingCallRecord(kRecord);
    service_.Install([this](uint32_t a, RawHandler h) { RegisterRawDouble(a, std::move(h)); },
                     kProtocol);
    ASSERT_NE(service_.service(), 0u);
    ASSERT_TRUE(tavo::online::client_proxies::AddHostEndpoint(host_, service_.service()));
    connection_ = NewConnection(0x11, 0x22);
    routing_host_ = host_;
  }
  void TearDown() override {
    namespace cp = tavo::online::client_proxies;
    for (const uint32_t made : made_) cp::RemoveHostEndpoint(host_, made);
    for (const uint32_t made : made_) cp::DeletePeerProtocolClient(made, 1);
    cp::RemoveHostEndpoint(host_, service_.service());
    service_.Destroy();
    OnlineProtocolHostTest::TearDown();
  }

  // Routes `payload` (the message after its length header) to routing_host_ as received on the
  // connection; the reply sent back, after its length header (empty when none was sent).
  service30_serving::Bytes Route(const service30_serving::Bytes& payload) {
    namespace on = tavo::online;
    namespace ser = tavo::online::serialisation;
    ser::CallMessageInit(kMessage);
    if (!payload.empty()) { EXPECT_TRUE(ser::StreamWriteHostBytes(kMessage, payload)); }
    const uint32_t buffer = ser::FinishMessage(kMessage);
    on::foundation::RefCountedAddRefCall(buffer);
    on::foundation::DetachAndReleaseHeld(kMessage);
    const size_t before = sent_.size();
    on::client_proxies::RouteReceivedMessage(routing_host_, kRecord, connection_, buffer);
    on::foundation::RefCountedReleaseCall(buffer);
    if (sent_.size() == before) return {};
    const service30_serving::Bytes& sent = sent_.back().bytes;
    EXPECT_GE(sent.size(), 4u);
    if (sent.size() < 4) return {};
    EXPECT_EQ(service30_serving::Bytes(sent.begin(), sent.begin() + 4),
              service30_serving::Le32(static_cast<uint32_t>(sent.size() - 4)));
    return service30_serving::Bytes(sent.begin() + 4, sent.end());
  }
  // A request of method word `word` with `params` for protocol `id`, routed.
  service30_serving::Bytes Serve(uint32_t word, const service30_serving::Bytes& params,
                                 uint32_t call_id = kCallId, uint16_t id = kProtocol) {
    using namespace service30_serving;
    return Route(Concat({Header(id, true), Le32(call_id), Le32(word), params}));
  }
  // The reply of a served call: the reply header, status 1, the call id, the body.
  static service30_serving::Bytes Succeeded(const service30_serving::Bytes& body,
                                            uint32_t call_id = kCallId, uint16_t id = kProtocol) {
    using namespace service30_serving;
    return Concat({Header(id, false), {1}, Le32(call_id), body});
  }
  static service30_serving::Bytes Failed(uint32_t code, uint32_t call_id = kCallId,
                                         uint16_t id = kProtocol) {
    using namespace service30_serving;
    return Concat({Header(id, false), {0}, Le32(code), Le32(call_id)});
  }
  uint32_t Outcome() const { return ReadU32(kRecord + kRecordOutcomeCode); }

  s30::Service30TestService service_;
  uint32_t connection_ = 0;
  uint32_t routing_host_ = 0;
  std::vector<uint32_t> made_;
};
