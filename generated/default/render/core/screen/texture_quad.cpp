// An opaque 256 x 256 screen-space square showing a texture, drawn through the copy shader.
#include <vdk/guest/guest.h>

#include "render/core/core_api.h"
#include "render/core/device/device_records.h"
#include "render/core/screen/screen_quad_internal.h"
#include "render/parameters/parameters_records.h"

namespace tavo::render::core {

namespace {
// Fills a quad on the guest stack, sets the device state through the cached helpers, draws, then
// unbinds the texture and turns depth back on.
constexpr int32_t kTextureQuadSize = 256;
constexpr uint32_t kStageCount = 4;
}  // namespace

void BuildTextureQuad(vdk::GuestPtr<ScreenQuad> quad, int32_t x, int32_t y) {
  // WrappingAdd keeps the far edge defined when x or y is within 256 of the largest int32_t; the
  // sum wraps to a negative coordinate.
  SetPixelQuadCorners(quad, static_cast<float>(x), static_cast<float>(y),
                      static_cast<float>(WrappingAdd(x, kTextureQuadSize)),
                      static_cast<float>(WrappingAdd(y, kTextureQuadSize)));
  // Listed in the corner order of SetPixelQuadCorners: the x + 256 side gets 0 and the x side 1,
  // so this coordinate falls as x rises. kT likewise falls from 1 at y to 0 at y + 256.
  static constexpr float kS[kScreenQuadVertices] = {kQuadTexelLow, kQuadTexelHigh, kQuadTexelHigh,
                                                    kQuadTexelLow};
  static constexpr float kT[kScreenQuadVertices] = {kQuadTexelHigh, kQuadTexelHigh, kQuadTexelLow,
                                                    kQuadTexelLow};
  for (uint32_t i = 0; i < kScreenQuadVertices; ++i) {
    ScreenQuadVertex& v = quad->vertices[i];
    v.colour = 0xFFFFFFFFu;
    v.uv[0][0] = kS[i];
    v.uv[0][1] = kT[i];
  }
}

void DrawTextureQuad256(int32_t x, int32_t y, uint32_t texture) {
  vdk::guest::Enter<"DrawTextureQuad256">();
  const uint32_t device = *kRenderDevice;
  ScreenPassDepthOff(device);
  vdk::guest::StackLocal<ScreenQuad> quad;
  BuildTextureQuad(quad.ptr(), x, y);
  BindStageTexture(device, 0, texture);
  for (uint32_t stage = 1; stage < kStageCount; ++stage) UnbindStageTexture(device, stage);
  ClampStageAddressing(device, 0);
  kDisableObjectShaderParams();
  // With blending 0 the square overwrites what is behind it.
  SetScreenBlend(device, 1, 0, 0);
  BindScreenShaders(device, parameters::kRenderParameterBlocks->pixel_shaders.slot[parameters::kCopyPixelShader]);
  DrawScreenQuad(device, quad.ptr());
  // Clears the cache entry too, so the next call binds its texture again even if it is the same
  // one.
  UnbindStageTexture(device, 0);
  ScreenPassDepthOn(device);
}

}  // namespace tavo::render::core
