// Argument conversion: plain texts, scanned values and typed arrays in the argument pool, the
// pool's end and release, and the bounds on argument counts and scan formats.
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "script/parser/lines/arguments.h"
#include "script_parser_lines_fixture.h"

namespace tavo::script::parser::test {
namespace {

using namespace std::string_literals;

constexpr uint32_t kPoolEnd = kPoolArea + 16000;
constexpr std::string_view kFullLocation = "Argument pool: no room for this line";
constexpr std::string_view kFullContext = "Converted arguments were not released";

class ArgumentsTest : public LineReaderTest {
 protected:
  void SetUp() override {
    LineReaderTest::SetUp();
    PlantU32(kPoolFill, kPoolArea);
    result_ = Scratch(128);
  }
  // A stored list (texts each ended by 0, the list by an empty text) in guest memory.
  uint32_t List(const std::string& bytes) {
    const uint32_t address = Scratch(static_cast<uint32_t>(bytes.size()) + 1);
    PlantBytes(address, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    return address;
  }
  bool Convert(const std::string& header, const std::string& arguments) {
    const uint32_t h = List(header);
    const uint32_t a = List(arguments);
    return Guarded([&] { ConvertArguments(h, a, result_); });
  }
  uint32_t Result(uint32_t i) const { return ReadU32(result_ + 4 * i); }
  uint32_t Fill() const { return ReadU32(kPoolFill); }
  RaisedError LastError() const { return errors_.empty() ? RaisedError{} : errors_.back(); }

  uint32_t result_ = 0;
};

TEST_F(ArgumentsTest, PlainTextsAreCopiedIntoThePool) {
  ASSERT_TRUE(Convert("\0"s, "a\0b\0\0"s));
  EXPECT_EQ(Result(0), kPoolArea);
  EXPECT_EQ(Result(1), kPoolArea + 2);
  EXPECT_EQ(Result(2), 0u);
  EXPECT_EQ(ReadString(Result(0)), "a");
  EXPECT_EQ(ReadString(Result(1)), "b");
  EXPECT_EQ(Fill(), kPoolArea + 4);
  // The empty-argument mark comes out as an empty text; no arguments give a null first pointer.
  ASSERT_TRUE(Convert("\0"s, "\1\0x\0\0"s));
  EXPECT_EQ(ReadU8(Result(0)), 0u);
  EXPECT_EQ(ReadString(Result(1)), "x");
  ASSERT_TRUE(Convert("\0"s, "\0"s));
  EXPECT_EQ(Result(0), 0u);
}

TEST_F(ArgumentsTest, AnUnknownHeaderLeavesTheResultAsItWas) {
  PlantU32(result_, 0x12345678);
  ASSERT_TRUE(Convert("x\0\0"s, "a\0\0"s));
  EXPECT_EQ(Result(0), 0x12345678u);
  EXPECT_EQ(Fill(), kPoolArea);
}

TEST_F(ArgumentsTest, FormatsScanOneValuePerArgument) {
  ASSERT_TRUE(Convert("%d\0%s\0%5s\0%lf\0\0"s,
                      "12\0abc\0abcdefg\0"
                      "2\0\0"s));
  EXPECT_EQ(Result(0), kPoolArea);
  EXPECT_EQ(ReadU32(kPoolArea), 12u);
  // The integer's slot holds the four bytes of its value although its text has two characters.
  EXPECT_EQ(Result(1), kPoolArea + 4);
  EXPECT_EQ(ReadString(Result(1)), "abc");
  EXPECT_EQ(Result(2), kPoolArea + 8);
  EXPECT_EQ(ReadString(Result(2)), "abcde");
  EXPECT_EQ(Result(3), kPoolArea + 16);
  EXPECT_EQ(ReadDouble(Result(3)), 2.0);
  EXPECT_EQ(Result(4), 0u);
  EXPECT_EQ(Fill(), kPoolArea + 24);
}

TEST_F(ArgumentsTest, ScanErrors) {
  UseScript("a.txt", "");
  PlantU32(level_ + kLevelLineNumber, 3);
  EXPECT_FALSE(Convert("%d\0\0"s,
                       "1\0"
                       "2\0\0"s));
  EXPECT_EQ(LastError(), (RaisedError{27, LastError().source_file, 1108, "file a.txt, line 3", "",
                                      LastError().message}));
  EXPECT_FALSE(Convert("%d\0\0"s, "x\0\0"s));
  EXPECT_EQ(LastError().code, 26u);
  EXPECT_EQ(LastError().source_line, 1140u);
  EXPECT_EQ(LastError().context, "format %d text x");
  EXPECT_FALSE(Convert("%d\0\0"s, "\1\0\0"s));
  EXPECT_EQ(LastError().code, 26u);
}

// A format taken from a script is handed to the C runtime's scan with one destination: it must
// hold exactly one conversion that stores at most what its slot holds.
TEST_F(ArgumentsTest, ScanFormatsOtherThanOneBoundedConversionAreRefused) {
  const std::string_view refused[] = {"%d%d", "%*d", "%n", "%1000d", "%200d", "%ls", "%wc", "%hc",
                                      "%lp",  "%",   "%q", "%I6d",   "%[a",   "%d%", "%lc"};
  for (const std::string_view format : refused) {
    SCOPED_TRACE(std::string(format));
    errors_.clear();
    EXPECT_FALSE(Convert(std::string(format) + "\0\0"s, "1\0\0"s));
    EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{47});
    EXPECT_EQ(LastError().context, std::string(format));
  }
  // A later format is checked as well (the first always begins with a percent sign).
  errors_.clear();
  EXPECT_FALSE(Convert("%d\0x\0\0"s,
                       "1\0"
                       "2\0\0"s));
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{47});
  EXPECT_EQ(LastError().context, "x");
  // Accepted, with the slot each needs: at least the value's size, at least the text and its
  // zero.
  const struct {
    std::string_view format;
    std::string_view text;
    uint32_t slot;
  } accepted[] = {
      {"%5d", "12", 4},     {"%dy", "5y", 4},  {"%%%d", "%7", 4}, {"%lf", "1", 8},
      {"%hhd", "12345", 6}, {"%I64d", "1", 8}, {"%lld", "1", 8},  {"%3c", "abc", 4},
      {"%hd", "1", 2},      {"%Lf", "1", 8},   {"%g", "1.5", 4},  {"%199d", "1", 4},
  };
  for (const auto& c : accepted) {
    SCOPED_TRACE(std::string(c.format));
    PlantU32(kPoolFill, kPoolArea);
    ASSERT_TRUE(Convert(std::string(c.format) + "\0\0"s, std::string(c.text) + "\0\0"s));
    EXPECT_EQ(Fill(), kPoolArea + c.slot);
  }
}

// A handler's argument block has 20 words: 19 pointers and the closing null. (A format list
// holds at most ten formats in its 32 bytes, and formats and arguments must pair up, so only
// plain texts can reach the bound.)
TEST_F(ArgumentsTest, MoreThanNineteenArgumentsAreRefused) {
  std::string nineteen;
  for (int i = 0; i < 19; ++i)
    nineteen += "7\0"s;
  PlantU32(result_ + 80, 0xA5A5A5A5);
  ASSERT_TRUE(Convert("\0"s, nineteen + "\0"s));
  EXPECT_EQ(Result(18), kPoolArea + 36);
  EXPECT_EQ(Result(19), 0u);
  EXPECT_EQ(ReadU32(result_ + 80), 0xA5A5A5A5u);

  const uint32_t fill = Fill();
  errors_.clear();
  EXPECT_FALSE(Convert("\0"s, nineteen + "8\0\0"s));
  EXPECT_FALSE(Convert("\0"s, nineteen + nineteen + nineteen + "\0"s));
  EXPECT_EQ(RaisedCodes(), (std::vector<uint32_t>{48, 48}));
  EXPECT_EQ(ReadU32(result_ + 80), 0xA5A5A5A5u);
  EXPECT_EQ(Fill(), fill);
  // An array takes any number: only its three words are written.
  ASSERT_TRUE(Convert("ac\0\0"s, nineteen + nineteen + "\0"s));
  EXPECT_EQ(ReadU32(ReadU32(result_)), 38u);
}

struct ArrayCase {
  std::string header;
  std::string arguments;
  std::vector<uint8_t> elements;  // big-endian bytes
  uint32_t count;
};

TEST_F(ArgumentsTest, ArraysConvertEveryArgumentByKind) {
  const ArrayCase cases[] = {
      {"ai\0\0"s,
       "1\0-2\0"
       "3\0\0"s,
       {0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 3},
       3},
      {"al\0\0"s,
       "-5\0"
       "2147483648\0\0"s,
       {0xFF, 0xFF, 0xFF, 0xFB, 0x7F, 0xFF, 0xFF, 0xFF},
       2},
      {"aw\0\0"s, "70000\0\0"s, {0x11, 0x70}, 1},
      {"ac\0\0"s, "300\0-1\0\0"s, {44, 0xFF}, 2},
      {"af\0\0"s, "0.1\0\0"s, {0x3D, 0xCC, 0xCC, 0xCD}, 1},
      {"ad\0\0"s, "0.1\0\0"s, {0x3F, 0xB9, 0x99, 0x99, 0xA0, 0, 0, 0}, 1},
      {"ab\0\0"s,
       "TRUE\0"
       "0\0SLAF\0SLAFx\0FALSE\0\1\0\0"s,
       {1, 1, 0, 0, 1, 1},
       6},
      {"ae\0\0"s, "ASID\0DISABLED\0on\0\0"s, {0, 1, 1}, 3},
      {"ai\0\0"s, "\0"s, {}, 0},
  };
  for (const ArrayCase& c : cases) {
    SCOPED_TRACE(c.header);
    // Elements are stored wherever the pool's fill position is: here at an odd address.
    PlantU32(kPoolFill, kPoolArea + 1);
    ASSERT_TRUE(Convert(c.header, c.arguments));
    EXPECT_EQ(Result(1), kPoolArea + 1);
    EXPECT_EQ(ReadBytes(kPoolArea + 1, c.elements.size()), c.elements);
    const uint32_t count = Result(0);
    EXPECT_EQ(count, kPoolArea + 1 + c.elements.size());
    EXPECT_EQ(ReadU32(count), c.count);
    EXPECT_EQ(Result(2), 0u);
    EXPECT_EQ(Fill(), count + 4);
  }
}

TEST_F(ArgumentsTest, AnUnknownArrayLetterWritesOnlyTheCount) {
  PlantU32(result_ + 4, 0xDEADBEEF);
  PlantU32(result_ + 8, 0x11111111);
  ASSERT_TRUE(Convert("aq\0\0"s,
                      "1\0"
                      "2\0\0"s));
  EXPECT_EQ(Result(0), kPoolArea);
  EXPECT_EQ(ReadU32(kPoolArea), 2u);
  EXPECT_EQ(Result(1), 0xDEADBEEFu);
  EXPECT_EQ(Result(2), 0u);
}

TEST_F(ArgumentsTest, FileListsNeedPairsWithFOrNOptions) {
  UseScript("a.txt", "");
  const struct {
    std::string arguments;
    uint32_t code;
    uint32_t line;
    std::string context;
  } cases[] = {
      {"\0"s, 24, 887, ""},
      {"A\0f\0B\0\0"s, 24, 887, ""},
      {"A\0x\0\0"s, 25, 920, "'x'"},
      {"A\0fnq\0\0"s, 25, 920, "'q'"},
      {"A\0\1\0\0"s, 25, 920, "character 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    errors_.clear();
    EXPECT_FALSE(Convert("ar\0\0"s, c.arguments));
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].code, c.code);
    EXPECT_EQ(errors_[0].source_line, c.line);
    EXPECT_EQ(errors_[0].context, c.context);
  }
}

TEST_F(ArgumentsTest, ThePoolsEndIsError18UntilThePoolIsGivenBack) {
  // A block that would end exactly at the pool's end is refused.
  PlantU32(kPoolFill, kPoolEnd - 4);
  EXPECT_FALSE(Convert("\0"s, "abc\0\0"s));
  EXPECT_EQ(LastError().code, 18u);
  EXPECT_EQ(LastError().source_line, 842u);
  EXPECT_EQ(LastError().location, kFullLocation);
  EXPECT_EQ(LastError().context, kFullContext);
  EXPECT_EQ(Fill(), kPoolEnd);
  // Every later request fails too, an empty element array of kind i included.
  EXPECT_FALSE(Convert("ai\0\0"s, "\0"s));
  EXPECT_EQ(LastError().source_line, 1016u);
  // One byte less fits.
  PlantU32(kPoolFill, kPoolEnd - 5);
  ASSERT_TRUE(Convert("\0"s, "abc\0\0"s));
  EXPECT_EQ(Fill(), kPoolEnd - 1);
  EXPECT_EQ(ReadString(kPoolEnd - 5), "abc");
}

TEST_F(ArgumentsTest, ReleasingSetsTheFillPositionBack) {
  ASSERT_TRUE(Convert("\0"s, "a\0b\0\0"s));
  ReleaseArgumentPool(result_);
  EXPECT_EQ(Fill(), kPoolArea);
  // Releasing to an array's count keeps its elements; to its data releases both.
  ASSERT_TRUE(Convert("ai\0\0"s,
                      "1\0"
                      "2\0\0"s));
  ReleaseArgumentPool(result_);
  EXPECT_EQ(Fill(), kPoolArea + 8);
  ReleaseArgumentPool(result_ + 4);
  EXPECT_EQ(Fill(), kPoolArea);
  // A null word, or a position outside the pool, changes nothing.
  const uint32_t cell = Scratch(4);
  ReleaseArgumentPool(cell);
  EXPECT_EQ(Fill(), kPoolArea);
  for (const uint32_t outside : {kPoolArea - 1, kPoolEnd + 1, 0x82000000u, 0xFFFFFFF0u}) {
    PlantU32(cell, outside);
    ReleaseArgumentPool(cell);
    EXPECT_EQ(Fill(), kPoolArea);
  }
  ReleaseArgumentPool(0);
  EXPECT_EQ(Fill(), kPoolArea);
}

TEST_F(ArgumentsTest, AZeroFillPositionIsThePoolsStart) {
  PlantU32(kPoolFill, 0);
  ASSERT_TRUE(Convert("\0"s, "a\0\0"s));
  EXPECT_EQ(Result(0), kPoolArea);
  EXPECT_EQ(Fill(), kPoolArea + 2);
  ParserNoOp();
}

}  // namespace
}  // namespace tavo::script::parser::test
