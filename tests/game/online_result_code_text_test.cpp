// The result-code line: the named and unnamed cases of the line's form, and the names' table
// (which numbers each facility names, which entries share one text, which facilities have none).
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/call_handlers/utilities/result_code_text.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace ch = tavo::online::call_handlers;
namespace str = tavo::online::strings;

constexpr uint32_t kPrefixText = 0x82600000;
constexpr uint32_t kPrefix = 0x82600100;  // FrameworkString
// One word after kPrefix: the cases use a FrameworkString as a single guest word holding the
// address of its characters, so the two strings sit side by side without overlapping.
constexpr uint32_t kLine = 0x82600104;    // FrameworkString

class ResultCodeTextTest : public OnlineTest {
 protected:
  // Formats `code` behind the prefix "call" and returns a host copy of the text. The copy is taken
  // before StringDestroy, because the guest characters belong to the string being destroyed.
  std::string Line(uint32_t code) {
    PlantString(kPrefixText, "call");
    str::StringFromCString(kPrefix, kPrefixText);
    EXPECT_EQ(ch::FormatResultCodeText(kLine, kPrefix, code), kLine);
    std::string line = ReadString(ReadU32(kLine));
    str::StringDestroy(kLine);
    str::StringDestroy(kPrefix);
    return line;
  }
  // Takes both names from the table under test, so a line compared with it proves the layout and
  // the hex but not the wording; the literal "Core: Success" line below pins one wording.
  static std::string Named(uint32_t code, const char* hex) {
    return std::string("call [") + std::string(ch::ResultFacilityName(code)) + ": " +
           std::string(ch::ResultCodeName(code)) + "] " + hex;
  }
};

TEST_F(ResultCodeTextTest, TheLinesForm) {
  EXPECT_EQ(Line(0x00010001), Named(0x00010001, "0x10001"));
  EXPECT_EQ(Line(0x00010001), "call [Core: Success] 0x10001");
  // With no name for the number the whole bracket goes, facility name included, and one space is
  // left between prefix and hex.
  EXPECT_EQ(Line(0x80010002), "call 0x80010002");  // facility 1 names no number 2
  EXPECT_EQ(Line(0x00100004), Named(0x00100004, "0x100004"));
  // Facility 11, number 1002 (0x3EA). The hex is upper case and drops leading zeros; the next
  // number, 1003, has no name.
  EXPECT_EQ(Line(0x000B03EA), Named(0x000B03EA, "0xB03EA"));
  EXPECT_EQ(Line(0x000B03EB), "call 0xB03EB");
  EXPECT_EQ(Line(0x001A0001), "call 0x1A0001");  // facility 26
  EXPECT_EQ(Line(0x00000001), "call 0x1");       // facility 0
  EXPECT_EQ(Line(0xFF010004), Named(0xFF010004, "0xFF010004"));  // bits 24..31 not looked at
}

// The facility goes in bits 16 and up, the number below: Code(11, 1002) is 0x000B03EA. The top
// byte stays 0 for facilities up to 255.
uint32_t Code(uint32_t facility, uint32_t number) {
  return facility << 16 | number;
}

TEST_F(ResultCodeTextTest, TheNamesTable) {
  // The numbers each facility names; every other number of 0..1100 has no name.
  const std::pair<uint32_t, std::set<uint32_t>> named[] = {
      {1, {1, 4, 5, 6, 10, 11, 12}},
      {3, {1, 2, 100, 101, 102, 103, 104, 105, 106, 107, 111}},
      {4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {5, {2}},
      {9, {1, 2, 3, 4, 6, 7, 8}},
      {11, {1, 2, 3, 4, 5, 6, 7, 1001, 1002}},
      {13, {1, 2}},
      {15, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {16, {1, 2, 3, 4, 5, 6}},
      {17, {1, 2, 3, 4, 5, 6, 7, 8}},
      {18, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
      {20, {1, 2}},
      {21, {1, 2, 3, 4, 5, 6, 7}},
      {25, {1, 2, 3, 4, 5, 6, 7, 9}},
  };
  std::set<std::string_view> facility_names;
  for (const auto& [facility, numbers] : named) {
    SCOPED_TRACE(facility);
    // Asked with number 1 even for facility 5, which names only number 2: a facility has its name
    // whether or not the number has one.
    EXPECT_FALSE(ch::ResultFacilityName(Code(facility, 1)).empty());
    facility_names.insert(ch::ResultFacilityName(Code(facility, 1)));
    // Runs past 1002, the highest named number, so a stray name between or just after the listed
    // ones fails too.
    for (uint32_t number = 0; number <= 1100; ++number)
      ASSERT_EQ(!ch::ResultCodeName(Code(facility, number)).empty(), numbers.count(number) == 1)
          << number;
  }
  EXPECT_EQ(facility_names.size(), 14u);  // all distinct
  // With the 14 rows above, this covers facilities 0 to 26 without a gap; 255 is the largest that
  // eight bits hold.
  for (uint32_t facility : {0u, 2u, 6u, 7u, 8u, 10u, 12u, 14u, 19u, 22u, 23u, 24u, 26u, 255u}) {
    EXPECT_TRUE(ch::ResultFacilityName(Code(facility, 1)).empty()) << facility;
    EXPECT_TRUE(ch::ResultCodeName(Code(facility, 1)).empty()) << facility;
  }

  // Entries that show one text.
  const std::set<std::pair<uint32_t, uint32_t>> shared[] = {
      {{1, 1}, {9, 1}, {11, 1}, {13, 1}, {15, 1}, {16, 1}, {17, 1}, {18, 1}, {20, 1}, {21, 1},
       {25, 1}},
      {{1, 5}, {4, 1}},
      {{1, 6}, {9, 6}, {17, 4}},
      {{1, 10}, {21, 2}},
      {{3, 1}, {5, 2}},
      {{9, 3}, {17, 2}, {25, 2}},
      {{9, 8}, {17, 3}},
      {{11, 1002}, {16, 4}},
      {{15, 5}, {18, 2}},
  };
  std::set<std::string_view> group_texts;
  for (const auto& group : shared) {
    const std::string_view text = ch::ResultCodeName(Code(group.begin()->first, group.begin()->second));
    for (const auto& [facility, number] : group)
      EXPECT_EQ(ch::ResultCodeName(Code(facility, number)), text) << facility << " " << number;
    group_texts.insert(text);
  }
  // Views compare by characters, so two groups showing the same text would leave the set smaller
  // than the table.
  EXPECT_EQ(group_texts.size(), std::size(shared));
  // Code 1 of facilities 3 and 4 is not the common text.
  const std::string_view common = ch::ResultCodeName(Code(1, 1));
  EXPECT_NE(ch::ResultCodeName(Code(3, 1)), common);
  EXPECT_NE(ch::ResultCodeName(Code(4, 1)), common);
}

TEST_F(ResultCodeTextTest, LongAndEmptyPrefixes) {
  // A prefix longer than the builder's inline buffer and an empty prefix (no characters at all).
  const std::string long_prefix(700, 'p');
  struct Case {
    const char* name;
    bool empty;
    std::string expected;
  };
  const Case cases[] = {
      {"long", false, long_prefix + " [Core: Success] 0x10001"},
      {"empty", true, " [Core: Success] 0x10001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.empty) {
      // A zero word stands for a string without characters. Nothing was created for it, so the
      // prefix is not destroyed below; the expected line still starts with the separating space.
      PlantU32(kPrefix, 0);
    } else {
      PlantString(kPrefixText, long_prefix);
      str::StringFromCString(kPrefix, kPrefixText);
    }
    ch::FormatResultCodeText(kLine, kPrefix, 0x00010001);
    EXPECT_EQ(ReadString(ReadU32(kLine)), c.expected);
    str::StringDestroy(kLine);
    if (!c.empty) str::StringDestroy(kPrefix);
  }
}

}  // namespace
