// Textured triangle lists on the presenter's SDL_Renderer (SDL_RenderGeometryRaw).
#pragma once

#include <memory>
#include <span>

#include <SDL.h>

#include "sdl_presenter.h"
#include "vdkruntime/ui/immediate_drawer.h"

namespace vdk::gpu::sdl_renderer {

// Shares the renderer handle with the presenter, which nulls the pointer inside when it destroys
// the renderer. The texture can therefore outlive the renderer and still tell that it has become
// invalid.
class SdlTexture final : public ui::ImmediateTexture {
 public:
  // Takes over the SDL texture, which the destructor releases; it must have been made on the
  // renderer in the handle.
  SdlTexture(uint32_t width, uint32_t height, std::shared_ptr<RendererHandle> renderer,
             SDL_Texture* texture)
      : ImmediateTexture(width, height), renderer_(std::move(renderer)), texture_(texture) {}
  ~SdlTexture() override;
  bool IsValid() const override { return renderer_->renderer != nullptr; }
  SDL_Texture* texture() const { return texture_; }
  const RendererHandle* renderer() const { return renderer_.get(); }

 private:
  std::shared_ptr<RendererHandle> renderer_;
  SDL_Texture* texture_;
};

// Bound for life to the presenter given at construction; it attaches to no other.
class SdlImmediateDrawer final : public ui::ImmediateDrawer {
 public:
  SdlImmediateDrawer(SdlPresenter* own_presenter, PluginLog log)
      : own_presenter_(own_presenter), log_(log) {}

  void SetPresenter(ui::Presenter* presenter) override;
  std::unique_ptr<ui::ImmediateTexture> CreateTexture(uint32_t width, uint32_t height,
                                                      const uint8_t* rgba) override;
  void Begin(ui::UIDrawContext& context, float coordinate_width, float coordinate_height) override;
  void BeginDrawBatch(std::span<const ui::ImmediateVertex> vertices,
                      std::span<const uint16_t> indices) override;
  void Draw(const ui::ImmediateDraw& draw) override;
  void EndDrawBatch() override;
  void End() override;

 private:
  // Null while detached or while the presenter has no window.
  SDL_Renderer* Renderer() const;

  // Not owned; it is dereferenced while attached, so it must live as long as the drawer is used.
  SdlPresenter* own_presenter_;
  PluginLog log_;
  bool attached_ = false;
  SDL_Renderer* drawing_ = nullptr;  // between Begin and End
  // The renderer's scale as Begin found it, for End to restore.
  float previous_scale_x_ = 1, previous_scale_y_ = 1;
  // Views of the current batch, empty outside BeginDrawBatch and EndDrawBatch.
  std::span<const ui::ImmediateVertex> vertices_;
  std::span<const uint16_t> indices_;
};

}  // namespace vdk::gpu::sdl_renderer
