// HttpTransferTestBase: OnlineTest with libcurl initialised for the case, the network layer
// reaching loopback alone, and a transfer record at kTransfer holding a fresh easy handle.
// LoopbackListener: a listening TCP socket on 127.0.0.1 for the tests' servers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vdkruntime/net/options.h>

#include "game/online_fixture.h"
#include "online/core_runtime/http/curl_handles.h"
#include "online/foundation/http/transfer_options.h"

class LoopbackListener {
 public:
  LoopbackListener() {
    socket_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(socket_, 1);
    socklen_t length = sizeof(address);
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~LoopbackListener() { close(socket_); }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  uint16_t port() const { return port_; }
  // The next connection, or -1 once Stop has been called.
  int Accept() const { return accept(socket_, nullptr, nullptr); }
  // Ends an Accept still waiting.
  void Stop() const { shutdown(socket_, SHUT_RDWR); }

 private:
  int socket_ = -1;
  uint16_t port_ = 0;
};

class HttpTransferTestBase : public OnlineTest {
 protected:
  static constexpr uint32_t kTransfer = 0x82600000;  // first word, easy handle, last result
  static constexpr uint32_t kCell = 0x82600020;      // an option value or an information item
  static constexpr uint32_t kText = 0x82601000;      // option texts
  static constexpr uint32_t kNotYetSet = 0xA5A5A5A5;

  void SetUp() override {
    OnlineTest::SetUp();
    ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
    vdk::net::NetworkOptions options;
    options.reach = vdk::net::ReachabilityPolicy{};  // loopback alone
    vdk::net::SetNetworkOptions(options);
    easy_ = tavo::online::core_runtime::NewCurlEasyHandle();
    ASSERT_NE(easy_, 0u);
    PlantU32(kTransfer, 0x82000100);
    PlantU32(kTransfer + 4, easy_);
    PlantU32(kTransfer + 8, kNotYetSet);
  }
  void TearDown() override {
    tavo::online::core_runtime::CloseCurlHandle(easy_);
    vdk::net::SetNetworkOptions(std::nullopt);
    curl_global_cleanup();
    OnlineTest::TearDown();
  }

  uint32_t LastResult() const { return ReadU32(kTransfer + 8); }

  bool SetWord(uint32_t option, uint32_t value) {
    PlantU32(kCell, value);
    return tavo::online::foundation::HttpTransferSetOption(kTransfer, option, kCell);
  }
  bool SetWide(uint32_t option, uint64_t value) {
    PlantU64(kCell, value);
    return tavo::online::foundation::HttpTransferSetOption64(kTransfer, option, kCell);
  }
  bool SetText(uint32_t option, const std::string& text) {
    PlantString(kText, text);
    return SetWord(option, kText);
  }

  // The transfer's URL on a loopback server and no proxy (whatever the environment says).
  void Aim(const std::string& scheme, uint16_t port, const std::string& path) {
    ASSERT_TRUE(SetText(CURLOPT_URL, scheme + "://127.0.0.1:" + std::to_string(port) + path));
    ASSERT_TRUE(SetText(CURLOPT_PROXY, ""));
    ASSERT_TRUE(SetWord(CURLOPT_NOSIGNAL, 1));
  }

  CURL* Easy() const { return tavo::online::core_runtime::CurlEasyOf(easy_); }
  CURLcode Perform() const { return curl_easy_perform(Easy()); }

  uint32_t easy_ = 0;
};
