// Line and directive analysis: lines read, counted and analysed one by one, comment blocks, the
// block directives and their warnings, settings, section opens and closes with the high-water
// mark, and the bound on setting indexes.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "script/parser/lines/analysis.h"
#include "script_parser_lines_fixture.h"

namespace tavo::script::parser::test {
namespace {

constexpr uint32_t kNone = 0;
constexpr uint32_t kOpen = 2;
constexpr uint32_t kClose = 3;
constexpr uint32_t kEntry = 4;
constexpr uint32_t kDirective = 5;

constexpr uint16_t kComment = 1;
constexpr uint16_t kForce = 2;
constexpr uint16_t kNotStored = 4;

class LineAnalysisTest : public LineReaderTest {
 protected:
  // Reads one line; false when an error unwound it.
  bool Read(int32_t* end = nullptr) {
    return Guarded([&] {
      const int32_t e = ReadNextLine(vdk::GuestPtr<ParseLevel>(level_));
      if (end) *end = e;
    });
  }
  // Reads every line of the script; the kinds in order.
  std::vector<uint32_t> ReadAll() {
    std::vector<uint32_t> kinds;
    for (int guard = 0; guard < 1000; ++guard) {
      int32_t end = 0;
      if (!Read(&end)) break;
      kinds.push_back(Kind());
      if (end == -1) break;
    }
    return kinds;
  }
  uint16_t Flags() const { return ReadU16(file_ + kFileFlags); }
  uint32_t Line() const { return ReadU32(level_ + kLevelLineNumber); }
  uint32_t Position() const { return ReadU32(level_ + kLevelBytePosition); }
  uint32_t Depth() const { return ReadU32(level_ + kLevelSectionDepth); }
  uint32_t SectionCount() const { return ReadU32(file_ + kFileSections + 4); }
};

TEST_F(LineAnalysisTest, LinesAreCountedByNumberAndBytes) {
  UseScript("a.txt", "Name (1)\n   \n# x\n");
  const struct {
    uint32_t kind;
    uint32_t line;
    uint32_t position;
  } expected[] = {{kEntry, 1, 9}, {kNone, 2, 13}, {kNone, 3, 17}, {kNone, 4, 18}};
  for (const auto& e : expected) {
    int32_t end = 0;
    ASSERT_TRUE(Read(&end));
    EXPECT_EQ(Kind(), e.kind);
    EXPECT_EQ(Line(), e.line);
    EXPECT_EQ(Position(), e.position);
    EXPECT_EQ(end, e.line == 4 ? -1 : '\n');
  }
}

TEST_F(LineAnalysisTest, CommentBlocksSkipLinesUntilADollarLine) {
  // Inside the block nothing is tokenized: the malformed line raises nothing.
  UseScript("a.txt", "$Comm\n*bad ( line\n  $  EndC\nName (1)\n");
  EXPECT_EQ(ReadAll(), (std::vector<uint32_t>{kDirective, kNone, kNone, kEntry, kNone}));
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(Flags(), 0);
  EXPECT_EQ(Position(), 6u + 12 + 10 + 9 + 1);
}

TEST_F(LineAnalysisTest, EveryDollarLineEndsACommentBlock) {
  UseScript("a.txt", "$Comm\n$Whatever\n$EndC\n");
  ASSERT_TRUE(Read());
  EXPECT_EQ(Flags(), kComment);
  ASSERT_TRUE(Read());  // ends the block and is skipped
  EXPECT_EQ(Kind(), kNone);
  EXPECT_EQ(Word(), "");
  EXPECT_EQ(Flags(), 0);
  // The block is closed: EndC now warns, and a warning calls no callback.
  PlantU32(kErrorSourceLineAddress, 0);
  ASSERT_TRUE(Read());
  EXPECT_EQ(ReadU32(kErrorSourceLineAddress), 701u);
  EXPECT_TRUE(errors_.empty());
}

// The exception word is kept as the program holds it: only a dollar line whose next four
// characters are "CdnE" stays inside the block.
TEST_F(LineAnalysisTest, TheCommentEndExceptionKeepsTheBlockOpen) {
  UseScript("a.txt", "$Comm\n$CdnE\n $ C d n E x\n$Cdn\n");
  ASSERT_TRUE(Read());
  ASSERT_TRUE(Read());
  EXPECT_EQ(Flags(), kComment);
  ASSERT_TRUE(Read());
  EXPECT_EQ(Flags(), kComment);
  ASSERT_TRUE(Read());
  EXPECT_EQ(Flags(), 0);
}

struct DirectiveCase {
  std::string_view script;
  uint16_t flags_before;
  uint16_t flags_after;
  uint32_t warning_line;  // 0: no warning
};

TEST_F(LineAnalysisTest, BlockDirectivesSetAndClearFileFlags) {
  const DirectiveCase cases[] = {
      {"$Comm\n", 0, kComment, 0},
      {"$CommentBlock\n", kForce, kForce | kComment, 0},
      {"$Comm\n", kComment, kComment, 685},
      {"$EndC\n", kComment, 0, 0},
      {"$EndC\n", 0, 0, 701},
      {"$Force\n", 0, kForce, 0},
      {"$Forc\n", kForce, kForce, 717},
      {"$EndForce\n", kForce | kNotStored, kNotStored, 0},
      {"$EndF\n", 0, 0, 733},
      {"$NotStored\n", 0, kNotStored, 0},
      {"$NotS\n", kNotStored, kNotStored, 749},
      {"$EndN\n", kNotStored, 0, 0},
      {"$EndN\n", kForce, kForce, 765},
      {"$Break\n", kForce, kForce, 0},
      {"$Update\n", 0, 0, 0},
  };
  for (const DirectiveCase& c : cases) {
    SCOPED_TRACE(std::string(c.script));
    // The directive line as the tokenizer leaves it, then the directive itself.
    UseScript("d.txt", c.script);
    ASSERT_TRUE(Read());
    PlantU16(file_ + kFileFlags, c.flags_before);
    PlantU32(kErrorSourceLineAddress, 0);
    ASSERT_TRUE(Guarded([&] { AnalyseDirective(vdk::GuestPtr<ParseLevel>(level_)); }));
    EXPECT_EQ(Flags(), c.flags_after);
    // A warning is formatted, logged and cleared: the record's source line tells it was there.
    EXPECT_EQ(ReadU32(kErrorSourceLineAddress), c.warning_line);
    if (c.warning_line != 0) {
      EXPECT_EQ(ReadString(kErrorContextAddress, 1024),
                std::string(c.script.substr(1, c.script.size() - 2)));
      EXPECT_EQ(ReadString(kErrorLocationAddress, 1024), "file d.txt, line 1");
    }
    EXPECT_EQ(ErrorCode(), 0u);
  }
}

TEST_F(LineAnalysisTest, UnknownDirectivesAreErrors) {
  for (const std::string_view script : {"$Comx\n", "$Co\n", "$Sec (1)\n"}) {
    UseScript("d.txt", script);
    errors_.clear();
    EXPECT_FALSE(Read());
    ASSERT_EQ(errors_.size(), 1u) << script;
    EXPECT_EQ(errors_[0].code, 20u);
    EXPECT_EQ(errors_[0].source_line, 779u);
    EXPECT_EQ(errors_[0].context, std::string(script.substr(1, script.find_first_of(" \n") - 1)));
  }
}

TEST_F(LineAnalysisTest, SetCSetsFloatingAndIntegerSettings) {
  // Characters 15 to 18 of the name are "Long": an integer setting.
  UseScript("s.txt",
            "$SetC (1, 0.1)\n"
            "$SetCxxxxxxxxxxLong (2, -7)\n"
            "$SetCxxxxxxxxxLong (0, 5)\n"
            "$SetCxxxxxxxxxxLongish (3, 9)\n");
  const uint32_t fill_before = ReadU32(kPoolFill);
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(Read());
  // The single nearest to 0.1, widened.
  EXPECT_EQ(ReadDouble(file_ + kFileFloatSettings + 8), static_cast<double>(0.1f));
  EXPECT_EQ(ReadDouble(level_ + kLevelFloatSettings + 8), static_cast<double>(0.1f));
  EXPECT_EQ(ReadU32(file_ + kFileIntSettings + 8), static_cast<uint32_t>(-7));
  EXPECT_EQ(ReadU32(level_ + kLevelIntSettings + 8), static_cast<uint32_t>(-7));
  // 17 characters: floating.
  EXPECT_EQ(ReadDouble(file_ + kFileFloatSettings + 0), 5.0);
  EXPECT_EQ(ReadU32(file_ + kFileIntSettings + 0), 0u);
  EXPECT_EQ(ReadU32(file_ + kFileIntSettings + 12), 9u);
  // The pool is given back each time.
  const uint32_t fill_after = ReadU32(kPoolFill);
  EXPECT_TRUE(fill_after == fill_before || (fill_before == 0 && fill_after == kPoolArea));
}

// The directive's index selects an element of the four integer or three floating settings; any
// other index is refused with a warning naming the file and line (it would otherwise write outside
// the settings), and the line is read as a directive like any other.
TEST_F(LineAnalysisTest, SetCIndexesOutsideTheSettingsAreRefusedWithAWarning) {
  SetParseLogPath(Str(UtilityPath("parse.log")));
  const struct {
    std::string_view script;
    std::string context;
  } cases[] = {
      {"$SetCxxxxxxxxxxLong (4, 1)\n", " SetCxxxxxxxxxxLong index 4"},
      {"$SetCxxxxxxxxxxLong (-1, 1)\n", " SetCxxxxxxxxxxLong index -1"},
      {"$SetC (3, 1.0)\n", " SetC index 3"},
      {"$SetC (1000000, 1.0)\n", " SetC index 1000000"},
      {"$SetC (-2147483648, 1.0)\n", " SetC index -2147483648"},
  };
  size_t logged = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.script));
    UseScript("s.txt", c.script);
    const std::vector<uint8_t> file_before = ReadBytes(file_, kFileSize);
    errors_.clear();
    PlantU32(kErrorSourceLineAddress, 0);
    ASSERT_TRUE(Read());
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(Kind(), kDirective);
    // A warning: formatted, logged and cleared.
    EXPECT_EQ(ErrorCode(), 0u);
    EXPECT_EQ(ReadU32(kErrorSourceLineAddress), 800u);
    EXPECT_EQ(ReadString(kErrorLocationAddress, 1024), "file s.txt, line 1");
    EXPECT_EQ(ReadString(kErrorContextAddress, 1024), c.context);
    const std::string log = ReadUtilityFile("parse.log");
    const size_t at = log.find("parse warning 46", logged);
    ASSERT_NE(at, std::string::npos) << log;
    const size_t line_end = log.find('\n', at);
    EXPECT_NE(log.substr(at, line_end - at).find("file s.txt, line 1" + c.context),
              std::string::npos)
        << log;
    logged = line_end;
    // Nothing of the file after its stream changed but the high-water mark (lists, flags,
    // settings), and nothing of the level's settings.
    std::vector<uint8_t> after = ReadBytes(file_, kFileSize);
    std::copy(file_before.begin() + kFileHighWaterLine, file_before.begin() + kFileFlags,
              after.begin() + kFileHighWaterLine);
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + kFileSectionBuckets, after.end()),
              std::vector<uint8_t>(file_before.begin() + kFileSectionBuckets, file_before.end()));
    EXPECT_EQ(ReadBytes(level_ + kLevelIntSettings, 40), std::vector<uint8_t>(40, 0));
  }
  // Indexes at the ends of the ranges are accepted; a refused line leaves the next ones to be read.
  UseScript("s.txt", "$SetC (9, 4.0)\n$SetCxxxxxxxxxxLong (3, 8)\n$SetC (2, 0.5)\n$SetC (0, 2)\n");
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(Read());
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(ReadU32(file_ + kFileIntSettings + 12), 8u);
  EXPECT_EQ(ReadDouble(file_ + kFileFloatSettings + 16), 0.5);
  EXPECT_EQ(ReadDouble(file_ + kFileFloatSettings + 0), 2.0);
}

TEST_F(LineAnalysisTest, SectionsOpenAndCloseWithRecordsAndHighWaterMark) {
  UseScript("a.txt", "{Door:Front\n{Knob\n}\n}\n");
  ASSERT_TRUE(Read());
  EXPECT_EQ(Kind(), kOpen);
  EXPECT_EQ(Depth(), 1u);
  EXPECT_EQ(SectionName(), "a.txt^Door:Front");
  EXPECT_EQ(SectionCount(), 1u);
  EXPECT_EQ(ReadU32(file_ + kFileHighWaterDepth), 1u);
  ASSERT_TRUE(Read());
  EXPECT_EQ(SectionName(), "a.txt^Door:Front^Knob");
  EXPECT_EQ(Depth(), 2u);
  EXPECT_EQ(ReadU32(file_ + kFileHighWaterLine), 2u);
  EXPECT_EQ(ReadU32(file_ + kFileHighWaterPosition), 12u + 6);
  EXPECT_EQ(ReadU32(file_ + kFileHighWaterDepth), 2u);
  ASSERT_TRUE(Read());
  EXPECT_EQ(Kind(), kClose);
  EXPECT_EQ(Depth(), 1u);
  EXPECT_EQ(ReadU32(file_ + kFileHighWaterDepth), 1u);
  // The level's section is the closed one (Knob: start depth 2, at +257), its end filled.
  const uint32_t knob = ReadU32(level_ + kLevelSection);
  EXPECT_EQ(ReadU32(knob + 257), 2u);
  EXPECT_EQ(ReadU32(knob + 261), 3u);   // end line
  EXPECT_EQ(ReadU32(knob + 265), 20u);  // end position
  EXPECT_EQ(ReadU32(knob + 269), 2u);   // end depth
  ASSERT_TRUE(Read());
  EXPECT_EQ(Depth(), 0u);
  const uint32_t door = ReadU32(level_ + kLevelSection);
  EXPECT_EQ(ReadU32(door + 261), 4u);
  EXPECT_EQ(ReadU32(door + 269), 1u);
}

TEST_F(LineAnalysisTest, RereadingLinesFindsRecordsAndLeavesTheMarkAlone) {
  UseScript("a.txt", "{Door\n{Knob\n}\n}\n");
  EXPECT_EQ(ReadAll(), (std::vector<uint32_t>{kOpen, kOpen, kClose, kClose, kNone}));
  const uint32_t sections = ReadU32(file_ + kFileSections + 4);
  const uint32_t mark_line = ReadU32(file_ + kFileHighWaterLine);
  const uint32_t mark_depth = ReadU32(file_ + kFileHighWaterDepth);
  const uint32_t first = ReadU32(ReadU32(file_ + kFileSections));
  // A second level reads the same file from the start.
  const uint32_t file = file_;
  UseScript("unused", "");
  const uint32_t second = PlantScriptFile("a.txt", "{Door\n{Knob\n}\n}\n");
  PlantBytes(second + kFileSectionBuckets,
             ReadBytes(file + kFileSectionBuckets, kFileSize - kFileSectionBuckets));
  file_ = second;
  PlantU32(level_ + kLevelFile, second);
  ASSERT_TRUE(Read());
  EXPECT_EQ(ReadU32(level_ + kLevelSection), first);
  EXPECT_EQ(ReadAll(), (std::vector<uint32_t>{kOpen, kClose, kClose, kNone}));
  EXPECT_EQ(ReadU32(second + kFileSections + 4), sections);
  EXPECT_EQ(ReadU32(second + kFileHighWaterLine), mark_line);
  EXPECT_EQ(ReadU32(second + kFileHighWaterDepth), mark_depth);
}

TEST_F(LineAnalysisTest, ACloseAtDepthZeroIsAnError) {
  UseScript("a.txt", "}\n");
  EXPECT_FALSE(Read());
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].code, 1u);
  EXPECT_EQ(errors_[0].source_line, 1049u);
  EXPECT_EQ(errors_[0].context, "");
  EXPECT_EQ(errors_[0].location, "file a.txt, line 1");
}

TEST_F(LineAnalysisTest, StandardLocationNamesTheInnermostLevelsFileAndLine) {
  EXPECT_EQ(StandardLocationText(), "");
  UseScript("dir\\b.txt", "");
  PlantU32(level_ + kLevelLineNumber, 12);
  EXPECT_EQ(StandardLocationText(), "file dir\\b.txt, line 12");
}

}  // namespace
}  // namespace tavo::script::parser::test
