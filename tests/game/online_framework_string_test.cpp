// Framework strings and counted blocks: the block shape (count word, payload),
// constructors, copies, assignment, ordering, conversions and the other counted
// blocks.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/text/c_string.h"
#include "online/foundation/text/encoding.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace fnd = tavo::online::foundation;
namespace str = tavo::online::strings;

// A string object is one word holding the address of its characters, 0 for a null string. The
// block with the count and the text is allocated elsewhere.
constexpr uint32_t kString =
    0x82600000; // FrameworkString / FrameworkWideString words
constexpr uint32_t kOther = 0x82600010;
constexpr uint32_t kBuffer = 0x82600020;  // a ConversionBuffer
constexpr uint32_t kVariant = 0x82600040; // a Variant (16 bytes)
constexpr uint32_t kValue =
    0x82600060; // an optional 16-byte value and its presence byte
constexpr uint32_t kText = 0x82600100;
constexpr uint32_t kText2 = 0x82600200;

using Bytes = std::vector<uint8_t>;

class FrameworkStringTest : public OnlineTest {
protected:
  uint32_t Chars(uint32_t string) { return ReadU32(string); }
  // The count sits in the 4 bytes before the characters and includes the terminator: "abc" gives
  // 4. For wide strings it counts units, not bytes. Not for a null string, where the read would
  // land just below address 0.
  uint32_t Count(uint32_t string) { return ReadU32(Chars(string) - 4); }
  void PlantUnits(uint32_t address, const std::u16string &units) {
    // The loop runs one step past the text, and that last step writes the zero terminator: three
    // units take four writes, 8 bytes.
    for (size_t i = 0; i <= units.size(); ++i)
      PlantU16(address + 2 * static_cast<uint32_t>(i),
               i < units.size() ? units[i] : 0);
  }
};

TEST_F(FrameworkStringTest, CopiesAreExactlySizedBlocksOfTheirOwn) {
  PlantString(kText, "abc");
  str::DuplicateString(kString, kText);
  ASSERT_NE(Chars(kString), 0u);
  EXPECT_NE(Chars(kString), kText);
  EXPECT_EQ(Count(kString), 4u);
  EXPECT_EQ(ReadBytes(Chars(kString), 4), (Bytes{'a', 'b', 'c', 0}));

  EXPECT_EQ(str::StringCopy(kOther, kString), kOther);
  EXPECT_NE(Chars(kOther), Chars(kString));
  EXPECT_EQ(ReadString(Chars(kOther)), "abc");
  // Destroying the copy must leave the source alone; the next copy is made from kString and would
  // show damage.
  str::StringDestroy(kOther);
  str::CopyStringInto(kString, kOther); // source first
  EXPECT_EQ(ReadString(Chars(kOther)), "abc");
  str::StringDestroy(kOther);
  str::StringDestroy(kString);

  PlantString(kText, "");
  // An empty text still gets a block, with count 1 for the terminator, while a null source gives a
  // null word. The two states stay distinct, also when copied.
  EXPECT_EQ(str::StringFromCString(kString, kText), kString);
  EXPECT_EQ(Count(kString), 1u);
  EXPECT_EQ(ReadU8(Chars(kString)), 0u);
  str::StringDestroy(kString);
  str::StringFromCString(kString, 0);
  EXPECT_EQ(Chars(kString), 0u);
  str::StringDestroy(kString); // a null string: nothing
  PlantU32(kOther, 0);
  str::StringCopy(kString, kOther);
  EXPECT_EQ(Chars(kString), 0u);
  // Differs from StringFromCString, which turns the same null source into a null word: here the
  // result is a block holding only the terminator.
  str::DuplicateStringUnchecked(
      kString, 0); // never passed null by callers: the empty text
  EXPECT_EQ(Count(kString), 1u);
  // Takes the address of the characters, not of the string word or the count word, and accepts 0.
  str::FreeStringBuffer(Chars(kString));
  str::FreeStringBuffer(0);
}

TEST_F(FrameworkStringTest,
       TheDefaultStringOwnsABlockAndIsNeverTheEmptyLiteral) {
  EXPECT_EQ(str::StringInitEmpty(kString), kString);
  ASSERT_NE(Chars(kString), 0u);
  // The string must own its block, because destroying it gives the block back, and the shared
  // literal belongs to the foundation.
  EXPECT_NE(Chars(kString), fnd::EmptyStringLiteral());
  EXPECT_EQ(Count(kString), 1u);
  EXPECT_EQ(ReadU8(Chars(kString)), 0u);
  EXPECT_EQ(ReadU8(fnd::EmptyStringLiteral()), 0u);
  str::StringDestroy(kString);
}

TEST_F(FrameworkStringTest,
       AssignmentComparesReferencesAndKeepsTheOldTextWhenTheSourceIsItsOwn) {
  PlantString(kText, "one");
  str::StringFromCString(kString, kText);
  const uint32_t first = Chars(kString);
  // Source and target share one address. Releasing the old block first would destroy the text
  // about to be copied, so this case leaves the string as it is.
  EXPECT_EQ(str::StringAssignCStr(kString, first), kString);
  EXPECT_EQ(Chars(kString), first); // its own characters: nothing happens
  PlantString(kText2, "one");
  str::StringAssignCStr(kString, kText2); // equal text elsewhere: a new block
  EXPECT_NE(Chars(kString), 0u);
  EXPECT_EQ(ReadString(Chars(kString)), "one");
  // A source inside the string's own block (not at its start) is copied before
  // the release.
  str::StringAssignCStr(kString, Chars(kString) + 1);
  EXPECT_EQ(ReadString(Chars(kString)), "ne");
  // "one" from its second character is "ne", so the count is 2 + 1 = 3: the new block is sized for
  // the new text and the old 4-unit block is not reused.
  EXPECT_EQ(Count(kString), 3u);
  PlantString(kText, "other");
  str::StringFromCString(kOther, kText);
  str::StringAssign(kString, kOther);
  EXPECT_EQ(ReadString(Chars(kString)), "other");
  EXPECT_NE(Chars(kString), Chars(kOther));
  // Assigning null releases the block and leaves a null word, so kString needs no destroy at the
  // end.
  str::StringAssignCStr(kString, 0);
  EXPECT_EQ(Chars(kString), 0u);
  str::StringDestroy(kOther);
}

TEST_F(FrameworkStringTest, StringLessOrdersUnsignedBytesWithNullAsEmpty) {
  // Six string words, 4 bytes apart, since StringLess takes the addresses of string words and
  // follows them to the characters planted at kText.
  constexpr uint32_t kNull = 0x82600300, kEmpty = kNull + 4, kA = kNull + 8,
                     kB = kNull + 12, kZ = kNull + 16, kE9 = kNull + 20;
  PlantString(kText, "");
  PlantString(kText + 2, "a");
  PlantString(kText + 4, "b");
  PlantString(kText + 6, "z");
  PlantBytes(kText + 8, Bytes{0xE9, 0});
  PlantU32(kNull, 0);
  PlantU32(kEmpty, kText);
  PlantU32(kA, kText + 2);
  PlantU32(kB, kText + 4);
  PlantU32(kZ, kText + 6);
  PlantU32(kE9, kText + 8);
  EXPECT_FALSE(str::StringLess(kNull, kNull));
  // A null string compares as an empty one, so it isn't less than the empty text, but is less than
  // "a".
  EXPECT_FALSE(str::StringLess(kNull, kEmpty));
  EXPECT_TRUE(str::StringLess(kNull, kA));
  EXPECT_FALSE(str::StringLess(kA, kNull));
  EXPECT_TRUE(str::StringLess(kA, kB));
  EXPECT_FALSE(str::StringLess(kB, kA));
  // As a signed char 0xE9 would be -23 and sort before 'z' (122); as an unsigned byte it is 233
  // and sorts after it.
  EXPECT_TRUE(str::StringLess(kZ, kE9));
  // A string is not less than itself, which sorted containers require of their ordering.
  EXPECT_FALSE(str::StringLess(kA, kA));
}

TEST_F(FrameworkStringTest, Latin1ExpandsIntoABlockSizedForItsUtf8Form) {
  PlantBytes(kText, Bytes{0x41, 0xE9, 0});
  str::StringFromLatin1(kText, kString); // source first
  // 0x41 stays one byte, 0xE9 becomes the two bytes 0xC3 0xA9, and the terminator makes 4. The
  // block has to be sized from the converted length, not from the 2 source bytes.
  EXPECT_EQ(Count(kString), 4u);
  EXPECT_EQ(ReadBytes(Chars(kString), 4), (Bytes{0x41, 0xC3, 0xA9, 0x00}));
  str::StringDestroy(kString);
}

TEST_F(FrameworkStringTest,
       WideStringsReserveOneUnitPerSourceByteAndCopyWideText) {
  // Two two-byte sequences and one ASCII character: 6 units reserved, 3 and the
  // terminator used.
  PlantBytes(kText, Bytes{0xC3, 0xA9, 0xC3, 0xA8, 0x41, 0});
  str::WideStringFromCString(kString, kText);
  ASSERT_NE(Chars(kString), 0u);
  // Five source bytes and the terminator. UTF-8 never yields more units than it has bytes, so this
  // is always enough, and the count records the room, not the length of the text.
  EXPECT_EQ(Count(kString), 6u);
  EXPECT_EQ(ReadU16(Chars(kString)), 0x00E9u);
  EXPECT_EQ(ReadU16(Chars(kString) + 2), 0x00E8u);
  EXPECT_EQ(ReadU16(Chars(kString) + 4), 0x0041u);
  EXPECT_EQ(ReadU16(Chars(kString) + 6), 0u);
  str::WideStringDestroy(kString);
  // The system default code page: one unit per byte.
  fnd::SetTextEncodingSwitch(0);
  str::WideStringFromCString(kString, kText);
  EXPECT_EQ(ReadU16(Chars(kString)), 0x00C3u);
  // Now the five bytes became five units, so the terminator is at unit 5, byte offset 10, and the
  // reserved room is used up exactly.
  EXPECT_EQ(ReadU16(Chars(kString) + 10), 0u);
  str::WideStringDestroy(kString);
  fnd::SetTextEncodingSwitch(1);
  str::WideStringFromCString(kString, 0);
  EXPECT_EQ(Chars(kString), 0u);

  PlantUnits(kText2, u"h\u00E9!");
  str::WideStringFromWideChars(kString, kText2);
  // Wide text needs no conversion, so the block fits exactly: 3 units and the terminator.
  EXPECT_EQ(Count(kString), 4u);
  EXPECT_EQ(ReadU16(Chars(kString) + 2), 0x00E9u);
  EXPECT_EQ(ReadU16(Chars(kString) + 6), 0u);
  str::WideStringDestroy(kString);
  str::WideStringFromWideChars(kString, 0);
  EXPECT_EQ(Chars(kString), 0u);

  PlantString(kText, "ok");
  str::StringFromCString(kOther, kText);
  str::WideStringFromString(kOther, kString); // source first
  EXPECT_EQ(Count(kString), 3u);
  EXPECT_EQ(ReadU16(Chars(kString) + 2), u'k');
  str::WideStringDestroy(kString);
  str::StringDestroy(kOther);
}

TEST_F(FrameworkStringTest, WideTextConvertsBackInTheSelectedCodePage) {
  PlantUnits(kText2, u"\u00E9");
  EXPECT_EQ(str::StringFromWideChars(kString, kText2), kString);
  // One unit becomes two UTF-8 bytes, and the terminator makes 3. With the switch at 0 below, the
  // same unit becomes the single byte 0xE9 and the count is 2.
  EXPECT_EQ(Count(kString), 3u);
  EXPECT_EQ(ReadBytes(Chars(kString), 3), (Bytes{0xC3, 0xA9, 0x00}));
  str::StringDestroy(kString);
  fnd::SetTextEncodingSwitch(0);
  str::ConvertWideToString(kString, kText2);
  EXPECT_EQ(Count(kString), 2u);
  EXPECT_EQ(ReadBytes(Chars(kString), 2), (Bytes{0xE9, 0x00}));
  str::StringDestroy(kString);
  str::ConvertWideToString(kString, 0);
  EXPECT_EQ(Chars(kString), 0u);
}

TEST_F(FrameworkStringTest,
       ConversionBuffersReserveThreeBytesPerUnitOnlyForAPositiveRoom) {
  struct Case {
    int32_t units;
    int32_t capacity;
    bool block;
  };
  // A UTF-16 unit needs at most 3 bytes in UTF-8, hence 10 units give 30. A negative room keeps
  // its product, -15, in the capacity word but gets no block, so the capacity alone doesn't tell
  // whether there is one.
  const Case cases[] = {
      {0, 0, false},
      {-5, -15, false},
      {10, 30, true},
      {0x40000000, 0, false}}; // 3 x units beyond 32 bits: nothing reserved
  for (const Case &c : cases) {
    // A leftover nonzero pointer, so the cases without a block pass only if the init itself writes
    // 0.
    PlantU32(kBuffer, 0xDEADBEEF);
    str::ConversionBufferInit(kBuffer, c.units);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(kBuffer + 4)), c.capacity)
        << c.units;
    const uint32_t chars = ReadU32(kBuffer);
    EXPECT_EQ(chars != 0, c.block) << c.units;
    if (chars != 0) {
      EXPECT_EQ(ReadU32(chars - 4), static_cast<uint32_t>(c.capacity));
      str::FreeStringBuffer(chars);
    }
  }
}

TEST_F(FrameworkStringTest, CountedArraysVariantsAndTheOptionalBlock) {
  // Zero elements still give a real block with count 0, which has to be freed like the others.
  const uint32_t none = str::NewCountedArray(0, 0, 12);
  ASSERT_NE(none, 0u);
  EXPECT_EQ(str::CountedBlockCount(none), 0u);
  str::FreeStringBuffer(none);
  const uint32_t three = str::NewCountedArray(3, 0, 13);
  ASSERT_NE(three, 0u);
  EXPECT_EQ(ReadU32(three - 4), 3u);
  PlantU32(three + 8, 7); // room for element 2
  str::FreeStringBuffer(three);
  // In 32 bits, 4 x 0x40000000 + 4 would wrap to 4, a block with room for the count alone, so the
  // request is refused with 0.
  EXPECT_EQ(str::NewCountedArray(0x40000000u, 0, 14),
            0u); // 4 x count + 4 beyond 32 bits

  PlantString(kText, "name");
  EXPECT_EQ(str::VariantFromCString(kVariant, kText), kVariant);
  EXPECT_EQ(ReadU32(kVariant + 8), 4u);
  EXPECT_EQ(ReadString(ReadU32(kVariant)), "name");
  // The variant's text is a counted block like a string's, so it is freed through its characters.
  str::FreeStringBuffer(ReadU32(kVariant));
  str::VariantFromCString(kVariant, 0);
  EXPECT_EQ(ReadU32(kVariant), 0u);
  // The word at +8 is 4 for a null text too, so only the first word tells whether there is text.
  EXPECT_EQ(ReadU32(kVariant + 8), 4u);

  PlantU8(kValue + 16, 0);
  // With the presence byte at 0 the result is the shared empty literal and not a new block, so the
  // test frees only the copy made further down.
  EXPECT_EQ(str::OptionalBlock16Copy(kValue, kValue + 16),
            fnd::EmptyStringLiteral());
  Bytes value(16);
  // Sixteen different bytes, 0xA0 to 0xAF, so a shifted or shortened copy would show.
  for (size_t i = 0; i < 16; ++i)
    value[i] = static_cast<uint8_t>(0xA0 + i);
  PlantBytes(kValue, value);
  PlantU8(kValue + 16, 1);
  const uint32_t copy = str::OptionalBlock16Copy(kValue, kValue + 16);
  ASSERT_NE(copy, fnd::EmptyStringLiteral());
  // Raw bytes, so the count is exactly 16, with no terminator added.
  EXPECT_EQ(ReadU32(copy - 4), 16u);
  EXPECT_EQ(ReadBytes(copy, 16), value);
  str::FreeStringBuffer(copy);
}

} // namespace
