/*
 * Turns the difference between the panel's edits and its loaded values into script arguments, and
 * a finished script run into an outcome with its status and log texts. PlanSave chooses between no
 * save and a save built by BuildSaveArguments; after the run, ReadSaveResult classifies the job
 * for SaveStatusText and SaveLogLine. The functions keep no state and start nothing themselves.
 */
#include "pcset/preference_save.h"

#include "pcset/model_text.h"

namespace tavo_pcset {
namespace {

const std::string* Find(const SettingValues& values, const std::string& key) {
  const auto it = values.find(key);
  return it == values.end() ? nullptr : &it->second;
}

}  // namespace

std::vector<std::string> BuildSaveArguments(const PanelModel& model, const SettingValues& edits,
                                            const SettingValues& baseline) {
  std::vector<std::string> changed;
  for (const SettingRow& row : model.settings) {
    if (!IsPreference(row)) continue;
    const std::string* edited = Find(edits, row.key);
    const std::string* loaded = Find(baseline, row.key);
    // A key missing on either side cannot be compared, so it is not saved.
    if (edited == nullptr || loaded == nullptr) continue;
    // With baseline 100 and stored value 120, an edit of 100 is untouched and one of 120 is
    // already stored; only another value, such as 140, is sent.
    if (*edited == *loaded || *edited == row.value) continue;
    changed.push_back(ToValidUtf8(row.key + "=" + *edited));
  }
  if (changed.empty()) return {};

  std::vector<std::string> arguments{"set-preferences", "--expect-revision",
                                     ToValidUtf8(model.revision), "--set"};
  arguments.insert(arguments.end(), std::make_move_iterator(changed.begin()),
                   std::make_move_iterator(changed.end()));
  return arguments;
}

SavePlan PlanSave(const PcSettingsPaths& paths, const PanelModel& model,
                  const SettingValues& edits, const SettingValues& baseline) {
  if (!HasInstallationPaths(paths)) return {kSessionOnlySaveText, {}};
  std::vector<std::string> arguments = BuildSaveArguments(model, edits, baseline);
  if (arguments.empty()) return {kNothingToSaveText, {}};
  return {kSavingText, std::move(arguments)};
}

SaveResult ReadSaveResult(const ScriptJob& job) {
  SaveResult result;
  result.code = ReadResultValue(job.resultText, "CODE");
  result.exitCode = job.exitCode;
  // Tested first, so a leftover code cannot turn a successful run into a refusal.
  if (Succeeded(job)) {
    result.outcome = SaveOutcome::kSaved;
  } else if (result.code == kStaleCode) {
    result.outcome = SaveOutcome::kStale;
  } else {
    result.outcome = SaveOutcome::kFailed;
  }
  return result;
}

const char* SaveStatusText(SaveOutcome outcome) {
  switch (outcome) {
    case SaveOutcome::kSaved:
      return kSavedText;
    case SaveOutcome::kStale:
      // Callers must handle this null before using the text.
      return nullptr;
    case SaveOutcome::kFailed:
      return kSaveFailedText;
  }
  return kSaveFailedText;
}

std::string SaveLogLine(const SaveResult& result) {
  switch (result.outcome) {
    case SaveOutcome::kSaved:
      return "TAVO pcset saved";
    case SaveOutcome::kStale:
      return "TAVO pcset saved=stale";
    case SaveOutcome::kFailed:
      break;
  }
  return "TAVO pcset saved=failed code=" + result.code + " exit=" + std::to_string(result.exitCode);
}

}  // namespace tavo_pcset
