// The framework's C-string operations and text conversions on guest memory: the
// worked examples of each operation, bounds of every destination, and the cases
// a decoder must refuse.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/text/c_string.h"
#include "online/foundation/text/encoding.h"
#include "online/foundation/text/text_records.h"

namespace {

namespace fnd = tavo::online::foundation;

constexpr uint32_t kText = 0x82600000;   // a source text
constexpr uint32_t kOther = 0x82600100;  // a second text
constexpr uint32_t kOut = 0x82600200;    // a destination
constexpr uint32_t kString = 0x82600400; // a FrameworkString word
constexpr uint32_t kBuffer = 0x82600410; // a Utf8Buffer record

using Bytes = std::vector<uint8_t>;

class TextConversionTest : public OnlineTest {
protected:
  // The bytes and a terminating zero.
  void PlantText(uint32_t address, const Bytes &bytes) {
    Bytes with_zero = bytes;
    with_zero.push_back(0);
    PlantBytes(address, with_zero);
  }
  // 16-bit units in guest order and a zero unit.
  void PlantUnits(uint32_t address, const std::vector<uint16_t> &units) {
    for (size_t i = 0; i < units.size(); ++i)
      PlantU16(address + 2 * static_cast<uint32_t>(i), units[i]);
    PlantU16(address + 2 * static_cast<uint32_t>(units.size()), 0);
  }
  void Fill(uint32_t address, size_t count, uint8_t value = 0xEE) {
    PlantBytes(address, Bytes(count, value));
  }
};

TEST_F(TextConversionTest,
       StringEqualsTreatsNullAsEmptyAndComparesCaseSensitively) {
  PlantString(kText, "");
  PlantString(kOther, "a");
  PlantString(kOther + 8, "A");
  PlantString(kOther + 16, "a");
  PlantString(kOther + 24, "ab");
  EXPECT_TRUE(fnd::StringEquals(0, kText));
  EXPECT_TRUE(fnd::StringEquals(kText, 0));
  EXPECT_TRUE(fnd::StringEquals(0, 0));
  EXPECT_FALSE(fnd::StringEquals(kOther, kOther + 8));
  EXPECT_TRUE(fnd::StringEquals(kOther, kOther + 16));
  EXPECT_FALSE(fnd::StringEquals(kOther, kOther + 24));
  EXPECT_FALSE(fnd::StringEquals(0, kOther));
}

TEST_F(TextConversionTest, LengthFindAndCaseMappingWorkOnAFrameworkString) {
  PlantText(kText, {0x68, 0x65, 0x6C, 0x6C, 0x6F});
  PlantU32(kString, kText);
  PlantText(kOther, {0x6C, 0x6F});
  PlantString(kOther + 8, "");
  PlantString(kOther + 16, "xyz");
  EXPECT_EQ(fnd::StringLength(kString), 5u);
  EXPECT_EQ(fnd::StringFind(kString, kOther), 3);
  EXPECT_EQ(fnd::StringFind(kString, kOther + 8), -1);
  EXPECT_EQ(fnd::StringFind(kString, kOther + 16), -1);
  EXPECT_EQ(fnd::StringFind(kString, 0), -1);

  PlantU32(kString + 4, 0);
  EXPECT_EQ(fnd::StringLength(kString + 4), 0u);
  EXPECT_EQ(fnd::StringFind(kString + 4, kOther), -1);
  fnd::StringToUpper(kString + 4); // a null string: nothing
  PlantU32(kString + 8, kOther + 8);
  EXPECT_EQ(fnd::StringFind(kString + 8, kOther), -1); // an empty string

  PlantText(kText, {0x61, 0x62, 0x7A, 0x7B, 0xE9});
  fnd::StringToUpper(kString);
  EXPECT_EQ(ReadBytes(kText, 6), (Bytes{0x41, 0x42, 0x5A, 0x7B, 0xE9, 0}));
  fnd::StringToLower(kString);
  EXPECT_EQ(ReadBytes(kText, 6), (Bytes{0x61, 0x62, 0x7A, 0x7B, 0xE9, 0}));
  PlantString(kText, "a1b-z");
  EXPECT_EQ(fnd::AsciiUpperInPlace(kText), kText);
  EXPECT_EQ(ReadString(kText), "A1B-Z");
  EXPECT_EQ(fnd::AsciiUpperInPlace(0), 0u);
}

TEST_F(TextConversionTest,
       Latin1ToUtf8ExpandsHighBytesAndStopsBeforeACharacterThatNoLongerFits) {
  PlantText(kText, {0x41, 0xE9});
  EXPECT_EQ(fnd::Utf8LengthOfLatin1(kText), 4u);
  struct Case {
    uint32_t capacity;
    Bytes expected; // then the untouched fill
  };
  const Case cases[] = {
      {4, {0x41, 0xC3, 0xA9, 0x00}},
      {3, {0x41, 0x00, 0xEE}}, // 0xE9 needs two bytes: only one is left
      {2, {0x41, 0x00, 0xEE}},
      {1, {0x00, 0xEE}},
      {0, {0xEE}}, // nothing at all
  };
  for (const Case &c : cases) {
    Fill(kOut, 8);
    fnd::Latin1ToUtf8(kText, kOut, c.capacity);
    EXPECT_EQ(ReadBytes(kOut, c.expected.size()), c.expected)
        << "capacity " << c.capacity;
  }
  PlantString(kText, "");
  fnd::Latin1ToUtf8(kText, kOut, 8);
  EXPECT_EQ(ReadU8(kOut), 0u);
}

TEST_F(TextConversionTest,
       Utf8ToLatin1KeepsTwoByteSequencesAndEmptiesARejectedText) {
  struct Case {
    Bytes source;
    Bytes expected;
  };
  const Case cases[] = {
      {{0xC3, 0xA9}, {0xE9, 0x00}},
      {{0x41, 0xC3, 0xA9, 0x42}, {0x41, 0xE9, 0x42, 0x00}},
      {{0xE2, 0x82, 0xAC}, {0x00}}, // three bytes: rejected
      {{0x41, 0x80, 0x42}, {0x00}}, // a continuation byte without a lead
      {{0x41, 0xC3}, {0x00}},       // a lead byte cut short by the terminator
      {{0xC3, 0x29}, {0xE9, 0x00}}, // the continuation's top bits are ignored
  };
  for (const Case &c : cases) {
    PlantText(kText, c.source);
    Fill(kOut, 8);
    fnd::Utf8ToLatin1(kText, kOut, 8);
    EXPECT_EQ(ReadBytes(kOut, c.expected.size()), c.expected);
  }
  PlantText(kText, {0x41, 0x42, 0x43});
  Fill(kOut, 8);
  fnd::Utf8ToLatin1(kText, kOut, 3);
  EXPECT_EQ(ReadBytes(kOut, 4), (Bytes{0x41, 0x42, 0x00, 0xEE}));
}

TEST_F(TextConversionTest, Utf16ToUtf8EncodesEachUnitAndCountsTheTerminator) {
  PlantUnits(kText, {0x0041, 0x00E9, 0x20AC});
  EXPECT_EQ(fnd::Utf8LengthOfUtf16(kText), 7u);
  Fill(kOut, 10);
  EXPECT_EQ(fnd::Utf16ToUtf8(kText, kOut, 10), 7);
  EXPECT_EQ(ReadBytes(kOut, 8),
            (Bytes{0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0x00, 0xEE}));
  // The euro sign needs three bytes, only two are left: it is not started.
  Fill(kOut, 10);
  EXPECT_EQ(fnd::Utf16ToUtf8(kText, kOut, 6), 4);
  EXPECT_EQ(ReadBytes(kOut, 6), (Bytes{0x41, 0xC3, 0xA9, 0x00, 0xEE, 0xEE}));
  Fill(kOut, 2);
  EXPECT_EQ(fnd::Utf16ToUtf8(kText, kOut, 0), 0);
  EXPECT_EQ(ReadU8(kOut), 0xEEu);
  // A surrogate pair is two units of three bytes each.
  PlantUnits(kText, {0xD83D, 0xDE00});
  EXPECT_EQ(fnd::Utf8LengthOfUtf16(kText), 7u);
  EXPECT_EQ(fnd::Utf16ToUtf8(kText, kOut, 10), 7);
  EXPECT_EQ(ReadBytes(kOut, 7),
            (Bytes{0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80, 0x00}));
}

TEST_F(TextConversionTest,
       Utf8ToUtf16DecodesUpToThreeBytesAndCutsSilentlyAtTheRoom) {
  PlantText(kText, {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC});
  EXPECT_EQ(fnd::Utf8Utf16Length(kText), 4u);
  Fill(kOut, 10);
  EXPECT_EQ(fnd::Utf8ToUtf16(kText, kOut, 4), 4);
  EXPECT_EQ(ReadU16(kOut), 0x0041u);
  EXPECT_EQ(ReadU16(kOut + 2), 0x00E9u);
  EXPECT_EQ(ReadU16(kOut + 4), 0x20ACu);
  EXPECT_EQ(ReadU16(kOut + 6), 0x0000u);
  Fill(kOut, 10);
  EXPECT_EQ(fnd::Utf8ToUtf16(kText, kOut, 2), 2);
  EXPECT_EQ(ReadU16(kOut), 0x0041u);
  EXPECT_EQ(ReadU16(kOut + 2), 0x0000u);
  EXPECT_EQ(ReadU16(kOut + 4), 0xEEEEu);
  Fill(kOut, 4);
  EXPECT_EQ(fnd::Utf8ToUtf16(kText, kOut, 0), -1);
  EXPECT_EQ(ReadU16(kOut), 0xEEEEu);

  PlantString(kText, "");
  EXPECT_EQ(fnd::Utf8Utf16Length(kText), 1u);
  EXPECT_EQ(fnd::Utf8ToUtf16(kText, kOut, 4), 1);
  EXPECT_EQ(ReadU16(kOut), 0u);
}

TEST_F(TextConversionTest,
       Utf8DecodingRefusesBadLeadBytesAndSequencesCutByTheTerminator) {
  const Bytes rejected[] = {
      {0x80},       {0xC1, 0x81}, {0xF0, 0x9F, 0x98, 0x80}, {0x41, 0x42, 0xF0},
      {0xC3},       // cut short
      {0xE2, 0x82}, // cut short
  };
  for (const Bytes &text : rejected) {
    PlantText(kText, text);
    EXPECT_EQ(fnd::Utf8Utf16Length(kText), 0u);
    Fill(kOut, 8);
    EXPECT_EQ(fnd::Utf8ToUtf16(kText, kOut, 8), -1);
    EXPECT_EQ(ReadU16(kOut), 0u); // the units before the bad byte are given up
  }
  // Continuation bytes are taken as they are, overlong three-byte forms are
  // accepted.
  PlantText(kText, {0xE0, 0x81, 0x81});
  EXPECT_EQ(fnd::Utf8ToUtf16(kText, kOut, 4), 2);
  EXPECT_EQ(ReadU16(kOut), 0x0041u);
}

TEST_F(TextConversionTest, TheTextEncodingSwitchSelectsTheCodePage) {
  EXPECT_EQ(fnd::GetTextEncodingSwitch(), 1u); // the program's setting: UTF-8
  EXPECT_EQ(fnd::TextCodePage(), 65001u);
  fnd::SetTextEncodingSwitch(0);
  EXPECT_EQ(fnd::TextCodePage(), 0u);
  EXPECT_EQ(fnd::CodePageOfSelector(1), 0u);
  fnd::SetTextEncodingSwitch(7);
  EXPECT_EQ(fnd::TextCodePage(), 65001u);
  EXPECT_EQ(fnd::CodePageOfSelector(0), 0u);
  EXPECT_EQ(fnd::CodePageOfSelector(1), 65001u);
  EXPECT_EQ(fnd::CodePageOfSelector(9), 0u);
  tavo::online::foundation::ResetFrameworkState();
  EXPECT_EQ(fnd::GetTextEncodingSwitch(), 1u);
}

TEST_F(TextConversionTest,
       CodePageConversionsMeasureAndConvertThroughThePlatform) {
  PlantText(kText, {0x41, 0xC3, 0xA9});
  EXPECT_EQ(fnd::WideLengthOfMultiByte(1, kText),
            3u); // UTF-8: A, e acute, terminator
  EXPECT_EQ(fnd::WideLengthOfMultiByte(0, kText),
            4u); // the default page: one unit per byte
  PlantUnits(kOther, {0x0041, 0x00E9, 0x20AC});
  EXPECT_EQ(fnd::MultiByteLengthOfWide(1, kOther), 7u);
  EXPECT_EQ(fnd::MultiByteLengthOfWide(0, kOther), 4u);
  Fill(kOut, 8);
  EXPECT_EQ(fnd::MultiByteFromWide(1, kOther, kOut, 8), 7);
  EXPECT_EQ(ReadBytes(kOut, 7),
            (Bytes{0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0x00}));
  Fill(kOut, 8);
  EXPECT_EQ(fnd::MultiByteFromWideDefault(kOther, kOut, 8), 4);
  EXPECT_EQ(ReadBytes(kOut, 4),
            (Bytes{0x41, 0xE9, 0x3F, 0x00})); // the euro is not in the page
  Fill(kOut, 8);
  EXPECT_EQ(fnd::MultiByteFromWide(1, kOther, kOut, 6),
            0); // too small: nothing written
  EXPECT_EQ(ReadU8(kOut), 0xEEu);
}

TEST_F(TextConversionTest, AppendsFormatAtTheTextsEndAndNeverPastTheCapacity) {
  PlantString(kOut, "abc");
  PlantString(kText, "defghijklmnopqrstuvw"); // 20 characters
  Fill(kOut + 4, 16);
  // A va_list of one slot: the string's address.
  constexpr uint32_t kList = 0x82600300;
  PlantU64(kList, kText);
  PlantString(kOther, "%s");
  EXPECT_EQ(fnd::AppendFormatted(kOut, 16, kOther, kList), -1);
  EXPECT_EQ(ReadString(kOut),
            "abcdefghijklmno"); // cut at the capacity, terminated
  EXPECT_EQ(ReadU8(kOut + 16), 0xEEu);

  PlantString(kOut, "ab");
  PlantString(kText, "xy");
  EXPECT_EQ(fnd::AppendFormatted(kOut, 16, kOther, kList), 2);
  EXPECT_EQ(ReadString(kOut), "abxy");
  // Room for the characters but not their terminator counts as not fitting.
  PlantString(kOut, "ab");
  Fill(kOut + 3, 4);
  EXPECT_EQ(fnd::AppendFormatted(kOut, 4, kOther, kList), -1);
  EXPECT_EQ(ReadBytes(kOut, 5), (Bytes{'a', 'b', 'x', 0, 0xEE}));

  PlantString(kOut, "abc");
  PlantString(kText, "de");
  fnd::AppendText(kOut, kText, 16);
  EXPECT_EQ(ReadString(kOut), "abcde");
  // A full buffer (no terminator within its capacity) takes nothing.
  PlantBytes(kOut, Bytes{'a', 'b', 'c', 'd'});
  PlantU8(kOut + 4, 0xEE);
  fnd::AppendText(kOut, kText, 4);
  EXPECT_EQ(ReadBytes(kOut, 5), (Bytes{'a', 'b', 'c', 'd', 0xEE}));
}

TEST_F(TextConversionTest, CopiesAndScans) {
  PlantString(kText, "abc");
  EXPECT_EQ(fnd::CopyStringTo(kText, kOut), kText + 4);
  EXPECT_EQ(ReadString(kOut), "abc");
  PlantString(kText, " \tab");
  PlantString(kOther, " \t");
  EXPECT_EQ(fnd::SkipCharsInSet(kText, kOther, 2), kText + 2);
  EXPECT_EQ(fnd::SkipCharsInSet(kText, kOther, 0), kText);
  // A set holding the zero byte never takes the scan past the terminator.
  PlantBytes(kOther, Bytes{' ', 0, 'a', 'b', '\t'});
  EXPECT_EQ(fnd::SkipCharsInSet(kText, kOther, 5), kText + 4);
  PlantString(kText, "ab,c");
  PlantString(kOther, ",");
  EXPECT_EQ(fnd::FindFirstOfSet(kText, kOther), kText + 2);
  PlantString(kOther, ";");
  EXPECT_EQ(fnd::FindFirstOfSet(kText, kOther), kText + 4);
}

TEST_F(TextConversionTest,
       TheUtf8BufferHoldsTheExpandedTextAndCutsOnlyInsideItself) {
  PlantString(kText, "abc");
  EXPECT_EQ(fnd::Utf8CapacityForLatin1(kText), 7u);
  PlantText(kText, {0x41, 0xE9});
  PlantU32(kString, kText);
  fnd::Utf8BufferFromString(kBuffer, kString);
  const uint32_t data = fnd::Utf8BufferData(kBuffer);
  ASSERT_NE(data, 0u);
  EXPECT_EQ(fnd::Utf8BufferSize(kBuffer), 5u);
  EXPECT_EQ(ReadU32(data - 4), 5u);
  EXPECT_EQ(ReadBytes(data, 4), (Bytes{0x41, 0xC3, 0xA9, 0x00}));

  Fill(kOut, 8);
  fnd::Utf8BufferToLatin1(kBuffer, kOut, 8, 1);
  EXPECT_EQ(ReadBytes(kOut, 3), (Bytes{0x41, 0xE9, 0x00}));
  EXPECT_EQ(ReadU8(kOut + 7), 0u); // the terminate flag
  Fill(kOut, 8);
  fnd::Utf8BufferToLatin1(kBuffer, kOut, 2, 0);
  EXPECT_EQ(ReadBytes(kOut, 3), (Bytes{0x41, 0x00, 0xEE}));

  PlantU8(data + 4, 0x5A); // the last byte a cut at the size would reach
  fnd::Utf8BufferCut(kBuffer, 5); // at the size: nothing
  fnd::Utf8BufferCut(kBuffer, 9);
  fnd::Utf8BufferCut(kBuffer, 0); // would write in front of the data: nothing
  EXPECT_EQ(ReadBytes(data, 5), (Bytes{0x41, 0xC3, 0xA9, 0x00, 0x5A}));
  PlantU8(data + 4, 0x00);
  fnd::Utf8BufferCut(kBuffer, 2);
  EXPECT_EQ(ReadBytes(data, 2), (Bytes{0x41, 0x00}));
  fnd::Utf8BufferDestroy(kBuffer);

  fnd::Utf8BufferFromCString(kBuffer,
                             0); // a null text: the block of an empty text
  EXPECT_EQ(fnd::Utf8BufferSize(kBuffer), 1u);
  EXPECT_EQ(ReadU8(fnd::Utf8BufferData(kBuffer)), 0u);
  fnd::Utf8BufferDestroy(kBuffer);
}

} // namespace
