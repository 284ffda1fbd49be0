// Presents a window through an SDL_Renderer: clears to black (there is no emulated GPU output)
// and lets the UI drawers draw on top.
#pragma once

#include <memory>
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
  void Paint() override;

  const std::shared_ptr<RendererHandle>& renderer() const { return renderer_; }
  uint64_t painted_frames() const { return painted_frames_; }

 private:
  void DestroyRenderer();

  PluginLog log_;
  Uint32 renderer_flags_;
  SDL_Window* window_ = nullptr;
  std::shared_ptr<RendererHandle> renderer_;
  std::vector<std::pair<uint32_t, ui::UIDrawer*>> drawers_;  // ascending order value
  uint64_t painted_frames_ = 0;
};

}  // namespace vdk::gpu::sdl_renderer
