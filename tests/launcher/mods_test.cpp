/*
 * Checks how the mods script's printed output becomes a result, a message and ModRow entries, how
 * codes and states become text for the user, and how the script itself is started. The parsing
 * tests hand fixture bytes to ReadModsOutput, while the script tests go through RunModsScript and
 * compare the recorded argument lists. Failure codes meet the state texts in DescribeModState,
 * which adds the ModCodeMessage text where a mod cannot be applied. Expected texts are the English
 * ones, so they rely on an empty g_ui_text_map.
 */
#include "mods.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "localized_text.h"
#include "script_doubles.h"

namespace tavo::launcher {
namespace {

using test::FixtureBytes;
using test::ScriptDoubleTest;

// The fallback text: expected for an empty or unknown code, for a failure without a known code,
// and for an id that is refused before the script starts.
constexpr wchar_t kGeneric[] =
    L"The mod action could not be completed. Check the package and folder access.";
constexpr wchar_t kUnreadable[] =
    L"Mod data could not be read or written. Check folder access and try again.";
constexpr wchar_t kConflict[] = L"This mod conflicts with another enabled mod.";
constexpr wchar_t kInvalidPackage[] =
    L"The mod package is invalid. Choose a valid mod ZIP or folder.";

// ---- Printed rows ------------------------------------------------------------------------------

struct OutputCase {
  const char* name;
  const wchar_t* fixture;
  uint32_t exit_code;
  bool result;
  // nullptr: the message keeps the text it had before the call.
  const wchar_t* message;
  int rows;  // -1: the row list is left untouched
};

class ModsOutputTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(ModsOutputTest, GivesTheResultMessageAndRows) {
  const OutputCase& c = GetParam();
  // The old row and the "untouched" text tell "not written" apart from "written as empty". Refused
  // output must keep the old row, while accepted output without mods must remove it.
  std::vector<ModRow> rows(1);
  rows[0].id = L"previous";
  std::wstring message = L"untouched";
  const bool result = ReadModsOutput(FixtureBytes(std::wstring(L"mods\\") + c.fixture), c.exit_code,
                                     &rows, message);
  EXPECT_EQ(result, c.result);
  if (c.message != nullptr) {
    EXPECT_EQ(message, c.message);
  } else {
    EXPECT_EQ(message, L"untouched");
  }
  if (c.rows < 0) {
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, L"previous");
  } else {
    EXPECT_EQ(rows.size(), static_cast<size_t>(c.rows));
  }
}

// Two things decide the result: the exit code and the last result line. A good list with exit code
// 1 still delivers its three rows but returns false, and a conflict after an ok fails the run.
// Output that is not recognised as a whole, such as another version or text after the end, gives
// kUnreadable and leaves the rows alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModsOutputTest,
    ::testing::Values(
        OutputCase{"List", L"list_ok.txt", 0, true, nullptr, 3},
        OutputCase{"ListCrLf", L"list_crlf.txt", 0, true, nullptr, 3},
        OutputCase{"ListWithExitCode1", L"list_ok.txt", 1, false, nullptr, 3},
        OutputCase{"HeaderWithSpaces", L"header_spaces.txt", 0, true, nullptr, 0},
        OutputCase{"OtherVersion", L"version2.txt", 0, false, kUnreadable, -1},
        OutputCase{"TrailingBlankLines", L"trailing_blanks.txt", 0, true, nullptr, 0},
        OutputCase{"TextAfterEnd", L"text_after_end.txt", 0, false, kUnreadable, -1},
        OutputCase{"NoOutput", L"empty.txt", 0, false, kUnreadable, -1},
        OutputCase{"InterpreterError", L"interpreter_error.txt", 1, false, kUnreadable, -1},
        OutputCase{"InterpreterErrorExit0", L"interpreter_error.txt", 0, false, kUnreadable, -1},
        OutputCase{"ResultAlone", L"result_alone.txt", 0, false, kGeneric, 0},
        OutputCase{"OkThenConflict", L"ok_then_conflict.txt", 0, false, kConflict, 0},
        // The run succeeds; the earlier failure's message stays.
        OutputCase{"ConflictThenOk", L"conflict_then_ok.txt", 0, true, kConflict, 0},
        OutputCase{"LowerCaseCode", L"lowercase_code.txt", 0, false, kGeneric, 0},
        OutputCase{"NoResultLine", L"no_result.txt", 0, false, nullptr, 1},
        OutputCase{"TagsMustBeWholeFields", L"tag_with_space.txt", 0, true, nullptr, 0}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ModRowsTest, ReadsEveryFieldOfAModLine) {
  std::vector<ModRow> rows;
  std::wstring message;
  ASSERT_TRUE(ReadModsOutput(FixtureBytes(L"mods\\list_ok.txt"), 0, &rows, message));
  // Stops the test here on a wrong count, because the checks below index up to rows[2].
  ASSERT_EQ(rows.size(), 3u);
  // The initializer is positional, so adding or reordering ModRow fields shifts these values.
  // Comparing the whole row also covers the fields that have no check of their own.
  EXPECT_EQ(rows[0], (ModRow{L"hd-textures", L"active", L"HD Textures", L"2.0", L"", L"res-a",
                             L"Sharper textures.", true, 7, 0}));
  EXPECT_EQ(rows[1].partlyCovered, 1);
  EXPECT_EQ(rows[2].state, L"disabled_invalid");
  // The code travels with the row even though the mod is off; DescribeModState needs it to say why
  // the mod cannot be applied.
  EXPECT_EQ(rows[2].code, L"BAD_IMAGE");
  EXPECT_FALSE(rows[2].enabled);
}

// A carriage return left on a line would end up in its last field and make the rows differ.
TEST(ModRowsTest, CrLfOutputGivesTheSameRows) {
  std::vector<ModRow> lf;
  std::vector<ModRow> crlf;
  std::wstring message;
  ASSERT_TRUE(ReadModsOutput(FixtureBytes(L"mods\\list_ok.txt"), 0, &lf, message));
  ASSERT_TRUE(ReadModsOutput(FixtureBytes(L"mods\\list_crlf.txt"), 0, &crlf, message));
  EXPECT_EQ(lf, crlf);
}

// Absent fields become empty text, false and 0 instead of making the line fail. The empty state is
// then neither active nor disabled, so the description falls through to "Not applied: " with the
// fallback message for an empty code.
TEST(ModRowsTest, LineWithOnlyAnIdGivesAnEmptyRowThatIsOff) {
  std::vector<ModRow> rows;
  std::wstring message;
  ASSERT_TRUE(ReadModsOutput(FixtureBytes(L"mods\\mod_id_only.txt"), 0, &rows, message));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (ModRow{L"only-id", L"", L"", L"", L"", L"", L"", false, 0, 0}));
  EXPECT_EQ(DescribeModState(rows[0]), std::wstring(L"Not applied: ") + kGeneric);
}

// The expected values reach both ends of int32_t, 2147483647 and -2147483648. Arithmetic that
// wraps round would turn one end into the other.
TEST(ModRowsTest, NumbersAreReadWithoutOverflow) {
  std::vector<ModRow> rows;
  std::wstring message;
  ASSERT_TRUE(ReadModsOutput(FixtureBytes(L"mods\\numbers.txt"), 0, &rows, message));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].reservedNumber, -12);
  EXPECT_EQ(rows[0].partlyCovered, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(rows[1].reservedNumber, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(rows[1].partlyCovered, 5);
}

// A null row list is allowed and does not affect the result. The tests that run enable, disable,
// move and similar commands depend on this, as they pass nullptr.
TEST(ModRowsTest, ModLinesAreIgnoredWithoutARowList) {
  std::wstring message;
  EXPECT_TRUE(ReadModsOutput(FixtureBytes(L"mods\\list_ok.txt"), 0, nullptr, message));
  EXPECT_EQ(message, L"");
}

// ---- Texts -------------------------------------------------------------------------------------

struct CodeCase {
  const wchar_t* code;
  const wchar_t* message;
};

class ModCodeMessageTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(ModCodeMessageTest, MapsEveryCodeExactly) {
  EXPECT_EQ(ModCodeMessage(GetParam().code), GetParam().message);
}

constexpr wchar_t kMismatch[] = L"This mod does not match your game files or port version.";
constexpr wchar_t kNeedsMod[] =
    L"This mod needs another mod. Check its requirements and load order.";
constexpr wchar_t kDamaged[] = L"The mod is damaged. Reinstall it from its original package.";
constexpr wchar_t kTextMismatch[] =
    L"The translation does not fit the game files. Use a compatible mod package.";

// Matching is exact: "conflict" in lower case and "CONFLICT " with a trailing space are unknown
// codes. Unknown codes get the fallback text, so a code added to the script still shows a message
// before it has an entry of its own.
INSTANTIATE_TEST_SUITE_P(
    Codes, ModCodeMessageTest,
    ::testing::Values(
        CodeCase{L"NOT_A_MOD", kInvalidPackage}, CodeCase{L"BAD_IMAGE", kInvalidPackage},
        CodeCase{L"TOO_LARGE", kInvalidPackage}, CodeCase{L"UNSUPPORTED", kInvalidPackage},
        CodeCase{L"BAD_MANIFEST", kInvalidPackage}, CodeCase{L"UNSAFE_PACKAGE", kInvalidPackage},
        CodeCase{L"TARGET_CHANGED", kMismatch}, CodeCase{L"TARGET_MISSING", kMismatch},
        CodeCase{L"INCOMPATIBLE", kMismatch}, CodeCase{L"MISSING_DEPENDENCY", kNeedsMod},
        CodeCase{L"TEXT_GLYPH_MISSING", kNeedsMod}, CodeCase{L"CONFLICT", kConflict},
        CodeCase{L"DAMAGED", kDamaged}, CodeCase{L"STATE_DAMAGED", kDamaged},
        CodeCase{L"UNREADABLE", kUnreadable},
        CodeCase{L"NO_GAME_DATA", L"Game data is unavailable. Run setup to repair it."},
        CodeCase{L"TEXT_TOO_LONG", kTextMismatch}, CodeCase{L"TEXT_OVERLAP", kTextMismatch},
        CodeCase{L"", kGeneric}, CodeCase{L"conflict", kGeneric}, CodeCase{L"CONFLICT ", kGeneric},
        CodeCase{L"SOMETHING_NEW", kGeneric}));

struct StateCase {
  const wchar_t* state;
  int32_t partly_covered;
  const wchar_t* code;
  // Holds its own string because some cases join a prefix and a message at run time; a pointer to
  // that temporary would dangle once the case is built.
  std::wstring text;
};

class DescribeModStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(DescribeModStateTest, DescribesEachState) {
  ModRow row;
  row.state = GetParam().state;
  row.partlyCovered = GetParam().partly_covered;
  row.code = GetParam().code;
  EXPECT_EQ(DescribeModState(row), GetParam().text);
}

// The state is looked at before the code: "disabled" and "active" ignore CONFLICT, and only
// "disabled_invalid" and unknown states add the code's message. "Active" with a capital is an
// unknown state. For an active mod, a partlyCovered value other than 0 counts as covered, even -5.
INSTANTIATE_TEST_SUITE_P(
    States, DescribeModStateTest,
    ::testing::Values(StateCase{L"disabled_invalid", 0, L"BAD_IMAGE",
                                std::wstring(L"Off; it cannot be applied: ") + kInvalidPackage},
                      StateCase{L"disabled", 0, L"CONFLICT", L"Off"},
                      StateCase{L"active", 1, L"", L"Active (partly covered by a mod above it)"},
                      StateCase{L"active", -5, L"", L"Active (partly covered by a mod above it)"},
                      StateCase{L"active", 0, L"CONFLICT", L"Active"},
                      StateCase{L"Active", 0, L"CONFLICT",
                                std::wstring(L"Not applied: ") + kConflict},
                      StateCase{L"", 0, L"", std::wstring(L"Not applied: ") + kGeneric}));

// The prefix and the message are looked up separately and then joined, "Uygulanmadi: " plus
// "Cakisma.". The space after the colon is part of the prefix's key and has to be in its
// translation too.
TEST(ModTextsTest, AreLocalized) {
  g_ui_text_map[L"Off"] = L"Kapali";
  g_ui_text_map[kConflict] = L"Cakisma.";
  g_ui_text_map[L"Not applied: "] = L"Uygulanmadi: ";
  ModRow row;
  row.state = L"disabled";
  EXPECT_EQ(DescribeModState(row), L"Kapali");
  row.state = L"other";
  row.code = L"CONFLICT";
  EXPECT_EQ(DescribeModState(row), L"Uygulanmadi: Cakisma.");
  // This test has no fixture to clean up after it, and translations left behind would change the
  // texts that later tests compare.
  g_ui_text_map.clear();
}

// ---- Running the mods script -------------------------------------------------------------------

class ModsScriptTest : public ScriptDoubleTest {
 protected:
  // Builds the full argument list for one command. For {"enable", "x"} it is -B, the script's
  // path, enable, x, --home, the home folder, --rows. Python itself takes -B, which keeps it from
  // writing bytecode files, so it has to stand before the script's path.
  std::vector<std::wstring> Expected(const std::vector<std::wstring>& command) const {
    std::vector<std::wstring> arguments = {L"-B", std::wstring(kTools) + L"\\tavo_mods.py"};
    arguments.insert(arguments.end(), command.begin(), command.end());
    arguments.insert(arguments.end(), {L"--home", kHome, L"--rows"});
    return arguments;
  }
};

TEST_F(ModsScriptTest, ListFillsTheRows) {
  UseScenario(L"mods_list.scenario");
  std::vector<ModRow> rows;
  // ReadModsOutput leaves the message alone when a list succeeds, so the empty text expected below
  // shows that RunModsScript clears it beforehand.
  std::wstring message = L"stale";
  EXPECT_TRUE(RunModsScript({L"list"}, &rows, message));
  EXPECT_EQ(message, L"");
  EXPECT_EQ(rows.size(), 3u);
  const auto runs = RecordedRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], Expected({L"list"}));
}

// Ids come from third-party packages: spaces, quotes and backslashes must reach the script as one
// argument each, unchanged.
TEST_F(ModsScriptTest, ModIdsReachTheScriptExactly) {
  UseScenario(L"mods_action_ok.scenario");
  // These ids are hard cases of Windows command-line quoting. The final backslash of "C:\odd id\"
  // has to be doubled, or it would escape the closing quote. In the third id, the two backslashes
  // before the inner quote become four, plus one that escapes the quote itself.
  const std::vector<std::vector<std::wstring>> commands = {
      {L"enable", L"my mod \"v2\""},         {L"disable", L"C:\\odd id\\"},
      {L"remove", L"back\\\\\"slash"},       {L"move", L"a b", L"up"},
      {L"import", L"C:\\Mods\\New Mod.zip"},
  };
  for (const auto& command : commands) {
    std::wstring message;
    EXPECT_TRUE(RunModsScript(command, nullptr, message));
  }
  const auto runs = RecordedRuns();
  // Run i is compared with command i, so the counts have to match before the loop indexes both
  // lists.
  ASSERT_EQ(runs.size(), commands.size());
  for (size_t i = 0; i < commands.size(); ++i)
    EXPECT_EQ(runs[i], Expected(commands[i]));
}

// The refusal comes before a process is started: no run is recorded and the row list keeps its one
// row. A leading dash is enough, even when it is the whole id, because the script could take such
// an argument for an option.
TEST_F(ModsScriptTest, IdThatLooksLikeAnOptionIsNeverPassedOn) {
  UseScenario(L"mods_action_ok.scenario");
  for (const wchar_t* id : {L"--home", L"-B", L"-"}) {
    std::vector<ModRow> rows(1);
    std::wstring message;
    EXPECT_FALSE(RunModsScript({L"enable", id}, &rows, message));
    EXPECT_EQ(message, kGeneric);
    EXPECT_EQ(rows.size(), 1u);
  }
  EXPECT_TRUE(RecordedRuns().empty());
}

// The message stays empty because the ok result supplies no failure text, so a caller has to go by
// the return value and not by the message.
TEST_F(ModsScriptTest, NonZeroExitFailsEvenWithAnOkResult) {
  UseScenario(L"mods_action_failed_exit.scenario");
  std::wstring message;
  EXPECT_FALSE(RunModsScript({L"enable", L"x"}, nullptr, message));
  EXPECT_EQ(message, L"");
}

// With no process there is no output to parse, so the rows stay as they were and the message
// differs from the one for unreadable output.
TEST_F(ModsScriptTest, InterpreterThatCannotStartLeavesTheRows) {
  g_app_state.pythonPath = L"Z:\\no\\such\\python.exe";
  std::vector<ModRow> rows(2);
  std::wstring message;
  EXPECT_FALSE(RunModsScript({L"list"}, &rows, message));
  EXPECT_EQ(message, L"The mod component could not be started.");
  EXPECT_EQ(rows.size(), 2u);
}

}  // namespace
}  // namespace tavo::launcher
