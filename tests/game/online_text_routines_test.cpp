// The text builder, the word scanners and the small character and number
// routines.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/text/builder.h"
#include "online/foundation/text/char_number.h"
#include "online/foundation/text/text_records.h"
#include "online/foundation/text/word_split.h"
#include "online/online_methods.h"

namespace {

namespace fnd = tavo::online::foundation;

// Drives the text routines on records planted at fixed addresses and reads the raw words back, so
// field offsets are pinned along with results. The tests share these addresses, and a test plants
// its own input before the call that reads it. A builder starts in its inline buffer at offset 12
// and can move to an allocated block; once it may have grown, its text has to be found through the
// begin word at offset 0, and TextBuilderDestroy ends its use.
constexpr uint32_t kBuilder = 0x82600000;  // a TextBuilder (271 bytes)
constexpr uint32_t kText = 0x82600200;
constexpr uint32_t kOut = 0x82600400;
constexpr uint32_t kPosition = 0x82600500;
constexpr uint32_t kRecord = 0x82600510;
constexpr uint32_t kObject = 0x82600520;
constexpr uint32_t kTable = 0x82600540;
// Entries 760 to 767 of the foundation's block belong to no group: free for
// test doubles.
constexpr uint32_t kStatusMethod = tavo::online::MethodBlockOf(42).Address(761);

using Bytes = std::vector<uint8_t>;

class TextRoutinesTest : public OnlineTest {};

// The record is three words (begin, capacity, cursor), 256 inline bytes at offsets 12 to 267 and
// three option bytes at 268 to 270, which makes the 271 bytes.
TEST_F(TextRoutinesTest, ANewBuilderIsEmptyInItsInlineBufferWithItsDefaultOptions) {
  EXPECT_EQ(fnd::TextBuilderInit(kBuilder), kBuilder);
  EXPECT_EQ(ReadU32(kBuilder), kBuilder + 12);      // begin
  EXPECT_EQ(ReadU32(kBuilder + 4), 256u);           // capacity
  EXPECT_EQ(ReadU32(kBuilder + 8), kBuilder + 12);  // cursor
  EXPECT_EQ(ReadU8(kBuilder + 12), 0u);
  EXPECT_EQ(ReadU8(kBuilder + 268), 0u);  // alternate format
  EXPECT_EQ(ReadU8(kBuilder + 269), 1u);  // prefix
  EXPECT_EQ(ReadU8(kBuilder + 270), 1u);  // third option
  EXPECT_EQ(fnd::TextBuilderLength(kBuilder), 0u);
  fnd::TextBuilderAppendPrefix(kBuilder);
  EXPECT_EQ(fnd::TextBuilderLength(kBuilder), 2u);
  EXPECT_EQ(ReadString(kBuilder + 12), "0x");
  // With the prefix option off the append adds nothing, so the length stays at the 2 characters of
  // the first "0x".
  fnd::TextBuilderClearPrefix(kBuilder);
  fnd::TextBuilderAppendPrefix(kBuilder);
  EXPECT_EQ(fnd::TextBuilderLength(kBuilder), 2u);
  fnd::TextBuilderSetAlternateFormat(kBuilder);
  fnd::TextBuilderClearThirdOption(kBuilder);
  EXPECT_EQ(ReadU8(kBuilder + 268), 1u);
  EXPECT_EQ(ReadU8(kBuilder + 269), 0u);
  EXPECT_EQ(ReadU8(kBuilder + 270), 0u);
  // Each option now goes back to its default, so both directions of each switch are seen and a
  // write to a neighbouring option byte would show.
  fnd::TextBuilderSetPrefix(kBuilder);
  fnd::TextBuilderClearAlternateFormat(kBuilder);
  fnd::TextBuilderSetThirdOption(kBuilder);
  EXPECT_EQ(ReadU8(kBuilder + 268), 0u);
  EXPECT_EQ(ReadU8(kBuilder + 269), 1u);
  EXPECT_EQ(ReadU8(kBuilder + 270), 1u);
}

// The prefix needs 254 + 2 characters and a terminator, 257 bytes against a capacity of 256. It is
// dropped whole: the length stays 254, with no lone "0" in the last free byte.
TEST_F(TextRoutinesTest, ThePrefixIsNotWrittenPastTheCapacity) {
  fnd::TextBuilderInit(kBuilder);
  const std::string text(254, 'a');  // 254 characters: the NUL at 254, room for one more byte
  PlantString(kText, text);
  ASSERT_TRUE(fnd::TextBuilderAppendString(kBuilder, kText));
  EXPECT_EQ(ReadU32(kBuilder), kBuilder + 12);  // still inline
  // This byte, at offset 268, is also the alternate format option, so a terminator written one
  // place too far would silently change how later numbers are formatted.
  PlantU8(kBuilder + 12 + 256, 0xEE);           // the byte after the inline buffer
  fnd::TextBuilderAppendPrefix(kBuilder);
  EXPECT_EQ(fnd::TextBuilderLength(kBuilder), 254u);
  EXPECT_EQ(ReadU8(kBuilder + 12 + 256), 0xEEu);
}

TEST_F(TextRoutinesTest, AppendsGrowByHalfStepsIntoCountedBlocks) {
  fnd::TextBuilderInit(kBuilder);
  const std::string text(300, 'b');
  PlantString(kText, text);
  ASSERT_TRUE(fnd::TextBuilderAppendString(kBuilder, kText));
  // 256 -> 384 (1.5 x), which holds the 300 characters and the NUL.
  EXPECT_EQ(ReadU32(kBuilder + 4), 384u);
  // The text now lies in a block of its own, with the capacity repeated in the word just before
  // the first character.
  const uint32_t begin = ReadU32(kBuilder);
  EXPECT_NE(begin, kBuilder + 12);
  EXPECT_EQ(ReadU32(begin - 4), 384u);  // the block's size word
  EXPECT_EQ(ReadString(begin), text);
  EXPECT_EQ(fnd::TextBuilderLength(kBuilder), 300u);

  // Reusing kText is fine because the builder holds its own copy of the 300 characters.
  PlantString(kText, "-");
  fnd::TextBuilderAppendString(kBuilder, kText);
  fnd::TextBuilderAppendUnsigned(kBuilder, 4096);
  fnd::TextBuilderAppendSigned(kBuilder, -17);
  fnd::TextBuilderSetAlternateFormat(kBuilder);
  fnd::TextBuilderAppendUnsigned(kBuilder, 0xBEEF);
  // The alternate format stays on, so -1 is written as its 32-bit pattern FFFFFFFF, now without
  // "0x". The pieces "-", "4096", "-17", "0xBEEF" and "FFFFFFFF" add 22 characters: 322 and a
  // terminator still fit in 384.
  fnd::TextBuilderClearPrefix(kBuilder);
  fnd::TextBuilderAppendSigned(kBuilder, -1);
  EXPECT_EQ(ReadString(ReadU32(kBuilder)).substr(300), "-4096-170xBEEFFFFFFFFF");
  EXPECT_FALSE(fnd::TextBuilderGrow(kBuilder, 10));  // smaller than the text: refused
  fnd::TextBuilderDestroy(kBuilder);
}

// The source pointer is taken before the growth and names the old storage, so the characters must
// survive the move. The result needs 200 + 200 + 1 = 401 bytes, more than the 384 that a single
// half step gives.
TEST_F(TextRoutinesTest, TheBuildersOwnTextAppendsToItselfAcrossGrowth) {
  fnd::TextBuilderInit(kBuilder);
  const std::string text(200, 'c');
  PlantString(kText, text);
  ASSERT_TRUE(fnd::TextBuilderAppendString(kBuilder, kText));
  // 400 characters do not fit the inline buffer: the appended text is the one being moved.
  ASSERT_TRUE(fnd::TextBuilderAppendString(kBuilder, fnd::TextBuilderText(kBuilder)));
  EXPECT_EQ(fnd::TextBuilderLength(kBuilder), 400u);
  EXPECT_EQ(ReadString(fnd::TextBuilderText(kBuilder)), text + text);
  fnd::TextBuilderDestroy(kBuilder);
}

TEST_F(TextRoutinesTest, CountWordsSplitsAtSpaceRunsOutsideQuotes) {
  struct Case {
    std::string text;
    uint32_t words;
  };
  // Only spaces outside quotes separate words: x, "a b" and y make 3. An unclosed quote holds the
  // rest together, so a and "b c make 2, and a tab stays inside its word.
  const Case cases[] = {
      {"", 0},        {"   ", 0},  {"a", 1},       {"  a  b  ", 2}, {"x \"a b\" y", 3},
      {"a \"b c", 2}, {"a\tb", 1}, {"\"a b\"", 1}, {"a  ", 1},
  };
  for (const Case& c : cases) {
    PlantString(kText,
                c.text + "   z");  // bytes past the length are never read as words
    // The length leaves out the planted tail. An overrun would turn the empty text's 0 into 1,
    // though the unclosed quote would swallow the z and hide it.
    EXPECT_EQ(fnd::CountWords(kText, static_cast<uint32_t>(c.text.size())), c.words) << c.text;
  }
}

TEST_F(TextRoutinesTest, SkipBlanksAndReadQuotedMoveThePositionWithinTheLength) {
  PlantString(kText, "   ab");
  PlantU32(kPosition, 0);
  fnd::SkipBlanks(kText, 5, kPosition);
  EXPECT_EQ(ReadU32(kPosition), 3u);
  // Only two of the three blanks lie within this length, so the scan stops at 2 and not at the
  // first letter.
  PlantU32(kPosition, 0);
  fnd::SkipBlanks(kText, 2, kPosition);
  EXPECT_EQ(ReadU32(kPosition), 2u);

  PlantString(kText, "\"ab\"");
  PlantU32(kPosition, 0);
  // The filler shows that no terminator is written: the third byte stays 0xEE. A caller has to
  // work out the count from the positions, here 3 - 0 - 1 = 2 characters.
  PlantBytes(kOut, Bytes(4, 0xEE));
  fnd::ReadQuoted(kText, 4, kPosition, kOut);
  EXPECT_EQ(ReadU32(kPosition), 3u);  // on the closing quote
  EXPECT_EQ(ReadBytes(kOut, 3), (Bytes{'a', 'b', 0xEE}));
  // A zero output address skips the copy but still moves the position, so a text can be measured
  // before it is stored.
  PlantU32(kPosition, 0);
  fnd::ReadQuoted(kText, 4, kPosition, 0);
  EXPECT_EQ(ReadU32(kPosition), 3u);
  PlantU32(kPosition, 1);  // not on a quote
  fnd::ReadQuoted(kText, 4, kPosition, kOut);
  EXPECT_EQ(ReadU32(kPosition), 1u);
  PlantU32(kPosition, 7);  // past the length: nothing is read
  fnd::ReadQuoted(kText, 4, kPosition, kOut);
  EXPECT_EQ(ReadU32(kPosition), 7u);
  PlantString(kText, "\"abc");  // unterminated: runs to the length
  PlantU32(kPosition, 0);
  fnd::ReadQuoted(kText, 3, kPosition, kOut);
  EXPECT_EQ(ReadU32(kPosition), 3u);
  EXPECT_EQ(ReadBytes(kOut, 2), (Bytes{'a', 'b'}));
}

TEST_F(TextRoutinesTest, CharacterClassesDigitValuesAndTheAverage) {
  EXPECT_TRUE(fnd::IsAsciiAlnum('a'));
  EXPECT_TRUE(fnd::IsAsciiAlnum('Z'));
  EXPECT_TRUE(fnd::IsAsciiAlnum('5'));
  EXPECT_FALSE(fnd::IsAsciiAlnum('-'));
  EXPECT_FALSE(fnd::IsAsciiAlnum(0xE9));
  // An invalid digit gives the same 0 as the digit '0', so the result alone cannot tell them
  // apart.
  EXPECT_EQ(fnd::HexDigitValueOrZero('g'), 0u);
  EXPECT_EQ(fnd::HexDigitValueOrZero('0'), 0u);
  EXPECT_EQ(fnd::HexDigitValueOrZero('9'), 9u);
  EXPECT_EQ(fnd::HexDigitValueOrZero('b'), 11u);
  EXPECT_EQ(fnd::HexDigitValueOrZero('F'), 15u);
  PlantU32(kRecord, 4);
  PlantFloat(kRecord + 4, 10.0f);
  EXPECT_EQ(fnd::AverageOfCountAndSum(kRecord), 2.5f);
  // The sum is still 10 here; a zero count gives 0 instead of a division by zero.
  PlantU32(kRecord, 0);
  EXPECT_EQ(fnd::AverageOfCountAndSum(kRecord), 0.0f);
  // The count is converted to single precision first: 2^24 + 1 becomes 2^24.
  PlantU32(kRecord, 16777217);
  PlantFloat(kRecord + 4, 16777216.0f);
  // Dividing by the exact count would give a value just below 1, which single precision can tell
  // from 1.
  EXPECT_EQ(fnd::AverageOfCountAndSum(kRecord), 1.0f);
  // A signed comparison would reverse both answers: 0x80000000 would be negative and 0xFFFFFFFF
  // would be -1.
  EXPECT_TRUE(fnd::UnsignedLess(1, 0x80000000u));
  EXPECT_FALSE(fnd::UnsignedLess(0xFFFFFFFFu, 2));
}

TEST_F(TextRoutinesTest, VersionIdentityAndStatusTexts) {
  EXPECT_EQ(fnd::GetVersionMajor(), 1u);
  EXPECT_EQ(fnd::GetVersionMinor(), 3u);
  EXPECT_EQ(fnd::GetVersionBuild(), 10u);
  EXPECT_EQ(fnd::GetVersionRevision(), 55159u);
  // Each word packs two parts, the first in the upper half: 10 * 65536 + 55159 is 0x000AD777.
  EXPECT_EQ(fnd::GetVersionHigh(), 0x00010003u);
  EXPECT_EQ(fnd::GetVersionLow(), 0x000AD777u);
  PlantU32(kRecord, 0x000AD777u);
  EXPECT_EQ(fnd::VersionWordHigh16(kRecord), 10u);
  EXPECT_EQ(fnd::VersionWordLow16(kRecord), 55159u);
  EXPECT_FALSE(ReadString(fnd::GetFrameworkText()).empty());

  uint32_t code = 0;
  // The double captures code by reference, so the loop below changes the reported status without
  // registering it again.
  RegisterDouble<uint32_t(uint32_t)>(kStatusMethod, [&](uint32_t) { return code; });
  PlantU32(kObject, kTable);
  // The code is fetched through entry 18 of the object's table, 72 bytes in.
  PlantU32(kTable + 18 * 4, kStatusMethod);
  std::vector<uint32_t> texts;
  for (code = 0; code < 9; ++code)
    texts.push_back(fnd::StatusCodeText(kObject));
  for (size_t i = 0; i < 8; ++i) {
    for (size_t j = i + 1; j < 8; ++j)
      EXPECT_NE(texts[i], texts[j]);
  }
  EXPECT_EQ(texts[8],
            texts[7]);  // any code from 7 up: the one text of other values
  // Taken as unsigned this is the largest code and gets the shared text; as a signed -1 it would
  // fall below the first code.
  code = 0xFFFFFFFFu;
  EXPECT_EQ(fnd::StatusCodeText(kObject), texts[7]);
}

}  // namespace
