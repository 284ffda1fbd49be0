// The typed-character filters: a table of typed characters against the three filters and their
// sets (edit keys, letters and low codes passing without a set, sign extension, refusals), and
// the filters without a keyboard or without a set.
#include "script_console_fixture.h"

namespace tavo::script::console::test {
namespace {

struct FilterCase {
  uint8_t typed;
  int32_t in_set;  // IsTypedCharInSet with the text "#x\xE9"
  int32_t text;    // FilterTypedChar with the typed-text set "abc"
  uint32_t name;   // FilterNameChar with the name set "-_"
};

const FilterCase kCases[] = {
    {'#', '#', 0, 255}, {'x', 'x', 0, 'x'}, {0xE9, -23, 0, 255}, {'a', 0, 'a', 'a'},
    {'q', 0, 0, 'q'},   {'Q', 0, 0, 'Q'},   {'-', 0, 0, '-'},    {27, 0, 27, 27},
    {13, 0, 13, 13},    {8, 0, 8, 8},       {9, 0, 0, 9},        {5, 0, 0, 5},
    {10, 0, 0, 255},    {0, 0, 0, 0},       {0xFF, 0, 0, 255},
};

class FiltersTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    set_ = PlantText("#x\xE9");
    PlantU32(kTypedTextSetWord, PlantText("abc"));
    PlantU32(kNameSetWord, PlantText("-_"));
  }
  uint32_t set_ = 0;
};

TEST_F(FiltersTest, TypedCharactersThroughTheThreeFilters) {
  PlantKeyboard(0);
  for (const FilterCase& c : kCases) {
    SCOPED_TRACE(int{c.typed});
    Type(c.typed);
    EXPECT_EQ(IsTypedCharInSet(set_), c.in_set);
    EXPECT_EQ(kFilterTypedChar(), c.text);
    EXPECT_EQ(FilterNameChar(), c.name);
  }
}

TEST_F(FiltersTest, OnlyTheLowByteOfTheTypedWordCounts) {
  PlantKeyboard(0);
  PlantU16(kKeyboardState + 518, 0x0123);  // the low byte is '#'
  EXPECT_EQ(IsTypedCharInSet(set_), '#');
}

TEST_F(FiltersTest, EditKeysPassWithEmptySets) {
  PlantKeyboard(8);
  PlantU32(kTypedTextSetWord, PlantText(""));
  PlantU32(kNameSetWord, 0);  // no set at all
  EXPECT_EQ(FilterTypedChar(), 8);
  EXPECT_EQ(FilterNameChar(), 8u);
  Type('#');
  EXPECT_EQ(FilterTypedChar(), 0);
  EXPECT_EQ(FilterNameChar(), 255u);
  EXPECT_EQ(IsTypedCharInSet(0), 0);
}

TEST_F(FiltersTest, WithoutAKeyboardNothingIsTyped) {
  PlantKeyboard('#');
  PlantU32(kKeyboardSource + 4, 0);
  EXPECT_EQ(IsTypedCharInSet(set_), 0);
  EXPECT_EQ(FilterTypedChar(), 0);
  EXPECT_EQ(FilterNameChar(), 0u);
}

}  // namespace
}  // namespace tavo::script::console::test
