// The game's online glue against the framework itself: with no title server listed the session
// is made, its start fails and the game plays offline; with one listed the session's framework
// runs its own worker, the start is accepted, and the login goes to the test's ticket server.
// Either way the stop leaves nothing behind.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/cvar/config.h>
#include <vdkruntime/cvar/flag.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/cvar/registry.h>
#include <vdkruntime/heap/process_heap.h>

#include "frontend/services/services_api.h"
#include "game/frontend_services_glue_offsets.h"
#include "game/online_net_fixture.h"
#include "game/online_refused_blocks.h"
#include "game/online_ticket_server.h"
#include "online/client_proxies/facilities/framework_name.h"
#include "online/connection_manager/framework/framework_root.h"
#include "online/protocol_types/crypto/dual_keyed_transform.h"
#include "online/remote_calls/request_completion.h"
#include "online/remote_calls/service_client.h"
#include "online/remote_calls/session/session.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/strings/text/framework_string.h"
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
    // Without its call block the login never reached the client.
    if (c.size == 96) {
      EXPECT_EQ(ReadU32(rc::GetServiceClient() + kLoginCall), 0u);
    }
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
    // The worker switch was for that root only: it is off again once the root is built.
    EXPECT_FALSE(cm::GetFrameworkRootConfiguration().start_worker_threads);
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
    if (c.state == kFailed) {
      EXPECT_EQ(ReadU32(login + kCallCode), c.code);
    }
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
    if (c.counted) {
      EXPECT_EQ(LiveBlocks(), live_before);
    }
    // A root made after the stop (the server still listed) has no worker.
    ASSERT_NE(cm::AcquireFrameworkRoot(), 0u);
    EXPECT_FALSE(cm::CoreHasWorkers(ReadU32(rc::GetFrameworkRoot() + kRootCore)));
    tavo::online::serialisation::ReleaseFrameworkRoot();
    EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
    FreeStrings();
    FreeGlue(glue);
    pt::DestroyDualKeyedTransform(ticket_server::kPair);
    rc::InstallTicketSource(nullptr);
    // The credential never reaches the log.
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(c.credential), std::string::npos);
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

// The glue's own blocks (its two names' characters, its embedded context's members) all go with
// it, whether it was never started, started offline or started with a server listed.
TEST_F(OnlineGameGlueTest, DestroyingTheGlueGivesBackEveryBlockItMade) {
  WarmUp("192.0.2.10=title");
  for (const char* servers : {"-", "", "192.0.2.10=title"}) {
    SCOPED_TRACE(servers);
    const bool start = servers[0] != '-';
    vdk::cvar::Library().net_title_servers.Set(start ? servers : "");
    const size_t live_before = LiveBlocks();
    const uint32_t glue = NewGlue();
    EXPECT_GT(LiveBlocks(), live_before);
    if (start) {
      EXPECT_TRUE(fs::StartOnlineGlue(GuestPtr<fs::OnlineGlue>(glue)));
    }
    FreeGlue(glue);
    EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
    EXPECT_EQ(LiveBlocks(), live_before);
  }
}

// A worker switch the program set before the glue came up is left as it was; many requests in a
// row while the login cannot succeed each end at once and leave no block behind.
TEST_F(OnlineGameGlueTest, TheGlueKeepsAWorkerSwitchSetBeforeItAndManyRequestsLeaveNothing) {
  WarmUp("192.0.2.10=title");
  cm::FrameworkRootConfiguration configuration;
  configuration.start_worker_threads = true;
  cm::SetFrameworkRootConfiguration(configuration);
  vdk::cvar::Library().net_title_servers.Set("192.0.2.10=title");
  const uint32_t glue = NewGlue();
  EXPECT_TRUE(fs::StartOnlineGlue(GuestPtr<fs::OnlineGlue>(glue)));
  EXPECT_TRUE(cm::CoreHasWorkers(ReadU32(rc::GetFrameworkRoot() + kRootCore)));
  EXPECT_TRUE(cm::GetFrameworkRootConfiguration().start_worker_threads);
  // No ticket source: every login fails at once.
  const uint32_t first = Str("player");
  const uint32_t second = Str("secret");
  EXPECT_FALSE(fs::SendGlueRequest(GuestPtr<fs::OnlineGlue>(glue), first, second));
  const size_t live = LiveBlocks();
  for (int i = 0; i < 200; ++i) {
    EXPECT_FALSE(fs::SendGlueRequest(GuestPtr<fs::OnlineGlue>(glue), first, second));
  }
  EXPECT_EQ(LiveBlocks(), live);
  fs::StopOnlineGlue(GuestPtr<fs::OnlineGlue>(glue));
  EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
  EXPECT_TRUE(cm::GetFrameworkRootConfiguration().start_worker_threads);
  cm::SetFrameworkRootConfiguration(cm::FrameworkRootConfiguration{});
  FreeStrings();
  FreeGlue(glue);
}

// A settings file written before the title servers became a list still holds the old key
// `title_server`: the file loads whole (no error, every other setting applied), the old key is
// only kept pending, lists no server, and the game starts offline as before.
TEST_F(OnlineGameGlueTest, ASettingsFileWithTheOldTitleServerKeyLoadsWholeAndTheGameStaysOffline) {
  vdk::cvar::Flag<uint32_t> number{"glue_old_file_number", 7};
  vdk::cvar::Flag<std::string> text{"glue_old_file_text", "before"};
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("glue_old_settings_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
       "_" + std::to_string(reinterpret_cast<uintptr_t>(&number)) + ".toml");
  {
    std::ofstream out(file);
    out << "glue_old_file_number = 42\n"
           "title_server = \"192.0.2.10\"\n"
           "[online]\n"
           "title_server = \"title.example\"\n"
           "glue_old_file_text = \"after\"\n";
  }
  const vdk::cvar::ConfigLoadResult result = vdk::cvar::LoadConfig(file);
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  EXPECT_TRUE(result.parsed);
  EXPECT_TRUE(result.errors.empty());
  EXPECT_EQ(number.Get(), 42u);
  EXPECT_EQ(text.Get(), "after");
  EXPECT_EQ(result.applied, (std::vector<std::string>{"glue_old_file_number", "glue_old_file_text"}));
  EXPECT_EQ(result.pending, (std::vector<std::string>{"title_server", "title_server"}));
  EXPECT_FALSE(vdk::cvar::FindFlag("title_server").has_value());
  EXPECT_TRUE(vdk::cvar::Library().net_title_servers.Get().empty());
  // The game goes on offline.
  tavo::test::LogCapture log;
  const uint32_t glue = NewGlue();
  EXPECT_TRUE(fs::StartOnlineGlue(GuestPtr<fs::OnlineGlue>(glue)));
  EXPECT_EQ(ReadU32(glue + kStarted), 1u);
  EXPECT_EQ(ReadU32(glue + kConnectStarted), 0u);
  EXPECT_TRUE(log.Contains("no title server listed"));
  fs::StopOnlineGlue(GuestPtr<fs::OnlineGlue>(glue));
  EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
  FreeGlue(glue);
}

// Title-server settings that do not read as a list (a bad address, too many entries, a huge text,
// separators only): no server is listed, so the session's start fails, no framework worker is
// asked for, and the stop leaves nothing.
TEST_F(OnlineGameGlueTest, AnUnreadableTitleServerSettingPlaysOffline) {
  WarmUp();
  std::string many;
  for (int i = 0; i < 40; ++i) many += "192.0.2." + std::to_string(i + 1) + ";";
  const std::string cases[] = {"999.1.1.1", many, std::string(1 << 20, 'x'), ";;;", "192.0.2.1=a=b"};
  for (const std::string& servers : cases) {
    SCOPED_TRACE(servers.substr(0, 32));
    vdk::cvar::Library().net_title_servers.Set(servers);
    const uint32_t glue = NewGlue();
    const size_t live_before = LiveBlocks();
    EXPECT_TRUE(fs::StartOnlineGlue(GuestPtr<fs::OnlineGlue>(glue)));
    EXPECT_EQ(ReadU32(glue + kConnectStarted), 0u);
    EXPECT_EQ(ReadU32(glue + kConnectCall), 0u);
    const uint32_t root = rc::GetFrameworkRoot();
    ASSERT_NE(root, 0u);
    EXPECT_FALSE(cm::CoreHasWorkers(ReadU32(root + kRootCore)));
    EXPECT_FALSE(cm::GetFrameworkRootConfiguration().start_worker_threads);
    fs::StopOnlineGlue(GuestPtr<fs::OnlineGlue>(glue));
    EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
    EXPECT_EQ(LiveBlocks(), live_before);
    FreeGlue(glue);
  }
}

// Start and stop again and again, offline and with a server listed: each start makes one session
// and one framework, each stop takes them down, and no block stays behind.
TEST_F(OnlineGameGlueTest, RestartingTheGlueMakesOneSessionEachTimeAndLeavesNothing) {
  WarmUp("192.0.2.10=title");
  const uint32_t glue = NewGlue();
  const size_t live_before = LiveBlocks();
  bool accepted_once = false;  // connectStarted is set by an accepted start and never cleared
  for (const char* servers : {"", "192.0.2.10=title", "", "192.0.2.10=title"}) {
    SCOPED_TRACE(servers);
    vdk::cvar::Library().net_title_servers.Set(servers);
    const bool listed = servers[0] != 0;
    accepted_once = accepted_once || listed;
    EXPECT_TRUE(fs::StartOnlineGlue(GuestPtr<fs::OnlineGlue>(glue)));
    const uint32_t session = ReadU32(glue + kConnection);
    ASSERT_NE(session, 0u);
    EXPECT_EQ(rc::GetCurrentSession(), session);
    EXPECT_EQ(ReadU32(glue + kConnectStarted), accepted_once ? 1u : 0u);
    EXPECT_EQ(ReadU32(glue + kConnectCall) != 0, listed);
    EXPECT_EQ(cm::CoreHasWorkers(ReadU32(rc::GetFrameworkRoot() + kRootCore)), listed);
    // Re-entered while started: nothing new.
    EXPECT_TRUE(fs::StartOnlineGlue(GuestPtr<fs::OnlineGlue>(glue)));
    EXPECT_EQ(ReadU32(glue + kConnection), session);
    fs::StopOnlineGlue(GuestPtr<fs::OnlineGlue>(glue));
    fs::StopOnlineGlue(GuestPtr<fs::OnlineGlue>(glue));
    EXPECT_EQ(ReadU32(glue + kConnection), 0u);
    EXPECT_EQ(ReadU32(glue + kConnectCall), 0u);
    EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
    EXPECT_EQ(rc::GetCurrentSession(), 0u);
    EXPECT_FALSE(cm::GetFrameworkRootConfiguration().start_worker_threads);
  }
  EXPECT_EQ(LiveBlocks(), live_before);
  FreeGlue(glue);
}

// Hostile login strings: unset characters (empty), and names far beyond the client's limits. No
// crash, nothing sent to the server, and the stop leaves nothing.
TEST_F(OnlineGameGlueTest, HostileLoginStringsAreRefusedWithoutReachingTheServer) {
  WarmUp("192.0.2.10=title");
  ticket_server::TestServer server;
  ASSERT_TRUE(ticket_server::InstallTestServer(server));
  vdk::cvar::Library().net_title_servers.Set("192.0.2.10=title");
  const uint32_t glue = NewGlue();
  EXPECT_TRUE(fs::StartOnlineGlue(GuestPtr<fs::OnlineGlue>(glue)));
  const uint32_t empty = kWords + 0xF00;
  vdk::guest::At<vdk::be_u32>(empty) = 0;  // a FrameworkString without characters
  const std::string long_text(4000, 'n');
  const uint32_t long_word = kWords + 0xF04;
  const uint32_t long_chars = kTexts + 0x4000;
  PlantString(long_chars, long_text);
  vdk::guest::At<vdk::be_u32>(long_word) = long_chars;
  struct Case {
    uint32_t first;
    uint32_t second;
  };
  for (const Case c : {Case{long_word, empty}, Case{empty, long_word}, Case{long_word, long_word}}) {
    EXPECT_FALSE(fs::SendGlueRequest(GuestPtr<fs::OnlineGlue>(glue), c.first, c.second));
  }
  EXPECT_EQ(server.logins_, 0);
  fs::StopOnlineGlue(GuestPtr<fs::OnlineGlue>(glue));
  EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
  FreeGlue(glue);
  pt::DestroyDualKeyedTransform(ticket_server::kPair);
}

// The glue stopped while its login still waits for the server's answer (the server answers only
// when told): the stop takes the client and the framework down without waiting for the answer,
// the login call ends, and nothing crashes.
TEST_F(OnlineGameGlueTest, AStopWhileTheLoginStillWaitsTakesEverythingDown) {
  WarmUp("192.0.2.10=title");
  ticket_server::TestServer server;
  server.later_ = true;
  ASSERT_TRUE(ticket_server::InstallTestServer(server));
  vdk::cvar::Library().net_title_servers.Set("192.0.2.10=title");
  const uint32_t glue = NewGlue();
  EXPECT_TRUE(fs::StartOnlineGlue(GuestPtr<fs::OnlineGlue>(glue)));
  EXPECT_TRUE(fs::SendGlueRequest(GuestPtr<fs::OnlineGlue>(glue), Str("player"),
                                  Str(ticket_server::kCredential)));
  const auto started = std::chrono::steady_clock::now();
  fs::StopOnlineGlue(GuestPtr<fs::OnlineGlue>(glue));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(25));
  EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
  EXPECT_EQ(rc::GetCurrentSession(), 0u);
  FreeStrings();
  FreeGlue(glue);
  pt::DestroyDualKeyedTransform(ticket_server::kPair);
}

}  // namespace game_glue_test
