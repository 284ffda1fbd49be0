/*
 * Shows the latest game frame with the UI on top in an SDL window. SubmitFrame only copies pixels
 * and raises a serial number under frame_mutex_, with no SDL rendering calls, so it can run on
 * another thread than Paint. Paint compares that serial with the uploaded one, refreshes the
 * texture when they differ, fits it to the window and then runs the UI drawers. The copied pixels
 * do not depend on the renderer, so the picture returns after a change of window.
 */
#include "sdl_presenter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vdk::gpu::sdl_renderer {

SdlPresenter::~SdlPresenter() {
  DestroyRenderer();
}

// The frame texture goes first, because destroying the renderer would free it and leave the
// pointer dangling. The handle's pointer is nulled before the handle is released, since textures
// of the immediate drawer may still share it.
void SdlPresenter::DestroyRenderer() {
  if (frame_texture_ != nullptr) {
    SDL_DestroyTexture(frame_texture_);
    frame_texture_ = nullptr;
  }
  uploaded_serial_ = 0;  // a new renderer uploads the latest frame again
  if (renderer_ != nullptr) {
    SDL_DestroyRenderer(renderer_->renderer);
    renderer_->renderer = nullptr;  // textures made on it are invalid from now on
    renderer_.reset();
  }
  window_ = nullptr;
}

bool SdlPresenter::AttachWindow(SDL_Window* window) {
  // Attaching the same window again keeps the renderer, and with it the textures made on it.
  if (window == window_) {
    return true;
  }
  DestroyRenderer();
  if (window == nullptr) {
    return true;
  }
  // On failure window_ stays null, so a later call with the same window tries again.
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
  // Removing first means a drawer is listed once, and adding it again just moves it.
  RemoveUIDrawer(drawer);
  // Inserting before the first higher order keeps the list sorted and equal orders in order of
  // arrival: adding 5 to 1, 5, 8 puts it between 5 and 8.
  auto it = std::find_if(drawers_.begin(), drawers_.end(),
                         [z_order](const auto& entry) { return entry.first > z_order; });
  drawers_.insert(it, {z_order, drawer});
}

void SdlPresenter::RemoveUIDrawer(ui::UIDrawer* drawer) {
  std::erase_if(drawers_, [drawer](const auto& entry) { return entry.second == drawer; });
}

bool SdlPresenter::SubmitFrame(const ui::GameFrame& frame) {
  // Checked before anything is touched, so a refused frame leaves the previous one in place.
  if (!ui::IsShowableGameFrame(frame)) {
    log_(PluginLogLevel::kWarn, "A game frame that cannot be shown was refused");
    return false;
  }
  const auto* source = static_cast<const uint8_t*>(frame.pixels);
  const std::lock_guard lock(frame_mutex_);
  frame_pixels_.resize(size_t{frame.width} * frame.height);
  // Copying row by row drops the padding: at width 100 and pitch 512, 400 bytes of each row are
  // kept.
  for (uint32_t y = 0; y < frame.height; ++y) {
    std::memcpy(frame_pixels_.data() + size_t{y} * frame.width, source + size_t{y} * frame.pitch,
                size_t{frame.width} * 4);
  }
  frame_width_ = frame.width;
  frame_height_ = frame.height;
  ++frame_serial_;
  return true;
}

bool SdlPresenter::UpdateFrameTexture(SDL_Renderer* renderer) {
  const std::lock_guard lock(frame_mutex_);
  // Serial 0 means that no frame has been submitted yet.
  if (frame_serial_ == 0) {
    return false;
  }
  if (frame_serial_ == uploaded_serial_) {
    return frame_texture_ != nullptr;
  }
  // Recorded before the upload, so a frame that fails is not uploaded again at every paint.
  uploaded_serial_ = frame_serial_;
  // The texture is reused for as long as the frame size stays the same.
  if (frame_texture_ != nullptr &&
      (texture_width_ != frame_width_ || texture_height_ != frame_height_)) {
    SDL_DestroyTexture(frame_texture_);
    frame_texture_ = nullptr;
  }
  if (frame_texture_ == nullptr) {
    frame_texture_ =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                          static_cast<int>(frame_width_), static_cast<int>(frame_height_));
    texture_width_ = frame_width_;
    texture_height_ = frame_height_;
    if (frame_texture_ != nullptr) {
      SDL_SetTextureBlendMode(frame_texture_, SDL_BLENDMODE_NONE);  // the alpha is not shown
      SDL_SetTextureScaleMode(frame_texture_, SDL_ScaleModeLinear);
      char text[64];
      std::snprintf(text, sizeof(text), "Showing game frames of %u x %u", frame_width_,
                    frame_height_);
      log_(PluginLogLevel::kInfo, text);
    }
  }
  const bool uploaded =
      frame_texture_ != nullptr && SDL_UpdateTexture(frame_texture_, nullptr, frame_pixels_.data(),
                                                     static_cast<int>(frame_width_ * 4)) == 0;
  // Logs the first of a run of failures only; a successful upload arms the message again.
  if (!uploaded && !upload_failed_) {
    log_(PluginLogLevel::kError, std::string("The game frame cannot be shown: ") + SDL_GetError());
  }
  upload_failed_ = !uploaded;
  return uploaded;
}

void SdlPresenter::DrawGameFrame(SDL_Renderer* renderer, int width, int height) {
  if (width <= 0 || height <= 0 || !UpdateFrameTexture(renderer)) {
    return;
  }
  // The largest rectangle of the frame's aspect that fits, centred.
  const int64_t frame_width = texture_width_;
  // The texture's size is used, not frame_width_ and frame_height_, which another thread may
  // change once the lock is released.
  const int64_t frame_height = texture_height_;
  int64_t shown_width = width;
  int64_t shown_height = height;
  // Compares the aspects by cross-multiplying, without rounding. A 640 x 480 frame in a 1920 x
  // 1080 window gives 921600 > 691200, so the width becomes 1080 * 640 / 480 = 1440, with bars of
  // 240 pixels on both sides.
  if (shown_width * frame_height > shown_height * frame_width) {
    shown_width = shown_height * frame_width / frame_height;
  } else {
    shown_height = shown_width * frame_height / frame_width;
  }
  const SDL_Rect target{static_cast<int>((width - shown_width) / 2),
                        static_cast<int>((height - shown_height) / 2),
                        static_cast<int>(shown_width), static_cast<int>(shown_height)};
  SDL_RenderCopy(renderer, frame_texture_, nullptr, &target);
}

void SdlPresenter::Paint() {
  if (renderer_ == nullptr) {
    return;
  }
  SDL_Renderer* renderer = renderer_->renderer;
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer, &width, &height);
  // The black clear supplies the bars around the frame, and the whole background before the first
  // one.
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  DrawGameFrame(renderer, width, height);
  ui::UIDrawContext context{this, static_cast<uint32_t>(std::max(width, 0)),
                            static_cast<uint32_t>(std::max(height, 0))};
  // Iterates over a copy, so a drawer may add or remove drawers while it draws; the change counts
  // from the next paint.
  const auto drawers = drawers_;
  for (const auto& entry : drawers) {
    entry.second->Draw(context);
  }
  SDL_RenderPresent(renderer);
  ++painted_frames_;
}

}  // namespace vdk::gpu::sdl_renderer
