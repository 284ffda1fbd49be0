// The framework string's reserve, concatenations, case-insensitive searches and the UTF-8,
// Latin-1 and 16-bit conversions.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_text_ops_fixture.h"
#include "online/collections/string_conversions.h"
#include "online/collections/text_utilities.h"
#include "online/foundation/text/encoding.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace col = tavo::online::collections;

constexpr uint32_t kResult = 0x82600000;  // a FrameworkString
constexpr uint32_t kA = 0x82600010;       // a FrameworkString
constexpr uint32_t kB = 0x82600020;       // a FrameworkString
constexpr uint32_t kBuffer = 0x82600030;  // a Utf8Buffer {data, size}
constexpr uint32_t kTextA = 0x82601000;
constexpr uint32_t kTextB = 0x82601100;
constexpr uint32_t kWide = 0x82601200;

using Bytes = std::vector<uint8_t>;

class OnlineTextOpsStringTest : public OnlineTextOpsTest {
 protected:
  // The FrameworkString at `string` holding a text planted at `text` (0 for null: no text).
  void PlantStringAt(uint32_t string, uint32_t text, const char* value) {
    if (value == nullptr) {
      PlantU32(string, 0);
      return;
    }
    PlantString(text, value);
    PlantU32(string, text);
  }
  // The units of a 16-bit text up to its zero.
  std::vector<uint16_t> UnitsOf(uint32_t units) {
    std::vector<uint16_t> out;
    for (uint32_t p = units; ReadU16(p) != 0 && out.size() < 64; p += 2)
      out.push_back(ReadU16(p));
    return out;
  }
};

TEST_F(OnlineTextOpsStringTest, ReserveFreesTheOldBlockAndLeavesAnEmptyTextOfThatRoom) {
  PlantU32(kResult, 0);
  col::StringReserve(kResult, 1);
  ASSERT_NE(ReadU32(kResult), 0u);
  EXPECT_EQ(CountWordOf(kResult), 1u);
  EXPECT_EQ(TextOf(kResult), "");
  const uint32_t old = ReadU32(kResult);
  col::StringReserve(kResult, 40);
  EXPECT_EQ(CountWordOf(kResult), 40u);
  ASSERT_EQ(releases_.size(), 1u);
  EXPECT_EQ(std::get<1>(releases_[0]), old - 4);
  EXPECT_EQ(std::get<2>(releases_[0]), 9u);
  EXPECT_EQ(std::get<1>(allocs_.back()), 44u);
  col::StringReserve(kResult, 0xFFFFFFFF);  // no block that large: null, the old block freed
  EXPECT_EQ(ReadU32(kResult), 0u);
  EXPECT_EQ(releases_.size(), 2u);
}

TEST_F(OnlineTextOpsStringTest, ConcatenationsCopyTheOtherSideForANullOrEmptySide) {
  struct Case {
    const char* a;
    const char* b;
    bool null_result;
    const char* text;
  };
  const Case cases[] = {
      {nullptr, nullptr, true, ""}, {"ab", "", false, "ab"},    {"", "cd", false, "cd"},
      {"ab", "cd", false, "abcd"},  {nullptr, "x", false, "x"}, {"", nullptr, true, ""},
  };
  for (int form = 0; form < 3; ++form) {
    for (const Case& c : cases) {
      PlantStringAt(kA, kTextA, c.a);
      PlantStringAt(kB, kTextB, c.b);
      switch (form) {
        case 0:
          EXPECT_EQ(col::StringConcat(kResult, kA, kB), kResult);
          break;
        case 1:
          col::StringConcatCStr(kResult, kA, c.b == nullptr ? 0 : kTextB);
          break;
        case 2:
          col::CStrConcatString(kResult, c.a == nullptr ? 0 : kTextA, kB);
          break;
      }
      const std::string label =
          std::to_string(form) + (c.a ? c.a : "null") + "+" + (c.b ? c.b : "null");
      if (c.null_result) {
        EXPECT_EQ(ReadU32(kResult), 0u) << label;
        continue;
      }
      ASSERT_NE(ReadU32(kResult), 0u) << label;
      EXPECT_EQ(TextOf(kResult), c.text) << label;
      EXPECT_EQ(CountWordOf(kResult), std::string(c.text).size() + 1) << label;
      // A block of its own, never a source's.
      EXPECT_NE(ReadU32(kResult), kTextA);
      EXPECT_NE(ReadU32(kResult), kTextB);
    }
  }
  EXPECT_EQ(ReadString(kTextA), "");  // the sources are unchanged
}

TEST_F(OnlineTextOpsStringTest, ConcatPartsSizesByTheLengthsAndNeverCopiesPastThem) {
  PlantString(kTextA, "hello");
  PlantString(kTextB, "world");
  col::StringConcatParts(kResult, kTextA, 5, kTextB, 5);
  EXPECT_EQ(TextOf(kResult), "helloworld");
  EXPECT_EQ(CountWordOf(kResult), 11u);
  // Lengths shorter than the texts: each side is cut to its length, inside the block.
  col::StringConcatParts(kResult, kTextA, 2, kTextB, 1);
  EXPECT_EQ(TextOf(kResult), "hew");
  EXPECT_EQ(CountWordOf(kResult), 4u);
  EXPECT_EQ(CountAllocs(9), 4u);  // each: the empty copy, then the final block
}

TEST_F(OnlineTextOpsStringTest, SearchesIgnoreTheCaseOfAsciiLettersOnly) {
  struct Case {
    const char* haystack;
    const char* needle;
    int32_t index;
  };
  const Case cases[] = {
      {"Hello", "LL", 2},   {"Hello", "xyz", -1},      {"Hello", "", -1},
      {"", "a", -1},        {"ab", "abc", -1},         {"xAbCaBc", "abc", 1},
      {"\xE0", "\xC0", -1}, {"caf\xE9", "CAF\xE9", 0}, {"a[b", "[B", 1},
  };
  for (const Case& c : cases) {
    PlantString(kTextA, c.haystack);
    PlantString(kTextB, c.needle);
    EXPECT_EQ(col::FindTextNoCase(kTextA, kTextB), c.index) << c.haystack << "/" << c.needle;
    PlantU32(kA, kTextA);
    EXPECT_EQ(col::StringFindNoCase(kA, kTextB), c.index) << c.haystack << "/" << c.needle;
  }
  EXPECT_EQ(col::FindTextNoCase(0, kTextB), -1);
  EXPECT_EQ(col::FindTextNoCase(kTextA, 0), -1);
  PlantU32(kA, 0);
  EXPECT_EQ(col::StringFindNoCase(kA, kTextB), -1);
  EXPECT_EQ(ReadString(kTextA), "a[b");  // the texts are not changed
}

TEST_F(OnlineTextOpsStringTest, WideFromUtf8TakesWellFormedTextOnly) {
  struct Case {
    Bytes text;
    std::vector<uint16_t> units;  // empty: a null wide string
  };
  const Case cases[] = {
      {{'a', 'b', 'c'}, {'a', 'b', 'c'}},
      {{0xC3, 0xA9}, {0xE9}},
      {{0xE2, 0x82, 0xAC}, {0x20AC}},
      {{0x80, 'a'}, {}},               // a continuation byte as a lead
      {{0xC1, 0x81}, {}},              // an overlong two-byte form
      {{0xE0, 0x80, 0xAF}, {}},        // an overlong three-byte form of '/'
      {{0xED, 0xA0, 0x80}, {}},        // an encoded high surrogate
      {{0xED, 0xBF, 0xBF}, {}},        // an encoded low surrogate
      {{0xF0, 0x9F, 0x98, 0x80}, {}},  // a four-byte sequence (a surrogate pair)
      {{0xC3, '('}, {}},               // a bad continuation byte
      {{'a', 0xE2, 0x82}, {}},         // cut short by the terminator
  };
  for (const Case& c : cases) {
    Bytes planted = c.text;
    planted.push_back(0);
    PlantBytes(kTextA, planted);
    PlantU32(kWide, 0x12345678);
    col::WideStringFromUtf8(kTextA, kWide);
    const uint32_t units = ReadU32(kWide);
    if (c.units.empty()) {
      EXPECT_EQ(units, 0u) << planted.size();
      continue;
    }
    ASSERT_NE(units, 0u);
    EXPECT_EQ(ReadU32(units - 4), c.units.size() + 2);  // count + 1 units
    EXPECT_EQ(UnitsOf(units), c.units);
  }
  col::WideStringFromUtf8(0, kWide);
  EXPECT_EQ(ReadU32(kWide), 0u);
  EXPECT_TRUE(releases_.empty());  // refused texts make no block
}

TEST_F(OnlineTextOpsStringTest, WideFromUtf8IsNullWhenTheCodePageMeasuresOtherwise) {
  // Under the system's default code page (Latin-1) the two bytes of U+00E9 measure two units,
  // the framework's decoder gives one: the block goes back and the string is null.
  namespace fnd = tavo::online::foundation;
  fnd::SetTextEncodingSwitch(0);
  PlantBytes(kTextA, Bytes{0xC3, 0xA9, 0x00});
  col::WideStringFromUtf8(kTextA, kWide);
  fnd::SetTextEncodingSwitch(1);
  EXPECT_EQ(ReadU32(kWide), 0u);
  ASSERT_EQ(allocs_.size(), 1u);
  EXPECT_EQ(releases_.size(), 1u);
}

TEST_F(OnlineTextOpsStringTest, WideFromUtf8OfAbcHasCapacityFive) {
  PlantString(kTextA, "abc");
  col::WideStringFromUtf8(kTextA, kWide);
  const uint32_t units = ReadU32(kWide);
  ASSERT_NE(units, 0u);
  EXPECT_EQ(ReadU32(units - 4), 5u);
  EXPECT_EQ(std::get<1>(allocs_.back()), 4u + 2 * 5u);
  EXPECT_EQ(ReadU16(units + 6), 0u);
}

TEST_F(OnlineTextOpsStringTest, AssignWideFreesTheOldBlockAndRebuildsFromUtf16) {
  PlantString(kTextA, "old");
  tavo::online::strings::DuplicateString(kA, kTextA);
  const uint32_t old = ReadU32(kA);
  PlantBytes(kWide, Bytes{0x00, 'h', 0x00, 0xE9, 0x00, 0x00});
  EXPECT_EQ(col::StringAssignWide(kA, kWide), kA);
  EXPECT_EQ(TextOf(kA), "h\xC3\xA9");  // UTF-8, the text encoding of this program
  ASSERT_EQ(releases_.size(), 1u);
  EXPECT_EQ(std::get<1>(releases_[0]), old - 4);
  col::StringAssignWide(kA, 0);
  EXPECT_EQ(ReadU32(kA), 0u);
  EXPECT_EQ(releases_.size(), 2u);
}

TEST_F(OnlineTextOpsStringTest, Utf8BufferFromLatin1ReservesTwoBytesPerCharacter) {
  struct Case {
    Bytes text;
    uint8_t terminate_last;
    Bytes block;  // the whole block after its count word
  };
  const Case cases[] = {
      {{0xE9}, 0, {0xC3, 0xA9, 0x00}},
      {{}, 0, {0x00}},
      {{'a', 'b'}, 1, {'a', 'b', 0x00, 0x00, 0x00}},
      {{'x', 0xFF}, 1, {'x', 0xC3, 0xBF, 0x00, 0x00}},
  };
  PlantU32(kBuffer, 0);
  PlantU32(kBuffer + 4, 0);
  for (const Case& c : cases) {
    Bytes planted = c.text;
    planted.push_back(0);
    PlantBytes(kTextA, planted);
    const uint32_t old = ReadU32(kBuffer);
    const size_t released = releases_.size();
    // Leftover bytes in a fresh block must not show: the allocation double fills with 0xAA.
    col::Utf8BufferAssignLatin1(kBuffer, kTextA, c.terminate_last);
    const uint32_t data = ReadU32(kBuffer);
    ASSERT_NE(data, 0u);
    EXPECT_EQ(ReadU32(kBuffer + 4), c.block.size());
    EXPECT_EQ(ReadU32(data - 4), c.block.size());
    const Bytes got = ReadBytes(data, c.block.size());
    // Bytes past the converted text's terminator are whatever the block held, unless the last
    // byte was set.
    const size_t text_end = ReadString(data).size() + 1;
    EXPECT_EQ(Bytes(got.begin(), got.begin() + text_end),
              Bytes(c.block.begin(), c.block.begin() + text_end));
    if (c.terminate_last != 0) { EXPECT_EQ(got.back(), 0u); }
    EXPECT_EQ(releases_.size(), released + (old != 0 ? 1 : 0));
  }
  tavo::online::foundation::Utf8BufferDestroy(kBuffer);
}

TEST_F(OnlineTextOpsStringTest, AssignWideOfSurrogatesGivesWellFormedUtf8) {
  struct Case {
    Bytes units;  // big-endian 16-bit units, terminator included
    std::string text;
  };
  const Case cases[] = {
      {{0xD8, 0x3D, 0xDE, 0x00, 0x00, 0x00}, "\xF0\x9F\x98\x80"},  // a pair: one character
      {{0xD8, 0x00, 0x00, 0x41, 0x00, 0x00},
       "\xEF\xBF\xBD"
       "A"},                                       // a lone high surrogate: U+FFFD
      {{0xDC, 0x00, 0x00, 0x00}, "\xEF\xBF\xBD"},  // a lone low surrogate
  };
  for (const Case& c : cases) {
    PlantBytes(kWide, c.units);
    PlantU32(kA, 0);
    col::StringAssignWide(kA, kWide);
    const uint32_t chars = ReadU32(kA);
    ASSERT_NE(chars, 0u);
    EXPECT_EQ(ReadString(chars), c.text);
  }
}

}  // namespace
