// The name-entry page and its keyboard: typing into and deleting from the name (a full name, the
// last cell, an empty name, upper-casing of typed letters), accept on a key (the delete key, a
// selection past the last key, keys stored as the key text holds them), and the page's drawing
// (the selection pulled back onto the last key, a key text that is not a whole number of rows
// drawn only up to its last key, the confirm row's place and highlight, the cursor cell).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend_ui_pages_fixture.h"

namespace {

namespace ui = tavo::frontend::ui;
using tavo::test::UiCall;

constexpr uint32_t kNormal = 0xFFF5E9CF;
constexpr uint32_t kHighlight = 0xFFFFDA00;

class FrontendUiPagesNameEntryTest : public tavo::test::UiPagesTest {
 protected:
  // The keyboard as the front end opens name entry: 10 columns, 5 rows, the confirm row selected.
  void OpenKeyboard(uint8_t capacity) {
    for (uint32_t i = 0; i < 10; ++i) PlantU8(kNameBuffer + i, 0);
    PlantU32(kNameCursor, 0);
    PlantU32(kKeyColumn, 6);
    PlantU32(kKeyRow, 4);
    PlantU32(kKeyColumns, 10);
    PlantU32(kKeyRows, 5);
    PlantU8(kNameCapacity, capacity);
  }
  std::string Name() const { return ReadString(kNameBuffer, 9); }
  int32_t Word(uint32_t address) const { return static_cast<int32_t>(ReadU32(address)); }
};

TEST_F(FrontendUiPagesNameEntryTest, TypingAndDeletingFollowTheCursorRules) {
  struct Case {
    const char* what;
    std::string keys;  // 'a'..'z' and others typed; '<' deletes
    std::string name;
    int32_t cursor;
    int32_t key_row;
  };
  const Case cases[] = {
      {"letters are upper-cased", "ab", "AB", 2, 0},
      {"a full name leaves the cursor on the last cell", "abcde", "ABCDE", 4, 4},
      {"typing into a full name replaces the last character", "abcdex", "ABCDX", 4, 4},
      {"a delete on the filled last cell keeps the cursor", "abcde<", "ABCD", 4, 4},
      {"a second delete moves back", "abcde<<", "ABC", 3, 4},
      {"a delete on an empty name", "<", "", 0, 0},
      {"digits and marks are stored as typed", "a1-", "A1-", 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenKeyboard(5);
    PlantU32(kKeyRow, 0);  // a key row selected
    for (char ch : c.keys) {
      if (ch == '<') {
        ui::TypeNameCharacter('q', 1);
      } else {
        ui::TypeNameCharacter(static_cast<uint8_t>(ch), 0);
      }
    }
    EXPECT_EQ(Name(), c.name);
    EXPECT_EQ(Word(kNameCursor), c.cursor);
    // Filling the last cell moves the selection to the confirm row (4).
    EXPECT_EQ(Word(kKeyRow), c.key_row);
  }
}

TEST_F(FrontendUiPagesNameEntryTest, KeysTypeAsTheKeyTextHoldsThemAndTheLastKeyDeletes) {
  SetEntryText(39, "abcdefghijklm<");  // 14 keys: a full row and four more, '<' deletes
  OpenKeyboard(7);
  PlantU32(kKeyRow, 0);
  PlantU32(kKeyColumn, 2);
  ui::PressNameEntryKey();
  PlantU32(kKeyRow, 1);
  PlantU32(kKeyColumn, 0);
  ui::PressNameEntryKey();
  EXPECT_EQ(Name(), "ck");  // not upper-cased
  EXPECT_EQ(Word(kNameCursor), 2);

  // A selection past the last key acts as the delete key and moves onto it.
  PlantU32(kKeyRow, 1);
  PlantU32(kKeyColumn, 8);
  ui::PressNameEntryKey();
  EXPECT_EQ(Word(kKeyColumn), 3);
  EXPECT_EQ(Name(), "c");
  EXPECT_EQ(Word(kNameCursor), 1);
  // On the delete key itself.
  ui::PressNameEntryKey();
  EXPECT_EQ(Name(), "");
  EXPECT_EQ(Word(kNameCursor), 0);
}

TEST_F(FrontendUiPagesNameEntryTest, AWildCursorOrCapacityNeverWritesOutsideTheName) {
  OpenKeyboard(200);  // more cells than the 10-byte buffer holds
  PlantU8(kNameBuffer + 10, 0x5A);  // the byte after the buffer
  PlantU32(kKeyRow, 0);
  for (int i = 0; i < 20; ++i) ui::TypeNameCharacter('z', 0);
  EXPECT_EQ(Name(), "ZZZZZZZZZ");
  EXPECT_EQ(ReadU8(kNameBuffer + 9), 0);  // the terminator stays
  EXPECT_EQ(ReadU8(kNameBuffer + 10), 0x5A);
  PlantU32(kNameCursor, 0xFFFFFFF0);  // a negative cursor
  ui::TypeNameCharacter('y', 0);
  ui::TypeNameCharacter('y', 1);
  EXPECT_EQ(Name(), "ZZZZZZZZZ");
}

TEST_F(FrontendUiPagesNameEntryTest, TheGridStopsAtTheLastKeyAndTheConfirmRowFollowsIt) {
  SetEntryText(39, "abcdefghijklm<");  // 14 keys on 10 columns: two key rows
  SetEntryText(40, "Name?");
  SetEntryText(64, "OK");
  OpenKeyboard(7);
  PlantU32(kKeyRow, 1);
  PlantU32(kKeyColumn, 7);  // past the last key of row 1
  ui::DrawNameEntryPage();
  EXPECT_EQ(Word(kKeyColumn), 3);  // pulled back onto the last key

  std::vector<std::string> keys;
  std::vector<float> key_y;
  for (const auto& c : ui_.TextCalls()) {
    if (c.f[1] >= 400.0f && c.f[1] < 590.0f) {
      keys.push_back(c.text);
      key_y.push_back(c.f[1]);
    }
  }
  // Each key once, row by row (y 400 and 480); nothing past the key text.
  ASSERT_EQ(keys.size(), 14u);
  EXPECT_EQ(keys.front(), "a");
  EXPECT_EQ(keys.back(), "<");
  EXPECT_EQ(key_y[9], 400.0f);
  EXPECT_EQ(key_y[10], 480.0f);
  // The selected key (row 1, column 3: '<') is the highlighted one.
  for (const auto& c : ui_.TextCalls()) {
    if (c.text == "<") {
      EXPECT_EQ(c.colour, kHighlight);
    } else if (c.text == "a") {
      EXPECT_EQ(c.colour, kNormal);
    }
  }
  // The confirm row sits under the two key rows, not highlighted while a key row is selected.
  const auto texts = ui_.TextCalls();
  const auto confirm = std::find_if(texts.begin(), texts.end(),
                                    [](const auto& c) { return c.text == "OK"; });
  ASSERT_NE(confirm, texts.end());
  EXPECT_EQ(confirm->f[1], 590.0f);  // 430 + 80 x 2
  EXPECT_EQ(confirm->colour, kNormal);
}

TEST_F(FrontendUiPagesNameEntryTest, TheNameShowsItsCursorCellAndThePromptLeadsIt) {
  SetEntryText(39, "abcdefghij<");
  SetEntryText(40, "Name?");
  SetEntryText(64, "OK");
  OpenKeyboard(5);
  PlantString(kNameBuffer, "AB");
  PlantU32(kNameCursor, 2);
  ui::DrawNameEntryPage();
  const auto texts = ui_.TextCalls();
  ASSERT_GE(texts.size(), 6u);
  // The prompt, two typed characters, the cursor cell (highlighted), two placeholders.
  EXPECT_EQ(texts[0].text, "Name?");
  EXPECT_EQ(texts[1].text, "A");
  EXPECT_EQ(texts[2].text, "B");
  EXPECT_EQ(texts[3].text, "_");
  EXPECT_EQ(texts[3].colour, kHighlight);
  EXPECT_EQ(texts[4].text, ".");
  EXPECT_EQ(texts[5].text, ".");
  // The first cell starts after the prompt (5 characters: 5 screen units, times the scale 10).
  EXPECT_EQ(texts[1].f[0], texts[0].f[0] + 50.0f);
  // The confirm row is selected (row 4): drawn highlighted.
  const auto confirm = std::find_if(texts.begin(), texts.end(),
                                    [](const auto& c) { return c.text == "OK"; });
  ASSERT_NE(confirm, texts.end());
  EXPECT_EQ(confirm->colour, kHighlight);
  EXPECT_EQ(confirm->f[1], 590.0f);  // 11 keys: two key rows
}

TEST_F(FrontendUiPagesNameEntryTest, WildSelectionWordsWrapAsThe32BitWordsDo) {
  SetEntryText(39, "abc<");
  OpenKeyboard(5);
  PlantU32(kKeyRow, 0x7FFFFFFF);
  PlantU32(kKeyRows, 0x80000000);  // the confirm row wraps to 0x7FFFFFFF
  PlantU32(kKeyColumns, 0x7FFFFFFF);
  PlantU32(kKeyColumn, 5);
  ui::DrawNameEntryPage();
  ui::PressNameEntryKey();  // row x columns + column wraps past the last key: the delete key
  EXPECT_EQ(Name(), "");
  PlantU32(kKeyRows, 0x80000000);
  ui::TypeNameCharacter('a', 0);
  EXPECT_EQ(Name(), "A");
}

TEST_F(FrontendUiPagesNameEntryTest, APromptLongerThanItsLineIsCut) {
  SetLongEntryText(40, std::string(600, 'p'));
  SetEntryText(39, "ab<");
  OpenKeyboard(5);
  ui::DrawNameEntryPage();
  const auto texts = ui_.TextCalls();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0].text, std::string(299, 'p'));
}

}  // namespace
