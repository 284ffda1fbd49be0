/*
 * Makes textures and draws indexed triangles on the SDL renderer of one presenter. SetPresenter
 * decides whether drawing is possible at all, and Begin then picks the renderer for one frame and
 * scales it to the caller's coordinates. Draw calls come between BeginDrawBatch and EndDrawBatch,
 * and End puts the renderer's scale back. When Begin finds nothing to draw on, drawing_ stays null
 * and the later calls of that frame pass without effect.
 */
#include "sdl_immediate_drawer.h"

#include <cmath>
#include <cstddef>

namespace vdk::gpu::sdl_renderer {

// SDL_DestroyRenderer frees the renderer's textures too, so once the shared handle is null this
// texture is already gone and must not be destroyed again.
SdlTexture::~SdlTexture() {
  if (renderer_->renderer != nullptr) {
    SDL_DestroyTexture(texture_);
  }
}

void SdlImmediateDrawer::SetPresenter(ui::Presenter* presenter) {
  // Draws only into the frames of the presenter it was made with.
  attached_ = presenter != nullptr && presenter == own_presenter_;
  // Null detaches without a message; only a foreign presenter is logged.
  if (presenter != nullptr && !attached_) {
    log_(PluginLogLevel::kError, "The SDL immediate drawer draws only with its own presenter");
  }
}

// Asked anew each time instead of cached, because the presenter replaces its renderer when its
// window changes.
SDL_Renderer* SdlImmediateDrawer::Renderer() const {
  if (!attached_ || own_presenter_->renderer() == nullptr) {
    return nullptr;
  }
  return own_presenter_->renderer()->renderer;
}

std::unique_ptr<ui::ImmediateTexture> SdlImmediateDrawer::CreateTexture(uint32_t width,
                                                                        uint32_t height,
                                                                        const uint8_t* rgba) {
  SDL_Renderer* renderer = Renderer();
  if (renderer == nullptr || rgba == nullptr || width == 0 || height == 0) {
    return nullptr;
  }
  // ABGR8888 names a packed 32-bit word, which on a little-endian host lies in memory as the bytes
  // R, G, B, A of the input.
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                        static_cast<int>(width), static_cast<int>(height));
  if (texture == nullptr) {
    log_(PluginLogLevel::kError, std::string("SDL_CreateTexture failed: ") + SDL_GetError());
    return nullptr;
  }
  // Rows are expected without padding: a 64 pixel wide image has 256 bytes a row.
  SDL_UpdateTexture(texture, nullptr, rgba, static_cast<int>(width * 4));
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  return std::make_unique<SdlTexture>(width, height, own_presenter_->renderer(), texture);
}

void SdlImmediateDrawer::Begin(ui::UIDrawContext& context, float coordinate_width,
                               float coordinate_height) {
  // A context from another presenter turns the whole frame into a no-op.
  drawing_ = context.presenter == own_presenter_ ? Renderer() : nullptr;
  if (drawing_ == nullptr || coordinate_width <= 0 || coordinate_height <= 0) {
    drawing_ = nullptr;
    return;
  }
  SDL_RenderGetScale(drawing_, &previous_scale_x_, &previous_scale_y_);
  // Callers keep their own units: 1920 pixels over a coordinate width of 960 give a scale of 2, so
  // x = 100 lands on pixel 200.
  SDL_RenderSetScale(drawing_, static_cast<float>(context.pixel_width) / coordinate_width,
                     static_cast<float>(context.pixel_height) / coordinate_height);
}

void SdlImmediateDrawer::BeginDrawBatch(std::span<const ui::ImmediateVertex> vertices,
                                        std::span<const uint16_t> indices) {
  // Only views are kept, so the caller's arrays must stay alive and unmoved until EndDrawBatch.
  vertices_ = vertices;
  indices_ = indices;
}

void SdlImmediateDrawer::Draw(const ui::ImmediateDraw& draw) {
  // The index range must fit the batch: with 300 indices, offset 294 and count 6 pass, while count
  // 9 drops the draw.
  if (drawing_ == nullptr || draw.vertex_offset >= vertices_.size() ||
      draw.index_offset + static_cast<size_t>(draw.index_count) > indices_.size()) {
    return;
  }
  const auto* texture = static_cast<const SdlTexture*>(draw.texture);
  // A texture works only on the renderer that made it, so one left from before a window change is
  // skipped.
  if (texture != nullptr && (!texture->IsValid() || texture->renderer()->renderer != drawing_)) {
    return;
  }
  if (draw.scissor) {
    const SDL_Rect clip{static_cast<int>(std::floor(draw.scissor_left)),
                        static_cast<int>(std::floor(draw.scissor_top)),
                        static_cast<int>(std::ceil(draw.scissor_right - draw.scissor_left)),
                        static_cast<int>(std::ceil(draw.scissor_bottom - draw.scissor_top))};
    SDL_RenderSetClipRect(drawing_, &clip);
  } else {
    // The clip rectangle persists on the renderer, so the one of an earlier draw has to be
    // cleared.
    SDL_RenderSetClipRect(drawing_, nullptr);
  }
  // Indices count from vertex_offset: with an offset of 100, index 0 is vertex 100 of the batch.
  const ui::ImmediateVertex* first = vertices_.data() + draw.vertex_offset;
  const auto* bytes = reinterpret_cast<const char*>(first);
  constexpr int kStride = static_cast<int>(sizeof(ui::ImmediateVertex));
  SDL_RenderGeometryRaw(
      drawing_, texture != nullptr ? texture->texture() : nullptr,
      reinterpret_cast<const float*>(bytes + offsetof(ui::ImmediateVertex, x)), kStride,
      reinterpret_cast<const SDL_Color*>(bytes + offsetof(ui::ImmediateVertex, color)), kStride,
      reinterpret_cast<const float*>(bytes + offsetof(ui::ImmediateVertex, u)), kStride,
      static_cast<int>(vertices_.size() - draw.vertex_offset), indices_.data() + draw.index_offset,
      static_cast<int>(draw.index_count), static_cast<int>(sizeof(uint16_t)));
}

void SdlImmediateDrawer::EndDrawBatch() {
  vertices_ = {};
  indices_ = {};
}

void SdlImmediateDrawer::End() {
  // UI drawers that paint later share this renderer and would otherwise inherit the clip and
  // scale.
  if (drawing_ != nullptr) {
    SDL_RenderSetClipRect(drawing_, nullptr);
    SDL_RenderSetScale(drawing_, previous_scale_x_, previous_scale_y_);
  }
  drawing_ = nullptr;
}

}  // namespace vdk::gpu::sdl_renderer
