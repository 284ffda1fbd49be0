// Date-time and variant texts, sample statistics and the command-line launcher.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/collections/container_lists.h"
#include "online/collections/tagged_value.h"
#include "online/foundation/text/builder.h"
#include "online/online_methods.h"
#include "online/shared_objects/launcher/command_line_launcher.h"
#include "online/shared_objects/texts/date_time_text.h"
#include "online/shared_objects/meters/sample_statistics.h"
#include "online/shared_objects/texts/variant_text.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace so = tavo::online::shared_objects;
namespace fnd = tavo::online::foundation;
namespace col = tavo::online::collections;

// Fixed guest addresses reused by each test, so the gaps between them bound what a record may
// hold: the four result words at kStats fill exactly the 16 bytes before kSample.
constexpr uint32_t kBuilder = 0x82600000;
constexpr uint32_t kValue = 0x82600200;
constexpr uint32_t kVariant = 0x82600220;
constexpr uint32_t kCopy = 0x82600240;
constexpr uint32_t kText = 0x82600300;
constexpr uint32_t kList = 0x82600400;
constexpr uint32_t kStats = 0x82600410;
constexpr uint32_t kSample = 0x82600420;

// The second takes bits 0 to 5, the minute 6 to 11, the hour 12 to 16, the day 17 to 21, the month
// 22 to 25 and the year starts at 26. Nothing is masked, so an oversized number spills into the
// next field. A year below 2048 ends at bit 36, leaving the flag bits 40 and 41 clear.
uint64_t Pack(uint64_t year, uint64_t month, uint64_t day, uint64_t hour, uint64_t minute,
              uint64_t second) {
  return (year << 26) | (month << 22) | (day << 17) | (hour << 12) | (minute << 6) | second;
}

class OnlineLogsTextFormsTest : public OnlineTest {
 protected:
  std::string Built() const { return ReadString(fnd::TextBuilderText(kBuilder)); }
  std::string DateText(uint64_t value) {
    fnd::TextBuilderInit(kBuilder);
    PlantU64(kValue, value);
    so::AppendDateTimeText(kBuilder, kValue);
    // Copied out before the builder is destroyed, since the text is read from the builder's own
    // storage.
    const std::string text = Built();
    fnd::TextBuilderDestroy(kBuilder);
    return text;
  }
  // A variant is planted as a 64-bit payload with its type tag at offset 8. Passing false for
  // `words` clears the builder's third option, which turns the "true" of a boolean into "1".
  std::string VariantText(uint32_t type, uint64_t value, bool words = true) {
    fnd::TextBuilderInit(kBuilder);
    if (!words) fnd::TextBuilderClearThirdOption(kBuilder);
    PlantU64(kVariant, value);
    PlantU32(kVariant + 8, type);
    so::TextBuilderAppendVariant(kBuilder, kVariant);
    const std::string text = Built();
    fnd::TextBuilderDestroy(kBuilder);
    return text;
  }
};

TEST_F(OnlineLogsTextFormsTest, DateTimesRenderTheirSixNumbersOrTheNullTexts) {
  EXPECT_EQ(DateText(0), "(no date)");
  // Bit 41 alone replaces the whole text, while bit 40 below keeps the six numbers and puts a
  // prefix before them.
  EXPECT_EQ(DateText(uint64_t{1} << 41), "(invalid date)");
  EXPECT_EQ(DateText(Pack(2009, 12, 31, 23, 59, 58)), "2009-12-31 23:59:58");
  EXPECT_EQ(DateText(Pack(2009, 12, 31, 23, 59, 58) | (uint64_t{1} << 40)),
            "(invalid) 2009-12-31 23:59:58");
}

TEST_F(OnlineLogsTextFormsTest, VariantsAppendByTheirTag) {
  // Tags 0 and 7 append nothing, even with a nonzero payload.
  EXPECT_EQ(VariantText(0, 5), "");
  EXPECT_EQ(VariantText(7, 5), "");
  EXPECT_EQ(VariantText(1, 0xFFFFFFFFFFFFFFFFull), "18446744073709551615");
  EXPECT_EQ(VariantText(6, static_cast<uint64_t>(-12)), "-12");
  // The payload is the bit pattern of the double 1.5, printed with six decimals.
  EXPECT_EQ(VariantText(2, 0x3FF8000000000000ull), "1.500000");
  // The boolean is the payload's top byte, which comes first in big-endian memory; a plain 1 would
  // set the last byte instead.
  EXPECT_EQ(VariantText(3, uint64_t{1} << 56), "true");
  EXPECT_EQ(VariantText(3, 0), "false");
  EXPECT_EQ(VariantText(3, uint64_t{1} << 56, false), "1");
  EXPECT_EQ(VariantText(5, Pack(2020, 1, 2, 3, 4, 5)), "2020-01-02 03:04:05");
}

TEST_F(OnlineLogsTextFormsTest, StringVariantsAppendTheirTextAndCopyIndependently) {
  PlantString(kText, "abc");
  tavo::online::strings::VariantFromCString(kVariant, kText);
  fnd::TextBuilderInit(kBuilder);
  so::TextBuilderAppendVariant(kBuilder, kVariant);
  EXPECT_EQ(Built(), "abc");
  fnd::TextBuilderDestroy(kBuilder);

  PlantU32(kCopy + 8, 4);  // a stale tag the copy must not free through
  PlantU32(kCopy, 0x12345678);
  EXPECT_EQ(so::VariantCopyInit(kCopy, kVariant), kCopy);
  EXPECT_EQ(ReadU32(kCopy + 8), 4u);
  // Different character pointers show that the copy owns its own block, so both variants are
  // destroyed separately.
  EXPECT_NE(ReadU32(kCopy), ReadU32(kVariant));
  EXPECT_EQ(ReadString(ReadU32(kCopy)), "abc");
  col::VariantDestroy(kCopy);
  col::VariantDestroy(kVariant);

  PlantString(kText, "");
  tavo::online::strings::VariantFromCString(kVariant, kText);
  fnd::TextBuilderInit(kBuilder);
  so::TextBuilderAppendVariant(kBuilder, kVariant);
  EXPECT_EQ(Built(), "");
  fnd::TextBuilderDestroy(kBuilder);
  col::VariantDestroy(kVariant);
}

class OnlineLogsSampleTest : public OnlineTest {
 protected:
  // Inserting at the head node, whose address is the list's first word, puts samples into a
  // circular list. kSample is overwritten for each one, so the list has to hold copies. A failed
  // ASSERT leaves only this helper, not the calling test.
  void MakeList(const std::vector<uint32_t>& samples) {
    ASSERT_TRUE(col::ContainerListInit(kList));
    for (uint32_t sample : samples) {
      PlantU32(kSample, sample);
      col::ContainerListInsert(kList, ReadU32(kList), kSample, 4);
    }
  }
  // The four words are minimum, maximum, mean and median, all unsigned.
  std::vector<uint32_t> Stats() {
    EXPECT_EQ(so::ComputeSampleStats(kStats, kList), kStats);
    return {ReadU32(kStats), ReadU32(kStats + 4), ReadU32(kStats + 8), ReadU32(kStats + 12)};
  }
};

TEST_F(OnlineLogsSampleTest, SummariesOfTheWorkedCases) {
  constexpr uint32_t kNone = 0xFFFFFFFF;
  struct Case {
    std::vector<uint32_t> samples, stats;
    bool valid;
  } cases[] = {
      {{5, 1, 3}, {1, 5, 3, 3}, true},
      {{4, 1, 3, 2}, {1, 4, 2, 2}, true},
      {{10, kNone}, {10, kNone, kNone, kNone}, false},
      {{1, 2, kNone}, {1, kNone, kNone, 2}, false},
      {{}, {0, 0, 0, 0}, true},
      {{0xFFFFFFF0, 0x20}, {0x20, 0xFFFFFFF0, 8, 8}, true},  // sums wrap at 32 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.samples));
    MakeList(c.samples);
    EXPECT_EQ(Stats(), c.stats);
    EXPECT_EQ(so::SamplesAllValid(kList), c.valid);
    col::ContainerListDestroy(kList);
  }
}

TEST_F(OnlineLogsSampleTest, ALoopedListEndsTheWalk) {
  MakeList({3, 4});
  PlantU32(kList + 4, 1000000);  // a forged count over a list closed into a loop
  const uint32_t head = ReadU32(kList);
  const uint32_t second = ReadU32(ReadU32(head));
  // The walk can no longer get back to the head, so neither the head nor the count would end it
  // soon.
  PlantU32(second, ReadU32(head));  // second -> first
  // The numbers are not checked; what matters is that the call returns.
  Stats();
  // The link and the count are restored first, so that destroying the list meets a well-formed
  // ring.
  PlantU32(second, head);
  PlantU32(kList + 4, 2);
  col::ContainerListDestroy(kList);
}

// The launcher's entry double.
constexpr uint32_t kEntry =
    tavo::online::MethodRun(47, tavo::online::MethodGroup::kText).Address(60);

class OnlineLogsLauncherTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    // The words are copied during the call, from an argv of 4-byte guest pointers, so the tests
    // can compare them after the launcher returns.
    RegisterDouble<void(int32_t, uint32_t)>(kEntry, [this](int32_t argc, uint32_t argv) {
      ++calls_;
      words_.clear();
      for (int32_t k = 0; k < argc; ++k)
        words_.push_back(ReadString(ReadU32(argv + 4 * static_cast<uint32_t>(k))));
    });
  }
  void TearDown() override {
    // The command line outlives the fixture, so it is emptied for the next test.
    so::SetProgramCommandLine("");
    OnlineTest::TearDown();
  }
  int calls_ = 0;
  std::vector<std::string> words_;
};

TEST_F(OnlineLogsLauncherTest, SplitsTheCommandLineAtSpaces) {
  so::SetProgramCommandLine("");
  so::LaunchWithCommandLine(kEntry);
  // An empty line still calls the entry, with argc 0.
  EXPECT_EQ(calls_, 1);
  EXPECT_TRUE(words_.empty());
  so::SetProgramCommandLine("a  b c");
  so::LaunchWithCommandLine(kEntry);
  EXPECT_EQ(words_, (std::vector<std::string>{"a", "b", "c"}));
  so::SetProgramCommandLine("   lead trail   ");
  so::LaunchWithCommandLine(kEntry);
  EXPECT_EQ(words_, (std::vector<std::string>{"lead", "trail"}));
}

TEST_F(OnlineLogsLauncherTest, LongLinesAreCutTo287CharactersAnd32Words) {
  std::string line;
  // The 40 words take 150 characters, well under 287, so only the word limit can cut here.
  for (int k = 0; k < 40; ++k)
    line += "w" + std::to_string(k) + " ";
  so::SetProgramCommandLine(line);
  so::LaunchWithCommandLine(kEntry);
  ASSERT_EQ(words_.size(), 32u);
  EXPECT_EQ(words_[0], "w0");
  EXPECT_EQ(words_[31], "w31");

  so::SetProgramCommandLine(std::string(400, 'z'));
  so::LaunchWithCommandLine(kEntry);
  ASSERT_EQ(words_.size(), 1u);
  EXPECT_EQ(words_[0], std::string(287, 'z'));
}

}  // namespace
