// HTTP transfers through a proxy: the server a URL names must pass the network layer's policy as
// it would without the proxy (at every connection and every request, redirects too), and a
// transfer the guest gave no proxy uses none, whatever the host's proxy variables say.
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

namespace {

constexpr char kEmptyReply[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";

// A loopback HTTP peer (a server, or a proxy: it answers whatever it is asked) that keeps its
// connections open between requests: it records every request head it reads and answers each
// with the next of its replies (the empty 200 reply once they are used up).
class RecordingPeer {
 public:
  explicit RecordingPeer(std::vector<std::string> replies = {})
      : replies_(std::move(replies)), thread_([this] { Serve(); }) {}
  ~RecordingPeer() {
    stopping_ = true;
    listener_.Stop();
    {
      std::lock_guard lock(mutex_);
      if (connection_ >= 0) shutdown(connection_, SHUT_RDWR);
    }
    thread_.join();
  }
  RecordingPeer(const RecordingPeer&) = delete;
  RecordingPeer& operator=(const RecordingPeer&) = delete;

  uint16_t port() const { return listener_.port(); }
  std::string address() const { return "127.0.0.1:" + std::to_string(port()); }
  bool accepted() const { return accepted_; }
  std::vector<std::string> heads() {
    std::lock_guard lock(mutex_);
    return heads_;
  }

 private:
  void Serve() {
    while (!stopping_) {
      const int connection = listener_.Accept();
      if (connection < 0) return;
      accepted_ = true;
      {
        std::lock_guard lock(mutex_);
        connection_ = connection;
      }
      if (stopping_) shutdown(connection, SHUT_RDWR);
      ServeConnection(connection);
      {
        std::lock_guard lock(mutex_);
        connection_ = -1;
      }
      close(connection);
    }
  }

  void ServeConnection(int connection) {
    std::string pending;
    char buffer[2048];
    for (;;) {
      const size_t end = pending.find("\r\n\r\n");
      if (end == std::string::npos) {
        const ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
        if (got <= 0) return;
        pending.append(buffer, static_cast<size_t>(got));
        continue;
      }
      std::string reply = kEmptyReply;
      {
        std::lock_guard lock(mutex_);
        heads_.push_back(pending.substr(0, end + 4));
        if (next_ < replies_.size()) reply = replies_[next_++];
      }
      pending.erase(0, end + 4);
      send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
    }
  }

  LoopbackListener listener_;
  std::vector<std::string> replies_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> accepted_{false};
  std::mutex mutex_;
  int connection_ = -1;
  size_t next_ = 0;
  std::vector<std::string> heads_;
  std::thread thread_;  // last: starts once the rest is made
};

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
      {"http://93.184.216.34/page", ""},
      {"http://internet-server.example/page", ""},
      {"https://93.184.216.34/page", ""},  // a tunnel the proxy would open
      {"http://internet-server.example/page", "socks5h://"},  // the name sent to the proxy
      {"http://93.184.216.34/page", "socks4://"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.proxy_scheme) + " " + c.url);
    RecordingPeer proxy;
    Through(c.url, c.proxy_scheme + proxy.address());
    EXPECT_NE(Perform(), CURLE_OK);
    EXPECT_FALSE(proxy.accepted());
    EXPECT_TRUE(proxy.heads().empty());
  }
}

TEST_F(HttpProxyTest, AServerThePolicyReachesIsReachedThroughTheProxy) {
  RecordingPeer proxy;
  // 127.0.0.2 is reachable (loopback); the request goes to the proxy, which answers it.
  Through("http://127.0.0.2:9/page", proxy.address());
  EXPECT_EQ(Perform(), CURLE_OK);
  const std::vector<std::string> heads = proxy.heads();
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(heads[0].rfind("GET http://127.0.0.2:9/page HTTP/1.1\r\n", 0), 0u) << heads[0];
}

TEST_F(HttpProxyTest, ARedirectThroughTheProxyGoesNoFurtherThanTheURLsServer) {
  // The proxy keeps its connection open: the redirect would be asked on the same connection.
  for (const char* location : {"http://93.184.216.34/next", "http://127.0.0.3:9/next"}) {
    SCOPED_TRACE(location);
    RecordingPeer proxy({std::string("HTTP/1.1 302 Found\r\nLocation: ") + location +
                         "\r\nContent-Length: 0\r\n\r\n"});
    Through("http://127.0.0.2:9/page", proxy.address());
    ASSERT_TRUE(SetWord(CURLOPT_FOLLOWLOCATION, 1));
    EXPECT_NE(Perform(), CURLE_OK);
    const std::vector<std::string> heads = proxy.heads();
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].rfind("GET http://127.0.0.2:9/page HTTP/1.1\r\n", 0), 0u) << heads[0];
  }
}

TEST_F(HttpProxyTest, TheHostsProxyVariablesAreNeverUsed) {
  RecordingPeer proxy;
  const std::string proxy_url = "http://" + proxy.address();
  ScopedEnvironment environment;
  for (const char* name : {"http_proxy", "HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"})
    environment.Set(name, proxy_url.c_str());
  for (const char* name : {"NO_PROXY", "no_proxy"})
    environment.Set(name, nullptr);
  // A transfer the guest gave no proxy, and one whose proxy was set and then taken away.
  for (const bool proxy_taken_away : {false, true}) {
    SCOPED_TRACE(proxy_taken_away);
    RecordingPeer server;
    ASSERT_TRUE(
        SetText(CURLOPT_URL, "http://127.0.0.1:" + std::to_string(server.port()) + "/direct"));
    if (proxy_taken_away) {
      ASSERT_TRUE(SetText(CURLOPT_PROXY, proxy.address()));
      ASSERT_TRUE(SetWord(CURLOPT_PROXY, 0));
    }
    ASSERT_TRUE(SetWord(CURLOPT_NOSIGNAL, 1));
    EXPECT_EQ(Perform(), CURLE_OK);
    const std::vector<std::string> heads = server.heads();
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].rfind("GET /direct HTTP/1.1\r\n", 0), 0u) << heads[0];
  }
  EXPECT_FALSE(proxy.accepted());
}

}  // namespace
