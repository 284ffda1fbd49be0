// OnlineEndToEndLinksTest: OnlineEndToEndTest with a peer endpoint of the client instance and
// what its open-link needs: the serving instance is the title server the setting lists
// (net_title_servers "127.0.0.1=..."), resolved by the client's address cache through the
// platform's enumeration stand-in; it listens on stream port 1 (the port an open-link's address
// names) and answers protocol 10's query (method 1) with reply word 2 and a framed exchange reply
// under the link's password (HoldQueries keeps queries unanswered instead). The client has its
// service object in slot 1 and its link connector set up with its manager and host. OpenLink()
// runs an open-link to the resolved server to its end.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/system/completions.h>

#include "game/online_end_to_end_fixture.h"
#include "game/online_link_service_object.h"
#include "game/online_peer_exchange_frames.h"
#include "online/call_handlers/utilities/counted_references.h"
#include "online/client_proxies/small_protocols/named_buffer_service.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/remote_calls/client_tasks/peer_exchange_member.h"
#include "online/remote_calls/endpoint_links/link_transport_connector.h"
#include "online/remote_calls/peer_links/peer_endpoint.h"
#include "online/remote_calls/title_servers/address_cache.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace end_to_end {

namespace rc_links = tavo::online::remote_calls;

// A client peer endpoint's size and its link word (+92); a link's reply word (+8), linked flag
// (+12), primary connection (+28) and secondary connection (+32).
inline constexpr uint32_t kEndpointBytes = 228, kEndpointPeer = 92;
inline constexpr uint32_t kLinkReplyWord = 8, kLinkLinked = 12, kLinkPrimary = 28,
                          kLinkSecondary = 32;
inline constexpr uint8_t kLinkStream = 1;  // the stream port an open-link's address names
inline constexpr char kPassword[] = "e2e-password";
// The server's reply word: linked without a second connect.
inline constexpr uint32_t kReplyWord = 2;
inline constexpr uint64_t kPeer = 0x0102030405060708ull;

class OnlineEndToEndLinksTest : public OnlineEndToEndTest {
 protected:
  using Bytes = end_to_end::Bytes;
  void SetUp() override {
    OnlineEndToEndTest::SetUp();
    if (HasFatalFailure()) return;
    StartLinks();
  }
  void TearDown() override {
    EndLinks();
    OnlineEndToEndTest::TearDown();
  }

  // The links' part of the run (SetUp's; again after EndLinks, EndTheRun and StartTheRun): the
  // serving side's stream port 1, its query, the client's service object, connector set-up and
  // endpoint, and the title server resolved.
  void StartLinks() {
    ASSERT_NE(AddServerStream(kLinkStream), 0u);
    // The serving side's query (protocol 10, method 1): success, the reply word, the framed
    // exchange reply in the reply buffer.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        online_protocol10::Operation(1), [this](uint32_t result, uint32_t, uint32_t, uint32_t value,
                                                uint32_t buffer, uint32_t addresses, uint32_t) {
          ++queries_;
          PlantU32(result, 0x00010001);
          PlantU32(value, reply_word_);
          // The address pair's first address (+4): the secondary address the reply names.
          if (!secondary_text_.empty()) {
            const uint32_t text = Allocate(static_cast<uint32_t>(secondary_text_.size()) + 1);
            PlantString(text, secondary_text_);
            tavo::online::connection_manager::DestroyEndpointAddress(addresses + 4);
            tavo::online::connection_manager::ConstructEndpointAddressFromText(addresses + 4,
                                                                               text);
          }
          Bytes key;
          for (uint8_t i = 0; i < 16; ++i)
            key.push_back(static_cast<uint8_t>(0x40 + i));
          const Bytes frame =
              peer_exchange_frames::Frame(peer_exchange_frames::ExchangeKey(kPassword, reply_word_),
                                          kPeer, peer_exchange_frames::Body(key, 7, {}));
          const uint32_t scratch = Allocate(static_cast<uint32_t>(frame.size()));
          PlantBytes(scratch, frame);
          tavo::online::shared_objects::PooledBufferWrite(
              buffer, scratch, static_cast<uint32_t>(frame.size()), 0xFFFFFFFF);
        });
    RegisterDouble<tavo::online::client_proxies::EndpointDispatchSignature>(
        Double(kHoldDispatch),
        [this](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { ++queries_; });
    In(kClient, [&] {
      link_service_object_ =
          PlantLinkServiceObject([this](uint32_t size) { return Allocate(size); });
      rc_links::SetLinkConnectorSetup(
          {sides_[kClient].manager, sides_[kClient].host, sides_[kClient].port});
      endpoint_ = tavo::online::core_runtime::FrameworkNew(kEndpointBytes, 0, 0);
      ASSERT_NE(endpoint_, 0u);
      rc_links::ConstructClientPeerEndpoint(endpoint_);
      texts_at_ = Allocate(64);
      PlantString(texts_at_, "player");
      PlantString(texts_at_ + 16, kPassword);
    });
    const std::string host = ResolveTitleServer();
    ASSERT_EQ(host, "127.0.0.1");
    PlantString(texts_at_ + 32, host);
  }
  // Everything of the links' own given back (a second run does nothing).
  void EndLinks() {
    if (endpoint_ == 0 && link_service_object_ == 0) return;
    In(kClient, [&] {
      if (title_slot_ != 0) tavo::online::call_handlers::ExchangeCountedRef(title_slot_);
      title_slot_ = 0;
      rc_links::DestroyGlobalAddressCache();
      vdk::system::DropPendingRequests();
      if (endpoint_ != 0) rc_links::DeleteClientPeerEndpoint(endpoint_, 1);
      endpoint_ = 0;
      rc_links::ReleaseRetiredLinkBindings();
      ClearLinkServiceObject(link_service_object_);
      link_service_object_ = 0;
    });
    vdk::cvar::Library().net_title_servers.Set("");
  }
  // The title service's address resolved by the client's address cache from the servers the
  // setting lists (the enumeration crosses system frames as the run goes): the host text of the
  // record's IPv4 address, "" when it does not resolve.
  std::string ResolveTitleServer() {
    vdk::cvar::Library().net_title_servers.Set("127.0.0.1=" +
                                               std::string(rc_links::kTitleServiceName));
    const uint32_t caller = Caller();
    title_slot_ = Place(0);
    In(kClient, [&] {
      rc_links::RequestResolvedAddress(rc_links::GlobalAddressCache(), caller,
                                       rc_links::kTitleServiceKey,
                                       Text(rc_links::kTitleServiceName), title_slot_);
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
      started = rc_links::StartOpenLink(endpoint_, caller, 0, texts_at_, texts_at_ + 16,
                                        texts_at_ + 32, sides_[kServer].port, link_out, 0, 0);
    });
    if (!started) return 0;
    return Run([&] { return Ended(caller); }) ? caller : 0;
  }

  // An open-link started with the serving side holding its queries, run until the query arrived:
  // its caller (still in progress), 0 when it did not start or the query did not arrive.
  uint32_t StartHeldOpenLink() {
    HoldQueries(true);
    const uint32_t caller = Caller();
    bool started = false;
    In(kClient, [&] {
      started = rc_links::StartOpenLink(endpoint_, caller, 0, texts_at_, texts_at_ + 16,
                                        texts_at_ + 32, sides_[kServer].port, 0, 0, 0);
    });
    if (!started) return 0;
    return Run([&] { return queries_ == 1; }) ? caller : 0;
  }
  // The endpoint's `link` released: the release's caller once it ended and the endpoint has no
  // link any more (0 when it did not start or end within the bound).
  uint32_t ReleaseTheLink(uint32_t link) {
    const uint32_t release = Caller();
    bool started = false;
    In(kClient, [&] { started = rc_links::ReleaseLink(endpoint_, release, link); });
    if (!started) return 0;
    return Run([&] { return Ended(release) && ReadU32(endpoint_ + kEndpointPeer) == 0; })
               ? release
               : 0;
  }

  // A peer endpoint's open-link to the listed title server, then the link released: both
  // Succeeded.
  void OpenAndReleaseTheLink() {
    const uint32_t open = OpenLink(Place(0));
    ASSERT_NE(open, 0u);
    EXPECT_EQ(State(open), kSucceeded);
    const uint32_t link = ReadU32(endpoint_ + kEndpointPeer);
    ASSERT_NE(link, 0u);
    const uint32_t release = ReleaseTheLink(link);
    ASSERT_NE(release, 0u);
    EXPECT_EQ(State(release), kSucceeded);
  }

  uint32_t endpoint_ = 0;
  uint32_t link_service_object_ = 0;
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
  // The query's answer: its reply word, and the secondary address text it names (none: empty).
  uint32_t reply_word_ = kReplyWord;
  std::string secondary_text_;
};

}  // namespace end_to_end
