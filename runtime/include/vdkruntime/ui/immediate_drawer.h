// Immediate-mode 2D drawing of textured triangle lists, made by a GPU plugin and used by the
// ImGui drawer. Header-only interfaces: a plugin implements them without linking against
// vdkruntime.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "vdkruntime/ui/presenter.h"

namespace vdk::ui {

class ImmediateTexture {
 public:
  ImmediateTexture(uint32_t width, uint32_t height) : width_(width), height_(height) {}
  virtual ~ImmediateTexture() = default;
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  // False once the device behind it is gone; make the texture again.
  virtual bool IsValid() const = 0;

 private:
  uint32_t width_;
  uint32_t height_;
};

// Colour bytes in memory are R, G, B, A.
struct ImmediateVertex {
  float x, y;
  float u, v;
  uint32_t color;
};

// One draw of a batch: index_count indices from index_offset, relative to vertex_offset.
struct ImmediateDraw {
  const ImmediateTexture* texture = nullptr;  // null draws in the vertex colours
  uint32_t index_offset = 0;
  uint32_t index_count = 0;
  uint32_t vertex_offset = 0;
  bool scissor = false;
  float scissor_left = 0, scissor_top = 0, scissor_right = 0, scissor_bottom = 0;
};

class ImmediateDrawer {
 public:
  virtual ~ImmediateDrawer() = default;
  // The presenter whose frames this draws into; null detaches.
  virtual void SetPresenter(Presenter* presenter) = 0;
  // An RGBA8 texture; null when the device cannot make one (or none is attached yet).
  virtual std::unique_ptr<ImmediateTexture> CreateTexture(uint32_t width, uint32_t height,
                                                          const uint8_t* rgba) = 0;
  // Starts drawing into the frame being painted, in coordinates 0..coordinate_width/height.
  virtual void Begin(UIDrawContext& context, float coordinate_width, float coordinate_height) = 0;
  virtual void BeginDrawBatch(std::span<const ImmediateVertex> vertices,
                              std::span<const uint16_t> indices) = 0;
  virtual void Draw(const ImmediateDraw& draw) = 0;
  virtual void EndDrawBatch() = 0;
  virtual void End() = 0;
};

}  // namespace vdk::ui
