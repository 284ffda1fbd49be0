// The line tokenizer on a script file read through its 2048-byte read buffer (not loaded): lines,
// errors and warnings wherever the buffer's end and its refill fall among their characters.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "script/parser/lines/tokenizer.h"
#include "script/parser/stream/script_stream.h"
#include "script_parser_lines_fixture.h"
#include "script_parser_stream_fixture.h"

namespace tavo::script::parser::test {
namespace {

using namespace std::string_literals;

constexpr uint32_t kEntry = 4;
constexpr uint32_t kReadBuffer = 2048;

class TokenizerFileTest : public StreamTest {
 protected:
  // Opens content as a script file read through its buffer, with a level reading it.
  void Open(const std::string& content) {
    // A new name each time: opening a name again would give the file already open.
    file_ = OpenFile("f" + std::to_string(opened_++) + ".txt", content);
    ASSERT_NE(file_, 0u);
    ASSERT_EQ(ReadU32(StreamOf(file_) + kStreamHeadOffset), 0u) << "read through the buffer";
    level_ = PushParseLevel().address();
    PlantU32(level_ + kLevelFile, file_);
  }
  // Tokenizes the next line; ok is false when an error unwound it.
  int32_t Tokenize(bool& ok) {
    int32_t end = 0;
    ok = Guarded([&] {
      end = TokenizeLine(StreamPtr(file_), level_ + kLevelWord, level_ + kLevelQualifier,
                         level_ + kLevelHeader, level_ + kLevelArguments,
                         vdk::GuestPtr<vdk::be_u32>(level_ + kLevelLineKind), byte_count_);
    });
    return end;
  }
  int32_t Tokenize() {
    bool ok = false;
    const int32_t end = Tokenize(ok);
    EXPECT_TRUE(ok);
    return end;
  }
  int32_t NextChar() { return ReadScriptChar(StreamPtr(file_)); }
  std::string Qualifier() const { return ReadString(level_ + kLevelQualifier, 150); }
  // The stored arguments up to and including their two closing zeros.
  std::string Arguments() const {
    std::string out;
    for (uint32_t i = 0; i < 200; ++i) {
      out.push_back(static_cast<char>(ReadU8(level_ + kLevelArguments + i)));
      if (out.back() == 0 && i > 0 && out[i - 1] == 0) break;
    }
    return out;
  }

  uint32_t opened_ = 0;
  uint32_t file_ = 0;
  uint32_t level_ = 0;
  uint32_t byte_count_ = 0;
};

// Wherever the buffer ends in a line (before, inside or after its word, inside its quoted
// argument, on its newline), the line gives the same parts and byte count, and the next line is
// read from the character after the newline; the same past the second buffer.
TEST_F(TokenizerFileTest, LinesReadTheSameWhereverTheReadBufferEnds) {
  for (const uint32_t edge : {kReadBuffer, 2 * kReadBuffer}) {
    for (uint32_t blanks = edge - 20; blanks <= edge + 2; ++blanks) {
      SCOPED_TRACE(blanks);
      Open(std::string(blanks, ' ') + "Name (1, \"b c\")\nNext (2)\n");
      EXPECT_EQ(Tokenize(), '\n');
      EXPECT_EQ(ReadU32(level_ + kLevelLineKind), kEntry);
      EXPECT_EQ(Qualifier(), "Name");
      EXPECT_EQ(Arguments(), "1\0b c\0\0"s);
      EXPECT_EQ(byte_count_, blanks + 16);
      EXPECT_EQ(ReadU32(kLineByteCountAddress), blanks + 16);
      EXPECT_EQ(Tokenize(), '\n');
      EXPECT_EQ(Qualifier(), "Next");
      EXPECT_EQ(Arguments(), "2\0\0"s);
      EXPECT_EQ(byte_count_, 9u);
      EXPECT_EQ(Tokenize(), -1);
      EXPECT_EQ(byte_count_, 1u);
      EXPECT_EQ(NextChar(), -1);
    }
  }
}

// An error met at the buffer's end leaves the count and the stream at the character that raised
// it; after a warning there (a NUL in a quoted argument, which drops the rest of the argument) the
// line reads on to its end with the count of all its characters.
TEST_F(TokenizerFileTest, ErrorsAndWarningsAtTheReadBufferEndLeaveTheStreamWhereTheyWereMet) {
  for (uint32_t blanks = kReadBuffer - 10; blanks <= kReadBuffer + 2; ++blanks) {
    SCOPED_TRACE(blanks);
    Open(std::string(blanks, ' ') + "{Door*\nx");
    bool ok = true;
    Tokenize(ok);
    EXPECT_FALSE(ok);
    ASSERT_FALSE(errors_.empty());
    EXPECT_EQ(errors_.back().code, 3u);
    EXPECT_EQ(ReadU32(kLineByteCountAddress), blanks + 6);
    EXPECT_EQ(NextChar(), '\n');

    errors_.clear();
    Open(std::string(blanks, ' ') + "Name (\"ab\0cd\", e)\nx"s);
    EXPECT_EQ(Tokenize(), '\n');
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(Arguments(), "ab\0e\0\0"s);
    EXPECT_EQ(byte_count_, blanks + 18);
    EXPECT_EQ(NextChar(), 'x');
    errors_.clear();
  }
}

// A quoted argument read through the buffer (wherever the buffer's end falls in it) fills the
// 200-byte argument field at most: 198 characters, their terminator and the list's fit; one more
// is refused, and nothing past the field is written.
TEST_F(TokenizerFileTest, QuotedArgumentsReadThroughTheBufferStopAtTheFieldsEnd) {
  for (const uint32_t blanks : {0u, kReadBuffer - 120, kReadBuffer - 8, 2 * kReadBuffer - 205}) {
    SCOPED_TRACE(blanks);
    Open(std::string(blanks, ' ') + "Name (\"" + std::string(198, 'a') + "\")\n");
    EXPECT_EQ(Tokenize(), '\n');
    EXPECT_EQ(Arguments(), std::string(198, 'a') + "\0\0"s);
    EXPECT_EQ(byte_count_, blanks + 208);
    for (const uint32_t length : {199u, 200u, 250u}) {
      SCOPED_TRACE(length);
      errors_.clear();
      Open(std::string(blanks, ' ') + "Name (\"" + std::string(length, 'a') + "\")\n");
      bool ok = true;
      Tokenize(ok);
      EXPECT_FALSE(ok);
      ASSERT_FALSE(errors_.empty());
      EXPECT_EQ(errors_.back().code, 43u);
      for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(ReadU8(level_ + kLevelSavedSectionName + i), 0u) << i;
    }
    errors_.clear();
  }
}

}  // namespace
}  // namespace tavo::script::parser::test
