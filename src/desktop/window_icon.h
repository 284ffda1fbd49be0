// The icon and taskbar relaunch properties applied to the game window, and their clean-up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <utility>

#include <SDL.h>

#include "desktop/relaunch_properties.h"

namespace tavo::desktop {

// Largest icon file read: icon files are a few hundred kilobytes at most.
inline constexpr uintmax_t kMaxIconFileBytes = 16 << 20;

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The largest image of an icon file as an RGBA surface; null when the file is missing, larger
// than kMaxIconFileBytes or refused by the icon reader.
SurfacePtr LoadIconSurface(const std::filesystem::path& path);

// SDL gives a window one icon, which it copies and the window manager scales, so the window gets
// the file's largest image. SDL can neither read a window's icon back nor take it away: clearing
// forgets this state's icon and leaves the window's image as it is.
class WindowIconState {
 public:
  explicit WindowIconState(RelaunchProperties::StoreOpener open_store = GetPropertyStoreForWindow)
      : relaunch_(std::move(open_store)) {}
  ~WindowIconState() { Clear(); }
  WindowIconState(const WindowIconState&) = delete;
  WindowIconState& operator=(const WindowIconState&) = delete;

  // Clears first; then, for a live window and a non-empty path whose icon loads, sets the icon
  // and the relaunch properties and returns true, whether or not the properties could be set.
  // False, with nothing applied, otherwise.
  bool Load(SDL_Window* window, const std::filesystem::path& icon_path);

  // Takes the relaunch properties back and forgets the window and the icon. A second call does
  // nothing.
  void Clear();

  // The window the icon was set on (its SDL id); 0 when nothing is applied.
  uint32_t window_id() const { return window_id_; }
  const SDL_Surface* icon() const { return icon_.get(); }
  // The relaunch properties were set.
  bool applied() const { return applied_; }
  const RelaunchProperties& relaunch_properties() const { return relaunch_; }

 private:
  uint32_t window_id_ = 0;
  SurfacePtr icon_;
  RelaunchProperties relaunch_;
  bool applied_ = false;
};

}  // namespace tavo::desktop
