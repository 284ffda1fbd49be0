/*
 * Opens the settings panel, or asks the open one to close, with panel_ deciding which. Opening
 * raises the host-UI flag, and in a non-intrusive run an environment variable, before the panel is
 * created; the close callback handed to the panel lowers both and forgets the pointer. Destruction
 * goes through TearDown, which deletes the panel itself and bypasses that callback.
 */
#include "app/pc_settings_toggle.h"

#include <utility>

#include <vdkruntime/platform/env.h>

#include "app/pc_settings_env.h"
#include <vdkglue/app_log.h>

namespace tavo {

namespace {

constexpr char kBlockedVariable[] = "TAVO_HOSTUI_TEST_BLOCKED";

bool NonIntrusive() {
  return vdk::platform::env::is_set("TAVO_NONINTRUSIVE");
}

}  // namespace

PcSettingsToggle::PcSettingsToggle(std::function<void(bool)> set_host_ui_open)
    : set_host_ui_open_(std::move(set_host_ui_open)) {}

PcSettingsToggle::~PcSettingsToggle() {
  TearDown();
}

void PcSettingsToggle::Toggle(const char* source, vdk::ui::ImGuiDrawer* drawer,
                              vdk::ui::Window* window, ImFont* font) {
  if (panel_ != nullptr) {
    panel_->RequestClose();
    return;
  }
  // Checked before anything is switched, so a refused request leaves guest input as it was.
  if (drawer == nullptr || window == nullptr) return;
  set_host_ui_open_(true);
  // The runtime's own environment layer: other threads read the environment meanwhile.
  if (NonIntrusive()) vdk::platform::env::set(kBlockedVariable, "1");
  VDK_LOG_INFO(vdk::AppLog(), "TAVO pcset source={}", source);
  close_callback_ = [this] { OnPanelClosed(); };
  tavo_pcset::SettingValues session = ReadPcSettingsSession();
  tavo_pcset::PcSettingsPaths paths = ReadPcSettingsPaths();
  // The drawer deletes the panel after it has closed itself.
  panel_ = new tavo_pcset::Panel(drawer, tavo_pcset::PanelHost{close_callback_, font},
                                 std::move(paths), std::move(session));
}

void PcSettingsToggle::OnPanelClosed() {
  // The drawer deletes the closed panel, so a pointer kept here would dangle: the next Toggle
  // would call it and TearDown would delete it again.
  panel_ = nullptr;
  set_host_ui_open_(false);
  if (NonIntrusive()) vdk::platform::env::unset(kBlockedVariable);
}

void PcSettingsToggle::TearDown() {
  if (panel_ == nullptr) return;
  close_callback_ = nullptr;
  delete panel_;
  panel_ = nullptr;
}

}  // namespace tavo
