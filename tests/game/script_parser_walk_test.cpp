// The section walk: a verdict that ends a whole-file walk at depth 0, skips that jump to the
// recorded end of a section read before, and the settings each analysis takes from its own file.
#include <cstdint>
#include <string>
#include <vector>

#include "script/parser/recovery/level_stack.h"
#include "script_parser_analysis_fixture.h"

namespace tavo::script::parser::test {
namespace {

// The skip target word, placed by the port; -1 when no skip is pending.
constexpr uint32_t kSkipTargetAddress = 0x82CC2000;

TEST_F(AnalysisTest, SkipRestOfSectionAtDepthZeroEndsTheWholeFileWalk) {
  PlantFile("top.scr",
            "First\n"
            "Second\n"
            "{Outer:b\n"
            "  Two\n"
            "}\n");
  const std::string file = GamePath("top.scr");
  AddType(file, 0, "F");
  AddType("Outer", 1, "O");
  verdict_ = [](const Event& e) -> uint32_t { return e.type == "F" && e.text == "First" ? 2 : 0; };
  Analyse(file);
  EXPECT_EQ(trace_, (std::vector<Event>{{"F", kBegins, file, {}}, {"F", kEntry, "First", {}}}));
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(ReadU32(kSkipTargetAddress), 0xFFFFFFFFu);
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

// The first walk learns where Mid ends by reading on; the forced second walk jumps to that end and
// must leave the enclosing walk at the same depth, so both walks tell the same events.
TEST_F(AnalysisTest, ASkipToARecordedEndLeavesTheEnclosingWalkAtItsDepth) {
  PlantFile("skip.scr",
            "{Outer:a\n"
            "  One\n"
            "  {Mid\n"
            "    Deep\n"
            "    MidAfter\n"
            "  }\n"
            "  OuterAfter\n"
            "}\n"
            "{Outer:b\n"
            "  Two\n"
            "}\n");
  AddType("Outer", 1, "O");
  AddType("Mid", 1, "M");
  verdict_ = [](const Event& e) -> uint32_t { return e.type == "M" && e.text == "Deep" ? 2 : 0; };
  const std::string mid = "game:\\skip.scr^Outer:a^Mid";
  const std::vector<Event> expected{{"O", kBegins, "a", {}},
                                    {"O", kEntry, "One", {}},
                                    {"O", kNestedOpens, "a", {"Mid", "", mid}},
                                    {"M", kBegins, "", {}},
                                    {"M", kEntry, "Deep", {}},
                                    {"O", kNestedEnded, "a", {"Mid", "", mid}},
                                    {"O", kEntry, "OuterAfter", {}},
                                    {"O", kEnds, "a", {}},
                                    {"O", kBegins, "b", {}},
                                    {"O", kEntry, "Two", {}},
                                    {"O", kEnds, "b", {}}};
  for (const uint16_t flags : {0, 2}) {
    trace_.clear();
    Analyse(GamePath("skip.scr"), flags);
    EXPECT_EQ(trace_, expected) << "flags " << flags;
    EXPECT_TRUE(errors_.empty()) << "flags " << flags;
    EXPECT_EQ(ReadU32(kSkipTargetAddress), 0xFFFFFFFFu);
  }
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

// An analysis takes its level's settings from the file it opens, whatever another file's analysis
// left in the reused level record (ParseLevel +1536: four integers, then three doubles).
TEST_F(AnalysisTest, EachAnalysisStartsWithTheSettingsItsFileKept) {
  constexpr uint32_t kLevelSettings = 1536;
  PlantFile("x.scr",
            "$SetCIntegerValLong (0, 7)\n"
            "{Probe:x\n"
            "  Look\n"
            "}\n");
  PlantFile("y.scr",
            "$SetCIntegerValLong (0, 9)\n"
            "{Probe:y\n"
            "  Look\n"
            "}\n");
  std::vector<uint32_t> seen;
  RegisterDouble<Handler>(kTestFunctionBase, [&](uint32_t, uint32_t, uint32_t, uint32_t event) {
    if (event == kEntry) seen.push_back(ReadU32(GetParseLevel(0).address() + kLevelSettings));
    return 0u;
  });
  RegisterSectionType(Str("Probe"), kTestFunctionBase, 1);
  // Each section is walked on the analysis's own level; the first two readings pass the SetC lines.
  Analyse(GamePath("x.scr^Probe:x"));
  Analyse(GamePath("y.scr^Probe:y"));
  // Reached through its record now: the SetC line is not read again.
  Analyse(GamePath("x.scr^Probe:x"), 2);
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(seen, (std::vector<uint32_t>{7, 9, 7}));
}

}  // namespace
}  // namespace tavo::script::parser::test
