// Splitting and UTF-8 repair of the panel's model and save texts.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pcset/model_text.h"

namespace {

using tavo_pcset::SplitString;
using tavo_pcset::ToValidUtf8;

// The number of pieces is always one more than the number of separators, so an empty text gives
// one empty piece and not an empty vector.
TEST(PcsetModelTextTest, SplitKeepsEmptyPieces) {
  using Pieces = std::vector<std::string>;
  EXPECT_EQ(SplitString("a;;b;", ';'), (Pieces{"a", "", "b", ""}));
  EXPECT_EQ(SplitString("abc", ';'), (Pieces{"abc"}));
  EXPECT_EQ(SplitString("", ';'), (Pieces{""}));
  EXPECT_EQ(SplitString(";", ';'), (Pieces{"", ""}));
}

TEST(PcsetModelTextTest, IllFormedUtf8BecomesReplacementCharacters) {
  // U+FFFD encoded in UTF-8.
  const std::string kFffd = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // A valid beginning that breaks off becomes one replacement: E2 82 before "b" gives one. Bytes
  // that cannot begin or continue a sequence are replaced one by one, so the surrogate ED A0 80
  // gives three. The literals are split before "b" because the hex escape would otherwise take it
  // as another digit.
  const Case cases[] = {
      {"ASCII", "key=value", "key=value"},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"stray continuation byte", "a\x80" "b", "a" + kFffd + "b"},
      {"truncated sequence is one unit", "a\xE2\x82" "b", "a" + kFffd + "b"},
      {"truncated at the end", "a\xF0\x9F\x98", "a" + kFffd},
      {"overlong encoding", "\xC0\xAF", kFffd + kFffd},
      {"surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
      {"invalid lead bytes", "\xFF\xFE", kFffd + kFffd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToValidUtf8(c.text), c.expected);
  }
}

}  // namespace
