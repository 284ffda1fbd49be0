// The same script in its text form and in its binary form (written by the
// tests' binary writer): walked whole, both give the handlers the same events,
// texts and arguments.
#include <cstdint>
#include <string>
#include <vector>

#include "script/parser/stream/stream_records.h"
#include "script_parser_analysis_fixture.h"
#include "script_parser_script_writer.h"

namespace tavo::script::parser::test {
namespace {

using writer::Entry;
using writer::ScriptItem;
using writer::Section;

const std::vector<ScriptItem> kScript{
    Section("Level", "one", {"L1", "7"},
            {Entry("Speed", {"10", "2.5"}), Section("Door", "Front", {"open"}, {Entry("Knob")}),
             Entry("Colour", {"red"})}),
    Section("Level", "two", {}, {Entry("Name", {"x"})}),
    Section("Door", "Back", {}, {Section("Door", "Inner", {"a", "b"}, {})}),
};

const std::vector<Event>& ExpectedEvents() {
  const std::string file = "game:\\main.scr";
  const std::string one = file + "^Level:one", door = one + "^Door:Front";
  const std::string two = file + "^Level:two";
  const std::string back = file + "^Door:Back", inner = back + "^Door:Inner";
  static const std::vector<Event> events{
      {"F", kBegins, file, {}},
      {"F", kNestedOpens, file, {"Level", "one", one}},
      {"L", kBegins, "one", {"L1", "7"}},
      {"L", kEntry, "Speed", {"10", "2.5"}},
      {"L", kNestedOpens, "one", {"Door", "Front", door}},
      {"D", kBegins, "Front", {"open"}},
      {"D", kEntry, "Knob", {}},
      {"D", kEnds, "Front", {}},
      {"L", kNestedEnded, "one", {"Door", "Front", door}},
      {"L", kEntry, "Colour", {"red"}},
      {"L", kEnds, "one", {}},
      {"F", kNestedEnded, file, {"Level", "one", one}},
      {"F", kNestedOpens, file, {"Level", "two", two}},
      {"L", kBegins, "two", {}},
      {"L", kEntry, "Name", {"x"}},
      {"L", kEnds, "two", {}},
      {"F", kNestedEnded, file, {"Level", "two", two}},
      {"F", kNestedOpens, file, {"Door", "Back", back}},
      {"D", kBegins, "Back", {}},
      {"D", kNestedOpens, "Back", {"Door", "Inner", inner}},
      {"D", kBegins, "Inner", {"a", "b"}},
      {"D", kEnds, "Inner", {}},
      {"D", kNestedEnded, "Back", {"Door", "Inner", inner}},
      {"D", kEnds, "Back", {}},
      {"F", kNestedEnded, file, {"Door", "Back", back}},
  };
  return events;
}

// The parameter: the binary form. Both forms give the one table of events.
class BinaryFormTest : public AnalysisTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BinaryFormTest, TextAndBinaryFormsGiveTheSameEvents) {
  const bool binary = GetParam();
  PlantFile("main.scr", binary ? writer::WriteBinaryScript(kBinaryScriptSignature, kScript)
                               : writer::WriteTextScript(kScript));
  // Handlers of the binary form serve the binary modes (2 whole file, 3 named section).
  const uint8_t whole = binary ? 2 : 0, named = binary ? 3 : 1;
  AddType("game:\\main.scr", whole, "F");
  AddType("Level", named, "L", binary);
  AddType("Door", named, "D", binary);
  EXPECT_NE(Analyse("game:\\main.scr"), 0u);
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{});
  EXPECT_EQ(trace_, ExpectedEvents());
  EXPECT_EQ(Problems(), std::vector<std::string>{});
  // Analysed again, the whole file is passed over to its end.
  trace_.clear();
  EXPECT_NE(Analyse("game:\\main.scr"), 0u);
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{});
  EXPECT_EQ(trace_, (std::vector<Event>{{"F", kAlready, "game:\\main.scr", {}}}));
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Forms, BinaryFormTest, ::testing::Bool());

// The writer's blocks: a header block of a section with children keeps it open
// (close count 1); the last block of a section closes it and the sections
// ending with it.
TEST(BinaryScriptWriter, WritesTheHeadTokensAndBlocks) {
  const std::string bytes = writer::WriteBinaryScript(
      "SIGNAT", {Section("A", "q", {"x"}, {Entry("e")}), Section("B", "", {}, {})});
  const std::string expected = std::string("SIGNAT\0\0", 8) +  // signature, no dictionary strings
                               std::string(
                                   "\xF5\0\x03"
                                   "A:q",
                                   6) +  // section A:q
                               std::string("\0\x05\x01\0\x01x\x01",
                                           7) +          // block: one argument x, stays open
                               std::string("\x01", 1) +  // entry token
                               std::string(
                                   "\0\x05\0\x01"
                                   "e\0\0",
                                   7) +  // block: word e, no arguments, 1 close
                               std::string(
                                   "\xF5\0\x01"
                                   "B",
                                   4) +                       // section B
                               std::string("\0\x02\0\0", 4);  // block: no arguments, closes B
  EXPECT_EQ(bytes, expected);
}

}  // namespace
}  // namespace tavo::script::parser::test
