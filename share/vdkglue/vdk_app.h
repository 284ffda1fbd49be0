// The application class of a recompiled title: owns the runtime, the window, the overlays and the
// module waiter, runs the start-up phases in a fixed order and calls overridable hooks between
// them. A title derives from it and fills the hooks it needs.
//
// Start-up (OnInitialize): SetupEnvironment → SetupPresentation → OnResolvePaths →
// ConstructRuntime → LaunchModule (queued: it runs once the message loop turns). The process then
// ends one of two ways: the guest main thread ends (the waiter quits the loop with the thread's
// exit code) or the window closes (the title is terminated and the process exits at once with 0).
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <imgui.h>
#include <vdk/ppc/image.h>
#include <vdkruntime/cvar/registry.h>
#include <vdkruntime/runtime.h>
#include <vdkruntime/ui/app_context.h>
#include <vdkruntime/ui/imgui_drawer.h>
#include <vdkruntime/ui/key_binds.h>
#include <vdkruntime/ui/overlay_dialogs.h>
#include <vdkruntime/ui/window.h>
#include <vdkruntime/ui/window_listener.h>
#include <vdkruntime/ui/windowed_app.h>

namespace vdk {

class LogCaptureSink;

// The six paths of a run.
struct PathConfig {
  std::filesystem::path game_data_root;
  std::filesystem::path user_data_root;
  std::filesystem::path update_data_root;
  std::filesystem::path cache_root;
  std::filesystem::path metadata_root;
  std::filesystem::path config_file;
};

// Relative host path of an entry image's guest path: "game:\" or "d:\" dropped (exact case),
// backslashes turned into slashes.
std::string EntryImageRelativePath(std::string_view guest_path);

class VdkApp : public ui::WindowedApp, public ui::WindowListener, public ui::WindowInputListener {
 public:
  static constexpr uint32_t kWindowWidth = 1280;
  static constexpr uint32_t kWindowHeight = 720;
  static constexpr uint32_t kImGuiDrawerOrder = 64;
  static constexpr std::string_view kDefaultEntryXex = "game:\\default.xex";

  VdkApp(ui::WindowedAppContext& app_context, std::string name, const PPCImageInfo& image_info,
         std::string positional_options_usage = {});
  ~VdkApp() override;

  bool OnInitialize() override;
  void OnDestroy() override;

  // Stored and, while the debug overlay is open, handed to it.
  void SetFrameStatsProvider(std::function<ui::FrameStats()> provider);
  // Whether the guest may receive input now (the input system's active callback).
  bool OnInputActive() const;

  const PathConfig& paths() const { return paths_; }
  const PPCImageInfo& image_info() const { return image_info_; }
  Runtime* runtime() const { return runtime_.get(); }
  ui::Window* window() const { return window_.get(); }
  ui::ImGuiDrawer* imgui_drawer() const { return imgui_drawer_.get(); }
  ui::ImmediateDrawer* immediate_drawer() const { return immediate_drawer_.get(); }
  const std::shared_ptr<LogCaptureSink>& log_capture_sink() const { return log_capture_sink_; }
  bool is_shutting_down() const { return shutting_down_.load(std::memory_order_acquire); }
  // While set, the guest receives no input.
  void set_guest_input_blocked(bool blocked) {
    guest_input_blocked_.store(blocked, std::memory_order_release);
  }
  bool guest_input_blocked() const { return guest_input_blocked_.load(std::memory_order_acquire); }

  // The overlays currently open (null while closed).
  ui::ImGuiDialog* debug_overlay() const { return debug_overlay_.get(); }
  ui::ImGuiDialog* console_overlay() const { return console_overlay_.get(); }
  ui::ImGuiDialog* settings_overlay() const { return settings_overlay_.get(); }
  ui::ImGuiDialog* achievements_overlay() const { return achievements_overlay_.get(); }
  // The achievements overlay's close controls: closes it on the UI thread's next turn (never
  // inside the overlay's own drawing), as its key bind would; nothing when it is closed by then.
  void RequestAchievementsOverlayClose();

 protected:
  // Hooks, in the order of the framework's table; the defaults do nothing unless noted.
  virtual void OnConfigureRuntime(RuntimeConfig& /*config*/) {}
  virtual void OnConfigureEntryXex(std::string& /*guest_path*/) {}
  virtual void OnPostSetup() {}
  virtual void OnCreateDialogs(ui::ImGuiDrawer* /*drawer*/) {}
  virtual void OnPreDestroy() {}
  virtual void OnConfigurePaths(PathConfig& /*paths*/) {}
  // Default: continue at once with the stored paths. Returning nothing defers the rest of the
  // start-up until someone calls resume.
  virtual std::optional<PathConfig> OnResolvePaths(const PathConfig& stored,
                                                   std::function<void(PathConfig)> resume);
  virtual void OnConfigureFonts(ImFontAtlas* /*atlas*/) {}
  virtual void OnConfigureStyle(ImGuiStyle& /*style*/, ui::SdkStyle& /*sdk_style*/) {}
  virtual void OnPostInitLogging() {}
  virtual void OnPostLoadXexImage() {}
  virtual void OnPreLaunchModule() {}
  virtual void OnPostLaunchModule(system::XThread* /*thread*/) {}
  virtual void OnGuestThreadExit(system::XThread* /*thread*/) {}
  virtual std::unique_ptr<ui::ImmediateDrawer> CreateImmediateDrawer() { return nullptr; }
  virtual void OnWindowResized(uint32_t /*width*/, uint32_t /*height*/) {}
  virtual void OnWindowPixelResized(uint32_t /*width*/, uint32_t /*height*/) {}
  virtual bool OnWindowCloseRequested() { return true; }
  virtual void OnWindowFocusChanged(bool /*focused*/) {}
  virtual void OnWindowDpiScaleChanged(float /*scale*/) {}
  virtual void OnWindowNotice4(ui::UIEvent& /*e*/) {}
  virtual void OnWindowNotice5(ui::UIEvent& /*e*/) {}
  virtual std::unique_ptr<ui::ImGuiDialog> CreateAchievementsOverlay();
  virtual std::unique_ptr<ui::AchievementNotificationDialog> CreateAchievementToast();

  // Logs a start-up failure at error level and shows it in a message box.
  bool ReportStartupError(const std::string& message);

  // Start-up phases.
  virtual bool SetupEnvironment();
  virtual bool ConstructRuntime(PathConfig paths);
  virtual bool SetupPresentation();
  virtual void LaunchModule();

  // Window listener and input listener.
  void OnClosing(ui::UIEvent& e) override;
  bool OnCloseRequested(ui::UIEvent& e) override;
  void OnClosed(ui::UIEvent& e) override;
  void OnFullscreenChanged(ui::UIEvent& e) override;
  void OnDpiChanged(ui::UIEvent& e) override;
  void OnResize(ui::UIEvent& e) override;
  void OnGotFocus(ui::UIEvent& e) override;
  void OnLostFocus(ui::UIEvent& e) override;
  void OnKeyDown(ui::KeyEvent& e) override;

  // Ends the process at once after a closing window: no destructors, no exit handlers. Tests
  // replace it.
  virtual void HardExit(int exit_code);

 private:
  std::function<void(PathConfig)> MakeResumeCallback();
  void SetupOverlays(ui::Presenter* presenter, ui::ImmediateDrawer* immediate_drawer);
  void RegisterOverlayBinds();
  void ToggleOverlay(std::unique_ptr<ui::ImGuiDialog>& overlay,
                     const std::function<std::unique_ptr<ui::ImGuiDialog>()>& create);
  void ConnectAchievementToast();
  // The game's achievements view opens the achievements overlay.
  void ConnectAchievementsView();
  // Tells the game's achievements views that the overlay closed.
  void RunAchievementsViewClosed();
  void TearDownOverlays();
  void RunLaunchStep();
  void WaitForGuestThread(system::object_ref<system::XThread> thread);
  // The window's DPI, its default DPI when it reports 0.
  uint32_t EffectiveDpi() const;

  std::atomic<bool> guest_input_blocked_{false};
  PPCImageInfo image_info_;
  PathConfig paths_;
  RuntimeConfig runtime_config_;
  std::filesystem::path game_data_root_;
  std::filesystem::path user_data_root_;
  std::filesystem::path update_data_root_;
  std::filesystem::path cache_root_;
  std::filesystem::path metadata_root_;
  std::unique_ptr<Runtime> runtime_;
  std::unique_ptr<ui::Window> window_;
  std::thread module_waiter_;
  std::atomic<bool> shutting_down_{false};
  std::unique_ptr<ui::ImmediateDrawer> immediate_drawer_;
  std::unique_ptr<ui::ImGuiDrawer> imgui_drawer_;
  std::shared_ptr<LogCaptureSink> log_capture_sink_;
  std::unique_ptr<ui::ImGuiDialog> debug_overlay_;
  std::unique_ptr<ui::ImGuiDialog> console_overlay_;
  std::unique_ptr<ui::ImGuiDialog> settings_overlay_;
  std::unique_ptr<ui::ImGuiDialog> achievements_overlay_;
  // UI thread: the closing calls of the game's achievements views open now.
  std::vector<std::function<void()>> achievements_view_closed_;
  std::shared_ptr<ui::AchievementNotificationDialog> achievement_toast_;
  uint64_t achievement_callback_id_ = 0;
  std::function<ui::FrameStats()> frame_stats_provider_;
  std::filesystem::path config_file_;
  // Overlays open now; read by the input gate on other threads.
  std::atomic<int> overlays_open_{0};
  std::optional<cvar::ChangeCallbackId> fullscreen_callback_id_;
};

}  // namespace vdk
