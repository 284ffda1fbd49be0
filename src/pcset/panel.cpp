/*
 * Runs the panel on one of two models: the installation's, loaded by a script job, or a session
 * model built from the live flags. Poll has to be called again and again, as it is what takes over
 * finished jobs, reading each record under its mutex; a finished save starts a new load, which
 * replaces the model and the edits. The edits and their baseline start out equal, and a difference
 * between them is what counts as a change. For live keys the running session's value outranks the
 * one in the model.
 */
#include "pcset/panel.h"

#include <utility>

#include "pcset/live_options.h"
#include <vdkglue/app_log.h>
#include "pcset/preference_save.h"

namespace tavo_pcset {

namespace {

constexpr char kModelUnreadableText[] =
    "The saved settings could not be read. Only the options of this session are shown.";

SettingRow LiveRow(std::string_view key, const char* group, const char* category, const char* label,
                   const SettingValues& liveValues) {
  SettingRow row;
  row.key = key;
  row.group = group;
  row.kind = kPreferenceKind;
  row.category = category;
  row.label = label;
  const auto live = liveValues.find(row.key);
  if (live != liveValues.end()) row.value = live->second;
  return row;
}

std::vector<SettingChoice> OffOn() {
  return {{"off", "Off"}, {"on", "On"}};
}

}  // namespace

PanelModel BuildSessionModel(const SettingValues& liveValues) {
  PanelModel model;
  model.available = true;
  model.groups = {{"display", "Display"}, {"mouse", "Mouse"}};

  SettingRow display = LiveRow(kDisplayKey, "display", "platform", "Display mode", liveValues);
  display.choices = {{"windowed", "Window"}, {"fullscreen", "Fullscreen"}};
  SettingRow camera = LiveRow(kMouseCameraKey, "mouse", "enhancement", "Mouse Camera", liveValues);
  camera.choices = OffOn();
  SettingRow sensitivity =
      LiveRow(kMouseSensitivityKey, "mouse", "enhancement", "Mouse Sensitivity", liveValues);
  sensitivity.isSlider = true;
  // The same bounds that SensitivityPercentFromFlagText keeps its result in.
  sensitivity.sliderMin = 1;
  sensitivity.sliderMax = 100;
  sensitivity.requirements = {{std::string(kMouseCameraKey), "on"}};
  SettingRow buttons =
      LiveRow(kMouseButtonsKey, "mouse", "enhancement", "Mouse Buttons", liveValues);
  buttons.choices = OffOn();

  model.settings = {std::move(display), std::move(camera), std::move(sensitivity),
                    std::move(buttons)};
  return model;
}

Panel::Panel(vdk::ui::ImGuiDrawer* drawer, PanelHost host, PcSettingsPaths installation_paths,
             SettingValues session_values)
    : vdk::ui::ImGuiDialog(drawer),
      closeCallback(std::move(host.onClose)),
      font(host.font),
      paths(std::move(installation_paths)),
      sessionValues(std::move(session_values)) {
  liveValues = ReadLiveValues();
  // For live keys the flags win over the values the host passed in; the other session values stay.
  for (const auto& [key, value] : liveValues)
    sessionValues[key] = value;
  if (persistent()) {
    StartModelLoad();
  } else {
    // No job will deliver a model in this case, so the edits are set up at once.
    model = BuildSessionModel(liveValues);
    ResetEdits();
  }
  VDK_LOG_INFO(vdk::AppLog(), "TAVO pcset open persistence={}", persistent() ? "home" : "none");
}

// A job still running finishes on its own thread; its record goes with its last holder.
Panel::~Panel() = default;

void Panel::StartModelLoad() {
  loading = true;
  modelJob = StartScriptJob(paths, {"launcher-model"}, false);
}

std::string Panel::LiveValue(std::string_view key) const {
  const auto live = liveValues.find(std::string(key));
  return live != liveValues.end() ? live->second : std::string();
}

// Throws away unsaved edits and makes the present values the new baseline. It reads the model's
// rows, so it has to run after the model is replaced.
void Panel::ResetEdits() {
  edits.clear();
  for (const SettingRow& row : model.settings) {
    // If the model says "windowed" while the session is in full screen, the edit starts as
    // "fullscreen", and so does the baseline: the mismatch is not a change by the user.
    edits[row.key] = IsLiveKey(row.key) ? LiveValue(row.key) : row.value;
  }
  baseline = edits;
}

bool Panel::IsEditable(const SettingRow& setting) const {
  if (!IsPreference(setting)) return false;
  // Without an installation there is no script to save through, so only options that act on the
  // session can be edited.
  return persistent() || IsLiveKey(setting.key);
}

// Compares texts, so switching an option to off and back to on leaves no change.
bool Panel::HasChanges() const {
  for (const SettingRow& row : model.settings) {
    if (!IsEditable(row)) continue;
    const auto edit = edits.find(row.key);
    const auto base = baseline.find(row.key);
    if (edit != edits.end() && base != baseline.end() && edit->second != base->second) return true;
  }
  return false;
}

// Expects a live key: for another one no flag is set, yet both maps would still take the value.
// The edits and the baseline are left alone.
void Panel::ApplyOption(std::string_view key, std::string_view value) {
  WriteLiveOption(key, value);
  liveValues[std::string(key)] = value;
  sessionValues[std::string(key)] = value;
}

std::string Panel::Translate(std::string_view text) const {
  // A missing and an empty translation both fall back to the given text.
  const auto found = model.uiStrings.find(std::string(text));
  if (found != model.uiStrings.end() && !found->second.empty()) return found->second;
  return std::string(text);
}

void Panel::SetStatus(std::string_view english_text, bool is_error) {
  status = Translate(english_text);
  statusIsError = is_error;
}

void Panel::Poll() {
  // The model job is looked at first, so a load that ConsumeSaveJob starts is not examined before
  // the next Poll.
  if (modelJob) ConsumeModelJob();
  if (saveJob) ConsumeSaveJob();
  if (confirmPending && ImGui::GetTime() >= confirmDeadline) RevertDisplay("timeout");
}

void Panel::ConsumeModelJob() {
  {
    std::lock_guard lock(modelJob->mutex);
    if (!modelJob->done) return;
    PanelModel loaded = Succeeded(*modelJob) ? ParseSettingsModel(modelJob->output) : PanelModel();
    if (loaded.available) {
      // Moved in before SetStatus, which translates with the strings of the current model.
      model = std::move(loaded);
      if (reloadAfterStale) {
        SetStatus(kStaleReloadText, true);
      } else {
        statusIsError = false;
      }
    } else {
      VDK_LOG_WARN(vdk::AppLog(), "TAVO pcset model=unavailable code={}", modelJob->exitCode);
      model = BuildSessionModel(liveValues);
      // HasInstallationPaths is false for the emptied paths, so the panel stays with the session
      // model built above.
      paths = PcSettingsPaths();
      SetStatus(kModelUnreadableText, true);
    }
    reloadAfterStale = false;
    ResetEdits();
    loading = false;
  }
  // After the unlock: this may be the last reference, and the mutex goes with the record.
  modelJob.reset();
}

void Panel::ConsumeSaveJob() {
  {
    std::lock_guard lock(saveJob->mutex);
    if (!saveJob->done) return;
    const SaveResult result = ReadSaveResult(*saveJob);
    if (result.outcome == SaveOutcome::kStale) {
      // The message waits for the reload started below; ConsumeModelJob shows it once the new
      // model is in place.
      reloadAfterStale = true;
      VDK_LOG_INFO(vdk::AppLog(), "{}", SaveLogLine(result));
    } else {
      SetStatus(SaveStatusText(result.outcome), result.outcome == SaveOutcome::kFailed);
      if (result.outcome == SaveOutcome::kFailed) {
        VDK_LOG_WARN(vdk::AppLog(), "{}", SaveLogLine(result));
      } else {
        VDK_LOG_INFO(vdk::AppLog(), "{}", SaveLogLine(result));
      }
    }
    saving = false;
  }
  saveJob.reset();
  // Reloads after a failed save too, so that the rows and the baseline come from a fresh model
  // whatever the outcome.
  StartModelLoad();
}

void Panel::OnClose() {
  // A display change still unconfirmed takes the same path as one that timed out in Poll, before
  // the host hears of the close.
  if (confirmPending) RevertDisplay("close");
  VDK_LOG_INFO(vdk::AppLog(), "TAVO pcset close");
  if (closeCallback) closeCallback();
}

}  // namespace tavo_pcset
