// Saving the panel's preferences: what is sent to set-preferences, when nothing is sent, and how
// a finished save reads as saved, stale or failed.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pcset/preference_save.h"
#include "pcset_runner_doubles.h"

namespace {

using tavo_pcset::BuildSaveArguments;
using tavo_pcset::PanelModel;
using tavo_pcset::SaveOutcome;
using tavo_pcset::SettingValues;
using Arguments = std::vector<std::string>;

tavo_pcset::SettingRow Row(const char* key, const char* kind, const char* value) {
  tavo_pcset::SettingRow row;
  row.key = key;
  row.kind = kind;
  row.value = value;
  return row;
}

// Stored values: display windowed, mouse_camera off, shadows low (a profile setting), fix_hud off.
PanelModel Model() {
  PanelModel model;
  model.available = true;
  model.revision = "rev-7";
  // The order of the rows matters: mouse_camera stands before fix_hud, the reverse of alphabetical
  // order, so a save that sorted its keys would fail the test for model order.
  model.settings = {Row("display", "preference", "windowed"), Row("mouse_camera", "preference", "off"),
                    Row("shadows", "preset", "low"), Row("fix_hud", "preference", "off")};
  return model;
}

// What the controls showed when the model was loaded: the game runs full screen although windowed
// is stored.
const SettingValues kBaseline{
    {"display", "fullscreen"}, {"mouse_camera", "off"}, {"shadows", "low"}, {"fix_hud", "off"}};

SettingValues Edited(const SettingValues& changes) {
  // Starts from the full baseline, so keys that are not named count as untouched rather than
  // missing.
  SettingValues edits = kBaseline;
  for (const auto& [key, value] : changes)
    edits[key] = value;
  return edits;
}

Arguments SaveOf(const Arguments& settings, const std::string& revision = "rev-7") {
  // One --set introduces all the pairs, so SaveOf({"fix_hud=on"}) gives set-preferences
  // --expect-revision rev-7 --set fix_hud=on.
  Arguments arguments{"set-preferences", "--expect-revision", revision, "--set"};
  arguments.insert(arguments.end(), settings.begin(), settings.end());
  return arguments;
}

TEST(PcsetSavePreferencesTest, SendsChangedPreferencesInModelOrder) {
  struct Case {
    const char* name;
    SettingValues edits;
    Arguments expected;
  };
  // A preference is sent only if its edit differs from both the baseline and the stored value.
  // Display left at fullscreen equals the baseline, and display set to windowed equals the store,
  // so neither goes out. Shadows is a preset and stays out even when changed. In the last case the
  // single bad byte FF becomes the three bytes EF BF BD, the UTF-8 replacement character.
  const Case cases[] = {
      {"nothing changed", kBaseline, {}},
      {"changed back before applying", Edited({{"fix_hud", "off"}}), {}},
      {"live option switched to what is stored", Edited({{"display", "windowed"}}), {}},
      {"profile setting", Edited({{"shadows", "high"}}), {}},
      {"two changes, one --set", Edited({{"fix_hud", "on"}, {"mouse_camera", "on"}}),
       SaveOf({"mouse_camera=on", "fix_hud=on"})},
      {"value with spaces and quotes", Edited({{"fix_hud", "on \"really\""}}),
       SaveOf({"fix_hud=on \"really\""})},
      {"ill-formed UTF-8 repaired", Edited({{"fix_hud", "o\xFFn"}}),
       SaveOf({"fix_hud=o\xEF\xBF\xBDn"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BuildSaveArguments(Model(), c.edits, kBaseline), c.expected);
  }
}

TEST(PcsetSavePreferencesTest, KeyMissingFromEditsOrBaselineIsNotSent) {
  SettingValues edits = Edited({{"fix_hud", "on"}, {"mouse_camera", "on"}});
  SettingValues baseline = kBaseline;
  // Both keys are changed preferences that would otherwise be sent; each now lacks one side of the
  // comparison, so the result is an empty list without even the command name.
  edits.erase("mouse_camera");
  baseline.erase("fix_hud");
  EXPECT_EQ(BuildSaveArguments(Model(), edits, baseline), Arguments{});
}

TEST(PcsetSavePreferencesTest, RevisionIsNamedAsTheModelGivesIt) {
  const SettingValues edits = Edited({{"fix_hud", "on"}});
  PanelModel model = Model();
  // A model that never got a revision keeps the default, which is sent as "none".
  model.revision = PanelModel().revision;
  EXPECT_EQ(BuildSaveArguments(model, edits, kBaseline), SaveOf({"fix_hud=on"}, "none"));
  // An empty revision is passed on as an empty argument, not replaced by "none" or left out, so
  // --expect-revision keeps its value.
  model.revision = "";
  EXPECT_EQ(BuildSaveArguments(model, edits, kBaseline), SaveOf({"fix_hud=on"}, ""));
}

TEST(PcsetSavePreferencesTest, PlanNeedsAnInstallationAndAChange) {
  const tavo_pcset::PcSettingsPaths installed{"/home/p", "/usr/bin/python3", "/opt/tools", ""};
  const SettingValues edits = Edited({{"fix_hud", "on"}});

  // The tools path is empty here. The edits do hold a change, so it is the missing installation
  // that decides the status and leaves the arguments empty.
  const tavo_pcset::SavePlan session_only =
      PlanSave(tavo_pcset::PcSettingsPaths{"/home/p", "/usr/bin/python3", "", "/opt/app"},
               Model(), edits, kBaseline);
  EXPECT_STREQ(session_only.status, tavo_pcset::kSessionOnlySaveText);
  EXPECT_TRUE(session_only.arguments.empty());

  // The edits equal the baseline, so there is a status to show but no arguments to run a script
  // with.
  const tavo_pcset::SavePlan unchanged = PlanSave(installed, Model(), kBaseline, kBaseline);
  EXPECT_STREQ(unchanged.status, "Applied.");
  EXPECT_TRUE(unchanged.arguments.empty());

  const tavo_pcset::SavePlan saving = PlanSave(installed, Model(), edits, kBaseline);
  EXPECT_STREQ(saving.status, "Saving...");
  EXPECT_EQ(saving.arguments, SaveOf({"fix_hud=on"}));
}

TEST(PcsetSavePreferencesTest, FinishedSaveReadsAsSavedStaleOrFailed) {
  struct Case {
    const char* name;
    bool finished;
    int32_t exit_code;
    const char* result_text;
    SaveOutcome outcome;
    const char* status;  // null: unchanged
    const char* log_line;
  };
  // Exit code 0 means saved whatever the code says. Otherwise only the exact text STALE means
  // stale, even for a run that did not finish, and everything else is a failure. "CODE= STALE"
  // yields " STALE" with its space, so it fails, and the log line repeats the code just as it was
  // read.
  const Case cases[] = {
      {"exit 0 wins over the code", true, 0, "CODE=STALE\n", SaveOutcome::kSaved, "Saved.",
       "TAVO pcset saved"},
      {"refused as stale", true, 3, "X=1\r\nCODE=STALE\r\n", SaveOutcome::kStale, nullptr,
       "TAVO pcset saved=stale"},
      {"stale after the deadline", false, 1, "CODE=STALE\n", SaveOutcome::kStale, nullptr,
       "TAVO pcset saved=stale"},
      {"lower-case code", true, 3, "CODE=stale\n", SaveOutcome::kFailed,
       tavo_pcset::kSaveFailedText, "TAVO pcset saved=failed code=stale exit=3"},
      {"code with a space", true, 3, "CODE= STALE\n", SaveOutcome::kFailed,
       tavo_pcset::kSaveFailedText, "TAVO pcset saved=failed code= STALE exit=3"},
      {"other code", true, 2, "CODE=LOCKED\n", SaveOutcome::kFailed, tavo_pcset::kSaveFailedText,
       "TAVO pcset saved=failed code=LOCKED exit=2"},
      {"did not start", false, 1, "", SaveOutcome::kFailed, tavo_pcset::kSaveFailedText,
       "TAVO pcset saved=failed code= exit=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled in by hand with no thread behind it, so no lock is needed.
    tavo_pcset::ScriptJob job;
    job.done = true;
    job.finished = c.finished;
    job.exitCode = c.exit_code;
    job.resultText = c.result_text;
    const tavo_pcset::SaveResult result = tavo_pcset::ReadSaveResult(job);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.exitCode, c.exit_code);
    // EXPECT_STREQ treats two null pointers as equal, so the stale cases pass only if the status
    // is null, not if it is an empty string.
    EXPECT_STREQ(tavo_pcset::SaveStatusText(result.outcome), c.status);
    EXPECT_EQ(tavo_pcset::SaveLogLine(result), c.log_line);
  }
}

TEST(PcsetSavePreferencesTest, ScriptRefusingWithStaleAndANonZeroExitReadsAsStale) {
  if (!tavo::test::pcset::HavePython()) GTEST_SKIP() << "no " << tavo::test::pcset::kPython;
  Arguments arguments = SaveOf({"fix_hud=on"});
  // The double's actions follow the --set pairs. It writes the code to its result file and then
  // exits with 3, since an exit code of 0 would read as saved despite the code.
  arguments.insert(arguments.end(), {"do:result=CODE=STALE\n", "do:exit=3"});
  auto job = std::make_shared<tavo_pcset::ScriptJob>();
  // The fourth value asks for the result file; the code reaches the job's record through it, not
  // through the output.
  tavo_pcset::RunScriptJob({job, tavo::test::pcset::DoublePaths(), arguments, true, {}});

  EXPECT_TRUE(job->finished);
  EXPECT_EQ(job->exitCode, 3);
  const tavo_pcset::SaveResult result = tavo_pcset::ReadSaveResult(*job);
  EXPECT_EQ(result.outcome, SaveOutcome::kStale);
  EXPECT_EQ(result.code, "STALE");
}

}  // namespace
