// Transfers through an HTTP client against loopback HTTPS servers of the test's own: the client's
// multi handle performs them, its settings reach the easy handle, and its progress query reads
// them; an untrusted certificate and a redirect to plain HTTP are refused.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_http_fixture.h"
#include "game/online_https_peer.h"
#include "online/collections/proxy_settings.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/http/curl_handles.h"
#include "online/core_runtime/http/transfer_group.h"
#include "online/core_runtime/http/transfer_setters.h"
#include "online/foundation/framework/class.h"
#include "online/online_methods.h"
#include "online/serialisation/serialisation_api.h"
#include "online/serialisation/serialisation_records.h"

namespace {

namespace ser = tavo::online::serialisation;
namespace core = tavo::online::core_runtime;

constexpr vdk::own::Block kRun = tavo::online::MethodRun(48, tavo::online::MethodGroup::kHttp);
constexpr uint32_t kRequestDelete = kRun.Address(56);
constexpr std::array<uint32_t, 1> kRequestSlots{kRequestDelete};
constinit const tavo::online::foundation::FrameworkClass kRequestClass{"LoopbackRequest",
                                                                       kRequestSlots};

constexpr uint32_t kCall = 0x82602000;  // call id at +48
constexpr uint32_t kOut = 0x82602100;
constexpr uint32_t kArgs = 0x82602200;
constexpr uint32_t kCallId = 5;
constexpr uint32_t kRequestId = 1;

class OnlineHttpLoopbackTest : public HttpTransferTestBase {
 protected:
  void SetUp() override {
    HttpTransferTestBase::SetUp();
    // The request the client's table holds is the fixture's transfer; its deletion is the case's.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(
        kRequestDelete, [](uint32_t request, uint32_t) { return request; });
    PlantU32(kTransfer, kRequestClass.Table());
    client_ = core::FrameworkNew(sizeof(ser::PolledHttpClientRecord), 0, 0);
    ser::ConstructPolledHttpClient(client_, 0);
    ser::InitialiseHttpClient(client_);
    PlantU32(kCall + 48, kCallId);
  }
  void TearDown() override {
    // The client's teardown takes the request's easy handle out of its multi handle itself.
    if (client_ != 0) vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, client_, 1);
    HttpTransferTestBase::TearDown();
  }

  // The fixture's transfer as the client's request, its settings applied, added to the multi
  // handle and performed until it ends (bounded): libcurl's result.
  CURLcode Run(uint16_t port, const std::string& path) {
    Aim(port, path);
    EXPECT_TRUE(core::HttpTransferSetWriteCallback(kTransfer, 0, 0));  // the body is dropped
    EXPECT_TRUE(ser::SetHttpRequest(client_, kRequestId, kTransfer));
    EXPECT_TRUE(ser::AddHttpRequestRecord(client_, kCallId, kRequestId, 0, 0));
    ser::ApplyTransferSettings(client_, kRequestId);
    EXPECT_EQ(core::HttpMultiAdd(client_, easy_), CURLM_OK);
    CURLM* multi = core::CurlMultiOf(ReadU32(client_ + 68));
    for (int round = 0; round < 400; ++round) {
      EXPECT_EQ(core::HttpMultiPerform(client_), CURLM_OK);
      if (ReadU32(client_ + 72) == 0) break;  // no transfer running
      curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    CURLMsg* message = core::HttpMultiInfoRead(client_, 0);
    if (message == nullptr || message->msg != CURLMSG_DONE) return CURLE_OPERATION_TIMEDOUT;
    return message->data.result;
  }
  uint32_t Progress() { return ser::GetTransferProgress(client_, kCall, kOut, kOut + 8); }

  uint32_t client_ = 0;
};

TEST_F(OnlineHttpLoopbackTest, AGetThroughTheClientReportsItsProgress) {
  HttpsPeer server({"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"});
  // The client's receive buffer size reaches the request.
  PlantU32(kArgs, 16384);
  EXPECT_EQ(ser::HttpClientSetOption(client_, 2, kArgs), 0u);
  EXPECT_EQ(Progress(), 2u);  // no request for the call yet
  EXPECT_EQ(Run(server.port(), "/data"), CURLE_OK);
  EXPECT_EQ(Progress(), 1u);
  EXPECT_EQ(ReadU64(kOut), 5u);           // received
  EXPECT_EQ(ReadU64(kOut + 8), 5u);       // total
  EXPECT_EQ(ReadU32(kTransfer + 8), 0u);  // the settings' libcurl codes
  EXPECT_NE(server.request().find("GET /data"), std::string::npos);
  // The upload side of a GET: nothing sent, at the floor.
  EXPECT_EQ(ser::TransferTableUploadProgress(client_, kCall, kOut, kOut + 8), 0u);
  EXPECT_EQ(ReadU64(kOut), 0u);
  EXPECT_EQ(ReadU64(kOut + 8), 0u);
}

TEST_F(OnlineHttpLoopbackTest, TheClientsTeardownTakesItsRequestsOutOfItsMultiHandle) {
  HttpsPeer server({"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"});
  ASSERT_EQ(Run(server.port(), "/"), CURLE_OK);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, client_, 1);
  client_ = 0;
  // Another multi handle takes the easy handle: it is attached to none any more.
  CURLM* other = curl_multi_init();
  EXPECT_EQ(curl_multi_add_handle(other, Easy()), CURLM_OK);
  curl_multi_remove_handle(other, Easy());
  curl_multi_cleanup(other);
}

TEST_F(OnlineHttpLoopbackTest, AServerWithACertificateNobodyTrustsIsRefused) {
  HttpsPeer server({"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"});
  core::CloseCurlHandle(easy_);
  easy_ = core::NewCurlEasyHandle();  // trusts only the system's authorities
  PlantU32(kTransfer + 4, easy_);
  EXPECT_EQ(Run(server.port(), "/"), CURLE_PEER_FAILED_VERIFICATION);
  EXPECT_EQ(Progress(), 0u);
  EXPECT_EQ(ReadU64(kOut), 0u);
  EXPECT_EQ(server.request(), "");
}

TEST_F(OnlineHttpLoopbackTest, ARedirectToPlainHttpIsRefused) {
  HttpsPeer plain;
  HttpsPeer server({"HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" +
                    std::to_string(plain.port()) + "/plain\r\nContent-Length: 0\r\n\r\n"});
  ASSERT_TRUE(core::HttpTransferSetFollowLocation(kTransfer, 1));
  EXPECT_EQ(Run(server.port(), "/moved"), CURLE_UNSUPPORTED_PROTOCOL);
  EXPECT_FALSE(plain.accepted());
  EXPECT_EQ(Progress(), 0u);
}

TEST_F(OnlineHttpLoopbackTest, TheRequestGoesThroughTheFrameworksProxySettingWithItsLogin) {
  HttpsPeer proxy;
  tavo::online::collections::SetFrameworkProxySetting(
      {"127.0.0.1", proxy.port(), "user", "secret"});
  // The proxy opens the tunnel and answers inside it as the server.
  EXPECT_EQ(Run(9, "/via"), CURLE_OK);
  const std::vector<std::string> heads = proxy.requests();
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_EQ(heads[0].rfind("CONNECT 127.0.0.1:9 HTTP/1.1\r\n", 0), 0u) << heads[0];
  EXPECT_NE(heads[0].find("Proxy-Authorization: Basic dXNlcjpzZWNyZXQ="), std::string::npos);
  EXPECT_EQ(heads[1].rfind("GET /via HTTP/1.1\r\n", 0), 0u) << heads[1];
  tavo::online::collections::ClearFrameworkProxySetting();
}

}  // namespace
