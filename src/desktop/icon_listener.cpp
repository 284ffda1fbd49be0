// The icon listener: applies the window icon and logs what the desktop shows.
#include "desktop/icon_listener.h"

#include <utility>

#include <vdkglue/app_log.h>

#include "desktop/desktop_identity.h"

namespace tavo::desktop {

// Ties one WindowIconState to a window's life: attaching and opening load the icon, closing and
// detaching clear it. Attach fixes the window and the path, and each later Apply reuses them.
std::filesystem::path IconPathForGameDataRoot(const std::filesystem::path& game_data_root) {
  // A root like /g/data/ has no filename, and parent_path there would only drop the separator;
  // dropping it first makes both spellings give /g.
  const std::filesystem::path root =
      game_data_root.has_filename() ? game_data_root : game_data_root.parent_path();
  return root.parent_path() / kIconFileName;
}

void IconListener::OnOpened(vdk::ui::UIEvent& /*e*/) {
  Apply();
}

void IconListener::OnClosing(vdk::ui::UIEvent& /*e*/) {
  // The window and path are kept, so a later OnOpened can apply the icon again.
  icon_state_.Clear();
}

void IconListener::Attach(vdk::ui::Window& window, std::filesystem::path icon_path) {
  // Leaves any former window first, so the listener is never registered twice.
  Detach();
  window_ = &window;
  icon_path_ = std::move(icon_path);
  window_->AddListener(this);
  Apply();
}

void IconListener::Detach() {
  if (window_ != nullptr) window_->RemoveListener(this);
  icon_state_.Clear();
  window_ = nullptr;
}

void IconListener::Apply() {
  // A null handle makes Load return false, and both lines then log the fallback.
  SDL_Window* handle = window_ != nullptr ? window_->sdl_window() : nullptr;
  const bool icon_set = icon_state_.Load(handle, icon_path_);
  VDK_LOG_INFO(vdk::AppLog(), "TAVO window_icon={}",
               icon_set ? "local_package" : "resource_fallback");
  VDK_LOG_INFO(vdk::AppLog(), "TAVO taskbar_icon={}",
               icon_state_.applied() ? "local_package" : "system_fallback");
}

}  // namespace tavo::desktop
