// Lines a stored script may hold that the parser refuses or cuts without ending the analysis: a
// setting index outside the settings, and a NUL character inside an argument. Each is reported
// as a warning naming the file and line in the parser's log; the file's other lines still reach
// their handlers.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "script_parser_analysis_fixture.h"

namespace tavo::script::parser::test {
namespace {

using namespace std::string_literals;

class HostileLinesTest : public AnalysisTest {
 protected:
  void SetUp() override {
    AnalysisTest::SetUp();
    AddType("Probe", 1, "P");
    SetParseLogPath(Str(UtilityPath("parse.log")));
  }
  // The log's lines that hold the text.
  std::vector<std::string> LogLinesWith(const std::string& text) {
    std::vector<std::string> found;
    const std::string log = ReadUtilityFile("parse.log");
    size_t at = 0;
    while (at < log.size()) {
      const size_t end = std::min(log.find('\n', at), log.size());
      const std::string line = log.substr(at, end - at);
      if (line.find(text) != std::string::npos) found.push_back(line);
      at = end + 1;
    }
    return found;
  }
  static bool Names(const std::string& line, const std::string& where) {
    return line.find(where) != std::string::npos;
  }
};

TEST_F(HostileLinesTest, ASetCIndexOutsideTheSettingsIsSkippedAndTheFileLoads) {
  PlantFile("set.scr",
            "$SetCxxxxxxxxxxLong (4, 1)\n"
            "{Probe:x\n"
            "  $SetC (-1, 2.0)\n"
            "  Look (\"1\")\n"
            "}\n");
  EXPECT_NE(Analyse(GamePath("set.scr^Probe:x")), 0u);
  EXPECT_TRUE(errors_.empty()) << errors_.front();
  EXPECT_EQ(trace_,
            (std::vector<Event>{
                {"P", kBegins, "x", {}}, {"P", kEntry, "Look", {"1"}}, {"P", kEnds, "x", {}}}));
  const std::vector<std::string> warnings = LogLinesWith("parse warning 46");
  ASSERT_EQ(warnings.size(), 2u) << ReadUtilityFile("parse.log");
  EXPECT_TRUE(Names(warnings[0], "set.scr, line 1 SetCxxxxxxxxxxLong index 4")) << warnings[0];
  EXPECT_TRUE(Names(warnings[1], "set.scr, line 3 SetC index -1")) << warnings[1];
  EXPECT_EQ(RecoveryDepth(), -1);
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

// A NUL inside a quoted or a plain argument ends that argument: what follows it up to the comma or
// parenthesis that ends the argument is dropped, never handed on as an argument of its own.
TEST_F(HostileLinesTest, ANulEndsItsArgumentWithAWarningAndTheFileLoads) {
  PlantFile("nul.scr",
            "{Probe:x\n"
            "  Word (\"1\0 2\", \"3\")\n"
            "  Plain (1\0 2, 4)\n"
            "  Mixed (a\"b\0c, d\"e, \"\0\")\n"
            "  After (\"ok\")\n"
            "}\n"s);
  EXPECT_NE(Analyse(GamePath("nul.scr^Probe:x")), 0u);
  EXPECT_TRUE(errors_.empty()) << errors_.front();
  // An argument the NUL leaves with nothing is an empty argument.
  EXPECT_EQ(trace_, (std::vector<Event>{{"P", kBegins, "x", {}},
                                        {"P", kEntry, "Word", {"1", "3"}},
                                        {"P", kEntry, "Plain", {"1", "4"}},
                                        {"P", kEntry, "Mixed", {"ab", ""}},
                                        {"P", kEntry, "After", {"ok"}},
                                        {"P", kEnds, "x", {}}}));
  const std::vector<std::string> warnings = LogLinesWith("parse warning 59");
  ASSERT_EQ(warnings.size(), 4u) << ReadUtilityFile("parse.log");
  // Each names the argument's text before the NUL.
  EXPECT_TRUE(Names(warnings[0], "nul.scr, line 2 argument \"1\"")) << warnings[0];
  EXPECT_TRUE(Names(warnings[1], "nul.scr, line 3 argument \"1\"")) << warnings[1];
  EXPECT_TRUE(Names(warnings[2], "nul.scr, line 4 argument \"ab\"")) << warnings[2];
  EXPECT_TRUE(Names(warnings[3], "nul.scr, line 4 argument \"\"")) << warnings[3];
  EXPECT_EQ(RecoveryDepth(), -1);
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tavo::script::parser::test
