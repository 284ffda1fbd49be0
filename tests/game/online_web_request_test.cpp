// An HTTP request's text options, proxy text, header lines and error text, and the limits every
// transfer keeps: HTTPS only and its time limits.
#include <cstdint>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "game/online_http_fixture.h"
#include "game/online_https_peer.h"
#include "online/collections/http_request_options.h"
#include "online/collections/proxy_settings.h"
#include "online/core_runtime/http/curl_handles.h"
#include "online/foundation/http/transfer_options.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace col = tavo::online::collections;
namespace core = tavo::online::core_runtime;
namespace fnd = tavo::online::foundation;
namespace str = tavo::online::strings;

constexpr uint32_t kHeaderList = 0x82600000 + 12;  // the request record's header list
constexpr uint32_t kSettings = 0x82602000;  // ProxySettings
constexpr uint32_t kString = 0x82602100;    // a FrameworkString word
constexpr uint32_t kVector = 0x82602200;    // {first, last, end}
constexpr uint32_t kElements = 0x82602300;  // FrameworkString words
constexpr uint32_t kTexts = 0x82603000;     // C texts, 0x100 apart

class OnlineWebRequestTest : public HttpTransferTestBase {
 protected:
  void SetUp() override {
    HttpTransferTestBase::SetUp();
    PlantU32(kHeaderList, 0);
  }
  void TearDown() override {
    core::CloseCurlHandle(ReadU32(kHeaderList));
    HttpTransferTestBase::TearDown();
  }

  // The FrameworkString word at `word` holding a copy of `text`.
  void MakeString(uint32_t word, const std::string& text, uint32_t slot = 0) {
    PlantString(kTexts + 0x100 * slot, text);
    str::DuplicateString(word, kTexts + 0x100 * slot);
  }
  void Settings(const std::string& host, uint32_t port, const std::string& user,
                const std::string& password) {
    MakeString(kString, host, 0);
    MakeString(kString + 4, user, 1);
    MakeString(kString + 8, password, 2);
    col::ProxySettingsInitFrom(kSettings, kString, port, kString + 4, kString + 8);
    for (uint32_t i = 0; i < 3; ++i)
      str::StringDestroy(kString + 4 * i);
  }
  // A vector of copies of the lines.
  void Lines(const std::vector<std::string>& lines) {
    for (size_t i = 0; i < lines.size(); ++i)
      MakeString(kElements + 4 * static_cast<uint32_t>(i), lines[i], static_cast<uint32_t>(i));
    PlantU32(kVector, kElements);
    PlantU32(kVector + 4, kElements + 4 * static_cast<uint32_t>(lines.size()));
    PlantU32(kVector + 8, kElements + 4 * static_cast<uint32_t>(lines.size()));
  }
  void DropLines(size_t count) {
    for (size_t i = 0; i < count; ++i)
      str::StringDestroy(kElements + 4 * static_cast<uint32_t>(i));
  }
};

TEST_F(OnlineWebRequestTest, ATextOptionTakesTheStringsCharacters) {
  HttpsPeer server;
  MakeString(kString, "https://127.0.0.1:" + std::to_string(server.port()) + "/from-string");
  EXPECT_TRUE(col::HttpTransferSetTextOption(kTransfer, CURLOPT_URL, kString));
  EXPECT_EQ(LastResult(), 0u);
  str::StringDestroy(kString);
  // The empty string is the empty text (no proxy), not "no text".
  MakeString(kString, "");
  EXPECT_TRUE(col::HttpRequestSetTextOption(kTransfer, CURLOPT_PROXY, kString));
  str::StringDestroy(kString);
  EXPECT_EQ(Perform(), CURLE_OK);
  EXPECT_EQ(server.request().rfind("GET /from-string HTTP/1.1\r\n", 0), 0u) << server.request();

  // A rejected option: false, its code kept.
  MakeString(kString, "x");
  EXPECT_FALSE(col::HttpTransferSetTextOption(kTransfer, CURLOPT_USERAGENT, kString));
  EXPECT_EQ(LastResult(), static_cast<uint32_t>(CURLE_UNKNOWN_OPTION));
  str::StringDestroy(kString);
}

TEST_F(OnlineWebRequestTest, TheProxyTextCarriesTheLoginTheSettingsGive) {
  // What reaches the proxy shows the text: its host and port carry the tunnel, the user name and
  // password the Proxy-Authorization header (Base64 of "user:password").
  struct Case {
    const char* user;
    const char* password;
    const char* authorization;  // nullptr: none sent
  };
  const Case cases[] = {
      {"", "", nullptr},
      {"", "ignored", nullptr},  // a password without a user name is ignored
      {"alice", "", "Proxy-Authorization: Basic YWxpY2U6\r\n"},
      {"alice", "hunter2", "Proxy-Authorization: Basic YWxpY2U6aHVudGVyMg==\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + "/" + c.password);
    HttpsPeer proxy;
    ASSERT_TRUE(SetText(CURLOPT_URL, "https://127.0.0.2:9/page"));
    Settings("127.0.0.1", proxy.port(), c.user, c.password);
    EXPECT_TRUE(col::HttpTransferSetProxy(kTransfer, kSettings));
    EXPECT_TRUE(col::HttpRequestSetProxy == &col::HttpTransferSetProxy);
    col::ProxySettingsDestroy(kSettings);
    EXPECT_EQ(Perform(), CURLE_OK);
    const std::vector<std::string> requests = proxy.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].rfind("CONNECT 127.0.0.2:9 HTTP/1.1\r\n", 0), 0u) << requests[0];
    if (c.authorization == nullptr) {
      EXPECT_EQ(requests[0].find("Proxy-Authorization"), std::string::npos) << requests[0];
    } else {
      EXPECT_NE(requests[0].find(c.authorization), std::string::npos) << requests[0];
    }
  }
}

TEST_F(OnlineWebRequestTest, AnEmptyProxyHostMeansNoProxyWhateverElseTheSettingsHold) {
  HttpsPeer server;
  HttpsPeer proxy;
  ASSERT_TRUE(SetText(CURLOPT_PROXY, proxy.address()));
  ASSERT_TRUE(SetText(CURLOPT_URL, "https://127.0.0.1:" + std::to_string(server.port()) + "/"));
  Settings("", proxy.port(), "alice", "hunter2");
  EXPECT_TRUE(col::HttpTransferSetProxy(kTransfer, kSettings));
  col::ProxySettingsDestroy(kSettings);
  EXPECT_EQ(Perform(), CURLE_OK);
  EXPECT_TRUE(server.accepted());
  EXPECT_FALSE(proxy.accepted());
}

TEST_F(OnlineWebRequestTest, TheLastErrorComesWithLibcurlsText) {
  EXPECT_FALSE(fnd::HttpTransferSetOptionValue(kTransfer, 0, 1));  // no such option
  EXPECT_EQ(col::HttpTransferLastError(kTransfer, 0), static_cast<uint32_t>(CURLE_UNKNOWN_OPTION));
  MakeString(kString, "old message");
  EXPECT_EQ(col::HttpRequestGetErrorText(kTransfer, kString),
            static_cast<uint32_t>(CURLE_UNKNOWN_OPTION));
  EXPECT_EQ(ReadString(ReadU32(kString)), curl_easy_strerror(CURLE_UNKNOWN_OPTION));
  EXPECT_TRUE(SetWord(CURLOPT_NOSIGNAL, 1));
  EXPECT_EQ(col::HttpTransferLastError(kTransfer, kString), 0u);
  EXPECT_EQ(ReadString(ReadU32(kString)), curl_easy_strerror(CURLE_OK));
  str::StringDestroy(kString);
}

TEST_F(OnlineWebRequestTest, HeaderLinesAreAppendedInOrderAndSent) {
  // No lines yet: the option is set to the current list, none.
  Lines({});
  EXPECT_TRUE(col::HttpRequestSetHeaders(kTransfer, kVector));
  EXPECT_EQ(ReadU32(kHeaderList), 0u);

  Lines({"X-One: 1", "X-Two: 2"});
  EXPECT_TRUE(col::HttpRequestSetHeaders(kTransfer, kVector));
  DropLines(2);
  const uint32_t list = ReadU32(kHeaderList);
  ASSERT_NE(list, 0u);
  EXPECT_EQ(core::CurlHeaderLinesOf(list), (std::vector<std::string>{"X-One: 1", "X-Two: 2"}));
  // A further call keeps growing the same list; a line that would inject another is left out.
  Lines({"X-Three: 3", "X-Evil: a\r\nX-Injected: b", "X-Four: 4"});
  EXPECT_TRUE(col::HttpRequestSetHeaders(kTransfer, kVector));
  DropLines(3);
  EXPECT_EQ(ReadU32(kHeaderList), list);
  EXPECT_EQ(core::CurlHeaderLinesOf(list),
            (std::vector<std::string>{"X-One: 1", "X-Two: 2", "X-Three: 3", "X-Four: 4"}));

  // The transfer sends them, even with the list's handle closed meanwhile.
  HttpsPeer server;
  Aim(server.port(), "/h");
  EXPECT_TRUE(core::CloseCurlHandle(list));
  PlantU32(kHeaderList, 0);
  EXPECT_EQ(Perform(), CURLE_OK);
  const std::string request = server.request();
  const size_t one = request.find("X-One: 1\r\n");
  const size_t four = request.find("X-Four: 4\r\n");
  ASSERT_NE(one, std::string::npos) << request;
  ASSERT_NE(four, std::string::npos) << request;
  EXPECT_LT(one, four);
  EXPECT_EQ(request.find("X-Injected"), std::string::npos) << request;

  // A vector whose end lies before its start holds no lines.
  PlantU32(kVector, kElements + 8);
  PlantU32(kVector + 4, kElements);
  EXPECT_TRUE(col::HttpRequestSetHeaders(kTransfer, kVector));
  EXPECT_EQ(ReadU32(kHeaderList), 0u);

  // One that counts a hundred thousand lines is cut at 256.
  for (uint32_t i = 0; i < 300; ++i)
    PlantU32(kElements + 4 * i, 0);
  PlantU32(kVector, kElements);
  PlantU32(kVector + 4, kElements + 4 * 100000);
  EXPECT_TRUE(col::HttpRequestSetHeaders(kTransfer, kVector));
  EXPECT_EQ(core::CurlHeaderLinesOf(ReadU32(kHeaderList)).size(), 256u);
}

TEST_F(OnlineWebRequestTest, TransfersUseHttpsOnlyAndTimeOut) {
  // Plain HTTP is refused before any connection; so is a redirect to it.
  {
    HttpsPeer server;
    Aim("http", server.port(), "/");
    EXPECT_EQ(Perform(), CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_FALSE(server.accepted());
  }
  {
    HttpsPeer server({"HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:9/\r\n"
                      "Content-Length: 0\r\n\r\n"});
    Aim(server.port(), "/");
    ASSERT_TRUE(SetWord(CURLOPT_FOLLOWLOCATION, 1));
    EXPECT_EQ(Perform(), CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_EQ(server.requests().size(), 1u);
  }
  // A server that accepts the connection and never answers: the transfer gives up at its limit.
  fnd::SetHttpTransferTimeouts({5000, 300, 300});
  EXPECT_EQ(fnd::CurrentHttpTransferTimeouts().total_ms, 300);
  LoopbackListener silent;  // connections wait in its backlog, unanswered
  Aim(silent.port(), "/");
  EXPECT_EQ(Perform(), CURLE_OPERATION_TIMEDOUT);
  // A limit of 0 or less is its default.
  fnd::SetHttpTransferTimeouts({0, -1, 0});
  EXPECT_EQ(fnd::CurrentHttpTransferTimeouts().connect_ms, fnd::HttpTransferTimeouts{}.connect_ms);
  EXPECT_EQ(fnd::CurrentHttpTransferTimeouts().total_ms, fnd::HttpTransferTimeouts{}.total_ms);
}

}  // namespace
