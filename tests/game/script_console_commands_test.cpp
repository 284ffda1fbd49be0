// Console lines and commands: a table of lines normalised and parsed into the command name, the
// argument text and the argument words (overlong lines, twelve words, no space), commands matched
// by typed name with their argument bounds, and the accessors with indices past what is stored.
#include <string>
#include <vector>

#include "script_console_fixture.h"

namespace tavo::script::console::test {
namespace {

// Each console line is planted in guest memory, run through the routine, and then read back from
// the fixed buffers. Parsing normalises the command line in place, copies its first word to the
// command name, and splits the rest into the argument text and up to ten argument words. Matching
// then compares that stored name with the command table, so a test has to parse before it invokes.
// The accessors return addresses in those same buffers, or the empty text.
struct NormaliseCase {
  std::string in;
  std::string out;
};

// Leading and trailing spaces go and inner runs shrink to one. The bracket row holds the
// neighbours of both letter ranges, such as the backquote just below 'a' and '{' just above 'z',
// so a range test off by one shows up.
const NormaliseCase kNormalise[] = {
    {"   go  to   the end  ", "GO TO THE END"},
    {"Quit", "QUIT"},
    {"", ""},
    {"   ", ""},
    {"a", "A"},
    {" x ", "X"},
    {"tab\there", "TAB\tHERE"},  // only spaces are spaces
    {"\xE9t\xE9", "\xE9T\xE9"},  // only a..z change case
    {"[a-z]{}@`", "[A-Z]{}@`"},
};

class CommandsTest : public ConsoleTest {
 protected:
  void Parse(std::string_view line) {
    PlantLine(kCommandLine, line);
    ParseConsoleLine();
  }
  // The stored count bounds the loop because words from an earlier, longer line may still lie in
  // the slots after it.
  std::vector<std::string> Arguments() const {
    std::vector<std::string> words;
    for (uint32_t i = 0; i < ReadU8(kArgumentCount); ++i)
      words.push_back(Line(Argument(i)));
    return words;
  }
};

TEST_F(CommandsTest, LinesAreNormalisedInPlace) {
  for (const NormaliseCase& c : kNormalise) {
    const uint32_t text = PlantText(c.in);
    NormaliseConsoleLine(text);
    EXPECT_EQ(ReadString(text, 100), c.out) << c.in;
  }
}

TEST_F(CommandsTest, AnOverlongTextIsNormalisedAsItsFirstSeventySevenCharacters) {
  const uint32_t text = PlantText("  " + std::string(120, 'a'));
  NormaliseConsoleLine(text);
  EXPECT_EQ(ReadString(text, 200), std::string(75, 'A'));
  // Two spaces and 75 letters make the 77 characters read. The result is 75 letters with the NUL
  // at offset 75, so offset 76 onwards still holds the old text: 122 - 76 = 46 letters.
  EXPECT_EQ(ReadString(text + 76, 200), std::string(120 - 76 + 2, 'a'));  // past the line: left
}

struct ParseCase {
  const char* line;
  std::string name;
  std::string argument_text;  // "=" keeps the previous one
  std::vector<std::string> words;
};

// The twelve-word row keeps ten arguments, B to K; L appears in the argument text but gets no word
// of its own. Lines without arguments leave the argument text alone while the count still drops to
// 0.
const ParseCase kParses[] = {
    {"  spawn   crate  3 ", "SPAWN", "CRATE 3", {"CRATE", "3"}},
    {"quit", "QUIT", "=", {}},
    {"a b c d e f g h i j k l",
     "A",
     "B C D E F G H I J K L",
     {"B", "C", "D", "E", "F", "G", "H", "I", "J", "K"}},
    {"say   x", "SAY", "X", {"X"}},
    {"", "", "=", {}},
};

TEST_F(CommandsTest, LinesAreParsedIntoNameArgumentTextAndWords) {
  PlantLine(kArgumentText, "EARLIER");
  for (const ParseCase& c : kParses) {
    SCOPED_TRACE(c.line);
    // Read again for each row, since the rows share one buffer: "quit" must keep "CRATE 3" from
    // the row before it, not "EARLIER".
    const std::string before = Line(kArgumentText);
    Parse(c.line);
    EXPECT_EQ(Line(kCommandName), c.name);
    EXPECT_EQ(Line(kArgumentText), c.argument_text == "=" ? before : c.argument_text);
    EXPECT_EQ(Arguments(), c.words);
    EXPECT_EQ(GetConsoleArgumentCount(), c.words.size());
  }
}

TEST_F(CommandsTest, AnOverlongCommandLineFillsEveryBufferWithinItsLine) {
  PlantBytes(kCommandLine, std::vector<uint8_t>(78, 'q'));  // no NUL in the line
  // The edit line starts right after the 78 bytes of the command line, so a terminator or letter
  // written one byte too far would change "EDIT".
  PlantLine(kEditLine, "EDIT");
  ParseConsoleLine();
  EXPECT_EQ(Line(kCommandLine), std::string(77, 'Q'));
  EXPECT_EQ(Line(kCommandName), std::string(77, 'Q'));
  EXPECT_EQ(Line(kEditLine), "EDIT");
  // "W " and 75 letters are exactly 77 characters, the longest line that is kept whole, and so
  // give the longest possible argument. The next word slot starts 78 bytes on and must stay
  // untouched, because only one word is stored.
  PlantLine(kCommandLine, "W " + std::string(75, 'x'));
  PlantLine(Argument(1), "NEXT");
  ParseConsoleLine();
  EXPECT_EQ(Line(kArgumentText), std::string(75, 'X'));
  EXPECT_EQ(Line(Argument(0)), std::string(75, 'X'));
  EXPECT_EQ(ReadU8(kArgumentCount), 1);
  EXPECT_EQ(Line(Argument(1)), "NEXT");
}

TEST_F(CommandsTest, CommandsAreMatchedByTypedNameWithTheirArgumentBounds) {
  PlantCommands({{"go", "GO", "", 1, 2},
                 {"quit", "QUIT", "", 0, 0},
                 {"look", "look", "", 0, 5},
                 {"", "", "", 0, 9}});
  // A result of 1 means a name matched and its argument count was within bounds, -2 that the name
  // matched but the count did not, and -1 that no name matched. Only a result of 1 sets a flag
  // here. The last entry has a null typed name, and even the empty line does not match it.
  struct Case {
    const char* line;
    int32_t result;
    std::vector<uint8_t> invoked;
  };
  const Case cases[] = {
      {"go north", 1, {1, 0, 0, 0}},
      {"go", -2, {0, 0, 0, 0}},
      {"go a b c", -2, {0, 0, 0, 0}},
      {"quit", 1, {0, 1, 0, 0}},
      {"quit now", -2, {0, 0, 0, 0}},
      {"look", -1, {0, 0, 0, 0}},  // typed names compare with case: the line is upper case
      {"gone", -1, {0, 0, 0, 0}},
      {"", -1, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Matching sets the flag at +14 and nothing between the rows clears it, so a flag left by "go
    // north" would otherwise show up in the rows after it.
    for (uint32_t i = 0; i < 4; ++i)
      PlantU8(CommandAt(i) + 14, 0);
    Parse(c.line);
    EXPECT_EQ(InvokeConsoleCommand(), c.result);
    EXPECT_EQ((std::vector<uint8_t>{Invoked(0), Invoked(1), Invoked(2), Invoked(3)}), c.invoked);
  }
  EXPECT_EQ(IsConsoleCommandInvoked(0), 0u);
  // A stored 3 is reported as 1: the getter answers whether the flag is non-zero, not its value. A
  // null entry address, as above, answers 0.
  PlantU8(CommandAt(1) + 14, 3);
  EXPECT_EQ(IsConsoleCommandInvoked(CommandAt(1)), 1u);
  EXPECT_EQ(IsConsoleCommandInvoked(CommandAt(0)), 0u);
}

// The search goes on after a match. "go" satisfies the first entry, but the second wants one
// argument and turns the result into -2; with "go x" the first refuses and the second accepts,
// giving 1.
TEST_F(CommandsTest, OfTwoEntriesWithOneNameTheLaterDecides) {
  PlantCommands({{"go", "GO", "", 0, 0}, {"go2", "GO", "", 1, 1}});
  Parse("go");
  EXPECT_EQ(InvokeConsoleCommand(), -2);
  EXPECT_EQ(Invoked(0), 1);  // the earlier one matched and stays invoked
  EXPECT_EQ(Invoked(1), 0);
  Parse("go x");
  EXPECT_EQ(InvokeConsoleCommand(), 1);
  EXPECT_EQ(Invoked(1), 1);
}

TEST_F(CommandsTest, ATypedNameLongerThanALineNeverMatches) {
  // The name has 78 characters and the parsed line is cut to 77, all of them equal to the name's
  // first 77. A comparison that stopped at the line length would wrongly report a match.
  std::string typed(77, 'L');
  typed += 'X';
  PlantCommands({{"long", typed, "", 0, 0}});
  PlantBytes(kCommandLine, std::vector<uint8_t>(78, 'L'));
  ParseConsoleLine();
  EXPECT_EQ(InvokeConsoleCommand(), -1);
}

TEST_F(CommandsTest, CommandInfoAndCount) {
  PlantCommands({{"go", "GO", "Walks", 1, 2}, {"quit", "QUIT", "Leaves", 0, 0}});
  EXPECT_EQ(GetConsoleCommandCount(), 2u);
  constexpr uint32_t kOut = 0x82640000;
  GetConsoleCommandInfo(0, kOut, kOut + 4, kOut + 8, kOut + 12);
  EXPECT_EQ(ReadString(ReadU32(kOut)), "GO");
  EXPECT_EQ(ReadU32(kOut + 4), 1u);
  EXPECT_EQ(ReadU32(kOut + 8), 2u);
  EXPECT_EQ(ReadString(ReadU32(kOut + 12)), "Walks");
  // Index 2 equals the count, so it is the first one refused. The cells are still written, with
  // the empty text and zeros, so a caller does not read the previous command's values.
  GetConsoleCommandInfo(2, kOut, kOut + 4, kOut + 8, kOut + 12);  // past the table
  EXPECT_EQ(ReadU32(kOut), EmptyText());
  EXPECT_EQ(ReadU32(kOut + 4), 0u);
  EXPECT_EQ(ReadU32(kOut + 8), 0u);
  EXPECT_EQ(ReadU32(kOut + 12), EmptyText());
  GetConsoleCommandInfo(1, 0, kOut + 4, 0, 0);  // cells of 0 are skipped
  EXPECT_EQ(ReadU32(kOut + 4), 0u);
}

TEST_F(CommandsTest, ArgumentAccessorsGiveTheEmptyTextPastWhatIsStored) {
  // Three words are stored: SWORD, 2 and NOW. Tail n starts at word n of the argument text, so
  // tail 0 is the buffer itself and tail 3 is already past the end.
  Parse("give sword 2 now");
  EXPECT_EQ(GetConsoleCommandName(), kCommandName);
  EXPECT_EQ(GetConsoleArgumentText(), kArgumentText);
  EXPECT_EQ(GetConsoleArgumentTail(0), kArgumentText);
  EXPECT_EQ(ReadString(GetConsoleArgumentTail(1)), "2 NOW");
  EXPECT_EQ(ReadString(GetConsoleArgumentTail(2)), "NOW");
  EXPECT_EQ(GetConsoleArgumentTail(3), EmptyText());
  EXPECT_EQ(GetConsoleArgumentTail(0xFFFFFFFF), EmptyText());
  EXPECT_EQ(GetConsoleArgument(0), Argument(0));
  EXPECT_EQ(GetConsoleArgument(2), Argument(2));
  EXPECT_EQ(GetConsoleArgument(3), EmptyText());
  EXPECT_EQ(GetConsoleArgument(10), EmptyText());
  // The index is checked against the ten slots as well as the count. Slot 10 would begin at the
  // count byte itself, right after the last word.
  PlantU8(kArgumentCount, 200);  // a count past the ten words
  EXPECT_EQ(GetConsoleArgument(9), Argument(9));
  EXPECT_EQ(GetConsoleArgument(10), EmptyText());
}

}  // namespace
}  // namespace tavo::script::console::test
