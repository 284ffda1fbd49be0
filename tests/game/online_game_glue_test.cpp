// The game's online glue against the framework itself: with no title server listed the session
// is made, its start fails and the game plays offline; with one listed the session's framework
// runs its own worker, the start is accepted, and the login goes to the test's ticket server.
// Either way the stop leaves nothing behind.
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/heap/process_heap.h>

#include "frontend/services/services_api.h"
#include "game/frontend_services_glue_offsets.h"
#include "game/online_net_fixture.h"
#include "game/online_refused_blocks.h"
#include "game/online_ticket_server.h"
#include "online/client_proxies/framework_name.h"
#include "online/connection_manager/framework_root.h"
#include "online/protocol_types/dual_keyed_transform.h"
#include "online/remote_calls/request_completion.h"
#include "online/remote_calls/service_client.h"
#include "online/remote_calls/session/session.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/singleton_tables.h"
#include "online/strings/framework_string.h"
#include "support/log_capture.h"

namespace game_glue_test {

namespace cm = tavo::online::connection_manager;
namespace fs = tavo::frontend::services;
namespace pt = tavo::online::protocol_types;
namespace rc = tavo::online::remote_calls;
namespace st = tavo::online::strings;
using vdk::GuestPtr;

using namespace glue_offsets;  // the glue's fields
// Session offsets: class +0, ready +4, current operation +16; the root's core +28.
constexpr uint32_t kSessionReady = 4;
constexpr uint32_t kSessionOperation = 16;
constexpr uint32_t kRootCore = 28;
// An operation's state word +28 (5: finished).
constexpr uint32_t kOperationState = 28;
// Service client offsets: the login call +60, logged in +68; a call's state +12, its code +36.
constexpr uint32_t kLoginCall = 60;
constexpr uint32_t kLoggedIn = 68;
constexpr uint32_t kCallState = 12;
constexpr uint32_t kCallCode = 36;
constexpr uint32_t kCallId = 48;
constexpr uint32_t kSucceeded = 2;
constexpr uint32_t kFailed = 3;
constexpr uint32_t kFinished = 5;
// The test's texts and FrameworkString words.
constexpr uint32_t kTexts = 0x82750000;
constexpr uint32_t kWords = 0x82751000;

// Code addresses of the allocator hook doubles (the platform run's last two entries, which no
// code of the layer uses).
constexpr uint32_t kAllocHook = vdk::own::kPlatformObjectMethods.Address(62);
constexpr uint32_t kReleaseHook = vdk::own::kPlatformObjectMethods.Address(63);

class OnlineGameGlueTest : public RefusedBlocks<OnlineNetTest> {
 protected:
  void SetUp() override {
    RefusedBlocks<OnlineNetTest>::SetUp();
    fs::WritePlatformObjectTables();
    vdk::cvar::Library().net_title_servers.Set("");
  }
  void TearDown() override {
    rc::InstallTicketSource(nullptr);
    vdk::cvar::Library().net_title_servers.Set("");
    tavo::online::core_runtime::SetFrameworkAllocHook(0);
    tavo::online::core_runtime::SetFrameworkReleaseHook(0);
    RefusedBlocks<OnlineNetTest>::TearDown();
  }

  void RefuseBlocksOf(uint32_t size) {
    RefusedBlocks<OnlineNetTest>::RefuseBlocksOf(size, kAllocHook, kReleaseHook);
  }
  uint32_t NewGlue() {
    const uint32_t glue = fs::AllocPlatformBuffer(sizeof(fs::OnlineGlue));
    fs::ConstructOnlineGlue(GuestPtr<fs::OnlineGlue>(glue));
    return glue;
  }
  void FreeGlue(uint32_t glue) {
    fs::DestroyOnlineGlue(GuestPtr<fs::OnlineGlue>(glue));
    fs::FreePlatformBuffer(glue);
  }
  // A FrameworkString word holding a copy of `text`.
  uint32_t Str(const std::string& text) {
    const uint32_t chars = kTexts + 64 * strings_;
    const uint32_t word = kWords + 4 * strings_++;
    PlantString(chars, text);
    st::StringFromCString(word, chars);
    return word;
  }
  void FreeStrings() {
    for (uint32_t i = 0; i < strings_; ++i) st::StringDestroy(kWords + 4 * i);
    strings_ = 0;
  }
  static size_t LiveBlocks() { return vdk::heap::ProcessHeap()->Stats().live_blocks; }
  // Polls until `done` answers true, at most 20 s: whether it did.
  template <typename Done>
  static bool Eventually(Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // A start, a request and a stop (with `servers` listed), so the records the framework makes on
  // first use exist before counting.
  void WarmUp(const char* servers = "") {
    vdk::cvar::Library().net_title_servers.Set(servers);
    const uint32_t glue = NewGlue();
    fs::StartOnlineGlue(GuestPtr<fs::OnlineGlue>(glue));
    const uint32_t word = Str("warm-up");
    fs::SendGlueRequest(GuestPtr<fs::OnlineGlue>(glue), word, word);
    fs::StopOnlineGlue(GuestPtr<fs::OnlineGlue>(glue));
    FreeStrings();
    FreeGlue(glue);
    vdk::cvar::Library().net_title_servers.Set("");
    tavo::online::connection_manager::SetFrameworkRootConfiguration(
        tavo::online::connection_manager::FrameworkRootConfiguration{});
  }

  uint32_t strings_ = 0;
};

TEST_F(OnlineGameGlueTest, WithNoTitleServerListedTheSessionsStartFailsAndNothingIsLeft) {
  WarmUp();
  tavo::test::LogCapture log;
  const uint32_t glue = NewGlue();
  const size_t live_before = LiveBlocks();
  EXPECT_TRUE(fs::StartOnlineGlue(GuestPtr<fs::OnlineGlue>(glue)));
  // The connection is the framework's session, made under the glue's server name; it brought the
  // framework up (a root with no worker: nothing runs calls while offline).
  const uint32_t session = ReadU32(glue + kConnection);
  ASSERT_NE(session, 0u);
  EXPECT_EQ(ReadU32(session), rc::SessionTable());
  EXPECT_EQ(ReadU8(session + kSessionReady), 1u);
  EXPECT_EQ(rc::GetCurrentSession(), session);
  const uint32_t root = rc::GetFrameworkRoot();
  ASSERT_NE(root, 0u);
  EXPECT_FALSE(cm::CoreHasWorkers(ReadU32(root + kRootCore)));
  // Its start failed: no refresh runs, the connect call ended and the glue let it go, the host
  // and the name copy skipped.
  EXPECT_EQ(ReadU32(glue + kStarted), 1u);
  EXPECT_EQ(ReadU32(glue + kConnectStarted), 0u);
  EXPECT_EQ(ReadU32(glue + kConnectCall), 0u);
  EXPECT_EQ(ReadU32(session + kSessionOperation), 0u);
  EXPECT_TRUE(log.Contains("no title server listed"));
  // The service client was prepared under the service name (the name buffer holds it) and is
  // ready; with no ticket source its login fails at once.
  EXPECT_EQ(vdk::guest::ReadString(tavo::online::client_proxies::FrameworkNameBuffer(), 128),
            ReadString(ReadU32(glue + kServiceName)));
  const uint32_t client = rc::GetServiceClient();
  EXPECT_TRUE(rc::IsServiceClientReady(client));
  EXPECT_FALSE(fs::SendGlueRequest(GuestPtr<fs::OnlineGlue>(glue), Str("player"), Str("secret")));
  const uint32_t login = ReadU32(client + kLoginCall);
  ASSERT_NE(login, 0u);
  EXPECT_EQ(ReadU32(login + kCallState), kFailed);
  // A second start makes nothing.
  EXPECT_TRUE(fs::StartOnlineGlue(GuestPtr<fs::OnlineGlue>(glue)));
  EXPECT_EQ(ReadU32(glue + kConnection), session);
  EXPECT_EQ(rc::GetCurrentSession(), session);
  // Stopped: the client, the session and with it the framework are gone; every block back.
  fs::StopOnlineGlue(GuestPtr<fs::OnlineGlue>(glue));
  EXPECT_EQ(ReadU32(glue + kConnection), 0u);
  EXPECT_EQ(ReadU32(glue + kStarted), 0u);
  EXPECT_EQ(rc::GetCurrentSession(), 0u);
  EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
  FreeStrings();
  EXPECT_EQ(LiveBlocks(), live_before);
  // A request on the stopped glue is refused and allocates nothing; a second stop does nothing.
  const uint32_t key = Str("k");
  const auto allocations = vdk::heap::ProcessHeap()->Stats().allocations;
  EXPECT_FALSE(fs::SendGlueRequest(GuestPtr<fs::OnlineGlue>(glue), key, key));
  fs::StopOnlineGlue(GuestPtr<fs::OnlineGlue>(glue));
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().allocations, allocations);
  FreeStrings();
  FreeGlue(glue);
}

// The glue's own blocks refused (the framework's allocator refuses blocks of one size): the session's
// (256 bytes), the service client's and the connect call's (72), the login call's (96). The glue
// goes on offline, nothing crashes and the stop gives every block back.
TEST_F(OnlineGameGlueTest, ARefusedBlockOfTheSequenceLeavesNothingBehind) {
  WarmUp();
  struct Case {
    uint32_t size;
    bool session;  // whether the session is still made
  };
  for (const Case c : {Case{256, false}, Case{72, true}, Case{96, true}}) {
    SCOPED_TRACE(c.size);
    const uint32_t glue = NewGlue();
    const uint32_t first = Str("player");
    const uint32_t second = Str("secret");
    const size_t live_before = LiveBlocks();
    RefuseBlocksOf(c.size);
    EXPECT_TRUE(fs::StartOnlineGlue(GuestPtr<fs::OnlineGlue>(glue)));
    EXPECT_EQ(ReadU32(glue + kConnection) != 0, c.session);
    EXPECT_EQ(ReadU32(glue + kStarted), 1u);
    EXPECT_EQ(ReadU32(glue + kConnectStarted), 0u);
    EXPECT_FALSE(fs::SendGlueRequest(GuestPtr<fs::OnlineGlue>(glue), first, second));
    fs::StopOnlineGlue(GuestPtr<fs::OnlineGlue>(glue));
    tavo::online::core_runtime::SetFrameworkAllocHook(0);
    tavo::online::core_runtime::SetFrameworkReleaseHook(0);
    EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
    EXPECT_EQ(rc::GetCurrentSession(), 0u);
    EXPECT_EQ(LiveBlocks(), live_before);
    FreeStrings();
    FreeGlue(glue);
  }
}

// With a title server listed: the framework the session brings up runs a worker of its own, the
// session's start is accepted (its refresh, with no list host, then ends its caller), the
// client endpoint is built on the glue's stack and taken apart, and the request is the client's
// login at the test's ticket server: a known principal logs in, a wrong credential is refused.
TEST_F(OnlineGameGlueTest, WithATitleServerListedTheStartIsAcceptedAndTheLoginReachesTheServer) {
  using ticket_server::kCredential;
  WarmUp("192.0.2.10=title");
  struct Case {
    const char* credential;
    bool logged_in;
    uint32_t state;
    uint32_t code;  // of a failed login
    bool counted;   // the first login makes the records of a login's first use: not counted
  };
  const Case cases[] = {{kCredential.c_str(), true, kSucceeded, 0, false},
                        {kCredential.c_str(), true, kSucceeded, 0, true},
                        {"wrong-credential", false, kFailed, 0x8005000A, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.credential);
    tavo::test::LogCapture log;
    ticket_server::TestServer server;
    ASSERT_TRUE(ticket_server::InstallTestServer(server));
    vdk::cvar::Library().net_title_servers.Set("192.0.2.10=title");
    const uint32_t glue = NewGlue();
    const uint32_t first = Str("player");
    const uint32_t second = Str(c.credential);
    const size_t live_before = LiveBlocks();
    EXPECT_TRUE(fs::StartOnlineGlue(GuestPtr<fs::OnlineGlue>(glue)));
    const uint32_t session = ReadU32(glue + kConnection);
    ASSERT_NE(session, 0u);
    EXPECT_EQ(ReadU32(session), rc::SessionTable());
    const uint32_t root = rc::GetFrameworkRoot();
    ASSERT_NE(root, 0u);
    EXPECT_TRUE(cm::CoreHasWorkers(ReadU32(root + kRootCore)));
    EXPECT_EQ(ReadU32(glue + kConnectStarted), 1u);
    EXPECT_NE(ReadU32(glue + kConnectCall), 0u);  // held by the glue until its stop
    EXPECT_EQ(vdk::guest::ReadString(tavo::online::client_proxies::FrameworkNameBuffer(), 128),
              ReadString(ReadU32(glue + kServiceName)));
    EXPECT_FALSE(log.Contains("no title server listed"));
    // The refresh runs on the worker and ends (no list host): the session drops its task.
    EXPECT_TRUE(Eventually([&] {
      const uint32_t op = vdk::guest::At<vdk::be_u32>(session + kSessionOperation);
      return op == 0 || vdk::guest::At<vdk::be_u32>(op + kOperationState) == kFinished;
    }));
    // The login: sent to the server, its ticket request run by the worker.
    const bool sent = fs::SendGlueRequest(GuestPtr<fs::OnlineGlue>(glue), first, second);
    EXPECT_EQ(sent, c.logged_in);
    EXPECT_EQ(server.logins_, 1);
    const uint32_t client = rc::GetServiceClient();
    const uint32_t login = ReadU32(client + kLoginCall);
    ASSERT_NE(login, 0u);
    EXPECT_TRUE(Eventually([&] {
      return vdk::guest::At<vdk::be_u32>(login + kCallState) != 1;
    }));
    EXPECT_EQ(ReadU32(login + kCallState), c.state);
    if (c.state == kFailed) EXPECT_EQ(ReadU32(login + kCallCode), c.code);
    EXPECT_EQ(ReadU8(client + kLoggedIn) != 0, c.logged_in);
    if (c.logged_in) {
      EXPECT_TRUE(server.accepted_);
      // Logged in: the next request succeeds at once, without the server.
      EXPECT_TRUE(fs::SendGlueRequest(GuestPtr<fs::OnlineGlue>(glue), first, second));
      EXPECT_EQ(server.logins_, 1);
    }
    fs::StopOnlineGlue(GuestPtr<fs::OnlineGlue>(glue));
    EXPECT_EQ(ReadU32(glue + kConnectCall), 0u);
    EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
    EXPECT_EQ(rc::GetCurrentSession(), 0u);
    if (c.counted) EXPECT_EQ(LiveBlocks(), live_before);
    FreeStrings();
    FreeGlue(glue);
    pt::DestroyDualKeyedTransform(ticket_server::kPair);
    rc::InstallTicketSource(nullptr);
    // The credential never reaches the log.
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(c.credential), std::string::npos);
    // The next case's framework is built afresh with the default configuration.
    cm::SetFrameworkRootConfiguration(cm::FrameworkRootConfiguration{});
  }
}

// A stop while the session's refresh still runs (here nothing drives the framework: the case's own
// root, made first, has no worker) cancels the connect call: it leaves the framework's pending
// calls, so the root's last release has nothing to wait for, and every block comes back.
TEST_F(OnlineGameGlueTest, AStopWhileTheRefreshStillRunsCancelsTheConnectCall) {
  WarmUp("192.0.2.10=title");
  vdk::cvar::Library().net_title_servers.Set("192.0.2.10=title");
  const uint32_t glue = NewGlue();
  const size_t live_before = LiveBlocks();
  ASSERT_NE(cm::AcquireFrameworkRoot(), 0u);
  EXPECT_TRUE(fs::StartOnlineGlue(GuestPtr<fs::OnlineGlue>(glue)));
  EXPECT_FALSE(cm::CoreHasWorkers(ReadU32(rc::GetFrameworkRoot() + kRootCore)));
  EXPECT_EQ(ReadU32(glue + kConnectStarted), 1u);
  const uint32_t call = ReadU32(glue + kConnectCall);
  ASSERT_NE(call, 0u);
  EXPECT_EQ(ReadU32(call + kCallState), 1u);  // the refresh task is scheduled, not run
  const uint32_t id = ReadU32(call + kCallId);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(rc::FindPendingCallContext(id), call);
  fs::StopOnlineGlue(GuestPtr<fs::OnlineGlue>(glue));
  EXPECT_EQ(ReadU32(glue + kConnectCall), 0u);
  EXPECT_EQ(rc::FindPendingCallContext(id), 0u);
  EXPECT_EQ(rc::GetCurrentSession(), 0u);
  tavo::online::serialisation::ReleaseFrameworkRoot();
  EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
  EXPECT_EQ(LiveBlocks(), live_before);
  FreeGlue(glue);
}

}  // namespace game_glue_test
