// The shell's side of the PC settings panel: the panel key (and the panel test) open the panel
// or ask the open one to close; while it is open the guest gets no input, and in a non-intrusive
// run the environment says so (TAVO_HOSTUI_TEST_BLOCKED=1). TavoApp owns one. (The runtime's
// window has no host-UI mode of its own to switch; the input block is the host-UI-open flag.)
#pragma once

#include <functional>

#include <imgui.h>

#include <vdkruntime/ui/imgui_drawer.h>
#include <vdkruntime/ui/window.h>

#include "pcset/panel.h"

namespace tavo {

class PcSettingsToggle {
 public:
  // `set_host_ui_open` switches the application's host-UI-open flag, which blocks guest input.
  explicit PcSettingsToggle(std::function<void(bool)> set_host_ui_open);
  ~PcSettingsToggle();
  PcSettingsToggle(const PcSettingsToggle&) = delete;
  PcSettingsToggle& operator=(const PcSettingsToggle&) = delete;

  // With a panel open: asks it to close. Otherwise, when there are a drawer and a window: opens
  // one with the paths and session values the environment holds now, and logs
  // "TAVO pcset source={}". UI thread.
  void Toggle(const char* source, vdk::ui::ImGuiDrawer* drawer, vdk::ui::Window* window,
              ImFont* font);

  // Destroys an open panel directly: no OnClose, no close callback, nothing reverted.
  void TearDown();

  // The open panel; null while closed.
  tavo_pcset::Panel* panel() const { return panel_; }

 private:
  // The panel's close callback: undoes what opening did.
  void OnPanelClosed();

  std::function<void(bool)> set_host_ui_open_;
  tavo_pcset::Panel* panel_ = nullptr;
  std::function<void()> close_callback_;
};

}  // namespace tavo
