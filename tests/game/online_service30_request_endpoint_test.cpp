// The request endpoint: requests served by the protocol object the instance's protocol registry
// names (else the one the endpoint's own maps name), unserved protocols answered with status 0
// and 0x80010002 (protocol 1 with silence), the reply header's short and escaped forms, refused
// and unknown-method requests on this path; the attachment of the endpoint's own server protocol
// to the shared one; the dispatch of a request for a known endpoint (HandleEndpointRequest).
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_service30_endpoint_fixture.h"
#include "game/online_service30_serving_fixture.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/client_proxies/hosts/request_serving.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/registry_server_protocol.h"
#include "online/remote_calls/request_endpoint.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/streams/message_stream.h"

namespace {

namespace on = tavo::online;
namespace cp = tavo::online::client_proxies;
namespace rc = tavo::online::remote_calls;
namespace ser = tavo::online::serialisation;
using service30_serving::Bytes;
using service30_serving::Concat;
using service30_serving::Le32;

constexpr uint32_t kPeer = 0x82930300;
constexpr uint32_t kRequest = 0x82930400;
constexpr uint32_t kOut = 0x82930500;
constexpr uint32_t kWritten = 0x82930600;
// Literal offsets: the request endpoint's three words after the host.
constexpr uint32_t kEndpointShared = 88;
constexpr uint32_t kEndpointPeer = 92;
constexpr uint32_t kEndpointOwn = 96;
// A server protocol's two key words.
constexpr uint32_t kServerFirstKey = 80;
constexpr uint32_t kServerSecondKey = 84;
constexpr uint32_t kRegistryServerProtocol = 32;

TEST_F(OnlineService30RequestEndpointTest, TheClassServesThroughHandleIncomingRequest) {
  const uint32_t table = rc::RequestEndpointTable();
  ASSERT_NE(table, 0u);
  EXPECT_EQ(ReadU32(endpoint_), table);
  EXPECT_EQ(ReadU32(table + 4 * 2), rc::kHandleIncomingRequestEntry.kAddress);
  // Every other slot is the framework host's.
  const uint32_t host_table = cp::FrameworkProtocolHostTable();
  for (const uint32_t slot : {0u, 1u, 3u, 4u, 5u, 6u, 9u, 10u, 11u, 12u, 13u})
    EXPECT_EQ(ReadU32(table + 4 * slot), ReadU32(host_table + 4 * slot)) << slot;
  EXPECT_EQ(ReadU32(endpoint_ + kEndpointShared), 0u);
  EXPECT_EQ(ReadU32(endpoint_ + kEndpointPeer), 0u);
  EXPECT_EQ(ReadU32(endpoint_ + kEndpointOwn), 0u);
}

TEST_F(OnlineService30RequestEndpointTest, ARequestIsServedByTheObjectTheRegistryNames) {
  ASSERT_TRUE(rc::RegisterServerProtocol(registry_, kProtocol, service_.service()));
  const uint32_t host_before = ReadU32(service_.service() + kEpHost);
  service_.SetBool(30, true);
  EXPECT_EQ(Serve(30, {}), Succeeded({0x1E, 0x80, 0x00, 0x00, 0x01}));
  EXPECT_EQ(service_.CallsOf(30), 1u);
  // The object's host link is the endpoint's only for the call.
  EXPECT_EQ(ReadU32(service_.service() + kEpHost), host_before);
  // Refused and unknown on this path too: the outcome reaches this endpoint's record.
  EXPECT_EQ(Serve(5, {0x01, 0x02}), Failed(0x80010001));
  EXPECT_EQ(Serve(31, {}), Bytes{});
  EXPECT_EQ(Outcome(), 0x80010002u);
  EXPECT_EQ(service_.CallsOf(5), 0u);
}

TEST_F(OnlineService30RequestEndpointTest, WithoutARegisteredObjectTheEndpointsOwnMapsServe) {
  ASSERT_TRUE(cp::AddHostEndpoint(endpoint_, service_.service()));
  service_.SetBool(4, false);
  EXPECT_EQ(Serve(4, service30_serving::Str("n")), Succeeded({0x04, 0x80, 0x00, 0x00, 0x00}));
  EXPECT_EQ(service_.CallsOf(4), 1u);
  cp::RemoveHostEndpoint(endpoint_, service_.service());
  PlantU32(service_.service() + kEpHost, host_);  // the fixture's host again
}

TEST_F(OnlineService30RequestEndpointTest, AnUnservedProtocolIsAnsweredNotServed) {
  // Protocol 7, call id 0x11223344: 07 00 02 00 01 80 44 33 22 11.
  EXPECT_EQ(Serve(1, {}, 0x11223344, 7),
            (Bytes{0x07, 0x00, 0x02, 0x00, 0x01, 0x80, 0x44, 0x33, 0x22, 0x11}));
  struct Case {
    uint16_t id;
    Bytes header;
  };
  const std::vector<Case> cases = {
      {126, {0x7E}}, {127, {0x7F, 0x7F, 0x00}}, {300, {0x7F, 0x2C, 0x01}}, {0, {0x00}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Serve(1, {}, 9, c.id), Concat({c.header, {0x00}, Le32(0x80010002), Le32(9)}));
  }
  EXPECT_TRUE(service_.calls().empty());
}

TEST_F(OnlineService30RequestEndpointTest, Protocol1ServedByNobodyIsAnsweredWithSilence) {
  EXPECT_EQ(Serve(1, Le32(5), 9, 1), Bytes{});
  EXPECT_TRUE(sent_.empty());
  // Registered, protocol 1 is served like any other.
  service_.SetBool(29, true);
  ASSERT_TRUE(rc::RegisterServerProtocol(registry_, 1, service_.service()));
  EXPECT_EQ(Serve(29, Le32(5), 9, 1), Succeeded({0x1D, 0x80, 0x00, 0x00, 0x01}, 9, 1));
}

TEST_F(OnlineService30RequestEndpointTest, TheOwnServerProtocolIsAttachedToTheSharedOne) {
  const uint32_t shared = ReadU32(registry_ + kRegistryServerProtocol);
  ASSERT_NE(shared, 0u);
  const uint32_t own = Allocate(96);
  rc::ConstructRegistryServerProtocol(own);
  EXPECT_FALSE(rc::AttachEndpointProtocol(endpoint_));  // neither protocol yet
  PlantU32(kPeer + 8, 0xAAAA0001);
  PlantU32(kPeer + 12, 0xBBBB0002);
  PlantU32(endpoint_ + kEndpointShared, shared);
  PlantU32(endpoint_ + kEndpointPeer, kPeer);
  PlantU32(endpoint_ + kEndpointOwn, own);
  EXPECT_TRUE(rc::AttachEndpointProtocol(endpoint_));
  EXPECT_EQ(ReadU32(own + kServerFirstKey), 0xAAAA0001u);
  EXPECT_EQ(ReadU32(own + kServerSecondKey), 0xBBBB0002u);
  EXPECT_TRUE(rc::ServerProtocolHasObject(shared, own));
  EXPECT_FALSE(rc::AttachEndpointProtocol(endpoint_));  // entered once
  EXPECT_TRUE(rc::DetachEndpointProtocol(endpoint_));
  EXPECT_FALSE(rc::ServerProtocolHasObject(shared, own));
  EXPECT_FALSE(rc::DetachEndpointProtocol(endpoint_));
  rc::DeleteRegistryServerProtocol(own, 1);
}

TEST_F(OnlineService30RequestEndpointTest, ARequestForAKnownEndpointIsAnsweredWithoutAHeader) {
  bool made = false;
  auto release = [&] {
    if (!made) return;
    on::foundation::DetachAndReleaseHeld(kRequest);
    on::foundation::DetachAndReleaseHeld(kOut);
  };
  auto request = [&](const Bytes& bytes) {
    release();
    made = true;
    ASSERT_EQ(ser::MessageStreamInit(kRequest), kRequest);
    ASSERT_TRUE(ser::StreamWriteHostBytes(kRequest, bytes));
    ASSERT_EQ(ser::MessageStreamInit(kOut), kOut);
    PlantU8(kWritten, 0xEE);
  };
  auto out = [&] {
    const uint32_t buffer = ReadU32(kOut + 4);
    return ReadBytes(ReadU32(buffer + 8), ReadU32(buffer + 12));
  };
  // Each request under a scope of its own, as routing gives it.
  auto handle = [&](uint32_t endpoint) {
    const cp::IncomingCallScope scope(host_, kRecord);
    cp::HandleEndpointRequest(host_, endpoint, kRequest, kOut, kWritten, 0);
  };
  // No endpoint: status 0, 0x80010002, the call id, no body.
  request(Le32(0x01020304));
  handle(0);
  EXPECT_EQ(out(), Concat({{0x00}, Le32(0x80010002), Le32(0x01020304)}));
  EXPECT_EQ(ReadU8(kWritten), 1u);
  // A method the service does not serve leaves the reply-needed byte clear: nothing written.
  request(Concat({Le32(5), Le32(0)}));
  handle(service_.service());
  EXPECT_EQ(out(), Bytes{});
  EXPECT_EQ(ReadU8(kWritten), 0u);
  // A served one: status 1, the call id, the body.
  service_.SetBool(20, true);
  request(Concat({Le32(6), Le32(20)}));
  handle(service_.service());
  EXPECT_EQ(out(), Concat({{0x01}, Le32(6), {0x14, 0x80, 0x00, 0x00, 0x01}}));
  release();
}

TEST_F(OnlineService30RequestEndpointTest, TheServiceIsServedByItsIdWithTheDefaultWhenNoneIsGiven) {
  constexpr uint16_t kDefaultId = 45;
  const uint32_t made = rc::ServeService30(registry_, kDefaultId, 0);
  ASSERT_NE(made, 0u);
  EXPECT_EQ(rc::FindProtocol(registry_, kDefaultId), made);
  EXPECT_EQ(ReadU32(made), rc::Service30Table());
  EXPECT_EQ(Serve(4, service30_serving::Str("x"), 3, kDefaultId),
            Succeeded({0x04, 0x80, 0x00, 0x00, 0x00}, 3, kDefaultId));
  // A given service is served as it is; a taken id is refused (the given one stays its owner's).
  EXPECT_EQ(rc::ServeService30(registry_, kProtocol, service_.service()), service_.service());
  EXPECT_EQ(rc::ServeService30(registry_, kProtocol, 0), 0u);
  EXPECT_EQ(rc::ServeService30(registry_, kDefaultId, service_.service()), 0u);
  EXPECT_EQ(ReadU16(service_.service() + kEpProtocolId), kProtocol);
  EXPECT_EQ(rc::FindProtocol(registry_, kDefaultId), made);
  made_.push_back(made);  // the fixture deletes it (the map owns nothing)
}

}  // namespace
