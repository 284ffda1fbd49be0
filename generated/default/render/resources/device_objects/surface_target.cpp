// The surface target of the mirror views: made on the first bind at the back buffer's size and
// format, bound and cleared for the reflected view, resolved into its texture (the frame's targets
// bound again), and its texture handed to the samplers for drawing the mirror surface.
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/states.h>
#include <vdkruntime/graphics/textures.h>
#include <vdkruntime/heap/allocation.h>

#include "render/core/device/device_records.h"
#include "render/geometry/state_cache/state_cache_sets.h"
#include "render/resources/device_objects_api.h"
#include "render/resources/device_objects/surface_target_api.h"

namespace tavo::render::resources {

namespace {

namespace g = vdk::graphics;

constexpr uint32_t kSamplers = 4;
constexpr uint32_t kAddressClamp = 2;
constexpr uint32_t kFilterLinear = 1;
constexpr float kClearDepth = 1.0f;

uint32_t Device() { return *core::kRenderDevice; }

// The target, made the first time: a colour surface of the back buffer's size and format in the
// embedded memory's next tiles and a texture of the same. Null without a device, or when a part
// could not be made (nothing kept then, so a later bind tries again).
vdk::GuestPtr<SurfaceTarget> Target() {
  const vdk::GuestPtr<SurfaceTarget> kept(kRenderObjectWords->surface_target);
  if (kept) return kept;
  const uint32_t device = Device();
  if (device == 0) return vdk::GuestPtr<SurfaceTarget>(0);
  vdk::guest::StackLocal<g::SurfaceDescription> description;
  vdk::guest::StackLocal<vdk::be_u32> back_buffer;
  *back_buffer = 0;
  g::GetBackBuffer(device, 0, 0, back_buffer.address());
  if (*back_buffer == 0) return vdk::GuestPtr<SurfaceTarget>(0);
  g::GetSurfaceDesc(*back_buffer, description.address());
  g::Release(*back_buffer);
  const uint32_t width = description->width, height = description->height;
  const uint32_t format = description->format;
  const vdk::GuestPtr<SurfaceTarget> target(vdk::crt::OperatorNew(sizeof(SurfaceTarget)));
  if (!target) return target;
  vdk::guest::StackLocal<g::SurfaceParameters> parameters;
  const uint32_t tile = core::kRenderDeviceGlobals->edram_tile_cursor;
  parameters->tile_base = tile;
  target->surface = g::CreateRenderTarget(width, height, format, 0, parameters.address());
  target->texture =
      g::CreateTexture(width, height, 1, 1, description->usage, format, 0, g::create_type::kTexture);
  if (target->surface == 0 || target->texture == 0) {
    if (target->surface != 0) g::Release(target->surface);
    if (target->texture != 0) g::Release(target->texture);
    vdk::crt::OperatorDelete(target.address());
    return vdk::GuestPtr<SurfaceTarget>(0);
  }
  core::kRenderDeviceGlobals->edram_tile_cursor = tile + RenderTargetTiles(width, height, format);
  kRenderObjectWords->surface_target = target.address();
  return target;
}

}  // namespace

void BeginSurfaceTarget() {
  vdk::guest::Enter<"BeginSurfaceTarget">();
  const vdk::GuestPtr<SurfaceTarget> target = Target();
  if (!target) return;  // nothing to draw into: the view's targets stay
  const uint32_t device = Device();
  g::SetRenderTarget(device, 0, target->surface);
  g::SetDepthStencilSurface(device, core::kFrameSurfaceGlobals->frame_depth_surface);
  g::Clear(device, 0, 0, g::clear::kAll, 0, kClearDepth, 0, 0);
}

void ResolveSurfaceTarget() {
  vdk::guest::Enter<"ResolveSurfaceTarget">();
  const vdk::GuestPtr<SurfaceTarget> target(kRenderObjectWords->surface_target);
  if (!target) return;
  const uint32_t device = Device();
  g::Resolve(device, 0, 0, target->texture, 0, 0, 0, 0, kClearDepth, 0, 0);
  g::SetRenderTarget(device, 0, core::kRenderDeviceGlobals->frame_render_target_surface);
  g::SetDepthStencilSurface(device, core::kFrameSurfaceGlobals->frame_depth_surface);
}

void PrepareSurfaceTargetDraw() {
  vdk::guest::Enter<"PrepareSurfaceTargetDraw">();
  const vdk::GuestPtr<SurfaceTarget> target(kRenderObjectWords->surface_target);
  if (!target) return;
  const uint32_t device = Device();
  geometry::RenderStateCache& cache = *geometry::kRenderStateCache;
  geometry::SetCachedRenderState(cache.depth_enable, g::rs::kDepthEnable, 1);
  geometry::SetCachedDepthWriteEnable(1);
  geometry::SetCachedAlphaBlendEnable(0);
  for (uint32_t s = 0; s < kSamplers; ++s) {
    geometry::BindCachedTexture(s, target->texture);
    geometry::SetCachedAddressModes(s, kAddressClamp, kAddressClamp);
    g::SetSamplerState(device, s, g::ss::kMagFilter, kFilterLinear);
    g::SetSamplerState(device, s, g::ss::kMinFilter, kFilterLinear);
  }
}

}  // namespace tavo::render::resources
