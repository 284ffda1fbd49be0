// Text metrics and the layout cursor: the glyph of a character, the width and scale lists, the
// spacing defaults, the option groups, the step over one character and the measuring of a line
// and of a text.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_text_api.h"
#include "engine_objects_text_fixture.h"

namespace tavo::engine::objects::test {
namespace {

constexpr uint32_t kFlags = 0x82611000;  // character, line break, second flag

class TextMetricsTest : public TextTest {
 protected:
  void NewCursor(float width = 0.0f) { kInitTextCursor(TextCursorPtr(kCursor), scene::NodePtr(node_), width); }
  float Field(uint32_t offset) const { return ReadFloat(kCursor + offset); }
  uint32_t Advance(uint32_t position) {
    return kAdvanceTextCursor(TextCursorPtr(kCursor), scene::NodePtr(node_), position, kFlags,
                              kFlags + 1);
  }
  std::string TextAt(uint32_t address, size_t n) const {
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(ReadU8(address + i)));
    return s;
  }
};

TEST_F(TextMetricsTest, GlyphIndexOfCharacters) {
  const std::pair<uint8_t, uint8_t> cases[] = {
      {'a', 33}, {'A', 33}, {'z', 58}, {' ', 0},     {0x1F, 0},    {0, 0},
      {0xE9, 0xA9}, {'`', 0x40}, {'{', 0x5B}, {0x9F, 0x7F}, {0xA0, 0x60}, {0xFF, 0xBF},
  };
  for (const auto& [c, g] : cases)
    EXPECT_EQ(kGlyphIndexOfChar(c), g) << int{c};
}

TEST_F(TextMetricsTest, SpacingAndWidthFill) {
  kFillGlyphWidths(2.5f);
  for (uint32_t g = 0; g < 256; ++g)
    ASSERT_EQ(ReadFloat(kWidths + 4 * g), 2.5f) << g;
  PlantFloat(kSpacing, 7.0f);
  kSetTextSpacing(4.0f, -1.0f, 3.0f);  // a line height below the unset value keeps the old one
  EXPECT_EQ(ReadFloat(kSpacing + 0), 0.0f);
  EXPECT_EQ(ReadFloat(kSpacing + 4), 12.0f);
  EXPECT_EQ(ReadFloat(kSpacing + 8), 3.0f);
  EXPECT_EQ(ReadFloat(kWidths + 4 * 255), 4.0f);
}

TEST_F(TextMetricsTest, WidthListSetsItsEntriesAndRestoresColons) {
  PlantFloat(kWidths + 12, 99.0f);
  PlantText("4,8:12");
  kLoadGlyphWidths(kText);
  EXPECT_EQ(ReadFloat(kWidths + 0), 2.0f);  // 4 x 0.5
  EXPECT_EQ(ReadFloat(kWidths + 4), 4.0f);
  EXPECT_EQ(ReadFloat(kWidths + 8), 6.0f);
  EXPECT_EQ(ReadFloat(kWidths + 12), 99.0f);
  EXPECT_EQ(TextAt(kText, 7), std::string("4:8:12\0", 7));
}

TEST_F(TextMetricsTest, ScaleListLoadsItsCountAndLeavesTheText) {
  PlantText("10:20:30");
  kLoadCharacterScaleList(kText);
  EXPECT_EQ(ReadU32(kScaleCount), 3u);
  EXPECT_EQ(ReadFloat(kScaleList + 0), 5.0f);
  EXPECT_EQ(ReadFloat(kScaleList + 8), 15.0f);
  EXPECT_EQ(TextAt(kText, 9), std::string("10:20:30\0", 9));
}

// The list has room for 56 entries before the width table; a longer one stopped writing into
// the widths.
TEST_F(TextMetricsTest, ScaleListLongerThanItsRoomKeepsTheWidths) {
  std::string list;
  for (int i = 1; i <= 60; ++i) list += std::to_string(i) + ":";
  PlantText(list);
  kLoadCharacterScaleList(kText);
  EXPECT_EQ(ReadU32(kScaleCount), 56u);
  EXPECT_EQ(ReadFloat(kScaleList + 4 * 55), 28.0f);
  for (uint32_t g = 0; g < 8; ++g)
    EXPECT_EQ(ReadFloat(kWidths + 4 * g), 10.0f) << g;
}

TEST_F(TextMetricsTest, InitTextCursorTakesTheDefaultsAndTheFirstFont) {
  PlantU32(kStream, 0xFFFFFFFF);
  PlantU32(kGlyphBaseWord, 9);
  RegisterDouble<uint32_t()>(0x8223AAB8, [] { return 17u; });
  PlantBytes(kCursor, std::vector<uint8_t>(48, 0xEE));
  NewCursor(200.0f);
  EXPECT_EQ(ReadU32(kStream), 17u);
  EXPECT_EQ(ReadU32(kGlyphBaseWord), 0u);
  EXPECT_EQ(Field(0x00), 200.0f);
  for (uint32_t off : {0x04u, 0x08u, 0x0Cu, 0x10u, 0x20u}) EXPECT_EQ(Field(off), 0.0f) << off;
  EXPECT_EQ(Field(0x14), 0.0f);
  EXPECT_EQ(Field(0x18), 12.0f);
  EXPECT_EQ(Field(0x1C), 1.0f);
  EXPECT_EQ(ReadU32(kCursor + 0x28), kFont);
  EXPECT_EQ(ReadU8(kCursor + 0x2C), 'l');
  NewCursor();
  EXPECT_EQ(ReadU32(kStream), 17u);  // allocated once
}

struct OptionCase {
  const char* group;  // from the letter on
  uint32_t used;
  uint32_t offset;  // the cursor field it sets (0: none)
  float value;
};

TEST_F(TextMetricsTest, ParseTextOptionGroups) {
  const OptionCase cases[] = {
      {"W:", 2, 0x14, 0.0f},   {"w6:x", 3, 0x14, 3.0f}, {"W6:", 3, 0x14, 3.0f},
      {"H10:", 4, 0x18, 5.0f}, {"z4:", 3, 0x1C, 2.0f},  {"Q12:", 4, 0, 0.0f},
      {"H 3:", 4, 0x18, 1.5f},
  };
  for (const OptionCase& c : cases) {
    NewCursor();
    PlantText(c.group);
    EXPECT_EQ(kParseTextOption(TextCursorPtr(kCursor), kText, kFlags + 1, kFlags + 2), c.used)
        << c.group;
    if (c.offset != 0) {
      EXPECT_EQ(Field(c.offset), c.value) << c.group;
    }
  }
  NewCursor();
  PlantFloat(kCursor + 0x08, 5.0f);
  PlantFloat(kCursor + 0x04, 30.0f);
  PlantText("L:");
  PlantU16(kFlags + 1, 0);
  EXPECT_EQ(kParseTextOption(TextCursorPtr(kCursor), kText, kFlags + 1, kFlags + 2), 2u);
  EXPECT_EQ(ReadU8(kFlags + 1), 1);
  EXPECT_EQ(ReadU8(kFlags + 2), 1);
  EXPECT_EQ(Field(0x04), 0.0f);
  EXPECT_EQ(Field(0x08), -7.0f);
  PlantText("O-3:");
  kParseTextOption(TextCursorPtr(kCursor), kText, kFlags + 1, kFlags + 2);
  EXPECT_EQ(ReadU32(kGlyphBaseWord), 0xFFFFFFFDu);
  PlantText("c:");
  kParseTextOption(TextCursorPtr(kCursor), kText, kFlags + 1, kFlags + 2);
  EXPECT_EQ(ReadU8(kCursor + 0x2C), 'c');
}

TEST_F(TextMetricsTest, AdvanceStepsOverCharactersWithTheirWidths) {
  PlantFloat(kWidths + 4 * 33, 8.0f);  // A
  PlantText("AB");
  NewCursor();
  EXPECT_EQ(Advance(0), 0u);  // no text
  EXPECT_EQ(ReadU8(kFlags), 0);
  EXPECT_EQ(ReadU8(kFlags + 1), 1);
  EXPECT_EQ(Advance(kText), kText + 1);
  EXPECT_EQ(ReadU8(kFlags), 'A');
  EXPECT_EQ(ReadU8(kFlags + 1), 0);
  EXPECT_EQ(Field(0x04), 0.0f);
  EXPECT_EQ(Field(0x0C), 8.0f);
  EXPECT_EQ(Advance(kText + 1), kText + 2);
  EXPECT_EQ(ReadU8(kFlags), 'B');
  EXPECT_EQ(Field(0x04), 8.0f);
  EXPECT_EQ(Advance(kText + 2), 0u);  // the end
  EXPECT_EQ(ReadU8(kFlags + 1), 1);
}

TEST_F(TextMetricsTest, AdvanceOptionGroupsBeforeACharacter) {
  NewCursor();
  PlantFloat(kCursor + 0x1C, 2.0f);
  PlantText("/W4:/h3:AB");  // both multiplied by the text scale
  EXPECT_EQ(Advance(kText), kText + 9);
  EXPECT_EQ(ReadU8(kFlags), 'A');
  EXPECT_EQ(Field(0x14), 4.0f);
  EXPECT_EQ(Field(0x18), 3.0f);
  EXPECT_EQ(Field(0x0C), 4.0f);  // the fixed advance

  NewCursor();
  PlantFloat(kCursor + 0x1C, 0.0f);
  PlantText("/W4:A");  // a text scale of zero gives zero
  Advance(kText);
  EXPECT_EQ(Field(0x14), 0.0f);

  NewCursor();
  PlantFloat(kCursor + 0x08, 0.0f);
  PlantText("/L:XY");  // the character after a line break is the next call's
  EXPECT_EQ(Advance(kText), kText + 3);
  EXPECT_EQ(ReadU8(kFlags), 'X');
  EXPECT_EQ(ReadU8(kFlags + 1), 1);
  EXPECT_EQ(Field(0x08), -12.0f);

  NewCursor();
  PlantText("  AB C");  // blanks at a line's start are dropped, later ones kept
  EXPECT_EQ(Advance(kText), kText + 3);
  EXPECT_EQ(ReadU8(kFlags), 'A');
  EXPECT_EQ(Advance(kText + 3), kText + 4);
  EXPECT_EQ(ReadU8(kFlags), 'B');
  EXPECT_EQ(Advance(kText + 4), kText + 5);
  EXPECT_EQ(ReadU8(kFlags), ' ');
}

TEST_F(TextMetricsTest, AdvanceRandomGroupSetsJitterAndSeedsTheStream) {
  std::vector<std::pair<uint32_t, int32_t>> seeds;
  RegisterDouble<void(uint32_t, int32_t)>(0x8223AC38, [&](uint32_t stream, int32_t value) {
    seeds.push_back({stream, value});
  });
  NewCursor();
  PlantText("/R7:A");
  Advance(kText);
  EXPECT_EQ(Field(0x10), 3.5f);
  EXPECT_EQ(seeds, (std::vector<std::pair<uint32_t, int32_t>>{{5, 7}}));
}

// A group without its colon ends at the text's end; the scan ran on through the memory after
// the terminator to the next colon there.
TEST_F(TextMetricsTest, AdvanceGroupWithoutColonStopsAtTheTerminator) {
  NewCursor();
  PlantText("/W5");
  PlantString(kText + 4, "xx:Q");
  EXPECT_EQ(Advance(kText), kText + 3);
  EXPECT_EQ(ReadU8(kFlags), 0);
  EXPECT_EQ(Advance(kText + 3), 0u);
  PlantText("/");
  EXPECT_EQ(Advance(kText), kText + 1);
  EXPECT_EQ(ReadU8(kFlags), 0);
  PlantText("W5");
  PlantString(kText + 3, "xx:Q");
  EXPECT_EQ(kParseTextOption(TextCursorPtr(kCursor), kText, kFlags + 1, kFlags + 2), 2u);
}

TEST_F(TextMetricsTest, MeasureTextLineCountsWhatFitsAndRestoresTheCursor) {
  NewCursor(35.0f);
  PlantText("ABCDE");
  const std::vector<uint8_t> before = ReadBytes(kCursor, 48);
  constexpr uint32_t kUsed = 0x82611100;
  EXPECT_EQ(kMeasureTextLine(TextCursorPtr(kCursor), scene::NodePtr(node_), kText,
                             vdk::GuestPtr<vdk::be_f32>(kUsed)),
            3);
  EXPECT_EQ(ReadFloat(kUsed), 30.0f);
  EXPECT_EQ(ReadBytes(kCursor, 48), before);
  PlantText("AB/L:CD");  // a line break ends the line
  EXPECT_EQ(kMeasureTextLine(TextCursorPtr(kCursor), scene::NodePtr(node_), kText,
                             vdk::GuestPtr<vdk::be_f32>(kUsed)),
            2);
  PlantFloat(kCursor, -1.0f);  // no limit: the image's default one
  PlantText("ABCDE");
  EXPECT_EQ(kMeasureTextLine(TextCursorPtr(kCursor), scene::NodePtr(node_), kText,
                             vdk::GuestPtr<vdk::be_f32>(kUsed)),
            5);
}

// A character whose advance reaches the limit exactly does not fit.
TEST_F(TextMetricsTest, MeasureTextLineStopsAtAnAdvanceReachingTheLimit) {
  constexpr uint32_t kUsed = 0x82611100;
  const struct {
    float limit;
    int16_t count;
    float used;
  } cases[] = {{30.0f, 2, 20.0f}, {30.5f, 3, 30.0f}, {10.0f, 0, 0.0f}};
  PlantText("ABC");
  for (const auto& c : cases) {
    NewCursor(c.limit);
    EXPECT_EQ(kMeasureTextLine(TextCursorPtr(kCursor), scene::NodePtr(node_), kText,
                               vdk::GuestPtr<vdk::be_f32>(kUsed)),
              c.count)
        << c.limit;
    EXPECT_EQ(ReadFloat(kUsed), c.used) << c.limit;
  }
}

// A scale-list count past the list's room (a stale or forged word) cycles over the entries the
// list has and never reads the width table behind it.
TEST_F(TextMetricsTest, ScaleCountPastTheListsRoomCyclesItsEntries) {
  for (uint32_t i = 0; i < 56; ++i) PlantFloat(kScaleList + 4 * i, 1.0f);
  PlantU32(kScaleCount, 200);
  NewCursor();
  PlantFloat(kCursor + 0x1C, 0.0f);
  PlantText(std::string(60, 'A'));
  kMeasureTextWidth(kText, TextCursorPtr(kCursor));
  EXPECT_EQ(Field(0x00), 600.0f);
}

TEST_F(TextMetricsTest, MeasureTextWidthTakesTheWidestLineAndCyclesTheScaleList) {
  NewCursor();
  PlantFloat(kCursor, 0.0f);
  PlantText("AB/L:ABC");
  kMeasureTextWidth(kText, TextCursorPtr(kCursor));
  EXPECT_EQ(Field(0x00), 30.0f);
  PlantText("ABC/L:AB");
  PlantFloat(kCursor, 0.0f);
  kMeasureTextWidth(kText, TextCursorPtr(kCursor));
  EXPECT_EQ(Field(0x00), 30.0f);

  PlantFloat(kScaleList + 0, 1.0f);
  PlantFloat(kScaleList + 4, 2.0f);
  PlantFloat(kScaleList + 8, 3.0f);
  PlantU32(kScaleCount, 3);
  PlantFloat(kCursor + 0x1C, 0.0f);
  PlantFloat(kCursor, 0.0f);
  PlantText("AAAA");  // the fourth character takes entry 0 again
  kMeasureTextWidth(kText, TextCursorPtr(kCursor));
  EXPECT_EQ(Field(0x00), 70.0f);
}

}  // namespace
}  // namespace tavo::engine::objects::test
