// HTTPS transfers through a proxy (a tunnel the proxy opens with CONNECT): the server a URL names
// must pass the network layer's policy as it would without the proxy (at every connection and
// every request, redirects too), and a transfer the guest gave no proxy uses none, whatever the
// host's proxy variables say.
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "game/online_http_fixture.h"
#include "game/online_https_peer.h"

namespace {

// Sets environment variables for the case's length and puts back what was there.
class ScopedEnvironment {
 public:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class HttpProxyTest : public HttpTransferTestBase {
 protected:
  // The URL and the proxy as the guest sets them, and no signals.
  void Through(const std::string& url, const std::string& proxy) {
    ASSERT_TRUE(SetText(CURLOPT_URL, url));
    ASSERT_TRUE(SetText(CURLOPT_PROXY, proxy));
    ASSERT_TRUE(SetWord(CURLOPT_NOSIGNAL, 1));
  }
};

TEST_F(HttpProxyTest, AServerThePolicyDoesNotReachIsNotReachedThroughAProxy) {
  // The internet is off and no resolver knows these names; the proxy itself is on loopback.
  struct Case {
    const char* url;
    const char* proxy_scheme;
  };
  const Case cases[] = {
      {"https://93.184.216.34/page", ""},  // a tunnel the proxy would open
      {"https://internet-server.example/page", ""},
      {"https://internet-server.example/page", "socks5h://"},  // the name sent to the proxy
      {"https://93.184.216.34/page", "socks4://"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.proxy_scheme) + " " + c.url);
    HttpsPeer proxy;
    Through(c.url, c.proxy_scheme + proxy.address());
    EXPECT_NE(Perform(), CURLE_OK);
    EXPECT_FALSE(proxy.accepted());
    EXPECT_TRUE(proxy.requests().empty());
  }
}

TEST_F(HttpProxyTest, AServerThePolicyReachesIsReachedThroughTheProxy) {
  HttpsPeer proxy;
  // 127.0.0.2 is reachable (loopback); the tunnel is asked of the proxy, which then answers the
  // request inside it as the server.
  Through("https://127.0.0.2:9/page", proxy.address());
  EXPECT_EQ(Perform(), CURLE_OK);
  const std::vector<std::string> heads = proxy.requests();
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_EQ(heads[0].rfind("CONNECT 127.0.0.2:9 HTTP/1.1\r\n", 0), 0u) << heads[0];
  EXPECT_EQ(heads[1].rfind("GET /page HTTP/1.1\r\n", 0), 0u) << heads[1];
}

TEST_F(HttpProxyTest, ARedirectThroughTheProxyGoesNoFurtherThanTheURLsServer) {
  // The proxy keeps its connection open: the redirect would be asked on the same connection. A
  // redirect to plain HTTP is refused as well, even to the same server.
  for (const char* location :
       {"https://93.184.216.34/next", "https://127.0.0.3:9/next", "http://127.0.0.2:9/next"}) {
    SCOPED_TRACE(location);
    HttpsPeer proxy({std::string("HTTP/1.1 302 Found\r\nLocation: ") + location +
                         "\r\nContent-Length: 0\r\n\r\n"});
    Through("https://127.0.0.2:9/page", proxy.address());
    ASSERT_TRUE(SetWord(CURLOPT_FOLLOWLOCATION, 1));
    EXPECT_NE(Perform(), CURLE_OK);
    const std::vector<std::string> heads = proxy.requests();
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_EQ(heads[0].rfind("CONNECT 127.0.0.2:9 HTTP/1.1\r\n", 0), 0u) << heads[0];
    EXPECT_EQ(heads[1].rfind("GET /page HTTP/1.1\r\n", 0), 0u) << heads[1];
  }
}

TEST_F(HttpProxyTest, TheHostsProxyVariablesAreNeverUsed) {
  HttpsPeer proxy;
  const std::string proxy_url = "http://" + proxy.address();
  ScopedEnvironment environment;
  for (const char* name : {"http_proxy", "HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"})
    environment.Set(name, proxy_url.c_str());
  for (const char* name : {"NO_PROXY", "no_proxy"})
    environment.Set(name, nullptr);
  // A transfer the guest gave no proxy, and one whose proxy was set and then taken away.
  for (const bool proxy_taken_away : {false, true}) {
    SCOPED_TRACE(proxy_taken_away);
    HttpsPeer server;
    ASSERT_TRUE(
        SetText(CURLOPT_URL, "https://127.0.0.1:" + std::to_string(server.port()) + "/direct"));
    if (proxy_taken_away) {
      ASSERT_TRUE(SetText(CURLOPT_PROXY, proxy.address()));
      ASSERT_TRUE(SetWord(CURLOPT_PROXY, 0));
    }
    ASSERT_TRUE(SetWord(CURLOPT_NOSIGNAL, 1));
    EXPECT_EQ(Perform(), CURLE_OK);
    const std::vector<std::string> heads = server.requests();
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].rfind("GET /direct HTTP/1.1\r\n", 0), 0u) << heads[0];
  }
  EXPECT_FALSE(proxy.accepted());
}

}  // namespace
