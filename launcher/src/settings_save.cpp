/*
 * Turns the edit state into one "set-preset" command line, runs it and brings the result back into
 * the app's model. Profile, setting pairs, keyboard, controller, expected revision and result file
 * are appended in that order, mostly as differences from a base or default. The run's exit code
 * and result file then decide the status text. After a successful run a fresh model is loaded, and
 * its saved state, including the revision, is copied over the old one so that the next save starts
 * from it.
 */
#include "settings_save.h"

#include <algorithm>

#include "keyboard_layouts.h"
#include "localized_text.h"
#include "script_runner.h"
#include "settings_stream.h"

namespace tavo::launcher {
namespace {

constexpr wchar_t kSavedText[] = L"Saved. The settings apply the next time the game starts.";
constexpr wchar_t kNotSavedPrefix[] = L"Not saved: ";
constexpr wchar_t kCouldNotSave[] =
    L"Settings could not be saved. Check folder access and try again.";
constexpr wchar_t kChangedElsewhere[] =
    L"The settings were changed elsewhere (for example in the game) after this window opened. "
    L"Close Settings and open it again.";
constexpr wchar_t kNotStarted[] = L"The settings component could not be started.";

// Any index other than 1 or 2, negative ones included, selects "vanilla".
const wchar_t* ProfileKey(int32_t profile_index) {
  switch (profile_index) {
    case 1:
      return L"hdplus";
    case 2:
      return L"custom";
    default:
      return L"vanilla";
  }
}

// The value a table holds for `key`, or the empty text (the table is not changed).
template <typename Map>
typename Map::mapped_type ValueOr(const Map& map, const std::wstring& key) {
  const auto found = map.find(key);
  return found == map.end() ? typename Map::mapped_type() : found->second;
}

// key=value pairs for --set: the interface language first, then every preference, then (Custom
// only) every profile setting whose value differs from the base profile's.
std::vector<std::wstring> SettingPairs(const SettingsAppState& state, const std::wstring& base,
                                       const std::wstring& ui_language) {
  const SettingsModel& model = state.model;
  std::vector<std::wstring> pairs = {model.languageKey + L"=" + ui_language};
  const bool custom = state.editProfileIndex == 2;
  for (const SettingEntry& setting : model.settings) {
    // A setting without an entry in the edit table counts as having an empty value, so a
    // preference is then sent as "key=".
    const std::wstring value = ValueOr(state.editValues, setting.key);
    bool send = false;
    if (setting.kind == L"preference") {
      send = true;
    } else if (custom) {
      // A base other than "hdplus", the empty one included, is compared with the vanilla values.
      // With base "hdplus" and an hdplusValue of "3", an edited "3" is left out and an edited "2"
      // is sent.
      send = value != (base == L"hdplus" ? setting.hdplusValue : setting.vanillaValue);
    }
    if (send) pairs.push_back(setting.key + L"=" + value);
  }
  return pairs;
}

// "--keyboard" and the layout, then "--key" and every binding that differs from the layout's
// default (only when the layout is known).
void AppendKeyboardArguments(const SettingsAppState& state, std::vector<std::wstring>& arguments) {
  arguments.push_back(L"--keyboard");
  arguments.push_back(state.editKeyboardLayout);
  // The layout name is sent even when the model does not know it. Without its defaults there is
  // nothing to compare with, so no bindings follow.
  const KeyLayoutEntry* layout = FindKeyboardLayout(state.model, state.editKeyboardLayout);
  if (layout == nullptr) return;
  std::vector<std::wstring> changed;
  for (const KeyInputEntry& input : state.model.keyInputs) {
    const TextPair binding = ValueOr(state.editKeyBindings, input.id);
    const auto default_binding = layout->defaults.find(input.id);
    // An action for which the layout has no default is always sent, even with both keys empty.
    if (default_binding != layout->defaults.end() && default_binding->second == binding) continue;
    // For the id "jump" and the keys "A" and "B" this gives "jump=A,B", with only the first key
    // "jump=A", with no key "jump=", and with only the second "jump=,B".
    std::wstring text = input.id + L"=" + binding.first;
    if (!binding.second.empty()) text += L"," + binding.second;
    changed.push_back(std::move(text));
  }
  // The option is added only when at least one binding follows it.
  if (changed.empty()) return;
  arguments.push_back(L"--key");
  arguments.insert(arguments.end(), changed.begin(), changed.end());
}

// "--pad" and every controller button that does not act as itself.
void AppendPadArguments(const SettingsAppState& state, std::vector<std::wstring>& arguments) {
  // Added even when no button is remapped, so "--pad" may stand without values.
  arguments.push_back(L"--pad");
  for (const TextTriple& button : state.model.padButtons) {
    const std::wstring target = ValueOr(state.editPadBindings, button.id);
    if (target != button.id) arguments.push_back(button.id + L"=" + target);
  }
}

SaveOutcome Failure(const wchar_t* reason) {
  SaveOutcome outcome;
  outcome.status = LocalizeText(kNotSavedPrefix) + LocalizeText(reason);
  outcome.statusIsError = true;
  return outcome;
}

}  // namespace

std::vector<std::wstring> SaveCommandArguments(const SettingsAppState& state,
                                               const std::wstring& ui_language,
                                               const std::wstring& result_file) {
  // The base matters only for Custom. For the other profiles it stays empty, which also leaves out
  // "--base".
  const std::wstring base = state.editProfileIndex == 2 ? state.editCustomBase : std::wstring();
  std::vector<std::wstring> arguments = SettingsScriptArguments(
      state.toolsFolder, state.homeFolder, state.releasesFolder, L"set-preset");
  arguments.push_back(L"--preset");
  arguments.push_back(ProfileKey(state.editProfileIndex));
  if (!base.empty()) {
    arguments.push_back(L"--base");
    arguments.push_back(base);
  }
  // This list is never empty because the language pair comes first, so "--set" has at least one
  // value.
  const std::vector<std::wstring> pairs = SettingPairs(state, base, ui_language);
  arguments.push_back(L"--set");
  arguments.insert(arguments.end(), pairs.begin(), pairs.end());
  AppendKeyboardArguments(state, arguments);
  AppendPadArguments(state, arguments);
  // A model without a revision sends no expectation at all, rather than an empty one.
  if (!state.model.revision.empty()) {
    arguments.push_back(L"--expect-revision");
    arguments.push_back(state.model.revision);
  }
  arguments.push_back(L"--result-file");
  arguments.push_back(result_file);
  return arguments;
}

void CopySavedState(const SettingsModel& from, SettingsModel& to) {
  to.settingsState = from.settingsState;
  to.profile = from.profile;
  to.customBase = from.customBase;
  // The next save passes this revision as "--expect-revision", so it has to move on together with
  // the values copied here.
  to.revision = from.revision;
  to.gameRunning = from.gameRunning;
  // Ids are not compared, so both models must list their settings in the same order. The shorter
  // length keeps the index inside both lists; with 40 and 38 entries the last two keep their old
  // values.
  const size_t settings = std::min(from.settings.size(), to.settings.size());
  for (size_t i = 0; i < settings; ++i)
    to.settings[i].value = from.settings[i].value;
  const size_t inputs = std::min(from.keyInputs.size(), to.keyInputs.size());
  for (size_t i = 0; i < inputs; ++i)
    to.keyInputs[i].binding = from.keyInputs[i].binding;
  to.keyboardState = from.keyboardState;
  to.keyboardLayout = from.keyboardLayout;
  to.keyboardExtra = from.keyboardExtra;
  to.padState = from.padState;
  to.padExtra = from.padExtra;
  to.padBindings = from.padBindings;
}

SaveOutcome RunSave() {
  SettingsAppState& state = g_app_state;
  // Without a result file the command cannot be made as it must be; nothing is run.
  const std::wstring result_file = CreateResultFile();
  if (result_file.empty()) return Failure(kCouldNotSave);

  const std::vector<std::wstring> arguments =
      SaveCommandArguments(state, g_ui_language, result_file);
  std::string output;
  uint32_t exit_code = 1;
  // Messages are not pumped during the run, so this thread can be held for the 60000 ms timeout
  // plus up to 5000 ms of waiting for the exit code.
  const bool started =
      RunCapturedProcess(arguments, output, exit_code, kSettingsScriptTimeoutMs, false);
  // The script's own message is read but not shown: every outcome has a fixed text.
  const ResultFileContent result = ReadResultFile(result_file);

  // The result file has been read and deleted by now, so neither failure return leaves it behind.
  if (!started) return Failure(kNotStarted);
  // Runs stopped at the deadline arrive here too, since they never report 0. The stale mark is
  // looked at only for a nonzero exit code.
  if (exit_code != 0) return Failure(result.stale ? kChangedElsewhere : kCouldNotSave);

  SaveOutcome outcome;
  outcome.saved = true;
  SettingsModel reloaded;
  std::wstring ignored_error;
  // A failed reload does not undo the save: `saved` stays true, the app's model keeps its earlier
  // state, and `reloaded` stays false so the caller does not refresh the edit state.
  if (LoadSettingsModel(reloaded, ignored_error)) {
    CopySavedState(reloaded, state.model);
    outcome.reloaded = true;
  }
  outcome.status = LocalizeText(kSavedText);
  return outcome;
}

}  // namespace tavo::launcher
