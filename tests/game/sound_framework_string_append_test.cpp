// Appending a text to a SoundString.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/sound_alloc_fixture.h"
#include "sound/framework/strings/sound_string_api.h"

namespace {

namespace fw = tavo::sound::framework;

// Holds the string word and the appended text in separate scratch areas 0x800 apart, so planting a
// text leaves the word under test alone.
class SoundStringAppendTest : public tavo::test::SoundAllocTest {
 protected:
  static constexpr uint32_t kString = kScratch;
  static constexpr uint32_t kText = kScratch + 0x800;
  // The string word must already hold a text, since the append reads the old one; each test sets
  // it through MakeString or by planting kEmptyBuffer.
  fw::SoundStringPtr Append(const char* text) {
    PlantString(kText, text);
    return fw::SoundStringAppend(fw::SoundStringPtr(kString), kText);
  }
};

TEST_F(SoundStringAppendTest, AppendsIntoAnExactBufferAndFreesTheOldOne) {
  MakeString(kString, "a");
  const uint32_t old = ReadU32(kString);
  ASSERT_TRUE(IsLive(old));
  EXPECT_EQ(Append("bc").address(), kString);
  EXPECT_EQ(Text(fw::SoundStringPtr(kString)), "abc");
  EXPECT_FALSE(IsLive(old));
  // One block is left because the three-byte-plus-terminator result replaced the block of "a"; the
  // test then frees it through the word.
  EXPECT_EQ(live_blocks_, 1);
  fw::kSoundFree(ReadU32(kString));
}

TEST_F(SoundStringAppendTest, AnEmptyTextChangesNothing) {
  MakeString(kString, "a");
  const uint32_t old = ReadU32(kString);
  Append("");
  EXPECT_EQ(ReadU32(kString), old);
  // Overwrites the word without releasing anything, so the block of "a" is reachable only through
  // old, which is freed at the end.
  PlantU32(kString, kEmptyBuffer);
  Append("");
  EXPECT_EQ(ReadU32(kString), kEmptyBuffer);
  fw::kSoundFree(old);
}

TEST_F(SoundStringAppendTest, AppendingToTheSharedBufferLeavesItAlone) {
  PlantU32(kString, kEmptyBuffer);
  Append("xy");
  EXPECT_EQ(Text(fw::SoundStringPtr(kString)), "xy");
  EXPECT_NE(ReadU32(kString), kEmptyBuffer);
  EXPECT_EQ(ReadU8(kEmptyBuffer), 0);
  fw::kSoundFree(ReadU32(kString));
}

// No block: the old text is let go and the string reads as empty.
TEST_F(SoundStringAppendTest, AFailedAllocationLeavesTheStringEmpty) {
  MakeString(kString, "a");
  const uint32_t old = ReadU32(kString);
  RefuseAllocationsAfter(0);
  Append("bc");
  EXPECT_EQ(ReadU32(kString), kEmptyBuffer);
  EXPECT_FALSE(IsLive(old));
  EXPECT_EQ(live_blocks_, 0);
}

}  // namespace
