// An HTTP transfer's server and proxy names are looked up by the network layer's resolver (its
// policy, its time-out), never by libcurl's own resolver.
#include <atomic>
#include <condition_variable>
#include <map>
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

#include "game/online_http_fixture.h"
#include "game/online_https_peer.h"

namespace {

// A resolver double: answers from its table, counts its lookups, and can hold every answer until
// released.
class TableResolver final : public vdk::net::HostResolver {
 public:
  explicit TableResolver(std::map<std::string, std::vector<uint32_t>> table)
      : table_(std::move(table)) {}

  std::optional<std::vector<uint32_t>> Resolve(const std::string& name) override {
    std::unique_lock lock(mutex_);
    asked_.push_back(name);
    released_.wait(lock, [this] { return !holding_; });
    const auto it = table_.find(name);
    if (it == table_.end()) return std::nullopt;
    return it->second;
  }

  void Hold() {
    std::lock_guard lock(mutex_);
    holding_ = true;
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      holding_ = false;
    }
    released_.notify_all();
  }
  std::vector<std::string> asked() {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  std::map<std::string, std::vector<uint32_t>> table_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool holding_ = false;
  std::vector<std::string> asked_;
};

constexpr uint32_t kLoopback = 0x7F000001;
constexpr uint32_t kInternetAddress = 0x08080808;  // never contacted: the policy refuses it
constexpr uint32_t kCouldNotResolveHost = 6;       // CURLE_COULDNT_RESOLVE_HOST

class HttpNameLookupTest : public HttpTransferTestBase {
 protected:
  void TearDown() override {
    if (resolver_) resolver_->Release();
    vdk::net::SetHostResolver(nullptr);
    vdk::net::SetTimeSource(nullptr);
    HttpTransferTestBase::TearDown();
  }

  void UseResolver(std::map<std::string, std::vector<uint32_t>> table) {
    resolver_ = std::make_shared<TableResolver>(std::move(table));
    vdk::net::SetHostResolver(resolver_);
  }

  // The URL, then no proxy (or `proxy`), and no signals.
  void AimAt(const std::string& url, const std::string& proxy = "") {
    ASSERT_TRUE(SetText(CURLOPT_URL, url));
    ASSERT_TRUE(SetText(CURLOPT_PROXY, proxy));
    ASSERT_TRUE(SetWord(CURLOPT_NOSIGNAL, 1));
  }

  std::shared_ptr<TableResolver> resolver_;
};

TEST_F(HttpNameLookupTest, TheServersNameIsAnsweredByTheNetworkLayer) {
  UseResolver({{"game-server.test", {kLoopback}}});
  HttpsPeer server;
  AimAt("https://game-server.test:" + std::to_string(server.port()) + "/status");
  EXPECT_EQ(Perform(), CURLE_OK);
  EXPECT_TRUE(server.accepted());
  EXPECT_NE(server.request().find("Host: game-server.test:"), std::string::npos);
  EXPECT_EQ(resolver_->asked(), std::vector<std::string>{"game-server.test"});
}

TEST_F(HttpNameLookupTest, ANameWithoutAReachableAnswerFailsWithoutLibcurlsResolver) {
  // "localhost" is one the host's resolver knows without the network: it must not be asked.
  struct Case {
    const char* host;
    std::vector<uint32_t> answer;  // empty: the resolver knows no such name
  };
  const Case cases[] = {
      {"far-away.test", {kInternetAddress}},  // reachable only beyond the policy
      {"localhost", {}},                      // unknown to the layer's resolver
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    std::map<std::string, std::vector<uint32_t>> table;
    if (!c.answer.empty()) table[c.host] = c.answer;
    UseResolver(table);
    HttpsPeer server;
    AimAt(std::string("https://") + c.host + ":" + std::to_string(server.port()) + "/");
    EXPECT_EQ(static_cast<uint32_t>(Perform()), kCouldNotResolveHost);
    EXPECT_FALSE(server.accepted());
    EXPECT_EQ(resolver_->asked(), std::vector<std::string>{c.host});
  }
}

TEST_F(HttpNameLookupTest, AnUnknownNameFailsWhileTheInternetIsOff) {
  // No resolver installed: with the internet off the layer answers dotted addresses and
  // "localhost" only, so this lookup never leaves the machine.
  AimAt("https://updates.example.invalid/");
  EXPECT_EQ(static_cast<uint32_t>(Perform()), kCouldNotResolveHost);
}

TEST_F(HttpNameLookupTest, ALookupPastTheTimeOutFailsAndItsLateAnswerIsDropped) {
  vdk::net::NetworkOptions options;
  options.dns_timeout_ms = 3000;
  vdk::net::SetNetworkOptions(options);
  auto time = std::make_shared<vdk::net::ManualTimeSource>(1000);
  vdk::net::SetTimeSource(time);
  UseResolver({{"slow.test", {kLoopback}}});
  resolver_->Hold();
  HttpsPeer server;
  const std::string url = "https://slow.test:" + std::to_string(server.port()) + "/";
  PlantString(kText, url);
  std::atomic<bool> set{false};
  std::thread setter([&] {
    vdk::runtime::GuestThreadScope guest;
    ASSERT_TRUE(guest.ok());
    EXPECT_TRUE(
        tavo::online::foundation::HttpTransferSetOptionValue(kTransfer, CURLOPT_URL, kText));
    set = true;
  });
  while (resolver_->asked().empty())
    std::this_thread::yield();
  time->Advance(2999);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(set);  // still within the time-out
  time->Advance(1);
  setter.join();
  resolver_->Release();  // the late answer
  ASSERT_TRUE(SetText(CURLOPT_PROXY, ""));
  ASSERT_TRUE(SetWord(CURLOPT_NOSIGNAL, 1));
  EXPECT_EQ(static_cast<uint32_t>(Perform()), kCouldNotResolveHost);
  EXPECT_FALSE(server.accepted());
}

TEST_F(HttpNameLookupTest, TheProxysNameIsAnsweredByTheNetworkLayer) {
  UseResolver({{"proxy.test", {kLoopback}}});
  HttpsPeer proxy;
  // The server's address is never connected to: the request goes to the proxy.
  AimAt("https://127.0.0.2:9/page", "proxy.test:" + std::to_string(proxy.port()));
  EXPECT_EQ(Perform(), CURLE_OK);
  EXPECT_TRUE(proxy.accepted());
  ASSERT_FALSE(proxy.requests().empty());
  EXPECT_EQ(proxy.requests()[0].rfind("CONNECT 127.0.0.2:9 HTTP/1.1\r\n", 0), 0u);
  EXPECT_EQ(resolver_->asked(), std::vector<std::string>{"proxy.test"});
}

}  // namespace
