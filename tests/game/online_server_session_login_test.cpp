// The default server session's login through the service client, on the driven clock: the event
// session and the id-mapping client log in to the test's own ticket server (the session record is
// the service client's connection context, given back by the log-out), a refused login, no ticket
// source (the login does not start, logged once), a server that never answers (the session call's
// deadline ends the ticket request), and teardowns during the login (nothing left, the credential
// wiped from every block that goes).
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/online_client_calls_and_texts.h"
#include "game/online_event_session_fixture.h"
#include "game/online_ticket_server.h"
#include "online/call_handlers/calls/connection_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/protocol_types/crypto/dual_keyed_transform.h"
#include "online/protocol_types/event_session/event_session.h"
#include "online/protocol_types/event_session/event_session_settings.h"
#include "online/protocol_types/id_mapping/id_mapping_client.h"
#include "online/protocol_types/id_mapping/id_server_connect.h"
#include "online/protocol_types/event_session/server_session.h"
#include "online/remote_calls/service_client.h"
#include "online/remote_calls/service_client_session.h"
#include "online/remote_calls/ticket_source.h"
#include "support/log_capture.h"

namespace server_session_login_test {

namespace on = tavo::online;
namespace pt = tavo::online::protocol_types;
namespace rc = tavo::online::remote_calls;
namespace rt = tavo::online::core_runtime;

using ticket_server::kCredential;
using ticket_server::kIdentity;
using ticket_server::kOtherKey;
using ticket_server::kPair;
using ticket_server::TestServer;

// Literal offsets: the event session's state (+12), login call (+52) and session record (+56);
// the service client's context (+12), ticket request (+24), principal (+64) and logged-in byte
// (+68); a context's reference count (+4), its principal (+24) and service connection (+32); a
// principal's identity (+8); a call's state (+12) and result code (+36); an operation's state
// (+28, 5 finished); the id-mapping client's session link (+4) and protocol target (+28), a
// target's attached byte (+12).
constexpr uint32_t kLoginCall = 52, kSessionRecordWord = 56;
constexpr uint32_t kClientContext = 12, kClientTicketRequest = 24, kClientLoggedIn = 68;
constexpr uint32_t kContextCount = 4, kContextPrincipal = 24, kContextServiceConnection = 32;
constexpr uint32_t kPrincipalIdentity = 8;
constexpr uint32_t kCallState = 12, kCallCode = 36;
constexpr uint32_t kOperationState = 28;
constexpr uint32_t kIdSessionLink = 4, kIdProtocolTarget = 28, kTargetAttached = 12;
constexpr uint32_t kInProgress = 1, kSucceeded = 2, kFailed = 3;
// Event session states.
constexpr uint32_t kAwaitSignIn = 1, kAwaitLogin = 3, kCheckLocalAddress = 4, kReset = 8;

class OnlineServerSessionLoginTest : public OnlineEventSessionFixture {
 protected:
  void SetUp() override {
    OnlineEventSessionFixture::SetUp();
    // The doubles' lookup stays; the login, log-out and attach are the default class's.
    for (const uint32_t slot :
         {pt::kServerSessionLoginSlot, pt::kServerSessionLogOutSlot, pt::kServerSessionAttachSlot})
      PlantU32(kServerClass + 4 * slot, ReadU32(pt::DefaultServerSessionTable() + 4 * slot));
    pt::SetEventLoginTexts("player", kCredential);
    pt::SetConfigurationText(pt::kEventServerKey, "udp://port=3074;host=events.test;lookupid=7");
    online_users_ = {2, 0, 0, 0};
    ASSERT_TRUE(ticket_server::InstallTestServer(server_));
  }
  void TearDown() override {
    pt::DiscardEventSession();
    rc::ReleaseServiceClient();
    rc::InstallTicketSource(nullptr);
    pt::DestroyDualKeyedTransform(kPair);
    owned_.Release();
    OnlineEventSessionFixture::TearDown();
  }

  // Ticks of `ms` while the session is in `state`, at most `limit` of them.
  void TickWhile(uint32_t state, uint64_t ms, int limit) {
    for (int i = 0; i < limit && State() == state; ++i)
      Tick(ms);
  }
  // Started, then ticked through the lookup to the login.
  void StartToLogin() {
    ASSERT_TRUE(Start());
    Tick(0);    // the lookup starts and ends at once
    Tick(250);  // the login starts
  }
  uint32_t Client() { return rc::GetServiceClient(); }
  uint32_t Context() { return ReadU32(Client() + kClientContext); }
  uint32_t SessionRecord() { return ReadU32(Session() + kSessionRecordWord); }
  uint32_t LoginCall() { return ReadU32(Session() + kLoginCall); }
  static size_t LiveBlocks() { return vdk::heap::ProcessHeap()->Stats().live_blocks; }

  TestServer server_;
  OnlineClientCallsAndTexts owned_;
};

TEST_F(OnlineServerSessionLoginTest, TheEventSessionLogsInThroughTheServiceClient) {
  StartToLogin();
  TickWhile(kAwaitLogin, 100, 40);
  ASSERT_EQ(State(), kCheckLocalAddress);
  EXPECT_EQ(server_.logins_, 1);
  EXPECT_EQ(server_.exchanges_, 1);
  EXPECT_TRUE(server_.accepted_);
  EXPECT_EQ(ReadU8(Client() + kClientLoggedIn), 1u);
  // The session record is the client's context, with a reference of its own (the client and its
  // ticket request hold the other two).
  const uint32_t context = Context();
  ASSERT_NE(context, 0u);
  EXPECT_EQ(SessionRecord(), context);
  EXPECT_TRUE(rc::IsServiceClientSessionRecord(context));
  EXPECT_EQ(ReadU32(context + kContextCount), 3u);
  EXPECT_EQ(ReadU32(ReadU32(context + kContextPrincipal) + kPrincipalIdentity), kIdentity);
  EXPECT_EQ(ReadU32(LoginCall() + kCallState), kSucceeded);
  // The context carries no service connection (our server is reached through the ticket
  // source): the event report client cannot be attached and the session resets.
  EXPECT_EQ(ReadU32(context + kContextServiceConnection), 0u);
  TickWhile(kCheckLocalAddress, 250, 4);
  TickWhile(5, 250, 4);
  EXPECT_EQ(State(), kReset);
  // The shut-down logs out: the record's reference goes back.
  pt::DiscardEventSession();
  EXPECT_EQ(ReadU32(context + kContextCount), 2u);
}

TEST_F(OnlineServerSessionLoginTest, AnAttachedClientGoesOutOnTheContextsServiceConnection) {
  // A record of the service client's login binds a protocol client to its service connection;
  // any other record is attached as it is.
  constexpr uint32_t kConnection = 0x82791000;
  const uint32_t context = rt::FrameworkNew(36, 0, 0);
  on::call_handlers::ConstructConnectionContextWith(context, 0, 0);
  const uint32_t target = pt::CreateProtocolTarget();
  ASSERT_NE(target, 0u);
  EXPECT_FALSE(pt::DefaultAttachExtension(0, target, context));
  EXPECT_EQ(ReadU8(target + kTargetAttached), 0u);
  PlantU32(context + kContextServiceConnection, kConnection);
  EXPECT_EQ(rc::ServiceClientSessionConnection(context), kConnection);
  EXPECT_TRUE(pt::DefaultAttachExtension(0, target, context));
  EXPECT_EQ(ReadU32(target + 8), kConnection);
  EXPECT_TRUE(pt::DefaultAttachExtension(0, target, kSessionRecord));
  EXPECT_EQ(ReadU32(target + 8), kSessionRecord);
  EXPECT_EQ(rc::ServiceClientSessionConnection(kSessionRecord), 0u);
  PlantU32(context + kContextServiceConnection, 0);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, target, 1u);  // its deletion
  on::foundation::RefCountedRelease(context);
}

TEST_F(OnlineServerSessionLoginTest, ARefusedLoginSendsTheSessionBackToItsFirstState) {
  struct Case {
    const char* name;
    std::string credential;  // what the server knows
    bool other_key;          // the server seals with a key its own side does not open
    uint32_t code;
  };
  for (const Case& c : {Case{"credential", "another-credential", false, 0x8005000A},
                        Case{"ticket", kCredential, true, 0x8005000A}}) {
    SCOPED_TRACE(c.name);
    pt::DiscardEventSession();
    rc::ReleaseServiceClient();
    server_.credential_ = c.credential;
    server_.seal_key_ = c.other_key ? kOtherKey : ticket_server::kServerKey;
    StartToLogin();
    TickWhile(kAwaitLogin, 100, 40);
    EXPECT_EQ(State(), kAwaitSignIn);
    EXPECT_EQ(ReadU32(LoginCall() + kCallState), kFailed);
    EXPECT_EQ(ReadU32(LoginCall() + kCallCode), c.code);
    EXPECT_EQ(SessionRecord(), 0u);
    EXPECT_EQ(ReadU8(Client() + kClientLoggedIn), 0u);
    EXPECT_EQ(Context(), 0u);  // nothing left to pass the retry off as connected
    EXPECT_EQ(pt::EventSessionJobInterval(Session()), 60000u);
  }
}

TEST_F(OnlineServerSessionLoginTest, WithoutATicketSourceTheLoginDoesNotStartAndIsLoggedOnce) {
  rc::InstallTicketSource(nullptr);
  tavo::test::LogCapture log;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    pt::DiscardEventSession();
    StartToLogin();
    EXPECT_EQ(State(), kAwaitSignIn);  // the login did not start
    EXPECT_EQ(ReadU32(LoginCall() + kCallState), 0u);
  }
  size_t lines = 0;
  for (const std::string& line : log.Lines()) {
    if (line.find("no ticket source") != std::string::npos) ++lines;
    EXPECT_EQ(line.find(kCredential), std::string::npos);
  }
  EXPECT_EQ(lines, 1u);
  EXPECT_EQ(server_.logins_, 0);
}

TEST_F(OnlineServerSessionLoginTest, ALoginThatNeverAnswersEndsAtTheSessionsDeadline) {
  server_.later_ = true;
  StartToLogin();
  TickWhile(kAwaitLogin, 100, 10);
  ASSERT_EQ(State(), kAwaitLogin);
  const uint32_t op = ReadU32(Client() + kClientTicketRequest);
  ASSERT_NE(op, 0u);
  ASSERT_EQ(server_.pending_[0], op);  // asked, never answered
  // The login's bound is the event session's 40 s: a second before it the login still waits.
  Tick(pt::kServerLoginDeadlineMs - 2000);
  EXPECT_EQ(State(), kAwaitLogin);
  EXPECT_EQ(ReadU32(LoginCall() + kCallState), kInProgress);
  TickWhile(kAwaitLogin, 1000, 10);
  EXPECT_EQ(State(), kAwaitSignIn);
  EXPECT_EQ(ReadU32(LoginCall() + kCallState), kFailed);
  EXPECT_EQ(ReadU32(LoginCall() + kCallCode), 0x8001000Bu);
  EXPECT_EQ(ReadU32(op + kOperationState), 5u);
  EXPECT_EQ(server_.abandoned_, std::vector<uint32_t>{op});
}

TEST_F(OnlineServerSessionLoginTest,
       TeardownsDuringTheEventSessionsLoginEndItsCallAndLeaveNoBlock) {
  server_.later_ = true;
  size_t after_both = 0;
  for (int round = 0; round < 4; ++round) {
    const bool client_first = round % 2 == 1;
    SCOPED_TRACE(round);
    server_.pending_ = {};
    server_.abandoned_.clear();
    StartToLogin();
    TickWhile(kAwaitLogin, 100, 5);
    const uint32_t op = server_.pending_[0];
    ASSERT_NE(op, 0u);
    if (client_first) {
      // The service client goes first: its login call goes and the session's call fails.
      rc::ReleaseServiceClient();
      EXPECT_EQ(server_.abandoned_, std::vector<uint32_t>{op});
      EXPECT_EQ(ReadU32(LoginCall() + kCallState), kFailed);
      Tick(250);
      EXPECT_EQ(State(), kAwaitSignIn);
      pt::DiscardEventSession();
    } else {
      // The session goes first: the client's login goes on without it, until the client goes.
      pt::DiscardEventSession();
      EXPECT_EQ(ReadU32(Client() + kClientTicketRequest), op);
      EXPECT_TRUE(server_.abandoned_.empty());
      rc::ReleaseServiceClient();
      EXPECT_EQ(server_.abandoned_, std::vector<uint32_t>{op});
    }
    if (round == 1) after_both = LiveBlocks();
  }
  EXPECT_EQ(LiveBlocks(), after_both);
  EXPECT_TRUE(vdk::heap::ProcessHeap()->Check().empty());
  EXPECT_TRUE(vdk::heap::ProcessHeap()->TakeReports().empty());
}

TEST_F(OnlineServerSessionLoginTest, TeardownsDuringALoginLeaveNoBlockAndWipeTheCredential) {
  // The server session as both sessions use it, on calls and a record word of the case's own.
  // Every framework block goes back through a hook that reads what the block held at that moment.
  static std::vector<std::string> released;
  released.clear();
  constexpr uint32_t kRecordWord = 0x82791100;
  constexpr uint32_t kCredentialText = 0x82791200;  // a C text
  constexpr uint32_t kNameWord = 0x82791300;        // a FrameworkString word
  auto new_call = [] {
    const uint32_t call = rt::FrameworkNew(96, 0, 0);
    on::client_proxies::ConstructClientCall(call, 0);
    return call;
  };
  RecordReleasedBlocks(released);
  size_t after_first = 0;
  // Each round: the session's call goes first, the service client goes first, a login that
  // succeeds and is logged out.
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    const int kind = round % 3;
    server_.later_ = kind != 2;
    server_.pending_ = {};
    PlantU32(kRecordWord, 0);
    PlantString(kCredentialText, kCredential);
    PlantString(kTexts, "player");
    PlantU32(kNameWord, 0);
    on::strings::StringFromCString(kNameWord, kTexts);
    const uint32_t session = pt::CreateServerSession();
    const uint32_t call = new_call();
    ASSERT_TRUE(
        pt::ServerSessionLogin(session, call, kNameWord, kCredentialText, 0, 3074, kRecordWord));
    for (int i = 0; i < 10 && ReadU32(call + kCallState) == kInProgress && server_.pending_[0] == 0;
         ++i)
      Tick(100);
    if (kind == 0) {
      ASSERT_NE(server_.pending_[0], 0u);
      on::client_proxies::DeleteClientCall(call, 1);
      pt::DeleteServerSessionObject(session);
      rc::ReleaseServiceClient();
    } else if (kind == 1) {
      ASSERT_NE(server_.pending_[0], 0u);
      rc::ReleaseServiceClient();
      EXPECT_EQ(ReadU32(call + kCallState), kFailed);
      EXPECT_EQ(ReadU32(kRecordWord), 0u);
      on::client_proxies::DeleteClientCall(call, 1);
      pt::DeleteServerSessionObject(session);
    } else {
      ASSERT_EQ(ReadU32(call + kCallState), kSucceeded);
      const uint32_t record = ReadU32(kRecordWord);
      EXPECT_EQ(record, Context());
      const uint32_t log_out = new_call();
      EXPECT_TRUE(pt::ServerSessionLogOut(session, log_out, record));
      on::client_proxies::DeleteClientCall(log_out, 1);
      on::client_proxies::DeleteClientCall(call, 1);
      pt::DeleteServerSessionObject(session);
      rc::ReleaseServiceClient();
    }
    on::strings::StringDestroy(kNameWord);
    if (round == 2) after_first = LiveBlocks();
    if (round > 2) { EXPECT_EQ(LiveBlocks(), after_first); }
  }
  on::core_runtime::SetFrameworkReleaseHook(0);
  // No write to a freed block or past a live one's end on the way.
  EXPECT_TRUE(vdk::heap::ProcessHeap()->Check().empty());
  EXPECT_TRUE(vdk::heap::ProcessHeap()->TakeReports().empty());
  ASSERT_FALSE(released.empty());
  for (const std::string& bytes : released)
    EXPECT_EQ(bytes.find("hunter2"), std::string::npos);
}

TEST_F(OnlineServerSessionLoginTest, ASessionCallThatTakesNoCompletionEntryFailsWithoutALogin) {
  // A call context whose completion list cannot take the link's entry (its list head planted 0,
  // +16): the link could never learn that the call went, so no login is made.
  constexpr uint32_t kRecordWord = 0x82791100;
  const uint32_t session = pt::CreateServerSession();
  const uint32_t call = owned_.NewCall();
  const uint32_t head = ReadU32(call + 16);
  PlantU32(call + 16, 0);
  PlantU32(kRecordWord, 0);
  EXPECT_TRUE(
      pt::ServerSessionLogin(session, call, owned_.Text("player"), 0, 0, 3074, kRecordWord));
  EXPECT_EQ(ReadU32(call + kCallState), kFailed);
  EXPECT_EQ(ReadU32(call + kCallCode), 0x80010001u);
  EXPECT_EQ(ReadU32(kRecordWord), 0u);
  EXPECT_EQ(server_.logins_, 0);
  EXPECT_EQ(ReadU32(Client() + kClientTicketRequest), 0u);
  PlantU32(call + 16, head);
  pt::DeleteServerSessionObject(session);
}

// --- The id-mapping client --------------------------------------------------------------------

class OnlineIdMappingServerLoginTest : public OnlineServerSessionLoginTest {
 protected:
  void SetUp() override {
    OnlineServerSessionLoginTest::SetUp();
    server_.name_ = "player-one";  // the connect's name; it gives no login text
    server_.credential_ = "";
    client_ = rt::FrameworkNew(40, 0, 0);
    pt::ConstructIdMappingClient(client_);
  }
  void TearDown() override {
    if (client_ != 0) pt::DeleteIdMappingClient(client_, 1);
    OnlineServerSessionLoginTest::TearDown();
  }
  bool Connect(uint32_t call) {
    return pt::StartIdServerConnect(client_, call, 0x0009000000000042ull, owned_.Text("player-one"),
                                    0, 3074, owned_.Text("10.0.0.5"));
  }
  void TickWhileInProgress(uint32_t call) {
    for (int i = 0; i < 40 && ReadU32(call + kCallState) == kInProgress; ++i)
      Tick(100);
  }

  uint32_t client_ = 0;
};

TEST_F(OnlineIdMappingServerLoginTest, TheClientLogsInAndItsLinkIsTheServiceClientsContext) {
  const uint32_t call = owned_.NewCall();
  ASSERT_TRUE(Connect(call));
  TickWhileInProgress(call);
  ASSERT_EQ(ReadU32(call + kCallState), kSucceeded);
  const uint32_t context = Context();
  ASSERT_NE(context, 0u);
  EXPECT_EQ(ReadU32(client_ + kIdSessionLink), context);
  EXPECT_EQ(ReadU32(context + kContextCount), 3u);  // the client's, its request's, the link's
  // Its protocol target was made; with no service connection it is not attached.
  const uint32_t target = ReadU32(client_ + kIdProtocolTarget);
  ASSERT_NE(target, 0u);
  EXPECT_EQ(ReadU8(target + kTargetAttached), 0u);
  // The destruction logs out: the link's reference goes back.
  pt::DeleteIdMappingClient(client_, 1);
  client_ = 0;
  EXPECT_EQ(ReadU32(context + kContextCount), 2u);
}

TEST_F(OnlineIdMappingServerLoginTest, ARefusedLoginFailsTheConnectWithTheRefusal) {
  server_.name_ = "somebody-else";
  const uint32_t call = owned_.NewCall();
  ASSERT_TRUE(Connect(call));
  TickWhileInProgress(call);
  EXPECT_EQ(ReadU32(call + kCallState), kFailed);
  EXPECT_EQ(ReadU32(call + kCallCode), 0x8005000Au);
  EXPECT_EQ(ReadU32(client_ + kIdSessionLink), 0u);
  EXPECT_EQ(ReadU32(client_ + kIdProtocolTarget), 0u);
}

TEST_F(OnlineIdMappingServerLoginTest, BothSessionsShareOneLoginOfTheServiceClient) {
  server_.name_ = "player";
  server_.credential_ = kCredential;
  StartToLogin();
  TickWhile(kAwaitLogin, 100, 40);
  ASSERT_EQ(State(), kCheckLocalAddress);
  // Logged in already: the id-mapping client's login succeeds at once, with no second ticket.
  const uint32_t call = owned_.NewCall();
  ASSERT_TRUE(Connect(call));
  TickWhileInProgress(call);
  EXPECT_EQ(ReadU32(call + kCallState), kSucceeded);
  EXPECT_EQ(server_.logins_, 1);
  EXPECT_EQ(ReadU32(client_ + kIdSessionLink), Context());
  EXPECT_EQ(ReadU32(Context() + kContextCount), 4u);  // the client's, its request's, both records
}

}  // namespace server_session_login_test
