// The line reader on the binary form: line tokens give the same line parts, kinds and byte
// counts as text lines, ignorable tokens skip their bytes, directives add their records' counts
// and the end of the file ends the input.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "script/parser/lines/analysis.h"
#include "script_parser_stream_fixture.h"

namespace tavo::script::parser::test {
namespace {

class BinaryLineReaderTest : public StreamTest {
 protected:
  static constexpr uint32_t kMode = 5;
  static constexpr uint32_t kWord = 207;
  static constexpr uint32_t kQualifier = 357;
  static constexpr uint32_t kSectionName = 6;
  static constexpr uint32_t kDepth = 1480;
  static constexpr uint32_t kKind = 1620;

  int32_t Read() {
    int32_t end = 0;
    EXPECT_TRUE(Guarded([&] { end = ReadNextLine(vdk::GuestPtr<ParseLevel>(level_)); }));
    return end;
  }
  uint32_t Position() const { return ReadU32(level_ + kLevelBytePositionOffset); }
  uint32_t Kind() const { return ReadU32(level_ + kKind); }

  uint32_t level_ = 0;
};

TEST_F(BinaryLineReaderTest, TokensGiveLinesWithTheirByteCounts) {
  const uint32_t file = OpenFile(
      "b.scr",
      Binary(Bytes({
          0x00, 0x00, 0x03, 'x',  'y',  'z',  // ignorable, 3 bytes
          0xF5, 0x00, 0x0A, 'D',  'o',  'o',  'r',  ':', 'F', 'r', 'o', 'n', 't',  // section open
          0xF9, 0x00, 0x04, 0x00, 0x02, 0xFF, 0xFE,                                // int 2 = -2
          0xF2, 0x00, 0x00,  // ignorable, empty
      })));
  ASSERT_NE(file, 0u);
  level_ = PushParseLevel().address();
  PlantU32(level_ + kLevelFileOffset, file);
  PlantU8(level_ + kMode, 2);
  const uint32_t start = Position();

  EXPECT_EQ(Read(), 97);
  EXPECT_EQ(Kind(), 0u);
  EXPECT_EQ(Position(), start + 6);

  EXPECT_EQ(Read(), 97);
  EXPECT_EQ(Kind(), 2u);
  EXPECT_EQ(ReadString(level_ + kWord, 150), "Door");
  EXPECT_EQ(ReadString(level_ + kQualifier, 150), "Front");
  EXPECT_EQ(ReadString(level_ + kSectionName, 201), "game:\\b.scr^Door:Front");
  EXPECT_EQ(ReadU32(level_ + kDepth), 1u);
  EXPECT_EQ(Position(), start + 6 + 13);

  EXPECT_EQ(Read(), 97);
  EXPECT_EQ(Kind(), 5u);
  EXPECT_EQ(ReadU32(level_ + kLevelIntSettingsOffset + 8), static_cast<uint32_t>(-2));
  EXPECT_EQ(ReadU32(file + kFileIntSettingsOffset + 8), static_cast<uint32_t>(-2));
  EXPECT_EQ(Position(), start + 6 + 13 + 1 + 6);

  EXPECT_EQ(Read(), 97);
  EXPECT_EQ(Kind(), 0u);
  EXPECT_EQ(Position(), start + 6 + 13 + 7 + 3);

  // The end of the file ends the input, and stays the end.
  EXPECT_EQ(Read(), -1);
  EXPECT_EQ(Read(), -1);
  EXPECT_EQ(Kind(), 0u);
  EXPECT_TRUE(errors_.empty());
}

}  // namespace
}  // namespace tavo::script::parser::test
