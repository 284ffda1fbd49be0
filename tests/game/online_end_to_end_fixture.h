// OnlineEndToEndTest: the online framework's client end to end against a second framework
// instance in the same process (OnlineLoopbackPairTest: instance 0 the client, instance 1 the
// serving side, one loopback transport connection between them).
//
// The serving side serves protocol 10 (the named-buffer service: Protocol10ServerTest's double,
// answering the cached object fetch of the client's cached object owner) and the thirty-method
// service (protocol 25) with the shared test implementation (s30::Service30TestService) behind a
// dispatcher of the fixture's own, which in its modes passes each request to the service's real
// dispatcher (kServe), keeps it unanswered (kHold), or answers it with a case's reply body
// instead (kScripted: a hostile peer). Its ticket issuer is the test's ticket server
// (ticket_server::TestServer), installed as the program's ticket source. The client side holds
// the game's service facade (its embedded client bound to the pair's connection, its companion
// reading the replies through the service's reply dispatch), and serves a small service of its
// own (protocol 320, the "reverse" service: method 1 (a) -> (3 a), method 2 never answered) that
// the serving side calls through a proxy bound to its end of the connection: calls both ways.
//
// Run() drives both transports and both instances' job schedulers (and moves the framework clock
// on by kRoundMs per round, so steps that poll after a time run) until an event, bounded at 20 s.
// Caller() makes a client call on the client side whose ends are counted; ReplyBytes() builds a
// reply message of the service's wire form, so a case can put a forged one on a connection
// (SendMessage); EndToEndHostileReplies() lists the fixture's corpus of bad replies.
// online_end_to_end_links.h adds a peer endpoint and what its open-link needs.
//
// Test doubles: entries 48 to 61 of subsystem 54's diagnostics run (from kFirstCaseDouble on the
// cases').
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "game/online_loopback_pair.h"
#include "game/online_protocol10_server.h"
#include "game/online_service30_test_service.h"
#include "game/online_ticket_server.h"
#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/calls/call_values.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/endpoint_object_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/online_methods.h"
#include "online/protocol_types/crypto/dual_keyed_transform.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/remote_calls/client_tasks/client_tasks.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/protocol_registry_user.h"
#include "online/remote_calls/request_tasks/cached_object_fetch.h"
#include "online/remote_calls/request_tasks/cached_object_proxy.h"
#include "online/remote_calls/service30_dispatcher.h"
#include "online/remote_calls/service30_methods.h"
#include "online/remote_calls/service_client.h"
#include "online/remote_calls/service_objects/service_facade_forwarders.h"
#include "online/remote_calls/singleton_access.h"
#include "online/remote_calls/ticket_source.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/shared_objects/jobs/completion_callbacks.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/text/framework_string.h"

namespace end_to_end {

using Bytes = std::vector<uint8_t>;

// The doubles' run: entries 48 to 61 of it are this fixture's.
inline constexpr vdk::own::Block kEndToEndRun =
    tavo::online::MethodRun(54, tavo::online::MethodGroup::kDiagnostics);
constexpr uint32_t Double(uint32_t n) {
  return kEndToEndRun.Address(48 + n);
}
enum : uint32_t {
  kServiceDispatchDouble = 0,
  kReverseDispatchDouble,
  kReverseReplyReaderDouble,
  kCallerEndedDouble,
  kFirstCaseDouble,  // 4 to 13: the cases' own
};

// The thirty-method service's protocol (the service facade's client id) and the client's own.
inline constexpr uint16_t kServiceProtocol = 25;
inline constexpr uint16_t kReverseProtocol = 320;
// Literal offsets: a call context's state +12, result code +36, call id +48.
inline constexpr uint32_t kCallState = 12, kCallCode = 36, kCallId = 48;
inline constexpr uint32_t kIdle = 0, kInProgress = 1, kSucceeded = 2, kFailed = 3, kCancelled = 4;
// A message stream's read position (+8).
inline constexpr uint32_t kStreamPosition = 8;
inline constexpr uint32_t kConnectionGone = 0x80010004;
inline constexpr uint32_t kDefaultFailure = 0x80010001;
// The framework root's core (+28).
inline constexpr uint32_t kRootCore = 28;

inline Bytes Le32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}
inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}
// A reply message of protocol `protocol` (below 0x7F: its one-byte header, the id itself): status
// 1, the call id, then `body` (the reply method word and the values).
inline Bytes ReplyBytes(uint8_t protocol, uint32_t call_id, const Bytes& body) {
  return Concat({{protocol, 0x01}, Le32(call_id), body});
}

// What a reply of the corpus must do to the call it names.
enum class Outcome {
  kIgnored,  // the call stays in progress: the reply is dropped before it reaches the call
  kRefused,  // the call ends Failed with `code`, its out-place untouched
};
struct HostileReply {
  const char* name;
  Outcome outcome;
  uint32_t code;  // kRefused: the call's result code
  // The whole message for a pending call of method 26 (one u32 out-value) with call id `id`.
  std::function<Bytes(uint32_t id)> bytes;
  bool other_connection = false;  // sent on a second connection of the pair instead
  // kRefused: the reply body (from the method word on) that `bytes` carries.
  Bytes body = {};
};

// The corpus of bad replies to a pending method-26 call (whose one out-value is a u32), each sent
// by the serving side on the connection: replies for another call, protocol or connection, cut
// before they name a call, and replies for the call whose body does not fit it.
inline std::vector<HostileReply> EndToEndHostileReplies() {
  const auto reply = [](uint8_t protocol, uint32_t id_delta, Bytes body) {
    return [=](uint32_t id) { return ReplyBytes(protocol, id + id_delta, body); };
  };
  const auto refused = [&reply](const char* name, uint32_t code, Bytes body) {
    return HostileReply{name, Outcome::kRefused, code, reply(kServiceProtocol, 0, body), false,
                        body};
  };
  const Bytes good = Concat({Le32(0x801A), Le32(0xBADBAD00)});
  return {
      {"another call id", Outcome::kIgnored, 0, reply(kServiceProtocol, 1, good)},
      {"call id 0", Outcome::kIgnored, 0,
       [good](uint32_t) { return ReplyBytes(kServiceProtocol, 0, good); }},
      // Protocol 320 (escaped header 7F 40 01): the client serves it, it has no proxy of it.
      {"the client's own protocol", Outcome::kIgnored, 0,
       [good](uint32_t id) {
         return Concat({{0x7F, 0x40, 0x01, 0x01}, Le32(id), good});
       }},
      {"a protocol nobody serves", Outcome::kIgnored, 0, reply(0x63, 0, good)},
      {"on another connection", Outcome::kIgnored, 0, reply(kServiceProtocol, 0, good), true},
      {"cut in the call id", Outcome::kIgnored, 0,
       [](uint32_t id) {
         return Bytes{kServiceProtocol, 0x01, static_cast<uint8_t>(id)};
       }},
      {"no status", Outcome::kIgnored, 0, [](uint32_t) { return Bytes{kServiceProtocol}; }},
      {"an empty message", Outcome::kIgnored, 0, [](uint32_t) { return Bytes{}; }},
      {"an escaped header cut short", Outcome::kIgnored, 0,
       [](uint32_t) {
         return Bytes{0x7F, 0x19};
       }},
      refused("no out-value (a truncated body)", kDefaultFailure, Le32(0x801A)),
      refused("cut in the method word", kDefaultFailure, {0x1A, 0x80}),
      refused("half an out-value", kDefaultFailure, Concat({Le32(0x801A), {0x01, 0x02}})),
      // The proxy's reply path takes only a reply of the call's own method: any other method
      // word ends the call with the default failure before a reader runs.
      refused("another method's reply", kDefaultFailure, Concat({Le32(0x8005), {0x01}})),
      refused("an unknown method", kDefaultFailure, Concat({Le32(0x8063), Le32(7)})),
      refused("method word 0", kDefaultFailure, Le32(0)),
      refused("a method with no out-values", kDefaultFailure, Le32(0x8018)),
  };
}

// The serving dispatcher's modes.
enum class ServeMode { kServe, kHold, kScripted };

class OnlineEndToEndTest : public Protocol10ServerTest<OnlineLoopbackPairTest> {
 protected:
  static constexpr uint32_t kRoundMs = 10;
  static constexpr uint32_t kReverseSize = 68, kProxySize = 60, kCachedOwnerSize = 20;

  void SetUp() override {
    Protocol10ServerTest<OnlineLoopbackPairTest>::SetUp();
    RegisterDoubles();
    InstallProtocol10Server();
    StartTheRun();
  }

  // The pair connected, the schedulers driven with it, the facade, the test service, the reverse
  // service and the ticket issuer made (SetUp's; again after EndTheRun and OpenPair).
  void StartTheRun() {
    namespace on = tavo::online;
    namespace cp = on::client_proxies;
    namespace rc = on::remote_calls;
    ended_ = false;
    ASSERT_NE(ConnectPair().first, 0u);
    on_each_round_ = [this] { RunSchedulers(); };
    // The client's service facade first: its construction installs the default holder factory,
    // which the test service then replaces with its own (both sides share the cell).
    In(kClient, [&] {
      facade_ = on::core_runtime::FrameworkNew(76, 0, 0);
      ASSERT_NE(facade_, 0u);
      rc::ConstructServiceFacade(facade_);
      BindFacade(client_connection_);
    });
    In(kServer, [&] {
      service_.Install([this](uint32_t a, RawHandler h) { RegisterRawDouble(a, std::move(h)); },
                       kServiceProtocol);
      ASSERT_NE(service_.service(), 0u);
      // The fixture's dispatcher in front of the service's own.
      PlantU32(ReadU32(service_.service()) + 4 * cp::kEndpointDispatchSlot,
               Double(kServiceDispatchDouble));
    });
    ASSERT_TRUE(Serve(service_.service()));
    // The client's reverse service and the serving side's proxy of it.
    In(kClient, [&] {
      reverse_ = on::core_runtime::FrameworkAllocate(kReverseSize,
                                                     on::core_runtime::AllocationCategory::kObject);
      ASSERT_NE(reverse_, 0u);
      cp::ConstructPeerProtocolClient(reverse_, 1);
      PlantU32(reverse_, ReverseServingClass().Table());
      cp::SetProtocolId(reverse_, kReverseProtocol);
      ASSERT_TRUE(cp::AddHostEndpoint(sides_[kClient].host, reverse_));
    });
    In(kServer, [&] {
      reverse_proxy_ = on::core_runtime::FrameworkAllocate(
          kProxySize, on::core_runtime::AllocationCategory::kObject);
      ASSERT_NE(reverse_proxy_, 0u);
      for (uint32_t offset = 0; offset < kProxySize; offset += 4)
        PlantU32(reverse_proxy_ + offset, 0);
      cp::ConstructProtocolClient(reverse_proxy_, 1);
      PlantU32(reverse_proxy_, ReverseProxyClass().Table());
      rc::SetProtocolIdAndRegister(sides_[kServer].registry, kReverseProtocol, reverse_proxy_);
      cp::SetHost(reverse_proxy_, sides_[kServer].host);
      cp::SetBoundCall(reverse_proxy_, server_connection_);
    });
    // Protocol 10 (the named-buffer service) served by its double, and the client's cached object
    // owner with its protocol-10 proxy bound to the pair's connection.
    ASSERT_NE(ServeEndpoint(10, online_protocol10::kProtocol10ServerClass.Table()), 0u);
    In(kClient, [&] {
      cached_proxy_ = rc::NewCachedObjectProxy(10);
      ASSERT_NE(cached_proxy_, 0u);
      cached_owner_ = on::core_runtime::FrameworkNew(kCachedOwnerSize, 0, 0);
      ASSERT_NE(cached_owner_, 0u);
      rc::ConstructCachedObjectOwner(cached_owner_, 0, cached_proxy_);
    });
    BindToPair(cached_proxy_);
    // The ticket issuer.
    ASSERT_TRUE(ticket_server::InstallTestServer(ticket_server_));
  }

  void TearDown() override {
    EndTheRun();
    Protocol10ServerTest<OnlineLoopbackPairTest>::TearDown();
  }

  // Everything of the fixture's own given back in its instance (a second run does nothing): the
  // callers and the serving side's calls, the facade, the reverse service, the test service, the
  // ticket issuer's key pair; then the pair's own shut-down.
  void EndTheRun() {
    namespace on = tavo::online;
    namespace cp = on::client_proxies;
    namespace rc = on::remote_calls;
    if (ended_) return;
    ended_ = true;
    on_each_round_ = nullptr;
    In(kClient, [&] {
      for (const uint32_t caller : callers_) {
        if (ReadU32(caller + kCallState) == kInProgress)
          on::connections::RequestCallState(caller, kCancelled);
        cp::DeleteClientCall(caller, 1);
      }
      callers_.clear();
      rc::ReleaseServiceClient();
      for (const uint32_t text : texts_)
        on::strings::StringDestroy(text);
      texts_.clear();
      for (const uint32_t holder : holders_)
        on::protocol_types::DestroyOwningPointer(holder);
      holders_.clear();
      for (const uint32_t object : fetched_)
        on::foundation::RefCountedReleaseCall(object);
      fetched_.clear();
      if (cached_owner_ != 0) {
        rc::DestroyCachedObjectOwner(cached_owner_);
        on::core_runtime::FrameworkDelete(cached_owner_);
      }
      cached_owner_ = 0;
      if (cached_proxy_ != 0) cp::DeleteServiceProtocolClient(cached_proxy_, 1);
      cached_proxy_ = 0;
      if (facade_ != 0) rc::DeleteServiceFacade(facade_, 1);
      facade_ = 0;
      if (reverse_ != 0) {
        cp::RemoveHostEndpoint(sides_[kClient].host, reverse_);
        cp::DeletePeerProtocolClient(reverse_, 1);
      }
      reverse_ = 0;
      RunSchedulerOnce();
    });
    In(kServer, [&] {
      for (const uint32_t call : server_calls_)
        cp::DeleteClientCall(call, 1);
      server_calls_.clear();
      if (service_.service() != 0) cp::RemoveHostEndpoint(sides_[kServer].host, service_.service());
      service_.Destroy();
      RunSchedulerOnce();
    });
    tavo::online::remote_calls::InstallTicketSource(nullptr);
    on::protocol_types::DestroyDualKeyedTransform(ticket_server::kPair);
    ShutDownPair();
  }

  // --- Driving --------------------------------------------------------------------------------

  // Drive with the schedulers: until `done`, at most 20 s.
  bool Run(const std::function<bool()>& done) { return Drive(done); }
  // Both instances' schedulers run once, then the framework clock moves on by kRoundMs.
  void RunSchedulers() {
    for (uint32_t side = 0; side < 2; ++side)
      In(side, [&] { RunSchedulerOnce(); });
    clock_->Advance(kRoundMs);
  }
  static void RunSchedulerOnce() {
    const uint32_t root = tavo::online::remote_calls::GetLiveFrameworkRoot();
    if (root == 0) return;
    const uint32_t core = vdk::guest::At<vdk::be_u32>(root + kRootCore);
    if (core != 0) tavo::online::connections::RunScheduler(core, 0, 0);
  }

  // --- The client side --------------------------------------------------------------------------

  // The facade's embedded client sends on `connection` (the pair's client end) from the client's
  // host.
  void BindFacade(uint32_t connection) {
    namespace cp = tavo::online::client_proxies;
    const uint32_t client = tavo::online::remote_calls::ServiceFacadeClient(facade_);
    cp::SetHost(client, sides_[kClient].host);
    cp::SetBoundCall(client, connection);
  }
  // A caller: a client call of the client side, its ends counted (EndsOf), deleted at the end.
  uint32_t Caller() {
    uint32_t call = 0;
    In(kClient, [&] {
      call = tavo::online::core_runtime::FrameworkNew(96, 0, 0);
      tavo::online::client_proxies::ConstructClientCall(call, 0);
      const uint32_t argument = Allocate(4);
      tavo::online::shared_objects::AddCompletionCallback(call, Double(kCallerEndedDouble),
                                                          argument, true);
    });
    callers_.push_back(call);
    return call;
  }
  // A client task of method 26 (inputs "in", "req", 26, "arg" and a held object of tag 0x2601;
  // its word out-value into `word`) started for `caller`: whether it started.
  bool StartTask26(uint32_t caller, uint32_t word) {
    bool started = false;
    In(kClient, [&] {
      started = tavo::online::remote_calls::StartMethod26Task(
          facade_, caller, Text("in"), Text("req"), 26, Text("arg"), Holder(0x2601), word);
    });
    return started;
  }
  uint32_t EndsOf(uint32_t caller) const {
    const auto found = ends_.find(caller);
    return found == ends_.end() ? 0 : found->second;
  }
  uint32_t State(uint32_t call) const { return ReadU32(call + kCallState); }
  uint32_t Code(uint32_t call) const { return ReadU32(call + kCallCode); }
  bool Ended(uint32_t call) const {
    const uint32_t state = State(call);
    return state != kIdle && state != kInProgress;
  }
  // A FrameworkString word of the client side holding `text`.
  uint32_t Text(const std::string& text) {
    uint32_t word = 0;
    In(kClient, [&] {
      word = Allocate(4);
      const uint32_t chars = Allocate(static_cast<uint32_t>(text.size()) + 1);
      PlantString(chars, text);
      tavo::online::strings::StringFromCString(word, chars);
    });
    texts_.push_back(word);
    return word;
  }
  // An object holder of the client side owning a test object of `tag` (0: empty).
  uint32_t Holder(uint32_t tag) {
    uint32_t holder = 0;
    In(kClient, [&] {
      holder = Allocate(8);
      tavo::online::protocol_types::ConstructOwningPointer(holder, s30::detail::MakeObject(tag));
    });
    holders_.push_back(holder);
    return holder;
  }
  // A place of 16 bytes, each word `value`.
  uint32_t Place(uint32_t value) {
    const uint32_t place = Allocate(16);
    for (uint32_t i = 0; i < 16; i += 4)
      PlantU32(place + i, value);
    return place;
  }

  // --- The serving side -------------------------------------------------------------------------

  // A call of the reverse service's method `method` with (a) made by the serving side on its end
  // of the pair's connection; its one out-value lands in `out`. The call (0 when it was not sent).
  uint32_t CallClient(uint32_t method, uint32_t a, uint32_t out) {
    namespace cp = tavo::online::client_proxies;
    uint32_t call = 0;
    In(kServer, [&] {
      call = tavo::online::core_runtime::FrameworkNew(96, 0, 0);
      cp::ConstructClientCall(call, 0);
      server_calls_.push_back(call);
      const std::vector<uint32_t> outs{out};
      if (!cp::RunCallWrapper(reverse_proxy_, call, method, outs,
                              [&](uint32_t message) { cp::BeginMessage(message, a); }))
        call = 0;
    });
    return call;
  }

  // The requests the serving dispatcher has seen: method word and the connection.
  struct Served {
    uint32_t method;
    uint32_t connection;
  };

  s30::Service30TestService service_;
  ticket_server::TestServer ticket_server_;
  uint32_t facade_ = 0;
  uint32_t reverse_ = 0;
  uint32_t reverse_proxy_ = 0;
  uint32_t cached_owner_ = 0;
  uint32_t cached_proxy_ = 0;
  // Objects a fetch put into a case's slot (one reference each), released at the end.
  std::vector<uint32_t> fetched_;
  ServeMode serve_mode_ = ServeMode::kServe;
  // kScripted: the reply body (from the method word on) the serving side answers with.
  Bytes scripted_body_;
  // Run by the serving dispatcher before it serves a request (a call back into the client, say).
  std::function<void(uint32_t connection)> before_serving_;
  std::vector<Served> served_;
  std::vector<uint32_t> reverse_served_;  // the a of each reverse call the client served
  std::vector<uint32_t> callers_;
  std::vector<uint32_t> server_calls_;
  std::vector<uint32_t> texts_;
  std::vector<uint32_t> holders_;
  std::map<uint32_t, uint32_t> ends_;

 private:
  // The reverse service's classes: a peer endpoint whose dispatcher is the double, and a proxy
  // whose reply reader reads one u32 into the call's first out-place.
  static const tavo::online::foundation::FrameworkClass& ReverseServingClass() {
    static constexpr auto kSlots =
        EndpointSlots(tavo::online::client_proxies::kDeletePeerProtocolClientEntry.kAddress,
                      Double(kReverseDispatchDouble));
    static constinit const tavo::online::foundation::FrameworkClass kClass{"ReverseServiceServer",
                                                                           kSlots};
    return kClass;
  }
  static const tavo::online::foundation::FrameworkClass& ReverseProxyClass() {
    static constexpr auto kSlots =
        EndpointSlots(tavo::online::client_proxies::kDeleteProtocolClientEntry.kAddress,
                      Double(kReverseReplyReaderDouble));
    static constinit const tavo::online::foundation::FrameworkClass kClass{"ReverseServiceProxy",
                                                                           kSlots};
    return kClass;
  }

  void RegisterDoubles() {
    namespace cp = tavo::online::client_proxies;
    namespace rc = tavo::online::remote_calls;
    RegisterDouble<cp::EndpointDispatchSignature>(
        Double(kServiceDispatchDouble), [this](uint32_t service, uint32_t request, uint32_t body,
                                               uint32_t flag, uint32_t connection) {
          if (before_serving_) before_serving_(connection);
          const uint32_t at = ReadU32(request + kStreamPosition);
          const uint32_t method = cp::ReadMethodId(request);
          served_.push_back({method, connection});
          switch (serve_mode_) {
            case ServeMode::kHold:
              return;
            case ServeMode::kScripted:
              tavo::online::serialisation::StreamWriteHostBytes(body, scripted_body_);
              PlantU8(flag, 1);
              return;
            case ServeMode::kServe:
              break;
          }
          // The service's dispatcher reads the method word itself: the request's read position
          // goes back to it.
          PlantU32(request + kStreamPosition, at);
          rc::CallDispatcher(service, request, body, flag, connection);
        });
    RegisterDouble<cp::EndpointDispatchSignature>(
        Double(kReverseDispatchDouble),
        [this](uint32_t, uint32_t request, uint32_t body, uint32_t flag, uint32_t) {
          const uint32_t method = cp::ReadMethodId(request) & 0xFFFF;
          if (method != 1) return;  // method 2 is never answered; others are not served
          const uint32_t a = cp::ReadMethodId(request);
          reverse_served_.push_back(a);
          cp::BeginMessage(body, cp::ReplyNumber(1));
          cp::BeginMessage(body, 3 * a);
          PlantU8(flag, 1);
        });
    RegisterDouble<cp::ProxyReplyReaderSignature>(
        Double(kReverseReplyReaderDouble), [](uint32_t, uint32_t reply, uint32_t call) {
          if ((cp::ReadMethodId(reply) & 0xFFFF) != 0x8001) return;
          cp::ReadU32ReplyValue(reply, call, 0);
        });
    RegisterDouble<void(uint32_t, uint32_t)>(
        Double(kCallerEndedDouble), [this](uint32_t context, uint32_t) { ++ends_[context]; });
  }
  bool ended_ = false;
};

}  // namespace end_to_end
