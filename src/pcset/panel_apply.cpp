// Apply: the mouse options change the running game at once; a display-mode change takes effect
// at once too but must be kept within 15 seconds, or the previous mode returns. The save of the
// changed preferences starts once nothing is left to confirm.
#include <algorithm>
#include <cmath>
#include <string>

#include <vdkruntime/ui/imgui_compat.h>

#include "pcset/live_options.h"
#include "pcset/panel.h"
#include <vdkglue/app_log.h>
#include "pcset/panel_text.h"
#include "pcset/preference_save.h"

namespace tavo_pcset {

namespace compat = vdk::ui::imgui_compat;

void Panel::Apply() {
  // A second Apply during a pending confirmation would overwrite previousDisplay with the
  // unconfirmed mode, and a revert could no longer reach the mode the player started from.
  if (loading || saving || confirmPending) return;
  for (std::string_view key : {kMouseCameraKey, kMouseSensitivityKey, kMouseButtonsKey}) {
    const auto edit = edits.find(std::string(key));
    if (edit != edits.end() && edit->second != LiveValue(key)) ApplyOption(key, edit->second);
  }
  const auto display = edits.find(std::string(kDisplayKey));
  if (display != edits.end() && display->second != LiveValue(kDisplayKey)) {
    // Must be read before ApplyOption, which records the new mode as the live value.
    previousDisplay = LiveValue(kDisplayKey);
    const std::string chosen = display->second;
    ApplyOption(kDisplayKey, chosen);
    confirmPending = true;
    confirmDeadline = ImGui::GetTime() + kConfirmSeconds;
    VDK_LOG_INFO(vdk::AppLog(), "TAVO pcset display={} confirm=pending", chosen);
    return;  // the save waits for the confirmation's outcome
  }
  SavePreferences();
}

void Panel::DrawConfirmWindow(ImVec2 display_size) {
  ImGui::SetNextWindowPos(ImVec2(display_size.x * 0.5f, display_size.y * 0.5f), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  // The width leaves 24 pixels on each side, within 300 to 520: a 1920-wide display gives 520, a
  // 400-wide one 352. Height 0 fits the content.
  ImGui::SetNextWindowSize(ImVec2(std::min(std::max(display_size.x - 48.0f, 300.0f), 520.0f), 0.0f),
                           ImGuiCond_Always);
  // Set in each frame, so the confirmation stays in front of the main window and receives the
  // keys.
  ImGui::SetNextWindowFocus();
  const std::string title = Translate("Keep this display mode?") + "###tavo_pcset_confirm";
  if (ImGui::Begin(title.c_str(), nullptr,
                   ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                       ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize |
                       ImGuiWindowFlags_NoSavedSettings)) {
    // Rounding up shows 15 for 14.2 seconds left and 1 for the last 0.3; once the deadline has
    // passed the count stays at 0.
    const double left = std::ceil(confirmDeadline - ImGui::GetTime());
    const int seconds = left < 1.0 ? 0 : static_cast<int>(left);
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(
        FillPlaceholder(
            Translate(
                "The previous display mode returns in {seconds} seconds unless you keep this one."),
            "seconds", std::to_string(seconds))
            .c_str());
    ImGui::PopTextWrapPos();
    const bool keep = ImGui::Button(Translate("Keep").c_str());
    if (keep) KeepDisplay();
    ImGui::SameLine();
    const bool revert = ImGui::Button(Translate("Revert").c_str());
    // Keep wins when Esc arrives in the same frame; without this test the mode would be kept and
    // saved, then reverted.
    if (!keep && (revert || compat::IsKeyPressed(ImGuiKey_Escape, false))) {
      RevertDisplay("person");
    }
  }
  ImGui::End();
}

void Panel::KeepDisplay() {
  confirmPending = false;
  VDK_LOG_INFO(vdk::AppLog(), "TAVO pcset display={} confirm=kept", LiveValue(kDisplayKey));
  // The chosen mode is still in edits, so this save can include it.
  SavePreferences();
}

void Panel::RevertDisplay(std::string_view reason) {
  confirmPending = false;
  ApplyOption(kDisplayKey, previousDisplay);
  // Puts the control back on the restored mode and the rejected one out of reach of the save;
  // mouse options from the same Apply can still be saved.
  edits[std::string(kDisplayKey)] = previousDisplay;
  VDK_LOG_INFO(vdk::AppLog(), "TAVO pcset display={} confirm=reverted reason={}", previousDisplay,
               reason);
  statusIsError = false;
  SavePreferences();
}

void Panel::SavePreferences() {
  SavePlan plan = PlanSave(paths, model, edits, baseline);
  SetStatus(plan.status, false);
  if (plan.arguments.empty()) return;
  // Blocks Apply, Discard and the setting controls while the job runs.
  saving = true;
  // An earlier save job still runs to its end; its result is not looked at.
  saveJob = StartScriptJob(paths, std::move(plan.arguments), true);
}

}  // namespace tavo_pcset
