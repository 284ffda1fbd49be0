// Flag words (all three words or, snapshot only, the saved copy taken once and the third word),
// the byte copy (whole words, then the rest byte by byte; nothing for a count of 0 or less), the
// one-step unsigned angle wrap and the three word readers.
#include <cstdint>
#include <vector>

#include "script/typed_values/typed_values_api.h"
#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

namespace tv = ::tavo::script::typed_values;

inline constexpr uint32_t kRecord = 0x82960000;  // ObjectStateRecord
inline constexpr uint32_t kCurrent = 0x82960400;
inline constexpr uint32_t kSaved = 0x82960500;
inline constexpr uint32_t kWordA = 0x82960600;
inline constexpr uint32_t kWordB = 0x82960610;
inline constexpr uint32_t kWordC = kSaved + 114;
inline constexpr uint32_t kSource = 0x82961000;
inline constexpr uint32_t kDestination = 0x82961100;

using FlagWordsTest = ScriptInterpreterTest;

TEST_F(FlagWordsTest, UpdatesAllThreeWordsOrTheSnapshotAlone) {
  struct Case {
    uint32_t snapshot_only, set;
    uint16_t mask;
    uint16_t a, b, c;  // after, from 0x0F0F in each word
  };
  const std::vector<Case> cases = {
      {0, 1, 0x00F0, 0x0FFF, 0x0FFF, 0x0FFF}, {0, 0, 0x0101, 0x0E0E, 0x0E0E, 0x0E0E},
      {0, 0, 0xF0F0, 0x0F0F, 0x0F0F, 0x0F0F},  // bits already clear
      {2, 7, 0x1000, 0x1F0F, 0x1F0F, 0x1F0F},  // not 1: all three
      {1, 1, 0x1000, 0x0F0F, 0x0F0F, 0x1F0F}, {1, 0, 0x000F, 0x0F0F, 0x0F0F, 0x0F00},
  };
  PlantU32(kRecord + 4, kCurrent);
  PlantU32(kRecord + 12, kSaved);
  for (const Case& c : cases) {
    PlantU8(kRecord + 116, 1);  // the saved copy was taken
    PlantU16(kWordA, 0x0F0F);
    PlantU16(kWordB, 0x0F0F);
    PlantU16(kWordC, 0x0F0F);
    tv::kUpdateFlagWords(kRecord, kWordA, kWordB, kWordC, c.snapshot_only, c.set, c.mask);
    EXPECT_EQ(ReadU16(kWordA), c.a);
    EXPECT_EQ(ReadU16(kWordB), c.b);
    EXPECT_EQ(ReadU16(kWordC), c.c);
  }
}

// The snapshot copies the current block into the saved one the first time only.
TEST_F(FlagWordsTest, SnapshotIsTakenOnce) {
  PlantU32(kRecord + 4, kCurrent);
  PlantU32(kRecord + 12, kSaved);
  PlantU8(kRecord + 116, 0);
  PlantU32(kCurrent, 0x11111111);
  PlantU16(kCurrent + 114, 0x0001);
  tv::kUpdateFlagWords(kRecord, kWordA, kWordB, kWordC, 1, 1, 0x0100);
  EXPECT_EQ(ReadU32(kSaved), 0x11111111u);
  EXPECT_EQ(ReadU16(kWordC), 0x0101);
  PlantU32(kCurrent, 0x22222222);
  tv::kUpdateFlagWords(kRecord, kWordA, kWordB, kWordC, 1, 1, 0x0200);
  EXPECT_EQ(ReadU32(kSaved), 0x11111111u);
  EXPECT_EQ(ReadU16(kWordC), 0x0301);
}

TEST_F(FlagWordsTest, CopyBytesCopiesWordsThenTheRest) {
  struct Case {
    int32_t count;
    size_t copied;
  };
  const std::vector<Case> cases = {{7, 7}, {8, 8}, {3, 3}, {1, 1}, {0, 0}, {-1, 0}, {-9, 0}};
  std::vector<uint8_t> source(12);
  for (size_t i = 0; i < source.size(); ++i)
    source[i] = static_cast<uint8_t>(0x10 + i);
  PlantBytes(kSource, source);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    PlantBytes(kDestination, std::vector<uint8_t>(12, 0xEE));
    tv::kCopyBytes(kDestination, kSource, c.count);
    std::vector<uint8_t> expected(12, 0xEE);
    for (size_t i = 0; i < c.copied; ++i)
      expected[i] = source[i];
    EXPECT_EQ(ReadBytes(kDestination, 12), expected);
  }
}

TEST_F(FlagWordsTest, WrapAngleUnsignedAddsOrTakesOnePeriod) {
  PlantFloat(0x8200938C, 360.0f);
  struct Case {
    float in, out;
  };
  const std::vector<Case> cases = {{360.0f, 0.0f}, {-0.5f, 359.5f},  {10.0f, 10.0f},
                                   {0.0f, 0.0f},   {800.0f, 440.0f}, {-400.0f, -40.0f}};
  for (const Case& c : cases)
    EXPECT_EQ(tv::kWrapAngleUnsigned(c.in), c.out) << c.in;
}

TEST_F(FlagWordsTest, WordReaders) {
  for (uint32_t i = 0; i < 12; ++i)
    PlantU32(kSource + 4 * i, 0x1000 + i);
  EXPECT_EQ(tv::kReadWordAt4(kSource), 0x1001u);
  EXPECT_EQ(tv::kReadWordAt32(kSource), 0x1008u);
  EXPECT_EQ(tv::kReadWordAt36(kSource), 0x1009u);
}

}  // namespace
}  // namespace tavo::test::script
