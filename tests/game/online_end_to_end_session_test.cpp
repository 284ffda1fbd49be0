// The session end to end beside the pair: the client instance's Session constructed under a name
// (it takes its references on that instance's framework root and protocol registry) and
// refreshed through its start slot while the pair carries calls; the refresh's list request goes
// to a loopback HTTPS server of the test's own and its answer fills the session's entries, the
// caller ending Succeeded; a thirty-method call made meanwhile is served as usual. A list answered
// 404 ends the caller 0x800A0003 and leaves the entries empty.
#include <chrono>
#include <cstdint>
#include <string>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_end_to_end_fixture.h"
#include "game/online_end_to_end_list_request.h"
#include "game/online_https_peer.h"
#include "online/core_runtime/http/curl_handles.h"
#include "online/remote_calls/client_tasks/client_tasks.h"
#include "online/remote_calls/session/session.h"
#include "online/remote_calls/web_requests/list_request_address.h"
#include "online/remote_calls/web_requests/string_list_documents.h"
#include "online/serialisation/http/http_clients.h"

namespace end_to_end {
namespace {

namespace conn = tavo::online::connections;
namespace core_rt = tavo::online::core_runtime;
namespace rc = tavo::online::remote_calls;
namespace ser = tavo::online::serialisation;

// Literal offsets: the session's entry map +8 (its count +12) and operation +16 (28 bytes).
constexpr uint32_t kSessionMap = 8, kSessionMapCount = 12, kSessionOperation = 16;
constexpr uint32_t kSessionSize = 28;

std::string Reply(const std::string& status_line, const std::string& body) {
  return "HTTP/1.1 " + status_line + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

class OnlineEndToEndSessionTest : public OnlineEndToEndTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
    OnlineEndToEndTest::SetUp();
  }
  void TearDown() override {
    In(kClient, [&] {
      if (session_ != 0)
        vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(rc::kSessionDeleteSlot, session_, 1);
      session_ = 0;
      rc::SetListRequestHost("");
    });
    OnlineEndToEndTest::TearDown();
    curl_global_cleanup();
  }

  // The glue's start: a session named "player" on the client instance, then its slot 1 with
  // `caller`; its refresh task's first step run here so that the request trusts the test's
  // certificate before it is sent. Whether the refresh started.
  bool StartRefresh(uint32_t caller) {
    bool started = false;
    In(kClient, [&] {
      session_ = core_rt::FrameworkNew(kSessionSize, core_rt::kNoSourceFile, 0);
      ASSERT_NE(session_, 0u);
      rc::ConstructSession(session_, Text("player"));
      started = vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(rc::kSessionStartSlot,
                                                                     session_, caller) != 0;
      if (!started) return;
      const uint32_t task = ReadU32(session_ + kSessionOperation);
      ASSERT_NE(task, 0u);
      StartTrustedListRequest(task);
    });
    return started;
  }

  uint32_t session_ = 0;
};

TEST_F(OnlineEndToEndSessionTest, TheSessionIsRefreshedWhileThePairCarriesCalls) {
  HttpsPeer peer(
      {Reply("200 OK", R"([{"name":"alpha","items":["x","y"]},{"name":"beta","items":[]}])")});
  In(kClient, [&] { ASSERT_TRUE(rc::SetListRequestHost(peer.address())); });
  const uint32_t refresh = Caller();
  ASSERT_TRUE(StartRefresh(refresh));
  EXPECT_EQ(State(refresh), kInProgress);
  // A call on the pair meanwhile.
  const uint32_t call = Caller();
  bool started = false;
  In(kClient, [&] { started = rc::StartMethod4Task(facade_, call, Text("req 4")); });
  ASSERT_TRUE(started);
  ASSERT_TRUE(Run([&] { return Ended(refresh) && Ended(call); }));
  EXPECT_EQ(State(refresh), kSucceeded);
  EXPECT_EQ(Code(refresh), 0x00010001u);
  EXPECT_EQ(State(call), kSucceeded);
  // The entries: alpha with two values, beta with none.
  EXPECT_EQ(ReadU32(session_ + kSessionMapCount), 2u);
  uint32_t alpha = 0, beta = 0;
  In(kClient, [&] {
    alpha = rc::StringListMapFind(session_ + kSessionMap, "alpha");
    beta = rc::StringListMapFind(session_ + kSessionMap, "beta");
  });
  ASSERT_NE(alpha, 0u);
  EXPECT_EQ(ReadU32(alpha + 4) - ReadU32(alpha), 8u);  // two string words
  EXPECT_EQ(ReadString(ReadU32(ReadU32(alpha))), "x");
  EXPECT_NE(beta, 0u);
  const std::vector<std::string> asked = peer.requests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("GET /lists?"), std::string::npos);
  EXPECT_NE(asked[0].find("player"), std::string::npos);
}

TEST_F(OnlineEndToEndSessionTest, AListAnswered404EndsTheRefreshWithItsCode) {
  HttpsPeer peer({Reply("404 Not Found", "")});
  In(kClient, [&] { ASSERT_TRUE(rc::SetListRequestHost(peer.address())); });
  const uint32_t refresh = Caller();
  ASSERT_TRUE(StartRefresh(refresh));
  ASSERT_TRUE(Run([&] { return Ended(refresh); }));
  EXPECT_EQ(State(refresh), kFailed);
  EXPECT_EQ(Code(refresh), 0x800A0003u);
  EXPECT_EQ(ReadU32(session_ + kSessionMapCount), 0u);
}

}  // namespace
}  // namespace end_to_end
