// Splitting an option line into an argument vector (spaces, quotes, tabs, empty texts) and a
// text into the token list (delimiter sets, runs, the limit of 32 tokens).
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_string_core_fixture.h"
#include "online/strings/text/argument_splitting.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/text/token_list.h"

namespace {

namespace str = tavo::online::strings;

constexpr uint32_t kText = 0x82600000;
constexpr uint32_t kSet = 0x82600400;
constexpr uint32_t kOutVector = 0x82600500;
constexpr uint32_t kOutCount = 0x82600504;
// 32 text pointers take bytes 0 to 127 and the token count sits at +128, which makes 132 bytes.
constexpr uint32_t kList = 0x82600600;  // a TokenList (132 bytes)
constexpr uint32_t kCategoryText = 9;

using Strings = std::vector<std::string>;

// Split and TokensOf copy the resulting texts into host strings and release the guest blocks
// before returning, so callers compare plain values and own nothing.
class OnlineStringCoreSplitTest : public OnlineStringCoreTest {
 protected:
  // Splits the line; the arguments as texts, each checked to lie inside its block.
  Strings Split(const std::string& line) {
    PlantString(kText, line);
    str::SplitCommandLine(kText, kOutVector, kOutCount);
    const uint32_t vector = ReadU32(kOutVector);
    const uint32_t count = ReadU32(kOutCount);
    EXPECT_NE(vector, 0u);
    // The vector is a counted array: the word just before its first slot repeats the argument
    // count.
    EXPECT_EQ(ReadU32(vector - 4), count);
    EXPECT_EQ(ReadU32(vector + 4 * count), 0u);  // the spare slot
    Strings result;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t chars = ReadU32(vector + 4 * i);
      EXPECT_NE(chars, 0u);
      // A null slot has already been recorded as a failure. Skipping it avoids reading text at
      // address 0 and lets the remaining arguments be checked.
      if (chars == 0) continue;
      EXPECT_TRUE(Terminated(chars));
      result.push_back(BlockText(chars));
    }
    // Runs after the loop because the argument texts are no longer ours to read once the vector is
    // freed.
    str::FreeArgumentVector(vector);
    return result;
  }

  Strings Tokens() {
    Strings result;
    const uint32_t count = ReadU32(kList + 128);
    // The second bound protects the helper from a damaged count: slot 32 would be the count word
    // itself, read as a pointer.
    for (uint32_t i = 0; i < count && i < 32; ++i) {
      const uint32_t chars = ReadU32(kList + 4 * i);
      // The block's count word includes the terminator, so "abc" is counted as 4.
      EXPECT_EQ(Count(chars), BlockText(chars).size() + 1);
      result.push_back(BlockText(chars));
    }
    return result;
  }

  Strings TokensOf(const std::string& text, const std::string& set) {
    PlantString(kText, text);
    PlantString(kSet, set);
    EXPECT_EQ(str::TokenListInit(kList, kText, kSet), kList);
    Strings result = Tokens();
    str::TokenListDestroy(kList);
    return result;
  }
};

struct SplitCase {
  std::string line;
  Strings arguments;
};

TEST_F(OnlineStringCoreSplitTest, ArgumentsAreCutAtSpacesWithQuotedRunsKeptWhole) {
  // A quote switches quoting on or off without ending the argument, so b"c d"e becomes "bc de".
  // Runs of spaces make one cut, a tab is ordinary text, and a blank or empty line still yields
  // one empty argument.
  const std::vector<SplitCase> cases = {
      {"a b\"c d\"e  f", {"a", "bc de", "f"}},
      {"\"x y\"", {"x y"}},
      {"\"\"", {""}},
      {" a ", {"a"}},
      {"   ", {""}},
      {"", {""}},
      {"a\tb", {"a\tb"}},
      {"a\"b", {"ab"}},
      {"prog -x 1", {"prog", "-x", "1"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Split(c.line), c.arguments);
  }
}

TEST_F(OnlineStringCoreSplitTest, CountingAgreesWithTheArgumentsFound) {
  // The unclosed quote in the last case runs to the end of the line, so the spaces after it do not
  // cut and the count is 1.
  for (const auto& [line, count] :
       std::vector<std::pair<std::string, uint32_t>>{{"", 1},
                                                     {"  ", 1},
                                                     {"a", 1},
                                                     {"a b", 2},
                                                     {" a  b ", 2},
                                                     {"\"a b\" c", 2},
                                                     {"\"open a b", 1}}) {
    SCOPED_TRACE(line);
    PlantString(kText, line);
    EXPECT_EQ(str::CountArguments(kText, static_cast<int32_t>(line.size())), count);
  }
  // A negative length reads nothing.
  EXPECT_EQ(str::CountArguments(kText, -5), 1u);
}

TEST_F(OnlineStringCoreSplitTest, EachBlockCountsTheArgumentsSpanAndOneMore) {
  // a, space: span 2 -> capacity 3; "b c": span 5 -> capacity 6.
  PlantString(kText, "a \"b c\"");
  str::SplitCommandLine(kText, kOutVector, kOutCount);
  const uint32_t vector = ReadU32(kOutVector);
  ASSERT_EQ(ReadU32(kOutCount), 2u);
  // The capacity is measured on the raw span, quotes and trailing space included, so it can exceed
  // what the text needs: "b c" uses 4 bytes of its 6.
  EXPECT_EQ(Count(ReadU32(vector)), 3u);
  EXPECT_EQ(Count(ReadU32(vector + 4)), 6u);
  EXPECT_EQ(BlockText(ReadU32(vector + 4)), "b c");
  EXPECT_EQ(LastAllocCategory(), kCategoryText);
  str::FreeArgumentVector(vector);
}

TEST_F(OnlineStringCoreSplitTest, ANullLineSplitsAsAnEmptyOne) {
  str::SplitCommandLine(0, kOutVector, kOutCount);
  ASSERT_EQ(ReadU32(kOutCount), 1u);
  const uint32_t vector = ReadU32(kOutVector);
  // The single argument is an empty text in a block of its own, where the count of 1 is the
  // terminator. The slot is not null.
  EXPECT_EQ(Count(ReadU32(vector)), 1u);
  EXPECT_EQ(ReadU8(ReadU32(vector)), 0u);
  str::FreeArgumentVector(vector);
  // A zero vector must be accepted too.
  str::FreeArgumentVector(0);
}

TEST_F(OnlineStringCoreSplitTest, TheFillNeverWritesPastTheSlotsItIsGiven) {
  constexpr uint32_t kVector = 0x82600800;
  PlantString(kText, "a b c d");
  // A marker in the third slot, just past the two slots the fill is allowed.
  PlantU32(kVector + 8, 0xDEADBEEF);
  // The line holds four arguments, but the result is the number of slots filled, not the number
  // found.
  EXPECT_EQ(str::SplitArgumentsFill(kText, 7, kVector, 2), 2u);
  EXPECT_EQ(ReadU32(kVector + 8), 0xDEADBEEFu);
  EXPECT_EQ(BlockText(ReadU32(kVector)), "a");
  EXPECT_EQ(BlockText(ReadU32(kVector + 4)), "b");
  // The vector here is planted memory, not a block from SplitCommandLine, so the two texts are
  // released one by one instead of through FreeArgumentVector.
  str::FreeStringBuffer(ReadU32(kVector));
  str::FreeStringBuffer(ReadU32(kVector + 4));
}

struct TokenCase {
  std::string text;
  std::string set;
  Strings tokens;
};

TEST_F(OnlineStringCoreSplitTest, TokensAreSeparatedByRunsOfDelimiters) {
  // Unlike argument splitting, this never yields an empty token: a leading, trailing or doubled
  // delimiter adds nothing, and an empty text gives an empty list. With an empty delimiter set the
  // whole text is one token.
  const std::vector<TokenCase> cases = {
      {"a b c", " ", {"a", "b", "c"}},
      {" a", " ", {"a"}},
      {"a,,b", ",", {"a", "b"}},
      {"a,", ",", {"a"}},
      {"", ",", {}},
      {",", ",", {}},
      {" \ta", " \t", {"a"}},
      {"\t a", " \t", {"a"}},
      {"ab cd", "", {"ab cd"}},
      {"x=1;y=22", ";=", {"x", "1", "y", "22"}},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.text + "|" + c.set);
    EXPECT_EQ(TokensOf(c.text, c.set), c.tokens);
  }
}

TEST_F(OnlineStringCoreSplitTest, TheCharacterFormSplitsAtOneDelimiter) {
  PlantString(kText, "one/two//three/");
  str::TokenListInitChar(kList, kText, '/');
  EXPECT_EQ(Tokens(), (Strings{"one", "two", "three"}));
  str::TokenListDestroy(kList);
  // Destroying resets the count, so the list reads as empty afterwards.
  EXPECT_EQ(ReadU32(kList + 128), 0u);
}

TEST_F(OnlineStringCoreSplitTest, TokensPastTheThirtySecondAreRefused) {
  std::string text;
  for (int i = 0; i < 40; ++i)
    text += "t" + std::to_string(i) + " ";
  // An unchecked 33rd pointer would land at 4 * 32 = 128, on the count, and a 34th at 132, on this
  // marker. The count and the marker are therefore both checked.
  PlantU32(kList + 132, 0xCAFEF00D);  // the word after the list
  PlantString(kText, text);
  str::TokenListInitChar(kList, kText, ' ');
  EXPECT_EQ(ReadU32(kList + 128), 32u);
  EXPECT_EQ(ReadU32(kList + 132), 0xCAFEF00Du);
  const Strings tokens = Tokens();
  ASSERT_EQ(tokens.size(), 32u);
  EXPECT_EQ(tokens.front(), "t0");
  EXPECT_EQ(tokens.back(), "t31");
  PlantString(kText, "more");
  // A full list refuses by returning false and keeps the 32 tokens it has.
  EXPECT_FALSE(str::TokenListAppend(kList, kText, 4));
  EXPECT_EQ(ReadU32(kList + 128), 32u);
  str::TokenListDestroy(kList);
}

TEST_F(OnlineStringCoreSplitTest, AppendCopiesTheCharactersIntoABlockOfItsOwn) {
  // The list is not initialised here, so its count must be set to zero by hand before the first
  // append.
  PlantU32(kList + 128, 0);
  PlantString(kText, "abcdef");
  // The source continues with "ef" after the three characters, so the terminator has to come from
  // the append itself and not from the copied text.
  EXPECT_TRUE(str::TokenListAppend(kList, kText + 1, 3));
  const uint32_t chars = ReadU32(kList);
  EXPECT_EQ(Count(chars), 4u);
  EXPECT_EQ(BlockText(chars), "bcd");
  // Three characters, the terminator and the 4-byte count word ahead of the text make 8.
  EXPECT_EQ(std::get<1>(allocs_.back()), 8u);  // length + 1 + 4
  EXPECT_EQ(LastAllocCategory(), kCategoryText);
  // A damaged count past the slots: refused, nothing written, nothing released.
  PlantU32(kList + 128, 1000);
  EXPECT_FALSE(str::TokenListAppend(kList, kText, 1));
  // The true count is restored so that destroying releases the one real block in slot 0 and does
  // not walk 1000 slots.
  PlantU32(kList + 128, 1);
  str::TokenListDestroy(kList);
}

}  // namespace
