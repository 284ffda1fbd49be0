// Presents a window through an SDL_Renderer: clears to black, draws the game's latest frame
// scaled to fit the window (its aspect kept, centred), and lets the UI drawers draw on top.
#pragma once

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <SDL.h>

#include "plugin_log.h"
#include "vdkruntime/ui/presenter.h"

namespace vdk::gpu::sdl_renderer {

// The renderer of the attached window, shared with the textures made on it: a texture only
// destroys itself while the renderer that made it is alive.
struct RendererHandle {
  SDL_Renderer* renderer = nullptr;
};

class SdlPresenter final : public ui::Presenter {
 public:
  SdlPresenter(PluginLog log, Uint32 renderer_flags) : log_(log), renderer_flags_(renderer_flags) {}
  ~SdlPresenter() override;

  bool AttachWindow(SDL_Window* window) override;
  void AddUIDrawer(ui::UIDrawer* drawer, uint32_t z_order) override;
  void RemoveUIDrawer(ui::UIDrawer* drawer) override;
  bool SubmitFrame(const ui::GameFrame& frame) override;
  void Paint() override;

  const std::shared_ptr<RendererHandle>& renderer() const { return renderer_; }
  uint64_t painted_frames() const { return painted_frames_; }

 private:
  void DestroyRenderer();
  // Brings the frame texture up to the latest frame; false when there is nothing to draw.
  bool UpdateFrameTexture(SDL_Renderer* renderer);
  void DrawGameFrame(SDL_Renderer* renderer, int width, int height);

  PluginLog log_;
  Uint32 renderer_flags_;
  SDL_Window* window_ = nullptr;
  std::shared_ptr<RendererHandle> renderer_;
  std::vector<std::pair<uint32_t, ui::UIDrawer*>> drawers_;  // ascending order value
  uint64_t painted_frames_ = 0;

  // The latest frame, taken on any thread: packed rows of 32-bit ARGB.
  std::mutex frame_mutex_;
  std::vector<uint32_t> frame_pixels_;
  uint32_t frame_width_ = 0;
  uint32_t frame_height_ = 0;
  uint64_t frame_serial_ = 0;  // frames taken; 0: none yet

  // The texture of the latest frame on the attached renderer (UI thread).
  SDL_Texture* frame_texture_ = nullptr;
  uint32_t texture_width_ = 0;
  uint32_t texture_height_ = 0;
  uint64_t uploaded_serial_ = 0;
  bool upload_failed_ = false;  // logged once until an upload works again
};

}  // namespace vdk::gpu::sdl_renderer
