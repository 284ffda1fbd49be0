// The C runtime's memory, string and character-class routines on guest memory.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/ctype.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/crt/string_tokens.h>

#include "support/guest_test.h"

namespace {

using namespace vdk::crt;

// Plants bytes or strings in two guest areas, calls the routines directly with guest addresses,
// and checks both the returned address and the bytes left behind. Several tests build on the state
// of the preceding call, as with the concatenations and the tokenizer, so the order of statements
// within them matters. Marker bytes beyond the expected end show writes that go too far. The
// character-class test at the end needs no guest memory and uses no fixture.
class CrtMemoryTest : public GuestTest {
 protected:
  static constexpr uint32_t kArea = 0x82600000;
  static constexpr uint32_t kOther = 0x82601000;

  // Byte i holds i + 1, so for counts up to 255 the bytes are distinct and nonzero and a misplaced
  // copy shows up.
  void PlantPattern(uint32_t address, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
      PlantU8(address + i, static_cast<uint8_t>(i + 1));
  }
};

struct MoveCase {
  const char* name;
  int32_t dst_offset;  // relative to the source
  uint32_t size;
};

TEST_F(CrtMemoryTest, MemmoveAndMemcpyCopyOverlappingRangesAsIfThroughABuffer) {
  const MoveCase cases[] = {
      {"disjoint", 64, 16}, {"dst above src", 3, 16}, {"dst below src", -3, 16},
      {"same", 0, 16},      {"one byte", 1, 1},       {"empty", 5, 0},
  };
  for (const MoveCase& c : cases) {
    // Both functions must pass the overlapping cases: here Memcpy gives the same guarantee as
    // Memmove, which callers cannot expect of the standard memcpy.
    for (auto* fn : {&Memmove, &Memcpy}) {
      SCOPED_TRACE(c.name);
      // Starting 32 bytes in leaves room for the destination 3 bytes below; the highest one ends
      // at offset 32 + 64 + 16 = 112, inside the 128 patterned bytes.
      const uint32_t src = kArea + 32;
      PlantPattern(kArea, 128);
      // Taken before the call, since an overlapping copy overwrites part of its own source.
      const std::vector<uint8_t> expected = ReadBytes(src, c.size);
      // A negative offset becomes a large unsigned number and the sum wraps, so -3 yields src - 3.
      const uint32_t dst = src + static_cast<uint32_t>(c.dst_offset);
      EXPECT_EQ(fn(dst, src, c.size), dst);
      EXPECT_EQ(ReadBytes(dst, c.size), expected);
    }
  }
}

TEST_F(CrtMemoryTest, RoutinesWorkAcrossTheStartOfThePhysicalView) {
  // The guest range [0xDFFFFFF8, 0xE0000008) is two host pieces a page apart.
  Commit(0xDFFFF000, 0x2000);
  const uint32_t across = 0xDFFFFFF8;
  PlantString(kArea, "0123456789abcdef");
  // 17 bytes include the terminator: 8 land below the boundary and 9 from 0xE0000000 on.
  Memcpy(across, kArea, 17);
  EXPECT_EQ(ReadString(across), "0123456789abcdef");
  EXPECT_EQ(Strlen(across), 16u);
  EXPECT_EQ(Memcmp(across, kArea, 17), 0);
  // Index 12 is 4 bytes past the boundary, so the search must go on into the second piece and
  // still return a guest address.
  EXPECT_EQ(Memchr(across, 'c', 16), across + 12);
  // Source and destination overlap and both cross the boundary. A plain ascending byte copy would
  // repeat "01" instead of keeping the digits.
  Memmove(across + 2, across, 10);
  EXPECT_EQ(ReadString(across), "010123456789cdef");
  Memset(across, 'z', 12);
  EXPECT_EQ(ReadString(across), "zzzzzzzzzzzzcdef");
}

TEST_F(CrtMemoryTest, MemsetFillsWithTheLowByte) {
  PlantPattern(kArea, 8);
  EXPECT_EQ(Memset(kArea + 1, 0x1AB, 5), kArea + 1);
  // 0x1AB is cut to 0xAB, and the 1 and 7 on either side show that exactly five bytes were filled.
  EXPECT_EQ(ReadBytes(kArea, 8), (std::vector<uint8_t>{1, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 7, 8}));
}

struct CompareCase {
  const char* a;
  const char* b;
  // Passed to the bounded forms. A value of 10 or more also means the strings can be compared
  // whole.
  uint32_t count;
  int expected_strcmp;   // sign
  int expected_stricmp;  // sign
};

TEST_F(CrtMemoryTest, ComparisonsOrderBytesUnsignedAndFoldOnlyAsciiLetters) {
  const CompareCase cases[] = {
      {"abc", "abc", 10, 0, 0},      {"abc", "abd", 10, -1, -1},
      {"abc", "ab", 10, 1, 1},       {"ABC", "abc", 10, -1, 0},
      {"Zebra", "apple", 10, -1, 1}, {"\x80", "\x7F", 10, 1, 1},
      {"\xC4", "\xE4", 10, -1, -1},  {"abcX", "abcY", 3, 0, 0},
      {"[", "A", 10, 1, -1},  // letters fold to lower case, so [ sorts below them
  };
  for (const CompareCase& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    PlantString(kArea, c.a);
    PlantString(kOther, c.b);
    // Reduces a result to -1, 0 or 1, as the string comparisons are held to their sign and not to
    // a magnitude.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    EXPECT_EQ(sign(Strncmp(kArea, kOther, c.count)), c.expected_strcmp);
    EXPECT_EQ(sign(Strnicmp(kArea, kOther, c.count)), c.expected_stricmp);
    // "abcX" and "abcY" are equal within 3 characters but differ as whole strings, so that row
    // must skip the unbounded forms.
    if (c.count >= 10) {
      EXPECT_EQ(sign(Strcmp(kArea, kOther)), c.expected_strcmp);
      EXPECT_EQ(sign(Stricmp(kArea, kOther)), c.expected_stricmp);
    }
  }
  PlantBytes(kArea, std::vector<uint8_t>{1, 0xFF});
  PlantBytes(kOther, std::vector<uint8_t>{1, 0x01});
  // 0xFF must rank above 0x01, which a signed byte comparison would reverse. The result is
  // compared with 1 itself, not just its sign.
  EXPECT_EQ(Memcmp(kArea, kOther, 2), 1);
  EXPECT_EQ(Memcmp(kArea, kOther, 1), 0);
}

TEST_F(CrtMemoryTest, CopiesAndConcatenationsTerminateAndPadAsTheConsole) {
  PlantBytes(kOther, std::vector<uint8_t>(16, 'X'));
  PlantString(kArea, "abc");
  EXPECT_EQ(Strncpy(kOther, kArea, 6), kOther);
  // Three characters, then zeros up to the count of 6; the X at index 6 shows the padding stops
  // there.
  EXPECT_EQ(ReadBytes(kOther, 7), (std::vector<uint8_t>{'a', 'b', 'c', 0, 0, 0, 'X'}));
  PlantBytes(kOther, std::vector<uint8_t>(16, 'X'));
  Strncpy(kOther, kArea, 2);  // no terminator when the source is as long as the count
  EXPECT_EQ(ReadBytes(kOther, 3), (std::vector<uint8_t>{'a', 'b', 'X'}));

  PlantString(kOther, "12");
  EXPECT_EQ(Strcat(kOther, kArea), kOther);
  EXPECT_EQ(ReadString(kOther), "12abc");
  EXPECT_EQ(Strncat(kOther, kArea, 2), kOther);
  // Unlike Strncpy, Strncat adds a terminator after the 2 characters it took.
  EXPECT_EQ(ReadString(kOther), "12abcab");
  EXPECT_EQ(Strcpy(kOther, kArea), kOther);
  EXPECT_EQ(ReadString(kOther), "abc");
  // The string has 3 characters, but the length is capped at the limit.
  EXPECT_EQ(Strnlen(kOther, 2), 2u);
}

TEST_F(CrtMemoryTest, SearchesFindFirstLastAndTerminator) {
  PlantString(kArea, "path/to/file.txt");
  EXPECT_EQ(Strchr(kArea, '/'), kArea + 4);
  EXPECT_EQ(Strrchr(kArea, '/'), kArea + 7);
  // The terminator counts as part of the searched string, so looking for 0 gives the address of
  // the end and not null.
  EXPECT_EQ(Strchr(kArea, 0), kArea + 16);
  EXPECT_EQ(Strchr(kArea, 'q'), 0u);
  EXPECT_EQ(Strchr(kArea, 0x100 + '/'), kArea + 4);  // the low byte counts
  PlantString(kOther, "file");
  EXPECT_EQ(Strstr(kArea, kOther), kArea + 8);
  PlantString(kOther, "fil_");
  EXPECT_EQ(Strstr(kArea, kOther), 0u);
  PlantString(kOther, "");
  EXPECT_EQ(Strstr(kArea, kOther), kArea);
  // The 'x' is at index 14: a count of 14 covers indexes 0 to 13 and misses it, 15 just reaches
  // it.
  EXPECT_EQ(Memchr(kArea, 'x', 14), 0u);
  EXPECT_EQ(Memchr(kArea, 'x', 15), kArea + 14);
}

TEST_F(CrtMemoryTest, CaseChangeInPlaceLeavesBytesAbove0x7FAlone) {
  // The two high bytes differ by 0x20, like a letter's two cases in ASCII, so a wider case mapping
  // would alter one of them.
  PlantString(kArea, "Mixed \xC4\xE4 Case 9");
  EXPECT_EQ(Strlwr(kArea), kArea);
  EXPECT_EQ(ReadString(kArea), "mixed \xC4\xE4 case 9");
  Strupr(kArea);
  EXPECT_EQ(ReadString(kArea), "MIXED \xC4\xE4 CASE 9");
}

TEST_F(CrtMemoryTest, StrtokSplitsInPlaceAndKeepsItsPosition) {
  PlantString(kArea, "::1:30..250::");
  PlantString(kOther, ":.");
  // Leading delimiters are skipped, and the delimiter that ends the token is overwritten with
  // zero, which is why "1" reads back as a string of its own.
  EXPECT_EQ(Strtok(kArea, kOther), kArea + 2);
  EXPECT_EQ(ReadString(kArea + 2), "1");
  // A null string continues from the saved position, so these calls depend on the ones before
  // them.
  EXPECT_EQ(Strtok(0, kOther), kArea + 4);
  EXPECT_EQ(ReadString(kArea + 4), "30");
  EXPECT_EQ(Strtok(0, kOther), kArea + 8);
  EXPECT_EQ(ReadString(kArea + 8), "250");
  EXPECT_EQ(Strtok(0, kOther), 0u);
  // Once exhausted, the position stays at the end and repeated calls keep returning null.
  EXPECT_EQ(Strtok(0, kOther), 0u);
  // The last token at the end of the text; a text of delimiters only.
  PlantString(kArea, "7");
  EXPECT_EQ(Strtok(kArea, kOther), kArea);
  // The token "7" ended at the terminator, with no delimiter to overwrite; the saved position must
  // not step past it.
  EXPECT_EQ(Strtok(0, kOther), 0u);
  PlantString(kArea, ".:.");
  EXPECT_EQ(Strtok(kArea, kOther), 0u);
  EXPECT_EQ(Strtok(0, kOther), 0u);
}

TEST(CrtCtypeTest, ClassesAreAsciiOnly) {
  struct Case {
    // Negative values stand for characters sign-extended by the caller. They belong to no class
    // and come back from the case mappings unchanged, so -60 stays -60 and does not become 0xC4.
    int32_t c;
    bool digit, space, alpha, upper, punct, print;
    int32_t upper_of, lower_of;
  };
  const Case cases[] = {
      {'7', true, false, false, false, false, true, '7', '7'},
      {'a', false, false, true, false, false, true, 'A', 'a'},
      {'Q', false, false, true, true, false, true, 'Q', 'q'},
      {' ', false, true, false, false, false, true, ' ', ' '},
      {'\t', false, true, false, false, false, false, '\t', '\t'},
      {'\v', false, true, false, false, false, false, '\v', '\v'},
      {'!', false, false, false, false, true, true, '!', '!'},
      {0x7F, false, false, false, false, false, false, 0x7F, 0x7F},
      {0xC4, false, false, false, false, false, false, 0xC4, 0xC4},
      {0xE4, false, false, false, false, false, false, 0xE4, 0xE4},
      {0xA0, false, false, false, false, false, false, 0xA0, 0xA0},
      {-60, false, false, false, false, false, false, -60, -60},  // (signed char)0xC4
      {-1, false, false, false, false, false, false, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.c);
    // The class functions may return any nonzero value for true, so results are compared with zero
    // first.
    EXPECT_EQ(IsDigit(c.c) != 0, c.digit);
    EXPECT_EQ(IsSpace(c.c) != 0, c.space);
    EXPECT_EQ(IsAlpha(c.c) != 0, c.alpha);
    EXPECT_EQ(IsUpper(c.c) != 0, c.upper);
    EXPECT_EQ(IsPunct(c.c) != 0, c.punct);
    EXPECT_EQ(IsPrint(c.c) != 0, c.print);
    EXPECT_EQ(ToUpper(c.c), c.upper_of);
    EXPECT_EQ(ToLower(c.c), c.lower_of);
  }
}

}  // namespace
