// What a GPU plugin implements to put frames on a window, and what draws on top of them.
// Header-only interfaces: a plugin implements them without linking against vdkruntime.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace vdk::ui {

// How the pixels of a game frame are laid out.
enum class FramePixelFormat : uint32_t {
  // 32-bit words 0xAARRGGBB in host byte order; the alpha is not shown.
  kArgb8888 = 1,
};

// The largest frame side a presenter takes.
inline constexpr uint32_t kMaxGameFrameSide = 8192;

// A frame the game presented: `height` rows, `pitch` bytes apart, of `width` pixels each.
struct GameFrame {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t pitch = 0;
  FramePixelFormat format = FramePixelFormat::kArgb8888;
  const void* pixels = nullptr;
};

// Whether a presenter can show the frame: a known format, 1 to kMaxGameFrameSide pixels a side,
// rows long enough for their pixels and no longer than the longest row.
inline bool IsShowableGameFrame(const GameFrame& frame) {
  return frame.format == FramePixelFormat::kArgb8888 && frame.pixels != nullptr &&
         frame.width != 0 && frame.height != 0 && frame.width <= kMaxGameFrameSide &&
         frame.height <= kMaxGameFrameSide && frame.pitch >= 4 * frame.width &&
         frame.pitch <= 4 * kMaxGameFrameSide;
}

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
  // Takes the game's latest frame, shown behind the UI drawers from the next Paint on. The pixels
  // are copied before it returns. Any thread. False, keeping the frame shown before, for a frame
  // that is not showable.
  virtual bool SubmitFrame(const GameFrame& frame) = 0;
  // Paints one frame: the game's latest frame scaled to the window, the UI drawers, then shows
  // it. UI thread only.
  virtual void Paint() = 0;
};

}  // namespace vdk::ui
