// The game's online glue end to end, the pair's serving instance as its title server: with
// "127.0.0.1=brisko-hd-title" in net_title_servers the glue's start builds its Session on the
// client instance (whose framework root the pair made, so no worker is started) and refreshes it;
// the refresh's list request goes to the test's loopback HTTPS list server and its answer fills
// the session's entries. The glue's login then prepares the service client and logs it in: the
// ticket comes from the test's issuer and the ticket request goes over the pair's connection to
// the serving instance, whose stream listens through a ticket gate and records the principal on
// the connection. The glue's stop gives back every block it made (counted on a second whole
// sequence, after the first made the framework's records of first use).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/heap/process_heap.h>

#include "frontend/services/services_api.h"
#include "game/frontend_services_glue_offsets.h"
#include "game/online_end_to_end_fixture.h"
#include "game/online_end_to_end_list_request.h"
#include "game/online_https_peer.h"
#include "online/call_handlers/calls/connection_call_user.h"
#include "online/call_handlers/tickets/ticket_gate.h"
#include "online/call_handlers/tickets/ticket_handshake.h"
#include "online/call_handlers/transport/wrapping_transport.h"
#include "online/core_runtime/http/curl_handles.h"
#include "online/remote_calls/session/session.h"
#include "online/remote_calls/request_completion.h"
#include "online/remote_calls/service_client.h"
#include "online/remote_calls/ticket_request_operation.h"
#include "online/remote_calls/ticket_source.h"
#include "online/remote_calls/web_requests/list_request_address.h"
#include "online/remote_calls/web_requests/string_list_documents.h"
#include "online/serialisation/http/http_clients.h"

namespace end_to_end {
namespace {

namespace ch = tavo::online::call_handlers;
namespace cp = tavo::online::client_proxies;
namespace core_rt = tavo::online::core_runtime;
namespace fs = tavo::frontend::services;
namespace rc = tavo::online::remote_calls;
namespace ser = tavo::online::serialisation;
using vdk::GuestPtr;

using namespace glue_offsets;  // the glue's fields
// Session: entry map +8 (its count +12), current operation +16. The service client's login call +60 and
// logged-in byte +68. A serving connection's front word +88; the forwarding connection's
// registrations +92 / +96.
constexpr uint32_t kSessionMap = 8, kSessionMapCount = 12, kSessionOperation = 16;
constexpr uint32_t kLoginCall = 60, kLoggedIn = 68;
constexpr uint32_t kFront = 88, kRegA = 92, kRegB = 96;
// The setting's text of ticket_bytes::kServerKey: the gate's key and the issuer's sealing key.
constexpr const char* kServerKeyText = "6BE10C953FA872DD144EB927C05A83F6";
constexpr const char* kTitleServers = "127.0.0.1=brisko-hd-title";

std::string Reply(const std::string& status_line, const std::string& body) {
  return "HTTP/1.1 " + status_line + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

// The login's ticket source: the ticket from the fixture's issuer, the ticket request sent over
// the pair through the client's ticket exchange proxy; the exchange is completed once that call
// has ended (Poll, each round).
class GatedIssuer final : public rc::TicketSource {
 public:
  GatedIssuer(ticket_server::TestServer& issuer, uint32_t exchange_client)
      : issuer_(issuer), exchange_client_(exchange_client) {}
  uint32_t Login(const std::string& name, const std::string& credential,
                 uint32_t* identity) override {
    return issuer_.Login(name, credential, identity);
  }
  Outcome Exchange(uint32_t operation, uint32_t request, uint32_t answer) override {
    ++exchanges_;
    const uint32_t call = core_rt::FrameworkAllocate(OnlineLoopbackPairTest::kClientCallSize,
                                                     core_rt::AllocationCategory::kObject);
    if (call == 0) return Outcome::kNotDelivered;
    cp::ConstructClientCall(call, 0);
    if (!ch::CallTicketExchange(exchange_client_, call, request, answer)) {
      cp::DeleteClientCall(call, 1);
      return Outcome::kNotDelivered;
    }
    operation_ = operation;
    call_ = call;
    return Outcome::kPending;
  }
  void Abandon(uint32_t operation) override {
    if (operation == operation_) operation_ = 0;
  }
  // In the client instance: a pending exchange whose call has ended is completed (delivered when
  // the call succeeded) and its call deleted.
  void Poll() {
    if (call_ == 0) return;
    const uint32_t state = vdk::guest::At<vdk::be_u32>(call_ + kCallState);
    if (state == kIdle || state == kInProgress) return;
    const uint32_t operation = operation_;
    operation_ = 0;
    if (operation != 0) rc::CompleteTicketExchange(operation, state == kSucceeded);
    cp::DeleteClientCall(call_, 1);
    call_ = 0;
  }

  ticket_server::TestServer& issuer_;
  uint32_t exchange_client_;
  uint32_t operation_ = 0;
  uint32_t call_ = 0;
  int exchanges_ = 0;
};

class OnlineEndToEndGlueTest : public OnlineEndToEndTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
    vdk::cvar::Library().net_ticket_server_key.Set(kServerKeyText);
    OnlineEndToEndTest::SetUp();
    fs::WritePlatformObjectTables();
    // The serving instance's stream listens through a ticket gate from now on: the pair's first
    // connection goes (the stream holds one connection per peer address), the pair connects again
    // through the gate and the client's proxies follow the new connection.
    EXPECT_EQ(DisconnectServerEnd(), 0x00010001u);
    ASSERT_TRUE(Run([&] {
      return ch::ConnectionCallUserOf(client_connection_) == 0 &&
             ReadU32(server_connection_ + kConnectionState) == kIdle;
    }));
    In(kServer, [&] {
      transport_ = ch::CreateWrappingTransport();
      ch::StopListeningForCallConnections(sides_[kServer].stream);
      gate_ = ch::ListenForTicketedConnections(sides_[kServer].stream, sides_[kServer].host,
                                               transport_);
    });
    ASSERT_NE(gate_, 0u);
    ASSERT_NE(ConnectPair().first, 0u);
    In(kClient, [&] { BindFacade(client_connection_); });
    In(kServer, [&] { cp::SetBoundCall(reverse_proxy_, server_connection_); });
    front_ = ReadU32(server_connection_ + kFront);
    ASSERT_NE(front_, 0u);
    In(kClient, [&] { exchange_proxy_ = ch::CreateTicketExchangeClient(); });
    ASSERT_NE(exchange_proxy_, 0u);
    RegisterClient(exchange_proxy_, ch::kTicketExchangeProtocol);
    BindToPair(exchange_proxy_);
    issuer_ = std::make_unique<GatedIssuer>(ticket_server_, exchange_proxy_);
    rc::InstallTicketSource(issuer_.get());
    on_each_round_ = [this] {
      RunSchedulers();
      In(kClient, [&] { issuer_->Poll(); });
    };
    vdk::cvar::Library().net_title_servers.Set(kTitleServers);
  }
  void TearDown() override {
    In(kClient, [&] {
      if (glue_ != 0) {
        fs::DestroyOnlineGlue(GuestPtr<fs::OnlineGlue>(glue_));
        fs::FreePlatformBuffer(glue_);
      }
      glue_ = 0;
      rc::SetListRequestHost("");
    });
    on_each_round_ = [this] { RunSchedulers(); };
    vdk::cvar::Library().net_title_servers.Set("");
    // The gate goes while the serving stream still exists, then the run.
    In(kServer, [&] {
      ch::StopListeningForTicketedConnections(sides_[kServer].stream);
      if (transport_ != 0) ch::DeleteWrappingTransport(transport_, 1);
    });
    transport_ = 0;
    EndTheRun();
    vdk::cvar::Library().net_ticket_server_key.Set("");
    OnlineEndToEndTest::TearDown();
    curl_global_cleanup();
  }

  // A new glue of the client instance, started: its session made and its refresh begun; the
  // refresh task's first step run here so that its request trusts the test's certificate before
  // it is sent. Whether the start was accepted.
  bool StartGlue() {
    bool accepted = false;
    In(kClient, [&] {
      glue_ = fs::AllocPlatformBuffer(sizeof(fs::OnlineGlue));
      ASSERT_NE(glue_, 0u);
      fs::ConstructOnlineGlue(GuestPtr<fs::OnlineGlue>(glue_));
      fs::StartOnlineGlue(GuestPtr<fs::OnlineGlue>(glue_));
      accepted = ReadU32(glue_ + kConnectStarted) == 1;
      if (!accepted) return;
      const uint32_t session = ReadU32(glue_ + kConnection);
      ASSERT_NE(session, 0u);
      const uint32_t task = ReadU32(session + kSessionOperation);
      ASSERT_NE(task, 0u);
      StartTrustedListRequest(task);
    });
    return accepted;
  }
  // The glue's login request as `name` with `credential`: whether it was sent.
  // The words are made once per pair of texts, so a repeated sequence makes no new ones.
  bool GlueLogin(const std::string& name, const std::string& credential) {
    auto& words = login_words_[name + '\n' + credential];
    if (words.first == 0) words = {Text(name), Text(credential)};
    const auto [first, second] = words;
    bool sent = false;
    In(kClient, [&] { sent = fs::SendGlueRequest(GuestPtr<fs::OnlineGlue>(glue_), first, second); });
    return sent;
  }
  // The glue stopped and destroyed (its service client, connect call and session go).
  void DropGlue() {
    In(kClient, [&] {
      fs::StopOnlineGlue(GuestPtr<fs::OnlineGlue>(glue_));
      fs::DestroyOnlineGlue(GuestPtr<fs::OnlineGlue>(glue_));
      fs::FreePlatformBuffer(glue_);
    });
    glue_ = 0;
  }
  // The current client instance's service client (made when it has none).
  uint32_t ServiceClient() {
    uint32_t client = 0;
    In(kClient, [&] { client = rc::GetServiceClient(); });
    return client;
  }
  static size_t LiveBlocks() { return vdk::heap::ProcessHeap()->Stats().live_blocks; }

  // One whole sequence of the glue: started (the refresh answered by `peer`), logged in through
  // the gate, stopped. Expectations on the way.
  void WholeSequence() {
    ASSERT_TRUE(StartGlue());
    const uint32_t session = ReadU32(glue_ + kConnection);
    const uint32_t connect = ReadU32(glue_ + kConnectCall);
    ASSERT_NE(connect, 0u);
    ASSERT_TRUE(Run([&] { return Ended(connect); }));
    EXPECT_EQ(State(connect), kSucceeded);
    EXPECT_EQ(Code(connect), 0x00010001u);
    EXPECT_EQ(ReadU32(session + kSessionOperation), 0u);
    EXPECT_EQ(ReadU32(session + kSessionMapCount), 1u);
    uint32_t entry = 0;
    In(kClient, [&] { entry = rc::StringListMapFind(session + kSessionMap, "servers"); });
    ASSERT_NE(entry, 0u);
    EXPECT_EQ(ReadU32(entry + 4) - ReadU32(entry), 4u);  // one string word
    EXPECT_EQ(ReadString(ReadU32(ReadU32(entry))), "127.0.0.1");

    ASSERT_TRUE(GlueLogin("player", ticket_server::kCredential));
    const uint32_t client = ServiceClient();
    ASSERT_NE(client, 0u);
    const uint32_t login = ReadU32(client + kLoginCall);
    ASSERT_NE(login, 0u);
    ASSERT_TRUE(Run([&] { return Ended(login) && issuer_->call_ == 0; }));
    EXPECT_EQ(State(login), kSucceeded);
    EXPECT_EQ(vdk::guest::At<uint8_t>(client + kLoggedIn), 1u);
    DropGlue();
  }

  std::unique_ptr<GatedIssuer> issuer_;
  uint32_t transport_ = 0, gate_ = 0, front_ = 0, exchange_proxy_ = 0;
  uint32_t glue_ = 0;
  std::map<std::string, std::pair<uint32_t, uint32_t>> login_words_;
};

const std::string kServersList = R"([{"name":"servers","items":["127.0.0.1"]}])";

TEST_F(OnlineEndToEndGlueTest, TheGluesSessionIsRefreshedAndItsLoginProvedToTheTitleServer) {
  HttpsPeer peer({Reply("200 OK", kServersList)});
  In(kClient, [&] { ASSERT_TRUE(rc::SetListRequestHost(peer.address())); });
  ASSERT_NO_FATAL_FAILURE(WholeSequence());
  EXPECT_EQ(ticket_server_.logins_, 1);
  EXPECT_EQ(issuer_->exchanges_, 1);
  // The serving instance recorded the ticket's principal on the pair's connection.
  EXPECT_EQ(ReadU32(front_ + kRegB), ticket_server::kIdentity);
  EXPECT_EQ(ReadU32(front_ + kRegA), 0u);
  const std::vector<std::string> asked = peer.requests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("GET /lists?"), std::string::npos);
  // The credential never went to the list server.
  EXPECT_EQ(asked[0].find(ticket_server::kCredential), std::string::npos);
}

TEST_F(OnlineEndToEndGlueTest, ASecondWholeSequenceGivesBackEveryBlock) {
  HttpsPeer peer({Reply("200 OK", kServersList), Reply("200 OK", kServersList)});
  In(kClient, [&] { ASSERT_TRUE(rc::SetListRequestHost(peer.address())); });
  ASSERT_NO_FATAL_FAILURE(WholeSequence());
  const size_t before = LiveBlocks();
  ASSERT_NO_FATAL_FAILURE(WholeSequence());
  EXPECT_EQ(LiveBlocks(), before);
  EXPECT_EQ(peer.requests().size(), 2u);
}

TEST_F(OnlineEndToEndGlueTest, AWrongCredentialIsRefusedBeforeAnythingGoesOverThePair) {
  HttpsPeer peer({Reply("200 OK", kServersList)});
  In(kClient, [&] { ASSERT_TRUE(rc::SetListRequestHost(peer.address())); });
  ASSERT_TRUE(StartGlue());
  const uint32_t connect = ReadU32(glue_ + kConnectCall);
  ASSERT_TRUE(Run([&] { return Ended(connect); }));
  EXPECT_EQ(State(connect), kSucceeded);
  EXPECT_FALSE(GlueLogin("player", "not-the-credential"));
  const uint32_t client = ServiceClient();
  ASSERT_NE(client, 0u);
  EXPECT_EQ(vdk::guest::At<uint8_t>(client + kLoggedIn), 0u);
  EXPECT_EQ(issuer_->exchanges_, 0);
  EXPECT_EQ(ReadU32(front_ + kRegB), 0u);
  DropGlue();
}

TEST_F(OnlineEndToEndGlueTest, AListAnswered404EndsTheConnectCallWithItsCode) {
  HttpsPeer peer({Reply("404 Not Found", "")});
  In(kClient, [&] { ASSERT_TRUE(rc::SetListRequestHost(peer.address())); });
  ASSERT_TRUE(StartGlue());
  const uint32_t session = ReadU32(glue_ + kConnection);
  const uint32_t connect = ReadU32(glue_ + kConnectCall);
  ASSERT_TRUE(Run([&] { return Ended(connect); }));
  EXPECT_EQ(State(connect), kFailed);
  EXPECT_EQ(Code(connect), 0x800A0003u);
  EXPECT_EQ(ReadU32(session + kSessionMapCount), 0u);
  DropGlue();
}

// Nothing drives the framework between the start and the stop: the refresh's list request is
// still out and the stop cancels the connect call and the request's own call; neither stays
// registered with the root, twice in a row, and the pair's teardown then finds no stale call.
TEST_F(OnlineEndToEndGlueTest, AStopWhileTheListRequestIsOutLeavesNoCallRegistered) {
  HttpsPeer peer({Reply("200 OK", kServersList)});
  In(kClient, [&] { ASSERT_TRUE(rc::SetListRequestHost(peer.address())); });
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(StartGlue());
    const uint32_t connect = ReadU32(glue_ + kConnectCall);
    EXPECT_EQ(State(connect), kInProgress);
    const uint32_t id = ReadU32(connect + kCallId);
    uint32_t request = 0;
    In(kClient, [&] { request = rc::FindPendingCallContext(id + 1); });
    EXPECT_NE(request, 0u);  // the list request's own call, registered after the connect call
    DropGlue();
    In(kClient, [&] {
      EXPECT_EQ(rc::FindPendingCallContext(id), 0u);
      EXPECT_EQ(rc::FindPendingCallContext(id + 1), 0u);
    });
  }
}

}  // namespace
}  // namespace end_to_end
