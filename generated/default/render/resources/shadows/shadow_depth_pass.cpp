// The shadow depth pass: the depth-only state and clear, one viewport per cascade tile of the
// 2 x 2 tiling, and the end that restores the caller's cull mode. A null map does nothing.
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/device_record.h>
#include <vdkruntime/graphics/states.h>

#include "render/core/device/device_records.h"
#include "render/resources/device_objects_api.h"

namespace tavo::render::resources {

namespace {

namespace g = vdk::graphics;

// Brackets the drawing of the shadow casters: BeginShadowDepthPass sets the device up once,
// SetShadowCascadeViewport is called before each cascade's draws, and EndShadowDepthPass closes.
// The caller's cull mode travels from begin to end in kShadowPassGlobals, so the two must be
// paired. The other render states and the bound depth surface stay as the pass set them.
constexpr uint32_t kCompareLessEqual = 3;
constexpr uint32_t kClearDepth = 16;

// Drops the fraction, so 2.75 gives 2.
uint32_t TowardZero(float value) {
  return static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(value));
}

}  // namespace

void BeginShadowDepthPass(vdk::GuestPtr<CascadedShadowMap> map) {
  vdk::guest::Enter<"BeginShadowDepthPass">();
  if (!map) return;
  const uint32_t device = *core::kRenderDevice;
  g::SetRenderTarget(device, 0, 0);
  g::SetRenderState(device, g::rs::kColorWriteEnable0, 0);
  g::SetRenderState(device, g::rs::kDepthWriteEnable, 1);
  g::SetRenderState(device, g::rs::kDepthEnable, 1);
  g::SetRenderState(device, g::rs::kDepthFunction, kCompareLessEqual);
  g::SetRenderState(device, g::rs::kAlphaBlendEnable, 0);
  g::SetRenderState(device, g::rs::kAlphaTestEnable, 0);
  // Read before the next line overwrites it. There is one slot, so a second begin without an end
  // would save the 0 set here and lose the caller's mode.
  kShadowPassGlobals->saved_cull_mode = g::GetRenderState(device, g::rs::kCullMode);
  g::SetRenderState(device, g::rs::kCullMode, 0);
  g::SetDepthStencilSurface(device, map->depth_surface);
  // The one clear serves all cascades, since selecting a tile clears nothing.
  g::Clear(device, 0, 0, kClearDepth, 0, kShadowConstantB, 0, 0);
}

void SetShadowCascadeViewport(vdk::GuestPtr<CascadedShadowMap> map, int32_t index) {
  vdk::guest::Enter<"SetShadowCascadeViewport">();
  if (!map) return;
  map->current_cascade = index;
  // Index 3 gives row 1 and column 3 - 2 = 1; index 2 gives row 1 and column 0.
  const int32_t row = index / 2;
  const int32_t column = index - 2 * row;
  // Taken from the current size, which the depth surface was built with, not from a requested size
  // still waiting to be applied.
  const float tile_width = static_cast<float>(uint32_t{map->current_width}) * kCascadeTileFraction;
  const float tile_height =
      static_cast<float>(uint32_t{map->current_height}) * kCascadeTileFraction;
  const uint32_t x = TowardZero(tile_width * static_cast<float>(column));
  const uint32_t y = TowardZero(index >= 2 ? tile_height : kShadowConstantA);
  vdk::guest::StackLocal<g::ViewportRecord> viewport;
  viewport->x = x;
  viewport->y = y;
  // The tile's right and bottom edges, which the device takes as width and height.
  viewport->width = TowardZero(static_cast<float>(x) + tile_width);
  viewport->height = TowardZero(static_cast<float>(y) + tile_height);
  viewport->min_z = kShadowConstantA;
  viewport->max_z = kShadowConstantB;
  g::SetViewport(*core::kRenderDevice, viewport.address());
}

void EndShadowCascade(vdk::GuestPtr<CascadedShadowMap> /*map*/) {
  vdk::guest::Enter<"EndShadowCascade">();
}

void EndShadowDepthPass(vdk::GuestPtr<CascadedShadowMap> map) {
  vdk::guest::Enter<"EndShadowDepthPass">();
  if (!map) return;
  map->reserved_value = kShadowConstantA;
  g::SetRenderState(*core::kRenderDevice, g::rs::kCullMode, kShadowPassGlobals->saved_cull_mode);
}

}  // namespace tavo::render::resources
