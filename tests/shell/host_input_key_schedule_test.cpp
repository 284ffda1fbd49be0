// Key schedule lines, the schedule file reader with and without follow mode, and the run length.
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_input/bounded_run.h"
#include "host_input/key_schedule.h"
#include "platform/files_temp_tree.h"

namespace {

using tavo::host_input::KeyScheduleReader;
using tavo::host_input::ParseRunSeconds;
using tavo::host_input::ParseScheduleLine;
using tavo::host_input::ScheduledKey;
using Status = KeyScheduleReader::Status;

// An empty key marks a line that must be refused. Holding the three fields in a vector lets a
// single comparison cover them and print both sides when it fails.
struct LineCase {
  const char* line;
  std::optional<std::vector<uint32_t>> key;  // planned_ms, scancode, down
};

// Parsing stops after the third number, so "1 2 3.5" gives down=3 and the rest of the line is
// ignored. The third field is kept as read, not reduced to 0 or 1. Spaces and tabs separate
// numbers, a comma does not, and the highest scancode taken is 511.
TEST(KeyScheduleLineTest, ThreeNumbersStartTheLine) {
  const LineCase cases[] = {
      {"500 44 1", {{500, 44, 1}}},
      {"  \t600\t44   0", {{600, 44, 0}}},
      {"7 4 9 and a comment", {{7, 4, 9}}},
      {"1 2 3.5", {{1, 2, 3}}},
      {"+5 +4 +1", {{5, 4, 1}}},
      {"4294967295 511 4294967295", {{4294967295u, 511, 4294967295u}}},
      {"", std::nullopt},
      {"press 44 1", std::nullopt},
      {"500 44", std::nullopt},
      {"500,44,1", std::nullopt},
      {"-5 44 1", std::nullopt},
      {"500 -44 1", std::nullopt},
      {"4294967296 44 1", std::nullopt},  // does not fit 32 bits
      {"500 512 1", std::nullopt},        // not an SDL scancode
      {"+ 5 44 1", std::nullopt},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<ScheduledKey> key = ParseScheduleLine(c.line);
    // This check has to end the test on a mismatch, because dereferencing an empty c.key below
    // would be undefined.
    ASSERT_EQ(key.has_value(), c.key.has_value());
    if (!key) continue;
    EXPECT_EQ((std::vector<uint32_t>{key->planned_ms, key->scancode, key->down}), *c.key);
  }
}

// Reading stops at the first character that is not a digit, so "12abc" gives 12. A number outside
// the range gives no value instead of being clamped: 1501 does not become 1500.
TEST(RunSecondsTest, ReadAsAtoiAndKeptFromOneTo1500) {
  const struct {
    const char* text;
    std::optional<int> seconds;
  } cases[] = {
      {"1", 1},
      {"1500", 1500},
      {"12abc", 12},
      {"  +7", 7},
      {"0", {}},
      {"1501", {}},
      {"-3", {}},
      {"abc", {}},
      {"", {}},
      {" ", {}},
      {"99999999999999999999", {}},
      {"- 3", {}},
      {"0012", 12},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseRunSeconds(c.text), c.seconds) << '"' << c.text << '"';
  }
}

class KeyScheduleReaderTest : public ::testing::Test {
 protected:
  std::string Path() const { return (temp_ / "keys.txt").string(); }
  // The temporary stream closes at the end of the statement, so the text is in the file before a
  // test calls Next again. Binary mode keeps the line ends exactly as given, and append mode
  // creates a missing file.
  void Append(const std::string& text) const {
    std::ofstream(Path(), std::ios::binary | std::ios::app) << text;
  }

  // Keys until the reader reports something else, and what that was.
  std::vector<uint32_t> Read(KeyScheduleReader& reader, Status& last) const {
    std::vector<uint32_t> planned;
    ScheduledKey key{};
    while ((last = reader.Next(key)) == Status::kKey)
      planned.push_back(key.planned_ms);
    return planned;
  }

  tavo::test::TempTree temp_;
};

// Blank and unreadable lines are passed over inside Next and never reach the caller. The 50 after
// the 100 is neither sorted nor dropped, and the last line counts although no line feed ends it.
TEST_F(KeyScheduleReaderTest, WithoutFollowTheFileIsReadToItsEndLastLineIncluded) {
  Append("100 4 1\r\n\nnot a key\n   \n50 4 0\n300 44 1");
  KeyScheduleReader reader(Path(), /*follow=*/false);
  Status last{};
  EXPECT_EQ(Read(reader, last), (std::vector<uint32_t>{100, 50, 300}));
  EXPECT_EQ(last, Status::kEnd);
  // The end is lasting: asking again gives kEnd, not the last key a second time.
  ScheduledKey key{};
  EXPECT_EQ(reader.Next(key), Status::kEnd);
}

TEST_F(KeyScheduleReaderTest, WithoutFollowAMissingFileEndsAtOnce) {
  KeyScheduleReader reader(Path(), /*follow=*/false);
  ScheduledKey key{};
  EXPECT_EQ(reader.Next(key), Status::kEnd);
}

TEST_F(KeyScheduleReaderTest, FollowWaitsForEachLineFeed) {
  KeyScheduleReader reader(Path(), /*follow=*/true);
  ScheduledKey key{};
  EXPECT_EQ(reader.Next(key), Status::kWait);  // no file yet

  Append("10 4 1\n20 4");
  Status last{};
  EXPECT_EQ(Read(reader, last), (std::vector<uint32_t>{10}));
  EXPECT_EQ(last, Status::kWait);
  // Asking again must not use up the partial "20 4", since the text appended next has to join it.
  EXPECT_EQ(reader.Next(key), Status::kWait);  // still unfinished

  Append("4 0\n");  // the line now reads "20 44 0"
  ASSERT_EQ(reader.Next(key), Status::kKey);
  EXPECT_EQ(key.planned_ms, 20u);
  EXPECT_EQ(key.scancode, 44u);
  EXPECT_EQ(key.down, 0u);
  EXPECT_EQ(reader.Next(key), Status::kWait);

  Append("garbage\n30 5 1\n");
  EXPECT_EQ(Read(reader, last), (std::vector<uint32_t>{30}));
  EXPECT_EQ(last, Status::kWait);
}

}  // namespace
