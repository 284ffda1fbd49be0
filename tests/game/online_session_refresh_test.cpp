// The session's refresh through the request layer's task: the session made by the glue's steps
// installs the web request task as its refresh task; the refresh runs through the scheduler, the
// list request goes to a loopback HTTPS server of the test's own, and the caller ends by its call
// id with the outcome of the reply (a good list: Succeeded, the session's entries filled; 404:
// 0x800A0003), or Failed 0x8001000D when no list host is set. The session's other words are left as they were.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/net/options.h>

#include "game/online_http_fixture.h"
#include "game/online_https_peer.h"
#include "game/online_root_fixture.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/http/curl_handles.h"
#include "online/remote_calls/client_tasks/client_tasks.h"
#include "online/connection_manager/framework/framework_root.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/remote_calls/request_completion.h"
#include "online/remote_calls/session/session.h"
#include "online/remote_calls/singleton_access.h"
#include "online/remote_calls/web_requests/list_request_address.h"
#include "online/remote_calls/web_requests/string_list_documents.h"
#include "online/serialisation/http/http_clients.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/text/framework_string.h"

namespace session_refresh_test {

namespace conn = tavo::online::connections;
namespace core_rt = tavo::online::core_runtime;
namespace rc = tavo::online::remote_calls;
namespace ser = tavo::online::serialisation;

// Literal offsets: the session's class +0, ready +4, entry map +8, operation +16, name +20,
// built-in name +24 (28 bytes); a call context's state +12, result code +36; the web request
// task's owner word (its HTTP client) +92; the client's next request id +88.
constexpr uint32_t kSessionReady = 4, kSessionMap = 8, kSessionMapCount = 12, kSessionOperation = 16, kSessionName = 20, kSessionSize = 28;
constexpr uint32_t kCallState = 12, kCallResult = 36;
constexpr uint32_t kTaskClient = 92, kClientNextId = 88;
constexpr uint32_t kInProgress = 1, kFailed = 3;
constexpr uint32_t kRootCore = 28;
constexpr uint32_t kNameChars = 0x82730000;

std::string Reply(const std::string& status_line, const std::string& body) {
  return "HTTP/1.1 " + status_line + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

class OnlineSessionRefreshTest : public OnlineRootTest {
 protected:
  void SetUp() override {
    OnlineRootTest::SetUp();
    Configure(false, true);
    ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
    vdk::net::NetworkOptions options;
    options.reach = vdk::net::ReachabilityPolicy{};  // loopback alone
    vdk::net::SetNetworkOptions(options);
    conn::ConstructCallContext(kCall);
  }
  void TearDown() override {
    if (session_ != 0)
      vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(rc::kSessionDeleteSlot, session_, 1);
    conn::DestroyCallContext(kCall);
    rc::SetListRequestHost("");
    vdk::net::SetNetworkOptions(std::nullopt);
    curl_global_cleanup();
    OnlineRootTest::TearDown();
  }

  // The glue's start: a session in a block of its own named "player", then slot 1.
  bool StartRefresh() {
    session_ = core_rt::FrameworkNew(kSessionSize, core_rt::kNoSourceFile, 0);
    EXPECT_NE(session_, 0u);
    const uint32_t name = kNameChars + 0x100;
    PlantString(kNameChars, "player");
    tavo::online::strings::StringFromCString(name, kNameChars);
    rc::ConstructSession(session_, name);
    tavo::online::strings::StringDestroy(name);
    core_ = ReadU32(rc::GetFrameworkRoot() + kRootCore);
    return vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(rc::kSessionStartSlot, session_,
                                                                kCall) != 0;
  }
  // Scheduler passes with the driven clock moved on, until `done` holds (at most 20 s).
  template <typename Done>
  bool RunUntil(Done done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    uint64_t now = 1000;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      conn::RunScheduler(core_, 0, 0);
      now += 20;
      SetTime(now);
      if (const uint32_t client = client_; client != 0) {
        curl_multi_poll(core_rt::CurlMultiOf(ReadU32(client + 68)), nullptr, 0, 20, nullptr);
      }
    }
    return true;
  }

  uint32_t session_ = 0;
  uint32_t core_ = 0;
  uint32_t client_ = 0;
};

TEST_F(OnlineSessionRefreshTest, TheRefreshRunsTheListRequestAndEndsTheCallerWithItsOutcome) {
  HttpsPeer peer({Reply("404 Not Found", "")});
  ASSERT_TRUE(rc::SetListRequestHost(peer.address()));
  ASSERT_TRUE(StartRefresh());
  EXPECT_EQ(ReadU32(kCall + kCallState), kInProgress);
  const uint32_t task = ReadU32(session_ + kSessionOperation);
  ASSERT_NE(task, 0u);
  // Its first step run here, so the request trusts the test's certificate before it is sent.
  rc::StartWebRequestStep(task);
  client_ = ReadU32(task + kTaskClient);
  ASSERT_NE(client_, 0u);
  const uint32_t request = ser::FindHttpRequest(client_, ReadU32(client_ + kClientNextId) - 1);
  ASSERT_NE(request, 0u);
  HttpsTestCertificate::TrustOn(core_rt::CurlEasyOf(ReadU32(request + 4)));
  ASSERT_TRUE(RunUntil([&] { return ReadU32(kCall + kCallState) != kInProgress; }));
  client_ = 0;
  EXPECT_EQ(ReadU32(kCall + kCallState), kFailed);
  EXPECT_EQ(ReadU32(kCall + kCallResult), 0x800A0003u);
  const std::vector<std::string> asked = peer.requests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("GET /lists?"), std::string::npos);
  EXPECT_NE(asked[0].find("player"), std::string::npos);
  EXPECT_NE(asked[0].find(rc::kSessionBuiltInNameText), std::string::npos);
  // The session is as it was (the task, finished, has been given back).
  EXPECT_EQ(ReadU8(session_ + kSessionReady), 1u);
  EXPECT_EQ(ReadString(ReadU32(session_ + kSessionName)), "player");
  EXPECT_TRUE(RunUntil([&] { return tavo::online::shared_objects::CountQueuedJobs(core_) == 0; }));
}

TEST_F(OnlineSessionRefreshTest, AGoodListFillsTheSessionsEntriesAndTheCallerSucceeds) {
  HttpsPeer peer(
      {Reply("200 OK", R"([{"name":"alpha","items":["x","y"]},{"name":"beta","items":[]}])")});
  ASSERT_TRUE(rc::SetListRequestHost(peer.address()));
  ASSERT_TRUE(StartRefresh());
  const uint32_t task = ReadU32(session_ + kSessionOperation);
  ASSERT_NE(task, 0u);
  rc::StartWebRequestStep(task);
  client_ = ReadU32(task + kTaskClient);
  ASSERT_NE(client_, 0u);
  const uint32_t request = ser::FindHttpRequest(client_, ReadU32(client_ + kClientNextId) - 1);
  ASSERT_NE(request, 0u);
  HttpsTestCertificate::TrustOn(core_rt::CurlEasyOf(ReadU32(request + 4)));
  ASSERT_TRUE(RunUntil([&] { return ReadU32(kCall + kCallState) != kInProgress; }));
  client_ = 0;
  EXPECT_EQ(ReadU32(kCall + kCallState), 2u);
  EXPECT_EQ(ReadU32(kCall + kCallResult), 0x00010001u);
  // The entries: alpha with two values, beta with none; the session's other words unchanged.
  EXPECT_EQ(ReadU32(session_ + kSessionMapCount), 2u);
  const uint32_t alpha = rc::StringListMapFind(session_ + kSessionMap, "alpha");
  ASSERT_NE(alpha, 0u);
  EXPECT_EQ(ReadU32(alpha + 4) - ReadU32(alpha), 8u);
  EXPECT_EQ(ReadString(ReadU32(ReadU32(alpha))), "x");
  EXPECT_NE(rc::StringListMapFind(session_ + kSessionMap, "beta"), 0u);
  EXPECT_EQ(ReadU8(session_ + kSessionReady), 1u);
  EXPECT_EQ(ReadString(ReadU32(session_ + kSessionName)), "player");
  EXPECT_TRUE(RunUntil([&] { return tavo::online::shared_objects::CountQueuedJobs(core_) == 0; }));
}

TEST_F(OnlineSessionRefreshTest, WithoutAListHostTheRefreshEndsTheCallerNotStarted) {
  ASSERT_TRUE(StartRefresh());
  ASSERT_TRUE(RunUntil([&] { return ReadU32(kCall + kCallState) != kInProgress; }));
  EXPECT_EQ(ReadU32(kCall + kCallState), kFailed);
  EXPECT_EQ(ReadU32(kCall + kCallResult), 0x8001000Du);
  EXPECT_TRUE(RunUntil([&] { return tavo::online::shared_objects::CountQueuedJobs(core_) == 0; }));
}


// The session deleted while its list request is out (the task waits for the request's call):
// that call is cancelled with it, so the task and its HTTP client go and nothing of the request
// stays registered with the root.
TEST_F(OnlineSessionRefreshTest, DeletedWhileTheListRequestIsOutItLeavesNoCallRegistered) {
  // The web request task's own call +104; a call context's id +48.
  constexpr uint32_t kTaskRequestCall = 104, kCallId = 48;
  HttpsPeer peer({Reply("200 OK", "[]")});
  ASSERT_TRUE(rc::SetListRequestHost(peer.address()));
  ASSERT_TRUE(StartRefresh());
  const uint32_t task = ReadU32(session_ + kSessionOperation);
  ASSERT_NE(task, 0u);
  rc::StartWebRequestStep(task);
  EXPECT_EQ(ReadU32(task + kTaskRequestCall + kCallState), kInProgress);
  const uint32_t id = ReadU32(task + kTaskRequestCall + kCallId);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(rc::FindPendingCallContext(id), task + kTaskRequestCall);
  // As the glue does: its caller cancelled first; the case keeps the root past the session's
  // reference so that the root's table can be asked afterwards.
  ASSERT_NE(tavo::online::connection_manager::AcquireFrameworkRoot(), 0u);
  conn::RequestCallState(kCall, 4);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(rc::kSessionDeleteSlot, session_, 1);
  session_ = 0;
  EXPECT_EQ(rc::FindPendingCallContext(id), 0u);
  ser::ReleaseFrameworkRoot();
}

}  // namespace session_refresh_test
