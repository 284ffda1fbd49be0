#include "sdl_presenter.h"

#include <algorithm>

namespace vdk::gpu::sdl_renderer {

SdlPresenter::~SdlPresenter() {
  DestroyRenderer();
}

void SdlPresenter::DestroyRenderer() {
  if (renderer_ != nullptr) {
    SDL_DestroyRenderer(renderer_->renderer);
    renderer_->renderer = nullptr;  // textures made on it are invalid from now on
    renderer_.reset();
  }
  window_ = nullptr;
}

bool SdlPresenter::AttachWindow(SDL_Window* window) {
  if (window == window_) {
    return true;
  }
  DestroyRenderer();
  if (window == nullptr) {
    return true;
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, renderer_flags_);
  if (renderer == nullptr) {
    log_(PluginLogLevel::kError, std::string("SDL_CreateRenderer failed: ") + SDL_GetError());
    return false;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  log_(PluginLogLevel::kInfo,
       std::string("Presenting through SDL renderer ") + (info.name ? info.name : "?"));
  window_ = window;
  renderer_ = std::make_shared<RendererHandle>(RendererHandle{renderer});
  return true;
}

void SdlPresenter::AddUIDrawer(ui::UIDrawer* drawer, uint32_t z_order) {
  RemoveUIDrawer(drawer);
  auto it = std::find_if(drawers_.begin(), drawers_.end(),
                         [z_order](const auto& entry) { return entry.first > z_order; });
  drawers_.insert(it, {z_order, drawer});
}

void SdlPresenter::RemoveUIDrawer(ui::UIDrawer* drawer) {
  std::erase_if(drawers_, [drawer](const auto& entry) { return entry.second == drawer; });
}

void SdlPresenter::Paint() {
  if (renderer_ == nullptr) {
    return;
  }
  SDL_Renderer* renderer = renderer_->renderer;
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer, &width, &height);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  ui::UIDrawContext context{this, static_cast<uint32_t>(std::max(width, 0)),
                            static_cast<uint32_t>(std::max(height, 0))};
  const auto drawers = drawers_;
  for (const auto& entry : drawers) {
    entry.second->Draw(context);
  }
  SDL_RenderPresent(renderer);
  ++painted_frames_;
}

}  // namespace vdk::gpu::sdl_renderer
