// The web request task's reply step against loopback HTTPS servers of the test's own: the
// outcome for each status from a table (200 with a good, an empty and an unreadable body, 404,
// 400 to 499, 500, others), a transport failure, and a call still running before and after its
// deadline; the task ends through its class's finishing slot exactly once. The target is a bare
// string-list map: a whole answer replaces its contents, any other leaves them; a session's entry
// map as the target changes none of the session's other words.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/net/options.h>

#include "game/online_calls_fixture.h"
#include "game/online_http_fixture.h"
#include "game/online_https_peer.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/http/http_requests.h"
#include "online/connections/http/http_transfers.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/http/curl_handles.h"
#include "online/remote_calls/client_tasks/client_tasks.h"
#include "online/remote_calls/web_requests/list_request_address.h"
#include "online/remote_calls/web_requests/string_list_documents.h"
#include "online/remote_calls/web_requests/web_request_tasks.h"
#include "online/serialisation/http/http_clients.h"
#include "online/serialisation/http/serialisation_http_records.h"
#include "online/shared_objects/texts/text_sink.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/timing/framework_clock.h"

namespace {

namespace con = tavo::online::connections;
namespace ser = tavo::online::serialisation;
namespace core = tavo::online::core_runtime;
namespace rc = tavo::online::remote_calls;

// The task's fields, at their offsets.
constexpr uint32_t kTask = 0x82790000;
constexpr uint32_t kTaskTable = 0x82791000;
constexpr uint32_t kRequestCall = kTask + 104;
constexpr uint32_t kReplyBody = kTask + 176;
constexpr uint32_t kReplyRecord = kTask + 180;
constexpr uint32_t kReplyTarget = kTask + 184;
constexpr uint32_t kDeadline = kTask + 192;
constexpr uint32_t kCallState = 12;

constexpr uint32_t kSink = 0x82792000;      // a text sink (276 bytes)
constexpr uint32_t kResponse = 0x82793000;  // an HTTP response
constexpr uint32_t kMap = 0x82793100;       // the target: a string-list map {head, size}
constexpr uint32_t kOwnerReference = 0x82793200;
constexpr uint32_t kUrl = 0x82794000;
constexpr uint32_t kUrlText = 0x82794010;

constexpr uint32_t kInProgress = 1;

class OnlineWebRequestReplyTest : public OnlineCallsTest {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
    vdk::net::NetworkOptions options;
    options.reach = vdk::net::ReachabilityPolicy{};  // loopback alone
    vdk::net::SetNetworkOptions(options);
    finishes_.clear();
    // The task's class: slot 14 records each finish with its result's code.
    PlantU32(kTask, kTaskTable);
    PlantU32(kTaskTable + 4 * rc::kWebRequestFinishSlot, DoubleAddress(0));
    RegisterDouble<void(uint32_t, uint32_t)>(DoubleAddress(0), [this](uint32_t task,
                                                                       uint32_t result) {
      EXPECT_EQ(task, kTask);
      finishes_.push_back(ReadU32(result));
    });
    con::ConstructCallContext(kRequestCall);
    tavo::online::shared_objects::TextSinkInit(kSink);
    for (uint32_t offset = 0; offset < 16; offset += 4) PlantU32(kResponse + offset, 0);
    ASSERT_TRUE(rc::StringListMapInit(kMap));
    PlantU32(kReplyBody, kSink);
    PlantU32(kReplyRecord, kResponse);
    PlantU32(kReplyTarget, kMap);
    PlantU64(kDeadline, tavo::online::strings::CurrentTime() + 60000);
  }
  void TearDown() override {
    if (client_ != 0) vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, client_, 1);
    con::DestroyCallContext(kRequestCall);
    tavo::online::shared_objects::TextSinkDestroy(kSink);
    rc::StringListMapDestroy(kMap);
    con::ClearHttpHeaderLines(kResponse + 4);
    tavo::online::containers::ContainerVectorRelease(kResponse + 4);
    rc::SetListRequestHost("");
    vdk::net::SetNetworkOptions(std::nullopt);
    curl_global_cleanup();
    OnlineCallsTest::TearDown();
  }

  // A GET of `url` through a new polled client into the task's body and response, pumped until
  // its call has ended (bounded).
  void Fetch(const std::string& url) {
    client_ = core::FrameworkNew(sizeof(ser::PolledHttpClientRecord), 0, 0);
    ser::ConstructPolledHttpClient(client_, 0);
    ser::InitialiseHttpClient(client_);
    PlantU32(kOwnerReference, client_);
    PlantString(kUrlText, url);
    PlantU32(kUrl, kUrlText);
    const uint32_t id = con::PrepareHttpGetRequest(client_, kUrl, 0, kSink);
    const uint32_t request = ser::FindHttpRequest(client_, id);
    ASSERT_NE(request, 0u);
    HttpsTestCertificate::TrustOn(core::CurlEasyOf(ReadU32(request + 4)));
    ASSERT_TRUE(con::StartHttpCall(client_, kRequestCall, id, kResponse, kOwnerReference));
    CURLM* multi = core::CurlMultiOf(ReadU32(client_ + 68));
    for (int round = 0; round < 400 && ReadU32(kRequestCall + kCallState) == kInProgress;
         ++round) {
      con::PumpHttpTransfers(client_);
      curl_multi_poll(multi, nullptr, 0, 50, nullptr);
    }
    ASSERT_NE(ReadU32(kRequestCall + kCallState), kInProgress);
  }

  // The task's list request for the two texts to `peer` as the list host, its transfer made to
  // trust the test's certificate before it first runs, pumped until its call has ended
  // (bounded), then the reply step.
  void RunListRequest(const HttpsPeer& peer, const std::string& first, const std::string& second) {
    ASSERT_TRUE(rc::SetListRequestHost(peer.address()));
    PlantString(kUrlText, first);
    PlantU32(kTask + 96, kUrlText);
    PlantString(kUrlText + 0x100, second);
    PlantU32(kTask + 100, kUrlText + 0x100);
    client_ = core::FrameworkNew(sizeof(ser::PolledHttpClientRecord), 0, 0);
    ser::ConstructPolledHttpClient(client_, 0);
    ser::InitialiseHttpClient(client_);
    PlantU32(kOwnerReference, client_);
    ASSERT_TRUE(rc::StartListRequest(kTask, client_, kOwnerReference));
    const uint32_t request = ser::FindHttpRequest(client_, ReadU32(client_ + 88) - 1);
    ASSERT_NE(request, 0u);
    HttpsTestCertificate::TrustOn(core::CurlEasyOf(ReadU32(request + 4)));
    CURLM* multi = core::CurlMultiOf(ReadU32(client_ + 68));
    for (int round = 0; round < 400 && ReadU32(kRequestCall + kCallState) == kInProgress;
         ++round) {
      con::PumpHttpTransfers(client_);
      curl_multi_poll(multi, nullptr, 0, 50, nullptr);
    }
    ASSERT_NE(ReadU32(kRequestCall + kCallState), kInProgress);
    rc::HandleRequestReply(kTask);
  }

  uint32_t client_ = 0;
  std::vector<uint32_t> finishes_;
};

struct StatusCase {
  std::string reply;
  uint32_t outcome;
};

std::string Reply(const std::string& status_line, const std::string& body) {
  return "HTTP/1.1 " + status_line + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

TEST_F(OnlineWebRequestReplyTest, TheOutcomeOfEachStatus) {
  const std::string good = R"([{"name":"alpha","items":["x","y"]}])";
  const std::vector<StatusCase> cases = {
      {Reply("200 OK", good), 0x00010001},
      {Reply("200 OK", "[]"), 0x800A0005},
      {Reply("200 OK", "not a document"), 0x800A0004},
      {Reply("200 OK", R"([{"name":7,"items":[]}])"), 0x800A0004},
      {Reply("404 Not Found", good), 0x800A0003},
      {Reply("400 Bad Request", ""), 0x800A0006},
      {Reply("403 Forbidden", ""), 0x800A0006},
      {Reply("499 Client Closed", ""), 0x800A0006},
      {Reply("500 Internal Server Error", good), 0x800A0008},
      {Reply("501 Not Implemented", ""), 0x800A0003},
      {Reply("204 No Content", ""), 0x800A0003},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.reply.substr(0, c.reply.find('\r')));
    TearDown();
    SetUp();
    HttpsPeer peer({c.reply});
    Fetch("https://" + peer.address() + "/list");
    rc::HandleRequestReply(kTask);
    EXPECT_EQ(finishes_, std::vector<uint32_t>{c.outcome});
    if (c.outcome == 0x00010001) {
      EXPECT_EQ(ReadU32(kMap + 4), 1u);
      const uint32_t items = rc::StringListMapFind(kMap, "alpha");
      ASSERT_NE(items, 0u);
      EXPECT_EQ(ReadU32(items + 4) - ReadU32(items), 8u);  // two strings
      EXPECT_EQ(ReadString(ReadU32(ReadU32(items) + 4)), "y");
    } else {
      EXPECT_EQ(ReadU32(kMap + 4), 0u);
    }
  }
}

TEST_F(OnlineWebRequestReplyTest, ASessionsEntryMapAsTheTarget) {
  // A session's words: class +0, ready +4, modified +5, entry map {head, size} +8, operation +16,
  // name +20, built-in name +24; the map holds one entry "old" before the reply.
  constexpr uint32_t kSession = 0x82795000;
  constexpr uint32_t kOldText = 0x82795100;
  const std::vector<std::pair<uint32_t, uint32_t>> words = {
      {0, 0x82796000}, {4, 0x01000000}, {16, 0x82797000}, {20, 0x82798000}, {24, 0x82799000}};
  struct SessionCase {
    const char* what;
    std::string body;
    uint32_t outcome;
    std::vector<std::string> names;  // the names the map holds afterwards
  };
  const std::vector<SessionCase> cases = {
      {"an answer that stops part-way leaves the map as it was",
       R"([{"name":"new","items":["2"]},{"name":"bad","items":[3]}])", 0x800A0004, {"old"}},
      {"the empty array holds no data and leaves the map as it was", "[]", 0x800A0005, {"old"}},
      {"a whole answer replaces the entries",
       R"([{"name":"new","items":["2","3"]},{"name":"two","items":[]}])", 0x00010001,
       {"new", "two"}},
  };
  for (const SessionCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    for (const auto& [offset, value] : words) PlantU32(kSession + offset, value);
    ASSERT_TRUE(rc::StringListMapInit(kSession + 8));
    PlantString(kOldText, R"([{"name":"old","items":["1"]}])");
    ASSERT_EQ(rc::ParseStringListMap(kOldText, kSession + 8), 0);
    const uint32_t old_head = ReadU32(kSession + 8);
    PlantU32(kReplyTarget, kSession + 8);
    HttpsPeer peer({Reply("200 OK", c.body)});
    Fetch("https://" + peer.address() + "/list");
    rc::HandleRequestReply(kTask);
    EXPECT_EQ(finishes_, std::vector<uint32_t>{c.outcome});
    for (const auto& [offset, value] : words)
      EXPECT_EQ(ReadU32(kSession + offset), value) << offset;
    EXPECT_EQ(ReadU32(kSession + 12), c.names.size());
    for (const std::string& name : c.names)
      EXPECT_NE(rc::StringListMapFind(kSession + 8, name.c_str()), 0u) << name;
    if (c.outcome == 0x00010001) {
      EXPECT_EQ(rc::StringListMapFind(kSession + 8, "old"), 0u);
      const uint32_t items = rc::StringListMapFind(kSession + 8, "new");
      ASSERT_NE(items, 0u);
      EXPECT_EQ(ReadU32(items + 4) - ReadU32(items), 8u);  // two strings
      EXPECT_EQ(ReadString(ReadU32(ReadU32(items))), "2");
    } else {
      EXPECT_EQ(ReadU32(kSession + 8), old_head);
      EXPECT_EQ(rc::StringListMapFind(kSession + 8, "new"), 0u);
    }
    rc::StringListMapDestroy(kSession + 8);
  }
}

TEST_F(OnlineWebRequestReplyTest, ATransportFailureEndsWithTheFailedOutcome) {
  uint16_t port = 0;
  {
    LoopbackListener closed;  // its port refuses connections once it is gone
    port = closed.port();
  }
  Fetch("https://127.0.0.1:" + std::to_string(port) + "/list");
  rc::HandleRequestReply(kTask);
  EXPECT_EQ(finishes_, std::vector<uint32_t>{0x800A0003});
}

TEST_F(OnlineWebRequestReplyTest, ARunningCallIsPolledUntilItsDeadlinePasses) {
  ASSERT_TRUE(con::BeginCall(kRequestCall));
  PlantU64(kDeadline, ~uint64_t{0});
  rc::HandleRequestReply(kTask);
  EXPECT_TRUE(finishes_.empty());
  EXPECT_EQ(ReadU32(kTask + 28), 1u);    // waiting for a delay
  EXPECT_EQ(ReadU32(kTask + 32), 100u);  // of 100 ms
  // A deadline earlier than now ends the task.
  PlantU64(kDeadline, tavo::online::strings::CurrentTime() - 1);
  rc::HandleRequestReply(kTask);
  EXPECT_EQ(finishes_, std::vector<uint32_t>{0x8001000B});
}

TEST_F(OnlineWebRequestReplyTest, ARunningCallExactlyAtItsDeadlineIsPolledOnceMore) {
  // A time source that stands still: its GetTime (slot 1) always reads 5,000 ms.
  constexpr uint32_t kSource = 0x82795800, kSourceTable = 0x82795900;
  PlantU32(kSource, kSourceTable);
  PlantU32(kSourceTable + 4, DoubleAddress(1));
  RegisterDouble<void(uint32_t, uint32_t)>(DoubleAddress(1), [this](uint32_t result, uint32_t) {
    PlantU64(result, 5000);
  });
  tavo::online::strings::SetTimeSource(kSource);
  const uint64_t now = tavo::online::strings::CurrentTime();
  ASSERT_EQ(tavo::online::strings::CurrentTime(), now);
  ASSERT_TRUE(con::BeginCall(kRequestCall));
  PlantU64(kDeadline, now);
  rc::HandleRequestReply(kTask);
  EXPECT_TRUE(finishes_.empty());
  EXPECT_EQ(ReadU32(kTask + 28), 1u);    // waiting for a delay
  EXPECT_EQ(ReadU32(kTask + 32), 100u);  // of 100 ms
  PlantU64(kDeadline, now - 1);
  rc::HandleRequestReply(kTask);
  EXPECT_EQ(finishes_, std::vector<uint32_t>{0x8001000B});
  tavo::online::strings::SetTimeSource(0);
}

// A call that ended Succeeded but holds a failure result fails the task whatever the status.
TEST_F(OnlineWebRequestReplyTest, ASucceededCallHoldingAFailureResultFails) {
  PlantU32(kRequestCall + kCallState, 2);
  PlantU32(kRequestCall + 36, 0x800A0001);  // the call's result code
  PlantU32(kResponse, 200);
  rc::HandleRequestReply(kTask);
  EXPECT_EQ(finishes_, std::vector<uint32_t>{0x800A0003});
  EXPECT_EQ(ReadU32(kMap + 4), 0u);
}

TEST_F(OnlineWebRequestReplyTest, ACallThatIsNeitherRunningNorSucceededFails) {
  // A call never begun (Idle) and a task without a reply record.
  rc::HandleRequestReply(kTask);
  EXPECT_EQ(finishes_, std::vector<uint32_t>{0x800A0003});
}

TEST_F(OnlineWebRequestReplyTest, TheListRequestAsksTheListHostAndItsAnswerIsRead) {
  HttpsPeer peer({Reply("200 OK", R"([{"name":"alpha","items":["x","y"]}])")});
  RunListRequest(peer, "Title 1", "a/b?c");
  EXPECT_EQ(finishes_, std::vector<uint32_t>{0x00010001});
  const std::string sent = peer.request();
  EXPECT_EQ(sent.rfind("GET /lists?title=Title%201&name=a%2Fb%3Fc&format=json HTTP/1.1\r\n", 0),
            0u)
      << sent;
  EXPECT_NE(sent.find("\r\nAccept: application/json\r\n"), std::string::npos);
  EXPECT_EQ(ReadU32(kMap + 4), 1u);
  EXPECT_NE(rc::StringListMapFind(kMap, "alpha"), 0u);
}

TEST_F(OnlineWebRequestReplyTest, TheListRequestDoesNotFollowARedirect) {
  HttpsPeer other({Reply("200 OK", R"([{"name":"alpha","items":[]}])")});
  HttpsPeer peer({"HTTP/1.1 302 Found\r\nLocation: https://" + other.address() +
                  "/lists\r\nContent-Length: 0\r\n\r\n"});
  RunListRequest(peer, "t", "n");
  EXPECT_EQ(finishes_, std::vector<uint32_t>{0x800A0003});
  EXPECT_FALSE(other.accepted());
  EXPECT_EQ(ReadU32(kMap + 4), 0u);
}

// A redirect on the list host itself (which the network layer would let through) is not
// followed either: one request, the redirect's status as the outcome.
TEST_F(OnlineWebRequestReplyTest, TheListRequestDoesNotFollowARedirectOnItsOwnHost) {
  HttpsPeer peer({"HTTP/1.1 302 Found\r\nLocation: /lists-again\r\nContent-Length: 0\r\n\r\n",
                  Reply("200 OK", R"([{"name":"alpha","items":[]}])")});
  RunListRequest(peer, "t", "n");
  EXPECT_EQ(finishes_, std::vector<uint32_t>{0x800A0003});
  EXPECT_EQ(peer.request().rfind("GET /lists?", 0), 0u);
  EXPECT_EQ(peer.requests().size(), 1u);
  EXPECT_EQ(ReadU32(kMap + 4), 0u);
}

TEST_F(OnlineWebRequestReplyTest, NoListHostNoRequest) {
  client_ = core::FrameworkNew(sizeof(ser::PolledHttpClientRecord), 0, 0);
  ser::ConstructPolledHttpClient(client_, 0);
  ser::InitialiseHttpClient(client_);
  EXPECT_FALSE(rc::StartListRequest(kTask, client_, kOwnerReference));
  EXPECT_EQ(ReadU32(kRequestCall + kCallState), 0u);
}

TEST(OnlineWebReplyOutcomeTest, StatusesAroundTheRanges) {
  EXPECT_EQ(rc::WebReplyOutcome(200, true, true), 0u);
  EXPECT_EQ(rc::WebReplyOutcome(200, true, false), 0x800A0005u);
  EXPECT_EQ(rc::WebReplyOutcome(200, false, true), 0x800A0004u);
  EXPECT_EQ(rc::WebReplyOutcome(399, true, true), 0x800A0003u);
  EXPECT_EQ(rc::WebReplyOutcome(400, true, true), 0x800A0006u);
  EXPECT_EQ(rc::WebReplyOutcome(404, true, true), 0x800A0003u);
  EXPECT_EQ(rc::WebReplyOutcome(499, true, true), 0x800A0006u);
  EXPECT_EQ(rc::WebReplyOutcome(500, true, true), 0x800A0008u);
  EXPECT_EQ(rc::WebReplyOutcome(501, true, true), 0x800A0003u);
  EXPECT_EQ(rc::WebReplyOutcome(0, true, true), 0x800A0003u);
}


TEST_F(OnlineWebRequestReplyTest, ATaskDeletedBeforeItsReplyStepGivesBackItsClientSinkAndResponse) {
  // A list host whose connections wait unanswered: the request stays in flight. The maker's task
  // (owner word +92, body sink +176, response +180, its call +104) deleted through slot 0 while
  // it waits, as its owner's end does, gives back the three blocks its first step made.
  LoopbackListener silent;
  ASSERT_TRUE(rc::SetListRequestHost("127.0.0.1:" + std::to_string(silent.port())));
  PlantString(kUrlText, "title");
  tavo::online::strings::StringFromCString(kUrl, kUrlText);
  PlantString(kUrlText + 0x100, "player");
  tavo::online::strings::StringFromCString(kUrl + 4, kUrlText + 0x100);
  // Every block given back from now on, by its address (the hooks stay with blocks made while
  // they are set, so the list outlives the case's frame).
  const auto given_back = std::make_shared<std::vector<uint32_t>>();
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      DoubleAddress(2), [](uint32_t total, uint32_t, uint32_t, uint32_t, uint32_t) {
        return vdk::crt::Malloc(total);
      });
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      DoubleAddress(3), [given_back](uint32_t block, uint32_t pointer, uint32_t) {
        given_back->push_back(pointer);
        vdk::crt::Free(block);
      });
  core::SetFrameworkAllocHook(DoubleAddress(2));
  core::SetFrameworkReleaseHook(DoubleAddress(3));
  const uint32_t task = rc::CreateRequestTask(0x24, 0, kUrl, kUrl + 4, 0);
  ASSERT_NE(task, 0u);
  rc::StartWebRequestStep(task);
  const uint32_t client = ReadU32(task + 92), sink = ReadU32(task + 176),
                 response = ReadU32(task + 180);
  EXPECT_NE(client, 0u);
  EXPECT_NE(sink, 0u);
  EXPECT_NE(response, 0u);
  EXPECT_EQ(ReadU32(task + 104 + kCallState), kInProgress);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, task, 1);
  core::SetFrameworkAllocHook(0);
  core::SetFrameworkReleaseHook(0);
  for (const uint32_t block : {client, sink, response, task}) {
    EXPECT_NE(std::find(given_back->begin(), given_back->end(), block), given_back->end())
        << std::hex << block;
  }
  // Each given back once, and nothing written into a block after it went.
  for (const uint32_t block : {client, sink, response, task})
    EXPECT_EQ(std::count(given_back->begin(), given_back->end(), block), 1) << std::hex << block;
  EXPECT_TRUE(vdk::heap::ProcessHeap()->Check().empty());
  tavo::online::strings::StringDestroy(kUrl);
  tavo::online::strings::StringDestroy(kUrl + 4);
}

}  // namespace
