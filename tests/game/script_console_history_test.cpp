// The console's history and completion: lines added and moving down (the oldest dropped, copies
// bounded to a line), the cursor stepped forwards and backwards through scripted sequences
// (the completion prefix and the byte after line 9 taking part, a corrupted cursor), and
// completion cycling through the matching command names.
#include <string>
#include <vector>

#include "script_console_fixture.h"

namespace tavo::script::console::test {
namespace {

constexpr uint32_t kNoLine = 0xFFFFFFFF;  // the empty text is expected

class HistoryTest : public ConsoleTest {
 protected:
  void Add(std::string_view text) { AddConsoleHistory(PlantText(text)); }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (uint32_t k = 0; k < 10; ++k)
      lines.push_back(Line(HistoryLine(k)));
    return lines;
  }
  int32_t Cursor() const { return static_cast<int32_t>(ReadU32(kHistoryCursor)); }
};

TEST_F(HistoryTest, AddedLinesMoveDownAndTheOldestIsDropped) {
  PlantLine(HistoryLine(0), "ZERO");
  PlantU32(kHistoryCursor, 7);
  for (int i = 1; i <= 9; ++i)
    Add("T" + std::to_string(i));
  EXPECT_EQ(Cursor(), 0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"ZERO", "T9", "T8", "T7", "T6", "T5", "T4", "T3",
                                               "T2", "T1"}));
  Add("T10");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"ZERO", "T10", "T9", "T8", "T7", "T6", "T5", "T4",
                                               "T3", "T2"}));
  Add("T11");
  EXPECT_EQ(Line(HistoryLine(9)), "T3");
  EXPECT_EQ(ReadU8(kAfterHistory), 0);
}

TEST_F(HistoryTest, AnOverlongTextFillsOneLineOnly) {
  PlantLine(HistoryLine(2), "KEPT");
  const std::string long_text(200, 'L');
  AddConsoleHistory(PlantText(long_text));
  EXPECT_EQ(Line(HistoryLine(1)), std::string(77, 'L'));
  EXPECT_EQ(ReadU8(HistoryLine(1) + 77), 0);
  EXPECT_EQ(Line(HistoryLine(2)), "");  // line 1 was empty before
  // A line without its NUL moves down as 77 characters and a NUL.
  PlantBytes(HistoryLine(1), std::vector<uint8_t>(78, 'M'));
  Add("NEW");
  EXPECT_EQ(Line(HistoryLine(2)), std::string(77, 'M'));
  EXPECT_EQ(ReadU8(HistoryLine(2) + 77), 0);
  EXPECT_EQ(Line(HistoryLine(1)), "NEW");
  EXPECT_EQ(Line(HistoryLine(3)), "");
}

// One step of a scripted history walk: the operation, the line it returns (kNoLine: the empty
// text) and the cursor afterwards.
struct Step {
  char op;  // 'n' next, 'p' previous
  uint32_t line;
  int32_t cursor;
};

// The starting state and the calls made on it. The cursor is planted once and then carried from
// step to step, so the order of the steps matters.
struct Walk {
  const char* what;
  std::vector<uint32_t> filled;  // non-empty lines
  bool prefix;                   // the completion prefix non-empty
  bool after_history;            // the byte after line 9 non-empty
  int32_t cursor;
  std::vector<Step> steps;
};

const Walk kWalks[] = {
    {"added A then B: next gives B, A, then nothing",
     {1, 2},
     false,
     false,
     0,
     {{'n', 1, 1}, {'n', 2, 2}, {'n', kNoLine, 0}}},
    {"next through every line to the wrap",
     {1, 2, 3, 4, 5, 6, 7, 8, 9},
     false,
     false,
     7,
     {{'n', 8, 8}, {'n', 9, -1}, {'n', kNoLine, 0}}},
    {"next from 10 starts at line 0", {0, 1}, false, false, 10, {{'n', 0, 0}, {'n', 1, 1}}},
    {"previous over an empty prefix goes after the last line",
     {1, 2, 3},
     false,
     false,
     0,
     {{'p', kNoLine, 4}, {'p', 3, 3}, {'p', 2, 2}, {'p', 1, 1}, {'p', kNoLine, 4}}},
    {"previous onto a non-empty prefix stays there",
     {1, 2, 3},
     true,
     false,
     0,
     {{'p', kNoLine, -1}, {'p', kNoLine, 4}, {'p', 3, 3}}},
    {"previous from -1 looks at line 9", {9}, false, false, -1, {{'p', 9, 9}, {'p', kNoLine, 10}}},
    {"previous onto line 0 returns it and goes after the last line",
     {0, 2},
     false,
     false,
     1,
     {{'p', 0, 3}, {'p', 2, 2}, {'p', kNoLine, 3}}},
    {"the byte after line 9 counts as a last line",
     {0},
     false,
     true,
     1,
     {{'p', 0, 11}, {'n', kNoLine, 0}, {'p', kNoLine, 1}}},
    {"previous from 11 onto the byte after line 9 returns nothing and stays",
     {},
     false,
     true,
     11,
     {{'p', kNoLine, 10}}},
    {"an empty history", {}, false, false, 0, {{'n', kNoLine, 0}, {'p', kNoLine, 1}}},
    {"a corrupted cursor names no line",
     {1, 5},
     false,
     false,
     1000,
     {{'n', kNoLine, 0}, {'n', 1, 1}}},
    {"a corrupted negative cursor",
     {1, 5},
     false,
     false,
     -50,
     {{'p', kNoLine, 6}, {'n', kNoLine, 0}}},
    {"the largest cursor wraps", {1}, false, false, 0x7FFFFFFF, {{'n', kNoLine, 0}}},
    {"the smallest cursor wraps", {3}, false, false, -0x7FFFFFFF - 1, {{'p', kNoLine, 4}}},
};

TEST_F(HistoryTest, ScriptedWalksThroughTheHistory) {
  for (const Walk& w : kWalks) {
    SCOPED_TRACE(w.what);
    // One zero byte is enough to empty a line, and it has to be done for all ten because the walks
    // share the same memory.
    for (uint32_t k = 0; k < 10; ++k)
      PlantU8(HistoryLine(k), 0);
    for (const uint32_t k : w.filled)
      PlantLine(HistoryLine(k), "LINE" + std::to_string(k));
    PlantU8(kPrefix, w.prefix ? 'P' : 0);
    PlantU8(kAfterHistory, w.after_history ? 'X' : 0);
    PlantU32(kHistoryCursor, static_cast<uint32_t>(w.cursor));
    for (size_t i = 0; i < w.steps.size(); ++i) {
      const Step& s = w.steps[i];
      const uint32_t got = s.op == 'n' ? NextConsoleHistoryLine() : PreviousConsoleHistoryLine();
      // Addresses are compared, not texts, so an empty line returned in place of the empty text
      // would fail.
      EXPECT_EQ(got, s.line == kNoLine ? EmptyText() : HistoryLine(s.line)) << "step " << i;
      EXPECT_EQ(Cursor(), s.cursor) << "step " << i;
    }
  }
}

TEST_F(HistoryTest, WithoutTheImagesEmptyTextAZeroByteStandsForIt) {
  // With the image's word at 0 the result is still a readable address, that of a zero byte, and
  // never null.
  PlantU32(kEmptyTextWord, 0);
  EXPECT_EQ(NextConsoleHistoryLine(), kEmptyTextFallback);
  EXPECT_EQ(ReadU8(kEmptyTextFallback), 0);
}

// ---- Completion ---------------------------------------------------------------------------------

class CompletionTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // The entry without a typed name sits between the matches, so every cycle has to step over it
    // instead of reading a null name or stopping there.
    PlantCommands({{"quit", "QUIT", "", 0, 0},
                   {"spawn", "SPAWN", "", 0, 0},
                   {"", "", "", 0, 0},  // no typed name
                   {"stat", "STAT", "", 0, 0},
                   {"speed", "SPEED", "", 0, 0}});
  }
  // The prefix is planted once for all the calls, as completion reads it and writes only the edit
  // line. The completion cursor is not reset here, so a cycle goes on from whatever the previous
  // one left.
  std::vector<std::string> Cycle(std::string_view prefix, int calls) {
    PlantLine(kPrefix, prefix);
    std::vector<std::string> lines;
    for (int i = 0; i < calls; ++i) {
      CompleteConsoleCommand();
      lines.push_back(Line(kEditLine));
    }
    return lines;
  }
};

TEST_F(CompletionTest, RepeatedCallsCycleThroughTheMatchesThenThePrefix) {
  // After the last match the prefix itself comes back, which ends the round; the fourth call
  // starts over at SPAWN, and the cursor then holds the address of that entry.
  EXPECT_EQ(Cycle("SP", 4), (std::vector<std::string>{"SPAWN", "SPEED", "SP", "SPAWN"}));
  EXPECT_EQ(ReadU32(kCompletionCursor), CommandAt(1));
}

TEST_F(CompletionTest, TheFirstEntryCanMatchAndAnEmptyPrefixMatchesEveryName) {
  EXPECT_EQ(Cycle("Q", 2), (std::vector<std::string>{"QUIT", "Q"}));
  // The cursor is cleared so that the second cycle starts from the first entry.
  PlantU32(kCompletionCursor, 0);
  EXPECT_EQ(Cycle("", 5), (std::vector<std::string>{"QUIT", "SPAWN", "STAT", "SPEED", ""}));
}

TEST_F(CompletionTest, NoMatchCopiesThePrefixAndClearsTheCursor) {
  PlantLine(kEditLine, "OLD");
  EXPECT_EQ(Cycle("X", 1), (std::vector<std::string>{"X"}));
  EXPECT_EQ(ReadU32(kCompletionCursor), 0u);
  // The failed search has left the cursor at 0, so this one covers the whole table and still finds
  // nothing, since "sp" differs from "SP".
  EXPECT_EQ(Cycle("sp", 1), (std::vector<std::string>{"sp"}));  // case counts
}

TEST_F(CompletionTest, AnUnfilledPrefixIsCopiedAsItIs) {
  // The second byte is zeroed so that the 0xFF mark reads as a one-character text. It matches no
  // name, and completion treats it like any other prefix without a match.
  PlantU8(kPrefix + 1, 0);
  PlantU8(kPrefix, 0xFF);
  CompleteConsoleCommand();
  EXPECT_EQ(Line(kEditLine), "\xFF");
}

TEST_F(CompletionTest, ALongNameFillsTheEditLineOnly) {
  PlantCommands({{"long", std::string(120, 'N'), "", 0, 0}});
  PlantLine(kPrefix, "NN");
  CompleteConsoleCommand();
  EXPECT_EQ(Line(kEditLine), std::string(77, 'N'));
  EXPECT_EQ(ReadU8(kEditLine + 77), 0);
  // The prefix starts right after the edit line's 78 bytes, so a copy of the full 120-character
  // name would have overwritten it.
  EXPECT_EQ(Line(kPrefix), "NN");
}

}  // namespace
}  // namespace tavo::script::console::test
