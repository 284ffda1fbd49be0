// The binary script form: line tokens with the closes a block's close-count byte announces, the
// end of the file as the end of the input, section blocks skipped whole, an included file
// analysed from inside a block, and the directive records.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/stdio.h>
#include <vdkruntime/files/unbuffered_io.h>

#include "script/parser/lines/analysis.h"
#include "script/parser/lines/binary_directives.h"
#include "script/parser/lines/binary_lines.h"
#include "script_parser_stream_fixture.h"

namespace tavo::script::parser::test {
namespace {

// Line kinds as the tests expect them from the token reader. kNone stands both for a token that
// makes no line and for the end of the input; the two are told apart by the end value, 97 for the
// first and -1 for the second.
constexpr uint32_t kNone = 0;
constexpr uint32_t kOpen = 2;
constexpr uint32_t kClose = 3;
constexpr uint32_t kEntry = 4;
constexpr uint32_t kDirective = 5;

// Drives the token reader directly over a planted file. The pending closes and the block size are
// written straight into the stream's fields, so a test can start in the state a finished block
// would leave.
class BinaryTokensTest : public StreamTest {
 protected:
  void SetUp() override {
    StreamTest::SetUp();
    // The word and qualifier buffers are as long as the 150 that Next passes to the reader; a
    // shorter buffer would let a long name run into the neighbouring scratch memory.
    word_ = Scratch(150);
    qualifier_ = Scratch(150);
    arguments_ = Scratch(200);
  }
  // The numbers of a BinaryLine in a form that can be compared whole. The texts are not part of
  // it: they stay in word_, qualifier_ and arguments_ until a later token overwrites them, so a
  // test reads them right after Next.
  struct Line {
    uint32_t kind;
    uint32_t count;
    int32_t end;
    friend bool operator==(const Line&, const Line&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Line& l) {
      return out << "{kind " << l.kind << ", count " << l.count << ", end " << l.end << "}";
    }
  };
  Line Next(uint32_t file) {
    // The zeroed line is what a raise leaves behind. Its end of 0 matches neither 97 nor -1, so
    // the comparison in the test fails as well.
    BinaryLine line{};
    EXPECT_TRUE(Guarded(
        [&] { line = ReadBinaryLineToken(StreamPtr(file), word_, qualifier_, arguments_, 150); }));
    return {line.kind, line.byte_count, line.end};
  }
  void SetPending(uint32_t file, int32_t closes, uint32_t block_size) {
    // A negative count is stored as its two's complement, -1 as 0xFFFFFFFF, and Pending casts it
    // back.
    PlantU32(StreamOf(file) + kStreamPendingCloses, static_cast<uint32_t>(closes));
    PlantU32(StreamOf(file) + kStreamBlockSize, block_size);
  }
  int32_t Pending(uint32_t file) const {
    return static_cast<int32_t>(ReadU32(StreamOf(file) + kStreamPendingCloses));
  }
  // A pushed level reading file.
  uint32_t LevelOn(uint32_t file) {
    // The level is pushed and stays pushed, so a test that calls this in a loop stacks one level
    // for each file and the latest is the innermost.
    uint32_t level = 0;
    EXPECT_TRUE(Guarded([&] { level = PushParseLevel().address(); }));
    PlantU32(level + kLevelFileOffset, file);
    return level;
  }

  uint32_t word_ = 0;
  uint32_t qualifier_ = 0;
  uint32_t arguments_ = 0;
};

TEST_F(BinaryTokensTest, PendingClosesComeFirstAndChargeTheBlockOnce) {
  const uint32_t file = OpenFile("closes.bin", Binary(Bytes({0x05})));
  SetPending(file, 2, 40);
  // Two closes are pending for a block of 40 bytes. The first close carries all 40 and the second
  // 0, so a caller adding up the counts gets the block's size once. Only then is the byte 0x05
  // read as an entry token.
  EXPECT_EQ(Next(file), (Line{kClose, 40, 97}));
  EXPECT_EQ(Next(file), (Line{kClose, 0, 97}));
  EXPECT_EQ(Next(file), (Line{kEntry, 1, 97}));
  EXPECT_EQ(ReadU8(word_), 5);
  EXPECT_EQ(Pending(file), 0);
}

TEST_F(BinaryTokensTest, TokensGiveTheirLineKinds) {
  const uint32_t file =
      OpenFile("tokens.bin", Binary(Bytes({0x07, 0xF5, 0x00, 0x0A, 'D', 'o', 'o', 'r', ':', 'F',
                                           'r', 'o', 'n', 't', 0x00, 0xF2, 0xF8, 0x80, 0x7F})));
  // With -1 there is no close line to carry the block's 12 bytes, so they are added to the next
  // token's count.
  SetPending(file, -1, 12);
  EXPECT_EQ(Next(file), (Line{kEntry, 13, 97}));  // the ended block's 12 bytes and the token
  EXPECT_EQ(ReadU8(word_), 7);
  // The count is 1 token byte, 2 length bytes and the 10 bytes of "Door:Front", 13 in all. The
  // text is split at the colon into word and qualifier, and the colon goes into neither.
  EXPECT_EQ(Next(file), (Line{kOpen, 13, 97}));
  EXPECT_EQ(ReadString(word_, 150), "Door");
  EXPECT_EQ(ReadString(qualifier_, 150), "Front");
  // The bytes 0x00 and 0xF2 make no line but are still counted, one byte each, and their end of 97
  // tells the caller to go on reading.
  EXPECT_EQ(Next(file), (Line{kNone, 1, 97}));
  EXPECT_EQ(Next(file), (Line{kNone, 1, 97}));
  EXPECT_EQ(Next(file), (Line{kDirective, 1, 97}));
  EXPECT_EQ(ReadU8(arguments_), 0xF8);
  EXPECT_EQ(Next(file), (Line{kDirective, 1, 97}));  // -128 is a directive too
  EXPECT_EQ(ReadU8(arguments_), 0x80);
  EXPECT_EQ(Next(file), (Line{kEntry, 1, 97}));
  EXPECT_EQ(ReadU8(word_), 0x7F);
}

// The end of the file ends the input: no token is made of the end mark, however often the reader
// asks, and closes still pending are reported first.
TEST_F(BinaryTokensTest, TheEndOfTheFileIsTheEndOfTheInput) {
  const uint32_t file = OpenFile("end.bin", Binary(Bytes({0x03})));
  EXPECT_EQ(Next(file), (Line{kEntry, 1, 97}));
  EXPECT_EQ(Next(file), (Line{kNone, 0, -1}));
  // Closes planted after the end has already been reported still come out first, with their
  // block's 6 bytes; the end is reported again only when none is left.
  SetPending(file, 1, 6);
  EXPECT_EQ(Next(file), (Line{kClose, 6, 97}));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Next(file), (Line{kNone, 0, -1}));
}

// The line reader stops at the end of a binary file, also after a record cut short by it.
TEST_F(BinaryTokensTest, TheLineReaderEndsAtTheEndOfABinaryFile) {
  // The ends are the results of successive calls to ReadNextLine on one level. Each case asks five
  // times, so the reader is also called again after its first -1.
  struct Case {
    std::string body;
    std::vector<int32_t> ends;
  };
  const Case cases[] = {
      {Bytes({0x05}), {97, -1, -1, -1, -1}},
      {Bytes({0x05, 0x00, 0x00, 0x09, 'a'}), {97, 97, -1, -1, -1}},  // 9 bytes claimed, 1 there
      {"", {-1, -1, -1, -1, -1}},
  };
  int n = 0;
  for (const Case& c : cases) {
    // n is raised here, so the number in a failure message counts the cases from 1 while the file
    // names count from 0.
    const uint32_t file = OpenFile("lines" + std::to_string(n++) + ".bin", Binary(c.body));
    const uint32_t level = LevelOn(file);
    std::vector<int32_t> ends;
    ASSERT_TRUE(Guarded([&] {
      for (size_t i = 0; i < c.ends.size(); ++i)
        ends.push_back(ReadNextLine(vdk::GuestPtr<ParseLevel>(level)));
    }));
    EXPECT_EQ(ends, c.ends) << n;
  }
}

TEST_F(BinaryTokensTest, CloseCountBytes) {
  struct Case {
    int byte;
    int32_t pending;
  };
  // The byte is taken as signed. Zero or a negative value b gives 1 - b closes: 0x00 gives 1, 0xFF
  // (-1) gives 2 and 0x80 (-128) gives 129. A positive byte announces none. The positive ones come
  // first because all six are read from one stream, and after a later byte the pending count would
  // no longer be -1.
  const Case cases[] = {{0x05, -1}, {0x01, -1}, {0x00, 1}, {0xFF, 2}, {0xFE, 3}, {0x80, 129}};
  std::string bytes;
  for (const Case& c : cases)
    bytes.push_back(static_cast<char>(c.byte));
  const uint32_t file = OpenFile("counts.bin", Binary(bytes));
  for (const Case& c : cases) {
    ReadCloseCount(StreamPtr(file));
    EXPECT_EQ(Pending(file), c.pending) << c.byte;
  }
}

TEST_F(BinaryTokensTest, SkippingASectionPassesItsWholeBlock) {
  // Two blocks and one byte behind them. The first has the short length 4, which covers three
  // bytes and the close count 0x00. The second has the mark 0xFFFF followed by a 32-bit length of
  // 3, which covers 'x', 'y' and the close count 0x05.
  const uint32_t file =
      OpenFile("skip.bin", Binary(Bytes({0x00, 0x04, 'a', 'b', 'c', 0x00, 0xFF, 0xFF, 0x00, 0x00,
                                         0x00, 0x03, 'x', 'y', 0x05, 0x09})));
  const uint32_t level = LevelOn(file);
  uint32_t size = 0;
  ASSERT_TRUE(Guarded([&] { size = SkipBinarySection(vdk::GuestPtr<ParseLevel>(level)); }));
  // The size includes the length prefix: 2 + 4 = 6. The close count 0x00 leaves one close pending.
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(Pending(file), 1);
  // A value that no byte in the file would produce, so it can only still be there if the second
  // skip left it alone.
  SetPending(file, 7, 0);
  ASSERT_TRUE(Guarded([&] { size = SkipBinarySection(vdk::GuestPtr<ParseLevel>(level)); }));
  EXPECT_EQ(size, 9u);          // escaped prefix of 6, three bytes
  EXPECT_EQ(Pending(file), 7);  // a positive close count leaves what was pending
  // Reading the byte behind the second block shows that the skip stopped exactly at the block's
  // end.
  EXPECT_EQ(ReadStreamUInt8(StreamPtr(file)), 0x09);
}

TEST_F(BinaryTokensTest, ABlockWithoutItsCloseCountIsRefused) {
  // The first length is 0, which leaves no room for the close-count byte that a block ends with.
  // The second is the escaped form with the length 0x7FFFFFFF. Both raise instead of giving a
  // size.
  const uint32_t file =
      OpenFile("zero.bin", Binary(Bytes({0x00, 0x00, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF})));
  const uint32_t level = LevelOn(file);
  EXPECT_FALSE(Guarded([&] { SkipBinarySection(vdk::GuestPtr<ParseLevel>(level)); }));
  EXPECT_FALSE(Guarded([&] { SkipBinarySection(vdk::GuestPtr<ParseLevel>(level)); }));
  EXPECT_EQ(RaisedCodes(), (std::vector<uint32_t>{kCodeBadBinaryLength, kCodeBadBinaryLength}));
}

TEST_F(BinaryTokensTest, AnIncludedFilePutsTheBlockBack) {
  PlantFile("inc.txt", "");
  const uint32_t file = OpenFile(
      "outer.bin", Binary(Bytes({'c', 'c', 'c', 's', 's', 's', 's', 's', 's', 0xFF, 'n'})));
  const uint32_t level = LevelOn(file);
  // The block starts at byte 8, right behind the head. It is 10 bytes long: three 'c' already
  // read, six 's' still unread and the close count 0xFF. The 'n' lies behind the block.
  PlantU32(level + kLevelBytePositionOffset, 8);
  const uint32_t out = Scratch(4);
  ReadStreamBytes(StreamPtr(file), 3, out);  // the block's bytes read so far
  // Block size, consumed bytes and high-water position are planted to match the three bytes just
  // read, as if a handler had asked for the include in the middle of the block.
  PlantU32(StreamOf(file) + kStreamBlockSize, 10);
  PlantU32(StreamOf(file) + kStreamConsumed, 3);
  PlantU32(file + kFileHighWaterPositionOffset, 8);
  ASSERT_TRUE(Guarded([&] { AnalyseIncludedFile(Str(GamePath("inc.txt"))); }));
  EXPECT_TRUE(errors_.empty()) << errors_.front();
  EXPECT_EQ(ReadU32(level + kLevelBytePositionOffset), 8u);
  EXPECT_EQ(ReadU32(StreamOf(file) + kStreamBlockSize), 10u);
  EXPECT_EQ(Consumed(file), 3u);
  // The high-water position moves from 8 to 8 + 10 = 18 and the close count has been taken in,
  // although the block's six other bytes are still unread.
  EXPECT_EQ(ReadU32(file + kFileHighWaterPositionOffset), 18u);  // the block's end
  EXPECT_EQ(Pending(file), 2);                                   // its close count, 0xFF
  // The buffer is empty and the handle stands at 8 + 3 = 11, so the next fill starts with the
  // first unread 's'. If only one of the two were put back, bytes would be lost or read twice.
  EXPECT_EQ(Avail(file), 0);
  EXPECT_EQ(vdk::files::Lseek(Handle(file), 0, vdk::files::kSeekCur), 11);  // P + C
}

class BinaryDirectiveTest : public BinaryTokensTest {
 protected:
  // A level on a binary file whose body is record; the directive's code in its arguments.
  uint32_t Directive(std::string_view name, int code, std::string_view record) {
    file_ = OpenFile(name, Binary(record));
    const uint32_t level = LevelOn(file_);
    // The token reader leaves a directive's code in the first byte of the arguments; planting it
    // there takes the place of reading the token, so the file's body can start with the record
    // itself.
    PlantU8(level + kLevelArgumentsOffset, static_cast<uint8_t>(code));
    return level;
  }
  // Runs the directive; -100 when it raised.
  int32_t Execute(uint32_t level) {
    // Zero cannot mark a raise, because it is the valid count of a code that reads nothing.
    int32_t count = -100;
    Guarded([&] { count = ExecuteBinaryDirective(vdk::GuestPtr<ParseLevel>(level)); });
    return count;
  }
  uint32_t file_ = 0;
};

TEST_F(BinaryDirectiveTest, SettingsGoToTheInnermostLevelAndItsFile) {
  // The first record has length 10: the index 1 and an 8-byte double whose lowest bit is set,
  // which a detour through a narrower float would lose. The second has length 4: the index 2 and
  // the 16-bit value 0xFFFE.
  const uint32_t level = Directive("f.bin", 0xF8,
                                   Bytes({0x00, 0x0A, 0x00, 0x01, 0x3F, 0xF0, 0x00, 0x00, 0x00,
                                          0x00, 0x00, 0x01, 0x00, 0x04, 0x00, 0x02, 0xFF, 0xFE}));
  // The count includes the two length bytes: 2 + 10 = 12, and 2 + 4 = 6 for the second record.
  EXPECT_EQ(Execute(level), 12);
  EXPECT_EQ(ReadU64(level + kLevelFloatSettingsOffset + 8), 0x3FF0000000000001u);  // every bit
  EXPECT_EQ(ReadU64(file_ + kFileFloatSettingsOffset + 8), 0x3FF0000000000001u);
  PlantU8(level + kLevelArgumentsOffset, 0xF9);
  EXPECT_EQ(Execute(level), 6);
  // The 16-bit -2 is widened with its sign to 0xFFFFFFFE. Index 2 lies at byte 8 because these
  // settings take 4 bytes each, while index 1 of the doubles lies there at 8 bytes each.
  EXPECT_EQ(ReadU32(level + kLevelIntSettingsOffset + 8), 0xFFFFFFFEu);
  EXPECT_EQ(ReadU32(file_ + kFileIntSettingsOffset + 8), 0xFFFFFFFEu);
  EXPECT_EQ(Consumed(file_), 8u + 12 + 6);
}

TEST_F(BinaryDirectiveTest, TheForceFlagAndItsRepeatedDirectivesWarn) {
  // The log path is set before anything runs, since the warnings are checked by reading that file.
  SetParseLogPath(Str(UtilityPath("parse.log")));
  const uint32_t level =
      Directive("force.bin", 0xFD, Bytes({0x00, 0x00, 0x00, 0x01, 'x', 0x00, 0x00, 0x00, 0x00}));
  // Setting the flag for the first time gives 2 and logs nothing. Setting it again warns but
  // changes neither the flag nor the reading: the record is still consumed, 2 + 1 = 3 bytes.
  // Clearing with 0xFC follows the same pattern.
  EXPECT_EQ(Execute(level), 2);
  EXPECT_EQ(ReadU16(file_ + kFileFlagsOffset), 2);
  EXPECT_EQ(ReadUtilityFile("parse.log"), "");
  EXPECT_EQ(Execute(level), 3);  // a record of one byte, passed over
  EXPECT_EQ(ReadU16(file_ + kFileFlagsOffset), 2);
  EXPECT_NE(ReadUtilityFile("parse.log").find("(430)"), std::string::npos);
  PlantU8(level + kLevelArgumentsOffset, 0xFC);
  EXPECT_EQ(Execute(level), 2);
  EXPECT_EQ(ReadU16(file_ + kFileFlagsOffset), 0);
  EXPECT_EQ(Execute(level), 2);
  EXPECT_NE(ReadUtilityFile("parse.log").find("(444)"), std::string::npos);
  EXPECT_EQ(ErrorCode(), 0u);  // warnings leave no error behind
  EXPECT_TRUE(errors_.empty());
}

TEST_F(BinaryDirectiveTest, OtherCodesPassTheirRecordOrReadNothing) {
  struct Case {
    int code;
    int32_t count;
    uint32_t consumed;  // after the head
  };
  // The first three codes pass over the record, 2 length bytes and 3 more. The last three leave
  // the stream where it was, so the count and the consumed bytes are both 0.
  const Case cases[] = {{0xFF, 5, 5}, {0xF6, 5, 5}, {0xFE, 5, 5},
                        {0xF4, 0, 0}, {0x80, 0, 0}, {0x01, 0, 0}};
  for (const Case& c : cases) {
    const uint32_t level = Directive("other" + std::to_string(c.code) + ".bin", c.code,
                                     Bytes({0x00, 0x03, 'a', 'b', 'c'}));
    EXPECT_EQ(Execute(level), c.count) << c.code;
    EXPECT_EQ(Consumed(file_), 8 + c.consumed) << c.code;
  }
}

TEST_F(BinaryDirectiveTest, IndexesAndLengthsOutsideTheRecordAreRefused) {
  struct Case {
    int code;
    std::string record;
    uint32_t error;
  };
  // The double settings refuse index 3 and the integer settings index 4, the first past their
  // ends, and both refuse indexes that are negative as signed 16-bit values. The lengths must be
  // exactly 10 and 4, so 8 and 2 are refused even with a valid index. The last length, 0xFFFD, is
  // negative when signed.
  const Case cases[] = {
      {0xF8, Bytes({0x00, 0x0A, 0x00, 0x03, 0, 0, 0, 0, 0, 0, 0, 0}), kCodeBadSettingIndex},
      {0xF8, Bytes({0x00, 0x0A, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}), kCodeBadSettingIndex},
      {0xF9, Bytes({0x00, 0x04, 0x00, 0x04, 0x00, 0x01}), kCodeBadSettingIndex},
      {0xF9, Bytes({0x00, 0x04, 0x80, 0x00, 0x00, 0x01}), kCodeBadSettingIndex},
      {0xF8, Bytes({0x00, 0x08, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}), kCodeBadBinaryLength},
      {0xF9, Bytes({0x00, 0x02, 0x00, 0x00, 0x00, 0x01}), kCodeBadBinaryLength},
      {0xFF, Bytes({0xFF, 0xFD}), kCodeBadBinaryLength},
  };
  int n = 0;
  for (const Case& c : cases) {
    const uint32_t level = Directive("bad" + std::to_string(n++) + ".bin", c.code, c.record);
    // A pattern over the settings shows a write made before the refusal, which zeroed memory would
    // hide if the value were 0.
    PlantBytes(level + kLevelIntSettingsOffset, std::vector<uint8_t>(40, 0x33));
    EXPECT_EQ(Execute(level), -100) << n;
    // The raised codes pile up over the cases, so only the latest belongs to this one.
    EXPECT_EQ(RaisedCodes().back(), c.error) << n;
    EXPECT_EQ(ReadBytes(level + kLevelIntSettingsOffset, 40), std::vector<uint8_t>(40, 0x33)) << n;
  }
}

}  // namespace
}  // namespace tavo::script::parser::test
