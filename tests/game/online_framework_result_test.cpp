// Framework result records: the makers' codes and lines, the success test on bit 31, the facility,
// copies and the comparisons with flag bytes.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/results/framework_result.h"

namespace {

namespace fw = tavo::online::foundation;

// A record is three 32-bit words, 12 bytes in all: the code at +0, the location at +4 and the line
// at +8. The addresses here lie 16 bytes apart, so two records never overlap.
constexpr uint32_t kOut = 0x82600000;
constexpr uint32_t kOther = 0x82600010;
constexpr uint32_t kWord = 0x82600020;  // a code, a line or a flag byte the test plants
constexpr uint32_t kLineWord = 0x82600024;

class FrameworkResultTest : public OnlineTest {
 protected:
  // Fits only records that carry the framework's shared location; a record given its own location
  // has to be checked word by word.
  void ExpectRecord(uint32_t address, uint32_t code, uint32_t line) {
    EXPECT_EQ(ReadU32(address), code);
    EXPECT_EQ(ReadU32(address + 4), fw::FrameworkResultLocation());
    EXPECT_EQ(ReadU32(address + 8), line);
  }
};

TEST_F(FrameworkResultTest, ANewRecordIsTheGenericFailureAtLineTwenty) {
  EXPECT_EQ(fw::InitResultFailure(kOut), kOut);
  ExpectRecord(kOut, 0x80010001, 20);
  // ExpectRecord compares the location with this same function, so a zero on both sides would pass
  // there; this line rules that out.
  EXPECT_NE(fw::FrameworkResultLocation(), 0u);
  EXPECT_FALSE(fw::ResultSucceeded(kOut));
}

TEST_F(FrameworkResultTest, EachMakerWritesItsCodeAndLine) {
  struct Case {
    const char* name;
    // Makers take the record's address and the address of their input, not the input itself, and
    // return the record's address.
    uint32_t (*maker)(uint32_t, uint32_t);
    bool from_flag;
    uint32_t line;
  };
  const Case cases[] = {
      {"MakeResult", fw::MakeResult, false, 27},
      {"AssignResultCode", fw::AssignResultCode, false, 81},
      {"AssignResultCodeAlt", fw::AssignResultCodeAlt, false, 89},
      {"MakeResultFromFlag", fw::MakeResultFromFlag, true, 41},
      {"AssignResultFromFlag", fw::AssignResultFromFlag, true, 73},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.from_flag) {
      // Both flag outcomes have facility 1 and low half 1 and differ only in bit 31: 0x00010001
      // for true, 0x80010001 for false.
      PlantU8(kWord, 1);
      EXPECT_EQ(c.maker(kOut, kWord), kOut);
      ExpectRecord(kOut, 0x00010001, c.line);
      PlantU8(kWord, 0);
      c.maker(kOut, kWord);
      ExpectRecord(kOut, 0x80010001, c.line);
      PlantU8(kWord, 7);  // any non-zero byte is true
      c.maker(kOut, kWord);
      ExpectRecord(kOut, 0x00010001, c.line);
    } else {
      PlantU32(kWord, 0x80030077);
      EXPECT_EQ(c.maker(kOut, kWord), kOut);
      ExpectRecord(kOut, 0x80030077, c.line);
    }
  }
}

TEST_F(FrameworkResultTest, MakeResultAtTakesTheLocationAndReadsTheLine) {
  PlantU32(kWord, 0xE0000003);
  PlantU32(kLineWord, 512);
  EXPECT_EQ(fw::MakeResultAt(kOut, kWord, 0x82001234, kLineWord), kOut);
  EXPECT_EQ(ReadU32(kOut), 0xE0000003u);
  EXPECT_EQ(ReadU32(kOut + 4), 0x82001234u);
  EXPECT_EQ(ReadU32(kOut + 8), 512u);
}

TEST_F(FrameworkResultTest, SuccessIsBitThirtyOneClearAndTheFacilityElevenBits) {
  // The facility is (code >> 16) & 0x7FF. For 0x0FFF0000 the upper half 0x0FFF loses its bit 11
  // and gives 0x7FF; for 0xE0000003 the upper half 0xE000 has no bits inside the mask and gives 0.
  const struct {
    uint32_t code;
    bool succeeded;
    uint32_t facility;
  } cases[] = {
      {0x00000000, true, 0},     {0x7FFFFFFF, true, 0x7FF}, {0x80000000, false, 0},
      {0xE0000003, false, 0},    {0x80010001, false, 1},    {0x80030077, false, 3},
      {0x0FFF0000, true, 0x7FF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    PlantU32(kOut, c.code);
    EXPECT_EQ(fw::ResultSucceeded(kOut), c.succeeded);
    EXPECT_EQ(fw::ResultFacility(kOut), c.facility);
  }
}

TEST_F(FrameworkResultTest, CopyAndCodeComparisonsLookAtTheFirstWordOnly) {
  PlantU32(kOther, 0x80010004);
  PlantU32(kOther + 4, 0x82001000);
  PlantU32(kOther + 8, 99);
  EXPECT_EQ(fw::CopyResult(kOut, kOther), kOut);
  EXPECT_EQ(ReadBytes(kOut, 12), ReadBytes(kOther, 12));

  PlantU32(kOut + 8, 100);  // same code, another line
  EXPECT_TRUE(fw::EqualsFirstWord(kOut, kOther));
  EXPECT_FALSE(fw::ResultCodeDiffers(kOut, kOther));
  PlantU32(kOut, 0x80010005);
  EXPECT_FALSE(fw::EqualsFirstWord(kOut, kOther));
  EXPECT_TRUE(fw::ResultCodeDiffers(kOut, kOther));
}

// The success test yields 0 or 1 and is compared with the raw byte, so a flag of 2 matches neither
// a success nor a failure, whereas the makers take any non-zero byte as true.
TEST_F(FrameworkResultTest, FlagComparisonsMatchOnlyTheBytesZeroAndOne) {
  const struct {
    uint32_t code;
    uint8_t flag;
    bool matches;
  } cases[] = {
      {0x00010001, 1, true},  {0x00010001, 0, false}, {0x80010001, 0, true},
      {0x80010001, 1, false}, {0x00010001, 2, false}, {0x80010001, 2, false},
  };
  for (const auto& c : cases) {
    // The braces widen the flag to int, since a uint8_t would be streamed as a character.
    SCOPED_TRACE(testing::Message() << c.code << " flag " << int{c.flag});
    PlantU32(kOut, c.code);
    PlantU8(kWord, c.flag);
    EXPECT_EQ(fw::ResultSuccessMatches(kOut, kWord), c.matches);
    EXPECT_EQ(fw::FlagMatchesResultSuccess(kWord, kOut), c.matches);
    // The differing forms are exact negations, so with flag 2 they hold for either code.
    EXPECT_EQ(fw::ResultSuccessDiffers(kOut, kWord), !c.matches);
    EXPECT_EQ(fw::FlagDiffersFromResultSuccess(kWord, kOut), !c.matches);
  }
}

}  // namespace
