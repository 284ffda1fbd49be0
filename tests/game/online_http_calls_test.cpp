// HTTP calls through the framework's clients against loopback servers of the test's own: GET,
// POST and upload over TLS, a 404 ending Succeeded with its status, transport failures (a plain
// HTTP URL, a refused connection) ending Failed with 0x8005000B, response header lines collected
// line by line, bodies and headers past their bounds refused, the perform job and the perform
// thread, and the header-line callback's own cases.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <vdk/guest/method.h>
#include <vdkruntime/heap/allocation.h>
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
#include "online/core_runtime/locks/lock_order.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/switches.h"
#include "online/serialisation/http/http_clients.h"
#include "online/serialisation/http/serialisation_http_records.h"
#include "online/shared_objects/jobs/job_scheduler.h"

namespace {

namespace con = tavo::online::connections;
namespace ser = tavo::online::serialisation;
namespace core = tavo::online::core_runtime;

// Offsets of the records the tests read.
constexpr uint32_t kCallState = 12;
constexpr uint32_t kCallResultCode = 36;
constexpr uint32_t kCallResultLine = 44;
constexpr uint32_t kRequestEasy = 4;
constexpr uint32_t kRequestHeaderList = 12;
constexpr uint32_t kRequestLines = 20;  // {first, last, end} of FrameworkString words
constexpr uint32_t kRequestFlag = 40;
constexpr uint32_t kClientRecords = 8;  // {first, last, end} of request record pointers
constexpr uint32_t kClientNextId = 88;
constexpr uint32_t kPolledPumpJob = 92;
constexpr uint32_t kThreadedWorker = 112;
constexpr uint32_t kThreadedIdle = 125;
constexpr uint32_t kResponseStatus = 0;
constexpr uint32_t kResponseLines = 4;

// Guest data of the tests.
constexpr uint32_t kUrl = 0x82780000;  // a FrameworkString word
constexpr uint32_t kUrlText = 0x82780010;
constexpr uint32_t kHeaders = 0x82781000;  // a vector of FrameworkStrings
constexpr uint32_t kHeaderWords = 0x82781010;
constexpr uint32_t kHeaderTexts = 0x82781100;
constexpr uint32_t kSink = 0x82782000;      // {table}
constexpr uint32_t kBody = 0x82782010;      // {table}
constexpr uint32_t kTables = 0x82782100;    // the sink's and the body's tables
constexpr uint32_t kResponse = 0x82783000;  // HttpResponse
constexpr uint32_t kOwnerReference = 0x82783800;
constexpr uint32_t kLine = 0x82784000;   // header-line bytes
constexpr uint32_t kLines = 0x82785000;  // a header-line vector

// Doubles at the tail of the HTTP run.
constexpr uint32_t Double(uint32_t n) {
  return con::kHttpMethods.Address(48 + n);
}

constexpr uint32_t kSucceeded = 2;
constexpr uint32_t kFailed = 3;
constexpr uint32_t kInProgress = 1;

class OnlineHttpCallsTest : public OnlineCallsTest {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
    vdk::net::NetworkOptions options;
    options.reach = vdk::net::ReachabilityPolicy{};  // loopback alone
    vdk::net::SetNetworkOptions(options);
    // The response sink: slot 1 keeps the bytes.
    PlantU32(kSink, kTables);
    PlantU32(kTables + 4, Double(0));
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        Double(0), [this](uint32_t, uint32_t bytes, uint32_t count) {
          const std::vector<uint8_t> got = ReadBytes(bytes, count);
          body_.append(got.begin(), got.end());
          return 1u;
        });
    // The request body (POST: slot 1 length, slot 2 read; upload: slot 2 length, slot 1 read).
    PlantU32(kBody, kTables + 0x40);
    const auto length = [this](uint32_t) { return static_cast<uint32_t>(upload_.size()); };
    const auto read = [this](uint32_t, uint32_t buffer, uint32_t bytes) {
      const uint32_t n = std::min<uint32_t>(bytes, static_cast<uint32_t>(upload_.size() - sent_));
      PlantBytes(buffer, {reinterpret_cast<const uint8_t*>(upload_.data()) + sent_, n});
      sent_ += n;
      return n;
    };
    RegisterDouble<uint32_t(uint32_t)>(Double(1), length);
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(Double(2), read);
    PlantU32(kResponse, 0xA5A5A5A5);
    PlantU32(kResponse + 4, 0);
    PlantU32(kResponse + 8, 0);
    PlantU32(kResponse + 12, 0);
    for (uint32_t offset = 0; offset < 16; offset += 4)
      PlantU32(kResponse + 0x100 + offset, 0);
  }
  void TearDown() override {
    DeleteClient();
    for (const uint32_t response : {kResponse, kResponse + 0x100u}) {
      con::ClearHttpHeaderLines(response + kResponseLines);
      tavo::online::containers::ContainerVectorRelease(response + kResponseLines);
    }
    vdk::net::SetNetworkOptions(std::nullopt);
    curl_global_cleanup();
    OnlineCallsTest::TearDown();
  }

  void PostBody() {
    PlantU32(kTables + 0x40 + 4, Double(1));
    PlantU32(kTables + 0x40 + 8, Double(2));
  }
  void UploadSource() {
    PlantU32(kTables + 0x40 + 4, Double(2));
    PlantU32(kTables + 0x40 + 8, Double(1));
  }

  // The client's deleting destructor (slot 0 with flag 1), when there is one.
  void DeleteClient() {
    if (client_ != 0) vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, client_, 1);
    client_ = 0;
  }

  void NewClient(uint32_t kind) {
    const bool polled = kind == ser::kPolledHttpClientKind;
    client_ = core::FrameworkNew(
        polled ? sizeof(ser::PolledHttpClientRecord) : sizeof(ser::ThreadedHttpClientRecord), 0, 0);
    if (polled) {
      ser::ConstructPolledHttpClient(client_, 0);
    } else {
      ser::ConstructThreadedHttpClient(client_, 0);
    }
    ser::InitialiseHttpClient(client_);
    PlantU32(kOwnerReference, client_);
  }

  void SetUrl(const std::string& url) {
    PlantString(kUrlText, url);
    PlantU32(kUrl, kUrlText);
  }
  std::string PeerUrl(const HttpsPeer& peer, const std::string& path) {
    return "https://" + peer.address() + path;
  }
  // The request lines as the vector at kHeaders.
  void SetHeaders(const std::vector<std::string>& lines) {
    uint32_t text = kHeaderTexts;
    for (size_t i = 0; i < lines.size(); ++i) {
      PlantString(text, lines[i]);
      PlantU32(kHeaderWords + 4 * static_cast<uint32_t>(i), text);
      text += static_cast<uint32_t>(lines[i].size()) + 1;
    }
    PlantU32(kHeaders, kHeaderWords);
    PlantU32(kHeaders + 4, kHeaderWords + 4 * static_cast<uint32_t>(lines.size()));
    PlantU32(kHeaders + 8, kHeaderWords + 4 * static_cast<uint32_t>(lines.size()));
  }

  // The request filed under the id, made to trust the test certificate (the preparation resets
  // the easy handle, so trust comes after it).
  uint32_t Trust(uint32_t id) {
    const uint32_t request = ser::FindHttpRequest(client_, id);
    EXPECT_NE(request, 0u);
    if (request != 0)
      HttpsTestCertificate::TrustOn(core::CurlEasyOf(ReadU32(request + kRequestEasy)));
    return request;
  }

  // A new client of `kind` with a GET of `url` prepared (headers at `headers`, 0 none) and
  // trusting the test certificate: its request id.
  uint32_t NewGet(uint32_t kind, const std::string& url, uint32_t headers = 0) {
    NewClient(kind);
    SetUrl(url);
    const uint32_t id = con::PrepareHttpGetRequest(client_, kUrl, headers, kSink);
    Trust(id);
    return id;
  }

  // Starts the call of the request and pumps the client until the call has ended (bounded).
  uint32_t RunCall(uint32_t id) {
    const uint32_t call = NewContext();
    EXPECT_TRUE(con::StartHttpCall(client_, call, id, kResponse, kOwnerReference));
    Pump(call);
    return call;
  }
  void Pump(uint32_t call) {
    CURLM* multi = core::CurlMultiOf(ReadU32(client_ + 68));
    for (int round = 0; round < 400 && ReadU32(call + kCallState) == kInProgress; ++round) {
      con::PumpHttpTransfers(client_);
      curl_multi_poll(multi, nullptr, 0, 50, nullptr);
    }
  }

  std::vector<std::string> Lines(uint32_t vector) const {
    std::vector<std::string> lines;
    for (uint32_t word = ReadU32(vector); word < ReadU32(vector + 4); word += 4)
      lines.push_back(ReadString(ReadU32(word)));
    return lines;
  }
  // The call ended Failed {0x8005000B, 0, 27} from outside its transfer (as at its deadline).
  void FailCall(uint32_t call) {
    constexpr uint32_t kResult = 0x82787000;
    PlantU32(kResult, 0x8005000B);
    PlantU32(kResult + 4, 0);
    PlantU32(kResult + 8, 27);
    con::MarkCallFailed(call, kResult);
  }
  void ExpectEnded(uint32_t call, uint32_t state, uint32_t code) {
    EXPECT_EQ(ReadU32(call + kCallState), state);
    EXPECT_EQ(ReadU32(call + kCallResultCode), code);
    EXPECT_EQ(ReadU32(call + kCallResultLine), 27u);
  }

  uint32_t client_ = 0;
  std::string body_;
  std::string upload_;
  size_t sent_ = 0;
};

TEST_F(OnlineHttpCallsTest, GetDeliversStatusHeaderLinesAndBodyAndFreesTheRequest) {
  HttpsPeer peer({"HTTP/1.1 200 OK\r\nX-First: one\r\nContent-Length: 5\r\n\r\nhello"});
  NewClient(ser::kPolledHttpClientKind);
  SetUrl(PeerUrl(peer, "/get"));
  SetHeaders({"X-Asked: a", "X-Asked-Too: b"});
  const uint32_t id = con::PrepareHttpGetRequest(client_, kUrl, kHeaders, kSink);
  Trust(id);
  const uint32_t call = RunCall(id);
  ExpectEnded(call, kSucceeded, 0x00010001);
  EXPECT_EQ(ReadU32(kResponse + kResponseStatus), 200u);
  EXPECT_EQ(Lines(kResponse + kResponseLines),
            (std::vector<std::string>{"HTTP/1.1 200 OK", "X-First: one", "Content-Length: 5"}));
  EXPECT_EQ(body_, "hello");
  // The request lines went out in their order.
  const std::string sent = peer.request();
  EXPECT_EQ(sent.rfind("GET /get HTTP/1.1\r\n", 0), 0u) << sent;
  EXPECT_LT(sent.find("X-Asked: a\r\n"), sent.find("X-Asked-Too: b\r\n"));
  // The owner's release forgot the request and its record.
  EXPECT_EQ(ser::FindHttpRequest(client_, id), 0u);
  EXPECT_EQ(ser::HttpRequestRecordCount(client_), 0u);
}

TEST_F(OnlineHttpCallsTest, PostAndUploadSendTheirBodies) {
  struct Case {
    bool post;
    std::string method_line;
  };
  for (const Case& c : {Case{true, "POST /send HTTP/1.1"}, Case{false, "PUT /send HTTP/1.1"}}) {
    SCOPED_TRACE(c.method_line);
    HttpsPeer peer({"HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok"});
    NewClient(ser::kPolledHttpClientKind);
    SetUrl(PeerUrl(peer, "/send"));
    upload_ = "name=value&other=2";
    sent_ = 0;
    body_.clear();
    uint32_t id = 0;
    if (c.post) {
      PostBody();
      id = con::PrepareHttpPostRequest(client_, kUrl, 0, kBody, kSink);
    } else {
      UploadSource();
      id = con::PrepareHttpUploadRequest(client_, kUrl, 0, kBody);
    }
    Trust(id);
    const uint32_t call = RunCall(id);
    ExpectEnded(call, kSucceeded, 0x00010001);
    EXPECT_EQ(ReadU32(kResponse + kResponseStatus), 201u);
    const std::string sent = peer.request();
    EXPECT_EQ(sent.rfind(c.method_line + "\r\n", 0), 0u) << sent;
    EXPECT_NE(sent.find("Content-Length: 18\r\n"), std::string::npos) << sent;
    EXPECT_EQ(sent.substr(sent.size() - upload_.size()), upload_);
    // The POST's response reaches its sink; the upload's is dropped.
    EXPECT_EQ(body_, c.post ? "ok" : "");
    con::ClearHttpHeaderLines(kResponse + kResponseLines);
    DeleteClient();
  }
}

TEST_F(OnlineHttpCallsTest, An404EndsSucceededWithItsStatus) {
  HttpsPeer peer({"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"});
  const uint32_t id = NewGet(ser::kPolledHttpClientKind, PeerUrl(peer, "/missing"));
  const uint32_t call = RunCall(id);
  ExpectEnded(call, kSucceeded, 0x00010001);
  EXPECT_EQ(ReadU32(kResponse + kResponseStatus), 404u);
  EXPECT_EQ(Lines(kResponse + kResponseLines),
            (std::vector<std::string>{"HTTP/1.1 404 Not Found", "Content-Length: 0"}));
  con::ClearHttpHeaderLines(kResponse + kResponseLines);
}

TEST_F(OnlineHttpCallsTest, TransportFailuresEndFailedWithTheHttpCode) {
  HttpsPeer peer;
  LoopbackListener closed;
  const uint16_t refused_port = closed.port();
  closed.Stop();
  for (const std::string& url :
       {"http://" + peer.address() + "/plain",  // plain HTTP is never spoken
        "https://127.0.0.1:" + std::to_string(refused_port) + "/"}) {
    SCOPED_TRACE(url);
    const uint32_t id = NewGet(ser::kPolledHttpClientKind, url);
    const uint32_t call = RunCall(id);
    ExpectEnded(call, kFailed, 0x8005000B);
    EXPECT_EQ(ReadU32(kResponse + kResponseStatus), 0u);  // no response arrived
    DeleteClient();
  }
}

TEST_F(OnlineHttpCallsTest, ResponsesPastTheirBoundsAreRefused) {
  struct Case {
    const char* name;
    con::HttpResponseLimits limits;
    std::string reply;
  };
  const std::string many_lines = [] {
    std::string text = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 8; ++i)
      text += "X-Line: " + std::to_string(i) + "\r\n";
    return text + "Content-Length: 0\r\n\r\n";
  }();
  const Case cases[] = {
      {"body", {0, 0, 0, 4}, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"},
      {"line", {16, 0, 0, 0}, "HTTP/1.1 200 OK\r\nX-Long: 0123456789abcdef\r\n\r\n"},
      {"lines", {0, 4, 0, 0}, many_lines},
      {"bytes", {0, 0, 40, 0}, many_lines},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    con::SetHttpResponseLimits(c.limits);
    HttpsPeer peer({c.reply});
    const uint32_t id = NewGet(ser::kPolledHttpClientKind, PeerUrl(peer, "/big"));
    body_.clear();
    const uint32_t call = RunCall(id);
    ExpectEnded(call, kFailed, 0x8005000B);
    EXPECT_EQ(body_, "");
    con::ClearHttpHeaderLines(kResponse + kResponseLines);
    DeleteClient();
  }
}

TEST_F(OnlineHttpCallsTest, PreparationsTakeConsecutiveIdsAndAMethodPastUploadSetsNoUrl) {
  NewClient(ser::kPolledHttpClientKind);
  PlantU32(client_ + kClientNextId, 0xFFFFFFFF);
  SetUrl("https://127.0.0.1:1/");
  EXPECT_EQ(con::PrepareHttpGetRequest(client_, kUrl, 0, kSink), 0xFFFFFFFFu);
  EXPECT_EQ(con::PrepareHttpGetRequest(client_, kUrl, 0, kSink), 0u);
  EXPECT_EQ(ReadU32(client_ + kClientNextId), 1u);
  const uint32_t request = ser::FindHttpRequest(client_, 0);
  ASSERT_NE(request, 0u);
  // A method past the upload takes no option and sets no URL: a transfer of it has none.
  EXPECT_FALSE(con::PrepareHttpRequestByMethod(request, 0, 3, kUrl));
  CURL* easy = core::CurlEasyOf(ReadU32(request + kRequestEasy));
  EXPECT_EQ(curl_easy_perform(easy), CURLE_URL_MALFORMAT);
  // GET takes both; its transfer reaches the (closed) port.
  EXPECT_TRUE(con::PrepareHttpRequestByMethod(request, 0, con::kHttpMethodGet, kUrl));
  EXPECT_EQ(curl_easy_perform(easy), CURLE_COULDNT_CONNECT);
}

TEST_F(OnlineHttpCallsTest, AStartWithoutItsRequestBeginsNothing) {
  NewClient(ser::kPolledHttpClientKind);
  const uint32_t call = NewContext();
  EXPECT_FALSE(con::StartHttpCall(client_, call, 7, kResponse, kOwnerReference));
  EXPECT_EQ(ReadU32(call + kCallState), 0u);
  // The job-driven submission makes no perform job for it either.
  EXPECT_FALSE(con::SubmitHttpRequestWithJob(client_, call, 7, kResponse, kOwnerReference));
  EXPECT_EQ(ReadU32(client_ + kPolledPumpJob), 0u);
}

TEST_F(OnlineHttpCallsTest, AStartWhoseRecordCannotBeHadEndsTheBegunCallFailed) {
  NewClient(ser::kPolledHttpClientKind);
  SetUrl("https://127.0.0.1:1/");
  const uint32_t id = con::PrepareHttpGetRequest(client_, kUrl, 0, kSink);
  // The allocator refuses the request record's block (20 bytes, category 3).
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      Double(3), [](uint32_t total, uint32_t size, uint32_t, uint32_t, uint32_t category) {
        return size == 20 && category == 3 ? 0u : vdk::crt::Malloc(total);
      });
  core::SetFrameworkAllocHook(Double(3));
  const uint32_t call = NewContext();
  EXPECT_FALSE(con::StartHttpCall(client_, call, id, kResponse, kOwnerReference));
  core::SetFrameworkAllocHook(0);
  // Begun, then ended Failed: never left InProgress.
  ExpectEnded(call, kFailed, 0x8005000B);
  EXPECT_EQ(ser::HttpRequestRecordCount(client_), 0u);
}

TEST_F(OnlineHttpCallsTest, TheJobDrivenClientQueuesOnePerformJobUntilItsLastTransferEnds) {
  // One peer each: a peer serves one connection at a time.
  HttpsPeer peer_a({"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\na"});
  HttpsPeer peer_b({"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nb"});
  NewClient(ser::kPolledHttpClientKind);
  SetUrl(PeerUrl(peer_a, "/one"));
  const uint32_t first = con::PrepareHttpGetRequest(client_, kUrl, 0, kSink);
  SetUrl(PeerUrl(peer_b, "/two"));
  const uint32_t second = con::PrepareHttpGetRequest(client_, kUrl, 0, kSink);
  Trust(first);
  Trust(second);
  const uint32_t call_a = NewContext();
  const uint32_t call_b = NewContext();
  EXPECT_TRUE(con::SubmitHttpRequestWithJob(client_, call_a, first, kResponse, kOwnerReference));
  const uint32_t job = ReadU32(client_ + kPolledPumpJob);
  ASSERT_NE(job, 0u);
  EXPECT_EQ(ReadU32(job), con::HttpPumpJobTable());
  EXPECT_TRUE(
      con::SubmitHttpRequestWithJob(client_, call_b, second, kResponse + 0x100, kOwnerReference));
  EXPECT_EQ(ReadU32(client_ + kPolledPumpJob), job);  // one job for both
  // The core runs the job until both calls have ended; the last ending finishes the job.
  for (int round = 0; round < 400; ++round) {
    if (ReadU32(call_a + kCallState) != kInProgress && ReadU32(call_b + kCallState) != kInProgress)
      break;
    con::PumpOwnedHttpTransfers(job);
    // While one transfer is still pending the job goes on.
    const bool a_ended = ReadU32(call_a + kCallState) != kInProgress;
    const bool b_ended = ReadU32(call_b + kCallState) != kInProgress;
    if (a_ended != b_ended) {
      EXPECT_EQ(ReadU32(client_ + kPolledPumpJob), job);
    }
    curl_multi_poll(core::CurlMultiOf(ReadU32(client_ + 68)), nullptr, 0, 50, nullptr);
  }
  ExpectEnded(call_a, kSucceeded, 0x00010001);
  ExpectEnded(call_b, kSucceeded, 0x00010001);
  EXPECT_EQ(ReadU32(client_ + kPolledPumpJob), 0u);
  EXPECT_EQ(ReadU32(job + 28), tavo::online::shared_objects::kJobFinished);
  con::ClearHttpHeaderLines(kResponse + kResponseLines);
  con::ClearHttpHeaderLines(kResponse + 0x100 + kResponseLines);
}

TEST_F(OnlineHttpCallsTest, TheThreadDrivenClientStartsOneWorkerThatEndsTheCall) {
  HttpsPeer peer({"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc"});
  const uint32_t id = NewGet(ser::kThreadedHttpClientKind, PeerUrl(peer, "/threaded"));
  const uint32_t call = NewContext();
  EXPECT_TRUE(con::SubmitHttpRequestWithThread(client_, call, id, kResponse, kOwnerReference));
  const uint32_t worker = ReadU32(client_ + kThreadedWorker);
  ASSERT_NE(worker, 0u);
  // A second submission (of an id not filed) finds the worker and starts none.
  EXPECT_FALSE(con::SubmitHttpRequestWithThread(client_, NewContext(), 99, kResponse + 0x100,
                                                kOwnerReference));
  EXPECT_EQ(ReadU32(client_ + kThreadedWorker), worker);
  // The worker ends the call (bounded by tens of seconds, not by the machine's speed).
  for (int i = 0; i < 2000 && ReadU32(call + kCallState) == kInProgress; ++i)
    tavo::online::foundation::FrameworkSleep(10);
  ExpectEnded(call, kSucceeded, 0x00010001);
  EXPECT_EQ(body_, "abc");
  // Every record done: the worker is idle.
  EXPECT_EQ(ReadU8(client_ + kThreadedIdle), 1u);
}

TEST_F(OnlineHttpCallsTest, APreparationStartsFromACleanRequest) {
  NewClient(ser::kPolledHttpClientKind);
  SetUrl("https://127.0.0.1:1/");
  SetHeaders({"X-Old: 1"});
  const uint32_t id = con::PrepareHttpGetRequest(client_, kUrl, kHeaders, kSink);
  const uint32_t request = ser::FindHttpRequest(client_, id);
  ASSERT_NE(request, 0u);
  const uint32_t old_list = ReadU32(request + kRequestHeaderList);
  ASSERT_NE(old_list, 0u);
  // A previous transfer's header lines.
  PlantU8(kLine, 'a');
  PlantU8(kLine + 1, '\n');
  ASSERT_EQ(con::HttpCollectHeaderLine(kLine, 1, 2, request + kRequestLines), 2u);
  ASSERT_EQ(Lines(request + kRequestLines).size(), 1u);
  PlantU8(request + kRequestFlag, 1);
  EXPECT_TRUE(con::PrepareHttpRequestByMethod(request, 0, con::kHttpMethodGet, kUrl));
  EXPECT_EQ(Lines(request + kRequestLines).size(), 0u);
  EXPECT_EQ(ReadU32(request + kRequestHeaderList), 0u);
  EXPECT_TRUE(core::CurlHeaderLinesOf(old_list).empty());  // the old list is closed
  EXPECT_EQ(ReadU8(request + kRequestFlag), 0u);
}

TEST_F(OnlineHttpCallsTest, AnEndedCallTellsItsOwnerToAbortOnlyWhenCancelled) {
  constexpr uint32_t kOwner = 0x82786000;  // {table}
  constexpr uint32_t kOwnerTable = 0x82786100;
  std::vector<std::pair<uint32_t, uint32_t>> told;  // {slot, request id}
  PlantU32(kOwner, kOwnerTable);
  PlantU32(kOwnerTable + 4 * con::kHttpOwnerAbortSlot, Double(4));
  PlantU32(kOwnerTable + 4 * con::kHttpOwnerReleaseSlot, Double(5));
  RegisterDouble<void(uint32_t, uint32_t)>(
      Double(4), [&](uint32_t, uint32_t id) { told.emplace_back(con::kHttpOwnerAbortSlot, id); });
  RegisterDouble<void(uint32_t, uint32_t)>(
      Double(5), [&](uint32_t, uint32_t id) { told.emplace_back(con::kHttpOwnerReleaseSlot, id); });
  LoopbackListener closed;
  const uint16_t refused_port = closed.port();
  closed.Stop();
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel);
    told.clear();
    NewClient(ser::kPolledHttpClientKind);
    PlantU32(kOwnerReference, kOwner);
    SetUrl("https://127.0.0.1:" + std::to_string(refused_port) + "/");
    const uint32_t id = con::PrepareHttpGetRequest(client_, kUrl, 0, kSink);
    const uint32_t call = NewContext();
    ASSERT_TRUE(con::StartHttpCall(client_, call, id, kResponse, kOwnerReference));
    if (cancel) {
      EXPECT_TRUE(con::RequestCallState(call, 4));
      EXPECT_EQ(told, (std::vector<std::pair<uint32_t, uint32_t>>{
                          {con::kHttpOwnerAbortSlot, id}, {con::kHttpOwnerReleaseSlot, id}}));
    } else {
      Pump(call);
      ExpectEnded(call, kFailed, 0x8005000B);
      EXPECT_EQ(told,
                (std::vector<std::pair<uint32_t, uint32_t>>{{con::kHttpOwnerReleaseSlot, id}}));
    }
    // The doubles forgot nothing: the client's teardown takes the transfer out and deletes it.
    DeleteClient();
  }
}

TEST_F(OnlineHttpCallsTest, ACallStillInProgressEndsFailedWhenItsClientIsTornDown) {
  constexpr uint32_t kOwner = 0x82786000;
  constexpr uint32_t kOwnerTable = 0x82786100;
  int told = 0;
  PlantU32(kOwner, kOwnerTable);
  PlantU32(kOwnerTable + 4 * con::kHttpOwnerAbortSlot, Double(4));
  PlantU32(kOwnerTable + 4 * con::kHttpOwnerReleaseSlot, Double(4));
  RegisterDouble<void(uint32_t, uint32_t)>(Double(4), [&](uint32_t, uint32_t) { ++told; });
  NewClient(ser::kPolledHttpClientKind);
  PlantU32(kOwnerReference, kOwner);
  SetUrl("https://127.0.0.1:1/");
  const uint32_t id = con::PrepareHttpGetRequest(client_, kUrl, 0, kSink);
  const uint32_t call = NewContext();
  ASSERT_TRUE(con::StartHttpCall(client_, call, id, kResponse, kOwnerReference));
  // Never pumped: the teardown ends it, and its end reads nothing of the freed record.
  DeleteClient();
  ExpectEnded(call, kFailed, 0x8005000B);
  EXPECT_EQ(told, 0);
}

TEST_F(OnlineHttpCallsTest, ARequestWhoseTransferRunsIsNotStartedAgain) {
  LoopbackListener closed;
  const uint16_t refused_port = closed.port();
  closed.Stop();
  NewClient(ser::kPolledHttpClientKind);
  SetUrl("https://127.0.0.1:" + std::to_string(refused_port) + "/");
  const uint32_t id = con::PrepareHttpGetRequest(client_, kUrl, 0, kSink);
  const uint32_t first = NewContext();
  const uint32_t second = NewContext();
  ASSERT_TRUE(con::StartHttpCall(client_, first, id, kResponse, kOwnerReference));
  // The second start begins nothing and leaves the first call's record alone.
  EXPECT_FALSE(con::StartHttpCall(client_, second, id, kResponse + 0x100, kOwnerReference));
  EXPECT_EQ(ReadU32(second + kCallState), 0u);
  EXPECT_EQ(ser::HttpRequestRecordCount(client_), 1u);
  // The first call still ends, by its transfer.
  Pump(first);
  ExpectEnded(first, kFailed, 0x8005000B);
}

TEST_F(OnlineHttpCallsTest, AStartWhoseTransferIsRefusedEndsTheBegunCallFailed) {
  NewClient(ser::kPolledHttpClientKind);
  SetUrl("https://127.0.0.1:1/");
  const uint32_t id = con::PrepareHttpGetRequest(client_, kUrl, 0, kSink);
  const uint32_t request = ser::FindHttpRequest(client_, id);
  ASSERT_NE(request, 0u);
  // The request's easy handle is not one: the multi handle refuses the transfer.
  const uint32_t easy = ReadU32(request + kRequestEasy);
  PlantU32(request + kRequestEasy, 0);
  const uint32_t call = NewContext();
  EXPECT_FALSE(con::StartHttpCall(client_, call, id, kResponse, kOwnerReference));
  ExpectEnded(call, kFailed, 0x8005000B);
  // Its end released the request and its record.
  EXPECT_EQ(ser::FindHttpRequest(client_, id), 0u);
  EXPECT_EQ(ser::HttpRequestRecordCount(client_), 0u);
  core::CloseCurlHandle(easy);
}

TEST_F(OnlineHttpCallsTest, TheReadCallbacksAnswerWholeItemsAndRefuseMoreThanAsked) {
  // A body whose read slot (2 for a POST body, 1 for an upload source) answers `answer` bytes.
  constexpr uint32_t kAnswering = 0x82782020;  // {table}
  constexpr uint32_t kBuffer = 0x82782200;
  uint32_t answer = 0;
  PlantU32(kAnswering, kTables + 0x80);
  PlantU32(kTables + 0x80 + 4, Double(6));
  PlantU32(kTables + 0x80 + 8, Double(6));
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      Double(6), [&](uint32_t, uint32_t, uint32_t) { return answer; });
  struct Case {
    uint32_t size;
    uint32_t count;
    uint32_t answer;
    uint32_t expected;
  };
  const Case cases[] = {
      {1, 4, 4, 4},
      {1, 4, 0, 0},
      {2, 4, 6, 3},                    // whole items of two bytes
      {2, 4, 5, 2},                    // an item not whole is not counted
      {1, 4, 5, CURL_READFUNC_ABORT},  // more than was asked
      {0, 4, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " x " << c.count << " -> " << c.answer);
    answer = c.answer;
    EXPECT_EQ(con::HttpReadPostBody(kBuffer, c.size, c.count, kAnswering), c.expected);
    EXPECT_EQ(con::HttpReadUploadSource(kBuffer, c.size, c.count, kAnswering), c.expected);
  }
}

TEST_F(OnlineHttpCallsTest, TheBodyIsTakenUpToItsBound) {
  // A request with no sink: the bytes are counted and dropped.
  constexpr uint32_t kRequest = 0x82787100;
  constexpr uint32_t kBytes = 0x82787200;
  for (uint32_t offset = 0; offset < 44; offset += 4)
    PlantU32(kRequest + offset, 0);
  con::SetHttpResponseLimits({0, 0, 0, 5});
  EXPECT_EQ(con::HttpWriteBody(kBytes, 1, 3, kRequest), 3u);
  EXPECT_EQ(con::HttpWriteBody(kBytes, 1, 2, kRequest), 2u);  // five bytes: the bound itself
  EXPECT_EQ(ReadU32(kRequest + 36), 5u);
  EXPECT_EQ(con::HttpWriteBody(kBytes, 1, 1, kRequest), 0u);  // a sixth
  EXPECT_EQ(ReadU32(kRequest + 36), 5u);
}

TEST_F(OnlineHttpCallsTest, ASubmissionWhoseDriverCannotBeHadEndsTheBegunCallFailed) {
  struct Case {
    uint32_t kind;
    uint32_t refused_size;  // the perform thread's block, the perform job's
    uint32_t driver_word;
  };
  for (const Case& c : {Case{ser::kThreadedHttpClientKind, 48, kThreadedWorker},
                        Case{ser::kPolledHttpClientKind, 68, kPolledPumpJob}}) {
    SCOPED_TRACE(c.refused_size);
    NewClient(c.kind);
    SetUrl("https://127.0.0.1:1/");
    const uint32_t id = con::PrepareHttpGetRequest(client_, kUrl, 0, kSink);
    // The allocator refuses the driver's block (category 3).
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        Double(3), [&](uint32_t total, uint32_t size, uint32_t, uint32_t, uint32_t category) {
          return size == c.refused_size && category == 3 ? 0u : vdk::crt::Malloc(total);
        });
    core::SetFrameworkAllocHook(Double(3));
    const uint32_t call = NewContext();
    const bool submitted =
        c.kind == ser::kThreadedHttpClientKind
            ? con::SubmitHttpRequestWithThread(client_, call, id, kResponse, kOwnerReference)
            : con::SubmitHttpRequestWithJob(client_, call, id, kResponse, kOwnerReference);
    core::SetFrameworkAllocHook(0);
    EXPECT_FALSE(submitted);
    EXPECT_EQ(ReadU32(client_ + c.driver_word), 0u);
    // Begun, its transfer detached and nothing left to drive it: ended Failed, its request
    // forgotten.
    ExpectEnded(call, kFailed, 0x8005000B);
    EXPECT_EQ(ser::HttpRequestRecordCount(client_), 0u);
    EXPECT_EQ(ser::FindHttpRequest(client_, id), 0u);
    DeleteClient();
  }
}

TEST_F(OnlineHttpCallsTest, ThePerformJobFinishesWhenItsLastCallEndsBeforeItsTransfer) {
  // A peer that never answers: the transfer stays in its TLS handshake.
  LoopbackListener silent;
  NewClient(ser::kPolledHttpClientKind);
  SetUrl("https://127.0.0.1:" + std::to_string(silent.port()) + "/");
  const uint32_t id = con::PrepareHttpGetRequest(client_, kUrl, 0, kSink);
  const uint32_t call = NewContext();
  ASSERT_TRUE(con::SubmitHttpRequestWithJob(client_, call, id, kResponse, kOwnerReference));
  const uint32_t job = ReadU32(client_ + kPolledPumpJob);
  ASSERT_NE(job, 0u);
  con::PumpOwnedHttpTransfers(job);
  EXPECT_EQ(ReadU32(client_ + kPolledPumpJob), job);  // its transfer runs
  // The call ends first (as at its deadline): its release takes the transfer out.
  FailCall(call);
  EXPECT_EQ(ser::HttpRequestRecordCount(client_), 0u);
  // The next step finds nothing running: the job is finished, not pumping for ever.
  con::PumpOwnedHttpTransfers(job);
  EXPECT_EQ(ReadU32(client_ + kPolledPumpJob), 0u);
  EXPECT_EQ(ReadU32(job + 28), tavo::online::shared_objects::kJobFinished);
}

TEST_F(OnlineHttpCallsTest, ThePerformThreadGoesIdleWhenItsLastCallEndsBeforeItsTransfer) {
  LoopbackListener silent;
  const uint32_t id = NewGet(ser::kThreadedHttpClientKind,
                             "https://127.0.0.1:" + std::to_string(silent.port()) + "/");
  const uint32_t call = NewContext();
  ASSERT_TRUE(con::SubmitHttpRequestWithThread(client_, call, id, kResponse, kOwnerReference));
  EXPECT_EQ(ReadU8(client_ + kThreadedIdle), 0u);
  // The call ends first (as at its deadline) while the worker pumps its transfer.
  FailCall(call);
  EXPECT_EQ(ser::HttpRequestRecordCount(client_), 0u);
  // Nothing runs: the worker goes idle (bounded by tens of seconds, not by the machine's speed).
  for (int i = 0; i < 2000 && ReadU8(client_ + kThreadedIdle) == 0; ++i)
    tavo::online::foundation::FrameworkSleep(10);
  EXPECT_EQ(ReadU8(client_ + kThreadedIdle), 1u);
}

// What libcurl told of a transfer's connection: opened, and closed (under the multi-handle lock
// or not).
struct ConnectionWatch {
  bool opened = false;
  int closes = 0;
  int closes_under_multi_lock = 0;
};
int NoteSocketOpened(void* watch, curl_socket_t, curlsocktype) {
  static_cast<ConnectionWatch*>(watch)->opened = true;
  return CURL_SOCKOPT_OK;
}
int NoteConnectionText(CURL*, curl_infotype type, char* text, size_t size, void* watch) {
  ConnectionWatch& w = *static_cast<ConnectionWatch*>(watch);
  if (type == CURLINFO_TEXT && std::string(text, size).rfind("Closing connection", 0) == 0) {
    ++w.closes;
    if (core::HoldsLockOfRank(core::LockRank::kHttpMultiHandle)) ++w.closes_under_multi_lock;
  }
  return 0;
}

TEST_F(OnlineHttpCallsTest, ARequestForgottenWhileItsTransferRunsLeavesTheMultiHandleUnderItsLock) {
  // A peer that never answers: the transfer stays in its TLS handshake.
  LoopbackListener silent;
  NewClient(ser::kThreadedHttpClientKind);
  SetUrl("https://127.0.0.1:" + std::to_string(silent.port()) + "/");
  const uint32_t id = con::PrepareHttpGetRequest(client_, kUrl, 0, kSink);
  const uint32_t request = ser::FindHttpRequest(client_, id);
  ASSERT_NE(request, 0u);
  ConnectionWatch watch;
  CURL* easy = core::CurlEasyOf(ReadU32(request + kRequestEasy));
  curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, &NoteSocketOpened);
  curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, &watch);
  curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &NoteConnectionText);
  curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &watch);
  curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
  const uint32_t call = NewContext();
  ASSERT_TRUE(con::StartHttpCall(client_, call, id, kResponse, kOwnerReference));
  CURLM* multi = core::CurlMultiOf(ReadU32(client_ + 68));
  for (int round = 0; round < 400 && !watch.opened; ++round) {
    con::PumpHttpTransfers(client_);
    curl_multi_poll(multi, nullptr, 0, 50, nullptr);
  }
  ASSERT_TRUE(watch.opened);
  ASSERT_EQ(ReadU32(call + kCallState), kInProgress);
  // The call ends before its transfer (as at its deadline): the owner's release forgets the
  // request, whose transfer leaves the multi handle under the multi-handle lock (a perform
  // thread may be inside curl_multi_perform), not inside the easy handle's close.
  FailCall(call);
  EXPECT_EQ(ser::FindHttpRequest(client_, id), 0u);
  EXPECT_EQ(watch.closes, 1);
  EXPECT_EQ(watch.closes_under_multi_lock, 1);
}

TEST_F(OnlineHttpCallsTest, TheJobDrivenClientDrivesANewCallWhileEndedRecordsAreStillFiled) {
  HttpsPeer peer_a({"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\na"});
  HttpsPeer peer_b({"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nb"});
  NewClient(ser::kPolledHttpClientKind);
  // No owner: the ended calls' records stay filed.
  constexpr uint32_t kNoOwner = 0x82783900;
  PlantU32(kNoOwner, 0);
  const auto run = [&](uint32_t id, uint32_t response) {
    const uint32_t call = NewContext();
    EXPECT_TRUE(con::SubmitHttpRequestWithJob(client_, call, id, response, kNoOwner));
    const uint32_t job = ReadU32(client_ + kPolledPumpJob);
    EXPECT_NE(job, 0u);
    for (int round = 0; job != 0 && round < 400 && ReadU32(call + kCallState) == kInProgress;
         ++round) {
      con::PumpOwnedHttpTransfers(job);
      curl_multi_poll(core::CurlMultiOf(ReadU32(client_ + 68)), nullptr, 0, 50, nullptr);
    }
    ExpectEnded(call, kSucceeded, 0x00010001);
    // No transfer left: the job is finished.
    EXPECT_EQ(ReadU32(client_ + kPolledPumpJob), 0u);
  };
  SetUrl(PeerUrl(peer_a, "/one"));
  const uint32_t first = con::PrepareHttpGetRequest(client_, kUrl, 0, kSink);
  Trust(first);
  run(first, kResponse);
  EXPECT_EQ(ser::HttpRequestRecordCount(client_), 1u);
  SetUrl(PeerUrl(peer_b, "/two"));
  const uint32_t second = con::PrepareHttpGetRequest(client_, kUrl, 0, kSink);
  Trust(second);
  run(second, kResponse + 0x100);
  EXPECT_EQ(body_, "ab");
  EXPECT_EQ(ser::HttpRequestRecordCount(client_), 2u);
}

// --- The header-line callback ---------------------------------------------------------------

class OnlineHttpHeaderLineTest : public OnlineTest {
 protected:
  uint32_t Collect(const std::string& bytes, uint32_t size, uint32_t count) {
    PlantBytes(kLine, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    return con::HttpCollectHeaderLine(kLine, size, count, kLines);
  }
  std::vector<std::string> Kept() const {
    std::vector<std::string> lines;
    for (uint32_t word = ReadU32(kLines); word < ReadU32(kLines + 4); word += 4)
      lines.push_back(ReadString(ReadU32(word)));
    return lines;
  }
  // The header-line vector empty; its lines and storage freed, then empty again.
  void EmptyLines() {
    PlantU32(kLines, 0);
    PlantU32(kLines + 4, 0);
    PlantU32(kLines + 8, 0);
  }
  void FreeLines() {
    con::ClearHttpHeaderLines(kLines);
    tavo::online::containers::ContainerVectorRelease(kLines);
    EmptyLines();
  }
  void TearDown() override {
    FreeLines();
    OnlineTest::TearDown();
  }
};

TEST_F(OnlineHttpHeaderLineTest, LinesAreKeptWithoutTheirLineEnd) {
  struct Case {
    std::string bytes;
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\n", {"HTTP/1.1 200 OK"}},
      {"\r\n", {}},  // the blank line that ends the headers
      {"\n", {}},
      {"a\r\n", {"a"}},                    // three bytes keep one character
      {"X-Lf: alone\n", {"X-Lf: alone"}},  // LF alone: every character kept
      {"X-End: none", {"X-End: none"}},    // no line end: kept whole
      {"ab", {"ab"}},                      // two bytes that are not a line end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EmptyLines();
    EXPECT_EQ(Collect(c.bytes, 1, static_cast<uint32_t>(c.bytes.size())), c.bytes.size());
    EXPECT_EQ(Kept(), c.kept);
    FreeLines();
  }
}

TEST_F(OnlineHttpHeaderLineTest, LinesAccumulateInOrderUntilTheirBounds) {
  EmptyLines();
  con::SetHttpResponseLimits({8, 3, 10, 0});
  EXPECT_EQ(Collect("one\r\n", 1, 5), 5u);
  EXPECT_EQ(Collect("two\r\n", 1, 5), 5u);
  EXPECT_EQ(Collect("123456789\r\n", 1, 11), 0u);  // a line of more than 8 characters
  EXPECT_EQ(Collect("three\r\n", 1, 7), 0u);       // 3 + 3 + 5 characters pass 10
  EXPECT_EQ(Collect("four\r\n", 1, 6), 6u);        // 3 + 3 + 4
  EXPECT_EQ(Collect("x\r\n", 1, 3), 0u);           // a fourth line
  // A size and count whose product passes 32 bits (its low 32 bits would read 65,536).
  EXPECT_EQ(con::HttpCollectHeaderLine(kLine, 0x10000, 0x10001, kLines), 0u);
  EXPECT_EQ(Kept(), (std::vector<std::string>{"one", "two", "four"}));
}

TEST_F(OnlineHttpHeaderLineTest, BoundsHoldAtTheirEdge) {
  struct Step {
    std::string bytes;
    uint32_t size;
    uint32_t count;
    uint32_t expected;
  };
  struct Case {
    const char* name;
    tavo::online::connections::HttpResponseLimits limits;
    std::vector<Step> steps;
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      {"a line of its bound, with or without its line end",
       {8, 0, 0, 0},
       {{"12345678\r\n", 1, 10, 10},
        {"12345678", 1, 8, 8},
        {"123456789\n", 1, 10, 0},
        {"123456789", 1, 9, 0}},
       {"12345678", "12345678"}},
      {"as many lines as the bound",
       {0, 3, 0, 0},
       {{"a\r\n", 1, 3, 3}, {"b\r\n", 1, 3, 3}, {"c\r\n", 1, 3, 3}, {"d\r\n", 1, 3, 0}},
       {"a", "b", "c"}},
      {"as many characters as the bound",
       {0, 0, 6, 0},
       {{"abc\r\n", 1, 5, 5}, {"def\r\n", 1, 5, 5}, {"g\r\n", 1, 3, 0}},
       {"abc", "def"}},
      // 3 x 0x55555557 is 0x1'00000005: its low 32 bits would read "one\r\n".
      {"a product past 32 bits", {0, 0, 0, 0}, {{"one\r\n", 3, 0x55555557, 0}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyLines();
    con::SetHttpResponseLimits(c.limits);
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.bytes);
      EXPECT_EQ(Collect(step.bytes, step.size, step.count), step.expected);
    }
    EXPECT_EQ(Kept(), c.kept);
    FreeLines();
  }
}

}  // namespace
