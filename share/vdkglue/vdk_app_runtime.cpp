// The runtime construction phase: the game data root check, the runtime and its set-up, input,
// the entry image check and load, and the guest C-runtime heap when the image asks for it.
#include <system_error>

#include <fmt/format.h>

#include <vdk/guest/registry.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/files/path_mapper.h>

#include "app_log.h"
#include "path_text.h"
#include "vdk_app.h"

namespace vdk {

namespace {

constexpr uint32_t kFirstFailureStatus = 0x40000000;

// Tests that fail for a reason other than absence (access denied) count as absent, logged.
bool Exists(const std::filesystem::path& path, bool want_directory) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error && error != std::errc::no_such_file_or_directory &&
      error != std::errc::not_a_directory) {
    VDK_LOG_WARN(AppLog(), "Cannot check {}: {}", PathToUtf8(path), error.message());
    return false;
  }
  if (!std::filesystem::exists(status)) return false;
  return want_directory == std::filesystem::is_directory(status);
}

}  // namespace

std::string EntryImageRelativePath(std::string_view guest_path) {
  std::string relative(guest_path);
  if (relative.size() > 5 && relative.starts_with("game:\\")) {
    relative.erase(0, 6);
  } else if (relative.size() > 2 && relative.starts_with("d:\\")) {
    relative.erase(0, 3);
  }
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  return relative;
}

bool VdkApp::ConstructRuntime(PathConfig paths) {
  if (paths.game_data_root.empty()) {
    ReportStartupError("--game_data_root was not provided.");
    return false;
  }
  if (!Exists(paths.game_data_root, true)) {
    ReportStartupError(
        fmt::format("--game_data_root does not exist: {}", PathToUtf8(paths.game_data_root)));
    return false;
  }
  game_data_root_ = paths.game_data_root;
  user_data_root_ = paths.user_data_root;
  update_data_root_ = paths.update_data_root;
  cache_root_ = paths.cache_root;
  metadata_root_ = paths.metadata_root;

  auto runtime = std::make_unique<Runtime>(game_data_root_, user_data_root_, update_data_root_,
                                           cache_root_, metadata_root_);
  runtime_ = std::move(runtime);
  runtime_->set_ui_context(&app_context());
  if (window_) runtime_->set_window(window_.get());
  if (imgui_drawer_) runtime_->set_imgui_drawer(imgui_drawer_.get());

  const uint32_t setup_status = runtime_->Setup(image_info_, std::move(runtime_config_));
  runtime_config_ = RuntimeConfig{};
  if (setup_status >= kFirstFailureStatus) {
    VDK_LOG_ERROR(AppLog(), "Runtime setup failed: {:08X}", setup_status);
    return false;
  }
  input::InputSystem* input = runtime_->input_system();
  if (window_ && input != nullptr) input->AttachWindow(window_.get());
  if (image_info_.on_startup != nullptr) image_info_.on_startup(runtime_->kernel_state());
  if (imgui_drawer_ && input != nullptr) {
    input->SetActiveCallback([this] { return OnInputActive(); });
  }

  std::string entry_path(kDefaultEntryXex);
  OnConfigureEntryXex(entry_path);
  // The host file the guest path names: its components match in any letter case (a copy of
  // the disc may spell DEFAULT.XEX so), as the image load's own lookup does.
  std::filesystem::path host_image =
      game_data_root_ / PathFromUtf8(EntryImageRelativePath(entry_path));
  const files::MapResult mapped =
      files::FileSystem::Get().mapper()->Map(entry_path, files::Intent::kRead);
  if (mapped.ok()) host_image = mapped.path.host;
  if (!Exists(host_image, false)) {
    ReportStartupError(fmt::format("Entrypoint XEX not found: {}", PathToUtf8(host_image)));
    return false;
  }
  const uint32_t load_status = runtime_->LoadXexImage(entry_path);
  if (load_status > 0x3FFFFFFF) {
    ReportStartupError(fmt::format("Failed to load XEX ({}): {:08X}", entry_path, load_status));
    return false;
  }
  // The image's own function pointers (callback slots in its data) now reach the host code.
  const guest::BindReport slots = guest::BindImageSlots(runtime_->memory()->base());
  // Calls that know their target's signature skip the register convention from here on.
  guest::InstallTypedFunctions(runtime_->memory()->base());
  for (const std::string& problem : slots.problems)
    VDK_LOG_WARN(AppLog(), "{}", problem);
  if (slots.past_image != 0) {
    VDK_LOG_INFO(AppLog(), "{} image-table slots lie past the loaded image; not bound",
                 slots.past_image);
  }
  // The set-up refuses a description without a mapping table, so it is there to count.
  size_t functions = 0;
  for (const PPCFuncMapping* entry = image_info_.func_mappings;
       entry->guest != 0 || entry->host != nullptr; ++entry) {
    ++functions;
  }
  VDK_LOG_INFO(AppLog(),
               "Guest functions: {} from the image description, {} image-table slots bound",
               functions, slots.bound);
  OnPostLoadXexImage();

  if (image_info_.init_crt_heap == 1 &&
      !InitHeap(cvar::Library().vdkcrt_heap_size_mb.Get(), *runtime_->memory())) {
    VDK_LOG_ERROR(AppLog(), "Failed to initialize vdkcrt heap");
    return false;
  }
  OnPostSetup();
  return true;
}

}  // namespace vdk
