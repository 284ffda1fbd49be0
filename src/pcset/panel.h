// The in-game PC settings panel: an ImGui dialog over the running game that shows the
// installation's settings, applies the display mode and the mouse options to the running session
// at once (a display change is confirmed with a countdown), saves the preferences through the
// installation's settings script and can start the Settings app.
//
// Two modes, decided at creation: persistence, when the launch came from an installation (home,
// Python and tools paths all given), loads the settings model with the script and saves changes;
// session only shows the four live options and changes the running session alone.
//
// Everything runs on the UI thread. Script runs are jobs on threads of their own, shared only
// through their ScriptJob records, which Poll reads once per frame.
//
// Files: panel.cpp (state, jobs, closing), panel_window.cpp (drawing), panel_apply.cpp (Apply,
// the display confirmation, saving), settings_app_launch.cpp (the Settings app).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <imgui.h>

#include <vdkruntime/ui/imgui_dialog.h>

#include "pcset/installer_runner.h"
#include "pcset/script_job.h"
#include "pcset/settings_model.h"

namespace tavo_pcset {

// What the shell hands to a new panel besides the paths and the session values.
struct PanelHost {
  // Called once when the panel closes itself (not when the shell destroys it); may be empty.
  std::function<void()> onClose;
  // The panel's own font; null draws with the current one.
  ImFont* font = nullptr;
};

class Panel final : public vdk::ui::ImGuiDialog {
 public:
  static constexpr float kFontPixels = 18.0f;
  // How long a display-mode change waits for Keep before it reverts by itself.
  static constexpr double kConfirmSeconds = 15.0;

  // The shell moves its callback, paths and session values in.
  Panel(vdk::ui::ImGuiDrawer* drawer, PanelHost host, PcSettingsPaths installation_paths,
        SettingValues session_values);
  ~Panel() override;

  bool HasPendingConfirmation() const override { return confirmPending; }
  void OnShow() override {}
  void OnClose() override;
  void OnDraw(ImGuiIO& io) override;

  // Asks the panel to close: the next frame without a pending display confirmation closes it.
  void RequestClose() { closeRequested = true; }

  // Consumes finished script jobs and reverts a display change whose time is up. The first thing
  // each frame does.
  void Poll();
  void StartModelLoad();
  // Every control shows the live value (live options) or the stored value again.
  void ResetEdits();
  // Some editable setting shows a value other than the one it had at the last reset.
  bool HasChanges() const;
  bool IsEditable(const SettingRow& setting) const;
  // Sets a live option's flag and records the value as live and as this session's.
  void ApplyOption(std::string_view key, std::string_view value);
  // The text in the model's language; the text itself without a (non-empty) translation.
  std::string Translate(std::string_view text) const;
  // What a setting's control does when the player picks a value.
  void SetEdit(const std::string& key, std::string value) { edits[key] = std::move(value); }

  // The buttons' actions.
  void Apply();
  void KeepDisplay();
  void RevertDisplay(std::string_view reason);
  void SavePreferences();
  void OpenSettingsApp();

  bool persistent() const { return HasInstallationPaths(paths); }
  bool close_requested() const { return closeRequested; }
  bool confirm_pending() const { return confirmPending; }
  bool is_loading() const { return loading; }
  bool is_saving() const { return saving; }
  const std::string& status_text() const { return status; }
  bool status_is_error() const { return statusIsError; }
  const PcSettingsPaths& installation_paths() const { return paths; }
  const PanelModel& settings_model() const { return model; }
  const SettingValues& session_values() const { return sessionValues; }
  const SettingValues& live_values() const { return liveValues; }
  const SettingValues& edit_values() const { return edits; }

 private:
  struct RowState;

  void ConsumeModelJob();
  void ConsumeSaveJob();
  void SetStatus(std::string_view english_text, bool is_error);
  std::string LiveValue(std::string_view key) const;

  void DrawContents();
  void DrawSettingRow(const SettingRow& setting);
  void DrawRowCells(const std::string& label, const std::string& note, const std::string& help,
                    const std::function<void()>& control);
  void DrawValueControl(const SettingRow& setting, const RowState& row);
  void DrawButtons(const std::string& apply_label, const std::string& discard_label,
                   const std::string& close_label);
  void HandleEscape();
  void DrawConfirmWindow(ImVec2 display_size);
  std::string ChoiceLabel(const SettingRow& setting, std::string_view value) const;

  std::function<void()> closeCallback;
  ImFont* font = nullptr;
  PcSettingsPaths paths;
  PanelModel model;
  SettingValues sessionValues;
  SettingValues liveValues;
  SettingValues edits;
  SettingValues baseline;
  std::shared_ptr<ScriptJob> modelJob;
  std::shared_ptr<ScriptJob> saveJob;
  bool loading = false;
  bool saving = false;
  bool reloadAfterStale = false;
  bool focused = false;
  bool closeRequested = false;
  bool statusIsError = false;
  bool confirmPending = false;
  double confirmDeadline = 0.0;
  std::string previousDisplay;
  std::string status;
  // A popup (an open combo box) was open at the end of the last frame: ImGui's navigation closes
  // it on Esc before the frame is drawn, and that Esc must not close the panel as well.
  bool popupOpenLastFrame = false;
};

// The model of the session-only mode: the groups "display" and "mouse" and the four live options
// with the values of `liveValues`.
PanelModel BuildSessionModel(const SettingValues& liveValues);

}  // namespace tavo_pcset
