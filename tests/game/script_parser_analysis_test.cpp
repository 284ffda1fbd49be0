// Script file analysis end to end: a multi-file script written by the test,
// walked whole and by section, with the handlers' events and arguments checked
// against tables; re-analysis and forcing; skip verdicts; errors raised deep
// inside nested operations; allocation failures at every call site; and the
// bounds on nesting and include cycles.
#include <cstdint>
#include <string>
#include <vector>

#include "script/parser/references/check.h"
#include "script_parser_analysis_fixture.h"

namespace tavo::script::parser::test {
namespace {

const std::string kMain = "game:\\main.scr";

// The level script: two levels, a door inside the first, an entry that includes
// a section of a second file, and directives the walk passes over.
constexpr const char* kMainText =
    "# the level script\n"
    "{Level:one (\"L1\", \"7\")\n"
    "  Speed (\"10\", \"2.5\")\n"
    "  {Door:Front (\"open\")\n"
    "    Knob\n"
    "  }\n"
    "  Include (\"game:\\props.scr^Prop:lamp\")\n"
    "  Colour (\"red\")\n"
    "}\n"
    "$Update\n"
    "$Break\n"
    "{Level:two\n"
    "  Name (\"x\")\n"
    "}\n";
constexpr const char* kPropsText =
    "{Prop:lamp (\"bright\")\n"
    "  Glow (\"3\")\n"
    "}\n"
    "{Prop:chair\n"
    "  Legs (\"4\")\n"
    "}\n";

class ScriptAnalysisTest : public AnalysisTest {
 protected:
  void SetUp() override {
    AnalysisTest::SetUp();
    PlantFile("main.scr", kMainText);
    PlantFile("props.scr", kPropsText);
    AddType("game:\\main.scr", 0, "F");
    AddType("Level", 1, "L");
    AddType("Door", 1, "D");
    AddType("Prop", 1, "P");
    // The level handler analyses the reference its Include entry names, from
    // inside the walk.
    verdict_ = [this](const Event& e) -> uint32_t {
      if (e.type == "L" && e.event == kEntry && e.text == "Include") {
        included_ = AnalyseScriptFile(Str(e.args.at(0)), include_flags_);
        include_returned_ = true;
      }
      return 0;
    };
  }
  uint32_t included_ = 0;
  bool include_returned_ = false;
  uint16_t include_flags_ = 0;
};

std::vector<Event> LevelOneEvents(const std::vector<Event>& include) {
  const std::string door = "game:\\main.scr^Level:one^Door:Front";
  std::vector<Event> events{
      {"L", kBegins, "one", {"L1", "7"}},
      {"L", kEntry, "Speed", {"10", "2.5"}},
      {"L", kNestedOpens, "one", {"Door", "Front", door}},
      {"D", kBegins, "Front", {"open"}},
      {"D", kEntry, "Knob", {}},
      {"D", kEnds, "Front", {}},
      {"L", kNestedEnded, "one", {"Door", "Front", door}},
      {"L", kEntry, "Include", {"game:\\props.scr^Prop:lamp"}},
  };
  events.insert(events.end(), include.begin(), include.end());
  events.push_back({"L", kEntry, "Colour", {"red"}});
  events.push_back({"L", kEnds, "one", {}});
  return events;
}

std::vector<Event> WholeMainEvents() {
  const std::string file = "game:\\main.scr";
  const std::string one = file + "^Level:one", two = file + "^Level:two";
  std::vector<Event> events{{"F", kBegins, file, {}},
                            {"F", kNestedOpens, file, {"Level", "one", one}}};
  const std::vector<Event> level_one = LevelOneEvents(
      {{"P", kBegins, "lamp", {"bright"}}, {"P", kEntry, "Glow", {"3"}}, {"P", kEnds, "lamp", {}}});
  events.insert(events.end(), level_one.begin(), level_one.end());
  const std::vector<Event> rest{{"F", kNestedEnded, file, {"Level", "one", one}},
                                {"F", kNestedOpens, file, {"Level", "two", two}},
                                {"L", kBegins, "two", {}},
                                {"L", kEntry, "Name", {"x"}},
                                {"L", kEnds, "two", {}},
                                {"F", kNestedEnded, file, {"Level", "two", two}}};
  events.insert(events.end(), rest.begin(), rest.end());
  return events;
}

TEST_F(ScriptAnalysisTest, AWholeMultiFileScriptReachesEveryHandlerInOrder) {
  const uint32_t values = Analyse(kMain);
  EXPECT_TRUE(errors_.empty()) << errors_.front();
  EXPECT_EQ(trace_, WholeMainEvents());
  // The result is the five values of the file's own section entry (SectionEntry
  // +738).
  const uint32_t entry = LookupSectionEntry(Str(kMain), 0).address();
  ASSERT_NE(entry, 0u);
  EXPECT_EQ(values, entry + 738);
  const uint32_t lamp = LookupSectionEntry(Str("game:\\props.scr^Prop:lamp"), 0).address();
  ASSERT_NE(lamp, 0u);
  EXPECT_EQ(included_, lamp + 738);
  // The chair was never read: it has no entry.
  EXPECT_EQ(LookupSectionEntry(Str("game:\\props.scr^Prop:chair"), 0).address(), 0u);
  // The outermost analysis closes every file; the nested one left the walk
  // where it was.
  EXPECT_EQ(FileHandle(FileRecord(kMain)), 0);
  EXPECT_EQ(FileHandle(FileRecord("game:\\props.scr")), 0);
  EXPECT_EQ(ReadU32(0x82CC2000), 0xFFFFFFFFu);  // no skip pending
  EXPECT_EQ(RecoveryDepth(), -1);
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

TEST_F(ScriptAnalysisTest, ASectionAnalysedBeforeIsSkippedUnlessForced) {
  Analyse(kMain);
  struct Case {
    const char* reference;
    uint16_t flags;
    std::vector<Event> events;
  };
  const std::string door = "game:\\main.scr^Level:one^Door:Front";
  const Case cases[] = {
      {"game:\\main.scr^Level:one", 0, {{"L", kAlready, "one", {}}}},
      // Forced: the level and its door are walked again; the include (flags 0)
      // is not forced.
      {"game:\\main.scr^Level:one", 2, LevelOneEvents({{"P", kAlready, "lamp", {}}})},
      {"game:\\main.scr", 0, {{"F", kAlready, "game:\\main.scr", {}}}},
      {"game:\\main.scr^Level:one^Door:Front", 0, {{"D", kAlready, "Front", {}}}},
      {"game:\\props.scr^Prop:chair",
       0,
       {{"P", kBegins, "chair", {}}, {"P", kEntry, "Legs", {"4"}}, {"P", kEnds, "chair", {}}}},
  };
  for (const Case& c : cases) {
    trace_.clear();
    const uint32_t values = Analyse(c.reference, c.flags);
    EXPECT_TRUE(errors_.empty()) << c.reference;
    EXPECT_EQ(trace_, c.events) << c.reference << " flags " << c.flags;
    const uint32_t entry = LookupSectionEntry(Str(c.reference), 0).address();
    EXPECT_EQ(values, entry == 0 ? 0 : entry + 738) << c.reference;
    EXPECT_EQ(Problems(), std::vector<std::string>{});
  }
}

TEST_F(ScriptAnalysisTest, AForceDirectiveWalksItsSectionsEveryTime) {
  PlantFile("forc.scr",
            "$Forc\n"
            "{Level:f\n"
            "  Name (\"y\")\n"
            "}\n"
            "$EndF\n"
            "{Level:g\n"
            "  Name (\"z\")\n"
            "}\n");
  Analyse(GamePath("forc.scr"));
  trace_.clear();
  Analyse(GamePath("forc.scr^Level:f"));
  Analyse(GamePath("forc.scr^Level:g"));
  EXPECT_EQ(trace_, (std::vector<Event>{{"L", kBegins, "f", {}},
                                        {"L", kEntry, "Name", {"y"}},
                                        {"L", kEnds, "f", {}},
                                        {"L", kAlready, "g", {}}}));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ScriptAnalysisTest, AnErrorInsideANestedAnalysisUnwindsToTheOutermost) {
  PlantFile("main.scr",
            "{Level:one\n"
            "  Include (\"game:\\missing.scr\")\n"
            "  Colour (\"red\")\n"
            "}\n");
  EXPECT_EQ(Analyse(kMain), 0u);
  EXPECT_FALSE(include_returned_);  // the nested analysis did not return
  ASSERT_EQ(RaisedCodes(), std::vector<uint32_t>{13});
  EXPECT_EQ(trace_.back(), (Event{"L", kEntry, "Include", {"game:\\missing.scr"}}));
  EXPECT_EQ(RecoveryDepth(), -1);
  EXPECT_EQ(LevelCount(), 0u);
  EXPECT_EQ(GetParseError(), kParseErrorAddress);
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

// A handler analyses, with the reference check, a section of the file being walked that lies
// beyond the lines read so far: the check scans to it, the nested walk runs, and the enclosing
// walk goes on from its own next line; the whole-file walk meets the section again analysed.
TEST_F(ScriptAnalysisTest, ANestedAnalysisOfALaterSectionPutsTheWalkBack) {
  PlantFile("main.scr",
            "{Level:one\n"
            "  Jump (\"game:\\main.scr^Level:two\")\n"
            "  Colour (\"red\")\n"
            "}\n"
            "{Level:two\n"
            "  Name (\"x\")\n"
            "}\n");
  uint32_t jumped = 0;
  verdict_ = [&](const Event& e) -> uint32_t {
    if (e.text == "Jump") jumped = AnalyseScriptFile(Str(e.args.at(0)), 8);
    return 0;
  };
  const std::string file = "game:\\main.scr";
  const std::string one = file + "^Level:one", two = file + "^Level:two";
  EXPECT_NE(Analyse(kMain), 0u);
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{});
  EXPECT_EQ(trace_, (std::vector<Event>{{"F", kBegins, file, {}},
                                        {"F", kNestedOpens, file, {"Level", "one", one}},
                                        {"L", kBegins, "one", {}},
                                        {"L", kEntry, "Jump", {two}},
                                        {"L", kBegins, "two", {}},
                                        {"L", kEntry, "Name", {"x"}},
                                        {"L", kEnds, "two", {}},
                                        {"L", kEntry, "Colour", {"red"}},
                                        {"L", kEnds, "one", {}},
                                        {"F", kNestedEnded, file, {"Level", "one", one}},
                                        {"F", kNestedOpens, file, {"Level", "two", two}},
                                        {"L", kAlready, "two", {}},
                                        {"F", kNestedEnded, file, {"Level", "two", two}}}));
  EXPECT_EQ(jumped, LookupSectionEntry(Str(two), 0).address() + 738);
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

// What the walk does with sections it cannot or need not walk: a section of an unregistered type
// is skipped with warning 29 (the walk goes on), a not-stored section gets no entry and is walked
// every time, a named section that does not exist is error 17 after the rest of the file was
// read, and the end of the input inside a section is error 2.
TEST_F(ScriptAnalysisTest, UnknownNotStoredMissingAndUnclosedSections) {
  PlantFile("more.scr",
            "{Level:a\n"
            "  {Unknown\n"
            "    Hidden\n"
            "  }\n"
            "  After\n"
            "}\n"
            "$NotS\n"
            "{Level:n\n"
            "  Seen\n"
            "}\n"
            "$EndN\n"
            "{Level:z\n"
            "}\n");
  const std::string file = "game:\\more.scr";
  const std::string unknown = file + "^Level:a^Unknown";
  EXPECT_NE(Analyse(file + "^Level:a"), 0u);
  EXPECT_EQ(trace_, (std::vector<Event>{{"L", kBegins, "a", {}},
                                        {"L", kNestedOpens, "a", {"Unknown", "", unknown}},
                                        {"L", kNestedEnded, "a", {"Unknown", "", unknown}},
                                        {"L", kEntry, "After", {}},
                                        {"L", kEnds, "a", {}}}));
  for (int pass = 0; pass < 2; ++pass) {
    trace_.clear();
    EXPECT_EQ(Analyse(file + "^Level:n"), 0u) << "a section without an entry has no values";
    EXPECT_EQ(trace_,
              (std::vector<Event>{
                  {"L", kBegins, "n", {}}, {"L", kEntry, "Seen", {}}, {"L", kEnds, "n", {}}}));
  }
  EXPECT_EQ(LookupSectionEntry(Str(file + "^Level:n"), 0).address(), 0u);
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{});
  EXPECT_EQ(Analyse(file + "^Level:none"), 0u);
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{17});
  // The high-water line (ScriptFile +3225) counts the 13 lines and the read that met the end.
  EXPECT_EQ(ReadU32(FileRecord(file) + 3225), 14u);
  PlantFile("open.scr", "{Level:o\n  Inside\n");
  errors_.clear();
  EXPECT_EQ(Analyse(GamePath("open.scr")), 0u);
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{2});
  EXPECT_EQ(RecoveryDepth(), -1);
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

// The note marker directive writes a note naming the section being walked to the parser's log.
TEST_F(ScriptAnalysisTest, TheNoteMarkerWritesANoteToTheLog) {
  SetParseLogPath(Str(UtilityPath("parse.log")));
  EXPECT_NE(Analyse(kMain), 0u);
  const std::string log = ReadUtilityFile("parse.log");
  EXPECT_NE(log.find("note in section game:\\main.scr"), std::string::npos) << log;
}

// The reference check on files without a ScriptFile: the answer, and no record and no open
// handle left behind.
TEST_F(ScriptAnalysisTest, TheReferenceCheckLeavesNoRecordForAFileItOpened) {
  struct Case {
    const char* reference;
    uint8_t answer;
  };
  const Case cases[] = {
      {"game:\\props.scr", 1},
      {"game:\\props.scr^Prop:chair", 1},
      {"game:\\props.scr^Prop:none", 0},
      {"game:\\nothere.scr", 0},
      {"game:\\nothere.scr^Prop:chair", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckScriptReference(Str(c.reference)), c.answer) << c.reference;
    EXPECT_EQ(FileRecord("game:\\props.scr"), 0u) << c.reference;
    EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{}) << c.reference;
    EXPECT_EQ(LevelCount(), 0u);
  }
  // A known file keeps its record, its high-water mark now at its end, and stays closed.
  Analyse("game:\\props.scr^Prop:lamp");
  EXPECT_EQ(CheckScriptReference(Str("game:\\props.scr^Prop:chair")), 1);
  const uint32_t props = FileRecord("game:\\props.scr");
  ASSERT_NE(props, 0u);
  EXPECT_EQ(ReadU32(props + 3225), 7u);  // six lines and the read that met the end
  EXPECT_EQ(FileHandle(props), 0);
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

// A reference check of flag value 8 that fails logs a message and returns null
// without an error.
TEST_F(ScriptAnalysisTest, AFailedReferenceCheckReturnsNullWithoutAnError) {
  for (const char* reference : {"game:\\missing.scr", "game:\\props.scr^Prop:none"}) {
    ClearParseError();
    EXPECT_EQ(Analyse(reference, 8), 0u) << reference;
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(ErrorCode(), 0u);
    EXPECT_TRUE(trace_.empty());
  }
  EXPECT_EQ(FileRecord("game:\\missing.scr"), 0u);
  EXPECT_EQ(FileRecord("game:\\props.scr"),
            0u);  // the scan's record is deleted again
  EXPECT_NE(Analyse("game:\\props.scr^Prop:chair", 8), 0u);
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

// Every allocation of the analysis, made to fail in turn (one fresh parser per instance): the
// analysis fails with error 18 and every table stays consistent; the same script analysed again
// on those tables keeps them consistent.
constexpr uint32_t kAllocationSites = 160;

TEST_F(ScriptAnalysisTest, TheAnalysisAllocatesFewerTimesThanTheFailureTestCovers) {
  const uint64_t before = AllocationAttempts();
  EXPECT_NE(Analyse(kMain), 0u);
  const uint64_t made = AllocationAttempts() - before;
  EXPECT_GT(made, 10u);
  EXPECT_LT(made, kAllocationSites);
}

class AllocationFailureTest : public ScriptAnalysisTest,
                              public ::testing::WithParamInterface<uint32_t> {};

TEST_P(AllocationFailureTest, LeavesTheTablesConsistent) {
  const uint32_t n = GetParam();
  const uint64_t before = AllocationAttempts();
  FailAllocation(n);
  const uint32_t values = Analyse(kMain);
  FailAllocation(0);
  if (AllocationAttempts() - before < n) {  // fewer allocations than n: the analysis ran
    EXPECT_NE(values, 0u);
    EXPECT_EQ(trace_, WholeMainEvents());
    return;
  }
  EXPECT_EQ(values, 0u);
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{18});
  EXPECT_EQ(RecoveryDepth(), -1);
  EXPECT_EQ(LevelCount(), 0u);
  EXPECT_EQ(Problems(), std::vector<std::string>{});
  errors_.clear();
  Analyse(kMain, 2);
  Analyse(kMain + "^Level:one^Door:Front", 2);
  Analyse(kMain + "^Level:two", 2);
  EXPECT_EQ(RecoveryDepth(), -1);
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(EachCallSite, AllocationFailureTest,
                         ::testing::Range(uint32_t{1}, kAllocationSites));

// ---- Skip verdicts ----

constexpr const char* kSkipText =
    "{Outer:a\n"
    "  One\n"
    "  {Mid\n"
    "    {Inner\n"
    "      Deep\n"
    "      Deeper\n"
    "    }\n"
    "    MidAfter\n"
    "  }\n"
    "  OuterAfter\n"
    "}\n"
    "{Outer:b\n"
    "  Two\n"
    "}\n";

class VerdictTest : public AnalysisTest, public ::testing::WithParamInterface<uint32_t> {};

// The inner handler answers its entry Deep with the verdict of the instance.
TEST_P(VerdictTest, SkipsTheRestOfOneOrSeveralSections) {
  const std::string mid = "game:\\skip.scr^Outer:a^Mid", inner = mid + "^Inner";
  const std::vector<Event> head{{"O", kBegins, "a", {}},
                                {"O", kEntry, "One", {}},
                                {"O", kNestedOpens, "a", {"Mid", "", mid}},
                                {"M", kBegins, "", {}},
                                {"M", kNestedOpens, "", {"Inner", "", inner}},
                                {"I", kBegins, "", {}},
                                {"I", kEntry, "Deep", {}}};
  const std::vector<Event> outer_b{
      {"O", kBegins, "b", {}}, {"O", kEntry, "Two", {}}, {"O", kEnds, "b", {}}};
  struct Case {
    uint32_t verdict;  // the inner handler's answer to its entry Deep
    std::vector<Event> after;
  };
  std::vector<Event> rest_of_inner{{"M", kNestedEnded, "", {"Inner", "", inner}},
                                   {"M", kEntry, "MidAfter", {}},
                                   {"M", kEnds, "", {}},
                                   {"O", kNestedEnded, "a", {"Mid", "", mid}},
                                   {"O", kEntry, "OuterAfter", {}},
                                   {"O", kEnds, "a", {}}};
  rest_of_inner.insert(rest_of_inner.end(), outer_b.begin(), outer_b.end());
  std::vector<Event> rest_of_top{{"O", kNestedEnded, "a", {"Mid", "", mid}},
                                 {"O", kEntry, "OuterAfter", {}},
                                 {"O", kEnds, "a", {}}};
  rest_of_top.insert(rest_of_top.end(), outer_b.begin(), outer_b.end());
  std::vector<Event> go_on = rest_of_inner;
  go_on.insert(go_on.begin(), {"I", kEntry, "Deeper", {}});
  go_on.insert(go_on.begin() + 1, {"I", kEnds, "", {}});
  const Case cases[] = {
      {0, go_on},         {1, go_on},  // no skip pending: nothing is cancelled
      {2, rest_of_inner}, {3, rest_of_top},
      {4, outer_b},       {9, go_on},  // an unknown verdict acts as 0
  };
  for (const Case& c : cases) {
    if (c.verdict != GetParam()) continue;
    PlantFile("skip.scr", kSkipText);
    AddType("Outer", 1, "O");
    AddType("Mid", 1, "M");
    AddType("Inner", 1, "I");
    trace_.clear();
    verdict_ = [&](const Event& e) -> uint32_t {
      return e.type == "I" && e.text == "Deep" ? c.verdict : 0;
    };
    Analyse(GamePath("skip.scr"));
    std::vector<Event> expected = head;
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(trace_, expected) << "verdict " << c.verdict;
    EXPECT_TRUE(errors_.empty()) << "verdict " << c.verdict;
    EXPECT_EQ(ReadU32(0x82CC2000), 0xFFFFFFFFu);
    EXPECT_EQ(Problems(), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(Verdicts, VerdictTest, ::testing::Values(0u, 1u, 2u, 3u, 4u, 9u));

// ---- Bounds ----

// Sections nested deeper than 128 levels end the analysis with error 53 (the
// walk recursed without a bound); 120 levels are walked. Sections of the empty
// type word keep the full names short enough for their field.
TEST_F(AnalysisTest, SectionsNestedBeyondTheBoundAreRefused) {
  AddType("", 1, "S");
  for (const auto& [depth, code] : {std::pair{120, 0u}, std::pair{200, 53u}}) {
    std::string text;
    for (int i = 0; i < depth; ++i)
      text += "{\n";
    for (int i = 0; i < depth; ++i)
      text += "}\n";
    PlantFile("deep.scr", text);
    errors_.clear();
    const uint32_t values = Analyse(GamePath("deep.scr"), 2);
    EXPECT_EQ(RaisedCodes(), code == 0 ? std::vector<uint32_t>{} : std::vector<uint32_t>{code});
    EXPECT_EQ(values == 0, code != 0) << depth;
    EXPECT_EQ(RecoveryDepth(), -1);
    EXPECT_EQ(LevelCount(), 0u);
    EXPECT_EQ(Problems(), std::vector<std::string>{});
  }
}

// A section that analyses itself again, forced, recursed for ever; the analysis
// inside 32 others is refused as an include cycle (error 54).
TEST_F(AnalysisTest, AFileThatAnalysesItselfAgainIsRefusedAsACycle) {
  PlantFile("cycle.scr",
            "{Loop\n"
            "  Again (\"game:\\cycle.scr^Loop\")\n"
            "}\n");
  AddType("Loop", 1, "C");
  uint32_t calls = 0;
  verdict_ = [&](const Event& e) -> uint32_t {
    if (e.event == kEntry && ++calls < 1000) AnalyseScriptFile(Str(e.args.at(0)), 2);
    return 0;
  };
  EXPECT_EQ(Analyse(GamePath("cycle.scr"), 2), 0u);
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{54});
  EXPECT_EQ(calls, 32u);
  EXPECT_EQ(RecoveryDepth(), -1);
  EXPECT_EQ(LevelCount(), 0u);
  EXPECT_EQ(ReadU32(0x82CC2004), 0u);  // no analysis counted as running
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tavo::script::parser::test
