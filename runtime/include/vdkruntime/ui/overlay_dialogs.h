// The runtime's overlays: debug statistics, log console, settings, and the achievement toast.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vdkruntime/ui/achievement_notification.h"
#include "vdkruntime/ui/imgui_dialog.h"
#include "vdkruntime/ui/log_line_source.h"
#include "vdkruntime/ui/system_message_box.h"

namespace vdk {
class Runtime;
}  // namespace vdk

namespace vdk::system {
class AchievementManager;
}  // namespace vdk::system

namespace vdk::ui {

class ImmediateDrawer;

// Frame statistics a provider can hand the debug overlay.
struct FrameStats {
  uint64_t frame_count = 0;
  double frames_per_second = 0;
  double frame_time_ms = 0;
};

// Frame rate of the UI, and of the game when a provider is given.
class DebugOverlayDialog final : public ImGuiDialog {
 public:
  DebugOverlayDialog(ImGuiDrawer* drawer, std::function<FrameStats()> provider);
  ~DebugOverlayDialog() override;
  void SetFrameStatsProvider(std::function<FrameStats()> provider);
  void OnDraw(ImGuiIO& io) override;

 private:
  std::function<FrameStats()> provider_;
};

// The recent log lines, with a level and text filter.
class ConsoleDialog final : public ImGuiDialog {
 public:
  ConsoleDialog(ImGuiDrawer* drawer, std::shared_ptr<LogLineSource> source);
  ~ConsoleDialog() override;
  void OnDraw(ImGuiIO& io) override;

 private:
  std::shared_ptr<LogLineSource> source_;
  std::vector<CapturedLogLine> lines_;
  uint64_t seen_total_ = UINT64_MAX;
  int min_level_ = 0;
  char filter_[128] = {};
  bool follow_ = true;
};

// The configuration file in use and the key binds.
class SettingsDialog final : public ImGuiDialog {
 public:
  SettingsDialog(ImGuiDrawer* drawer, std::filesystem::path config_file);
  ~SettingsDialog() override;
  void OnDraw(ImGuiIO& io) override;

 private:
  void Reload();

  std::filesystem::path config_file_;
  std::string config_text_;
  bool config_exists_ = false;
};

// Shows achievement events as they arrive.
class AchievementNotificationDialog : public ImGuiDialog {
 public:
  using ImGuiDialog::ImGuiDialog;
  // UI thread (the achievement callback runs there).
  virtual void OnAchievementUnlocked(const AchievementNotification& notification) = 0;
};

// The close controls of an overlay a player without a keyboard can leave: a press of any pad's
// Back button (one held when the overlay opened counts once released and pressed again) or of
// the Escape key.
class OverlayCloseControls {
 public:
  bool Update(const std::array<std::optional<uint16_t>, 4>& buttons, bool escape_pressed);

 private:
  PadEdges edges_;
};

// Every achievement unlocked, newest first, as the achievement manager holds them: those stored by
// earlier runs (seeded at start-up) and this run's. Its close controls ask its owner, once, to
// close it (the owner destroys it; a request made while drawing must not destroy it at once).
class AchievementsOverlayDialog final : public ImGuiDialog {
 public:
  AchievementsOverlayDialog(ImGuiDrawer* drawer, ImmediateDrawer* immediate_drawer, Runtime* runtime,
                            system::AchievementManager* manager,
                            std::function<void()> close_requested = {});
  ~AchievementsOverlayDialog() override;
  void OnDraw(ImGuiIO& io) override;

 private:
  ImmediateDrawer* immediate_drawer_;
  Runtime* runtime_;
  system::AchievementManager* manager_;
  std::function<void()> close_requested_;
  OverlayCloseControls close_controls_;
  size_t listed_ = SIZE_MAX;  // the unlocks the last logged list held
};

// Each notification in a corner for kShowSeconds, one after the other.

class AchievementToastDialog final : public AchievementNotificationDialog {
 public:
  static constexpr double kShowSeconds = 5.0;

  AchievementToastDialog(ImGuiDrawer* drawer, ImmediateDrawer* immediate_drawer, Runtime* runtime);
  void OnAchievementUnlocked(const AchievementNotification& notification) override;
  void OnDraw(ImGuiIO& io) override;
  size_t queued() const { return queue_.size(); }

 private:
  ImmediateDrawer* immediate_drawer_;
  Runtime* runtime_;
  std::deque<AchievementNotification> queue_;
  double shown_since_ = -1;
};

}  // namespace vdk::ui
