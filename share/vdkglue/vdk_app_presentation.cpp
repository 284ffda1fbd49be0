// The second start-up phase: the runtime configuration's defaults, the GPU plugin, the window, full
// screen, and the overlays with their key binds and the achievement toast.
#include <fmt/format.h>

#include <vdkglue/log_capture_sink.h>
#include <vdkruntime/audio/sdl_audio_system.h>
#include <vdkruntime/cvar/flag.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/gpu/plugin_loader.h>
#include <vdkruntime/input/input_system.h>
#include <vdkruntime/system/dialogs.h>
#include <vdkruntime/ui/message_box.h>

#include "app_log.h"
#include "vdk_app.h"

namespace vdk {

namespace {

// Registered when the program starts and unregistered when it ends.
cvar::Flag<std::string> gpu_plugin_flag{
    "gpu_plugin", "",
    "GPU emulation plugin to load at startup (e.g. 'xenos'); empty disables GPU emulation", "GPU"};

constexpr std::string_view kFrameworkTitleSuffix = " [vdkglue-v0.10.0.2-dev.gc94f5eb-Release]";

// Exact and case-sensitive: "TRUE" or "on" counts as off.
bool FullscreenRequested(std::string_view text) {
  return text == "1" || text == "yes" || text == "true";
}

// The views point at string literals, so a bind's name stays valid from registration until
// TearDownOverlays uses it again.
struct OverlayBind {
  std::string_view name;
  std::string_view key;
  std::string_view description;
};
constexpr OverlayBind kDebugBind{"bind_debug_overlay", "F3", "Toggle debug overlay"};
constexpr OverlayBind kConsoleBind{"bind_console", "Backtick", "Toggle console overlay"};
constexpr OverlayBind kSettingsBind{"bind_settings", "F4", "Toggle settings overlay"};
constexpr OverlayBind kAchievementsBind{"bind_achievements", "F7", "Toggle achievements overlay"};

}  // namespace

// The defaults go into runtime_config_ before OnConfigureRuntime, so the hook can replace them.
// Returning false ends the start-up; missing overlays do not count as a failure.
bool VdkApp::SetupPresentation() {
  runtime_config_.gpu_plugin = gpu_plugin_flag.Get();
  runtime_config_.audio_factory = [](FunctionDispatcher* dispatcher) {
    return audio::sdl::SDLAudioSystem::Create(dispatcher);
  };
  runtime_config_.input_factory = [](bool keyboard_as_controller) {
    return input::CreateDefaultInputSystem(keyboard_as_controller);
  };
  runtime_config_.kernel_initializer = &kernel::InitializeKernel;
  OnConfigureRuntime(runtime_config_);

  // A graphics system supplied by the hook wins, and the plugin name is then ignored.
  if (!runtime_config_.graphics_system && !runtime_config_.gpu_plugin.empty()) {
    runtime_config_.graphics_system = gpu::LoadGpuPlugin(runtime_config_.gpu_plugin, "any");
    if (!runtime_config_.graphics_system) {
      const std::string message = fmt::format(
          "Failed to load GPU plugin '{}'. See log for details.", runtime_config_.gpu_plugin);
      ReportStartupError(message);
      return false;
    }
  }
  // Borrowed: runtime_config_ keeps the ownership throughout this method.
  gpu::GraphicsSystem* graphics = runtime_config_.graphics_system.get();
  if (graphics != nullptr) {
    const uint32_t status = graphics->Setup(app_context());
    // The comparison is unsigned: 0 to 0x3FFFFFFF passes, while 0x40000000 and above, such as
    // 0xC0000001, fails.
    if (status >= 0x40000000) {
      VDK_LOG_ERROR(AppLog(), "Graphics presentation setup failed: {:08X}", status);
      return false;
    }
  }

  window_ = ui::Window::Create(app_context(), name(), kWindowWidth, kWindowHeight);
  if (!window_) {
    VDK_LOG_ERROR(AppLog(), "Failed to create window");
    return false;
  }
  window_->SetTitle(name() + std::string(kFrameworkTitleSuffix));
  // Listeners and the full-screen state are in place before Open, so notifications raised by
  // opening already reach this object.
  window_->AddListener(this);
  window_->AddInputListener(this, 0);
  if (cvar::Library().fullscreen.Get()) window_->SetFullscreen(true);
  if (!fullscreen_callback_id_) {
    fullscreen_callback_id_ = cvar::RegisterChangeCallback("fullscreen", [this](std::string_view text) {
      // OnDestroy drops the window before it unregisters this callback, so a change in between
      // finds no window.
      if (window_) window_->SetFullscreen(FullscreenRequested(text));
    });
  }
  window_->Open();

  // Three cases: without a graphics system the title's own immediate drawer is used, with no
  // presenter; with a presenter the graphics system makes the drawer; with a graphics system but
  // no presenter there are no overlays.
  if (graphics == nullptr) {
    immediate_drawer_ = CreateImmediateDrawer();
    if (immediate_drawer_) SetupOverlays(nullptr, immediate_drawer_.get());
  } else if (ui::Presenter* presenter = graphics->presenter()) {
    immediate_drawer_ = graphics->CreateImmediateDrawer();
    if (immediate_drawer_) {
      immediate_drawer_->SetPresenter(presenter);
      SetupOverlays(presenter, immediate_drawer_.get());
    }
    // Done even when no immediate drawer could be made, so the picture does not depend on the
    // overlays.
    window_->SetPresenter(presenter);
  }
  return true;
}

bool VdkApp::ReportStartupError(const std::string& message) {
  VDK_LOG_ERROR(AppLog(), "{}", message);
  // The result tells how the message box fared, not whether start-up can go on.
  return ui::ShowSimpleMessageBox(ui::SimpleMessageBoxType::kError, message);
}

// The drawer is built first because the dialogs created by the binds and by OnCreateDialogs draw
// through it. Both lambdas capture this, so the drawer must go before the object does.
void VdkApp::SetupOverlays(ui::Presenter* presenter, ui::ImmediateDrawer* immediate_drawer) {
  imgui_drawer_ = std::make_unique<ui::ImGuiDrawer>(
      window_.get(), kImGuiDrawerOrder, [this](ImFontAtlas* atlas) { OnConfigureFonts(atlas); },
      [this](ImGuiStyle& style, ui::SdkStyle& sdk_style) { OnConfigureStyle(style, sdk_style); });
  imgui_drawer_->SetPresenter(presenter);
  imgui_drawer_->SetImmediateDrawer(immediate_drawer);
  RegisterOverlayBinds();
  ConnectAchievementsView();
  OnCreateDialogs(imgui_drawer_.get());
}

void VdkApp::ConnectAchievementsView() {
  // The game's own achievements row opens the same overlay as its key bind; the game hears the
  // system UI close when the player closes it.
  system::SetAchievementsViewPresenter([this](uint32_t /*user_index*/, std::function<void()> closed) {
    app_context().CallInUIThread([this, closed = std::move(closed)] {
      // ToggleOverlay would close an overlay that is already open, so an open one is left alone
      // and just gains another closing call.
      if (!achievements_overlay_) {
        ToggleOverlay(achievements_overlay_, [this] { return CreateAchievementsOverlay(); });
      }
      // The overlay could not be created, so the view is reported closed at once instead of
      // leaving the game waiting for it.
      if (!achievements_overlay_) {
        closed();
        return;
      }
      achievements_view_closed_.push_back(closed);
    });
    // Does not tell whether the overlay opened; a failure reaches the game through closed.
    return true;
  });
}

void VdkApp::RunAchievementsViewClosed() {
  std::vector<std::function<void()>> closed;
  // Emptied before the calls run: one that opens a new view adds to the member, not to the list
  // being walked, and no call runs twice.
  closed.swap(achievements_view_closed_);
  for (const auto& call : closed) call();
}

void VdkApp::RegisterOverlayBinds() {
  const auto bind = [this](const OverlayBind& b, std::unique_ptr<ui::ImGuiDialog>& overlay,
                           std::function<std::unique_ptr<ui::ImGuiDialog>()> create) {
    // The handler holds a reference to the overlay member and this, so it must be unregistered
    // before the object ends; TearDownOverlays does that. The OverlayBind itself is not kept.
    ui::RegisterBind(b.name, b.key, b.description, [this, &overlay, create = std::move(create)] {
      ToggleOverlay(overlay, create);
    });
  };
  bind(kDebugBind, debug_overlay_, [this] {
    // Drawer and provider are read when the key is pressed, so a provider set after registration
    // is used.
    return std::make_unique<ui::DebugOverlayDialog>(imgui_drawer_.get(), frame_stats_provider_);
  });
  bind(kConsoleBind, console_overlay_, [this] {
    return std::make_unique<ui::ConsoleDialog>(imgui_drawer_.get(), log_capture_sink_);
  });
  bind(kSettingsBind, settings_overlay_, [this] {
    return std::make_unique<ui::SettingsDialog>(imgui_drawer_.get(), config_file_);
  });
  bind(kAchievementsBind, achievements_overlay_, [this] { return CreateAchievementsOverlay(); });
}

// Keeps overlays_open_ in step with the overlay pointers, which the input gate relies on. Closing
// does not call create, so an empty function will do there.
void VdkApp::ToggleOverlay(std::unique_ptr<ui::ImGuiDialog>& overlay,
                           const std::function<std::unique_ptr<ui::ImGuiDialog>()>& create) {
  if (overlay) {
    overlay.reset();
    overlays_open_.fetch_sub(1, std::memory_order_acq_rel);
    // Comparing addresses tells which overlay this is. Its pointer is already null here, so a
    // closing call that asks for the view again opens a new overlay.
    if (&overlay == &achievements_overlay_) RunAchievementsViewClosed();
    return;
  }
  overlay = create();
  // A create that returns null leaves the count alone; counting it would leave the input gate
  // believing an overlay is open.
  if (overlay) overlays_open_.fetch_add(1, std::memory_order_acq_rel);
}

std::unique_ptr<ui::ImGuiDialog> VdkApp::CreateAchievementsOverlay() {
  // Null makes the key press a no-op, for instance before the runtime exists.
  if (!runtime_ || runtime_->kernel_state() == nullptr || !imgui_drawer_ || !immediate_drawer_) {
    return nullptr;
  }
  system::AchievementManager* manager = runtime_->kernel_state()->achievement_manager();
  if (manager == nullptr) return nullptr;
  return std::make_unique<ui::AchievementsOverlayDialog>(
      imgui_drawer_.get(), immediate_drawer_.get(), runtime_.get(), manager,
      [this] { RequestAchievementsOverlayClose(); });
}

void VdkApp::RequestAchievementsOverlayClose() {
  app_context().CallInUIThreadDeferred([this] {
    // Checked when the deferred call runs: the key bind may have closed the overlay meanwhile, and
    // toggling would then reopen it.
    if (achievements_overlay_) ToggleOverlay(achievements_overlay_, {});
  });
}

std::unique_ptr<ui::AchievementNotificationDialog> VdkApp::CreateAchievementToast() {
  if (!runtime_ || !imgui_drawer_ || !immediate_drawer_) return nullptr;
  return std::make_unique<ui::AchievementToastDialog>(imgui_drawer_.get(), immediate_drawer_.get(),
                                                      runtime_.get());
}

// Can be called again without harm: the toast is made once, and a nonzero callback id stops a
// second registration. The runtime must already exist.
void VdkApp::ConnectAchievementToast() {
  if (!achievement_toast_) achievement_toast_ = CreateAchievementToast();
  if (!achievement_toast_) return;
  if (achievement_callback_id_ != 0 || runtime_->kernel_state() == nullptr) return;
  system::AchievementManager* manager = runtime_->kernel_state()->achievement_manager();
  if (manager == nullptr) return;
  // A weak reference, and no this in the callback: a notification still queued when
  // TearDownOverlays drops the toast finds nothing and is ignored.
  std::weak_ptr<ui::AchievementNotificationDialog> toast = achievement_toast_;
  ui::WindowedAppContext* context = &app_context();
  achievement_callback_id_ = manager->RegisterNotificationCallback(
      [toast, context](const ui::AchievementNotification& notification) {
        // Dialogs are drawn on the UI thread; the event may come from a guest thread.
        context->CallInUIThread([toast, notification] {
          if (auto dialog = toast.lock()) dialog->OnAchievementUnlocked(notification);
        });
      });
}

// Takes things down from the outside in: the binds first, so that no key opens an overlay again,
// then the callbacks, the dialogs and last the drawers they use. The runtime must still be alive
// for the unregistration, so OnDestroy resets it later.
void VdkApp::TearDownOverlays() {
  for (const OverlayBind* b : {&kDebugBind, &kConsoleBind, &kSettingsBind, &kAchievementsBind}) {
    ui::UnregisterBind(b->name);
  }
  if (achievement_callback_id_ != 0 && runtime_ && runtime_->kernel_state() != nullptr) {
    if (auto* manager = runtime_->kernel_state()->achievement_manager()) {
      manager->UnregisterCallback(achievement_callback_id_);
    }
  }
  achievement_callback_id_ = 0;
  achievement_toast_.reset();
  // Removed before the overlay goes, so that the game cannot ask for a new one during tear-down.
  system::SetAchievementsViewPresenter({});
  achievements_overlay_.reset();
  // Views still waiting hear that they were closed.
  RunAchievementsViewClosed();
  settings_overlay_.reset();
  console_overlay_.reset();
  debug_overlay_.reset();
  // The resets above bypass ToggleOverlay, so the count is set directly.
  overlays_open_.store(0, std::memory_order_release);
  // Goes before the immediate drawer, to which it holds a pointer.
  if (imgui_drawer_) {
    imgui_drawer_->SetPresenter(nullptr);
    imgui_drawer_->SetImmediateDrawer(nullptr);
    imgui_drawer_.reset();
  }
  if (immediate_drawer_) {
    immediate_drawer_->SetPresenter(nullptr);
    immediate_drawer_.reset();
  }
}

}  // namespace vdk
