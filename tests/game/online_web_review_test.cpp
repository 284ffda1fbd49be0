// The logins of a proxy and of a URL never reach the log, whichever way a transfer fails; hostile
// request records, URL parts and endpoint texts do no harm.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>
#include <vdkruntime/net/options.h>

#include "game/online_allocation_hooks.h"
#include "game/online_http_fixture.h"
#include "game/online_https_peer.h"
#include "online/collections/http_request_options.h"
#include "online/collections/proxy_settings.h"
#include "online/collections/socket_slots.h"
#include "online/collections/url_parts.h"
#include "online/core_runtime/allocation/library_memory.h"
#include "online/core_runtime/http/curl_handles.h"
#include "online/foundation/http/transfer_options.h"
#include "online/online_methods.h"
#include "online/strings/text/framework_string.h"
#include "support/log_capture.h"

namespace {

namespace col = tavo::online::collections;
namespace core = tavo::online::core_runtime;
namespace str = tavo::online::strings;

constexpr uint32_t kHeaderList = 0x82600000 + 12;  // the request record's header list
constexpr uint32_t kSettings = 0x82602000;         // ProxySettings
constexpr uint32_t kString = 0x82602100;           // FrameworkString words
constexpr uint32_t kVector = 0x82602200;           // {first, last, end}
constexpr uint32_t kElements = 0x82602300;         // FrameworkString words
constexpr uint32_t kRecord = 0x82602800;           // UrlParts (36 bytes)
constexpr uint32_t kAddress = 0x82602900;          // an endpoint address (its text from +68)
constexpr uint32_t kTexts = 0x82603000;            // C texts, 0x100 apart

class OnlineWebReviewTest : public HttpTransferTestBase {
 protected:
  void SetUp() override {
    HttpTransferTestBase::SetUp();
    PlantU32(kHeaderList, 0);
  }

  void MakeString(uint32_t word, const std::string& text, uint32_t slot = 0) {
    PlantString(kTexts + 0x100 * slot, text);
    str::DuplicateString(word, kTexts + 0x100 * slot);
  }
};

TEST_F(OnlineWebReviewTest, NoLoginOfAProxyOrAURLReachesTheLog) {
  const char* secrets[] = {"hidden-proxy", "10.9.8.7", "47913",   "proxy-user",
                           "proxy-pass",   "url-user", "url-pass"};
  struct Case {
    const char* url;
    const char* proxy_host;  // nullptr: no proxy
  };
  const Case cases[] = {
      {"https://127.0.0.1:9/", "hidden-proxy.test"},  // the proxy's name has no answer
      {"https://127.0.0.1:9/", "10.9.8.7"},           // the policy refuses the proxy's address
      {"https://url-user:url-pass@unknown-server.test/", nullptr},
      {"https://url-user:url-pass@10.9.8.6:443/", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    core::CloseCurlHandle(easy_);
    NewEasyHandle();
    tavo::test::LogCapture log;
    ASSERT_TRUE(SetText(CURLOPT_URL, c.url));
    if (c.proxy_host != nullptr) {
      MakeString(kString, c.proxy_host, 0);
      MakeString(kString + 4, "proxy-user", 1);
      MakeString(kString + 8, "proxy-pass", 2);
      col::ProxySettingsInitFrom(kSettings, kString, 47913, kString + 4, kString + 8);
      for (uint32_t i = 0; i < 3; ++i)
        str::StringDestroy(kString + 4 * i);
      col::HttpTransferSetProxy(kTransfer, kSettings);
      col::ProxySettingsDestroy(kSettings);
    } else {
      ASSERT_TRUE(SetText(CURLOPT_PROXY, ""));
    }
    ASSERT_TRUE(SetWord(CURLOPT_NOSIGNAL, 1));
    EXPECT_NE(Perform(), CURLE_OK);
    const std::vector<std::string> lines = log.Lines();
    EXPECT_FALSE(lines.empty());  // the refusal was logged
    for (const std::string& line : lines) {
      for (const char* secret : secrets)
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
  }
}

TEST_F(OnlineWebReviewTest, DestroyedProxySettingsKeepNoPartOfTheLogin) {
  MakeString(kString, "proxy.lan", 0);
  MakeString(kString + 4, "alice", 1);
  MakeString(kString + 8, "hunter2", 2);
  col::ProxySettingsInitFrom(kSettings, kString, 8080, kString + 4, kString + 8);
  col::ProxySettingsDestroy(kSettings);   // its texts wiped and freed (the records tests)
  EXPECT_EQ(ReadU32(kSettings + 4), 0u);  // the port
  for (uint32_t i = 0; i < 3; ++i)
    str::StringDestroy(kString + 4 * i);
}

TEST_F(OnlineWebReviewTest, HostileHeaderVectorsAndListsAreBounded) {
  MakeString(kElements, "X-One: 1", 0);
  PlantU32(kElements + 4, 0);  // a null string: an empty text
  struct Case {
    uint32_t first;
    uint32_t last;
    uint32_t list;  // the request's header list before the call
    bool accepted;  // the option call's answer
    size_t lines;   // lines of the list afterwards (of a list the call made)
  };
  const Case cases[] = {
      {kElements + 8, kElements, 0, true, 0},             // end before start
      {kElements, kElements + 3, 0, true, 0},             // no whole element
      {kElements, kElements + 6, 0, true, 1},             // one and a part
      {0xFFFFFFF0u, 0x10, 0, true, 0},                    // a span that wraps
      {kElements, kElements + 8, 0xDEADBEEFu, false, 0},  // a list handle the table lacks
      {kElements, kElements + 8, 1, false, 0},            // the easy handle, not a list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    PlantU32(kVector, c.first);
    PlantU32(kVector + 4, c.last);
    PlantU32(kVector + 8, c.last);
    PlantU32(kHeaderList, c.list == 1 ? easy_ : c.list);
    EXPECT_EQ(col::HttpRequestSetHeaders(kTransfer, kVector), c.accepted);
    const uint32_t list = ReadU32(kHeaderList);
    if (c.list == 0) {
      EXPECT_EQ(core::CurlHeaderLinesOf(list).size(), c.lines);
      core::CloseCurlHandle(list);
    } else {
      EXPECT_EQ(list, c.list == 1 ? easy_ : c.list);  // left as it was
    }
  }
  EXPECT_NE(core::CurlEasyOf(easy_), nullptr);  // the easy handle was not taken for a list
  str::StringDestroy(kElements);
}

TEST_F(OnlineWebReviewTest, LoginsAndEndpointTextsTakenFromTheirOwnFields) {
  // The user name from the record's own password, the password from its own user name: each
  // copy is made before the block it replaces goes.
  PlantU32(kRecord, 0);
  MakeString(kRecord + 4, "name", 0);
  MakeString(kRecord + 8, "secret", 1);
  for (uint32_t offset = 12; offset < 36; offset += 4)
    PlantU32(kRecord + offset, 0);
  col::UrlSetUserInfo(kRecord, kRecord + 8, kRecord + 4);
  EXPECT_EQ(ReadString(ReadU32(kRecord + 4)), "secret");
  EXPECT_EQ(ReadString(ReadU32(kRecord + 8)), "secret");
  // The same field as its own source: nothing changes.
  const uint32_t user = ReadU32(kRecord + 4);
  col::UrlSetUserInfo(kRecord, kRecord + 4, kRecord + 8);
  EXPECT_EQ(ReadU32(kRecord + 4), user);
  col::UrlPartsDestroy(kRecord);

  // An endpoint text set from the middle of its own block.
  PlantU32(kAddress + 68, 0);
  PlantString(kTexts, "udp://10.0.0.1:3074");
  col::SetOptionalString(kAddress, kTexts);
  const uint32_t old = ReadU32(kAddress + 68);
  ASSERT_NE(old, 0u);
  col::SetOptionalString(kAddress, old + 6);
  const uint32_t fresh = ReadU32(kAddress + 68);
  ASSERT_NE(fresh, 0u);
  EXPECT_EQ(ReadString(fresh), "10.0.0.1:3074");
  EXPECT_EQ(ReadU32(fresh - 4), 14u);
  col::SetOptionalString(kAddress, 0);
  EXPECT_EQ(ReadU32(kAddress + 68), 0u);
}

TEST_F(OnlineWebReviewTest, TheWholeTransfersLimitEndsATransferThatNothingElseEnds) {
  // A server that takes the connection and never answers, with the connection and stall limits
  // far away: the transfer's own limit of 300 ms ends it, well within the 30 s this case waits.
  tavo::online::foundation::SetHttpTransferTimeouts({600000, 300, 600000});
  auto silent = std::make_unique<LoopbackListener>();
  Aim(silent->port(), "/");
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  CURLcode code = CURLE_OK;
  std::thread transfer([&] {
    vdk::runtime::GuestThreadScope guest;
    const CURLcode result = Perform();
    std::lock_guard lock(mutex);
    code = result;
    done = true;
    ended.notify_all();
  });
  bool in_time = false;
  {
    std::unique_lock lock(mutex);
    in_time = ended.wait_for(lock, std::chrono::seconds(30), [&] { return done; });
  }
  if (!in_time) silent.reset();  // its connection reset, the transfer ends
  transfer.join();
  EXPECT_TRUE(in_time);
  EXPECT_EQ(code, CURLE_OPERATION_TIMEDOUT);
}

// A resolver double that answers every name with loopback.
class LoopbackResolver final : public vdk::net::HostResolver {
 public:
  std::optional<std::vector<uint32_t>> Resolve(const std::string& /*name*/) override {
    return std::vector<uint32_t>{0x7F000001};
  }
};

TEST_F(OnlineWebReviewTest, APeerWhoseCertificateNamesAnotherHostIsRefused) {
  // The peer's certificate is trusted but names neither this host nor its address.
  vdk::net::SetHostResolver(std::make_shared<LoopbackResolver>());
  struct Uninstall {
    ~Uninstall() { vdk::net::SetHostResolver(nullptr); }
  } uninstall;
  {
    HttpsPeer server;
    Aim(server.port(), "/");  // by its address: named by the certificate
    EXPECT_EQ(Perform(), CURLE_OK);
  }
  for (const char* host : {"other-server.test", "game-server.test.other"}) {
    SCOPED_TRACE(host);
    HttpsPeer server;
    ASSERT_TRUE(SetText(
        CURLOPT_URL, std::string("https://") + host + ":" + std::to_string(server.port()) + "/"));
    ASSERT_TRUE(SetText(CURLOPT_PROXY, ""));
    ASSERT_TRUE(SetWord(CURLOPT_NOSIGNAL, 1));
    EXPECT_EQ(Perform(), CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_EQ(server.request(), "");  // no request reached it
  }
}

class OnlineWebReviewMemoryTest : public FrameworkHooksTest {
 protected:
  static constexpr uint32_t kAllocHook =
      tavo::online::MethodRun(45, tavo::online::MethodGroup::kHttp).Address(58);
  static constexpr uint32_t kReleaseHook = kAllocHook + 4;
  static constexpr uint32_t kLibrary = 10;  // the HTTP library's category

  void SetUp() override {
    FrameworkHooksTest::SetUp();
    RegisterHooks(kAllocHook, kReleaseHook);
    InstallHooks();
  }
};

TEST_F(OnlineWebReviewMemoryTest, EveryBlockOfTheLibraryComesAndGoesInItsCategory) {
  PlantString(kTexts, "library text");
  const uint32_t plain = core::CurlMalloc(10);
  const uint32_t zeroed = core::CurlCalloc(3, 4);
  const uint32_t copy = core::CurlStrdup(kTexts);
  ASSERT_NE(plain, 0u);
  ASSERT_NE(zeroed, 0u);
  ASSERT_NE(copy, 0u);
  const uint32_t grown = core::CurlRealloc(plain, 40);  // a new block; the old one goes
  ASSERT_NE(grown, 0u);
  EXPECT_EQ(ReadU32(grown - 4), 40u);
  core::CurlFree(grown);
  core::CurlFree(zeroed);
  core::CurlFree(copy);
  ASSERT_EQ(allocs_.size(), 4u);
  for (const AllocCall& call : allocs_)
    EXPECT_EQ(std::get<4>(call), kLibrary);
  ASSERT_EQ(releases_.size(), 4u);
  const uint32_t pointers[] = {plain - 4, grown - 4, zeroed - 4, copy - 4};
  for (size_t i = 0; i < releases_.size(); ++i) {
    EXPECT_EQ(std::get<2>(releases_[i]), kLibrary) << i;
    EXPECT_EQ(std::get<1>(releases_[i]), pointers[i]) << i;
  }
}

}  // namespace
