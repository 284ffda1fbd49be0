// The game's application class: logs the start-up milestones, installs the crash handlers, gives
// the window its title, identity and icons, shows the game's frames through the GPU plugin's
// presenter, loads the UI font, opens the PC settings panel on its key, starts scripted input,
// Discord presence and the panel test, and takes these down again before the framework destroys
// the runtime.
#pragma once

#include <memory>

#include <imgui.h>
#include <vdkglue/vdk_app.h>

#include "app/draw_log.h"
#include "app/pc_settings_test.h"
#include "app/pc_settings_toggle.h"
#include "desktop/icon_listener.h"
#include "discord/discord_presence.h"
#include "host_input/m5_host_input.h"
#include "host_input/pad_schedule.h"

namespace tavo {

class TavoApp final : public vdk::VdkApp {
 public:
  static constexpr const char* kApplicationName = "tavo";
  static constexpr float kPanelFontPixels = 18.0f;

  explicit TavoApp(vdk::ui::WindowedAppContext& app_context);
  ~TavoApp() override;

  // The font the PC settings panel draws with; null means the atlas default.
  ImFont* panel_font() const { return panel_font_; }

  // Opens the PC settings panel or asks the open one to close; `source` is "key" (the panel's
  // bind, F4) or "test" (the panel test). UI thread.
  void TogglePcSettings(const char* source);
  // Starts the panel test when TAVO_PCSET_TEST and TAVO_NONINTRUSIVE are both set.
  void StartPcSettingsTest();
  // TAVO_INPUT_SCHEDULE as a pad schedule: parsed strictly (a bad text is logged and presses
  // nothing), then pad 0 follows it frame by frame.
  void StartPadSchedule();
  // The draw_log_file setting: the draw log opened, and the frame listener (draw log, pad
  // schedule) installed when either is on.
  void StartFrameObservers();

 protected:
  void OnPostSetup() override;
  void OnCreateDialogs(vdk::ui::ImGuiDrawer* drawer) override;
  void OnPreDestroy() override;
  void OnConfigureFonts(ImFontAtlas* atlas) override;
  void OnPostInitLogging() override;
  void OnPostLoadXexImage() override;
  void OnPreLaunchModule() override;
  void OnPostLaunchModule(vdk::system::XThread* thread) override;
  void OnGuestThreadExit(vdk::system::XThread* thread) override;
  bool OnWindowCloseRequested() override;
  bool SetupPresentation() override;
  // The runtime constructed, then refused when the loaded image leaves part of the game's image
  // range uncommitted: the game's statics live there (a test image is smaller).
  bool ConstructRuntime(vdk::PathConfig paths) override;
  // Writes out the buffered event records before the window-close road ends the process.
  void HardExit(int exit_code) override;

 private:
  using IconListener = desktop::IconListener;

  host_input::M5HostInput host_input_;
  // TAVO_INPUT_SCHEDULE's pad presses by frame, fed at each present.
  std::unique_ptr<host_input::PadScheduleDriver> pad_schedule_;
  std::unique_ptr<DrawLogWriter> draw_log_;
  DiscordPresence presence_;
  vdk::ui::ImGuiDrawer* drawer_ = nullptr;
  PcSettingsToggle pc_settings_;
  std::unique_ptr<PcSettingsTestSchedule> pc_settings_test_;
  ImFont* panel_font_ = nullptr;
  IconListener icon_listener_;
};

// The application factory the program entry calls once.
using AppFactory = std::unique_ptr<vdk::ui::WindowedApp> (*)(vdk::ui::WindowedAppContext&);
AppFactory GetTavoAppFactory();

// The Discord presence policy for the environment: "suppressed" when TAVO_NONINTRUSIVE is set
// (any value), "off" when TAVO_DISCORD is exactly "off", otherwise "enabled".
const char* DiscordPolicy();

// The glyph ranges of the UI font: Latin-1, Latin Extended-A, dashes, quotes and the ellipsis.
const ImWchar* UiFontGlyphRanges();

}  // namespace tavo
