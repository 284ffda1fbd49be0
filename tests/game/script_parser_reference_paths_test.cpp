// Script reference paths: the split at the first caret and the short form of a path (a file name
// starting with an asterisk) that stands for the file being analysed.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "script/parser/files/script_files.h"
#include "script/parser/references/paths.h"
#include "script_parser_stream_fixture.h"

namespace tavo::script::parser::test {
namespace {

constexpr uint32_t kPathText = 1024;  // the analysis' working texts

class ReferencePathTest : public StreamTest {
 protected:
  // Makes a file record named name the file of a pushed (innermost) level.
  void AnalyseAs(std::string_view name) {
    uint32_t file = 0;
    ASSERT_TRUE(Guarded([&] {
      file = CreateScriptFile(Str(name), HashEntryName(Str(name))).address();
      const uint32_t level = PushParseLevel().address();
      PlantU32(level + kLevelFileOffset, file);
    }));
  }
  struct Split {
    std::string path;
    std::string full;
    friend bool operator==(const Split&, const Split&) = default;
  };
  Split SplitReference(std::string_view reference) {
    const uint32_t path = Scratch(kPathText);
    const uint32_t full = Scratch(kPathText);
    PlantString(full, "stale");
    EXPECT_TRUE(Guarded([&] { SplitScriptReference(Str(reference), path, full); })) << reference;
    return {ReadString(path, kPathText), ReadString(full, kPathText)};
  }
};

TEST_F(ReferencePathTest, ReferencesSplitAndExpandAgainstTheCurrentFile) {
  AnalyseAs("levels\\forest.txt");
  struct Case {
    const char* reference;
    const char* path;
    const char* full;
  };
  const Case cases[] = {
      {"*.dat^Intro", "levels\\forest.dat", "levels\\forest.dat^Intro"},
      {"c:\\x\\*^Start", "levels\\forest.txt", "levels\\forest.txt^Start"},  // no extension
      {"data\\b.txt", "data\\b.txt", ""},                                    // no caret
      {"a^b^c", "a", "a^b^c"},                                               // the first caret
      {"*", "levels\\forest.txt", ""},
      {"**.dat^S", "levels\\forest.txt", "levels\\forest.txt^S"},  // the marker keeps .txt
      {"x\\y*.dat", "x\\y*.dat", ""},                              // the name does not start with *
      {"^Only", "", "^Only"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitReference(c.reference), (Split{c.path, c.full})) << c.reference;
  }
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ReferencePathTest, ANameWithoutADotGetsTheExtensionAppended) {
  AnalyseAs("readme");
  EXPECT_EQ(SplitReference("*.txt"), (Split{"readme.txt", ""}));
}

TEST_F(ReferencePathTest, TheExtensionReplacesFromTheLastDotOfTheName) {
  AnalyseAs("lev.els\\forest");
  EXPECT_EQ(SplitReference("*.dat"), (Split{"lev.dat", ""}));
}

TEST_F(ReferencePathTest, WithoutACurrentFileTheShortFormStays) {
  EXPECT_EQ(SplitReference("*.dat^S"), (Split{"*.dat", "*.dat^S"}));
}

TEST_F(ReferencePathTest, ReferencesAndResultsThatDoNotFitAreRefused) {
  std::string long_name(250, 'n');
  long_name += ".txt";
  AnalyseAs(long_name);
  const uint32_t path = Scratch(kPathText);
  const uint32_t full = Scratch(kPathText);
  PlantString(path, "keep");
  const std::string overlong(kPathText, 'r');  // no terminator within the working text
  EXPECT_FALSE(Guarded([&] { SplitScriptReference(Str(overlong), path, full); }));
  EXPECT_EQ(ReadString(path, 16), "keep");
  // The path fits, the path and the section part together do not.
  const std::string section(900, 's');
  EXPECT_FALSE(Guarded([&] { SplitScriptReference(Str("*^" + section), path, full); }));
  // An expansion larger than its buffer.
  const uint32_t small = Scratch(32);
  PlantString(small, "*.dat");
  EXPECT_FALSE(Guarded([&] { ExpandScriptPath(small, 32); }));
  EXPECT_EQ(ReadString(small, 32), "*.dat");
  EXPECT_EQ(RaisedCodes(), (std::vector<uint32_t>(3, kCodeReferenceTooLong)));
}

}  // namespace
}  // namespace tavo::script::parser::test
