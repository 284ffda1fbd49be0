/*
 * Checks how edited settings become a set-preset command line, how freshly read values are copied
 * into an open model, and what RunSave reports for each way a save can end. The command tests
 * apply one edit to UnchangedState and compare the full argument list, order included. The run
 * tests place nearly the same state in g_app_state, choose a scenario, call RunSave and then
 * inspect the outcome, the global model and the recorded command lines. A successful save is
 * followed by a second script run that reads the model again, and just the saved part of that goes
 * into the live model.
 */
#include "settings_save.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script_doubles.h"
#include "settings_stream.h"

namespace tavo::launcher {
namespace {

using test::FixtureBytes;
using test::ScriptDoubleTest;
using Args = std::vector<std::wstring>;

// The model of streams/valid.txt: settings fullscreen (preference; Vanilla 1, HD+ 1), shadows
// (preset; low, high) and volume (preset; 5, 7); keyboard actions jump and fire; layouts qwerty
// (jump Space, fire Mouse1+Ctrl) and azerty (jump Space only); controller buttons A, B, LT.
SettingsModel ValidModel() {
  SettingsModel model;
  UiTextMap text_map;
  std::wstring language;
  std::wstring error;
  // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
  // function that returns one.
  EXPECT_TRUE(
      ReadSettingsStream(FixtureBytes(L"streams\\valid.txt"), 0, model, text_map, language, error));
  return model;
}

// An edit state with no changes against the qwerty layout: Vanilla, the stored values, the layout's
// keys, every button acting as itself.
SettingsAppState UnchangedState() {
  SettingsAppState state;
  state.toolsFolder = L"C:\\t";
  state.homeFolder = L"C:\\h";
  state.model = ValidModel();
  // The index stands for the profile sent as --preset: 0 is vanilla, 1 is hdplus and 2 is custom,
  // as the cases below show.
  state.editProfileIndex = 0;
  // Shadows and volume both differ from their Vanilla values, low and 5, so the Vanilla case also
  // proves that preset settings are not sent there. Fullscreen is a preference and goes out with
  // each profile.
  state.editValues = {{L"fullscreen", L"0"}, {L"shadows", L"high"}, {L"volume", L"6"}};
  state.editKeyboardLayout = L"qwerty";
  // An empty second text means that the action has no second key.
  state.editKeyBindings = {{L"jump", {L"Space", L""}}, {L"fire", {L"Mouse1", L"Ctrl"}}};
  state.editPadBindings = {{L"A", L"A"}, {L"B", L"B"}, {L"LT", L"LT"}};
  return state;
}

// The -B option keeps Python from writing bytecode files next to the script. The order matters,
// since whole argument lists are compared.
const Args kStart = {L"-B", L"C:\\t\\tavo_installer.py", L"set-preset", L"--home", L"C:\\h"};

Args Concat(std::initializer_list<Args> parts) {
  Args all;
  for (const Args& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct ArgumentsCase {
  const char* name;
  // Works on a new UnchangedState for each case, so one case's edits cannot reach another.
  std::function<void(SettingsAppState&)> edit;
  Args expected;  // after the script start, before "--result-file"
};

class SaveArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(SaveArgumentsTest, BuildsTheSetPresetCommand) {
  SettingsAppState state = UnchangedState();
  GetParam().edit(state);
  const Args arguments = SaveCommandArguments(state, L"tr", L"C:\\Temp\\tav1.tmp");
  // Chosen after the edit has run, because a case may set the releases folder, whose option stands
  // between --home and --preset.
  const Args start = state.releasesFolder.empty()
                         ? kStart
                         : Concat({kStart, {L"--releases", state.releasesFolder}});
  EXPECT_EQ(arguments,
            Concat({start, GetParam().expected, {L"--result-file", L"C:\\Temp\\tav1.tmp"}}));
}

// --keyboard and --pad are sent even when nothing was remapped. --key is different: it appears
// when at least one action differs from the layout's defaults.
const Args kUnchangedKeysAndPad = {L"--keyboard", L"qwerty", L"--pad"};
const Args kRevision = {L"--expect-revision", L"rev-41"};

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveArgumentsTest,
    ::testing::Values(
        ArgumentsCase{"VanillaWithoutEdits", [](SettingsAppState&) {},
                      Concat({{L"--preset", L"vanilla", L"--set", L"language=tr", L"fullscreen=0"},
                              kUnchangedKeysAndPad,
                              kRevision})},
        ArgumentsCase{"HdPlusSendsNoBase",
                      [](SettingsAppState& s) {
                        s.editProfileIndex = 1;
                        // A base is set and shadows differs from the HD+ value, yet neither is
                        // sent: both matter for the custom profile alone.
                        s.editCustomBase = L"hdplus";
                        s.editValues[L"shadows"] = L"low";
                      },
                      Concat({{L"--preset", L"hdplus", L"--set", L"language=tr", L"fullscreen=0"},
                              kUnchangedKeysAndPad,
                              kRevision})},
        ArgumentsCase{"CustomOnHdPlusSendsWhatDiffersFromHdPlus",
                      [](SettingsAppState& s) {
                        s.editProfileIndex = 2;
                        s.editCustomBase = L"hdplus";
                        s.editValues[L"shadows"] = L"high";  // the HD+ value: not sent
                        s.editValues[L"volume"] = L"5";      // only the Vanilla value: sent
                      },
                      Concat({{L"--preset", L"custom", L"--base", L"hdplus", L"--set",
                               L"language=tr", L"fullscreen=0", L"volume=5"},
                              kUnchangedKeysAndPad,
                              kRevision})},
        ArgumentsCase{"CustomOnAnyOtherBaseComparesWithVanilla",
                      [](SettingsAppState& s) {
                        s.editProfileIndex = 2;
                        // A base other than hdplus is compared with the Vanilla values, low and 5.
                        // So shadows=high is sent and volume 5 is not, the reverse of the case
                        // above, while the base name itself is passed on unchanged.
                        s.editCustomBase = L"nightly";
                        s.editValues[L"shadows"] = L"high";
                        s.editValues[L"volume"] = L"5";
                      },
                      Concat({{L"--preset", L"custom", L"--base", L"nightly", L"--set",
                               L"language=tr", L"fullscreen=0", L"shadows=high"},
                              kUnchangedKeysAndPad,
                              kRevision})},
        ArgumentsCase{"CustomWithEmptyBaseAndAMissingValue",
                      [](SettingsAppState& s) {
                        s.editProfileIndex = 2;
                        // An empty base leaves out the --base pair altogether, and the comparison
                        // is again with Vanilla, so volume 5 is not sent.
                        s.editCustomBase = L"";
                        // A setting without an edit value counts as the empty text. That differs
                        // from "low", so it is sent as "shadows=".
                        s.editValues.erase(L"shadows");
                        s.editValues[L"volume"] = L"5";
                      },
                      Concat({{L"--preset", L"custom", L"--set", L"language=tr", L"fullscreen=0",
                               L"shadows="},
                              kUnchangedKeysAndPad,
                              kRevision})},
        ArgumentsCase{
            "ChangedKeysWithOneKeyEach",
            [](SettingsAppState& s) {
              // The comma stays when the first key is empty, giving "jump=,Enter", so that Enter
              // remains the second key. When the second key is empty the comma goes too, giving
              // "fire=Mouse1".
              s.editKeyBindings[L"jump"] = {L"", L"Enter"};
              s.editKeyBindings[L"fire"] = {L"Mouse1", L""};
            },
            Concat({{L"--preset", L"vanilla", L"--set", L"language=tr", L"fullscreen=0",
                     L"--keyboard", L"qwerty", L"--key", L"jump=,Enter", L"fire=Mouse1", L"--pad"},
                    kRevision})},
        ArgumentsCase{"ActionWithoutALayoutDefaultIsSent",
                      [](SettingsAppState& s) { s.editKeyboardLayout = L"azerty"; },
                      Concat({{L"--preset", L"vanilla", L"--set", L"language=tr", L"fullscreen=0",
                               L"--keyboard", L"azerty", L"--key", L"fire=Mouse1,Ctrl", L"--pad"},
                              kRevision})},
        ArgumentsCase{"UnknownLayoutSendsOnlyItsId",
                      [](SettingsAppState& s) {
                        // No layout matches this id, so there are no defaults to compare with and
                        // no --key part is built, even though fire now has another key.
                        s.editKeyboardLayout = L"QWERTY";  // ids compare exactly
                        s.editKeyBindings[L"fire"] = {L"X", L""};
                      },
                      Concat({{L"--preset", L"vanilla", L"--set", L"language=tr", L"fullscreen=0",
                               L"--keyboard", L"QWERTY", L"--pad"},
                              kRevision})},
        ArgumentsCase{"RemappedAndMissingButtons",
                      [](SettingsAppState& s) {
                        // A button is sent when its target is not the button itself. A stays out,
                        // B goes as "B=LT", and the erased LT counts as an empty target and goes
                        // as "LT=".
                        s.editPadBindings[L"B"] = L"LT";
                        s.editPadBindings.erase(L"LT");
                      },
                      Concat({{L"--preset", L"vanilla", L"--set", L"language=tr", L"fullscreen=0",
                               L"--keyboard", L"qwerty", L"--pad", L"B=LT", L"LT="},
                              kRevision})},
        ArgumentsCase{"NoRevisionAndAReleasesFolder",
                      [](SettingsAppState& s) {
                        // An empty revision drops the --expect-revision pair instead of sending an
                        // empty value.
                        s.model.revision.clear();
                        s.releasesFolder = L"D:\\rel";
                      },
                      Concat({{L"--preset", L"vanilla", L"--set", L"language=tr", L"fullscreen=0"},
                              kUnchangedKeysAndPad})}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(CopySavedStateTest, CopiesOnlyTheSavedStateByPosition) {
  SettingsModel to = ValidModel();
  // Stands for a control of the open window. The copy must keep it, which is why values are copied
  // into the live model instead of replacing that model.
  to.settings[0].controlWindow = reinterpret_cast<HWND>(0x10);
  SettingsModel from;
  from.settingsState = L"ok";
  from.profile = L"custom";
  from.customBase = L"hdplus";
  from.revision = L"rev-42";
  from.gameRunning = false;
  from.product = L"not copied";
  // The source has five settings against three in the target, and below one key input against two.
  // The copy has to stop at the shorter list in both directions, without growing the target or
  // touching the entries left over.
  from.settings.resize(5);
  for (size_t i = 0; i < from.settings.size(); ++i) {
    // No key matches one in the target, yet the values must arrive: entries are paired by position
    // and ids are not compared. Both models therefore need their settings in the same order.
    from.settings[i].key = L"other";
    from.settings[i].value = L"v" + std::to_wstring(i);
  }
  from.keyInputs.resize(1);
  from.keyInputs[0].binding = {L"F", L"G"};
  from.keyboardLayout = L"azerty";
  from.padBindings = {{L"A", L"B"}};

  CopySavedState(from, to);
  EXPECT_EQ(to.profile, L"custom");
  EXPECT_EQ(to.customBase, L"hdplus");
  EXPECT_EQ(to.revision, L"rev-42");
  EXPECT_FALSE(to.gameRunning);
  EXPECT_EQ(to.product, L"Brisko HD native");
  ASSERT_EQ(to.settings.size(), 3u);
  EXPECT_EQ(to.settings[0].key, L"fullscreen");
  EXPECT_EQ(to.settings[0].value, L"v0");
  EXPECT_EQ(to.settings[2].value, L"v2");
  EXPECT_EQ(to.settings[0].controlWindow, reinterpret_cast<HWND>(0x10));
  EXPECT_EQ(to.keyInputs[0].binding, (TextPair{L"F", L"G"}));
  // The source has no second key input, so this binding keeps what the stream gave it.
  EXPECT_EQ(to.keyInputs[1].binding, (TextPair{L"Mouse1", L"Ctrl"}));
  EXPECT_EQ(to.keyboardLayout, L"azerty");
  EXPECT_EQ(to.padBindings, (std::map<std::wstring, std::wstring>{{L"A", L"B"}}));
}

// ---- Saving through the settings script --------------------------------------------------------

constexpr wchar_t kCouldNotSave[] =
    L"Not saved: Settings could not be saved. Check folder access and try again.";

class SaveRunTest : public ScriptDoubleTest {
 protected:
  void SetUp() override {
    // The base SetUp comes first so that the values below are laid over the state it leaves. They
    // are copied one by one because assigning the whole state would also bring in the made-up
    // folders C:\\t and C:\\h.
    ScriptDoubleTest::SetUp();
    SettingsAppState unchanged = UnchangedState();
    g_app_state.model = unchanged.model;
    g_app_state.editValues = unchanged.editValues;
    g_app_state.editKeyboardLayout = unchanged.editKeyboardLayout;
    g_app_state.editKeyBindings = unchanged.editKeyBindings;
    g_app_state.editPadBindings = unchanged.editPadBindings;
    g_app_state.editProfileIndex = 2;
    g_app_state.editCustomBase = L"hdplus";
    g_ui_language = L"tr";
    // With no texts loaded, a status stays in English although the language is "tr", until a
    // reload or a test fills the map.
    g_ui_text_map.clear();
  }

  // The result file named on the recorded set-preset command line.
  std::wstring RecordedResultFile() const {
    // RunSave picks the file name itself, so the recorded command line is where a test can learn
    // it. The result is empty when no run names such a file.
    for (const auto& run : RecordedRuns()) {
      // Comparing i + 1 with the size keeps the following argument in range and also handles an
      // empty run, where size() - 1 would wrap around.
      for (size_t i = 0; i + 1 < run.size(); ++i) {
        if (run[i] == L"--result-file") return run[i + 1];
      }
    }
    return {};
  }
};

TEST_F(SaveRunTest, SuccessRefreshesTheSavedStateOfTheModel) {
  UseScenario(L"save_ok.scenario");
  // Copied before the save, because RunSave puts the new revision and values into the global model
  // while the recorded command was built from the old ones.
  const SettingsAppState before = g_app_state;
  const SaveOutcome outcome = RunSave();
  EXPECT_TRUE(outcome.saved);
  EXPECT_TRUE(outcome.reloaded);
  EXPECT_FALSE(outcome.statusIsError);
  // Localized by the reloaded texts.
  EXPECT_EQ(outcome.status, L"Kaydedildi, yeni.");
  const SettingsModel& m = g_app_state.model;
  EXPECT_EQ(m.revision, L"rev-42");
  EXPECT_EQ(m.profile, L"custom");
  EXPECT_EQ(m.customBase, L"hdplus");
  EXPECT_FALSE(m.gameRunning);
  EXPECT_EQ(m.keyboardLayout, L"azerty");
  EXPECT_EQ(m.keyboardExtra, L"saved-keyboard-extra");
  EXPECT_EQ(m.padExtra, L"saved-pad-extra");
  EXPECT_EQ(m.product, L"Brisko HD native");  // not part of the saved state
  ASSERT_EQ(m.settings.size(), 3u);           // the reload's fourth setting is not taken
  EXPECT_EQ(m.settings[0].value, L"1");
  EXPECT_EQ(m.settings[2].value, L"5");
  EXPECT_EQ(m.keyInputs[1].binding, (TextPair{L"Mouse2", L""}));
  EXPECT_EQ(m.padBindings.at(L"B"), L"B");

  const auto runs = RecordedRuns();
  // The first run is the set-preset call and the second is the reload. Index 2 holds the
  // subcommand, after -B and the script path.
  ASSERT_EQ(runs.size(), 2u);
  const std::wstring result_file = RecordedResultFile();
  ASSERT_FALSE(result_file.empty());
  EXPECT_EQ(runs[0], SaveCommandArguments(before, L"tr", result_file));
  // The result file is temporary and must be gone by the time RunSave returns.
  EXPECT_FALSE(test::FileExists(result_file));
  EXPECT_EQ(runs[1][2], L"launcher-model");
}

TEST_F(SaveRunTest, SecondSaveSendsTheReloadedRevision) {
  UseScenario(L"save_ok.scenario");
  ASSERT_TRUE(RunSave().saved);
  UseScenario(L"save_ok.scenario");
  ASSERT_TRUE(RunSave().saved);
  const auto runs = RecordedRuns();
  ASSERT_FALSE(runs.empty());
  // This is the second save's command, since choosing a scenario again begins a new record of
  // runs. The first save sent rev-41; sending that again would make the script see the user's own
  // earlier save as a change made elsewhere.
  const Args& save = runs[0];
  const auto revision = std::find(save.begin(), save.end(), L"--expect-revision");
  ASSERT_NE(revision, save.end());
  EXPECT_EQ(*(revision + 1), L"rev-42");
}

// Holds successes as well as failures. The two flags are separate because a save can count while
// the reload after it fails.
struct FailureCase {
  const char* name;
  const wchar_t* scenario;
  bool saved;
  bool reloaded;
  std::wstring status;
  bool is_error;
};

class SaveOutcomeTest : public SaveRunTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SaveOutcomeTest, ReportsTheOutcome) {
  UseScenario(GetParam().scenario);
  const SaveOutcome outcome = RunSave();
  EXPECT_EQ(outcome.saved, GetParam().saved);
  EXPECT_EQ(outcome.reloaded, GetParam().reloaded);
  EXPECT_EQ(outcome.status, GetParam().status);
  EXPECT_EQ(outcome.statusIsError, GetParam().is_error);
  const std::wstring result_file = RecordedResultFile();
  // Without a recorded name the check below would pass without having looked at a real file, so
  // the test stops here first.
  ASSERT_FALSE(result_file.empty());
  EXPECT_FALSE(test::FileExists(result_file));
  // With no reload the model keeps its old revision, even when the save itself went through.
  if (!GetParam().reloaded) {
    EXPECT_EQ(g_app_state.model.revision, L"rev-41");
  }
}

// The two stale cases differ in the exit code: with 0 the save counts as done and is reloaded,
// whatever the result file says. A failed reload is not shown as an error, and its status stays in
// English because no new texts arrived.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveOutcomeTest,
    ::testing::Values(
        FailureCase{"Stale", L"save_stale.scenario", false, false,
                    L"Not saved: The settings were changed elsewhere (for example in the game) "
                    L"after this window opened. Close Settings and open it again.",
                    true},
        FailureCase{"StaleMarkWithExitCode0IsASuccess", L"save_stale_exit0.scenario", true, true,
                    L"Kaydedildi, yeni.", false},
        FailureCase{"ScriptFailed", L"save_failed.scenario", false, false, kCouldNotSave, true},
        FailureCase{"ReloadFailsButTheSaveCounts", L"save_reload_fails.scenario", true, false,
                    L"Saved. The settings apply the next time the game starts.", false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(SaveRunTest, InterpreterThatCannotStartIsReported) {
  g_app_state.pythonPath = L"Z:\\no\\such\\python.exe";
  // Just the prefix is translated here. The reason keeps its English text, which shows that the
  // two parts are looked up separately and then joined.
  g_ui_text_map[L"Not saved: "] = L"Kaydedilmedi: ";
  const SaveOutcome outcome = RunSave();
  EXPECT_FALSE(outcome.saved);
  EXPECT_EQ(outcome.status, L"Kaydedilmedi: The settings component could not be started.");
  EXPECT_TRUE(outcome.statusIsError);
  EXPECT_EQ(g_app_state.model.revision, L"rev-41");
}

}  // namespace
}  // namespace tavo::launcher
