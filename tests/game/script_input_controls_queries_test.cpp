// The control queries, name searches and resets, and their entries through the function table.
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

#include "script_input_controls_fixture.h"

namespace tavo::script::input::controls_test {
namespace {

// Checks what callers outside the update can ask of a control record and do to it, directly and,
// for some calls, through the function table. The state queries derive their answers from the one
// state word, so a single table of states covers them together. The resets write that word and the
// enabled byte, and the searches walk the control table up to its count and answer 0 when nothing
// matches. Address 0 stands for no control and must be accepted throughout.
constexpr uint32_t kNames = kPrograms + 0x1000;

// The answers expected for one state. State 3 is down with a hold time of 3, state -5 is up with a
// hold time of 5, and only 1 and -1 are the frame of the change itself.
struct StateCase {
  int32_t state;
  uint32_t just_pressed;
  uint32_t down;
  uint32_t just_released;
  uint32_t up;
  uint32_t hold_time;
  // The suite has no name generator, so this text is what identifies a failing case.
  friend std::ostream& operator<<(std::ostream& out, const StateCase& c) {
    return out << "state " << c.state;
  }
};

class StateQueryTest : public ControlsTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(StateQueryTest, AnswersFromTheState) {
  const StateCase& c = GetParam();
  const uint32_t control = ControlAt(0);
  PlantControl(control, 0, c.state);
  EXPECT_EQ(IsControlJustPressed(control), c.just_pressed);
  EXPECT_EQ(IsControlDown(control), c.down);
  EXPECT_EQ(kIsControlDown(control), c.down) << "through the function table";
  EXPECT_EQ(IsControlJustReleased(control), c.just_released);
  EXPECT_EQ(IsControlUp(control), c.up);
  EXPECT_EQ(GetControlState(control), c.state);
  EXPECT_EQ(GetControlHoldTime(control), c.hold_time);
}

// State 0 is neither down nor up. The smallest state has a hold time of 2147483648, which does not
// fit a signed 32-bit value, so the hold time is unsigned.
INSTANTIATE_TEST_SUITE_P(
    States, StateQueryTest,
    ::testing::Values(StateCase{1, 1, 1, 0, 0, 1}, StateCase{3, 0, 1, 0, 0, 3},
                      StateCase{-1, 0, 0, 1, 1, 1}, StateCase{-2, 0, 0, 0, 1, 2},
                      StateCase{-5, 0, 0, 0, 1, 5}, StateCase{0, 0, 0, 0, 0, 0},
                      StateCase{std::numeric_limits<int32_t>::max(), 0, 1, 0, 0, 2147483647u},
                      StateCase{std::numeric_limits<int32_t>::min(), 0, 0, 0, 1, 2147483648u}));

TEST_F(ControlsTest, NoControlAnswersAsAbsent) {
  PlantFloat(kZero, -0.0f);
  EXPECT_EQ(IsControlJustPressed(0), 0u);
  EXPECT_EQ(IsControlDown(0), 0u);
  EXPECT_EQ(IsControlJustReleased(0), 0u);
  EXPECT_EQ(IsControlUp(0), 1u);
  // An absent control reads as up and past the frame of its release. Its hold time is nevertheless
  // 0, not the 2 that a real state of -2 gives.
  EXPECT_EQ(GetControlState(0), -2);
  EXPECT_EQ(GetControlHoldTime(0), 0u);
  EXPECT_EQ(IsControlEnabled(0), 0);
  const float value = kGetControlValue(0);
  // The sign bit is tested as well because -0.0f == 0.0f holds, so the comparison alone would also
  // accept a plain zero.
  EXPECT_TRUE(value == 0.0f && std::signbit(value)) << "the image's default value";
  ResetAndEnableControl(0);
  ResetAndDisableControl(0);
}

TEST_F(ControlsTest, TheValueAndTheEnabledByteReadAsStored) {
  const uint32_t control = ControlAt(0);
  PlantControl(control, 0, 1, 2);
  PlantFloat(control + 20, -3.25f);
  EXPECT_EQ(kGetControlValue(control), -3.25f);
  EXPECT_EQ(GetControlValue(control), -3.25f);
  // The byte comes back as 2 and is not reduced to 1, so callers cannot take the answer for a
  // plain true or false.
  EXPECT_EQ(IsControlEnabled(control), 2);
}

TEST_F(ControlsTest, ResetsSetTheStateAndTheFlagButNotTheValue) {
  PlantControlTable(3);
  PlantControl(ControlAt(0), 0, 7, 0);
  PlantControl(ControlAt(1), 0, -1, 2);
  PlantControl(ControlAt(2), 0, 0, 1);
  PlantFloat(ControlAt(1) + 20, 0.5f);
  PlantControl(ControlAt(3), 0, 9, 0);  // past the count

  kResetAllControls();
  for (uint32_t i = 0; i < 3; ++i) {
    // A reset goes to -2 and not -1, so the control is up without also answering that it was just
    // released.
    EXPECT_EQ(ControlState(ControlAt(i)), -2) << i;
    EXPECT_EQ(ReadU8(ControlAt(i) + 24), 1) << i;
    EXPECT_EQ(IsControlUp(ControlAt(i)), 1u);
    EXPECT_EQ(IsControlJustReleased(ControlAt(i)), 0u);
    EXPECT_EQ(GetControlHoldTime(ControlAt(i)), 2u);
  }
  // The value belongs to evaluation; a reset leaves it at 0.5 until the control's program runs
  // again.
  EXPECT_EQ(ReadFloat(ControlAt(1) + 20), 0.5f);
  EXPECT_EQ(ControlState(ControlAt(3)), 9);

  DisableAllControls();
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(ReadU8(ControlAt(i) + 24), 0) << i;
  EXPECT_EQ(ReadU8(ControlAt(3) + 24), 0) << "past the count";

  // The single resets take a record's address and do not look at the count, so control 3 changes
  // here although the table holds three.
  kResetAndEnableControl(ControlAt(3));
  EXPECT_EQ(ReadU8(ControlAt(3) + 24), 1);
  EXPECT_EQ(ControlState(ControlAt(3)), -2);
  // Makes the state differ from -2 again, so that the disabling reset is seen to write it too.
  PlantU32(ControlAt(3) + 16, 5);
  kResetAndDisableControl(ControlAt(3));
  EXPECT_EQ(ReadU8(ControlAt(3) + 24), 0);
  EXPECT_EQ(ControlState(ControlAt(3)), -2);
}

class NameSearchTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    PlantString(kNames + 0x00, "Jump");
    PlantString(kNames + 0x10, "JUMP");
    PlantString(kNames + 0x20, "fire");
    PlantString(kNames + 0x30, "jump_");
    PlantString(kNames + 0x40, "jump");  // the text searched for
    PlantString(kNames + 0x50, "[fire]");
    PlantString(kNames + 0x60, "{FIRE}");
    // The last two arguments are the name and the alternative name, either of which may be 0. For
    // "jump", the names of controls 0 and 2 match, and the alternative names of controls 3 and 4.
    PlantControlTable(5);
    PlantControl(ControlAt(0), 0, -2, 1, kNames + 0x00, kNames + 0x20);
    PlantControl(ControlAt(1), 0, -2, 1, kNames + 0x30, kNames + 0x20);
    PlantControl(ControlAt(2), 0, -2, 1, kNames + 0x10, 0);
    PlantControl(ControlAt(3), 0, -2, 1, 0, kNames + 0x00);
    PlantControl(ControlAt(4), 0, -2, 1, kNames + 0x30, kNames + 0x10);
  }
};

TEST_F(NameSearchTest, TheNameSearchGivesTheLastMatchIgnoringCase) {
  EXPECT_EQ(GetControlCount(), 5u);
  // Controls 0 and 2 both match, and the later one wins. Control 1's "jump_" does not, so a name
  // must match in full and not just at its start.
  EXPECT_EQ(FindControlByName(kNames + 0x40), ControlAt(2));
  EXPECT_EQ(FindControlByName(kNames + 0x20), 0u);
  PlantU32(kControlCount, 2);
  EXPECT_EQ(FindControlByName(kNames + 0x40), ControlAt(0)) << "only the first two";
}

TEST_F(NameSearchTest, TheAlternativeNameSearchGivesTheFirstMatch) {
  EXPECT_EQ(FindControlByAltName(kNames + 0x20), ControlAt(0));
  // Controls 3 and 4 both match, and here the earlier one wins. Control 2 has no alternative name
  // and is passed over.
  EXPECT_EQ(FindControlByAltName(kNames + 0x40), ControlAt(3));
  EXPECT_EQ(FindControlByAltName(kNames + 0x30), 0u);
}

TEST_F(NameSearchTest, OnlyLettersFoldTheirCase) {
  // '[' and '{' differ by 0x20 as 'F' and 'f' do, but are no letters.
  PlantControl(ControlAt(0), 0, -2, 1, kNames + 0x50);
  EXPECT_EQ(FindControlByName(kNames + 0x60), 0u);
  // The same letters in the other case between equal brackets do match, so it was the bracket that
  // ruled out the first text.
  PlantString(kNames + 0x60, "[FIRE]");
  EXPECT_EQ(FindControlByName(kNames + 0x60), ControlAt(0));
}

// Logical control n is record n of the control table: 28 bytes apart from the table's address,
// none at or past the count, none while the table's address is 0.
TEST_F(ControlsTest, LogicalControlNIsRecordNOfTheTable) {
  PlantControlTable(61);
  struct Case {
    uint32_t n;
    uint32_t record;
  };
  // Record 43 is at 43 * 28 = 1204 and record 60 at 1680. For 0xFFFFFFFF the offset would wrap to
  // 28 bytes before the table, so n itself has to be held against the count.
  for (const Case& c : {Case{0, kRecords}, Case{43, kRecords + 1204}, Case{60, kRecords + 1680},
                        Case{61, 0}, Case{0xFFFFFFFF, 0}}) {
    EXPECT_EQ(ControlRecordAt(c.n), c.record) << c.n;
  }
  // The count is still 61, so n = 0 is in range and only the table's address can make the answer
  // 0.
  PlantU32(kControlTable, 0);
  EXPECT_EQ(ControlRecordAt(0), 0u);
}

TEST_F(ControlsTest, TheActiveFlagIsTheBlocksByte) {
  PlantU8(kControlsActive, 1);
  EXPECT_EQ(GetControlsActiveFlag(), 1);
}

}  // namespace
}  // namespace tavo::script::input::controls_test
