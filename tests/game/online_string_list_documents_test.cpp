// The list request's JSON answer read into a map of names to lists of strings: a table of
// documents (good, duplicate names, a missing or wrong member, a number for a name, a list item
// that is not a string, member names in other letter cases, nesting past the parser's limit, a
// text past the body limit), the empty array, and the reply reader that replaces a map's contents
// only with a whole answer.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/process_heap.h>

#include "game/online_fixture.h"
#include "online/connections/http/http_requests.h"
#include "online/remote_calls/web_requests/string_list_documents.h"

namespace {

namespace rc = tavo::online::remote_calls;

constexpr uint32_t kMap = 0x82900000;       // an 8-byte ordered tree
constexpr uint32_t kString = 0x82900020;    // a FrameworkString word
constexpr uint32_t kText = 0x82901000;      // the document's text

using Lists = std::map<std::string, std::vector<std::string>>;

class OnlineStringListDocumentsTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    ASSERT_TRUE(rc::StringListMapInit(kMap));
  }
  void TearDown() override {
    rc::StringListMapDestroy(kMap);
    tavo::online::connections::SetHttpResponseLimits({});
    OnlineTest::TearDown();
  }

  int32_t Parse(const std::string& text) {
    PlantString(kText, text);
    return rc::ParseStringListMap(kText, kMap);
  }
  // The list stored for `name`, read from its vector of FrameworkString words.
  std::vector<std::string> ListOf(uint32_t map, const std::string& name) {
    std::vector<std::string> out;
    const uint32_t items = rc::StringListMapFind(map, name.c_str());
    if (items == 0) return {"<absent>"};
    for (uint32_t at = ReadU32(items); at < ReadU32(items + 4); at += 4)
      out.push_back(ReadString(ReadU32(at)));
    return out;
  }
  uint32_t Size(uint32_t map) { return ReadU32(map + 4); }
};

struct DocumentCase {
  const char* what;
  std::string text;
  int32_t result;
  Lists lists;  // every name the map holds afterwards, with its list
};

TEST_F(OnlineStringListDocumentsTest, DocumentsFromATable) {
  const std::vector<DocumentCase> cases = {
      {"good", R"([{"name":"alpha","items":["x","y"]},{"name":"beta","items":[]}])", 0,
       {{"alpha", {"x", "y"}}, {"beta", {}}}},
      {"duplicate names keep the later list",
       R"([{"name":"alpha","items":["1"]},{"name":"alpha","items":["2","3"]}])", -1,
       {{"alpha", {"2", "3"}}}},
      {"a missing list member ends the loop",
       R"([{"name":"a","items":["1"]},{"name":"b"},{"name":"c","items":[]}])", -1,
       {{"a", {"1"}}}},
      {"a missing name member ends the loop", R"([{"items":["1"]},{"name":"c","items":[]}])", -1,
       {}},
      {"a number for a name ends the loop", R"([{"name":"a","items":[]},{"name":5,"items":["1"]}])",
       -1, {{"a", {}}}},
      {"a list that is not an array ends the loop", R"([{"name":"a","items":"1"}])", -1, {}},
      {"a list item that is not a string ends the loop",
       R"([{"name":"a","items":["1",2]},{"name":"b","items":[]}])", -1, {}},
      {"member names in other letter cases", R"([{"NAME":"a","Items":["1"]}])", 0, {{"a", {"1"}}}},
      {"an element that is not an object", R"([7])", -1, {}},
      {"not an array", R"({"name":"a","items":[]})", -1, {}},
      {"not JSON", R"([{"name":)", -1, {}},
      {"nesting past the parser's limit",
       "[" + std::string(1200, '[') + std::string(1200, ']') + "]", -1, {}},
      {"the empty array", "[]", 0, {}},
  };
  for (const DocumentCase& c : cases) {
    SCOPED_TRACE(c.what);
    rc::StringListMapDestroy(kMap);
    ASSERT_TRUE(rc::StringListMapInit(kMap));
    EXPECT_EQ(Parse(c.text), c.result);
    EXPECT_EQ(Size(kMap), c.lists.size());
    for (const auto& [name, list] : c.lists) EXPECT_EQ(ListOf(kMap, name), list) << name;
  }
}

TEST_F(OnlineStringListDocumentsTest, TheEmptyArrayFailsWhenTheMapAlreadyHeldEntries) {
  ASSERT_EQ(Parse(R"([{"name":"a","items":["1"]}])"), 0);
  EXPECT_EQ(Parse("[]"), -1);
  EXPECT_EQ(ListOf(kMap, "a"), std::vector<std::string>{"1"});
}

TEST_F(OnlineStringListDocumentsTest, ALaterDocumentReplacesAListOfTheSameName) {
  ASSERT_EQ(Parse(R"([{"name":"a","items":["1"]}])"), 0);
  EXPECT_EQ(Parse(R"([{"name":"a","items":["2"]}])"), 0);
  EXPECT_EQ(ListOf(kMap, "a"), std::vector<std::string>{"2"});
}

TEST_F(OnlineStringListDocumentsTest, ATextPastTheBodyLimitIsNotRead) {
  const std::string text = R"([{"name":"alpha","items":["x"]}])";  // 32 characters
  tavo::online::connections::HttpResponseLimits limits;
  limits.body_bytes = 31;
  tavo::online::connections::SetHttpResponseLimits(limits);
  EXPECT_EQ(Parse(text), -1);
  EXPECT_EQ(Size(kMap), 0u);
  limits.body_bytes = 32;
  tavo::online::connections::SetHttpResponseLimits(limits);
  EXPECT_EQ(Parse(text), 0);
  EXPECT_EQ(ListOf(kMap, "alpha"), std::vector<std::string>{"x"});
}

TEST_F(OnlineStringListDocumentsTest, TheReplyReaderReplacesTheMapOnlyWithAWholeAnswer) {
  PlantU32(kString, kText);
  ASSERT_EQ(Parse(R"([{"name":"old","items":["1"]}])"), 0);
  const uint32_t head = ReadU32(kMap);
  // Refused texts and answers that stop part-way: the map as it was, its head the same.
  for (const char* text : {"[", R"({"name":"a","items":[]})", R"([{"name":5}])",
                           R"([{"name":"a","items":["2"]},{"name":"b"}])",
                           R"([{"name":"a","items":[]},{"name":"a","items":[]}])"}) {
    SCOPED_TRACE(text);
    PlantString(kText, text);
    EXPECT_EQ(rc::ParseStringListReply(kString, kMap), -1);
    EXPECT_EQ(ReadU32(kMap), head);
    EXPECT_EQ(Size(kMap), 1u);
    EXPECT_EQ(ListOf(kMap, "old"), std::vector<std::string>{"1"});
    EXPECT_EQ(ListOf(kMap, "a"), std::vector<std::string>{"<absent>"});
  }
  // A whole answer: its names alone.
  PlantString(kText, R"([{"name":"a","items":["1"]},{"name":"b","items":["2"]}])");
  EXPECT_EQ(rc::ParseStringListReply(kString, kMap), 2);
  EXPECT_EQ(Size(kMap), 2u);
  EXPECT_EQ(ListOf(kMap, "old"), std::vector<std::string>{"<absent>"});
  EXPECT_EQ(ListOf(kMap, "b"), std::vector<std::string>{"2"});
  // The empty array names nothing: 0, and the map keeps what it had.
  PlantString(kText, "[]");
  EXPECT_EQ(rc::ParseStringListReply(kString, kMap), 0);
  EXPECT_EQ(Size(kMap), 2u);
  EXPECT_EQ(ListOf(kMap, "b"), std::vector<std::string>{"2"});
  // A map never given a head takes the answer's.
  rc::StringListMapDestroy(kMap);
  EXPECT_EQ(ReadU32(kMap), 0u);
  PlantString(kText, R"([{"name":"c","items":[]}])");
  EXPECT_EQ(rc::ParseStringListReply(kString, kMap), 1);
  EXPECT_NE(ReadU32(kMap), 0u);
  EXPECT_EQ(ListOf(kMap, "c"), std::vector<std::string>{});
}

TEST_F(OnlineStringListDocumentsTest, AWholeAnswerGivesBackTheEntriesItReplaces) {
  PlantU32(kString, kText);
  ASSERT_EQ(Parse(R"([{"name":"old","items":["1"]}])"), 0);
  const auto live = [] { return vdk::heap::ProcessHeap()->Stats().live_blocks; };
  // An answer of the same shape: as many blocks made as the old entry and head give back.
  const uint32_t before = live();
  PlantString(kText, R"([{"name":"new","items":["2"]}])");
  ASSERT_EQ(rc::ParseStringListReply(kString, kMap), 1);
  EXPECT_EQ(live(), before);
  // A refused answer: every block it made given back, the map kept.
  PlantString(kText, R"([{"name":"a","items":["2"]},{"name":"b"}])");
  ASSERT_EQ(rc::ParseStringListReply(kString, kMap), -1);
  EXPECT_EQ(live(), before);
  EXPECT_EQ(ListOf(kMap, "new"), std::vector<std::string>{"2"});
}

}  // namespace
