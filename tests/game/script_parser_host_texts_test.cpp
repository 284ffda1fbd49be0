// Name equality and the name hash at the edges of guest memory: names that end on the last
// committed byte, names that cross a page, an eight-byte step or the start of the physical view,
// and bytes from 0x80 up (never folded; added to the hash as signed bytes).
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "script/parser/tables/entry_lists.h"
#include "script/parser/tables/text_match.h"
#include "script_parser_fixture.h"

namespace tavo::script::parser::test {
namespace {

// The last page below the physical view and the first page of it.
constexpr uint32_t kBelowView = 0xDFFFF000;
constexpr uint32_t kViewStart = 0xE0000000;
constexpr uint32_t kPage = 0x82600000;

// The name hash by its rule: h = h * 33 + c for each character c, A to Z lowered and taken as a
// signed byte, then h modulo the 50 buckets.
uint32_t ExpectedHash(std::string_view text) {
  uint32_t h = 0;
  for (const char ch : text) {
    int32_t c = static_cast<int8_t>(ch);
    if (c >= 'A' && c <= 'Z') c += 32;
    h = h * 33 + static_cast<uint32_t>(c);
  }
  return h % 50;
}

// A name of length characters that no two lengths share a prefix of: letters and bytes from 0x80.
std::string Name(size_t length, bool upper) {
  std::string text;
  for (size_t i = 0; i < length; ++i) {
    const char letter = static_cast<char>((upper ? 'A' : 'a') + i % 26);
    text.push_back(i % 5 == 3 ? static_cast<char>(0x80 + 13 * i % 128) : letter);
  }
  return text;
}

class ParserHostTextsTest : public ParserTest {
 protected:
  // The end of the committed scratch region: the page from here on is not committed.
  static constexpr uint32_t kScratchEnd = kScratch + kScratchSize;

  // Plants text so that its terminating zero is the byte before end.
  uint32_t PlantEndingAt(uint32_t end, std::string_view text) {
    const uint32_t address = end - static_cast<uint32_t>(text.size()) - 1;
    PlantString(address, text);
    return address;
  }
};

// Names whose zero is the last committed byte are compared and hashed without a read past it
// (the next byte is not committed; a read there faults), for lengths around every eight-byte step.
TEST_F(ParserHostTextsTest, NamesEndingOnTheLastCommittedByteAreReadNoFurther) {
  Commit(kBelowView, 0x1000);
  ASSERT_FALSE(memory().IsCommitted(kScratchEnd, 1));
  ASSERT_FALSE(memory().IsCommitted(kViewStart, 1));
  for (size_t length = 0; length <= 40; ++length) {
    SCOPED_TRACE(length);
    const std::string lower = Name(length, false);
    const std::string upper = Name(length, true);
    const uint32_t a = PlantEndingAt(kScratchEnd, lower);
    const uint32_t b = PlantEndingAt(kViewStart, upper);
    // Against a name with committed memory well past its end, and against each other.
    const uint32_t inside = Str(upper);
    EXPECT_TRUE(NamesEqualIgnoringCase(a, inside));
    EXPECT_TRUE(NamesEqualIgnoringCase(inside, a));
    EXPECT_TRUE(NamesEqualIgnoringCase(Str(lower), b));
    EXPECT_TRUE(NamesEqualIgnoringCase(a, b));
    EXPECT_TRUE(NamesEqualIgnoringCase(b, a));
    EXPECT_EQ(HashEntryName(a), ExpectedHash(lower));
    EXPECT_EQ(HashEntryName(b), ExpectedHash(upper));
    if (length > 0) {
      // A last character that differs, and a name one character shorter.
      const uint32_t d = PlantEndingAt(kViewStart, upper.substr(0, length - 1));
      EXPECT_FALSE(NamesEqualIgnoringCase(a, d));
      EXPECT_FALSE(NamesEqualIgnoringCase(d, a));
      EXPECT_FALSE(NamesEqualIgnoringCase(a, Str(upper.substr(0, length - 1))));
      PlantEndingAt(kViewStart, upper);
      std::string other = lower;
      other.back() = '#';
      const uint32_t c = PlantEndingAt(kScratchEnd, other);
      EXPECT_FALSE(NamesEqualIgnoringCase(c, b));
    }
  }
}

// Names that run across the start of the physical view (a different host location) and across a
// page, starting at every offset around the edge, with a case difference or a real difference
// past it.
TEST_F(ParserHostTextsTest, NamesAcrossThePhysicalViewAndPageEdgesCompareAndHashByTheirBytes) {
  Commit(kBelowView, 0x1000);
  Commit(kViewStart, 0x1000);
  const std::string lower = Name(30, false);
  const std::string upper = Name(30, true);
  for (uint32_t before = 1; before <= 20; ++before) {
    SCOPED_TRACE(before);
    const uint32_t edge_name = kViewStart - before;
    const uint32_t page_name = kPage + 0x1000 - before;
    PlantString(edge_name, lower);
    PlantString(page_name, upper);
    EXPECT_TRUE(NamesEqualIgnoringCase(edge_name, page_name));
    EXPECT_EQ(HashEntryName(edge_name), ExpectedHash(lower));
    EXPECT_EQ(HashEntryName(page_name), ExpectedHash(upper));
    std::string late = upper;
    late[25] = '!';
    PlantString(page_name, late);
    EXPECT_FALSE(NamesEqualIgnoringCase(edge_name, page_name));
    EXPECT_FALSE(NamesEqualIgnoringCase(page_name, edge_name));
    EXPECT_EQ(HashEntryName(page_name), ExpectedHash(late));
  }
}

// Only A to Z are folded: each byte from 0x80 up equals itself alone, and the characters next to
// the letters and 0x20 apart from them stay apart.
TEST_F(ParserHostTextsTest, BytesFrom0x80UpAndTheLettersNeighboursAreNotFolded) {
  for (uint32_t byte = 1; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    // Eight characters before it, so that the byte is met after an equal eight-byte step.
    const std::string prefix = "abcdefgh";
    const std::string a = prefix + static_cast<char>(byte) + "z";
    const bool letter = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
    const std::string b = prefix + static_cast<char>(letter ? byte ^ 0x20 : byte) + "Z";
    const std::string c = prefix + static_cast<char>(byte ^ 0x20) + "z";
    const uint32_t ta = Str(a);
    EXPECT_TRUE(NamesEqualIgnoringCase(ta, Str(b)));
    EXPECT_EQ(NamesEqualIgnoringCase(ta, Str(c)), letter) << "0x20 apart";
    EXPECT_EQ(HashEntryName(ta), ExpectedHash(a));
  }
}

}  // namespace
}  // namespace tavo::script::parser::test
