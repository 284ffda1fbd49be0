// Saving the preferences the player changed through the settings script's "set-preferences",
// named against the model revision the panel's values came from, and the reading of a finished
// save: saved, refused as stale (the settings were changed elsewhere) or failed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pcset/installer_runner.h"
#include "pcset/script_job.h"
#include "pcset/settings_model.h"

namespace tavo_pcset {

// The panel's status texts of a save, in English (shown through the model's translation).
inline constexpr char kSessionOnlySaveText[] =
    "Applied to this session only: this launch did not start from an installation's settings.";
inline constexpr char kNothingToSaveText[] = "Applied.";
inline constexpr char kSavingText[] = "Saving...";
inline constexpr char kSavedText[] = "Saved.";
inline constexpr char kSaveFailedText[] =
    "Settings could not be saved. Check folder access and try again.";
// Shown, as a warning, by the model reload that follows a save refused as stale.
inline constexpr char kStaleReloadText[] =
    "The settings were changed in the Settings app while this panel was open. They were "
    "reloaded: check them and apply again.";

// The result-file code of a save refused because the stored settings no longer carry the
// expected revision.
inline constexpr char kStaleCode[] = "STALE";

// The set-preferences arguments: "set-preferences", "--expect-revision", the model's revision,
// "--set", then key=value for every preference row, in model order, whose value in `edits`
// differs both from `baseline` (the player changed it since the model was loaded) and from the
// row's stored value. Empty when no row qualifies: there is nothing to save. Texts are passed as
// valid UTF-8 (ill-formed sequences become U+FFFD).
std::vector<std::string> BuildSaveArguments(const PanelModel& model, const SettingValues& edits,
                                            const SettingValues& baseline);

// What SavePreferences does: show `status` (English), and when `arguments` is not empty start a
// save job with them and a result file.
struct SavePlan {
  const char* status;
  std::vector<std::string> arguments;
};

// Without installation paths nothing is saved (kSessionOnlySaveText); with nothing changed
// kNothingToSaveText; otherwise kSavingText and the arguments of BuildSaveArguments.
SavePlan PlanSave(const PcSettingsPaths& paths, const PanelModel& model,
                  const SettingValues& edits, const SettingValues& baseline);

enum class SaveOutcome { kSaved, kStale, kFailed };

struct SaveResult {
  SaveOutcome outcome = SaveOutcome::kFailed;
  std::string code;      // the result file's CODE value; may be empty
  int32_t exitCode = 1;  // as the runner reported it
};

// Classifies a finished save job; call with the job's mutex held and `done` true. A successful
// run is saved whatever its result file says; a failed run is stale exactly when its CODE is
// "STALE" (case-sensitive, untrimmed), else failed.
SaveResult ReadSaveResult(const ScriptJob& job);

// The status text an outcome sets (English), or null for a stale refusal, which leaves the status
// to the reload that follows. kFailed is shown as a warning.
const char* SaveStatusText(SaveOutcome outcome);

// The log line of an outcome: "TAVO pcset saved" and "TAVO pcset saved=stale" (information),
// "TAVO pcset saved=failed code={} exit={}" (warning).
std::string SaveLogLine(const SaveResult& result);

}  // namespace tavo_pcset
