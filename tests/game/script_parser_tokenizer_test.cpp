// The line tokenizer: line kinds by first character, the parts of section, directive and entry
// lines in their stored forms, byte counts, the errors of malformed lines and the bounds of the
// line parts.
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "script/parser/lines/tokenizer.h"
#include "script/parser/stream/script_stream.h"
#include "script_parser_lines_fixture.h"

namespace tavo::script::parser::test {
namespace {

using namespace std::string_literals;

// Feeds script text to TokenizeLine and checks what it leaves in the parse level: the kind, the
// word, the qualifier and the two zero-separated lists. Tokenize expects the line to go through,
// while TokenizeError expects it to unwind and hands back the last error raised. Both install
// their text with UseScript first, so a call starts on a new script. Text macros are the
// exception: they are set before the lines that refer to them and serve several lines of a test.
constexpr uint32_t kNone = 0;
// Given by '{' and by ':' before an ordinary word.
constexpr uint32_t kOpen = 2;
// Given by '}' and by ':' before a word that begins with SdnE.
constexpr uint32_t kClose = 3;
// An entry's name is stored in the qualifier and its word stays empty; a directive does the
// opposite.
constexpr uint32_t kEntry = 4;
constexpr uint32_t kDirective = 5;

class TokenizerTest : public LineReaderTest {
 protected:
  // Tokenizes the first line of text into the level's fields.
  int32_t Tokenize(std::string_view text) {
    UseScript("a.txt", text);
    // Stays 0 if an error unwinds the call, a value that no case expects as a line's end.
    int32_t end = 0;
    const bool ok = Guarded([&] {
      end = TokenizeLine(vdk::GuestPtr<ScriptStream>(file_ + kFileStream), level_ + kLevelWord,
                         level_ + kLevelQualifier, level_ + kLevelHeader, level_ + kLevelArguments,
                         vdk::GuestPtr<vdk::be_u32>(level_ + kLevelLineKind), byte_count_);
    });
    EXPECT_TRUE(ok) << text;
    return end;
  }
  // Tokenizes text expecting an error; returns it.
  RaisedError TokenizeError(std::string_view text) {
    UseScript("a.txt", text);
    PlantU32(level_ + kLevelLineNumber, 7);
    // No line kind is 99, so a kind stored before the error would show.
    PlantU32(level_ + kLevelLineKind, 99);
    errors_.clear();
    const bool ok = Guarded([&] {
      TokenizeLine(vdk::GuestPtr<ScriptStream>(file_ + kFileStream), level_ + kLevelWord,
                   level_ + kLevelQualifier, level_ + kLevelHeader, level_ + kLevelArguments,
                   vdk::GuestPtr<vdk::be_u32>(level_ + kLevelLineKind), byte_count_);
    });
    EXPECT_FALSE(ok) << text;
    EXPECT_EQ(Kind(), 99u) << "the kind keeps its value on an error: " << text;
    // With no error recorded, back() would be undefined, so an empty error is returned and the
    // caller's comparisons fail instead.
    return errors_.empty() ? RaisedError{} : errors_.back();
  }

  uint32_t byte_count_ = 0;
};

struct LineCase {
  std::string_view text;
  uint32_t kind;
  std::string word;
  std::string qualifier;
  std::string header;     // stored bytes with the closing zeros
  // Each item ends with a zero and the list with one more, so a list without items is a single
  // zero. An empty argument is stored as the byte 1, since a bare zero would end the list early:
  // (a, , b) becomes a, 0, 1, 0, b, 0, 0.
  std::string arguments;  // stored bytes with the closing zeros
  // The character that ended the reading, or -1 at the end of the script.
  int32_t end;
  // The newline counts, and so does meeting the end of the script: the 13 characters of "Name [ai]
  // (1)" give 14 and an empty script gives 1.
  uint32_t bytes;
};

// After ':' the name splits at its last underscore with text on both sides, so Door__Front gives
// Door_ and Front, while Door_ stays whole. Blanks are dropped from unquoted arguments ("c d" is
// stored as cd) but kept inside quotes.
TEST_F(TokenizerTest, LinesGiveTheirKindsAndStoredParts) {
  // Some literals are split after \0 because a digit following it would be read as part of the
  // same octal escape.
  const LineCase cases[] = {
      {"{Door:Front [ab] (1, 0)\n", kOpen, "Door", "Front", "ab\0\0"s,
       "1\0"
       "0\0\0"s,
       '\n', 24},
      {"{Door\n", kOpen, "Door", "", "\0"s, "\0"s, '\n', 6},
      {"{Door: Front\n", kOpen, "Door", "Front", "\0"s, "\0"s, '\n', 13},
      {"{Door(2)\n", kOpen, "Door", "", "\0"s, "2\0\0"s, '\n', 9},
      {":Door_Front\n", kOpen, "Door", "Front", "\0"s, "\0"s, '\n', 12},
      {":Door__Front\n", kOpen, "Door_", "Front", "\0"s, "\0"s, '\n', 13},
      {":_Door_Front\n", kOpen, "_Door", "Front", "\0"s, "\0"s, '\n', 13},
      {":Door_\n", kOpen, "Door_", "", "\0"s, "\0"s, '\n', 7},
      {"::Door\n", kOpen, "Door", "", "\0"s, "\0"s, '\n', 7},
      {":SdnE\n", kClose, "SdnE", "", "\0"s, "\0"s, '\n', 6},
      // Nothing after the marker's word is read: the result is the character after it.
      {":SdnEnd (x\n", kClose, "SdnEnd", "", "\0"s, "\0"s, '(', 9},
      // The keyword in text order is an ordinary section word.
      {":EndS\n", kOpen, "EndS", "", "\0"s, "\0"s, '\n', 6},
      {"}\n", kClose, "", "", "\0"s, "\0"s, '\n', 2},
      {"} (1)\n", kClose, "", "", "\0"s, "1\0\0"s, '\n', 6},
      {"$Comm\n", kDirective, "Comm", "", "\0"s, "\0"s, '\n', 6},
      {"$SetC (1, 2.5)\n", kDirective, "SetC", "", "\0"s,
       "1\0"
       "2.5\0\0"s,
       '\n', 15},
      {"Speed [%d, %f] (10, 2.5)\n", kEntry, "", "Speed", "%d\0%f\0\0"s,
       "10\0"
       "2.5\0\0"s,
       '\n', 25},
      {"Speed [% 5d, %s] (1, x)\n", kEntry, "", "Speed", "%5d\0%s\0\0"s, "1\0x\0\0"s, '\n', 24},
      {"Name (a, , b)\n", kEntry, "", "Name", "\0"s, "a\0\1\0b\0\0"s, '\n', 14},
      {"Name (a,)\n", kEntry, "", "Name", "\0"s, "a\0\1\0\0"s, '\n', 10},
      {"Name ()\n", kEntry, "", "Name", "\0"s, "\1\0\0"s, '\n', 8},
      {"Name\n", kEntry, "", "Name", "\0"s, "\0"s, '\n', 5},
      {"Name (\"a b\", c d)\n", kEntry, "", "Name", "\0"s, "a b\0cd\0\0"s, '\n', 18},
      {"Name (\"\")\n", kEntry, "", "Name", "\0"s, "\1\0\0"s, '\n', 10},
      {"Name (\"x,y\")\n", kEntry, "", "Name", "\0"s, "x,y\0\0"s, '\n', 13},
      {"Name ;note; (1)\n", kEntry, "", "Name", "\0"s, "1\0\0"s, '\n', 16},
      {"Name [ab] ()\n", kEntry, "", "Name", "ab\0\0"s, "\1\0\0"s, '\n', 13},
      {"Name [ai] (1)", kEntry, "", "Name", "ai\0\0"s, "1\0\0"s, -1, 14},
      {"  \t\r\n", kNone, "", "", "\0"s, "\0"s, '\n', 5},
      {"# comment ( [\n", kNone, "", "", "\0"s, "\0"s, '\n', 14},
      {"; comment\n", kNone, "", "", "\0"s, "\0"s, '\n', 10},
      {"", kNone, "", "", "\0"s, "\0"s, -1, 1},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    const int32_t end = Tokenize(c.text);
    EXPECT_EQ(Kind(), c.kind);
    EXPECT_EQ(Word(), c.word);
    EXPECT_EQ(Qualifier(), c.qualifier);
    EXPECT_EQ(Header(), c.header);
    EXPECT_EQ(Arguments(), c.arguments);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(byte_count_, c.bytes);
    // The count is also kept in guest memory, where the error tests read it.
    EXPECT_EQ(ReadU32(kLineByteCountAddress), c.bytes);
  }
}

// A macro's text is inserted as it stands: the commas of "1,0,0" do not separate arguments. Pieces
// side by side join into one argument, so ab, "c d", @N@ and x give "abc dzzx". An empty macro
// alone counts as an empty argument, stored as the byte 1.
TEST_F(TokenizerTest, TextMacroReferencesContinueTheirArgument) {
  ASSERT_NE(SetTextMacro(Str("Colour"), Str("1,0,0")), 1u);
  ASSERT_NE(SetTextMacro(Str("N"), Str("zz")), 1u);
  ASSERT_NE(SetTextMacro(Str("Empty"), Str("")), 1u);
  const struct {
    std::string_view text;
    std::string arguments;
  } cases[] = {
      {"Name (@Colour@)\n", "1,0,0\0\0"s},
      {"Name (@colour@)\n", "1,0,0\0\0"s},
      {"Name (ab\"c d\"@N@x)\n", "abc dzzx\0\0"s},
      {"Name (@Empty@, 2)\n",
       "\1\0"
       "2\0\0"s},
      {"Name (a, @Empty@)\n", "a\0\1\0\0"s},
  };
  for (const auto& c : cases) {
    Tokenize(c.text);
    EXPECT_EQ(Arguments(), c.arguments) << c.text;
  }
}

struct ErrorCase {
  std::string_view text;
  uint32_t code;
  // Tells apart errors that share a code: 22 is raised with 268 for a bad format list and with 370
  // for 'x'.
  uint32_t source_line;
  std::string context;
};

TEST_F(TokenizerTest, MalformedLinesRaiseTheirErrors) {
  // Colour has to exist so that "@Colour x" fails for its missing '@' with code 7, not as an
  // unknown name with code 21.
  ASSERT_NE(SetTextMacro(Str("Colour"), Str("1,0,0")), 1u);
  const ErrorCase cases[] = {
      {"{Door*\n", 3, 177, "Door"},
      {"Name [%d (1)\n", 4, 321, "%d(1)"},
      {"Name [ab x] (1)\n", 4, 255, "ab"},
      {"Name ;note (1)\n", 5, 560, ""},
      {"Name ; \n", 5, 560, ""},
      {"Name (\"ab\n", 6, 449, "ab"},
      {"Name (@Colour x)\n", 7, 465, "Colour"},
      {"Name (1\n", 8, 489, ""},
      {"Name (1", 8, 489, ""},
      {"Name [ab]\n", 9, 579, ""},
      {"$ Comm\n", 10, 738, ""},
      {"$\n", 10, 738, ""},
      {"{Door Front\n", 11, 589, ""},
      {"{ Door\n", 11, 589, ""},
      {"Name (1) x\n", 11, 589, ""},
      {"Name (@Nobody@)\n", 21, 478, "Nobody"},
      {"Name [a b] (1)\n", 22, 268, "a "},
      {"Name [ax] (1)\n", 22, 268, "ax"},
      {"Name [x] (1)\n", 22, 370, "'x'"},
      {"*x\n", 23, 802, "'*'"},
      {"(x)\n", 23, 802, "'('"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    const RaisedError e = TokenizeError(c.text);
    EXPECT_EQ(e.code, c.code);
    EXPECT_EQ(e.source_line, c.source_line);
    EXPECT_EQ(e.context, c.context);
    EXPECT_EQ(e.location, "file a.txt, line 7");
  }
}

// An error is raised with the line byte count and the stream where the reading stopped: every
// character up to the one that raised it counted and read, the next one still to be read.
TEST_F(TokenizerTest, AnErrorLeavesTheCountAndTheStreamAtTheCharacterThatRaisedIt) {
  struct StopCase {
    std::string text;
    uint32_t code;
    uint32_t bytes;
    int32_t next;
  };
  // In "{Door*" the sixth character raises the error, so 6 are counted and the newline is next. In
  // the long case 6 + 3000 blanks + "1 x" make 3009, and the newline that raises the error is
  // number 3010, with nothing left to read.
  const StopCase cases[] = {
      {"{Door*\n", 3, 6, '\n'},
      {"Name [x] (1)\n", 22, 7, ']'},
      {"Name (1\nNext\n", 8, 8, 'N'},
      {"Name (1", 8, 8, -1},
      // Past the first 2048-byte buffer of the file.
      {"Name (" + std::string(3000, ' ') + "1 x\n", 8, 3010, -1},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    EXPECT_EQ(TokenizeError(c.text).code, c.code);
    EXPECT_EQ(ReadU32(kLineByteCountAddress), c.bytes);
    // This read consumes a character, so it comes after the count is checked.
    EXPECT_EQ(ReadScriptChar(vdk::GuestPtr<ScriptStream>(file_ + kFileStream)), c.next);
  }
}

// Each line part is bounded by its field: lineWord and lineQualifier hold 149 characters,
// lineHeader 32 bytes and lineArguments 200 bytes with their terminators, reference names 127.
TEST_F(TokenizerTest, LinePartsThatDoNotFitTheirFieldsAreRefused) {
  const std::string word149(149, 'w');
  const std::string word150(150, 'w');
  // Fits: 149 characters and the terminator.
  Tokenize("{" + word149 + ":" + word149 + "\n");
  EXPECT_EQ(Word(), word149);
  EXPECT_EQ(Qualifier(), word149);
  // An entry's name goes to the qualifier field, so this reaches that field's bound without a ':'
  // part.
  Tokenize(word149 + "\n");
  EXPECT_EQ(Qualifier(), word149);
  // 198 argument characters, their terminator and the list's: 200 bytes.
  Tokenize("Name (" + std::string(198, 'a') + ")\n");
  EXPECT_EQ(Arguments(), std::string(198, 'a') + "\0\0"s);
  Tokenize("Name (\"" + std::string(198, 'a') + "\")\n");
  EXPECT_EQ(Arguments(), std::string(198, 'a') + "\0\0"s);
  // 30 format characters and two zeros: 32 bytes.
  Tokenize("Name [%" + std::string(29, 'd') + "] (1)\n");
  EXPECT_EQ(Header(), "%" + std::string(29, 'd') + "\0\0"s);

  // Most cases are just past a bound: 199 characters and two zeros need 201 bytes, and '%' with 30
  // letters and two zeros needs 33. The 100 commas make 101 empty arguments of two bytes each, 202
  // before the list's own zero. The 128-character reference is refused for its length before any
  // lookup, which would give code 21.
  const std::string refused[] = {
      "{" + word150 + "\n",
      "{Door:" + word150 + "\n",
      "$" + word150 + "\n",
      word150 + "\n",
      ":" + word150 + "\n",
      "Name (" + std::string(199, 'a') + ")\n",
      "Name (" + std::string(250, 'a') + ")\n",
      "Name (\"" + std::string(199, 'a') + "\")\n",
      "Name (\"" + std::string(200, 'a') + "\")\n",
      "Name (\"" + std::string(250, 'a') + "\")\n",
      "Name (" + std::string(100, ',') + ")\n",
      "Name [%" + std::string(30, 'd') + "] (1)\n",
      "Name [%" + std::string(60, ',') + "] (1)\n",
      "Name (@" + std::string(128, 'r') + "@)\n",
  };
  for (const std::string& text : refused) {
    SCOPED_TRACE(text.substr(0, 20));
    EXPECT_EQ(TokenizeError(text).code, 43u);
    // Nothing past the level's fields was written: the saved copies after them are untouched.
    EXPECT_EQ(ReadU8(level_ + kLevelSavedSectionName), 0u);
  }
}

TEST_F(TokenizerTest, TextMacrosThatOverflowTheArgumentsAreRefused) {
  ASSERT_NE(SetTextMacro(Str("Long"), Str(std::string(120, 'm'))), 1u);
  Tokenize("Name (@Long@)\n");
  EXPECT_EQ(Arguments(), std::string(120, 'm') + "\0\0"s);
  // One copy takes 122 bytes with its zeros; two would take 121 + 121 + 1 = 243 of the 200, so
  // inserted text is held to the same bound as typed text.
  EXPECT_EQ(TokenizeError("Name (@Long@, @Long@)\n").code, 43u);
}

TEST_F(TokenizerTest, WordCharacters) {
  // The list type is spelled out because characters and integers mixed in braces would not deduce
  // one.
  for (const int32_t c : std::initializer_list<int32_t>{'a', 'Z', '0', '9', '_', '.', 0x80, 0xFF})
    EXPECT_TRUE(IsWordCharacter(c)) << c;
  // -1 is the end of the script and must stay distinct from the byte 0xFF, which is a word
  // character; narrowing the argument to a byte would merge them.
  for (const int32_t c : std::initializer_list<int32_t>{' ', '\t', '\r', '\n', ':', ';', '[', '(',
                                                        '@', '"', ',', -1, 0, 256}) {
    EXPECT_FALSE(IsWordCharacter(c)) << c;
  }
}

}  // namespace
}  // namespace tavo::script::parser::test
