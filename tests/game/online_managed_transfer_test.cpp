// The connection manager's managed transfer against a loopback HTTPS peer of the test's own: the
// request buffer posted with the header lines, the reply's body appended to the reply buffer, the
// call ended by the transfer, the client in the slot and the transfer's parts let go; a time
// limit already passed still limits the transfer; and the starts that are refused begin nothing.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <vdkruntime/net/options.h>

#include "game/online_calls_fixture.h"
#include "game/online_http_fixture.h"
#include "game/online_https_peer.h"
#include "game/online_pooled_buffer.h"
#include "online/connection_manager/calls/managed_transfers.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/http/http_transfers.h"
#include "online/core_runtime/http/curl_handles.h"
#include "online/foundation/http/transfer_options.h"
#include "online/serialisation/http/http_clients.h"
#include "online/serialisation/http/serialisation_http_records.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace con = tavo::online::connections;
namespace core = tavo::online::core_runtime;
namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;

constexpr uint32_t kCallState = 12;
constexpr uint32_t kCallResultCode = 36;
constexpr uint32_t kRequestEasy = 4;
constexpr uint32_t kClientNextId = 88;
constexpr uint32_t kPolledPumpJob = 92;
constexpr uint32_t kInProgress = 1;
constexpr uint32_t kSucceeded = 2;
constexpr uint32_t kFailed = 3;

constexpr uint32_t kManager = 0x82790000;  // any non-zero word: the manager is not read
constexpr uint32_t kUrl = 0x82790100;      // a FrameworkString word
constexpr uint32_t kUrlText = 0x82790110;
constexpr uint32_t kList = 0x82791000;  // {lines, count}
constexpr uint32_t kLineWords = 0x82791010;
constexpr uint32_t kLineTexts = 0x82791100;
constexpr uint32_t kRequest = 0x82792000;  // the request buffer (planted)
constexpr uint32_t kRequestData = 0x82792100;
constexpr uint32_t kReply = 0x82793000;  // the reply buffer (of the pools)
constexpr uint32_t kSlot = 0x82794000;
constexpr uint32_t kSentinel = 0x5107AB1E;

class OnlineManagedTransferTest : public OnlineCallsTest {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
    vdk::net::NetworkOptions options;
    options.reach = vdk::net::ReachabilityPolicy{};  // loopback alone
    vdk::net::SetNetworkOptions(options);
    const std::string body = "name=value&n=2";
    PlantPooledBuffer(kRequest, kRequestData, static_cast<uint32_t>(body.size()), 64,
                      std::vector<uint8_t>(body.begin(), body.end()));
    so::PooledBufferCreate(kReply, 4);
    PlantU32(kSlot, kSentinel);
    SetLines({});
  }
  void TearDown() override {
    vdk::net::SetNetworkOptions(std::nullopt);
    curl_global_cleanup();
    OnlineCallsTest::TearDown();
  }

  void SetUrl(const std::string& url) {
    PlantString(kUrlText, url);
    PlantU32(kUrl, kUrlText);
  }
  void SetLines(const std::vector<std::string>& lines) {
    uint32_t text = kLineTexts;
    for (size_t i = 0; i < lines.size(); ++i) {
      PlantString(text, lines[i]);
      PlantU32(kLineWords + 4 * static_cast<uint32_t>(i), text);
      text += static_cast<uint32_t>(lines[i].size()) + 1;
    }
    PlantU32(kList, kLineWords);
    PlantU32(kList + 4, static_cast<uint32_t>(lines.size()));
  }
  uint32_t Start(uint32_t call, uint32_t time_limit_ms, uint32_t manager = kManager) {
    return cm::StartManagedTransfer(manager, call, kRequest, kReply, kList, kUrl, time_limit_ms,
                                    kSlot);
  }
  // The started transfer's request made to trust the test certificate (before any perform), then
  // the client's perform job run until the call has ended (bounded).
  void TrustAndRun(uint32_t call) {
    const uint32_t client = ReadU32(kSlot);
    ASSERT_NE(client, 0u);
    id_ = ReadU32(client + kClientNextId) - 1;
    const uint32_t request = ser::FindHttpRequest(client, id_);
    ASSERT_NE(request, 0u);
    HttpsTestCertificate::TrustOn(core::CurlEasyOf(ReadU32(request + kRequestEasy)));
    const uint32_t job = ReadU32(client + kPolledPumpJob);
    ASSERT_NE(job, 0u);
    for (int round = 0; round < 400 && ReadU32(call + kCallState) == kInProgress; ++round) {
      con::PumpOwnedHttpTransfers(job);
      curl_multi_poll(core::CurlMultiOf(ReadU32(client + 68)), nullptr, 0, 50, nullptr);
    }
  }
  std::string Reply() const {
    const std::vector<uint8_t> bytes =
        ReadBytes(ReadU32(kReply + kPooledBufferData), ReadU32(kReply + kPooledBufferSize));
    return std::string(bytes.begin(), bytes.end());
  }

  uint32_t id_ = 0;
};

TEST_F(OnlineManagedTransferTest, TheRequestIsPostedAndTheReplyBodyAppendedToTheReplyBuffer) {
  HttpsPeer peer({"HTTP/1.1 200 OK\r\nX-Server: one\r\nContent-Length: 11\r\n\r\nreply bytes"});
  SetUrl("https://" + peer.address() + "/title/connect");
  SetLines({"X-Title: 0x4D5307E6", "Content-Type: application/octet-stream"});
  const uint32_t call = NewContext();
  ASSERT_EQ(Start(call, 10'000), 1u);
  const uint32_t client = ReadU32(kSlot);
  EXPECT_NE(client, kSentinel);
  EXPECT_EQ(ReadU32(call + kCallState), kInProgress);  // begun by the start
  EXPECT_EQ(ReferenceCount(kRequest), 2u);            // the transfer holds the request buffer
  TrustAndRun(call);
  EXPECT_EQ(ReadU32(call + kCallState), kSucceeded);
  EXPECT_EQ(ReadU32(call + kCallResultCode), 0x00010001u);
  EXPECT_EQ(Reply(), "reply bytes");
  const std::string sent = peer.request();
  EXPECT_EQ(sent.rfind("POST /title/connect HTTP/1.1\r\n", 0), 0u) << sent;
  EXPECT_LT(sent.find("X-Title: 0x4D5307E6\r\n"),
            sent.find("Content-Type: application/octet-stream\r\n"));
  EXPECT_NE(sent.find("Content-Length: 14\r\n"), std::string::npos) << sent;
  EXPECT_EQ(sent.substr(sent.size() - 14), "name=value&n=2");
  // The client forgot the request; the transfer gave its buffer references back.
  EXPECT_EQ(ser::FindHttpRequest(client, id_), 0u);
  EXPECT_EQ(ReferenceCount(kRequest), 1u);
  EXPECT_EQ(ReferenceCount(kReply), 1u);
  EXPECT_EQ(ReadU32(kSlot), client);  // the transfer object stays for its holder
}

TEST_F(OnlineManagedTransferTest, ATimeLimitAlreadyPassedStillEndsTheTransfer) {
  // Process-wide limits of a minute: only the transfer's own limit can end it within the bound.
  tavo::online::foundation::SetHttpTransferTimeouts({60'000, 60'000, 60'000});
  LoopbackListener listener;  // takes the connection and never answers
  SetUrl("https://127.0.0.1:" + std::to_string(listener.port()) + "/slow");
  const uint32_t call = NewContext();
  ASSERT_EQ(Start(call, 0), 1u);
  const auto start = std::chrono::steady_clock::now();
  TrustAndRun(call);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(ReadU32(call + kCallState), kFailed);
  EXPECT_EQ(ReadU32(call + kCallResultCode), 0x8005000Bu);
  EXPECT_EQ(ReferenceCount(kRequest), 1u);
  tavo::online::foundation::SetHttpTransferTimeouts({});
}

TEST_F(OnlineManagedTransferTest, RefusedStartsBeginNothingAndLeaveTheSlot) {
  struct Case {
    const char* what;
    std::string url;
    uint32_t manager;
    bool busy_call;
  };
  const std::vector<Case> cases = {
      {"no manager", "https://127.0.0.1:1/x", 0, false},
      {"a local file", "file:///etc/passwd", kManager, false},
      {"another scheme", "ftp://127.0.0.1/x", kManager, false},
      {"a scheme only in part", "http:/127.0.0.1/x", kManager, false},
      {"an address past the longest", "https://" + std::string(2100, 'a'), kManager, false},
      {"a call in progress", "https://127.0.0.1:1/x", kManager, true},
  };
  for (const Case& c : cases) {
    SetUrl(c.url);
    const uint32_t call = NewContext();
    if (c.busy_call) con::BeginCall(call);
    const uint32_t state = ReadU32(call + kCallState);
    EXPECT_EQ(Start(call, 1000, c.manager), 0u) << c.what;
    EXPECT_EQ(ReadU32(kSlot), kSentinel) << c.what;
    EXPECT_EQ(ReadU32(call + kCallState), state) << c.what;
    EXPECT_EQ(ReferenceCount(kRequest), 1u) << c.what;
  }
  // An address word that does not hold a text in guest memory.
  PlantU32(kUrl, 0x0A000001);
  EXPECT_EQ(Start(NewContext(), 1000), 0u);
  EXPECT_EQ(ReadU32(kSlot), kSentinel);
}

}  // namespace
