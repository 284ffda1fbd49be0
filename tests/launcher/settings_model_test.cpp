/*
 * Checks the settings model at three levels: the plain record with its copy and move behaviour,
 * the reader that turns a captured text stream into a model, and the loader that runs the settings
 * script and reads what it prints. Reader tests go through StreamRead, which passes a fixture to
 * ReadSettingsStream and keeps all its outputs for comparison. Loader tests build on
 * ScriptDoubleTest: they choose a scenario or alter g_app_state first, then call
 * LoadSettingsModel, then look at the recorded command lines. A successful load also changes the
 * global language and texts, so its effects reach beyond the model passed in.
 */
#include "settings_model.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script_doubles.h"
#include "settings_stream.h"
#include "text_ops.h"

namespace tavo::launcher {
namespace {

using test::FixtureBytes;
using test::ScriptDoubleTest;

// ---- The model record --------------------------------------------------------------------------

TEST(SettingsModelTest, NewModelHasOnlyItsLanguageSet) {
  const SettingsModel model;
  // The language starts as "en", so a model that nothing was read into still names one. The
  // header-only stream test below relies on the same default.
  EXPECT_EQ(model.language, L"en");
  EXPECT_EQ(model.home, L"");
  EXPECT_EQ(model.filesNumber, 0);
  EXPECT_FALSE(model.gameRunning);
  EXPECT_FALSE(model.lastRunFailed);
  EXPECT_TRUE(model.settings.empty());
  EXPECT_TRUE(model.padBindings.empty());
}

TEST(SettingsModelTest, CopiedSettingIsIndependentOfItsSource) {
  SettingEntry source;
  source.key = L"shadows";
  source.choices = {{L"0", L"Off"}, {L"1", L"Low"}, {L"2", L"Mid"}, {L"3", L"High"}};
  source.groupOverride = L"advanced";
  SettingEntry copy = source;
  EXPECT_EQ(copy.choices, source.choices);
  EXPECT_EQ(copy.groupOverride, L"advanced");
  // Both an element and the length of the copy are changed: the copy goes from four choices to
  // three, while the source must keep four and still say "Off". Shared storage would show up in
  // one check or the other.
  copy.choices[0].second = L"None";
  copy.choices.pop_back();
  EXPECT_EQ(source.choices.size(), 4u);
  EXPECT_EQ(source.choices[0].second, L"Off");
}

// The standard leaves a moved-from string valid but unspecified, so the empty texts checked here
// are a promise of SettingsModel itself. An emptied model is also not the same as a new one: its
// language is "", not "en".
TEST(SettingsModelTest, MovedFromModelIsLeftEmpty) {
  SettingsModel source;
  source.home = L"C:\\Games";
  source.language = L"tr";
  source.settings.resize(2);
  source.padBindings[L"A"] = L"B";
  SettingsModel target;
  target = std::move(source);
  EXPECT_EQ(target.home, L"C:\\Games");
  EXPECT_EQ(target.language, L"tr");
  EXPECT_EQ(target.settings.size(), 2u);
  EXPECT_EQ(target.padBindings.at(L"A"), L"B");
  // NOLINTBEGIN(bugprone-use-after-move): the moved-from state is what is tested.
  EXPECT_EQ(source.home, L"");
  EXPECT_EQ(source.language, L"");
  EXPECT_TRUE(source.settings.empty());
  EXPECT_TRUE(source.padBindings.empty());
  // The move above was an assignment; this one uses the move constructor, which has to empty its
  // source in the same way.
  SettingsModel constructed(std::move(target));
  EXPECT_EQ(constructed.language, L"tr");
  EXPECT_EQ(target.language, L"");
  // NOLINTEND(bugprone-use-after-move)
}

// Index 1 holds an empty field and index 3 lies past the end, yet both give the empty text. A
// record reader can therefore ask for optional trailing fields without checking the count, but
// cannot tell a missing field from an empty one.
TEST(FieldAtTest, GivesTheEmptyTextPastTheLastField) {
  const std::vector<std::wstring> fields = {L"TAG", L"", L"two"};
  EXPECT_EQ(FieldAt(fields, 0), L"TAG");
  EXPECT_EQ(FieldAt(fields, 1), L"");
  EXPECT_EQ(FieldAt(fields, 2), L"two");
  EXPECT_EQ(FieldAt(fields, 3), L"");
}

// ---- Reading a captured stream -----------------------------------------------------------------

// A stream read with a text map and language of the test's own.
struct StreamRead {
  bool ok = false;
  SettingsModel model;
  // The starting text map, language and error are values no test expects from a fixture, so a test
  // can tell an output that was replaced from one that was left alone.
  UiTextMap text_map = {{L"old", L"eski"}};
  std::wstring language = L"old";
  std::wstring error = L"untouched";

  // The member initializers have run before this body starts, so the model, map and texts passed
  // by reference already hold their starting values. The fixture name is relative to the streams
  // folder.
  StreamRead(const std::wstring& fixture, uint32_t exit_code = 0) {
    ok = ReadSettingsStream(FixtureBytes(L"streams\\" + fixture), exit_code, model, text_map,
                            language, error);
  }
};

TEST(SettingsStreamTest, ReadsEveryRecordOfACompleteStream) {
  const StreamRead read(L"valid.txt");
  ASSERT_TRUE(read.ok) << test::ToUtf8(read.error);
  // Success does not write the error text, so a caller must look at the return value and not at
  // whether the error is empty.
  EXPECT_EQ(read.error, L"untouched");
  const SettingsModel& m = read.model;
  EXPECT_EQ(m.home, L"C:\\Games\\Brisko HD");
  EXPECT_EQ(m.product, L"Brisko HD native");
  EXPECT_EQ(m.version, L"1.1.0");
  EXPECT_EQ(m.installState, L"ok");
  EXPECT_EQ(m.filesState, L"ok");
  EXPECT_EQ(m.filesNumber, 12);
  EXPECT_EQ(m.missingFile, L"data\\core.pak");
  EXPECT_EQ(m.dataState, L"ok");
  EXPECT_EQ(m.dataExtra, L"data-extra");
  EXPECT_TRUE(m.gameRunning);
  EXPECT_EQ(m.lastSession, L"2024-05-01_1200");
  EXPECT_EQ(m.lastRunExtra, L"last-extra");
  EXPECT_TRUE(m.lastRunFailed);
  EXPECT_EQ(m.languageKey, L"language");
  EXPECT_EQ(m.language, L"tr");
  // The language of the stream goes to two places, the model and the caller's own variable, and
  // the two must agree.
  EXPECT_EQ(read.language, L"tr");
  EXPECT_EQ(m.settingsState, L"ok");
  EXPECT_EQ(m.profile, L"hdplus");
  EXPECT_EQ(m.customBase, L"vanilla");
  EXPECT_EQ(m.profileName, L"HD+");
  EXPECT_EQ(m.settingsExtra, L"settings-extra");
  EXPECT_EQ(m.revision, L"rev-41");
  EXPECT_EQ(m.keyboardState, L"ok");
  EXPECT_EQ(m.keyboardLayout, L"qwerty");
  EXPECT_EQ(m.keyboardExtra, L"keyboard-extra");
  EXPECT_EQ(m.keyNote, L"Mouse buttons can be assigned too.");
  EXPECT_EQ(m.padState, L"ok");
  EXPECT_EQ(m.padExtra, L"pad-extra");

  ASSERT_EQ(m.presets.size(), 3u);
  EXPECT_EQ(m.presets[1], (TextTriple{L"hdplus", L"HD+", L"Sharper and smoother."}));
  EXPECT_EQ(m.groups, (std::vector<TextPair>{{L"display", L"Display"}, {L"audio", L"Audio"}}));
  ASSERT_EQ(m.settings.size(), 3u);
  const SettingEntry& shadows = m.settings[1];
  EXPECT_EQ(shadows.key, L"shadows");
  EXPECT_EQ(shadows.group, L"display");
  EXPECT_EQ(shadows.kind, L"preset");
  EXPECT_EQ(shadows.category, L"video");
  EXPECT_EQ(shadows.label, L"Shadows");
  EXPECT_EQ(shadows.help, L"Shadow quality.");
  EXPECT_EQ(shadows.detail, L"slow");
  EXPECT_EQ(shadows.vanillaValue, L"low");
  EXPECT_EQ(shadows.hdplusValue, L"high");
  EXPECT_EQ(shadows.value, L"high");
  EXPECT_EQ(shadows.choices, (std::vector<TextPair>{{L"low", L"Low"}, {L"high", L"High"}}));
  EXPECT_EQ(shadows.requiresKey, L"fullscreen");
  EXPECT_EQ(shadows.requiresValue, L"1");
  EXPECT_FALSE(shadows.isSlider);
  EXPECT_TRUE(m.settings[2].isSlider);
  // The whole map is compared, so the pair old/eski that StreamRead starts with has to be gone: a
  // read replaces the texts and does not merge into them.
  EXPECT_EQ(
      read.text_map,
      (UiTextMap{{L"Off", L"Kapali"},
                 {L"Saved. The settings apply the next time the game starts.", L"Kaydedildi."}}));

  ASSERT_EQ(m.keyLayouts.size(), 2u);
  EXPECT_EQ(m.keyLayouts[0].text, L"US");
  EXPECT_EQ(m.keyLayouts[0].defaults.at(L"fire"), (TextPair{L"Mouse1", L"Ctrl"}));
  EXPECT_EQ(m.keyLayouts[1].defaults.size(), 1u);
  EXPECT_EQ(m.keyGroups, (std::vector<TextPair>{{L"move", L"Movement"}}));
  ASSERT_EQ(m.keyInputs.size(), 2u);
  const KeyInputEntry& fire = m.keyInputs[1];
  EXPECT_EQ(fire.id, L"fire");
  EXPECT_EQ(fire.group, L"move");
  EXPECT_EQ(fire.text, L"fire-text");
  EXPECT_EQ(fire.label, L"Fire");
  // The two flags of this entry differ, so a reader that mixed up their fields would fail here.
  EXPECT_TRUE(fire.firstFlag);
  EXPECT_FALSE(fire.required);
  EXPECT_TRUE(m.keyInputs[0].required);
  EXPECT_EQ(fire.binding, (TextPair{L"Mouse1", L"Ctrl"}));
  ASSERT_EQ(m.keyNames.size(), 2u);
  EXPECT_EQ(m.keyNames[0].text, L"space-text");
  EXPECT_TRUE(m.keyNames[0].flag);
  // A key name can hold several scan codes. They stay as texts, prefix included, and are not
  // turned into numbers.
  EXPECT_EQ(m.keyNames[1].scanCodes, (std::vector<std::wstring>{L"1D", L"E01D"}));
  EXPECT_EQ(m.keyFallbacks, (std::vector<TextPair>{{L"Mouse4", L"Mouse1"}}));
  EXPECT_EQ(m.keyShares, (std::vector<KeyShareRule>{{L"Space", L"jump", L"fire"}}));
  ASSERT_EQ(m.padButtons.size(), 3u);
  EXPECT_EQ(m.padButtons[2], (TextTriple{L"LT", L"Left trigger", L"trigger"}));
  EXPECT_EQ(m.padGroups, (std::vector<TextPair>{{L"actions", L"Actions"}}));
  ASSERT_EQ(m.padActions.size(), 2u);
  EXPECT_EQ(m.padActions[1].label, L"Aim");
  EXPECT_EQ(m.padBindings,
            (std::map<std::wstring, std::wstring>{{L"A", L"A"}, {L"B", L"LT"}, {L"LT", L"B"}}));
}

// Order rules, repeated records, missing and extra fields, and values read literally.
TEST(SettingsStreamTest, AppliesRecordsToEveryEarlierMatchAndTheLastOneWins) {
  const StreamRead read(L"records.txt");
  ASSERT_TRUE(read.ok) << test::ToUtf8(read.error);
  const SettingsModel& m = read.model;
  ASSERT_EQ(m.settings.size(), 2u);
  // Both settings must end with the same choices, requirement and slider mark, because a record
  // that names a key is applied to each earlier setting with that key and not just to the first or
  // last.
  for (const SettingEntry& s : m.settings) {
    EXPECT_EQ(s.choices, (std::vector<TextPair>{{L"x", L"X"}, {L"y", L"Y"}}));
    EXPECT_EQ(s.requiresKey, L"second");
    EXPECT_EQ(s.requiresValue, L"2");
    EXPECT_TRUE(s.isSlider);
  }
  EXPECT_EQ(m.settings[0].value, L"c");
  EXPECT_EQ(m.settings[1].kind, L"preference");
  EXPECT_EQ(m.settings[1].label, L"");
  EXPECT_EQ(m.filesState, L"missing");
  // The number is signed and stored as read; a negative one is neither refused nor raised to zero.
  EXPECT_EQ(m.filesNumber, -3);
  EXPECT_FALSE(m.gameRunning);    // "true" is not the flag "1"
  EXPECT_FALSE(m.lastRunFailed);  // nor is "1 "
  EXPECT_EQ(m.languageKey, L"language");
  // An empty language from the stream is stored as it is. It overwrites the default "en", and
  // nothing falls back to it.
  EXPECT_EQ(m.language, L"");
  EXPECT_EQ(read.language, L"");
  EXPECT_EQ(m.settingsState, L"ok");
  EXPECT_EQ(m.profile, L"hdplus");
  EXPECT_EQ(m.customBase, L"");
  // The empty text is an ordinary key in this map, and a repeated text keeps its latest
  // translation.
  EXPECT_EQ(read.text_map, (UiTextMap{{L"", L""}, {L"Off", L"second"}}));
  ASSERT_EQ(m.keyLayouts.size(), 2u);
  for (const KeyLayoutEntry& layout : m.keyLayouts) {
    EXPECT_EQ(layout.defaults, (std::map<std::wstring, TextPair>{{L"jump", {L"Enter", L"Space"}}}));
  }
  ASSERT_EQ(m.keyInputs.size(), 1u);
  EXPECT_EQ(m.keyInputs[0].binding, (TextPair{L"Shift", L"Space"}));
  ASSERT_EQ(m.keyNames.size(), 2u);
  // An empty scan code field gives a list with one empty text, not an empty list, so code that
  // walks the codes has to expect an empty item.
  EXPECT_EQ(m.keyNames[0].scanCodes, std::vector<std::wstring>{L""});
  EXPECT_EQ(m.keyNames[1].id, L"Back\\slash");
  // The stream has no escape sequences: the backslash and the letter n at the end are two ordinary
  // characters, not a line feed.
  EXPECT_EQ(m.keyNames[1].scanCodes, (std::vector<std::wstring>{L"2B", L"E02B\\n"}));
}

TEST(SettingsStreamTest, RefusedStreamLeavesModelTextsAndLanguageAlone) {
  // One stream is refused for its contents although the exit code is 0. The other is the complete
  // stream that reads well elsewhere, refused because its exit code is 1.
  for (const auto& [fixture, exit_code] :
       std::vector<std::pair<std::wstring, uint32_t>>{{L"crlf.txt", 0}, {L"valid.txt", 1}}) {
    // The constructor already performs one read, which replaces the map and the language, so the
    // values to be preserved are set after it.
    StreamRead read(L"header_only.txt");
    read.model.home = L"kept";
    read.text_map = {{L"old", L"eski"}};
    read.language = L"old";
    EXPECT_FALSE(ReadSettingsStream(FixtureBytes(L"streams\\" + fixture), exit_code, read.model,
                                    read.text_map, read.language, read.error));
    EXPECT_EQ(read.model.home, L"kept");
    EXPECT_EQ(read.text_map, (UiTextMap{{L"old", L"eski"}}));
    EXPECT_EQ(read.language, L"old");
  }
}

// Here the read returns false and still replaces the model, the texts and the language. A caller
// cannot take a false result as a promise that its arguments are unchanged; that holds just for a
// refused stream.
TEST(SettingsStreamTest, AcceptedButIncompleteStreamStillRebuildsEverything) {
  const StreamRead read(L"header_only.txt");
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.error,
            L"The Settings components do not match. Run setup to repair this installation.");
  EXPECT_EQ(read.model.language, L"en");
  EXPECT_TRUE(read.text_map.empty());
  EXPECT_EQ(read.language, L"en");
}

TEST(SettingsStreamTest, ReloadDropsTheControlsOfThePreviousModel) {
  StreamRead read(L"valid.txt");
  ASSERT_TRUE(read.ok);
  // The handles are made-up non-null numbers. They are compared and never given to a window
  // function.
  read.model.settings[0].controlWindow = reinterpret_cast<HWND>(0x1234);
  read.model.settings[0].groupOverride = L"moved";
  read.model.keyInputs[0].keyButton = reinterpret_cast<HWND>(0x5678);
  // The same fixture is read again, so the same entries come back at the same positions, and what
  // differs is what the window had added to them. Code that needs its handles after a refresh has
  // to copy the saved values over instead, as CopySavedState does.
  ASSERT_TRUE(ReadSettingsStream(FixtureBytes(L"streams\\valid.txt"), 0, read.model, read.text_map,
                                 read.language, read.error));
  EXPECT_EQ(read.model.settings[0].controlWindow, nullptr);
  EXPECT_EQ(read.model.settings[0].groupOverride, L"");
  EXPECT_EQ(read.model.keyInputs[0].keyButton, nullptr);
}

// ---- Loading through the settings script -------------------------------------------------------

// One row of scenarios/model_cases.tsv: a scenario and the status line the no-UI mode prints.
struct ModelCase {
  std::wstring scenario;
  std::wstring status_line;
};

std::wstring UnescapeCaseText(const std::wstring& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The second condition keeps a lone backslash at the end as text and guarantees that the
    // increment below stays inside the string.
    if (text[i] != L'\\' || i + 1 == text.size()) {
      out.push_back(text[i]);
      continue;
    }
    const wchar_t next = text[++i];
    if (next == L't') {
      out.push_back(L'\t');
    } else if (next == L'r') {
      out.push_back(L'\r');
    } else if (next == L'n') {
      out.push_back(L'\n');
    } else if (next == L'u' && i + 4 < text.size()) {
      out.push_back(static_cast<wchar_t>(std::stoul(text.substr(i + 1, 4), nullptr, 16)));
      i += 4;
    } else {
      out.push_back(next);
    }
  }
  return out;
}

// Runs while the tests are being registered, before a fixture's SetUp, so it must not depend on
// anything set there.
std::vector<ModelCase> LoadModelCases() {
  std::vector<ModelCase> cases;
  const std::wstring text =
      DecodeText(ReadWholeFile(test::ScenarioPath(L"model_cases.tsv")), kUtf8CodePage);
  for (const std::wstring& line : SplitText(text, L'\n')) {
    if (line.empty() || line[0] == L'#') continue;
    // Splitting at the first tab happens before unescaping, so a tab written as \t in the status
    // line cannot be taken for the separator.
    const size_t tab = line.find(L'\t');
    if (tab == std::wstring::npos) continue;
    cases.push_back({line.substr(0, tab), UnescapeCaseText(line.substr(tab + 1))});
  }
  return cases;
}

// ScriptDoubleTest already brings the gtest base class, so the parameter comes from
// WithParamInterface; TestWithParam would add that base a second time.
class LoadSettingsModelTest : public ScriptDoubleTest,
                              public ::testing::WithParamInterface<ModelCase> {};

TEST_P(LoadSettingsModelTest, GivesTheErrorTextOfTheStatusLine) {
  UseScenario(GetParam().scenario);
  SettingsModel model;
  std::wstring error = L"untouched";
  const bool ok = LoadSettingsModel(model, error);
  const std::wstring& line = GetParam().status_line;
  const std::wstring ok_prefix = L"TAVO_LAUNCHER MODEL_OK ";
  const std::wstring failed_prefix = L"TAVO_LAUNCHER MODEL_FAILED ";
  if (line.starts_with(ok_prefix)) {
    EXPECT_TRUE(ok) << test::ToUtf8(error);
    EXPECT_EQ(model.profile, line.substr(ok_prefix.size()));
    EXPECT_EQ(error, L"untouched");
  } else {
    // The assertion stops a row that has neither prefix before substr, which throws when the line
    // is shorter than the prefix.
    ASSERT_TRUE(line.starts_with(failed_prefix));
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, line.substr(failed_prefix.size()));
  }
  // One run is expected for failing scenarios too: a failed load is not tried again.
  const auto runs = RecordedRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0],
            (std::vector<std::wstring>{L"-B", std::wstring(kTools) + L"\\tavo_installer.py",
                                       L"launcher-model", L"--home", kHome}));
}

INSTANTIATE_TEST_SUITE_P(Scenarios, LoadSettingsModelTest, ::testing::ValuesIn(LoadModelCases()),
                         [](const auto& param_info) {
                           // gtest accepts only letters, digits and underscores in these names, so
                           // the part from the first dot is cut: model_valid.scenario becomes
                           // model_valid. A name without a dot is used whole.
                           const std::wstring& name = param_info.param.scenario;
                           return test::ToUtf8(name.substr(0, name.find(L'.')));
                         });

class SettingsModelLoadTest : public ScriptDoubleTest {};

TEST_F(SettingsModelLoadTest, PassesTheReleasesFolderAndFillsTheGlobalTexts) {
  g_app_state.releasesFolder = L"D:\\Releases Folder";
  UseScenario(L"model_valid.scenario");
  SettingsModel model;
  std::wstring error;
  ASSERT_TRUE(LoadSettingsModel(model, error));
  // No language or map was passed in, so the loader itself has put both into the globals that
  // LocalizeText reads from.
  EXPECT_EQ(g_ui_language, L"tr");
  EXPECT_EQ(LocalizeText(L"Off"), L"Kapali");
  const auto runs = RecordedRuns();
  ASSERT_EQ(runs.size(), 1u);
  // The releases option adds two arguments to the usual five; the assertion keeps indexes 5 and 6
  // in range.
  ASSERT_EQ(runs[0].size(), 7u);
  EXPECT_EQ(runs[0][5], L"--releases");
  EXPECT_EQ(runs[0][6], L"D:\\Releases Folder");
}

TEST_F(SettingsModelLoadTest, NamesTheInterpreterThatCouldNotBeStarted) {
  // The script cannot start from this path, so no scenario is chosen. The model must stay as it
  // was, as with a refused stream.
  g_app_state.pythonPath = L"Z:\\no\\such\\python.exe";
  SettingsModel model;
  model.home = L"kept";
  std::wstring error;
  EXPECT_FALSE(LoadSettingsModel(model, error));
  EXPECT_EQ(error, L"the settings component could not be started (Z:\\no\\such\\python.exe)");
  EXPECT_EQ(model.home, L"kept");
}

}  // namespace
}  // namespace tavo::launcher
