// The application object: construction, the start-up sequence, the input gate and the forwarding
// of window notifications to the hooks.
#include "vdk_app.h"

#include <utility>

#include <vdkglue/log_capture_sink.h>

namespace vdk {

// The image info is copied into the object, so the caller's need not outlive it.
VdkApp::VdkApp(ui::WindowedAppContext& app_context, std::string name,
               const PPCImageInfo& image_info, std::string positional_options_usage)
    : ui::WindowedApp(app_context, std::move(name), std::move(positional_options_usage)),
      image_info_(image_info) {}

VdkApp::~VdkApp() {
  // OnDestroy normally joined it; a waiter left running would outlive the object it calls.
  if (module_waiter_.joinable()) module_waiter_.join();
}

bool VdkApp::OnInitialize() {
  if (!SetupEnvironment()) return false;
  if (!SetupPresentation()) return false;
  std::optional<PathConfig> paths = OnResolvePaths(paths_, MakeResumeCallback());
  // No paths means deferred, not failed: returning true keeps the program running until the resume
  // callback continues from ConstructRuntime.
  if (!paths) return true;
  if (!ConstructRuntime(std::move(*paths))) return false;
  LaunchModule();
  return true;
}

std::optional<PathConfig> VdkApp::OnResolvePaths(const PathConfig& stored,
                                                 std::function<void(PathConfig)> /*resume*/) {
  return stored;
}

// The callback captures this and may quit the loop, so it has to be called on the UI thread while
// the object exists. Once shutdown has begun it does nothing.
std::function<void(PathConfig)> VdkApp::MakeResumeCallback() {
  return [this](PathConfig paths) {
    if (is_shutting_down()) return;
    if (ConstructRuntime(std::move(paths))) {
      LaunchModule();
    } else {
      // A start-up that failed must not end the process as a success.
      app_context().QuitFromUIThread(1);
    }
  };
}

void VdkApp::SetFrameStatsProvider(std::function<ui::FrameStats()> provider) {
  frame_stats_provider_ = std::move(provider);
  // The cast gives null while the overlay is closed; an overlay opened later takes the stored
  // provider.
  if (auto* overlay = dynamic_cast<ui::DebugOverlayDialog*>(debug_overlay_.get())) {
    overlay->SetFrameStatsProvider(frame_stats_provider_);
  }
}

bool VdkApp::OnInputActive() const {
  if (guest_input_blocked()) return false;
  // With an overlay open, the guest loses input just while ImGui wants the mouse.
  if (overlays_open_.load(std::memory_order_acquire) > 0 && imgui_drawer_) {
    return !imgui_drawer_->WantCaptureMouse();
  }
  return true;
}

uint32_t VdkApp::EffectiveDpi() const {
  const uint32_t dpi = window_->GetDpi();
  // OnResize divides by this value, hence the fallback for 0. Callers must have a window.
  return dpi != 0 ? dpi : window_->GetDefaultDpi();
}

bool VdkApp::OnCloseRequested(ui::UIEvent& /*e*/) { return OnWindowCloseRequested(); }
void VdkApp::OnClosed(ui::UIEvent& e) { OnWindowNotice4(e); }
void VdkApp::OnFullscreenChanged(ui::UIEvent& e) { OnWindowNotice5(e); }

void VdkApp::OnDpiChanged(ui::UIEvent& /*e*/) {
  if (!window_) return;
  // With a default of 96, a DPI of 144 gives a scale of 1.5.
  OnWindowDpiScaleChanged(static_cast<float>(EffectiveDpi()) /
                          static_cast<float>(window_->GetDefaultDpi()));
}

void VdkApp::OnResize(ui::UIEvent& /*e*/) {
  if (!window_) return;
  uint32_t width = 0;
  uint32_t height = 0;
  if (window_->HasValidSize()) {
    width = window_->GetActualPhysicalWidth();
    height = window_->GetActualPhysicalHeight();
  }
  // Without a valid size both hooks receive 0 by 0.
  OnWindowPixelResized(width, height);
  const uint64_t dpi = EffectiveDpi();
  const uint64_t base = window_->GetDefaultDpi();
  // Logical size, rounded up: 1921 pixels at DPI 144 over a default of 96 give (184416 + 143) /
  // 144 = 1281. The 64-bit operands keep the product from wrapping.
  OnWindowResized(static_cast<uint32_t>((width * base + dpi - 1) / dpi),
                  static_cast<uint32_t>((height * base + dpi - 1) / dpi));
}

void VdkApp::OnGotFocus(ui::UIEvent& /*e*/) { OnWindowFocusChanged(true); }
void VdkApp::OnLostFocus(ui::UIEvent& /*e*/) { OnWindowFocusChanged(false); }
void VdkApp::OnKeyDown(ui::KeyEvent& e) { ui::ProcessKeyEvent(e); }

}  // namespace vdk
