// Saving the user's edits through the settings script's "set-preset" command, and refreshing the
// saved state of the model afterwards.
#pragma once

#include <string>
#include <vector>

#include "app_state.h"
#include "settings_model.h"

namespace tavo::launcher {

// The whole "set-preset" argument list for the edit state and model of `state`, with `ui_language`
// as the value of the interface-language pair and `result_file` as the result file's path.
std::vector<std::wstring> SaveCommandArguments(const SettingsAppState& state,
                                               const std::wstring& ui_language,
                                               const std::wstring& result_file);

// Copies the saved state of a freshly loaded model into `to`: the settings, keyboard and
// controller states, the profile and its base, the revision, the running flag, the setting values
// and key bindings (paired by position up to the shorter list) and the whole controller binding
// table. Everything else of `to` (its lists, texts and the controls built from them) stays.
void CopySavedState(const SettingsModel& from, SettingsModel& to);

// What a save run did and what the status line is to show.
struct SaveOutcome {
  bool saved = false;     // the script started and exited with 0
  bool reloaded = false;  // the model was reloaded and its saved state copied into the app's model
  std::wstring status;    // localized
  bool statusIsError = false;
};

// Runs the save for the app state: builds the command, runs the script, reads and deletes the
// result file, and after a successful run reloads the model and copies its saved state.
SaveOutcome RunSave();

// The save as the window's Save command and the Play flow use it: RunSave, then the edit state is
// re-read from the model when it was reloaded, and the outcome goes to the status line. True when
// the script saved.
bool SaveSettings();

}  // namespace tavo::launcher
