// A peer endpoint's open-link end to end: the serving instance is the title server the setting
// lists (net_title_servers "127.0.0.1=..."), which the client's address cache resolves through the
// platform's enumeration stand-in; the client instance's endpoint opens a link to that address
// (stream port 1) through its transport's connector; the primary connection is
// established, the link's service client sends the query over protocol 10, the serving side
// answers it with reply word 2 and a framed exchange reply under the link's password, the query
// reads it through the link's exchange member, and the open ends Succeeded with the link (no
// secondary connect: reply word 2). The link is then released, and a second open-link works. The
// connection dropped while the serving side holds the query fails the open, the link released,
// and a second open-link works.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/system/completions.h>

#include "game/online_end_to_end_fixture.h"
#include "game/online_link_service_object.h"
#include "game/online_peer_exchange_frames.h"
#include "online/connection_manager/stream_demultiplexing.h"
#include "online/call_handlers/counted_references.h"
#include "online/remote_calls/client_tasks/peer_exchange_member.h"
#include "online/remote_calls/title_servers/address_cache.h"
#include "online/remote_calls/endpoint_links/link_transport_connector.h"
#include "online/remote_calls/peer_links/peer_endpoint.h"
#include "online/client_proxies/named_buffer_service.h"
#include "online/shared_objects/pooled_buffer.h"

namespace end_to_end {
namespace {

namespace cm = tavo::online::connection_manager;
namespace rc = tavo::online::remote_calls;
namespace frames = peer_exchange_frames;

// A client peer endpoint's size and its link word (+92); a link's reply word (+8), linked flag
// (+12), primary connection (+28) and secondary connection (+32).
constexpr uint32_t kEndpointBytes = 228, kEndpointPeer = 92;
constexpr uint32_t kLinkReplyWord = 8, kLinkLinked = 12, kLinkPrimary = 28, kLinkSecondary = 32;
constexpr uint8_t kLinkStream = 1;  // the stream port an open-link's address names
constexpr char kPassword[] = "e2e-password";
constexpr uint32_t kReplyWord = 2;  // the server's reply word: linked without a second connect
constexpr uint64_t kPeer = 0x0102030405060708ull;

class OnlineEndToEndOpenLinkTest : public OnlineEndToEndTest {
 protected:
  void SetUp() override {
    OnlineEndToEndTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(AddServerStream(kLinkStream), 0u);
    // The serving side's query (protocol 10, method 1): success, the reply word, the framed
    // exchange reply in the reply buffer.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        online_protocol10::Operation(1),
        [this](uint32_t result, uint32_t, uint32_t, uint32_t value, uint32_t buffer, uint32_t,
               uint32_t) {
          ++queries_;
          PlantU32(result, 0x00010001);
          PlantU32(value, kReplyWord);
          Bytes key;
          for (uint8_t i = 0; i < 16; ++i) key.push_back(static_cast<uint8_t>(0x40 + i));
          const Bytes frame = frames::Frame(frames::ExchangeKey(kPassword, kReplyWord), kPeer,
                                            frames::Body(key, 7, {}));
          const uint32_t scratch = Allocate(static_cast<uint32_t>(frame.size()));
          PlantBytes(scratch, frame);
          tavo::online::shared_objects::PooledBufferWrite(
              buffer, scratch, static_cast<uint32_t>(frame.size()), 0xFFFFFFFF);
        });
    RegisterDouble<tavo::online::client_proxies::EndpointDispatchSignature>(
        Double(kHoldDispatch),
        [this](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { ++queries_; });
    In(kClient, [&] {
      service_ = PlantLinkServiceObject([this](uint32_t size) { return Allocate(size); });
      rc::SetLinkConnectorSetup(
          {sides_[kClient].manager, sides_[kClient].host, sides_[kClient].port});
      endpoint_ = tavo::online::core_runtime::FrameworkNew(kEndpointBytes, 0, 0);
      ASSERT_NE(endpoint_, 0u);
      rc::ConstructClientPeerEndpoint(endpoint_);
      texts_at_ = Allocate(64);
      PlantString(texts_at_, "player");
      PlantString(texts_at_ + 16, kPassword);
    });
    const std::string host = ResolveTitleServer();
    ASSERT_EQ(host, "127.0.0.1");
    PlantString(texts_at_ + 32, host);
  }
  void TearDown() override {
    In(kClient, [&] {
      if (title_slot_ != 0) tavo::online::call_handlers::ExchangeCountedRef(title_slot_);
      rc::DestroyGlobalAddressCache();
      vdk::system::DropPendingRequests();
      if (endpoint_ != 0) rc::DeleteClientPeerEndpoint(endpoint_, 1);
      endpoint_ = 0;
      rc::ReleaseRetiredLinkBindings();
      ClearLinkServiceObject(service_);
    });
    vdk::cvar::Library().net_title_servers.Set("");
    OnlineEndToEndTest::TearDown();
  }
  // The title service's address resolved by the client's address cache from the servers the
  // setting lists (the enumeration crosses system frames as the run goes): the host text of the
  // record's IPv4 address, "" when it does not resolve.
  std::string ResolveTitleServer() {
    vdk::cvar::Library().net_title_servers.Set("127.0.0.1=" + std::string(rc::kTitleServiceName));
    const uint32_t caller = Caller();
    title_slot_ = Place(0);
    In(kClient, [&] {
      rc::RequestResolvedAddress(rc::GlobalAddressCache(), caller, rc::kTitleServiceKey,
                                 Text(rc::kTitleServiceName), title_slot_);
    });
    const auto rounds = on_each_round_;
    on_each_round_ = [&] {
      rounds();
      vdk::system::AdvanceSystemFrame();
    };
    const bool ended = Run([&] { return Ended(caller); });
    on_each_round_ = rounds;
    if (!ended || State(caller) != kSucceeded || ReadU32(title_slot_) == 0) return "";
    // A resolved record's IPv4 address (+8).
    const uint32_t address = ReadU32(ReadU32(title_slot_) + 8);
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
  }
  // An open-link of the endpoint to the serving side's stream port 1: its caller once it ended
  // (0 when it did not start or end within the bound); the link in `link_out`.
  uint32_t OpenLink(uint32_t link_out) {
    const uint32_t caller = Caller();
    bool started = false;
    In(kClient, [&] {
      started = rc::StartOpenLink(endpoint_, caller, 0, texts_at_, texts_at_ + 16, texts_at_ + 32,
                                  sides_[kServer].port, link_out, 0, 0);
    });
    if (!started) return 0;
    return Run([&] { return Ended(caller); }) ? caller : 0;
  }

  uint32_t endpoint_ = 0;
  uint32_t service_ = 0;
  uint32_t texts_at_ = 0;
  // While held, protocol 10's requests reach a dispatcher that counts each as a query and
  // answers none; released, the protocol's own dispatcher serves them again.
  void HoldQueries(bool hold) {
    In(kServer, [&] {
      PlantU32(online_protocol10::kProtocol10ServerClass.Table() +
                   4 * tavo::online::client_proxies::kEndpointDispatchSlot,
               hold ? Double(kHoldDispatch)
                    : tavo::online::client_proxies::kDispatchNamedBufferCallEntry.kAddress);
    });
  }
  static constexpr uint32_t kHoldDispatch = kFirstCaseDouble;

  uint32_t queries_ = 0;
  uint32_t title_slot_ = 0;
};

// Reply word 2: linked without a secondary connect, so the (null) secondary connection becomes
// the primary one and the first primary is closed.
TEST_F(OnlineEndToEndOpenLinkTest, AnOpenLinkConnectsQueriesAndLinksThenIsReleasedAndOpensAgain) {
  const uint32_t link_out = Place(0);
  const uint32_t caller = OpenLink(link_out);
  ASSERT_NE(caller, 0u);
  EXPECT_EQ(State(caller), kSucceeded);
  EXPECT_EQ(Code(caller), 0x00010001u);
  EXPECT_EQ(queries_, 1u);
  const uint32_t link = ReadU32(endpoint_ + kEndpointPeer);
  ASSERT_NE(link, 0u);
  EXPECT_EQ(ReadU32(link_out), link);
  EXPECT_EQ(ReadU32(link + kLinkReplyWord), kReplyWord);
  EXPECT_EQ(ReadU32(link + kLinkLinked), 1u);
  EXPECT_EQ(ReadU32(link + kLinkPrimary), 0u);
  EXPECT_EQ(ReadU32(link + kLinkSecondary), 0u);
  // The exchange reply was read through the link's member: the peer's id.
  uint64_t id = 0;
  In(kClient, [&] { EXPECT_TRUE(rc::PeerExchangeId(rc::FindPeerExchangeMember(link), &id)); });
  EXPECT_EQ(id, kPeer);

  // Released, and opened again.
  const uint32_t release = Caller();
  bool started = false;
  In(kClient, [&] { started = rc::ReleaseLink(endpoint_, release, link); });
  ASSERT_TRUE(started);
  ASSERT_TRUE(Run([&] { return Ended(release); }));
  EXPECT_EQ(State(release), kSucceeded);
  ASSERT_TRUE(Run([&] { return ReadU32(endpoint_ + kEndpointPeer) == 0; }));
  const uint32_t again = OpenLink(Place(0));
  ASSERT_NE(again, 0u);
  EXPECT_EQ(State(again), kSucceeded);
  EXPECT_EQ(queries_, 2u);
  EXPECT_NE(ReadU32(endpoint_ + kEndpointPeer), 0u);
}

// The serving side keeps the query unanswered and drops the open's connection: the query call
// ends with the connection gone, so the open fails after releasing the link; a second open-link
// then works.
TEST_F(OnlineEndToEndOpenLinkTest, AConnectionDroppedDuringTheQueryEndsTheOpenAndASecondOpenWorks) {
  const uint32_t stream = ServerStream(kLinkStream);
  HoldQueries(true);
  const uint32_t caller = Caller();
  bool started = false;
  In(kClient, [&] {
    started = rc::StartOpenLink(endpoint_, caller, 0, texts_at_, texts_at_ + 16, texts_at_ + 32,
                                sides_[kServer].port, 0, 0, 0);
  });
  ASSERT_TRUE(started);
  ASSERT_TRUE(Run([&] { return queries_ == 1; }));
  EXPECT_EQ(State(caller), kInProgress);
  ASSERT_EQ(AcceptedCount(stream), 1u);
  EXPECT_EQ(DisconnectServerEnd(Accepted(stream, 0)), 0x00010001u);
  ASSERT_TRUE(Run([&] { return Ended(caller); }));
  // Failed (the query task ends its caller with a failure of its own; the link released first).
  EXPECT_EQ(State(caller), kFailed);
  EXPECT_NE(Code(caller) & 0x80000000u, 0u);
  ASSERT_TRUE(Run([&] { return ReadU32(endpoint_ + kEndpointPeer) == 0; }));
  // The serving side's end, idle once its disconnect was acknowledged, leaves its stream.
  ASSERT_TRUE(Run([&] { return ReadU32(Accepted(stream, 0) + kConnectionState) == kIdle; }));
  In(kServer, [&] { cm::RemoveStreamConnection(stream, Accepted(stream, 0)); });

  HoldQueries(false);
  const uint32_t again = OpenLink(Place(0));
  ASSERT_NE(again, 0u);
  EXPECT_EQ(State(again), kSucceeded);
  EXPECT_EQ(Code(again), 0x00010001u);
  EXPECT_EQ(queries_, 2u);
}

}  // namespace
}  // namespace end_to_end
