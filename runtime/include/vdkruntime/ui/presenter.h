// What a GPU plugin implements to put frames on a window, and what draws on top of them.
// Header-only interfaces: a plugin implements them without linking against vdkruntime.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace vdk::ui {

class Presenter;

struct UIDrawContext {
  Presenter* presenter = nullptr;
  uint32_t pixel_width = 0;
  uint32_t pixel_height = 0;
};

// Something drawn over the presented frame each time it is painted (the ImGui drawer).
class UIDrawer {
 public:
  virtual ~UIDrawer() = default;
  virtual void Draw(UIDrawContext& context) = 0;
};

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Starts presenting to the window; null stops. False when the window cannot be presented to.
  virtual bool AttachWindow(SDL_Window* window) = 0;
  // UI drawers draw in ascending order value, the highest on top.
  virtual void AddUIDrawer(UIDrawer* drawer, uint32_t z_order) = 0;
  virtual void RemoveUIDrawer(UIDrawer* drawer) = 0;
  // Paints one frame: the presented image, the UI drawers, then shows it. UI thread only.
  virtual void Paint() = 0;
};

}  // namespace vdk::ui
