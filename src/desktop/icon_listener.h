// The window listener that owns the game window's icon and relaunch properties: it applies them
// when attached and whenever the window opens, and takes them back when the window closes or the
// listener is detached.
#pragma once

#include <filesystem>

#include <vdkruntime/ui/window.h>
#include <vdkruntime/ui/window_listener.h>

#include "desktop/window_icon.h"

namespace tavo::desktop {

// <parent of the game data root>/play_icon.ico; a trailing separator on the root is ignored.
std::filesystem::path IconPathForGameDataRoot(const std::filesystem::path& game_data_root);

class IconListener final : public vdk::ui::WindowListener {
 public:
  IconListener() = default;
  // Takes the icon state back but does not touch the window, which may be gone by now: detach
  // before the window is destroyed.
  ~IconListener() override = default;
  IconListener(const IconListener&) = delete;
  IconListener& operator=(const IconListener&) = delete;

  void OnOpened(vdk::ui::UIEvent& e) override;
  void OnClosing(vdk::ui::UIEvent& e) override;

  // Remembers the window and the icon path, adds itself to the window's listeners and applies
  // once.
  void Attach(vdk::ui::Window& window, std::filesystem::path icon_path);
  // Removes itself from the window, clears the icon state and forgets the window. Does nothing
  // when not attached.
  void Detach();

  // Loads the icon onto the attached window and logs "TAVO window_icon=..." and
  // "TAVO taskbar_icon=...".
  void Apply();

  vdk::ui::Window* window() const { return window_; }
  const std::filesystem::path& icon_path() const { return icon_path_; }
  WindowIconState& icon_state() { return icon_state_; }

 private:
  vdk::ui::Window* window_ = nullptr;
  std::filesystem::path icon_path_;
  WindowIconState icon_state_;
};

}  // namespace tavo::desktop
