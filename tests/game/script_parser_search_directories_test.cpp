// Search directories and the base directory: normalization, lists of directories, removal by
// pattern, lookups, texts too long for their fields and allocation failures.
#include <cstdint>
#include <string>
#include <vector>

#include "script/parser/files/script_files.h"
#include "script/parser/files/search_directories.h"
#include "script_parser_fixture.h"

namespace tavo::script::parser::test {
namespace {

// The search directory list (slots, count, capacity) and the base directory (char[260]), placed
// by the port. A SearchDirectory: slot index +0, block +4, text +5 (char[260]).
constexpr uint32_t kDirectoryList = 0x82CBA500;
constexpr uint32_t kBaseDirectoryText = 0x82CBA510;
constexpr uint32_t kDirectoryText = 5;

class SearchDirectoryTest : public ParserTest {
 protected:
  uint32_t Count() const { return ReadU32(kDirectoryList + 4); }
  uint32_t Item(uint32_t i) const { return ReadU32(ReadU32(kDirectoryList) + 8 * i); }
  uint32_t State(uint32_t i) const { return ReadU32(ReadU32(kDirectoryList) + 8 * i + 4); }
  std::vector<std::string> Directories() const {
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < Count(); ++i) {
      if (State(i) == 2) texts.push_back(ReadString(Item(i) + kDirectoryText, 260));
    }
    return texts;
  }
  std::string Base() const { return ReadString(kBaseDirectoryText, 260); }
  std::string Normalized(std::string_view source) {
    const uint32_t destination = Scratch(260);
    NormalizeDirectoryText(Str(source), destination);
    return ReadString(destination, 260);
  }
};

TEST_F(SearchDirectoryTest, NormalizationTrimsWhiteSpaceAndEndsWithABackslash) {
  const struct {
    const char* source;
    const char* normalized;
  } cases[] = {
      {" data ", "data\\"},
      {"scripts\\ ", "scripts\\"},
      {"\t\r\n\v\f c:\\games \t", "c:\\games\\"},
      {"", "\\"},
      {"   ", "\\"},
      {"a/b/", "a/b/\\"},  // slashes are not converted
      {"MiXeD\\", "MiXeD\\"},
      {"in side", "in side\\"},
      {"\xA0x\xA0", "\xA0x\xA0\\"},  // only the C runtime's white space is trimmed
  };
  for (const auto& c : cases)
    EXPECT_EQ(Normalized(c.source), c.normalized) << c.source;
}

TEST_F(SearchDirectoryTest, AListAddsEachPieceOnceInListOrder) {
  const uint32_t list = Str(" data ; scripts\\ ");
  AddSearchDirectories(list);
  EXPECT_EQ(Directories(), (std::vector<std::string>{"data\\", "scripts\\"}));
  EXPECT_EQ(ReadString(list, 64), " data ; scripts\\ ");  // the caller's text is as it was
  EXPECT_EQ(ReadU32(Item(1)), 1u);                        // slot index
  EXPECT_EQ(ReadU8(Item(1) + 4), 0);                      // record block

  AddSearchDirectories(Str("DATA\\;music;"));  // data\ is there already; an empty last piece
  EXPECT_EQ(Directories(), (std::vector<std::string>{"data\\", "scripts\\", "music\\", "\\"}));
  AddSearchDirectories(Str(""));
  EXPECT_EQ(Count(), 4u);
  const uint32_t data = Item(0);
  EXPECT_EQ(AddSearchDirectory(Str("DATA\\")).address(), data);
  EXPECT_EQ(ReadString(data + kDirectoryText, 260), "data\\");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(SearchDirectoryTest, RemovalByPatternFollowsTheMatchMode) {
  const struct {
    const char* pattern;
    uint8_t mode;
    std::vector<std::string> left;
  } cases[] = {
      {"aud", 7, {"Audio\\", "sounds\\audio\\", "Music\\"}},
      {"aud", 0, {"Audio\\", "sounds\\audio\\", "Music\\"}},
      {"aud", 2, {"Audio\\", "sounds\\audio\\"}},
      {"aud", 1, {}},
  };
  AddSearchDirectories(Str("Audio;sounds\\audio;Music"));
  for (const auto& c : cases) {
    RemoveSearchDirectories(Str(c.pattern), c.mode);
    EXPECT_EQ(Directories(), c.left) << c.pattern << " mode " << int{c.mode};
  }
  // Audio\ (slot 0) went while sounds\audio\ (slot 1) was above it: only the top slot lowers
  // the count.
  EXPECT_EQ(Count(), 1u);
  EXPECT_EQ(State(0), 1u);

  AddSearchDirectory(Str("aud"));
  AddSearchDirectory(Str("x\\"));
  RemoveSearchDirectories(Str("AUD"), 0);
  EXPECT_EQ(Directories(), std::vector<std::string>{"x\\"});
  EXPECT_EQ(Count(), 3u);
  EXPECT_EQ(State(1), 1u);
}

TEST_F(SearchDirectoryTest, TheBaseDirectoryIsNormalizedOrEmptied) {
  SetBaseDirectory(Str("  c:\\games"));
  EXPECT_EQ(Base(), "c:\\games\\");
  SetBaseDirectory(0);
  EXPECT_EQ(Base(), "");
  SetBaseDirectory(Str("d:"));
  InitScriptFileTables();
  EXPECT_EQ(Base(), "");
}

TEST_F(SearchDirectoryTest, LookupsNormalizeTheTextFirst) {
  AddSearchDirectories(Str("scripts;data"));
  EXPECT_EQ(FindSearchDirectoryByText(Str(" SCRIPTS ")).address(), Item(0));
  EXPECT_EQ(FindSearchDirectoryByText(Str("data\\")).address(), Item(1));
  EXPECT_EQ(FindSearchDirectoryByText(Str("dat")).address(), 0u);
  EXPECT_EQ(FindSearchDirectory(Str("scripts")).address(), 0u);  // not normalized: no backslash
  EXPECT_EQ(FindSearchDirectory(Str("Scripts\\")).address(), Item(0));
  RemoveSearchDirectory(vdk::GuestPtr<SearchDirectory>(Item(0)));
  EXPECT_EQ(FindSearchDirectoryByText(Str("scripts")).address(), 0u);
  EXPECT_EQ(RecoveryDepth(), -1);
}

TEST_F(SearchDirectoryTest, TextsLongerThanTheirFieldsAreRefusedAndLoseNothing) {
  const std::string fits(258, 'd');  // with the backslash added: 259 characters
  SetBaseDirectory(Str(fits));
  EXPECT_EQ(Base(), fits + "\\");
  SetBaseDirectory(Str(std::string(259, 'e')));  // 260 with the backslash
  ASSERT_EQ(RaisedCodes(), std::vector<uint32_t>{55});
  EXPECT_EQ(Base(), fits + "\\");
  EXPECT_EQ(RecoveryDepth(), -1);

  // The pieces before the refused one stay added; the caller's list is untouched.
  const std::string text = "first;" + std::string(300, 'f') + ";last";
  const uint32_t list = Str(text);
  AddSearchDirectories(list);
  EXPECT_EQ(RaisedCodes(), (std::vector<uint32_t>{55, 55}));
  EXPECT_EQ(Directories(), std::vector<std::string>{"first\\"});
  EXPECT_EQ(ReadString(list, 400), text);

  EXPECT_EQ(FindSearchDirectoryByText(Str(std::string(400, 'g'))).address(), 0u);
  EXPECT_NE(AddSearchDirectory(Str(std::string(259, 'h'))).address(), 0u);
  RunRecoverable([&] { AddSearchDirectory(Str(std::string(260, 'h'))); });
  EXPECT_EQ(RaisedCodes(), (std::vector<uint32_t>{55, 55, 55, 55}));
  EXPECT_EQ(Count(), 2u);
}

TEST_F(SearchDirectoryTest, AFailedAllocationKeepsTheDirectoriesAddedBefore) {
  AddSearchDirectories(Str("one"));
  FailAllocation(1);
  AddSearchDirectories(Str("two;three"));
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{18});
  EXPECT_EQ(Directories(), std::vector<std::string>{"one\\"});
  for (uint32_t i = 0; i < Count(); ++i)
    EXPECT_TRUE(State(i) == 1 || Item(i) != 0) << i;
  FailAllocation(2);
  AddSearchDirectories(Str("two;three"));
  EXPECT_EQ(Directories(), (std::vector<std::string>{"one\\", "two\\"}));
  AddSearchDirectories(Str("three"));
  EXPECT_EQ(Directories(), (std::vector<std::string>{"one\\", "two\\", "three\\"}));
}

}  // namespace
}  // namespace tavo::script::parser::test
