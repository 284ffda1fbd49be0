// Name equality, containment ignoring the case of A to Z, and the delete-by-pattern selector.
#include <cstdint>
#include <string>

#include "script/parser/tables/text_match.h"
#include "support/guest_test.h"

namespace {

using namespace tavo::script::parser;

// Plants a text and a pattern at two guest addresses and runs three matchers over tables of cases.
// Plant overwrites both strings before a call, so a case sees only its own pair. The containment
// search answers with a guest address inside the text or 0, while the equality check and the
// selector answer yes or no.
constexpr uint32_t kText = 0x82600000;
constexpr uint32_t kPattern = 0x82601000;

class ParserTextMatchTest : public GuestTest {
 protected:
  void Plant(std::string_view text, std::string_view pattern) {
    PlantString(kText, text);
    PlantString(kPattern, pattern);
  }
};

struct ContainsCase {
  const char* text;
  const char* pattern;
  int32_t position;  // of the first occurrence, -1: not contained
};

TEST_F(ParserTextMatchTest, ContainmentIgnoresTheCaseOfAsciiLettersOnly) {
  // The match starts at 300, so a position cut to one byte would come out as 44.
  std::string long_text(300, 'x');
  long_text += "Needle";
  const ContainsCase cases[] = {
      {"Road\\Bridge\\North", "BRIDGE", 5},
      {"Road\\Bridge\\North", "south", -1},
      {"Road\\Bridge\\North", "", 0},
      {"", "", 0},
      {"", "a", -1},
      {"abc", "abcd", -1},
      {"aab", "ab", 1},
      {"xxABab", "abAB", 2},
      {"xxABab", "bAB", 3},
      {"caf\xC9", "\xE9", -1},  // bytes from 128 up are not folded
      {"caf\xE9", "F\xE9", 2},
      {"a_b", "A_B", 0},
      {"[x]", "{X}", -1},                  // no folding of the characters next to the letters
      {long_text.c_str(), "NEEDLE", 300},  // beyond 255 characters
  };
  for (const ContainsCase& c : cases) {
    Plant(c.text, c.pattern);
    const uint32_t result = ContainsTextIgnoringCase(kText, kPattern);
    // An absent pattern must give 0, so -1 cannot go through the address sum below. "BRIDGE" at 5
    // gives 0x82600005, and an empty pattern gives kText itself, even in an empty text.
    if (c.position < 0) {
      EXPECT_EQ(result, 0u) << c.text << " / " << c.pattern;
    } else {
      EXPECT_EQ(result, kText + static_cast<uint32_t>(c.position)) << c.text << " / " << c.pattern;
    }
  }
}

TEST_F(ParserTextMatchTest, NameEqualityFoldsAsciiLettersAndComparesTheWholeText) {
  // The bytes C9 and E9 differ by 0x20, just as 'I' and 'i' do, so folding that flips this bit
  // without checking for a letter fails the first case with them.
  const struct {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"Colour", "COLOUR", true},        {"Colour", "Colour_", false},     {"", "", true},
      {"\xC9t\xE9", "\xE9T\xE9", false}, {"\xE9t\xE9", "\xE9T\xE9", true}, {"a", "", false},
      // Names longer than a word: equal runs, a case difference or an end past the first eight.
      {"game:\\levels.scr^Level:l12^Door:d12", "GAME:\\levels.scr^level:L12^door:D12", true},
      {"game:\\levels.scr^Level:l12", "game:\\levels.scr^Level:l13", false},
      {"abcdefgh", "abcdefgh", true},        {"abcdefgh", "abcdefghi", false},
      {"abcdefghABCDEFGHx", "abcdefghabcdefghX", true},
      {"abcdefghabcdefgh", "abcdefghabcdefgg", false},
  };
  for (const auto& c : cases) {
    Plant(c.a, c.b);
    EXPECT_EQ(NamesEqualIgnoringCase(kText, kPattern), c.equal) << c.a << " / " << c.b;
  }
}

TEST_F(ParserTextMatchTest, MatchModesSelectEqualContainedOrNotContainedNames) {
  // Mode 0 wants the whole name equal, 1 wants the pattern contained, 2 wants it not contained. An
  // empty pattern is contained in any name, so mode 1 selects and mode 2 does not. Other modes
  // select nothing, even for an equal name.
  const struct {
    const char* name;
    const char* pattern;
    uint8_t mode;
    bool selected;
  } cases[] = {
      {"Level1.Doors", "level1.doors", 0, true},
      {"Level1.Doors", "Level1", 0, false},
      {"Level1.Doors", "DOOR", 1, true},
      {"Level1.Doors", "Window", 1, false},
      {"Level1.Doors", "DOOR", 2, false},
      {"Level1.Doors", "Window", 2, true},
      {"Level1.Doors", "", 1, true},
      {"Level1.Doors", "", 2, false},
      {"Level1.Doors", "Level1.Doors", 3, false},
      {"Level1.Doors", "", 7, false},
      {"Level1.Doors", "", 255, false},
  };
  for (const auto& c : cases) {
    Plant(c.name, c.pattern);
    // The mode is widened to int because a uint8_t would be streamed as a character.
    EXPECT_EQ(NameMatchSelects(kText, kPattern, c.mode), c.selected)
        << c.name << " / " << c.pattern << " mode " << int{c.mode};
  }
}

}  // namespace
