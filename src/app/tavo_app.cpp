#include "app/tavo_app.h"

#include <atomic>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/image.h>
#include <vdkglue/app_log.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/guest_thread_scope.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/log_config.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/platform/env.h>
#include <vdkruntime/ui/key_binds.h>

#include "app/frame_output.h"
#include "app/game_observers.h"
#include "app/heap_exit_report.h"
#include "desktop/desktop_identity.h"
#include "desktop/taskbar_identity.h"
#include "diagnostics/crash_handlers.h"
#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "frontend/ui/text_drawing/text_line_api.h"
#include "hooks/event_log.h"
#include "hooks/gpu_wait.h"
#include "hooks/sky_clear.h"
#include "image_info.h"
#include "os/os.h"
#include "render/core/core_api.h"
#include "resource/level/placement_api.h"

namespace tavo {

namespace {

bool FileExists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

std::unique_ptr<vdk::ui::WindowedApp> CreateTavoApp(vdk::ui::WindowedAppContext& app_context) {
  return std::make_unique<TavoApp>(app_context);
}

void LogLevelStep(engine::game::LevelStep step) {
  LogLevelChannels(step == engine::game::LevelStep::kLoaded ? LevelChannelsAt::kLoad
                                                              : LevelChannelsAt::kUnload,
                   engine::memory::LevelChannelLiveBlocks());
}

// At exit on the host's own thread: guest memory is read through a guest thread of its own.
bool CountLevelChannelsAtExit(uint32_t& live_blocks) {
  if (vdk::heap::ProcessHeap() == nullptr) return false;  // the runtime never set up its memory
  const vdk::runtime::GuestThreadScope guest;
  if (!guest.ok()) return false;
  // An image smaller than the game's (a test image) leaves the engine's memory records, in the
  // game's data, uncommitted: there are no channels to count.
  if (!vdk::memory::IsGuestRangeCommittedFast(vdk::guest::Base(), vdk::image::kImageBase,
                                              vdk::image::kImageSize)) {
    return false;
  }
  live_blocks = engine::memory::LevelChannelLiveBlocks();
  return true;
}

// The draw log the game's drawn text lines go to, while one is written.
std::atomic<DrawLogWriter*> g_text_draw_log{nullptr};

void LogTextLine(std::string_view line, uint32_t glyph_quads) {
  if (DrawLogWriter* const log = g_text_draw_log.load(std::memory_order_acquire))
    log->OnTextLine(line, glyph_quads);
}

// The log lines of the game's engine mode writes and level steps (game_observers.h).
void InstallGameObservers() {
  engine::game::SetEngineModeObserver(&LogEngineModeWrite);
  engine::game::SetLevelStepObserver(&LogLevelStep);
  SetLevelChannelsExitCounter(&CountLevelChannelsAtExit);
}

void RemoveGameObservers() {
  engine::game::SetEngineModeObserver(nullptr);
  engine::game::SetLevelStepObserver(nullptr);
  SetLevelChannelsExitCounter(nullptr);
}

}  // namespace

AppFactory GetTavoAppFactory() { return &CreateTavoApp; }

const char* DiscordPolicy() {
  if (vdk::platform::env::get("TAVO_NONINTRUSIVE")) return "suppressed";
  const std::optional<std::string> discord = vdk::platform::env::get("TAVO_DISCORD");
  if (discord && *discord == "off") return "off";
  return "enabled";
}

const ImWchar* UiFontGlyphRanges() {
  static const ImWchar ranges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2013, 0x2014,
                                   0x2018, 0x201E, 0x2026, 0x2026, 0};
  return ranges;
}

TavoApp::TavoApp(vdk::ui::WindowedAppContext& app_context)
    : vdk::VdkApp(app_context, kApplicationName, tavo::ImageInfo()),
      pc_settings_([this](bool open) { set_guest_input_blocked(open); }) {}

TavoApp::~TavoApp() {
  icon_listener_.icon_state().Clear();
  presence_.Stop();
  host_input_.Stop();
}

bool TavoApp::SetupPresentation() {
  desktop::ApplyTaskbarIdentity();
  if (!VdkApp::SetupPresentation()) return false;
  vdk::ui::Window* main_window = window();
  if (main_window == nullptr) return true;
  ConnectFrameOutput(main_window->presenter());
  main_window->SetTitle(desktop::kDisplayName);
  if (!paths().game_data_root.empty()) {
    icon_listener_.Attach(*main_window, desktop::IconPathForGameDataRoot(paths().game_data_root));
  }
  return true;
}

void TavoApp::OnPostInitLogging() {
  diagnostics::InstallCrashHandlers();
  VDK_LOG_INFO(vdk::AppLog(), "M2 host_start");
}

void TavoApp::OnConfigureFonts(ImFontAtlas* atlas) {
  for (const os::FontCandidate& candidate : os::UiFontCandidates()) {
    if (!FileExists(candidate.path)) continue;
    ImFontConfig config;
    config.OversampleH = 2;
    config.OversampleV = 1;
    panel_font_ = atlas->AddFontFromFileTTF(candidate.path.c_str(), kPanelFontPixels, &config,
                                            UiFontGlyphRanges());
    VDK_LOG_INFO(vdk::AppLog(), "TAVO pcset font={}", candidate.file_name);
    return;
  }
  VDK_LOG_INFO(vdk::AppLog(), "TAVO pcset font=default");
}

void TavoApp::OnCreateDialogs(vdk::ui::ImGuiDrawer* drawer) {
  drawer_ = drawer;
  vdk::ui::RegisterBind("bind_pc_settings", "F4", "Open or close the PC Settings panel",
                        [this] { TogglePcSettings("key"); });
}

void TavoApp::TogglePcSettings(const char* source) {
  pc_settings_.Toggle(source, drawer_, window(), panel_font_);
}

void TavoApp::StartPcSettingsTest() {
  const std::optional<std::string> schedule = vdk::platform::env::get("TAVO_PCSET_TEST");
  if (!schedule || !vdk::platform::env::is_set("TAVO_NONINTRUSIVE")) return;
  std::vector<int32_t> entries = ParsePcSettingsTestSchedule(*schedule);
  VDK_LOG_INFO(vdk::AppLog(), "TAVO pcset test toggles={}", entries.size());
  pc_settings_test_ = std::make_unique<PcSettingsTestSchedule>(
      app_context(), std::move(entries), [this] { TogglePcSettings("test"); });
}

void TavoApp::StartPadSchedule() {
  const std::optional<std::string> text = vdk::platform::env::get("TAVO_INPUT_SCHEDULE");
  if (!text || !host_input::IsPadScheduleText(*text)) return;
  std::string error;
  std::optional<std::vector<host_input::PadPress>> presses =
      host_input::ParsePadSchedule(*text, &error);
  if (!presses) {
    VDK_LOG_ERROR(vdk::AppLog(), "TAVO pad_schedule rejected: {}", error);
    return;
  }
  vdk::input::InputSystem* input = runtime() != nullptr ? runtime()->input_system() : nullptr;
  if (input == nullptr) {
    VDK_LOG_ERROR(vdk::AppLog(), "TAVO pad_schedule rejected: the runtime has no input system");
    return;
  }
  pad_schedule_ = std::make_unique<host_input::PadScheduleDriver>(std::move(*presses), *input);
}

void TavoApp::StartFrameObservers() {
  StartPadSchedule();
  const std::string path = vdk::cvar::Library().draw_log_file.Get();
  if (!path.empty()) draw_log_ = DrawLogWriter::Open(path);
  if (draw_log_) {
    g_text_draw_log.store(draw_log_.get(), std::memory_order_release);
    frontend::ui::SetTextLineObserver(&LogTextLine);
  }
  if (!pad_schedule_ && !draw_log_) return;
  SetFrameListener([pad = pad_schedule_.get(), draw_log = draw_log_.get()](uint32_t frame) {
    if (draw_log != nullptr) draw_log->OnFrame(frame);
    if (pad != nullptr) pad->OnFrame(frame);
  });
}

bool TavoApp::ConstructRuntime(vdk::PathConfig paths) {
  if (!VdkApp::ConstructRuntime(std::move(paths))) return false;
  // The game's statics (its class records, the engine's memory records) are written into the
  // image range from the first guest step: an image that leaves part of it uncommitted is not
  // the game's and would fault there.
  if (!vdk::memory::IsGuestRangeCommittedFast(runtime()->memory()->base(), vdk::image::kImageBase,
                                              vdk::image::kImageSize)) {
    ReportStartupError(fmt::format(
        "The console image does not cover the game's image range {:08X} to {:08X}: it is not "
        "this game's default.xex",
        vdk::image::kImageBase, vdk::image::kImageBase + vdk::image::kImageSize - 1));
    return false;
  }
  return true;
}

void TavoApp::OnPostLoadXexImage() { VDK_LOG_INFO(vdk::AppLog(), "M2 xex_loaded entry=820E13F8"); }

void TavoApp::OnPostSetup() {
  // The level data's fixed places are kept for them before the game allocates anything.
  vdk::heap::GuestHeap* const heap = vdk::heap::ProcessHeap();
  if (heap == nullptr || !resource::level::placement::ReserveSpan(*heap)) {
    VDK_LOG_ERROR(vdk::AppLog(), "the level data's places could not be kept in the guest heap");
  }
  vdk::heap::GuestHeap* const physical = vdk::heap::PhysicalHeap();
  if (physical == nullptr || !resource::level::placement::ReservePhysicalSpan(*physical)) {
    VDK_LOG_ERROR(vdk::AppLog(), "the render pools' places could not be kept in the physical heap");
  }
  // The GPU polling routine's throttle: sustained polls become short sleeps.
  vdk::graphics::SetGpuWaitStep(&hooks::M11GpuWaitStep);
  // The sky clear hook in each view's clear.
  render::core::SetViewClearColourHook([](uint32_t& colour) { hooks::SkyClearTest(colour); });
  InstallGameObservers();
  VDK_LOG_INFO(vdk::AppLog(), "M2 runtime_initialized");
}

void TavoApp::OnPreLaunchModule() {
  VDK_LOG_INFO(vdk::AppLog(), "M2 launch_prepared");
  host_input_.Start(window());
  StartFrameObservers();
}

void TavoApp::OnPostLaunchModule(vdk::system::XThread* /*thread*/) {
  const std::string_view policy = DiscordPolicy();
  VDK_LOG_INFO(vdk::AppLog(), "TAVO discord policy={}", policy);
  if (policy == "enabled") presence_.Start();
  StartPcSettingsTest();
}

void TavoApp::OnGuestThreadExit(vdk::system::XThread* /*thread*/) {
  VDK_LOG_INFO(vdk::AppLog(), "M2 guest_thread_exit");
  hooks::FlushEventRecords();
}

void TavoApp::HardExit(int exit_code) {
  hooks::FlushEventRecords();
  LogLevelChannelsAtExit();
  // A window close ends the process here, with the heaps still in place for their report.
  const int code = ExitCodeAfterHeapReports(exit_code, ReportProcessHeapsAtExit());
  vdk::FlushLogging();  // the report's lines came after the closing flush
  VdkApp::HardExit(code);
}

bool TavoApp::OnWindowCloseRequested() {
  icon_listener_.icon_state().Clear();
  VDK_LOG_INFO(vdk::AppLog(), "TAVO icon_cleanup=window_close");
  return true;
}

void TavoApp::OnPreDestroy() {
  // The presenter goes with the runtime the framework is about to take down.
  DisconnectFrameOutput();
  SetFrameListener({});
  RemoveGameObservers();
  frontend::ui::SetTextLineObserver(nullptr);
  g_text_draw_log.store(nullptr, std::memory_order_release);
  pad_schedule_.reset();
  draw_log_.reset();
  host_input_.Stop();
  presence_.Stop();
  if (pc_settings_test_) pc_settings_test_->Stop();
  pc_settings_.TearDown();
  // The bind calls back into this application, which the framework is about to take down.
  if (drawer_ != nullptr) vdk::ui::UnregisterBind("bind_pc_settings");
  icon_listener_.Detach();
  drawer_ = nullptr;
}

}  // namespace tavo
