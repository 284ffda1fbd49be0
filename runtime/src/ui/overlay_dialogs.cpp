/*
 * Draws the runtime's overlays: debug statistics, log console, settings, achievement list and
 * achievement toast. Each is an ImGuiDialog whose OnDraw builds its window anew every frame from
 * members and outside sources, such as the log line source, the bind table or the achievement
 * manager. Colours and background opacity come from the drawer's SDK style, with defaults when a
 * dialog has no drawer. OnDraw must run inside an ImGui frame, and each window begun is ended
 * whether or not its contents were visible.
 */
#include "vdkruntime/ui/overlay_dialogs.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "ui_log.h"
#include "vdkruntime/input/input_system.h"
#include "vdkruntime/ui/imgui_drawer.h"
#include "vdkruntime/ui/key_binds.h"
#include "vdkruntime/system/achievement_manager.h"

namespace vdk::ui {
namespace {

// NoFocusOnAppearing lets an overlay open without taking focus from another window, and NoNav
// keeps keyboard and gamepad navigation out of it.
constexpr ImGuiWindowFlags kOverlayFlags =
    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;

float OverlayAlpha(const ImGuiDialog& dialog) {
  return dialog.imgui_drawer() != nullptr
             ? dialog.imgui_drawer()->sdk_style().overlay_background_alpha
             : 0.85f;
}

const SdkStyle& StyleOf(const ImGuiDialog& dialog) {
  // Static because a reference is returned: the default style has to outlive the call.
  static const SdkStyle kDefault;
  return dialog.imgui_drawer() != nullptr ? dialog.imgui_drawer()->sdk_style() : kDefault;
}

}  // namespace

DebugOverlayDialog::DebugOverlayDialog(ImGuiDrawer* drawer, std::function<FrameStats()> provider)
    : ImGuiDialog(drawer), provider_(std::move(provider)) {
  VDK_LOG_INFO(UiLog(), "Debug overlay opened");
}

DebugOverlayDialog::~DebugOverlayDialog() {
  VDK_LOG_INFO(UiLog(), "Debug overlay closed");
}

// An empty function is allowed; OnDraw then shows a line saying that there are no statistics.
void DebugOverlayDialog::SetFrameStatsProvider(std::function<FrameStats()> provider) {
  provider_ = std::move(provider);
}

void DebugOverlayDialog::OnDraw(ImGuiIO& io) {
  ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(OverlayAlpha(*this));
  // Text after ## belongs to the window's id and isn't displayed, so the title can change without
  // ImGui taking it for another window as long as the whole string is kept unique.
  if (ImGui::Begin("Debug##vdk_debug_overlay", nullptr,
                   kOverlayFlags | ImGuiWindowFlags_NoDecoration |
                       ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs)) {
    // The frame rate can be zero, hence the guard on the division. At 60 fps the line shows 16.67
    // ms.
    ImGui::Text("UI: %.1f fps (%.2f ms)", static_cast<double>(io.Framerate),
                io.Framerate > 0 ? 1000.0 / static_cast<double>(io.Framerate) : 0.0);
    if (provider_) {
      const FrameStats stats = provider_();
      ImGui::Text("Game: %.1f fps (%.2f ms)", stats.frames_per_second, stats.frame_time_ms);
      ImGui::Text("Frames: %llu", static_cast<unsigned long long>(stats.frame_count));
    } else {
      ImGui::TextColored(StyleOf(*this).muted_color, "Game: no frame statistics");
    }
    ImGui::Text("Display: %.0f x %.0f", static_cast<double>(io.DisplaySize.x),
                static_cast<double>(io.DisplaySize.y));
  }
  // ImGui requires End after each Begin, even one that returned false.
  ImGui::End();
}

ConsoleDialog::ConsoleDialog(ImGuiDrawer* drawer, std::shared_ptr<LogLineSource> source)
    : ImGuiDialog(drawer), source_(std::move(source)) {
  VDK_LOG_INFO(UiLog(), "Console overlay opened");
}

ConsoleDialog::~ConsoleDialog() {
  VDK_LOG_INFO(UiLog(), "Console overlay closed");
}

void ConsoleDialog::OnDraw(ImGuiIO& io) {
  // Lines are copied only when the captured count has changed, not every frame. The count is
  // stored before copying, so a line that arrives in between costs at most one more copy and isn't
  // missed.
  if (source_ != nullptr && source_->total_captured() != seen_total_) {
    seen_total_ = source_->total_captured();
    source_->CopyRecentLines(lines_);
  }
  const SdkStyle& style = StyleOf(*this);
  ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
  // Covers the full width and the upper half: 1280 x 360 on a 1280 x 720 display.
  ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x, io.DisplaySize.y * 0.5f), ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(OverlayAlpha(*this));
  if (ImGui::Begin("Console##vdk_console", nullptr,
                   kOverlayFlags | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                       ImGuiWindowFlags_NoCollapse)) {
    // The combo stores an index into this array in min_level_, which is compared directly with a
    // line's level. The order must therefore follow the numeric levels, from 0 for trace to 5 for
    // critical.
    static constexpr const char* kLevels[] = {"trace",   "debug", "info",
                                              "warning", "error", "critical"};
    ImGui::SetNextItemWidth(120);
    ImGui::Combo("Level", &min_level_, kLevels, IM_ARRAYSIZE(kLevels));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(240);
    ImGui::InputText("Filter", filter_, sizeof(filter_));
    ImGui::SameLine();
    ImGui::Checkbox("Follow", &follow_);
    ImGui::Separator();
    if (ImGui::BeginChild("##vdk_console_lines", ImVec2(0, 0), false,
                          ImGuiWindowFlags_HorizontalScrollbar)) {
      const std::string_view filter(filter_);
      for (const CapturedLogLine& line : lines_) {
        // The filter is a plain, case-sensitive substring search; an empty filter lets lines of
        // the chosen level through.
        if (line.level < min_level_ ||
            (!filter.empty() && line.line.find(filter) == std::string::npos)) {
          continue;
        }
        // Levels 4 and 5 get the error colour, 3 the warning colour, 0 and 1 the muted one.
        if (line.level >= 4) {
          ImGui::PushStyleColor(ImGuiCol_Text, style.error_color);
        } else if (line.level == 3) {
          ImGui::PushStyleColor(ImGuiCol_Text, style.warning_color);
        } else if (line.level <= 1) {
          ImGui::PushStyleColor(ImGuiCol_Text, style.muted_color);
        } else {
          // Pushes the colour already in use, so that the single pop below is right for level 2 as
          // well.
          ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_Text));
        }
        // Log text is passed with its end pointer and never as a format string, so a percent sign
        // in a line is harmless.
        ImGui::TextUnformatted(line.line.data(), line.line.data() + line.line.size());
        ImGui::PopStyleColor();
      }
      if (follow_) {
        // Called after the last line, this aligns the end of the list with the bottom of the view.
        // It repeats every frame, so scrolling up holds only with Follow switched off.
        ImGui::SetScrollHereY(1.0f);
      }
    }
    // EndChild is due whatever BeginChild returned, so it stands outside the if.
    ImGui::EndChild();
  }
  ImGui::End();
}

SettingsDialog::SettingsDialog(ImGuiDrawer* drawer, std::filesystem::path config_file)
    : ImGuiDialog(drawer), config_file_(std::move(config_file)) {
  // The file is read here and on the Reload button only; the dialog shows that snapshot, not later
  // changes on disk.
  Reload();
  VDK_LOG_INFO(UiLog(), "Settings overlay opened");
}

SettingsDialog::~SettingsDialog() {
  VDK_LOG_INFO(UiLog(), "Settings overlay closed");
}

void SettingsDialog::Reload() {
  std::error_code error;
  // The error_code overload doesn't throw: a path that can't be examined counts as a missing file.
  config_exists_ = std::filesystem::is_regular_file(config_file_, error);
  config_text_.clear();
  if (config_exists_) {
    std::ifstream in(config_file_, std::ios::binary);
    config_text_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
}

void SettingsDialog::OnDraw(ImGuiIO& io) {
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f),
                          ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  // Wants 560 x 420, shrinks to leave 32 pixels on a small display, but not below 200 x 150. A
  // width of 1280 gives 560, 400 gives 368 and 180 gives 200. Applied only when the window
  // appears, so the user can resize it afterwards.
  ImGui::SetNextWindowSize(ImVec2(std::min(560.0f, std::max(io.DisplaySize.x - 32, 200.0f)),
                                  std::min(420.0f, std::max(io.DisplaySize.y - 32, 150.0f))),
                           ImGuiCond_Appearing);
  ImGui::SetNextWindowBgAlpha(OverlayAlpha(*this));
  if (ImGui::Begin("Settings##vdk_settings", nullptr, ImGuiWindowFlags_NoSavedSettings)) {
    const std::string path = config_file_.string();
    ImGui::TextUnformatted("Configuration file:");
    ImGui::SameLine();
    ImGui::TextUnformatted(path.c_str());
    if (ImGui::Button("Reload")) {
      Reload();
    }
    ImGui::Separator();
    ImGui::TextUnformatted("Key binds");
    if (ImGui::BeginTable("##vdk_binds", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders)) {
      // Fetched every frame, so binds added or removed while the dialog is open show up at once.
      for (const BindInfo& bind : ListBinds()) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(bind.key.c_str());
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(bind.name.c_str());
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(bind.description.c_str());
      }
      // Unlike End and EndChild, EndTable may be called only when BeginTable returned true.
      ImGui::EndTable();
    }
    ImGui::Separator();
    if (!config_exists_) {
      ImGui::TextColored(StyleOf(*this).muted_color, "The configuration file does not exist.");
    } else if (ImGui::BeginChild("##vdk_config_text", ImVec2(0, 0), true)) {
      ImGui::TextUnformatted(config_text_.data(), config_text_.data() + config_text_.size());
    }
    // BeginChild above ran exactly when config_exists_ was true, visible or not, so the same flag
    // decides on EndChild. Reload can change the flag only earlier in the frame.
    if (config_exists_) {
      ImGui::EndChild();
    }
  }
  ImGui::End();
}

bool OverlayCloseControls::Update(const std::array<std::optional<uint16_t>, 4>& buttons,
                                  bool escape_pressed) {
  // Runs before Escape is looked at, so the button history stays current on each call. The first
  // call only records what is held: a Back button still down from opening the overlay does not
  // close it. Sticks are passed as zero because they play no part in closing.
  edges_.Update(buttons, std::array<int16_t, 4>{});
  return escape_pressed || (edges_.pressed() & input::kBack) != 0;
}

AchievementsOverlayDialog::AchievementsOverlayDialog(ImGuiDrawer* drawer,
                                                     ImmediateDrawer* immediate_drawer,
                                                     Runtime* runtime,
                                                     system::AchievementManager* manager,
                                                     std::function<void()> close_requested)
    : ImGuiDialog(drawer),
      immediate_drawer_(immediate_drawer),
      runtime_(runtime),
      manager_(manager),
      close_requested_(std::move(close_requested)) {
  VDK_LOG_INFO(UiLog(), "Achievements overlay opened");
}

AchievementsOverlayDialog::~AchievementsOverlayDialog() {
  VDK_LOG_INFO(UiLog(), "Achievements overlay closed");
}

void AchievementsOverlayDialog::OnDraw(ImGuiIO& io) {
  if (close_requested_ &&
      close_controls_.Update(ReadPads().buttons,
                             ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)))) {
    // The callback is taken out of the member before it runs, so the request is made once, and
    // later frames skip the pads altogether. The assignment is needed because a moved-from
    // std::function isn't guaranteed to be empty. Drawing goes on afterwards, so the callback must
    // not delete this dialog on the spot.
    std::function<void()> request = std::move(close_requested_);
    close_requested_ = nullptr;
    request();
  }
  const SdkStyle& style = StyleOf(*this);
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f),
                          ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(420, 320), ImGuiCond_Appearing);
  ImGui::SetNextWindowBgAlpha(OverlayAlpha(*this));
  if (ImGui::Begin("Achievements##vdk_achievements", nullptr, kOverlayFlags)) {
    // Without a manager the list is simply empty and the placeholder text is shown.
    const std::vector<AchievementNotification> unlocked =
        manager_ != nullptr ? manager_->Unlocked() : std::vector<AchievementNotification>{};
    if (unlocked.empty()) {
      ImGui::TextColored(style.muted_color, "No achievement unlocked yet");
    }
    // Compares counts only, so the log line is written when the number of unlocks changes, not on
    // each frame.
    if (unlocked.size() != listed_) {
      // Each new list the overlay shows is logged once: what the player was shown.
      listed_ = unlocked.size();
      std::string titles;
      // Walks from the back, like the list below: unlocks A and then B give "B, A".
      for (auto it = unlocked.rbegin(); it != unlocked.rend(); ++it)
        titles += (titles.empty() ? "" : ", ") + it->title;
      VDK_LOG_INFO(UiLog(), "Achievements overlay lists {} unlock(s): {}", listed_, titles);
    }
    for (auto it = unlocked.rbegin(); it != unlocked.rend(); ++it) {
      ImGui::TextColored(style.accent_color, "%s", it->title.c_str());
      ImGui::SameLine();
      ImGui::TextColored(style.muted_color, "%uG", it->gamerscore);
      if (!it->description.empty()) ImGui::TextWrapped("%s", it->description.c_str());
      ImGui::Separator();
    }
  }
  ImGui::End();
}

AchievementToastDialog::AchievementToastDialog(ImGuiDrawer* drawer,
                                               ImmediateDrawer* immediate_drawer, Runtime* runtime)
    : AchievementNotificationDialog(drawer),
      immediate_drawer_(immediate_drawer),
      runtime_(runtime) {}

// queue_ has no lock, so this must run on the same thread as OnDraw. Nothing is timed yet; an
// unlock waits here until those before it have been shown.
void AchievementToastDialog::OnAchievementUnlocked(const AchievementNotification& notification) {
  VDK_LOG_INFO(UiLog(), "Achievement unlocked: {} ({} G)", notification.title,
               notification.gamerscore);
  queue_.push_back(notification);
}

void AchievementToastDialog::OnDraw(ImGuiIO& io) {
  if (queue_.empty()) {
    return;
  }
  const double now = ImGui::GetTime();
  // A negative shown_since_ means that no toast is being timed. The clock starts when a toast is
  // first drawn, not when the achievement was unlocked, so a queued toast gets its full time.
  if (shown_since_ < 0) {
    shown_since_ = now;
  } else if (now - shown_since_ >= kShowSeconds) {
    queue_.pop_front();
    // The next toast starts counting now; with none left, the clock goes back to -1 so that a
    // later unlock starts afresh.
    shown_since_ = queue_.empty() ? -1 : now;
    if (queue_.empty()) {
      return;
    }
  }
  const AchievementNotification& shown = queue_.front();
  // The pivot (1, 1) places the window's lower right corner, so the toast grows up and to the
  // left. On a 1280 x 720 display that corner is at (1264, 704).
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - 16, io.DisplaySize.y - 16), ImGuiCond_Always,
                          ImVec2(1.0f, 1.0f));
  ImGui::SetNextWindowBgAlpha(OverlayAlpha(*this));
  if (ImGui::Begin("##vdk_achievement_toast", nullptr,
                   kOverlayFlags | ImGuiWindowFlags_NoDecoration |
                       ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs)) {
    ImGui::TextColored(StyleOf(*this).accent_color, "Achievement unlocked");
    ImGui::Text("%s - %u G", shown.title.c_str(), shown.gamerscore);
    if (!shown.description.empty()) {
      ImGui::TextUnformatted(shown.description.c_str());
    }
  }
  ImGui::End();
}

}  // namespace vdk::ui
