// Module launch, the guest-thread waiter, the window's close road and the tear-down.
#include <cstdlib>

#include <vdkruntime/log_config.h>

#include "app_log.h"
#include "vdk_app.h"

namespace vdk {

namespace {

// The guest main thread's exit code as a process exit code. The process keeps only the low 8
// bits: a failure code whose low byte is 0 would read as success, so it becomes 1.
int ProcessExitCode(uint32_t guest_code) {
  if (guest_code == 0) return 0;
  const int low = static_cast<int>(guest_code & 0xFF);
  return low != 0 ? low : 1;
}

}  // namespace

void VdkApp::LaunchModule() {
  app_context().CallInUIThreadDeferred([this] { RunLaunchStep(); });
}

void VdkApp::RunLaunchStep() {
  ConnectAchievementToast();
  OnPreLaunchModule();
  system::object_ref<system::XThread> thread = runtime_->PrepareModuleLaunch();
  if (!thread) {
    VDK_LOG_ERROR(AppLog(), "Failed to launch module");
    // Nothing ran: the run failed, so the program must not end as a success.
    app_context().QuitFromUIThread(1);
    return;
  }
  gpu::GraphicsSystem* graphics = runtime_->graphics_system();
  if (graphics != nullptr && !runtime_->cache_root().empty() && runtime_->kernel_state() != nullptr) {
    const uint32_t title_id = runtime_->kernel_state()->title_id();
    if (title_id != 0) {
      VDK_LOG_INFO(AppLog(), "Initializing shader storage for title {:08X}...", title_id);
      graphics->InitializeShaderStorage(runtime_->cache_root(), title_id, true);
    }
  }
  OnPostLaunchModule(thread.get());
  thread->Resume();
  module_waiter_ = std::thread(&VdkApp::WaitForGuestThread, this, std::move(thread));
}

void VdkApp::WaitForGuestThread(system::object_ref<system::XThread> thread) {
  thread->JoinHost();
  // The main thread's end ends the title: its other threads stop before anything is reported or
  // taken down.
  if (!is_shutting_down()) (void)runtime_->EndTitle();
  OnGuestThreadExit(thread.get());
  VDK_LOG_INFO(AppLog(), "Execution complete");
  if (!is_shutting_down()) {
    // The program ends with the guest main thread's own code, not the loop's.
    const int exit_code = ProcessExitCode(thread->exit_code());
    app_context().CallInUIThread([this, exit_code] { app_context().QuitFromUIThread(exit_code); });
  }
  thread.reset();
}

void VdkApp::OnClosing(ui::UIEvent& /*e*/) {
  VDK_LOG_INFO(AppLog(), "Window closing, shutting down...");
  shutting_down_.store(true, std::memory_order_release);
  // Every guest thread stops before the heaps are reported and the process ends.
  if (runtime_) (void)runtime_->StopTitle();
  VDK_LOG_INFO(AppLog(), "Title terminated; hard-exiting process.");
  FlushLogging();
  HardExit(0);
}

void VdkApp::HardExit(int exit_code) { std::_Exit(exit_code); }

void VdkApp::OnDestroy() {
  OnPreDestroy();
  // The input gate reads the overlays and the drawer that go next.
  if (runtime_ && runtime_->input_system() != nullptr) runtime_->input_system()->SetActiveCallback({});
  TearDownOverlays();
  if (runtime_) {
    runtime_->set_window(nullptr);
    runtime_->set_imgui_drawer(nullptr);
  }
  if (window_) window_->SetPresenter(nullptr);
  if (module_waiter_.joinable()) module_waiter_.join();
  if (window_) {
    window_->RemoveInputListener(this);
    window_->RemoveListener(this);
    if (runtime_ && runtime_->input_system() != nullptr) runtime_->input_system()->AttachWindow(nullptr);
    window_.reset();
  }
  if (fullscreen_callback_id_) {
    cvar::UnregisterChangeCallback(*fullscreen_callback_id_);
    fullscreen_callback_id_.reset();
  }
  runtime_.reset();
}

}  // namespace vdk
