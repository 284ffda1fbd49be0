// The readers of an end-to-end run's log lines and draw log, on literal texts.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process/end_to_end_run_checks.h"

namespace tavo::test {
namespace {

// A match gives both numbers as an EngineModeWrite, and a line of another form gives an empty
// result that tests false. The two accepted lines reach both ends of a byte, 0 and 255.
TEST(EndToEndLogLines, EngineModeLinesAreReadWhole) {
  EXPECT_EQ(ParseEngineModeLine("TAVO engine_mode from=0 to=1"), (EngineModeWrite{0, 1}));
  EXPECT_EQ(ParseEngineModeLine("TAVO engine_mode from=9 to=255"), (EngineModeWrite{9, 255}));
  // Each text departs from the accepted form in one way: a field missing, empty, swapped or added,
  // a doubled or trailing space, a sign, a hex prefix, a tag cut short or lengthened. 256 is
  // refused because it is one past the largest mode, so a mode is not wrapped to fit a byte.
  for (const char* bad : {"TAVO engine_mode from=1", "TAVO engine_mode from=1 to=", "TAVO engine_mode to=3 from=1",
                          "TAVO engine_mode from=1 to=3 extra=4", "TAVO engine_mode from=1  to=3",
                          "TAVO engine_mode from=-1 to=3", "TAVO engine_mode from=1 to=256",
                          "TAVO engine_mode from=0x1 to=3", "TAVO engine_mode from=1 to=3 ",
                          "engine_mode from=1 to=3", "TAVO engine_modes from=1 to=3", ""}) {
    EXPECT_FALSE(ParseEngineModeLine(bad)) << bad;
  }
}

TEST(EndToEndLogLines, TheModesWrittenComeInLogOrderAndOtherLinesAreSkipped) {
  // The level_channels line has the TAVO prefix too, so the prefix alone does not make a line a
  // mode write.
  const std::vector<std::string> messages = {
      "TAVO engine_mode from=0 to=1", "Loading level", "TAVO engine_mode from=1 to=3",
      "TAVO engine_mode from=3 to=5", "TAVO level_channels at=load live_blocks=4",
      "TAVO engine_mode from=5 to=3", "TAVO engine_mode from=3 to=9"};
  // The list is made of the "to" values; the "from" of the first write, 0, does not appear in it.
  EXPECT_EQ(EngineModesWritten(messages), (std::vector<uint32_t>{1, 3, 5, 3, 9}));
  // The chain holds because each "from" repeats the "to" before it: 0 to 1, 1 to 3, 3 to 5, 5 to
  // 3, 3 to 9. The unrelated lines in between do not interrupt it.
  EXPECT_EQ(EngineModeChainBreak(messages), "");
  EXPECT_TRUE(EngineModesWritten({"no modes here"}).empty());
}

TEST(EndToEndLogLines, AWriteOfTheModeAlreadySetIsNoChange) {
  const std::vector<std::string> messages = {
      "TAVO engine_mode from=0 to=1", "TAVO engine_mode from=1 to=3", "TAVO engine_mode from=3 to=5",
      "TAVO engine_mode from=5 to=5", "TAVO engine_mode from=5 to=3"};
  // The write from 5 to 5 stays in the list of writes, giving 5 twice, but is dropped from the
  // list of changes. A mode that comes back later, like the second 3, is still a change. The run's
  // mode path is compared with the changes, so a load that stores the same mode back does not
  // upset it.
  EXPECT_EQ(EngineModesWritten(messages), (std::vector<uint32_t>{1, 3, 5, 5, 3}));
  EXPECT_EQ(EngineModesChanged(messages), (std::vector<uint32_t>{1, 3, 5, 3}));
  EXPECT_EQ(EngineModeChainBreak(messages), "");
}

TEST(EndToEndLogLines, AWriteFromAnotherModeThanTheLastBreaksTheChain) {
  // Writes are counted from 1 among the mode lines. The second write left the mode at 3, so the
  // third, which claims to start from 9, is the one named; where it goes, 6, plays no part in the
  // message.
  EXPECT_EQ(EngineModeChainBreak({"TAVO engine_mode from=0 to=1", "TAVO engine_mode from=1 to=3",
                                  "TAVO engine_mode from=9 to=6"}),
            "write 3 is from 9 but the mode was 3");
}

TEST(EndToEndLogLines, LevelChannelsLinesAreReadWhole) {
  EXPECT_EQ(ParseLevelChannelsLine("TAVO level_channels at=load live_blocks=17"),
            (LevelChannelsCount{"load", 17}));
  EXPECT_EQ(ParseLevelChannelsLine("TAVO level_channels at=exit live_blocks=0"),
            (LevelChannelsCount{"exit", 0}));
  // An empty place name is refused just as a missing count is, and the fields must come in the
  // fixed order, "at" before "live_blocks".
  for (const char* bad : {"TAVO level_channels at=load", "TAVO level_channels at= live_blocks=1",
                          "TAVO level_channels at=load live_blocks=x",
                          "TAVO level_channels live_blocks=1 at=load"}) {
    EXPECT_FALSE(ParseLevelChannelsLine(bad)) << bad;
  }
}

// One sequence of counts in log order, with the whole message expected for it. An empty message
// means that no leak is found.
struct LeakCase {
  const char* name;
  std::vector<LevelChannelsCount> counts;
  std::string expected;
};

TEST(EndToEndLogLines, LevelChannelsReturnToTheirCountAfterEveryUnloadAndAtExit) {
  // The reference is the count taken before the first load, or 0 when there is none. Counts at
  // unload and exit must equal it, while those at load may differ freely (9 and 7 here). The first
  // mismatch is the one reported: with 12 at both unloads and at exit, the message names the
  // unload. A sequence that lacks a load, an unload or an exit fails too, and the missing load is
  // named first.
  const std::vector<LeakCase> cases = {
      {"two levels returned", {{"load", 9}, {"unload", 0}, {"load", 7}, {"unload", 0}, {"exit", 0}}, ""},
      {"the first level kept",
       {{"load", 9}, {"unload", 12}, {"load", 19}, {"unload", 12}, {"exit", 12}},
       "at=unload live_blocks=12, 0 before the first load"},
      {"the second level kept",
       {{"load", 9}, {"unload", 0}, {"load", 7}, {"unload", 5}, {"exit", 0}},
       "at=unload live_blocks=5, 0 before the first load"},
      {"blocks left at exit",
       {{"load", 9}, {"unload", 0}, {"load", 7}, {"unload", 0}, {"exit", 3}},
       "at=exit live_blocks=3, 0 before the first load"},
      {"a count before the levels is the reference",
       {{"boot", 1}, {"load", 9}, {"unload", 2}, {"exit", 2}},
       "at=unload live_blocks=2, 1 before the levels"},
      {"returned to the count before the levels",
       {{"boot", 1}, {"load", 9}, {"unload", 1}, {"exit", 1}}, ""},
      {"no load", {{"exit", 0}}, "no level load was counted"},
      {"no unload", {{"load", 3}, {"exit", 0}}, "no level unload was counted"},
      {"no exit", {{"load", 3}, {"unload", 0}}, "no count at exit"},
      {"nothing", {}, "no level load was counted"},
  };
  for (const LeakCase& row : cases) EXPECT_EQ(LevelChannelsLeak(row.counts), row.expected) << row.name;
}

TEST(EndToEndLogLines, HeapCheckLinesKeepTheHeapsNameWithItsSpaces) {
  // The name cannot be cut at the first space: "physical heap" has one inside it, so its value
  // runs up to the "reports" field.
  EXPECT_EQ(ParseHeapCheckLine("TAVO heap_check heap=physical heap reports=0 live_blocks=12 live_bytes=4096"),
            (HeapCheck{"physical heap", 0, 12, 4096}));
  EXPECT_EQ(ParseHeapCheckLine("TAVO heap_check heap=heap reports=3 live_blocks=0 live_bytes=0"),
            (HeapCheck{"heap", 3, 0, 0}));
  // The last text is a heap_report line, which tells of a single fault and must not be taken for a
  // summary.
  for (const char* bad : {"TAVO heap_check heap= reports=0 live_blocks=0 live_bytes=0",
                          "TAVO heap_check heap=heap reports=0 live_blocks=0",
                          "TAVO heap_check heap=heap reports=a live_blocks=0 live_bytes=0",
                          "TAVO heap_report heap=heap fault=overrun"}) {
    EXPECT_FALSE(ParseHeapCheckLine(bad)) << bad;
  }
}

TEST(EndToEndLogLines, HeapSummariesNeedOneCleanLineForEachHeap) {
  // One block of 8 bytes is still live here, yet the line counts as passing: only the number of
  // reports decides, not what remains allocated.
  const std::string clean = "TAVO heap_check heap=heap reports=0 live_blocks=1 live_bytes=8";
  const std::string physical = "TAVO heap_check heap=physical heap reports=0 live_blocks=0 live_bytes=0";
  const std::string reported = "TAVO heap_check heap=heap reports=2 live_blocks=1 live_bytes=8";
  struct Case {
    const char* what;
    std::vector<std::string> messages;
    std::vector<std::string> failures;
  };
  const std::string missing = "the checking heaps' summaries are not one for each heap";
  // With reports=2 the failure text is the word "heap", the heap's name (also "heap") and the
  // count. A missing summary and a repeated one give the same single message, since both break the
  // rule of one line for each heap.
  for (const Case& c : std::vector<Case>{
           {"both clean", {"other", clean, physical}, {}},
           {"one with reports", {reported, physical}, {"heap heap: 2 reports"}},
           {"one missing", {clean}, {missing}},
           {"one twice", {clean, clean, physical}, {missing}},
           {"none", {"other"}, {missing}},
       }) {
    // The whole list is compared, so a further failure beside the expected one would fail the row
    // as well.
    EXPECT_EQ(HeapCheckFailures(c.messages), c.failures) << c.what;
  }
}

TEST(EndToEndLogLines, AModePathShortfallNamesTheLastStepReachedAndTheFirstMissed) {
  // The path and the step names run in parallel: the name at an index describes the mode at that
  // index, so both must have the same length.
  const std::vector<uint32_t> path = {1, 3, 9, 2};
  const std::vector<const char*> steps = {"boot", "start", "running", "quit"};
  EXPECT_EQ(ModePathShortfall(path, path, steps), "");
  // The first three modes agree with the path, so the step at index 2 is the last reached and the
  // one at index 3 the first missed.
  EXPECT_EQ(ModePathShortfall({1, 3, 9}, path, steps),
            "reached running, missing quit; changed to 1,3,9, expected 1,3,9,2");
  // Progress is counted from the start of the path. 3 is a mode of the path, but not its first, so
  // nothing counts as reached.
  EXPECT_EQ(ModePathShortfall({3}, path, steps),
            "nothing reached, missing boot; changed to 3, expected 1,3,9,2");
  // A mode beyond the end of the path is a shortfall too, although no step is missing; the message
  // then has no "missing" part.
  EXPECT_EQ(ModePathShortfall({1, 3, 9, 2, 6}, path, steps),
            "reached quit; changed to 1,3,9,2,6, expected 1,3,9,2");
}

TEST(EndToEndSaveFile, ASaveIsReadByItsHeaderItsResumeLevelAndItsEndMarker) {
  // A body of 261 bytes: the records, no variable, the end marker.
  std::vector<uint8_t> save = {'A', 'A', 'A', 'A', 0, 0, 1, 5};
  // The header is 8 bytes: the magic, then the body size with its high byte first, 0x0105 = 261.
  // Filling the rest with zeros also supplies the end marker in the last byte and the zero that
  // ends the level name.
  save.resize(8 + 261, 0);
  const std::string level = "meadow";
  // The resume level's name lies 144 bytes into the body, thus at byte 152 of the file. Only its
  // letters are copied; the zero after them is already there.
  std::copy(level.begin(), level.end(), save.begin() + 8 + 144);
  EXPECT_EQ(SaveFileShortfall(save, "meadow"), "");
  struct Case {
    const char* what;
    // Damages the copy of the save it is handed, in place.
    std::function<void(std::vector<uint8_t>&)> change;
    std::string shortfall;
  };
  EXPECT_EQ(SaveFileShortfall(save, "summit"), "the resume level is \"meadow\", not \"summit\"");
  // Each row breaks one rule and expects the message of that rule. Setting byte 7 to 6 makes the
  // size 0x0106 = 262 against a body of 261. Twenty letters written over the name leave no zero
  // within its field, so the name has no end.
  const std::vector<Case> cases = {
      {"cut", [](std::vector<uint8_t>& f) { f.resize(6); }, "the file holds no header (6 bytes)"},
      {"no magic", [](std::vector<uint8_t>& f) { f[2] = 'B'; }, "no AAAA magic"},
      {"a size past the file", [](std::vector<uint8_t>& f) { f[7] = 6; },
       "the header's body size 262 is not the file's 261"},
      {"no end marker", [](std::vector<uint8_t>& f) { f.back() = 7; },
       "the body does not end with the end marker"},
      {"a name without its zero",
       [](std::vector<uint8_t>& f) { std::fill_n(f.begin() + 8 + 144, 20, 'x'); },
       "the resume level name has no terminator"},
      {"the records only",
       [](std::vector<uint8_t>& f) {
         // The size in the header is set to the shortened body, 0x0104 = 260. Otherwise the file
         // would disagree with its header, and the row could not single out the rule on the body's
         // own length.
         f.resize(8 + 260);
         f[6] = 1;
         f[7] = 4;
       },
       "a body of 260 bytes (the records and the end marker need 261 to 4096)"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each row keeps the damage of one row out of the next.
    std::vector<uint8_t> file = save;
    c.change(file);
    EXPECT_EQ(SaveFileShortfall(file, "meadow"), c.shortfall) << c.what;
  }
}

TEST(EndToEndLogLines, TheFirstFailureLineIsFound) {
  // A heap_check line with no reports is an ordinary summary, not a failure, so nothing is found.
  EXPECT_EQ(FirstFailureMessage({"TAVO engine_mode from=0 to=1", "TAVO heap_check heap=heap reports=0 "
                                 "live_blocks=0 live_bytes=0"}),
            std::nullopt);
  // Each pair holds a log message that must count as a failure and a short name for the test's
  // output.
  const std::vector<std::pair<std::string, std::string>> failures = {
      {"TAVO heap_report heap=heap fault=double_free address=40001000 block=40000FF0 size=16 caller=82100330",
       "heap report"},
      {"tw/td trap hit (type 22)", "trap"},
      {"Unknown trap type 9", "unknown trap"},
      {"Unhandled guest exception code=C0000005 pc=82101D08", "guest exception"},
      {"Indirect call to 821C4B98: no guest function there", "missing function"},
      {"TAVO pad_schedule rejected: entry 1 \"x\": no frame", "schedule refused"},
      {"level load refused: level \"summit\": its level file holds no header", "level refused"},
      {"Runtime torn down while guest threads still run: its guest memory, heaps, devices and "
       "kernel state are kept for the rest of the process",
       "threads left running"},
  };
  for (const auto& [message, name] : failures) {
    // The message stands after a harmless line and before a trap line. Getting it back whole shows
    // that harmless lines are passed over and that the earliest failure wins over a later one.
    EXPECT_EQ(FirstFailureMessage({"TAVO engine_mode from=0 to=1", message, "tw/td trap hit (type 22)"}),
              message)
        << name;
  }
}

// A present line closes a frame, which takes the clears and draws since the present before it. The
// text also holds a resolve line and a blank line, which must not stop the reading, and ends in a
// clear that no present follows.
constexpr const char* kTwoFrames =
    "clear flags=03 color=FF203040\n"
    "draw kind=1 primitive=4 start=0 count=36 vertex_bytes=768 vertex_hash=00000000DEADBEEF "
    "index_bytes=72 index_hash=0123456789ABCDEF declaration=4000A010\n"
    "resolve source=0 destination=1F000000 pixels_hash=0000000000000001\n"
    "present frame=1\n"
    "\n"
    "clear flags=01 color=FF405060\n"
    "present frame=2\n"
    "clear flags=01 color=FF000000\n";

TEST(EndToEndDrawLog, FramesHoldTheirClearsAndDrawsAndTheTailIsCounted) {
  std::string error;
  const std::optional<DrawLog> log = ParseDrawLog(kTwoFrames, &error);
  ASSERT_TRUE(log) << error;
  ASSERT_EQ(log->frames.size(), 2u);
  EXPECT_EQ(log->frames[0].frame, 1u);
  ASSERT_EQ(log->frames[0].clears.size(), 1u);
  // Flags, colours, hashes and declarations are written in hexadecimal without a prefix, while
  // counts and byte sizes are decimal: count=36 is read as 36, not 0x36.
  EXPECT_EQ(log->frames[0].clears[0].flags, 0x03u);
  EXPECT_EQ(log->frames[0].clears[0].color, 0xFF203040u);
  ASSERT_EQ(log->frames[0].draws.size(), 1u);
  const DrawLogDraw& draw = log->frames[0].draws[0];
  EXPECT_EQ(draw.kind, 1u);
  EXPECT_EQ(draw.primitive, 4u);
  EXPECT_EQ(draw.start, 0u);
  EXPECT_EQ(draw.count, 36u);
  EXPECT_EQ(draw.vertex_bytes, 768u);
  EXPECT_EQ(draw.vertex_hash, 0xDEADBEEFull);
  EXPECT_EQ(draw.index_bytes, 72u);
  EXPECT_EQ(draw.index_hash, 0x0123456789ABCDEFull);
  EXPECT_EQ(draw.declaration, 0x4000A010u);
  EXPECT_EQ(log->frames[1].frame, 2u);
  EXPECT_TRUE(log->frames[1].draws.empty());
  // The last clear belongs to no frame: it is counted here instead of being dropped or made into a
  // third frame.
  EXPECT_EQ(log->unpresented_lines, 1u);
  // An empty log is a valid one with no frames. It must stay distinct from a refusal, which gives
  // no DrawLog at all.
  const std::optional<DrawLog> empty = ParseDrawLog("", &error);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->frames.empty());
}

TEST(EndToEndDrawLog, ALineOfNoKnownFormIsRefusedWithItsNumber) {
  // The error gives the line's number, counted from 1, and its text without the line break.
  // Numbers must fit their fields: a vertex hash of 17 hex digits exceeds 64 bits, and a
  // declaration of 9 exceeds 32. A draw line without its declaration is refused as well.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"present frame=1\npresent frame=x\n", "line 2: \"present frame=x\""},
      {"clear flags=01\n", "line 1: \"clear flags=01\""},
      {"clear flags=01 color=FFGG0000\n", "line 1: \"clear flags=01 color=FFGG0000\""},
      {"draw kind=1 primitive=4 start=0 count=3 vertex_bytes=1 vertex_hash=1 index_bytes=1\n",
       "line 1: \"draw kind=1 primitive=4 start=0 count=3 vertex_bytes=1 vertex_hash=1 index_bytes=1\""},
      {"draw kind=1 primitive=4 start=0 count=3 vertex_bytes=1 vertex_hash=10000000000000000 "
       "index_bytes=1 index_hash=1\n",
       "line 1: \"draw kind=1 primitive=4 start=0 count=3 vertex_bytes=1 "
       "vertex_hash=10000000000000000 index_bytes=1 index_hash=1\""},
      {"draw kind=1 primitive=4 start=0 count=3 vertex_bytes=1 vertex_hash=1 index_bytes=1 "
       "index_hash=1\n",
       "line 1: \"draw kind=1 primitive=4 start=0 count=3 vertex_bytes=1 vertex_hash=1 "
       "index_bytes=1 index_hash=1\""},
      {"draw kind=1 primitive=4 start=0 count=3 vertex_bytes=1 vertex_hash=1 index_bytes=1 "
       "index_hash=1 declaration=100000000\n",
       "line 1: \"draw kind=1 primitive=4 start=0 count=3 vertex_bytes=1 vertex_hash=1 "
       "index_bytes=1 index_hash=1 declaration=100000000\""},
      {"swap\n", "line 1: \"swap\""},
  };
  for (const auto& [text, expected] : cases) {
    std::string error;
    EXPECT_FALSE(ParseDrawLog(text, &error)) << text;
    EXPECT_EQ(error, expected);
  }
}

// Has no line break at its end, so that a test can add a transform field or end the line there.
constexpr const char* kDrawFields =
    "draw kind=1 primitive=4 start=0 count=3 vertex_bytes=72 vertex_hash=1 index_bytes=6 "
    "index_hash=2 declaration=4000A010";
// The transform of a camera at (2, -3, 5) that looks along z (a view that only translates, and a
// projection whose clip w is the view's z): registers c0 to c3, the columns of the matrix.
constexpr const char* kEyeTransform =
    "3F800000,00000000,00000000,C0000000,"   // c0 (1, 0, 0, -2)
    "00000000,3F800000,00000000,40400000,"   // c1 (0, 1, 0, 3)
    "00000000,00000000,3F800000,C0C00000,"   // c2 (0, 0, 1, -6)
    "00000000,00000000,3F800000,C0A00000";   // c3 (0, 0, 1, -5)

TEST(EndToEndDrawLog, ADrawsTransformIsReadAndGivesTheEyeItSeesFrom) {
  std::string error;
  const std::string text = std::string(kDrawFields) + " transform=" + kEyeTransform + "\n";
  const std::optional<DrawLog> log = ParseDrawLog(text + "present frame=1\n", &error);
  ASSERT_TRUE(log) << error;
  ASSERT_EQ(log->frames.size(), 1u);
  ASSERT_EQ(log->frames[0].draws.size(), 1u);
  const DrawLogDraw& draw = log->frames[0].draws[0];
  EXPECT_EQ(draw.declaration, 0x4000A010u);
  ASSERT_TRUE(draw.transform);
  // Words 3 and 15 are the last ones of c0 and c3. Checking both shows that the sixteen words are
  // kept in written order, four to a register.
  EXPECT_EQ((*draw.transform)[3], 0xC0000000u);
  EXPECT_EQ((*draw.transform)[15], 0xC0A00000u);
  const std::optional<EyePoint> eye = EyeOfTransform(*draw.transform);
  ASSERT_TRUE(eye);
  // The eye is a computed value, so it is compared within a small tolerance, not bit for bit.
  EXPECT_NEAR(eye->x, 2.0, 1e-9);
  EXPECT_NEAR(eye->y, -3.0, 1e-9);
  EXPECT_NEAR(eye->z, 5.0, 1e-9);
  // A line without the field has none.
  const std::optional<DrawLog> bare =
      ParseDrawLog(std::string(kDrawFields) + "\npresent frame=1\n", &error);
  ASSERT_TRUE(bare) << error;
  ASSERT_EQ(bare->frames.size(), 1u);
  ASSERT_EQ(bare->frames[0].draws.size(), 1u);
  // Leaving the field out is allowed and gives an empty optional, not a matrix of zeros.
  EXPECT_FALSE(bare->frames[0].draws[0].transform);
}

TEST(EndToEndDrawLog, ATransformOfOtherThanSixteenWholeWordsIsRefused) {
  // A word takes 8 digits and a comma, 9 characters, so 15 * 9 - 1 = 134 characters keep fifteen
  // words and drop the comma after the last. The list then ends properly and is wrong only in its
  // length.
  const std::string words15 = std::string(kEyeTransform).substr(0, 15 * 9 - 1);
  const std::vector<std::string> transforms = {
      words15,                                   // fifteen words
      std::string(kEyeTransform) + ",00000000",  // seventeen
      std::string(kEyeTransform).substr(1),      // a word of seven digits
      std::string(kEyeTransform) + ",",          // a comma after the last
      "",
  };
  for (const std::string& transform : transforms) {
    std::string error;
    // The empty text in the list gives "transform=" with nothing after it. That is refused, unlike
    // a line without the field.
    EXPECT_FALSE(ParseDrawLog(std::string(kDrawFields) + " transform=" + transform + "\n", &error))
        << transform;
  }
}

TEST(EndToEndDrawLog, ATransformThatSeesFromNoOnePointGivesNoEye) {
  std::array<uint32_t, 16> orthographic{};
  // Index 5 * reg walks the diagonal: 0, 5, 10, 15. With the identity, clip w is 1 at each point
  // and never 0, so there is no eye.
  for (size_t reg = 0; reg < 4; ++reg) orthographic[5 * reg] = 0x3F800000;  // the identity
  EXPECT_FALSE(EyeOfTransform(orthographic));
  // With a matrix of zeros the opposite holds: each point gives zeros, so no single one can be
  // picked.
  EXPECT_FALSE(EyeOfTransform({}));
}

// Each frame one draw with a declaration bound, but where it is given as 0.
DrawLog ThreeLevelFrames(uint32_t first_color, uint32_t second_color, uint32_t third_color,
                         uint32_t first_declaration = 0x4000A010) {
  const auto frame = [](uint32_t number, uint32_t color, uint64_t vertex, uint64_t index,
                        uint32_t declaration) {
    DrawLogFrame result;
    result.frame = number;
    result.clears.push_back({0x03, color});
    // The values are given by position, so their order must follow the fields of DrawLogDraw:
    // kind, primitive, start, count, vertex bytes and hash, index bytes and hash, declaration, and
    // an empty transform.
    result.draws.push_back({1, 4, 0, 36, 768, vertex, 72, index, declaration, {}});
    return result;
  };
  DrawLog log;
  // Frames 1 and 2 draw the same mesh and frame 3 another. A test therefore chooses which level a
  // frame shows mainly through the clear colour; only frame 1's declaration can be varied.
  log.frames = {frame(1, first_color, 0xA1, 0xB1, first_declaration),
                frame(2, second_color, 0xA1, 0xB1, 0x4000A010),
                frame(3, third_color, 0xA2, 0xB2, 0x4000A010)};
  return log;
}

TEST(EndToEndDrawLog, AFrameShowsALevelOnlyWithItsColourAndEveryMesh) {
  // A look is a clear colour and the meshes to be drawn, each as its vertex hash and index hash.
  const LevelLook level{0xFF102030, {{0xA1, 0xB1}}};
  const DrawLog log = ThreeLevelFrames(0xFF102030, 0xFF000000, 0xFF102030);
  EXPECT_TRUE(FrameShowsLevel(log.frames[0], level));
  EXPECT_FALSE(FrameShowsLevel(log.frames[1], level));  // another colour
  EXPECT_FALSE(FrameShowsLevel(log.frames[2], level));  // another mesh
  // The top byte of the colour is not compared: 0x00102030 matches a clear in 0xFF102030. The run
  // relies on this, as LevelClearColor leaves that byte 0.
  const LevelLook any_alpha{0x00102030, {{0xA1, 0xB1}}};
  EXPECT_TRUE(FrameShowsLevel(log.frames[0], any_alpha));
  // Both hashes of a mesh must agree; the right vertices with other indices do not count.
  const LevelLook index_differs{0xFF102030, {{0xA1, 0xB2}}};
  EXPECT_FALSE(FrameShowsLevel(log.frames[0], index_differs));
  // One of two meshes is not enough: frame 1 draws the first only.
  const LevelLook two_meshes{0xFF102030, {{0xA1, 0xB1}, {0xA2, 0xB2}}};
  EXPECT_FALSE(FrameShowsLevel(log.frames[0], two_meshes));
  // The result holds positions in the log's list of frames, not present numbers: present 1 is at
  // position 0.
  EXPECT_EQ(FramesShowingLevel(log, level), (std::vector<size_t>{0}));
  // The mesh's hashes drawn without a vertex declaration are not the mesh's draw.
  const DrawLog undeclared = ThreeLevelFrames(0xFF102030, 0xFF000000, 0xFF102030, 0);
  EXPECT_FALSE(FrameShowsLevel(undeclared.frames[0], level));
}

TEST(EndToEndDrawLog, EachLevelNeedsItsFramesAndTheFirstComesFirst) {
  const LevelLook first{0xFF102030, {{0xA1, 0xB1}}};
  const LevelLook second{0xFF405060, {{0xA2, 0xB2}}};
  EXPECT_EQ(TwoLevelFramesShortfall(ThreeLevelFrames(0xFF102030, 0xFF102030, 0xFF405060), first,
                                    second, 1),
            "");
  // Frame 2 is cleared in black, so one frame of the first level is left. The second level also
  // has fewer than 2, but the first level is checked before it and is the one reported.
  EXPECT_EQ(TwoLevelFramesShortfall(ThreeLevelFrames(0xFF102030, 0xFF000000, 0xFF405060), first,
                                    second, 2),
            "1 frames of the first level, fewer than 2 (of 3 presented)");
  EXPECT_EQ(TwoLevelFramesShortfall(ThreeLevelFrames(0xFF102030, 0xFF102030, 0xFF000000), first,
                                    second, 1),
            "0 frames of the second level, fewer than 1 (of 3 presented)");
  DrawLog swapped = ThreeLevelFrames(0xFF102030, 0xFF102030, 0xFF405060);
  // The frames keep their numbers when they trade places, so the log now runs 3, 2, 1. Order is
  // judged by place in the log, and the message gives the frames' own numbers. Presents 2 and 1
  // both show the first level after the second; the later of them is named.
  std::swap(swapped.frames[0], swapped.frames[2]);
  EXPECT_EQ(TwoLevelFramesShortfall(swapped, first, second, 1),
            "a frame of the first level (present 1) after one of the second (present 3)");
  // A log without frames falls short at the first level's count, so it cannot pass for want of
  // anything out of order.
  EXPECT_EQ(TwoLevelFramesShortfall(DrawLog{}, first, second, 1),
            "0 frames of the first level, fewer than 1 (of 0 presented)");
}

}  // namespace
}  // namespace tavo::test
