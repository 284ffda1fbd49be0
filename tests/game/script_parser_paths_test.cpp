// Section path and directory texts, the interface entries (error callback,
// error record, level value blocks, list counts).
#include <cstdint>
#include <string>
#include <vector>

#include "script/parser/files/search_directories.h"
#include "script/parser/recovery/interface_entries.h"
#include "script/parser/sections/path_texts.h"
#include "script_parser_fixture.h"

namespace tavo::script::parser::test {
namespace {

namespace parser = tavo::script::parser;

// These tests plant texts in scratch memory, call the path functions by address and read the
// results back. One fixture reserves the memory: three outputs and, behind them, the input. The
// outputs usually get a marker text before a call, so that an output set to the empty text can be
// told from one that was not written. The directory suite builds on the same fixture and registers
// search directories, which is parser state outside that memory.
class SectionPathTest : public ParserTest {
 protected:
  // The outputs lie 0x100 bytes apart, so a text written to one must stay below 256 characters
  // with its terminator or it runs into the next. The input has the rest of the area, and the join
  // test places its own texts there too.
  void SetUp() override {
    ParserTest::SetUp();
    const uint32_t out = Scratch(0x1800);
    parent_out_ = out;
    type_out_ = out + 0x100;
    qualifier_out_ = out + 0x200;
    input_ = out + 0x300;
  }
  void TearDown() override {
    ResetParser();
    ParserTest::TearDown();
  }
  uint32_t parent_out_ = 0, type_out_ = 0, qualifier_out_ = 0, input_ = 0;

  void PlantOutputs(std::string_view marker) {
    for (uint32_t out : {parent_out_, type_out_, qualifier_out_})
      PlantString(out, marker);
  }
};

// The last caret cuts off the parent first, and only then does the last colon of the remainder cut
// type from qualifier. In "file.txt^Outer:x^Inner:y" the remainder is "Inner:y", so the colon
// after Outer stays in the parent.
TEST_F(SectionPathTest, SplitTakesOffTheLastLevel) {
  struct Case {
    const char* full;
    const char* parent;
    const char* type;
    const char* qualifier;
  };
  const Case cases[] = {
      {"a^b:c", "a", "b", "c"},
      {"file.txt^Outer:x^Inner:y", "file.txt^Outer:x", "Inner", "y"},
      {"game:\\a.txt^Door", "game:\\a.txt", "Door", ""},  // the colon lies in the parent
      {"Door:Front", "", "Door", "Front"},                // no caret: everything is the type
      {"x:y:z", "", "x:y", "z"},                          // the last colon cuts
      {"a^b^", "a^b", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    PlantOutputs("old");
    PlantString(input_, c.full);
    parser::SplitSectionPath(input_, parent_out_, type_out_, qualifier_out_);
    EXPECT_EQ(ReadString(parent_out_), c.parent) << c.full;
    EXPECT_EQ(ReadString(type_out_), c.type) << c.full;
    EXPECT_EQ(ReadString(qualifier_out_), c.qualifier) << c.full;
    EXPECT_EQ(ReadString(input_), c.full) << "the input is not changed";
  }
}

TEST_F(SectionPathTest, SplitWritesOnlyTheGivenOutputs) {
  PlantOutputs("old");
  PlantString(input_, "a^b:c");
  // Address 0 stands for an output the caller does not want. The parts that are asked for come out
  // the same without the others.
  parser::SplitSectionPath(input_, 0, 0, 0);
  EXPECT_EQ(ReadString(parent_out_), "old");
  parser::SplitSectionPath(input_, 0, type_out_, 0);
  EXPECT_EQ(ReadString(type_out_), "b");
  EXPECT_EQ(ReadString(parent_out_), "old");
  EXPECT_EQ(ReadString(qualifier_out_), "old");
}

TEST_F(SectionPathTest, JoinAddsOneLevelAndSplitGivesItBack) {
  struct Case {
    const char* parent;  // nullptr: none
    const char* type;
    const char* qualifier;  // nullptr: none
    const char* full;
  };
  const Case cases[] = {
      {"a.txt", "Door", "Front", "a.txt^Door:Front"},
      {"a.txt^Door:Front", "Knob", nullptr, "a.txt^Door:Front^Knob"},
      {nullptr, "Door", "", "Door"},
      {nullptr, "Door", "Front", "Door:Front"},
      {"", "Door", nullptr, "^Door"},  // an empty parent still gets the separator
  };
  // The joined text and its parts lie behind input_, apart from the three split outputs in front
  // of it, so splitting the result cannot overwrite what was joined.
  const uint32_t parent = input_, type = input_ + 0x100, qualifier = input_ + 0x200;
  const uint32_t out = input_ + 0x300;
  for (const Case& c : cases) {
    if (c.parent != nullptr) PlantString(parent, c.parent);
    PlantString(type, c.type);
    if (c.qualifier != nullptr) PlantString(qualifier, c.qualifier);
    // The old text is longer than "Door", so the result is right only if the join starts over and
    // ends the text itself.
    PlantString(out, "old old old");
    parser::JoinSectionPath(out, c.parent ? parent : 0, type, c.qualifier ? qualifier : 0);
    EXPECT_EQ(ReadString(out), c.full);
    parser::SplitSectionPath(out, parent_out_, type_out_, qualifier_out_);
    // The round trip does not keep the difference between no parent and an empty one: "Door" and
    // "^Door" both split into an empty parent.
    EXPECT_EQ(ReadString(parent_out_), c.parent ? c.parent : "");
    EXPECT_EQ(ReadString(type_out_), c.type);
    EXPECT_EQ(ReadString(qualifier_out_), c.qualifier ? c.qualifier : "");
  }
}

struct PrefixCase {
  const char* directories;  // the registered list
  const char* path;
  const char* directory;
  const char* rest;
};
// A prefix counts only if it is registered from its first component on: "levels\forest" alone cuts
// nothing, because "levels" is not in the list. A deeper component passes when the list has it
// with its parent or under its own name, as "levels;forest" shows.
const PrefixCase kPrefixCases[] = {
    {"levels;levels\\forest", "levels\\forest\\a.txt", "levels\\forest", "a.txt"},
    {"levels", "levels\\forest\\a.txt", "levels", "forest\\a.txt"},
    {"levels\\forest", "levels\\forest\\a.txt", "", "levels\\forest\\a.txt"},
    {"levels", "maps\\a.txt", "", "maps\\a.txt"},
    {"levels", "levels", "", "levels"},  // the last component is the file name
    {"levels;forest", "levels\\forest\\a.txt", "levels\\forest", "a.txt"},
};

// Each case runs as a test of its own, so TearDown resets the parser between two directory lists.
class DirectoryPrefixTest : public SectionPathTest,
                            public ::testing::WithParamInterface<PrefixCase> {};

TEST_P(DirectoryPrefixTest, CutsRegisteredRuns) {
  const PrefixCase& c = GetParam();
  PlantString(input_, c.directories);
  parser::AddSearchDirectories(input_);
  // The path overwrites the directory list in the same buffer, so the expected cuts hold only if
  // the registration no longer needs that text.
  PlantString(input_, c.path);
  PlantOutputs("old");
  parser::SplitSearchDirectoryPrefix(input_, type_out_, qualifier_out_);
  EXPECT_EQ(ReadString(type_out_), c.directory) << c.path << " with " << c.directories;
  EXPECT_EQ(ReadString(qualifier_out_), c.rest) << c.path << " with " << c.directories;
  EXPECT_EQ(ReadString(input_), c.path);
}

INSTANTIATE_TEST_SUITE_P(Paths, DirectoryPrefixTest, ::testing::ValuesIn(kPrefixCases));

TEST_F(SectionPathTest, SlashesBecomeBackslashesInBothTexts) {
  PlantString(input_, "a/b/c");
  PlantString(input_ + 0x100, "/x\\y/");
  parser::ConvertSlashesToBackslashes(input_, input_ + 0x100);
  EXPECT_EQ(ReadString(input_), "a\\b\\c");
  EXPECT_EQ(ReadString(input_ + 0x100), "\\x\\y\\");
}

// The working text of the split operations holds 1023 characters; a longer
// input is refused with an error and no output is touched (the path copies were
// unbounded).
TEST_F(SectionPathTest, AnOverlongInputIsRefusedAndLeavesTheOutputs) {
  // The fixture's areas are too close together for these texts; 1024 characters and the terminator
  // need 1025 bytes.
  const uint32_t long_text = Scratch(2048);
  const std::string fits(1023, 'a');
  const std::string too_long(1024, 'a');
  PlantString(long_text, fits);
  const uint32_t wide_out = Scratch(2048);
  parser::SplitSectionPath(long_text, 0, wide_out, 0);
  EXPECT_EQ(ReadString(wide_out, 2000), fits);
  // The unary plus turns each lambda into a plain function pointer, which gives the braced list
  // the single element type that the loop needs.
  for (const auto split :
       {+[](uint32_t in, uint32_t a, uint32_t b) { parser::SplitSectionPath(in, a, b, b); },
        +[](uint32_t in, uint32_t a, uint32_t b) {
          parser::SplitSearchDirectoryPrefix(in, a, b);
        }}) {
    PlantString(long_text, too_long);
    PlantOutputs("old");
    errors_.clear();
    // No operation is open here, and a raise outside every operation ends the program. That the
    // call returns shows that the split opens a recoverable operation of its own, and depth -1
    // shows that it was closed again.
    split(long_text, parent_out_, type_out_);
    EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{55});  // path too long
    EXPECT_EQ(RecoveryDepth(), -1);
    EXPECT_EQ(ReadString(parent_out_), "old");
    EXPECT_EQ(ReadString(type_out_), "old");
  }
}

}  // namespace
}  // namespace tavo::script::parser::test
