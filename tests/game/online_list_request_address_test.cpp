// The list request's address: hostile texts percent-encoded so that libcurl's own parse of the
// address finds the list host, the fixed path and the fixed query names alone; the host setting
// refuses anything but a host with an optional port; no host, no address.
#include <string>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <vdkruntime/cvar/library_flags.h>

#include "online/remote_calls/web_requests/list_request_address.h"

namespace {

namespace rc = tavo::online::remote_calls;

// One component of an address as libcurl parses it ("" when absent).
std::string Component(const std::string& address, CURLUPart part) {
  CURLU* url = curl_url();
  std::string out;
  if (curl_url_set(url, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) == CURLUE_OK && text != nullptr) out = text;
    curl_free(text);
  }
  curl_url_cleanup(url);
  return out;
}

class OnlineListRequestAddressTest : public ::testing::Test {
 protected:
  void TearDown() override { rc::SetListRequestHost(""); }
};

TEST_F(OnlineListRequestAddressTest, NoHostNoAddress) {
  EXPECT_EQ(rc::BuildListRequestAddress("a", "b"), "");
}

// Without a host set by the program, the setting's host is used when it is a host text; a set
// host wins over it.
TEST_F(OnlineListRequestAddressTest, TheSettingGivesTheHostWhenTheProgramSetsNone) {
  struct Case {
    const char* setting;
    const char* address;
  };
  const Case cases[] = {
      {"", ""},
      {"lists.example.test", "https://lists.example.test/lists?title=a&name=b&format=json"},
      {"lists.example.test:8443",
       "https://lists.example.test:8443/lists?title=a&name=b&format=json"},
      {"evil.example/path?x=", ""},
      {"user@evil.example", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    vdk::cvar::Library().net_list_host.Set(c.setting);
    EXPECT_EQ(rc::BuildListRequestAddress("a", "b"), c.address);
  }
  vdk::cvar::Library().net_list_host.Set("lists.example.test");
  ASSERT_TRUE(rc::SetListRequestHost("other.example.test"));
  EXPECT_EQ(rc::BuildListRequestAddress("a", "b"),
            "https://other.example.test/lists?title=a&name=b&format=json");
  vdk::cvar::Library().net_list_host.Set("");
}

TEST_F(OnlineListRequestAddressTest, PlainTextsAreKeptAndOthersEncoded) {
  ASSERT_TRUE(rc::SetListRequestHost("lists.example.test:8443"));
  EXPECT_EQ(rc::BuildListRequestAddress("Game-1.0_x~", "a b/c"),
            "https://lists.example.test:8443/lists?title=Game-1.0_x~&name=a%20b%2Fc&format=json");
  EXPECT_EQ(rc::PercentEncode(std::string("\x00\xFF%", 3)), "%00%FF%25");
}

TEST_F(OnlineListRequestAddressTest, NoTextChangesTheHostPathOrQuery) {
  ASSERT_TRUE(rc::SetListRequestHost("lists.example.test"));
  const std::vector<std::string> hostile = {
      "@evil.example/", "x#frag", "../../admin", "a?b=c&title=d", "\r\nHost: evil", "%2F",
      "//evil.example", "a&format=xml", "\\evil", ":80"};
  for (const std::string& text : hostile) {
    SCOPED_TRACE(text);
    const std::string address = rc::BuildListRequestAddress(text, text);
    EXPECT_EQ(Component(address, CURLUPART_HOST), "lists.example.test");
    EXPECT_EQ(Component(address, CURLUPART_PATH), "/lists");
    EXPECT_EQ(Component(address, CURLUPART_SCHEME), "https");
    EXPECT_EQ(Component(address, CURLUPART_FRAGMENT), "");
    const std::string query = Component(address, CURLUPART_QUERY);
    EXPECT_EQ(query, "title=" + rc::PercentEncode(text) + "&name=" + rc::PercentEncode(text) +
                         "&format=json");
  }
}

// The query's separators and names come from the fixed pieces alone: the hostile texts' own '&',
// '=', '?', '#', '/' and '%' are written as escapes, written out here literally.
TEST_F(OnlineListRequestAddressTest, TheQueryKeepsItsThreeFixedNames) {
  ASSERT_TRUE(rc::SetListRequestHost("lists.example.test"));
  EXPECT_EQ(rc::BuildListRequestAddress("a&format=xml", "b?c#d/e%"),
            "https://lists.example.test/lists?title=a%26format%3Dxml&name=b%3Fc%23d%2Fe%25"
            "&format=json");
  EXPECT_EQ(rc::PercentEncode("&=+;,"), "%26%3D%2B%3B%2C");
}

TEST_F(OnlineListRequestAddressTest, TheHostSettingTakesAHostWithAnOptionalPortAlone) {
  for (const char* good : {"lists.example.test", "127.0.0.1:9", "[::1]:443", "a-b.c"})
    EXPECT_TRUE(rc::SetListRequestHost(good)) << good;
  ASSERT_TRUE(rc::SetListRequestHost("kept.example.test"));
  for (const char* bad : {"a/b", "a?b", "a#b", "user@host", "host:", "host:99999x", "a b",
                          "[::1", "[zz]", ":80", "host:80:81", "host:123456", "[]", "[]:443", "[::1]x"})
    EXPECT_FALSE(rc::SetListRequestHost(bad)) << bad;
  EXPECT_EQ(rc::ListRequestHost(), "kept.example.test");
}

}  // namespace
