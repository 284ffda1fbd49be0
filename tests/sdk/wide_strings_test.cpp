// Wide strings in guest memory (16-bit units in guest byte order): bounded lengths, reads, writes
// and copies, and the UTF-8 / UTF-16 conversions for host code.
#include <cstdint>
#include <string>
#include <vector>

#include "support/guest_test.h"

namespace {

using vdk::guest::CopyWideString;
using vdk::guest::ReadWideString;
using vdk::guest::ReadWideStringUtf8;
using vdk::guest::Utf16ToUtf8;
using vdk::guest::Utf8ToUtf16;
using vdk::guest::WideStringLength;
using vdk::guest::WriteWideString;
using vdk::guest::WriteWideStringUtf8;

struct Utf8Case {
  std::string utf8;
  std::u16string utf16;
};

TEST(WideTextConversionTest, WellFormedTextConvertsBothWays) {
  const std::vector<Utf8Case> cases = {
      {"", u""},
      {"Hi!", u"Hi!"},
      {"\x7F", u"\u007F"},
      {"\xC2\x80", u"\u0080"},                               // the first two-byte character
      {"h\xC3\xA9llo", u"h\u00E9llo"},                       // e acute
      {"\xDF\xBF", u"\u07FF"},                               // the last two-byte character
      {"\xE0\xA0\x80", u"\u0800"},                           // the first three-byte character
      {"\xE3\x81\x82", u"\u3042"},                           // a kana
      {"\xED\x9F\xBF", u"\uD7FF"},                           // just below the surrogates
      {"\xEE\x80\x80", u"\uE000"},                           // just above them
      {"\xEF\xBF\xBF", u"\uFFFF"},                           // the last three-byte character
      {"\xF0\x90\x80\x80", u"\U00010000"},                   // the first pair: D800 DC00
      {"\xF0\x9F\x98\x80", u"\U0001F600"},                   // D83D DE00
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},                   // the last scalar value: DBFF DFFF
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},  // an embedded zero stays
  };
  for (const Utf8Case& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
  }
}

TEST(WideTextConversionTest, IllFormedUtf8BecomesOneReplacementPerBrokenPart) {
  const std::vector<Utf8Case> cases = {
      {"\x80", u"\uFFFD"},  // a stray continuation byte
      {"a\xBF"
       "b",
       u"a\uFFFDb"},
      {"\xC0\x80", u"\uFFFD\uFFFD"},  // an overlong zero: C0 never starts one
      {"\xC1\xBF", u"\uFFFD\uFFFD"},
      {"\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},            // overlong three-byte form
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
      {"\xF0\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // overlong four-byte form
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xF5\x80", u"\uFFFD\uFFFD"},
      {"\xFF", u"\uFFFD"},
      {"\xE3\x81", u"\uFFFD"},  // cut short at the end
      {"\xE3\x81"
       "A",
       u"\uFFFDA"},  // cut short before a character
      {"\xF0\x9F\x98"
       "\xE3\x81\x82",
       u"\uFFFD\u3042"},
  };
  for (const Utf8Case& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << ::testing::PrintToString(c.utf8);
  }
}

TEST(WideTextConversionTest, UnpairedSurrogatesBecomeReplacements) {
  EXPECT_EQ(Utf16ToUtf8(u"\xD83D"), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(u"\xD83D"
                        u"A"),
            "\xEF\xBF\xBD"
            "A");
  EXPECT_EQ(Utf16ToUtf8(u"\xDE00\xD83D"), "\xEF\xBF\xBD\xEF\xBF\xBD");  // low before high
  EXPECT_EQ(Utf16ToUtf8(u"\xD83D\xD83D\xDE00"), "\xEF\xBF\xBD\xF0\x9F\x98\x80");
}

class WideStringTest : public GuestTest {
 protected:
  static constexpr uint32_t kText = 0x82400001;  // odd: units need no alignment
  static constexpr uint32_t kField = 0x82401001;
  static constexpr uint8_t kUntouched = 0xEE;

  // A field of bytes that no write has reached yet.
  void PlantUntouched(uint32_t address, size_t count) {
    PlantBytes(address, std::vector<uint8_t>(count, kUntouched));
  }
};

TEST_F(WideStringTest, UnitsAreReadInGuestByteOrderUpToTheZeroUnit) {
  // "Hi", a kana, a surrogate pair, then a zero unit and more text.
  PlantBytes(kText, std::vector<uint8_t>{0x00, 'H', 0x00, 'i', 0x30, 0x42, 0xD8, 0x3D, 0xDE, 0x00,
                                         0x00, 0x00, 0x00, 'X'});
  EXPECT_EQ(ReadWideString(kText, 100), u"Hi\u3042\U0001F600");
  EXPECT_EQ(ReadWideStringUtf8(kText, 100), "Hi\xE3\x81\x82\xF0\x9F\x98\x80");
  EXPECT_EQ(ReadWideString(kText, 3), u"Hi\u3042");
  EXPECT_EQ(ReadWideString(kText, 0), u"");
  // A zero byte is not a zero unit.
  EXPECT_EQ(ReadWideString(kText, 1), u"H");

  const std::vector<std::pair<size_t, size_t>> lengths = {{0, 0}, {1, 1}, {4, 4},
                                                          {5, 5}, {6, 5}, {100, 5}};
  for (const auto& [max_length, expected] : lengths) {
    EXPECT_EQ(WideStringLength(kText, max_length), expected) << "max_length " << max_length;
  }
}

TEST_F(WideStringTest, ReadsStopAtTheBoundBeforeUncommittedMemory) {
  // Three units that end on the last byte of a committed region, with no zero unit.
  constexpr uint32_t kRegion = 0x40000000;
  constexpr uint32_t kEnd = kRegion + 0x10000;
  Commit(kRegion, 0x10000);
  PlantBytes(kEnd - 6, std::vector<uint8_t>{0x00, 'a', 0x00, 'b', 0x00, 'c'});
  EXPECT_EQ(ReadWideString(kEnd - 6, 3), u"abc");
  EXPECT_EQ(WideStringLength(kEnd - 6, 3), 3u);
  EXPECT_EQ(CopyWideString(kField, kEnd - 6, 4), 3u);
  EXPECT_EQ(ReadWideString(kField, 10), u"abc");
}

TEST_F(WideStringTest, WritesTheTextAndAZeroUnitWithinTheCapacity) {
  struct Case {
    std::u16string text;
    size_t capacity;
    size_t written;
    std::vector<uint8_t> bytes;  // the field's first ten bytes afterwards
  };
  const std::vector<Case> cases = {
      {u"Hi", 10, 2, {0x00, 'H', 0x00, 'i', 0x00, 0x00, 0xEE, 0xEE, 0xEE, 0xEE}},
      {u"Hello", 3, 2, {0x00, 'H', 0x00, 'e', 0x00, 0x00, 0xEE, 0xEE, 0xEE, 0xEE}},  // cut
      {u"Hi", 3, 2, {0x00, 'H', 0x00, 'i', 0x00, 0x00, 0xEE, 0xEE, 0xEE, 0xEE}},     // exact fit
      {u"Hi", 2, 1, {0x00, 'H', 0x00, 0x00, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
      {u"Hi", 1, 0, {0x00, 0x00, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
      {u"Hi", 0, 0, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},  // nothing
      {u"", 4, 0, {0x00, 0x00, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
      {u"\u3042\U0001F600", 4, 3, {0x30, 0x42, 0xD8, 0x3D, 0xDE, 0x00, 0x00, 0x00, 0xEE, 0xEE}},
      // A cut between the two halves of a pair drops the pair's first half as well.
      {u"\u3042\U0001F600", 3, 1, {0x30, 0x42, 0x00, 0x00, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
      {u"\U0001F600", 2, 0, {0x00, 0x00, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "capacity " << c.capacity << ", " << Utf16ToUtf8(c.text));
    PlantUntouched(kField, 10);
    EXPECT_EQ(WriteWideString(kField, c.text, c.capacity), c.written);
    EXPECT_EQ(ReadBytes(kField, 10), c.bytes);
  }
}

TEST_F(WideStringTest, WritesUtf8TextAsUnits) {
  PlantUntouched(kField, 12);
  EXPECT_EQ(WriteWideStringUtf8(kField, "h\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80", 6), 5u);
  EXPECT_EQ(ReadBytes(kField, 12), (std::vector<uint8_t>{0x00, 'h', 0x00, 0xE9, 0x30, 0x42, 0xD8,
                                                         0x3D, 0xDE, 0x00, 0x00, 0x00}));
  PlantUntouched(kField, 6);
  EXPECT_EQ(WriteWideStringUtf8(kField, "a\xFF", 3), 2u);  // ill-formed: U+FFFD
  EXPECT_EQ(ReadBytes(kField, 6), (std::vector<uint8_t>{0x00, 'a', 0xFF, 0xFD, 0x00, 0x00}));
}

TEST_F(WideStringTest, CopiesUnitsAsTheyAreUpToTheCapacity) {
  // "ab", a pair, "c", a zero unit.
  const std::vector<uint8_t> source = {0x00, 'a',  0x00, 'b', 0xD8, 0x3D,
                                       0xDE, 0x00, 0x00, 'c', 0x00, 0x00};
  struct Case {
    size_t capacity;
    size_t copied;
    std::vector<uint8_t> bytes;  // the field's first twelve bytes afterwards
  };
  const std::vector<Case> cases = {
      {10, 5, {0x00, 'a', 0x00, 'b', 0xD8, 0x3D, 0xDE, 0x00, 0x00, 'c', 0x00, 0x00}},
      {6, 5, {0x00, 'a', 0x00, 'b', 0xD8, 0x3D, 0xDE, 0x00, 0x00, 'c', 0x00, 0x00}},
      {5, 4, {0x00, 'a', 0x00, 'b', 0xD8, 0x3D, 0xDE, 0x00, 0x00, 0x00, 0xEE, 0xEE}},
      // Guest text is copied unit by unit, as a guest copy loop would: a pair may be cut.
      {4, 3, {0x00, 'a', 0x00, 'b', 0xD8, 0x3D, 0x00, 0x00, 0xEE, 0xEE, 0xEE, 0xEE}},
      {1, 0, {0x00, 0x00, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
      {0, 0, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "capacity " << c.capacity);
    PlantBytes(kText, source);
    PlantUntouched(kField, 12);
    EXPECT_EQ(CopyWideString(kField, kText, c.capacity), c.copied);
    EXPECT_EQ(ReadBytes(kField, 12), c.bytes);
    EXPECT_EQ(ReadBytes(kText, source.size()), source) << "the source is left as it was";
  }
}

TEST_F(WideStringTest, CopiesBetweenOverlappingFields) {
  PlantBytes(kText, std::vector<uint8_t>{0x00, 'a', 0x00, 'b', 0x00, 'c', 0x00, 0x00, 0xEE, 0xEE});
  EXPECT_EQ(CopyWideString(kText + 2, kText, 8), 3u);  // one unit further on
  EXPECT_EQ(ReadBytes(kText, 10),
            (std::vector<uint8_t>{0x00, 'a', 0x00, 'a', 0x00, 'b', 0x00, 'c', 0x00, 0x00}));
  EXPECT_EQ(CopyWideString(kText, kText + 2, 8), 3u);  // and back
  EXPECT_EQ(ReadWideString(kText, 8), u"abc");
}

}  // namespace
