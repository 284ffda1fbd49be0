// HTTP transfers: the generic option and information calls, the named setters, and transfers to
// a loopback HTTPS server the test runs, with guest write, header and read functions.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vdkruntime/net/options.h>

#include "game/online_http_fixture.h"
#include "game/online_https_peer.h"
#include "online/core_runtime/http/curl_handles.h"
#include "online/core_runtime/http/transfer_setters.h"
#include "online/foundation/http/transfer_options.h"
#include "online/online_methods.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace foundation = tavo::online::foundation;

constexpr uint32_t kWrite = tavo::online::MethodBlockOf(44).Address(762);
constexpr uint32_t kHeader = tavo::online::MethodBlockOf(44).Address(763);
constexpr uint32_t kRead = tavo::online::MethodBlockOf(44).Address(764);
constexpr uint32_t kWriteData = 0x11110001;
constexpr uint32_t kHeaderData = 0x22220002;
constexpr uint32_t kReadData = 0x33330003;

// libcurl's codes, as numbers.
constexpr uint32_t kOk = 0;
constexpr uint32_t kUnsupportedProtocol = 1;
constexpr uint32_t kCouldNotConnect = 7;
constexpr uint32_t kBadArgument = 43;
constexpr uint32_t kUnknownOption = 48;
// The protocol lists' option numbers (libcurl marks their names as deprecated).
constexpr uint32_t kProtocolsOption = 181;
constexpr uint32_t kRedirectProtocolsOption = 182;

using Callback = uint32_t(uint32_t, uint32_t, uint32_t, uint32_t);

class HttpTransferTest : public HttpTransferTestBase {
 protected:
  void Aim(const HttpsPeer& server, const std::string& path) {
    HttpTransferTestBase::Aim(server.port(), path);
  }

  // A guest function that appends what it is given to `into` and takes it all.
  void RegisterReceiver(uint32_t function, uint32_t expected_data, std::string& into) {
    RegisterDouble<Callback>(function, [this, expected_data, &into](uint32_t bytes, uint32_t size,
                                                                    uint32_t count, uint32_t data) {
      EXPECT_EQ(data, expected_data);
      const std::vector<uint8_t> got = ReadBytes(bytes, size * count);
      into.append(got.begin(), got.end());
      return size * count;
    });
  }
  void RegisterReceivers() {
    RegisterReceiver(kWrite, kWriteData, body_);
    RegisterReceiver(kHeader, kHeaderData, headers_);
  }

  std::string body_;
  std::string headers_;
};

TEST_F(HttpTransferTest, EveryCallKeepsLibcurlsCodeAsTheLastResult) {
  EXPECT_FALSE(SetWord(0, 1));  // no such option
  EXPECT_EQ(LastResult(), kUnknownOption);
  EXPECT_TRUE(SetWord(CURLOPT_FOLLOWLOCATION, 1));
  EXPECT_EQ(LastResult(), kOk);
  // Number values widen with their sign: 0xFFFFFFFE is a body size of -2, which libcurl refuses.
  EXPECT_FALSE(SetWord(CURLOPT_INFILESIZE, 0xFFFFFFFE));
  EXPECT_EQ(LastResult(), kBadArgument);
  EXPECT_TRUE(SetWord(CURLOPT_INFILESIZE, 0xFFFFFFFF));  // -1: unknown
  EXPECT_EQ(LastResult(), kOk);

  // A transfer whose easy handle the table does not know calls nothing.
  PlantU32(kTransfer + 4, 0x12345678);
  EXPECT_FALSE(SetWord(CURLOPT_FOLLOWLOCATION, 1));
  EXPECT_EQ(LastResult(), kBadArgument);
  PlantU32(kCell + 8, kNotYetSet);
  EXPECT_FALSE(foundation::HttpTransferGetInfo(kTransfer, CURLINFO_RESPONSE_CODE, kCell + 8));
  EXPECT_EQ(ReadU32(kCell + 8), kNotYetSet);
}

TEST_F(HttpTransferTest, TheWideFormPassesAllSixtyFourBits) {
  // libcurl refuses a body size below -1: a value whose low word is 0 is refused only when its
  // high word arrives.
  EXPECT_FALSE(SetWide(CURLOPT_POSTFIELDSIZE_LARGE, 0x8000000000000000ull));
  EXPECT_EQ(LastResult(), kBadArgument);
  EXPECT_TRUE(SetWide(CURLOPT_POSTFIELDSIZE_LARGE, 0x0000000100000000ull));  // 4 GB
  EXPECT_EQ(LastResult(), kOk);
  // The 32-bit form of the size option widens with the sign: 0xFFFFFFFE is -2.
  EXPECT_FALSE(SetWord(CURLOPT_POSTFIELDSIZE_LARGE, 0xFFFFFFFE));
  EXPECT_EQ(LastResult(), kBadArgument);
  // A number option is not taken in the wide form.
  EXPECT_FALSE(SetWide(CURLOPT_FOLLOWLOCATION, 1));
  EXPECT_EQ(LastResult(), kBadArgument);
}

TEST_F(HttpTransferTest, InformationGoesToTheGuestVariableOnlyWhenLibcurlAnswers) {
  PlantU32(kCell, kNotYetSet);
  EXPECT_TRUE(foundation::HttpTransferGetInfo(kTransfer, CURLINFO_RESPONSE_CODE, kCell));
  EXPECT_EQ(ReadU32(kCell), 0u);  // no response yet
  EXPECT_EQ(LastResult(), kOk);

  PlantU64(kCell, 0xA5A5A5A5A5A5A5A5ull);
  EXPECT_TRUE(foundation::HttpTransferGetInfo(kTransfer, CURLINFO_SIZE_DOWNLOAD_T, kCell));
  EXPECT_EQ(ReadU64(kCell), 0u);
  PlantDouble(kCell, 7.5);
  EXPECT_TRUE(foundation::HttpTransferGetInfo(kTransfer, CURLINFO_TOTAL_TIME, kCell));
  EXPECT_EQ(ReadDouble(kCell), 0.0);

  PlantU32(kCell, kNotYetSet);
  EXPECT_FALSE(foundation::HttpTransferGetInfo(kTransfer, CURLINFO_LONG + 999, kCell));
  EXPECT_EQ(LastResult(), kUnknownOption);
  EXPECT_EQ(ReadU32(kCell), kNotYetSet);
  EXPECT_TRUE(foundation::HttpTransferGetInfo(kTransfer, CURLINFO_RESPONSE_CODE, kCell));
  EXPECT_EQ(LastResult(), kOk);  // the next successful call resets it

  // Items with no guest form, and no variable, are refused.
  EXPECT_FALSE(foundation::HttpTransferGetInfo(kTransfer, CURLINFO_EFFECTIVE_URL, kCell));
  EXPECT_EQ(LastResult(), kBadArgument);
  EXPECT_FALSE(foundation::HttpTransferGetInfo(kTransfer, CURLINFO_RESPONSE_CODE, 0));
  EXPECT_EQ(LastResult(), kBadArgument);
}

TEST_F(HttpTransferTest, OptionValuesAreTranslatedByKind) {
  struct Case {
    const char* what;
    uint32_t option;
    uint32_t value;
    uint32_t code;
  };
  const uint32_t share = core::NewCurlShareHandle();
  ASSERT_NE(share, 0u);
  const Case cases[] = {
      {"the share handle", CURLOPT_SHARE, share, kOk},
      {"no share", CURLOPT_SHARE, 0, kOk},
      {"an unknown share handle", CURLOPT_SHARE, 0x12345678, kBadArgument},
      {"no header list", CURLOPT_HTTPHEADER, 0, kOk},
      {"a word that is no header list", CURLOPT_HTTPHEADER, kText, kBadArgument},
      {"the write data word", CURLOPT_WRITEDATA, kWriteData, kOk},
      {"a guest write function", CURLOPT_WRITEFUNCTION, kWrite, kOk},
      {"a pointer option the requests do not use", CURLOPT_ERRORBUFFER, kText, kUnknownOption},
      {"a function option the requests do not use", CURLOPT_XFERINFOFUNCTION, kWrite,
       kUnknownOption},
      {"a blob option", CURLOPT_SSLCERT_BLOB, kText, kUnknownOption},
  };
  for (const Case& c : cases) {
    PlantU32(kTransfer + 8, kNotYetSet);
    EXPECT_EQ(SetWord(c.option, c.value), c.code == kOk) << c.what;
    EXPECT_EQ(LastResult(), c.code) << c.what;
  }
  EXPECT_TRUE(SetWord(CURLOPT_SHARE, 0));
  EXPECT_TRUE(core::CloseCurlHandle(share));

  const std::string url = "https://127.0.0.1/";
  EXPECT_TRUE(SetText(CURLOPT_URL, url));
  EXPECT_TRUE(SetWord(CURLOPT_URL, 0));  // back to none
  const std::string longest = url + std::string(foundation::kHttpOptionTextMax - url.size(), 'a');
  EXPECT_TRUE(SetText(CURLOPT_URL, longest));
  EXPECT_FALSE(SetText(CURLOPT_URL, longest + "a"));
  EXPECT_EQ(LastResult(), kBadArgument);
}

TEST_F(HttpTransferTest, NamedSettersStopAtTheFirstFailure) {
  EXPECT_TRUE(core::HttpTransferSetFollowLocation(kTransfer, 0x100));  // low byte 0: off
  EXPECT_TRUE(core::HttpTransferSetFollowLocation(kTransfer, 0x80));
  PlantU32(kTransfer + 8, kNotYetSet);
  EXPECT_TRUE(core::HttpTransferSetBufferSize(kTransfer, 1024));
  EXPECT_EQ(LastResult(), kOk);

  for (uint32_t method = 0; method < 3; ++method) {
    PlantU32(kTransfer + 8, kNotYetSet);
    EXPECT_TRUE(core::HttpTransferSetMethod(kTransfer, method)) << method;
    EXPECT_EQ(LastResult(), kOk) << method;
  }
  EXPECT_FALSE(core::HttpTransferSetMethod(kTransfer, 3));
  EXPECT_EQ(LastResult(), kUnknownOption);

  EXPECT_TRUE(core::HttpTransferSetWriteCallback(kTransfer, kWrite, kWriteData));
  EXPECT_TRUE(core::HttpTransferSetHeaderCallback(kTransfer, kHeader, kHeaderData));
  EXPECT_TRUE(core::HttpTransferSetReadCallback(kTransfer, kRead, kReadData, -1));
  EXPECT_EQ(LastResult(), kOk);
  // A body size below -1 is refused at the first size option.
  EXPECT_FALSE(core::HttpTransferSetReadCallback(kTransfer, kRead, kReadData, -2));
  EXPECT_EQ(LastResult(), kBadArgument);

  PlantU32(kTransfer + 4, 0x12345678);  // no easy handle: the first option already fails
  EXPECT_FALSE(core::HttpTransferSetWriteCallback(kTransfer, kWrite, kWriteData));
  EXPECT_EQ(LastResult(), kBadArgument);
  EXPECT_EQ(core::HttpTransferGetResponseCode(kTransfer), 0);
  EXPECT_EQ(LastResult(), kBadArgument);
}

TEST_F(HttpTransferTest, AGetOnLoopbackReachesTheGuestWriteAndHeaderFunctions) {
  HttpsPeer server(
      {"HTTP/1.1 201 Created\r\nContent-Length: 5\r\nX-Test: yes\r\nConnection: close\r\n\r\n"
       "hello"});
  RegisterReceivers();
  Aim(server, "/status?x=1");
  ASSERT_TRUE(core::HttpTransferSetMethod(kTransfer, 0));
  ASSERT_TRUE(core::HttpTransferSetWriteCallback(kTransfer, kWrite, kWriteData));
  ASSERT_TRUE(core::HttpTransferSetHeaderCallback(kTransfer, kHeader, kHeaderData));

  EXPECT_EQ(Perform(), CURLE_OK);
  EXPECT_EQ(core::HttpTransferGetResponseCode(kTransfer), 201);
  EXPECT_EQ(LastResult(), kOk);
  EXPECT_EQ(body_, "hello");
  EXPECT_EQ(headers_.rfind("HTTP/1.1 201 Created\r\n", 0), 0u) << headers_;
  EXPECT_NE(headers_.find("X-Test: yes\r\n"), std::string::npos) << headers_;
  EXPECT_EQ(server.request().rfind("GET /status?x=1 HTTP/1.1\r\n", 0), 0u) << server.request();
}

TEST_F(HttpTransferTest, APostOnLoopbackTakesItsBodyFromTheGuestReadFunction) {
  HttpsPeer server({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"});
  RegisterReceivers();
  uint32_t reads = 0;
  RegisterDouble<Callback>(
      kRead, [&](uint32_t buffer, uint32_t size, uint32_t count, uint32_t data) -> uint32_t {
        EXPECT_EQ(data, kReadData);
        EXPECT_GE(size * count, 4u);
        if (reads++ > 0) return 0;  // the end of the body
        PlantString(buffer, "ping");
        return 4;
      });
  Aim(server, "/post");
  ASSERT_TRUE(core::HttpTransferSetMethod(kTransfer, 1));
  ASSERT_TRUE(core::HttpTransferSetWriteCallback(kTransfer, kWrite, kWriteData));
  ASSERT_TRUE(core::HttpTransferSetReadCallback(kTransfer, kRead, kReadData, 4));

  EXPECT_EQ(Perform(), CURLE_OK);
  EXPECT_EQ(core::HttpTransferGetResponseCode(kTransfer), 200);
  EXPECT_EQ(body_, "ok");
  const std::string& request = server.request();
  EXPECT_EQ(request.rfind("POST /post HTTP/1.1\r\n", 0), 0u) << request;
  EXPECT_NE(request.find("Content-Length: 4\r\n"), std::string::npos) << request;
  EXPECT_EQ(request.substr(request.size() - 4), "ping");
}

TEST_F(HttpTransferTest, AGuestReadFunctionAnsweringPastItsBufferStopsTheTransfer) {
  HttpsPeer server({"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"});
  RegisterDouble<Callback>(
      kRead, [](uint32_t, uint32_t size, uint32_t count, uint32_t) { return size * count + 1; });
  Aim(server, "/post");
  ASSERT_TRUE(core::HttpTransferSetMethod(kTransfer, 1));
  ASSERT_TRUE(core::HttpTransferSetReadCallback(kTransfer, kRead, kReadData, 4));
  EXPECT_EQ(Perform(), CURLE_ABORTED_BY_CALLBACK);
}

TEST_F(HttpTransferTest, AWriteFunctionTakingLessStopsTheTransfer) {
  HttpsPeer server({"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"});
  RegisterDouble<Callback>(kWrite, [](uint32_t, uint32_t, uint32_t, uint32_t) { return 0u; });
  Aim(server, "/");
  ASSERT_TRUE(core::HttpTransferSetWriteCallback(kTransfer, kWrite, kWriteData));
  EXPECT_EQ(Perform(), CURLE_WRITE_ERROR);
}

TEST_F(HttpTransferTest, ANewEasyHandleStartsWithoutTheClosedOnesFunctions) {
  RegisterReceivers();
  ASSERT_TRUE(core::HttpTransferSetWriteCallback(kTransfer, kWrite, kWriteData));
  // Many handles made and closed in turn: none inherits the bridged function of another, even
  // where its object takes a released one's place.
  for (int round = 0; round < 8; ++round) {
    EXPECT_TRUE(core::CloseCurlHandle(easy_));
    NewEasyHandle();
    HttpsPeer server({"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"});
    Aim(server, "/");
    ASSERT_TRUE(SetWord(CURLOPT_WRITEDATA, kWriteData));  // data, but no function yet
    EXPECT_EQ(Perform(), CURLE_OK) << round;
    EXPECT_EQ(body_, "") << round;  // the body taken and dropped
  }
}

TEST_F(HttpTransferTest, TheNetworkPolicyAndTheProtocolsBoundWhatATransferReaches) {
  {
    HttpsPeer server({"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"});
    vdk::net::NetworkOptions options;
    options.reach.loopback = false;  // nothing reachable
    vdk::net::SetNetworkOptions(options);
    Aim(server, "/");
    EXPECT_EQ(Perform(), CURLE_COULDNT_CONNECT);
    EXPECT_EQ(static_cast<uint32_t>(CURLE_COULDNT_CONNECT), kCouldNotConnect);
    EXPECT_FALSE(server.accepted());
  }
  // Only HTTPS: plain HTTP, even to a server the policy reaches, is refused before connecting.
  {
    vdk::net::NetworkOptions options;
    options.reach = vdk::net::ReachabilityPolicy{};  // loopback alone
    vdk::net::SetNetworkOptions(options);
    HttpsPeer server;
    ASSERT_TRUE(SetText(CURLOPT_URL, "http://127.0.0.1:" + std::to_string(server.port()) + "/"));
    EXPECT_EQ(static_cast<uint32_t>(Perform()), kUnsupportedProtocol);
    EXPECT_FALSE(server.accepted());
  }
  ASSERT_TRUE(SetText(CURLOPT_URL, "file:///etc/hostname"));
  EXPECT_EQ(static_cast<uint32_t>(Perform()), kUnsupportedProtocol);
  EXPECT_FALSE(SetWord(kProtocolsOption, 0xFFFFFFFF));  // not one a transfer may set
  EXPECT_EQ(LastResult(), kUnknownOption);
  EXPECT_EQ(static_cast<uint32_t>(Perform()), kUnsupportedProtocol);
}

TEST_F(HttpTransferTest, TheHostUsersStoredLoginsAreNeverSent) {
  // A stored login for the loopback server in the home folder libcurl would read it from.
  char folder[] = "/tmp/tavo-netrc-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string netrc = std::string(folder) + "/.netrc";
  {
    std::FILE* file = std::fopen(netrc.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("machine 127.0.0.1 login player password stored-secret\n", file);
    std::fclose(file);
  }
  const char* home = std::getenv("HOME");
  const std::string saved_home = home != nullptr ? home : "";
  setenv("HOME", folder, 1);

  HttpsPeer server({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"});
  Aim(server, "/");
  EXPECT_FALSE(SetWord(CURLOPT_NETRC, CURL_NETRC_REQUIRED));  // not one a transfer may set
  EXPECT_EQ(LastResult(), kUnknownOption);
  using Discard = size_t (*)(char*, size_t, size_t, void*);
  const Discard discard = [](char*, size_t size, size_t count, void*) { return size * count; };
  curl_easy_setopt(Easy(), CURLOPT_WRITEFUNCTION, discard);
  EXPECT_EQ(Perform(), CURLE_OK);

  if (home != nullptr) {
    setenv("HOME", saved_home.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
  std::remove(netrc.c_str());
  rmdir(folder);
  EXPECT_EQ(server.request().find("Authorization:"), std::string::npos) << server.request();
}

// A transfer's own time limit shortens the process-wide one and never lifts it: against a peer
// that takes the connection and never answers, with process-wide limits of a minute (or, for
// the asks to lift it, a total of 300 ms), each transfer ends timed out within seconds.
TEST_F(HttpTransferTest, ATransfersOwnTimeLimitShortensTheProcessWideOneAndNeverLiftsIt) {
  struct Case {
    const char* what;
    long total_ms;    // the process-wide total
    uint32_t own_ms;  // the transfer's own limit
  };
  for (const Case& c : {Case{"shortened", 60'000, 200}, Case{"0 is not no limit", 300, 0},
                        Case{"a longer one is not taken", 300, 100'000'000}}) {
    foundation::SetHttpTransferTimeouts({60'000, c.total_ms, 60'000});
    LoopbackListener silent;
    core::CloseCurlHandle(easy_);
    NewEasyHandle();
    HttpTransferTestBase::Aim(silent.port(), "/silent");
    EXPECT_TRUE(SetWord(CURLOPT_TIMEOUT_MS, c.own_ms)) << c.what;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Perform(), CURLE_OPERATION_TIMEDOUT) << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << c.what;
  }
  foundation::SetHttpTransferTimeouts({});
}

TEST_F(HttpTransferTest, OnlyTheOptionsTheRequestsUseReachLibcurl) {
  // Certificate verification is kept on: asked to stop, the transfer answers success and keeps
  // verifying.
  EXPECT_TRUE(SetWord(CURLOPT_SSL_VERIFYPEER, 0));
  EXPECT_EQ(LastResult(), kOk);
  EXPECT_TRUE(SetWord(CURLOPT_SSL_VERIFYPEER, 1));
  // Every other option is refused, the checks, protocols, output, credentials and proxy kinds
  // staying as the transfer set them.
  const uint32_t refused[][2] = {
      {CURLOPT_SSL_VERIFYHOST, 0},
      {CURLOPT_PROXY_SSL_VERIFYPEER, 0},
      {CURLOPT_PROXY_SSL_VERIFYHOST, 0},
      {CURLOPT_SSL_OPTIONS, CURLSSLOPT_NO_REVOKE},
      {CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1},
      {CURLOPT_UNRESTRICTED_AUTH, 1},
      {CURLOPT_DOH_SSL_VERIFYPEER, 0},
      {CURLOPT_DOH_SSL_VERIFYHOST, 0},
      {CURLOPT_PROXYTYPE, CURLPROXY_SOCKS5_HOSTNAME},
      {CURLOPT_HTTPPROXYTUNNEL, 1},
      {CURLOPT_VERBOSE, 1},
      {CURLOPT_MAXREDIRS, 100},
      {kProtocolsOption, 0xFFFFFFFF},  // every protocol
      {kRedirectProtocolsOption, 0xFFFFFFFF},
      {CURLOPT_USERAGENT, kText},
      {CURLOPT_PRE_PROXY, kText},
      {CURLOPT_DOH_URL, kText},
      {CURLOPT_MAXFILESIZE_LARGE, 1},
  };
  PlantString(kText, "socks5h://127.0.0.1:1080");
  for (const auto& [option, value] : refused) {
    PlantU32(kTransfer + 8, kNotYetSet);
    EXPECT_FALSE(SetWord(option, value)) << option;
    EXPECT_EQ(LastResult(), kUnknownOption) << option;
  }
  EXPECT_FALSE(SetWide(CURLOPT_MAXFILESIZE_LARGE, 1));
  EXPECT_EQ(LastResult(), kUnknownOption);
}

}  // namespace
