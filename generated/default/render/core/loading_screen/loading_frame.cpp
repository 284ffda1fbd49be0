// The loading screen's frame: the progress from the elapsed time or the explicit value, a clear,
// the background, the selected image and the progress bar drawn as three textured rectangles of
// the one vertex array, and the present; and the tinted bar drawn into the current frame.
#include <vdk/guest/entry.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/pointer.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/states.h>

#include "render/core/core_api.h"
#include "render/core/device/device_records.h"
#include "render/core/frame/frame_internal.h"
#include "render/core/frame/frame_records.h"
#include "render/core/loading_screen/loading_screen_records.h"
#include "render/core/screen/screen_quad_internal.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/parameters/parameters_records.h"

namespace tavo::render::core {

namespace {

namespace g = vdk::graphics;

using geometry::kRenderStateCache;


constexpr uint32_t kSourceAlpha = 6;
constexpr uint32_t kInverseSourceAlpha = 7;
constexpr uint32_t kLinearFilter = 1;
constexpr uint32_t kAllColourChannels = 15;
constexpr uint32_t kTintColour = 0xFFCC4C;

// The loading progress: the explicit value when there is one, else the time since the animation
// started over its duration; kept between the corner values.
float LoadingProgress() {
  const BackgroundRenderWords& words = *kBackgroundRender;
  const int32_t progress_override = words.progress_override;
  float p;
  if (progress_override >= 0) {
    p = kLoadingProgressScale * static_cast<float>(progress_override);
  } else {
    const int32_t elapsed =
        static_cast<int32_t>(CurrentRenderClock().tick_count() - static_cast<uint32_t>(words.animation_start_tick));
    if (elapsed == 0) return kLoadingCornerLow;
    p = static_cast<float>(elapsed) /
        static_cast<float>(static_cast<int32_t>(words.animation_duration));
  }
  if (p > kLoadingCornerHigh) p = kLoadingCornerHigh;
  // No less than none: a negative duration or a tick count before the start.
  if (!(p >= kLoadingCornerLow)) p = kLoadingCornerLow;
  return p;
}

// The positions of the four vertices of a rectangle, in the order low x low y, high x low y,
// high x high y, low x high y.
void SetRectangle(LoadingVertex* vertices, float x0, float y0, float x1, float y1) {
  const float x[4] = {x0, x1, x1, x0};
  const float y[4] = {y0, y0, y1, y1};
  for (uint32_t i = 0; i < kLoadingQuadVertices; ++i) {
    vertices[i].x = x[i];
    vertices[i].y = y[i];
  }
}

// The vertex declaration, the vertex shader and pixel_shader, set without comparing and recorded
// in the render-state cache.
void BindLoadingPipeline(uint32_t device, uint32_t pixel_shader) {
  const parameters::RenderParameterBlocks& tables = *parameters::kRenderParameterBlocks;
  const uint32_t declaration = tables.vertex_declarations.slot[kLoadingVertexShaderSlot];
  const uint32_t vertex_shader = tables.vertex_shaders.slot[kLoadingVertexShaderSlot];
  g::SetVertexDeclaration(device, declaration);
  kRenderStateCache->vertex_declaration = declaration;
  g::SetVertexShader(device, vertex_shader);
  kRenderStateCache->vertex_shader = vertex_shader;
  g::SetPixelShader(device, pixel_shader);
  kRenderStateCache->pixel_shader = pixel_shader;
}

void DrawLoadingQuad(uint32_t device, uint32_t vertices, uint32_t indices) {
  g::DrawIndexedFromMemory(device, g::primitive::kTriangleList, 0, kLoadingQuadVertices,
                           kLoadingQuadIndexCount, indices, g::index_format::k16Bit, vertices,
                           sizeof(LoadingVertex));
}

}  // namespace

void DrawLoadingScreenFrame(uint32_t mode) {
  vdk::guest::Enter<"DrawLoadingScreenFrame">();
  const float p = LoadingProgress();
  const uint32_t device = *kRenderDevice;
  LoadingScreenState& screen = *kLoadingScreen;
  for (uint32_t i = 0; i < kLoadingQuadIndexCount; ++i)
    screen.indices[i] = kLoadingQuadIndices[i];
  const uint32_t vertices = vdk::guest::AddressOf(&screen.vertices[0]);
  const uint32_t indices = vdk::guest::AddressOf(&screen.indices[0]);

  g::Clear(device, 0, 0, g::clear::kTargets, 0, kLoadingCornerHigh, 0, 0);

  BindLoadingPipeline(device, parameters::kRenderParameterBlocks->pixel_shaders.slot[kLoadingPixelShaderSlot]);
  g::SetRenderState(device, g::rs::kAlphaTestEnable, 0);
  g::SetRenderState(device, g::rs::kAlphaBlendEnable, 1);
  g::SetRenderState(device, g::rs::kSourceBlend, kSourceAlpha);
  g::SetRenderState(device, g::rs::kDestinationBlend, kInverseSourceAlpha);

  BindStageTexture(device, 0, screen.background_texture);
  SetRectangle(screen.vertices, kLoadingCornerLow, kLoadingCornerLow, kLoadingCornerHigh,
               kLoadingCornerHigh);
  DrawLoadingQuad(device, vertices, indices);

  BindStageTexture(device, 0, screen.image_texture);
  const float rx = screen.image_rect.x;
  const float ry = screen.image_rect.y;
  const float x0 = rx * kLoadingPixelScaleX;
  const float y0 = ry * kLoadingPixelScaleY;
  const float x1 = (rx + static_cast<float>(screen.image_rect.width)) * kLoadingPixelScaleX;
  const float y1 = (ry + static_cast<float>(screen.image_rect.height)) * kLoadingPixelScaleY;
  SetRectangle(screen.vertices, x0, y0, x1, y1);
  DrawLoadingQuad(device, vertices, indices);

  BindStageTexture(device, 0, screen.bar_texture);
  g::SetSamplerState(device, 0, g::ss::kMagFilter, kLinearFilter);
  g::SetSamplerState(device, 0, g::ss::kMinFilter, kLinearFilter);
  const float right =
      mode == 0 ? vdk::ppc::MultiplyAddSingle(p, kBarSlope, kBarOffset) * kLoadingPixelScaleX
                : kBarFullRight;
  SetRectangle(screen.vertices, kBarLeft, kBarTop, right, kBarBottom);
  DrawLoadingQuad(device, vertices, indices);

  g::Present(device);
}

void DrawTintedLoadingBar(float x0, float y0, float x1, float y1, float alpha) {
  vdk::guest::Enter<"DrawTintedLoadingBar">();
  const uint32_t device = *kRenderDevice;
  if (device == 0) return;  // no device record to write the constant into
  const uint32_t opacity =
      static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(kTintOpacityScale * alpha)) & 0xFFu;
  const uint32_t colour = (opacity << 24) + kTintColour;

  struct TintedQuad {
    LoadingVertex vertices[kLoadingQuadVertices];
    vdk::be_u16 indices[kLoadingQuadIndexCount];
  };
  vdk::guest::StackFrame frame(sizeof(TintedQuad));
  TintedQuad& quad = *vdk::GuestPtr<TintedQuad>{frame.locals()};
  SetRectangle(quad.vertices, x0 * kLoadingPixelScaleX, y0 * kLoadingPixelScaleY,
               x1 * kLoadingPixelScaleX, y1 * kLoadingPixelScaleY);
  for (LoadingVertex& vertex : quad.vertices) {
    vertex.z = kLoadingCornerLow;
    vertex.w = kLoadingVertexW;
    vertex.colour = colour;
  }
  for (uint32_t i = 0; i < kLoadingQuadIndexCount; ++i)
    quad.indices[i] = kLoadingQuadIndices[i];

  if (kRenderStateCache->source_blend != kSourceAlpha) {
    g::SetRenderState(device, g::rs::kSourceBlend, kSourceAlpha);
    kRenderStateCache->source_blend = kSourceAlpha;
  }
  if (kRenderStateCache->destination_blend != kInverseSourceAlpha) {
    g::SetRenderState(device, g::rs::kDestinationBlend, kInverseSourceAlpha);
    kRenderStateCache->destination_blend = kInverseSourceAlpha;
  }
  g::SetRenderState(device, g::rs::kColorWriteEnable0, kAllColourChannels);
  g::SetRenderState(device, g::rs::kAlphaBlendEnable, 1);

  // The pixel shader's edge constant, written into the device's constant shadow: where the bar's
  // last edge-length of pixels begins (never left of the bar) and that length.
  vdk::GuestPtr<g::DeviceRecord> record{device};
  const float edge_start = x1 - kTintedBarEdgeLength;
  g::ShaderConstant& constant = record->pixel_constants[0];
  constant.v[0] = edge_start > x0 ? edge_start : x0;
  constant.v[1] = kTintedBarEdgeLength;
  constant.v[2] = 0.0f;
  constant.v[3] = 0.0f;
  record->pixel_constant_pending = record->pixel_constant_pending | g::PendingBit(0);

  BindLoadingPipeline(device, parameters::kRenderParameterBlocks->pixel_shaders.slot[kTintedBarPixelShaderSlot]);
  DrawLoadingQuad(device, vdk::guest::AddressOf(&quad.vertices[0]),
                  vdk::guest::AddressOf(&quad.indices[0]));
}

}  // namespace tavo::render::core
