// The console's keyboard step: the keyboard's kind and update result, the invoked flags, the
// toggle control claiming the step, accepted characters appended in upper case up to 77, and an
// edit line without its NUL; the reset and the plain setters and getters.
#include <string>
#include <vector>

#include "script_console_fixture.h"

namespace tavo::script::console::test {
namespace {

// One keyboard step is run against planted state, and the tests check which parts of it changed.
// The step updates the keyboard device, clears the invoked flags, asks the toggle control, and
// only then looks at the typed character. Each stage can end the step, so what is left untouched
// shows how far it got. Reset and the plain accessors work on the same fields.
class EditingTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    PlantU32(kConsoleSetWord,
             PlantText("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz 0123456789"));
    PlantKeyboard(0);
    // The table goes in before the flags because planting it zeroes them. Flags, completion cursor
    // and prefix all start non-zero so that a step clearing them can be told from one that leaves
    // them alone.
    PlantCommands({{"a", "A", "", 0, 0}, {"b", "B", "", 0, 0}});
    PlantU8(CommandAt(0) + 14, 1);
    PlantU8(CommandAt(1) + 14, 1);
    PlantU32(kCompletionCursor, CommandAt(1));
    PlantU8(kPrefix, 'S');
  }
};

TEST_F(EditingTest, ALowerCaseCharacterIsAppendedInUpperCase) {
  PlantLine(kEditLine, "sp");
  Type('a');
  EXPECT_EQ(ConsoleKeyInput(), 0u);
  EXPECT_EQ(Line(kEditLine), "SPA");  // the whole line upper-cased
  EXPECT_EQ(ReadU8(kPrefix), 0xFF);
  EXPECT_EQ(ReadU32(kCompletionCursor), 0u);
  // The update routine is called once, with the device and a second argument of 0.
  EXPECT_EQ(updates_, (std::vector<std::pair<uint32_t, uint32_t>>{{kKeyboard, 0}}));
  EXPECT_EQ(Invoked(0), 0);
  EXPECT_EQ(Invoked(1), 0);
}

TEST_F(EditingTest, TheLineTakesSeventySevenCharacters) {
  PlantLine(kEditLine, std::string(76, 'K'));
  Type('z');
  ConsoleKeyInput();
  std::string full(76, 'K');
  full += 'Z';
  EXPECT_EQ(Line(kEditLine), full);
  // The first step has already set the prefix byte to 0xFF, so it is planted again to show that
  // the ignored character invalidates it too.
  PlantU8(kPrefix, 'S');
  Type('y');
  ConsoleKeyInput();
  EXPECT_EQ(Line(kEditLine), full);  // full: ignored
  EXPECT_EQ(ReadU8(kPrefix), 0xFF);  // but the prefix is invalidated
}

TEST_F(EditingTest, AnEditLineWithoutItsNulIsFullAndNothingPastItIsWritten) {
  // With all 78 bytes filled the line counts as full, and it is not even upper-cased. The prefix
  // starts at the very next byte; only its first byte may change, to the 0xFF mark, so "PREE" has
  // to survive.
  PlantBytes(kEditLine, std::vector<uint8_t>(78, 'w'));
  PlantLine(kPrefix, "SPREE");
  Type('a');
  ConsoleKeyInput();
  EXPECT_EQ(ReadBytes(kEditLine, 78), std::vector<uint8_t>(78, 'w'));
  EXPECT_EQ(ReadString(kPrefix + 1, 78), "PREE");
}

TEST_F(EditingTest, ACharacterTheConsoleDoesNotAcceptChangesNothingButTheFlags) {
  PlantLine(kEditLine, "GO");
  // '#' is not in the planted set. Prefix and cursor stay as they were, so a completion cycle in
  // progress is not broken off by a refused key.
  Type('#');
  EXPECT_EQ(ConsoleKeyInput(), 0u);
  EXPECT_EQ(Line(kEditLine), "GO");
  EXPECT_EQ(ReadU8(kPrefix), 'S');
  EXPECT_EQ(ReadU32(kCompletionCursor), CommandAt(1));
  EXPECT_EQ(Invoked(0), 0);
}

TEST_F(EditingTest, TheToggleControlClaimsTheStepEvenWithACharacterTyped) {
  PlantToggle();
  toggle_ = 1;
  PlantLine(kEditLine, "GO");
  Type('a');
  EXPECT_EQ(ConsoleKeyInput(), 2u);
  EXPECT_EQ(Line(kEditLine), "GO");
  EXPECT_EQ(ReadU8(kPrefix), 'S');
  EXPECT_EQ(Invoked(1), 0);  // flags cleared first
  toggle_ = 0x101;           // the low byte is 1
  EXPECT_EQ(ConsoleKeyInput(), 2u);
  // The typed 'a' is still in the keyboard state from the earlier steps, so as soon as the toggle
  // stops claiming the step it is appended and "GO" becomes "GOA".
  toggle_ = 2;  // only 1 fires
  EXPECT_EQ(ConsoleKeyInput(), 0u);
  EXPECT_EQ(Line(kEditLine), "GOA");
}

TEST_F(EditingTest, NoStepWithoutAnActiveKeyboardOrAnUpdate) {
  PlantLine(kEditLine, "GO");
  Type('a');
  // A source kind other than 2 stops the step before the device is updated, and so does a null
  // device further down; the update count therefore stays at 1 after the middle case.
  PlantU8(kKeyboardSource, 1);
  EXPECT_EQ(ConsoleKeyInput(), 0u);
  EXPECT_TRUE(updates_.empty());
  PlantU8(kKeyboardSource, 2);
  update_result_ = 0x10000;  // the low 16 bits are what counts
  EXPECT_EQ(ConsoleKeyInput(), 0u);
  EXPECT_EQ(updates_.size(), 1u);
  // A failed update returns before the flags are cleared, unlike the toggle and refused-character
  // cases.
  EXPECT_EQ(Invoked(0), 1);
  EXPECT_EQ(Line(kEditLine), "GO");
  PlantU32(kKeyboardSource + 4, 0);
  update_result_ = 1;
  EXPECT_EQ(ConsoleKeyInput(), 0u);
  EXPECT_EQ(updates_.size(), 1u);
}

TEST_F(EditingTest, ResetEmptiesTheConsole) {
  PlantLine(kCommandLine, "CMD");
  PlantLine(kEditLine, "EDIT");
  for (uint32_t k = 0; k < 10; ++k)
    PlantLine(HistoryLine(k), "OLD");
  PlantU32(kHistoryCursor, 5);
  PlantU32(kToggleControl, kToggle);
  PlantU32(kAuxWord, 9);
  ResetConsole();
  // The prefix is marked with 0xFF, not emptied: an empty prefix is a valid one that completion
  // matches with every name.
  EXPECT_EQ(ReadU8(kPrefix), 0xFF);
  EXPECT_EQ(ReadU8(kCommandLine), 0);
  EXPECT_EQ(ReadString(kCommandLine + 1), "MD");  // only the first byte
  EXPECT_EQ(ReadU8(kEditLine), 0);
  for (uint32_t k = 0; k < 10; ++k)
    EXPECT_EQ(ReadU8(HistoryLine(k)), 0) << k;
  EXPECT_EQ(ReadU32(kHistoryCursor), 0u);
  EXPECT_EQ(ReadU32(kCompletionCursor), 0u);
  EXPECT_EQ(ReadU32(kToggleControl), 0u);
  EXPECT_EQ(ReadU32(kAuxWord), 0u);
}

TEST_F(EditingTest, SettersAndGetters) {
  SetConsoleToggleControl(0x82001234);
  SetConsoleAuxWord(77);
  EXPECT_EQ(ReadU32(kToggleControl), 0x82001234u);
  EXPECT_EQ(ReadU32(kAuxWord), 77u);
  EXPECT_EQ(GetConsoleEditLine(), kEditLine);
  EXPECT_EQ(GetConsoleCommandLine(), kCommandLine);
  PlantU32(kHistoryCursor, 4);
  PlantLine(HistoryLine(3), "KEEP");
  ClearConsoleHistory();
  EXPECT_EQ(ReadU8(HistoryLine(3)), 0);
  EXPECT_EQ(ReadString(HistoryLine(3) + 1), "EEP");
  // Clearing the history empties the lines by their first byte but leaves the cursor where it was;
  // only the full reset sets it to 0.
  EXPECT_EQ(ReadU32(kHistoryCursor), 4u);
}

}  // namespace
}  // namespace tavo::script::console::test
