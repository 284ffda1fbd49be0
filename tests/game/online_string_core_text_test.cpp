// The framework string's assignment, formatting, default text, copies that may be null, the
// variant from a string and the conversions between 8-bit and 16-bit text, invalid and surrogate
// input included; every block is checked for its count word, its terminator and its category.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_string_core_fixture.h"
#include "online/foundation/text/encoding.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace fnd = tavo::online::foundation;
namespace str = tavo::online::strings;

constexpr uint32_t kString = 0x82600000;
constexpr uint32_t kOther = 0x82600010;
constexpr uint32_t kVariant = 0x82600020;
constexpr uint32_t kText = 0x82600100;
constexpr uint32_t kLong = 0x82601000;  // up to 8 KB of text
constexpr uint32_t kCategoryText = 9;

using Bytes = std::vector<uint8_t>;

class OnlineStringCoreTextTest : public OnlineStringCoreTest {
 protected:
  // Writes the units two bytes apart and adds a zero unit, so the address range must have room for
  // one more unit than the list holds.
  void PlantUnits(uint32_t address, const std::vector<uint16_t>& units) {
    for (size_t i = 0; i < units.size(); ++i)
      PlantU16(address + 2 * static_cast<uint32_t>(i), units[i]);
    PlantU16(address + 2 * static_cast<uint32_t>(units.size()), 0);
  }
};

TEST_F(OnlineStringCoreTextTest, AssigningItsOwnTextNullAndEmpty) {
  PlantString(kText, "abc");
  str::DuplicateString(kString, kText);
  const uint32_t old = Chars(kString);

  // Its own characters: nothing allocated, nothing released.
  allocs_.clear();
  // Two forms of self-assignment: the same string object, and the raw pointer to its own
  // characters. Neither may release the block it is about to read.
  EXPECT_EQ(str::StringAssign(kString, kString), kString);
  EXPECT_EQ(str::StringAssignCStr(kString, old), kString);
  EXPECT_TRUE(allocs_.empty());
  EXPECT_TRUE(releases_.empty());
  EXPECT_EQ(Chars(kString), old);

  // An empty string: a block of its own holding only the terminator.
  PlantString(kText + 16, "");
  str::DuplicateString(kOther, kText + 16);
  str::StringAssign(kString, kOther);
  ASSERT_NE(Chars(kString), 0u);
  // The two strings must not share a block, since each releases its own when destroyed or
  // reassigned.
  EXPECT_NE(Chars(kString), Chars(kOther));
  EXPECT_EQ(Count(Chars(kString)), 1u);
  EXPECT_EQ(ReadU8(Chars(kString)), 0u);
  // An allocation begins at the count word, 4 bytes before the characters, so that is the address
  // a release reports.
  EXPECT_EQ(LastReleasedPointer(), old - 4);
  EXPECT_EQ(LastReleaseCategory(), kCategoryText);

  // A null string: the old block goes, the target stays null.
  const uint32_t empty = Chars(kString);
  // The word after kOther serves as a second string object that holds null.
  PlantU32(kOther + 4, 0);
  str::StringAssign(kString, kOther + 4);
  EXPECT_EQ(Chars(kString), 0u);
  EXPECT_EQ(LastReleasedPointer(), empty - 4);
  // kOther still owns its empty block, while kString is already null and has nothing to release.
  str::StringDestroy(kOther);
}

TEST_F(OnlineStringCoreTextTest, AssigningFromInsideItsOwnBlockCopiesBeforeReleasing) {
  PlantString(kText, "abcdef");
  str::DuplicateString(kString, kText);
  const uint32_t old = Chars(kString);
  uint32_t released_text_seen = 0;
  // The hook looks at the string at the moment of release. If the old block went first, the string
  // would not yet point to the new copy, and if the old block were never released the variable
  // would stay 0; either way the comparison below fails.
  before_release_ = [&](uint32_t pointer) {
    // By the time the old block goes, the new copy is already complete.
    if (pointer == old - 4) released_text_seen = Chars(kString);
  };
  // The source starts two characters into the very block being replaced, so releasing before
  // copying would read freed memory.
  str::StringAssignCStr(kString, old + 2);
  ASSERT_NE(Chars(kString), old);
  EXPECT_EQ(released_text_seen, Chars(kString));
  EXPECT_EQ(BlockText(Chars(kString)), "cdef");
  EXPECT_EQ(Count(Chars(kString)), 5u);
  str::StringDestroy(kString);
}

TEST_F(OnlineStringCoreTextTest, FormatReplacesTheOldBlockWithTheFormattedText) {
  PlantString(kText, "%d");
  str::StringInitEmpty(kString);
  // An empty string still owns a block with just a terminator, so formatting over it has something
  // to release.
  const uint32_t old = Chars(kString);
  vdk::guest::VarArgs args = vdk::guest::VarArgs::FromHost({42});
  str::StringFormat(kString, kText, args);
  EXPECT_EQ(BlockText(Chars(kString)), "42");
  EXPECT_EQ(Count(Chars(kString)), 3u);
  EXPECT_EQ(LastAllocCategory(), kCategoryText);
  EXPECT_EQ(LastReleasedPointer(), old - 4);

  // An empty result is an empty text, not null; the previous block is released all the same.
  const uint32_t before = Chars(kString);
  PlantString(kText, "");
  vdk::guest::VarArgs none = vdk::guest::VarArgs::FromHost({});
  str::StringFormat(kString, kText, none);
  ASSERT_NE(Chars(kString), 0u);
  EXPECT_EQ(Count(Chars(kString)), 1u);
  EXPECT_EQ(ReadU8(Chars(kString)), 0u);
  EXPECT_EQ(LastReleasedPointer(), before - 4);
  str::StringDestroy(kString);
}

TEST_F(OnlineStringCoreTextTest, FormatReadsAGuestVaList) {
  constexpr uint32_t kList = 0x82600080;  // two 8-byte slots, the value in each second word
  PlantString(kText, "%s-%u");
  PlantString(kText + 16, "id");
  // The first word of each slot is zero and the argument sits in the second: the address of "id"
  // at +4 and the number 7 at +12.
  PlantU32(kList, 0);
  PlantU32(kList + 4, kText + 16);
  PlantU32(kList + 8, 0);
  PlantU32(kList + 12, 7);
  // A null target has no previous block, so formatting has nothing to release.
  PlantU32(kString, 0);
  str::StringFormatV(kString, kText, kList);
  EXPECT_EQ(BlockText(Chars(kString)), "id-7");
  EXPECT_EQ(Count(Chars(kString)), 5u);
  str::StringDestroy(kString);
}

TEST_F(OnlineStringCoreTextTest, FormattedTextsOf4096CharactersOrMoreAreCutAndTerminated) {
  // 4095 characters plus the terminator fill the limit exactly; 4096 and 6000 lie past it. All
  // three must end as the same 4095 characters in a block of 4096.
  for (const uint32_t length : {4095u, 4096u, 6000u}) {
    SCOPED_TRACE(length);
    PlantString(kLong, std::string(length, 'q'));
    PlantString(kText, "%s");
    // StringDestroy leaves the old pointer in place, and formatting releases the block it finds
    // there. Without this reset the second pass would release the first pass's block again.
    PlantU32(kString, 0);
    vdk::guest::VarArgs args = vdk::guest::VarArgs::FromHost({kLong});
    str::StringFormat(kString, kText, args);
    const uint32_t chars = Chars(kString);
    ASSERT_NE(chars, 0u);
    EXPECT_EQ(Count(chars), 4096u);
    EXPECT_EQ(ReadU8(chars + 4095), 0u);
    // The read limit of 5000 lies above 4095, so a missing terminator would show up as a longer
    // text.
    EXPECT_EQ(ReadString(chars, 5000), std::string(4095, 'q'));
    str::StringDestroy(kString);
  }
}

TEST_F(OnlineStringCoreTextTest, DefaultTextReplacesOnlyNullAndEmpty) {
  const std::string fallback = str::kStringDefaultText;
  // An empty default would make the empty and the replaced string look alike, and the checks below
  // would prove little.
  ASSERT_FALSE(fallback.empty());

  PlantU32(kString, 0);
  EXPECT_EQ(str::StringDefaultIfEmpty(kString), kString);
  EXPECT_EQ(BlockText(Chars(kString)), fallback);
  EXPECT_EQ(Count(Chars(kString)), fallback.size() + 1);
  str::StringDestroy(kString);

  str::StringInitEmpty(kString);
  const uint32_t empty = Chars(kString);
  str::StringDefaultIfEmpty(kString);
  EXPECT_EQ(BlockText(Chars(kString)), fallback);
  // The empty string's own block must be released when the default takes its place.
  EXPECT_EQ(LastReleasedPointer(), empty - 4);
  str::StringDestroy(kString);

  PlantString(kText, "x");
  str::DuplicateString(kString, kText);
  const uint32_t held = Chars(kString);
  allocs_.clear();
  releases_.clear();
  str::StringDefaultIfEmpty(kString);
  // A non-empty text is left alone down to its pointer, with no copy made.
  EXPECT_EQ(Chars(kString), held);
  EXPECT_TRUE(allocs_.empty());
  EXPECT_TRUE(releases_.empty());
  str::StringDestroy(kString);
}

TEST_F(OnlineStringCoreTextTest, CopyOrNullGivesNullForNullAndEmptyText) {
  EXPECT_EQ(str::DuplicateCStringOrNull(0), 0u);
  PlantString(kText, "");
  EXPECT_EQ(str::DuplicateCStringOrNull(kText), 0u);
  // Neither the null nor the empty text may cost an allocation, because the result is simply null.
  EXPECT_TRUE(allocs_.empty());

  PlantString(kText, "x");
  const uint32_t chars = str::DuplicateCStringOrNull(kText);
  ASSERT_NE(chars, 0u);
  EXPECT_NE(chars, kText);
  EXPECT_EQ(Count(chars), 2u);
  EXPECT_EQ(ReadBytes(chars, 2), (Bytes{'x', 0}));
  EXPECT_EQ(LastAllocCategory(), kCategoryText);
  // The caller owns the returned copy and releases it as a counted array, with the same category
  // it was allocated under.
  str::FreeCountedArray(chars);
  EXPECT_EQ(LastReleasedPointer(), chars - 4);
  EXPECT_EQ(LastReleaseCategory(), kCategoryText);
}

TEST_F(OnlineStringCoreTextTest, VariantFromStringHoldsACopyWithTheStringKind) {
  PlantString(kText, "hi");
  str::DuplicateString(kString, kText);
  EXPECT_EQ(str::VariantFromString(kVariant, kString), kVariant);
  // The kind is stored at +8, where 4 means a string, and the text pointer at +0.
  EXPECT_EQ(ReadU32(kVariant + 8), 4u);
  const uint32_t copy = ReadU32(kVariant);
  // The variant needs a copy of its own, because string and variant are released separately below.
  EXPECT_NE(copy, Chars(kString));
  EXPECT_EQ(BlockText(copy), "hi");
  str::FreeStringBuffer(copy);
  str::StringDestroy(kString);
}

TEST_F(OnlineStringCoreTextTest, WideTextToStringKeepsOneSpareByte) {
  // The switch is set explicitly because the result depends on it: 1 converts to UTF-8, 0 to the
  // system code page.
  fnd::SetTextEncodingSwitch(1);
  PlantUnits(kText, {'a', 'b'});
  // The source comes first and the target second here, the reverse of ConvertWideToString.
  str::WideTextToString(kText, kString);
  const uint32_t chars = Chars(kString);
  ASSERT_NE(chars, 0u);
  EXPECT_EQ(Count(chars), 4u);  // the measure (3, terminator included) + 1
  EXPECT_EQ(ReadBytes(chars, 3), (Bytes{'a', 'b', 0}));
  EXPECT_EQ(LastAllocCategory(), kCategoryText);
  str::StringDestroy(kString);

  // A nonzero start value shows that the null result is written by the call and was not there
  // already. It also means that the old content must not be treated as a block to release.
  PlantU32(kString, 0x12345678);
  str::WideTextToString(0, kString);
  EXPECT_EQ(Chars(kString), 0u);
}

struct WideCase {
  const char* name;
  std::vector<uint16_t> units;
  Bytes utf8;  // terminator included
};

TEST_F(OnlineStringCoreTextTest, SixteenBitToUtf8OfSurrogatesAndInvalidUnits) {
  fnd::SetTextEncodingSwitch(1);
  // The pair D83D DE00 is 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, which encodes as F0 9F 98 80.
  // A surrogate without its partner becomes EF BF BD, the replacement character, and a reversed
  // pair counts as two such units.
  const std::vector<WideCase> cases = {
      {"e acute", {0x00E9}, {0xC3, 0xA9, 0}},
      {"surrogate pair", {0xD83D, 0xDE00}, {0xF0, 0x9F, 0x98, 0x80, 0}},
      {"lone high surrogate", {'a', 0xD800, 'b'}, {'a', 0xEF, 0xBF, 0xBD, 'b', 0}},
      {"lone low surrogate", {0xDC00}, {0xEF, 0xBF, 0xBD, 0}},
      {"reversed pair", {0xDE00, 0xD83D}, {0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD, 0}},
  };
  for (const WideCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlantUnits(kText, c.units);
    str::ConvertWideToString(kString, kText);
    const uint32_t chars = Chars(kString);
    ASSERT_NE(chars, 0u);
    // This conversion sizes its block exactly, terminator included, while WideTextToString below
    // reserves one byte more for the same text.
    EXPECT_EQ(Count(chars), c.utf8.size());
    EXPECT_EQ(ReadBytes(chars, c.utf8.size()), c.utf8);
    str::StringDestroy(kString);

    str::WideTextToString(kText, kString);
    EXPECT_EQ(Count(Chars(kString)), c.utf8.size() + 1);
    EXPECT_EQ(ReadBytes(Chars(kString), c.utf8.size()), c.utf8);
    str::StringDestroy(kString);
  }
}

struct NarrowCase {
  const char* name;
  Bytes text;  // without terminator
  std::vector<uint16_t> units;
};

TEST_F(OnlineStringCoreTextTest, Utf8ToSixteenBitOfInvalidAndSurrogateSequences) {
  fnd::SetTextEncodingSwitch(1);
  // A stray or invalid byte becomes one FFFD. The cut sequence E2 82 is a valid beginning, so its
  // two bytes together give a single FFFD.
  const std::vector<NarrowCase> cases = {
      {"two-byte", {0xC3, 0xA9}, {0x00E9}},
      {"four-byte", {0xF0, 0x9F, 0x98, 0x80}, {0xD83D, 0xDE00}},
      {"stray continuation", {'a', 0x80, 'b'}, {'a', 0xFFFD, 'b'}},
      {"invalid byte", {0xFF}, {0xFFFD}},
      // ED admits only 80..9F after it: each of the three bytes is a broken sequence of its own.
      {"encoded surrogate", {0xED, 0xA0, 0x80}, {0xFFFD, 0xFFFD, 0xFFFD}},
      {"cut sequence", {'x', 0xE2, 0x82}, {'x', 0xFFFD}},
  };
  for (const NarrowCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlantBytes(kText, c.text);
    PlantU8(kText + static_cast<uint32_t>(c.text.size()), 0);
    str::WideStringFromCString(kString, kText);
    // The same pointer helper works for wide strings, but the count word then counts 16-bit units,
    // not bytes.
    const uint32_t units = Chars(kString);
    ASSERT_NE(units, 0u);
    // Room for one unit per byte and the terminator; the text ends with its terminator.
    EXPECT_EQ(Count(units), c.text.size() + 1);
    std::vector<uint16_t> read;
    for (uint32_t i = 0; i < Count(units); ++i) {
      const uint16_t unit = ReadU16(units + 2 * i);
      // The block may be longer than the text: four UTF-8 bytes give a count of 5 but only two
      // units, so reading stops at the terminator.
      if (unit == 0) break;
      read.push_back(unit);
    }
    // Reading every counted unit without meeting a zero would make the sizes equal, so this proves
    // that the terminator lies inside the block.
    EXPECT_LT(read.size(), Count(units));
    EXPECT_EQ(read, c.units);
    str::WideStringDestroy(kString);
  }
}

TEST_F(OnlineStringCoreTextTest, DestroyReleasesOneBlockAndLeavesThePointer) {
  // Destroying a null string must do nothing at all, not even a release of address 0.
  PlantU32(kString, 0);
  str::StringDestroy(kString);
  EXPECT_TRUE(allocs_.empty());
  EXPECT_TRUE(releases_.empty());

  PlantString(kText, "abc");
  str::DuplicateString(kString, kText);
  const uint32_t chars = Chars(kString);
  str::StringDestroy(kString);
  ASSERT_EQ(releases_.size(), 1u);
  EXPECT_EQ(LastReleasedPointer(), chars - 4);
  EXPECT_EQ(LastReleaseCategory(), kCategoryText);
  // The string still holds the address of the released block, so it must be set anew before it is
  // destroyed or formatted again.
  EXPECT_EQ(Chars(kString), chars);
}

TEST_F(OnlineStringCoreTextTest, WideTextToStringFollowsTheSystemCodePageWhenUtf8IsOff) {
  fnd::SetTextEncodingSwitch(0);
  // 0x00E9 has a single-byte form in the code page expected here, E9. 0x0100 has none and is
  // replaced by a question mark, so the measure is two characters and the terminator.
  PlantUnits(kText, {0x00E9, 0x0100});
  str::WideTextToString(kText, kString);
  const uint32_t chars = Chars(kString);
  EXPECT_EQ(Count(chars), 4u);  // measure 3 + 1
  EXPECT_EQ(ReadBytes(chars, 3), (Bytes{0xE9, '?', 0}));
  str::StringDestroy(kString);
  // Puts the switch back to 1, the setting the UTF-8 tests work with.
  fnd::SetTextEncodingSwitch(1);
}

TEST_F(OnlineStringCoreTextTest, ATextThePlatformCannotConvertBecomesATerminatedEmptyText) {
  // 2^24 units without a terminator: more than the platform's conversion measures.
  constexpr uint32_t kHuge = 0x90000000;
  // 2^24 units of two bytes each make 0x2000000 bytes.
  constexpr uint32_t kHugeBytes = 2u << 24;
  // The extra 0x1000 bytes hold the zero unit planted right after the filled text.
  Commit(kHuge, kHugeBytes + 0x1000);
  std::memset(base() + kHuge, 0x41, kHugeBytes);
  PlantU16(kHuge + kHugeBytes, 0);

  str::ConvertWideToString(kString, kHuge);
  ASSERT_NE(Chars(kString), 0u);
  // A failed conversion yields an empty text, not null, so callers can read it without a null
  // check.
  EXPECT_EQ(Count(Chars(kString)), 1u);
  EXPECT_EQ(ReadU8(Chars(kString)), 0u);
  str::StringDestroy(kString);

  str::WideTextToString(kHuge, kString);
  ASSERT_NE(Chars(kString), 0u);
  // The spare byte is missing on this path: the count is 1, not the 2 that an empty measure plus
  // one would give.
  EXPECT_EQ(Count(Chars(kString)), 1u);
  EXPECT_EQ(ReadU8(Chars(kString)), 0u);
  str::StringDestroy(kString);
}

}  // namespace
