// Option texts: command-line style words parsed into an option set, from a line of text and from
// a word array; the set's clearing, copy of a record from inside its own vector and teardown.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "game/online_fixture.h"
#include "online/connection_manager/texts/option_set.h"

namespace {

namespace cm = tavo::online::connection_manager;

constexpr uint32_t kSet = 0x82600000;  // 16 bytes
constexpr uint32_t kWord = 0x82600040;
constexpr uint32_t kWords = 0x82600100;
constexpr uint32_t kTexts = 0x82601000;

using Options = std::vector<std::pair<std::string, std::vector<std::string>>>;

class OnlineOptionSetTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    cm::ConstructOptionSet(kSet);
  }
  void TearDown() override {
    cm::DestroyOptionSet(kSet);
    OnlineTest::TearDown();
  }
  uint32_t Text(const std::string& text) {
    const uint32_t at = kTexts + next_text_;
    PlantString(at, text);
    next_text_ += static_cast<uint32_t>(text.size()) + 1;
    return at;
  }
  void Parse(const std::string& text) {
    PlantU32(kWord, Text(text));
    cm::ParseOptionText(kSet, kWord);
  }
  // The set's records as written at their literal offsets: name at +0, values vector at +4.
  Options Read() {
    Options out;
    const uint32_t first = ReadU32(kSet + 4);
    const uint32_t last = ReadU32(kSet + 8);
    for (uint32_t record = first; record < last; record += 16) {
      std::vector<std::string> values;
      for (uint32_t v = ReadU32(record + 4); v < ReadU32(record + 8); v += 4)
        values.push_back(ReadString(ReadU32(v)));
      out.emplace_back(ReadString(ReadU32(record)), std::move(values));
    }
    return out;
  }
  uint32_t next_text_ = 0;
};

TEST_F(OnlineOptionSetTest, OptionTextsParseIntoNamedRecordsAndTheirValues) {
  const std::pair<const char*, Options> cases[] = {
      {"-a 1 2 -b", {{"-a", {"1", "2"}}, {"-b", {}}}},
      {"x -y", {{"x", {}}, {"-y", {}}}},
      {"", {}},
      {"-n -5", {{"-n", {}}, {"-5", {}}}},  // a value cannot start with '-'
      {"-p \"two words\" three", {{"-p", {"two words", "three"}}}},
      {"   -q    1   ", {{"-q", {"1"}}}},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    Parse(text);
    EXPECT_EQ(Read(), expected);
    EXPECT_EQ(cm::OptionCount(kSet), expected.size());
  }
}

TEST_F(OnlineOptionSetTest, ParsingAgainClearsThePreviousRecords) {
  Parse("-a 1 -b 2 -c 3");
  ASSERT_EQ(cm::OptionCount(kSet), 3u);
  Parse("-d");
  EXPECT_EQ(Read(), (Options{{"-d", {}}}));
}

TEST_F(OnlineOptionSetTest, AWordArraySkipsItsFirstWord) {
  const std::vector<std::string> words = {"program", "-v", "2", "-w"};
  for (uint32_t i = 0; i < words.size(); ++i)
    PlantU32(kWords + 4 * i, Text(words[i]));
  cm::ParseOptionWords(kSet, kWords, static_cast<uint32_t>(words.size()));
  EXPECT_EQ(Read(), (Options{{"-v", {"2"}}, {"-w", {}}}));
  cm::ParseOptionWords(kSet, kWords, 1);
  EXPECT_TRUE(Read().empty());
}

TEST_F(OnlineOptionSetTest, ARecordOfTheVectorItselfIsAppendedWhole) {
  Parse("-a 1 2");
  // The vector is full at one record: appending its own record grows it under the source.
  for (int round = 0; round < 4; ++round)
    cm::AppendOptionRecord(kSet + 4, ReadU32(kSet + 4));
  const Options read = Read();
  ASSERT_EQ(read.size(), 5u);
  for (const auto& option : read)
    EXPECT_EQ(option, (std::pair<std::string, std::vector<std::string>>{"-a", {"1", "2"}}));
}

TEST_F(OnlineOptionSetTest, TheDeletingDestructorIsSlotZero) {
  Parse("-a 1");
  const uint32_t table = ReadU32(kSet);
  ASSERT_NE(table, 0u);
  EXPECT_EQ(ReadU32(table), cm::kOptionSetDeleteEntry.kAddress);
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, kSet, 0u), kSet);
  EXPECT_EQ(ReadU32(kSet + 4), 0u);
  EXPECT_EQ(cm::OptionCount(kSet), 0u);
}

}  // namespace
