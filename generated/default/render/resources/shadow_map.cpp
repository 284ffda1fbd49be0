// The cascaded shadow map's construction, its render targets for the current size and their
// release.
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/textures.h>

#include "render/core/device_records.h"
#include "render/resources/device_objects_api.h"

namespace tavo::render::resources {

namespace {

namespace g = vdk::graphics;

// Leaves set at 1, so points added later are compared with these starting corners; with set at 0
// the first point would simply replace both.
void ResetBounds(PointBounds& bounds) {
  for (uint32_t k = 0; k < 3; ++k) {
    bounds.min[k] = kBoundsInitMin;
    bounds.max[k] = kBoundsInitMax;
  }
  bounds.set = 1;
}

// A 2D texture with a single mip level; the result is its handle, 0 standing for none in the map's
// fields.
uint32_t Texture(uint32_t width, uint32_t height, uint32_t format) {
  return g::CreateTexture(width, height, 1, 1, 0, format, 0, g::create_type::kTexture);
}

// Takes its size from the current fields, so they must be updated before the call. The old targets
// go first, because the assignments below overwrite their handles.
void RebuildShadowMapTargets(vdk::GuestPtr<CascadedShadowMap> map) {
  ReleaseShadowMapTargets(map);
  const uint32_t w = map->current_width;
  const uint32_t h = map->current_height;
  map->depth_texture = Texture(w, h, core::kFormatDepth24Stencil8);
  vdk::guest::StackLocal<g::SurfaceParameters> defaults;
  map->depth_surface =
      g::CreateDepthStencilSurface(w, h, core::kFormatDepth24Stencil8, 0, defaults.address());
  // The colour targets keep fixed sizes whatever the shadow map's size is; 640 by 360 is half of
  // 1280 by 720 on each axis.
  map->full_color_texture = Texture(1280, 720, core::kFormatArgb8);
  map->half_color_texture = Texture(640, 360, core::kFormatArgb8);
  // Same size and format as the half texture, so each blur pass can be resolved into that texture
  // whole.
  map->half_color_surface = g::CreateRenderTarget(640, 360, core::kFormatArgb8, 0,
                                                  defaults.address());
  // The two blur kernels are filled by the blur passes' kernel builder.
}

// Recreates the targets only when either dimension differs. A request equal to the current size, 0
// by 0 on a new map included, creates nothing.
void ApplyShadowMapSize(vdk::GuestPtr<CascadedShadowMap> map) {
  if (map->requested_width == map->current_width &&
      map->requested_height == map->current_height) {
    return;
  }
  // Stored before the rebuild, which reads the current size and not the requested one.
  map->current_width = map->requested_width;
  map->current_height = map->requested_height;
  RebuildShadowMapTargets(map);
}

}  // namespace

uint32_t ConstructCascadedShadowMap(vdk::GuestPtr<CascadedShadowMap> map, uint32_t width,
                                    uint32_t height) {
  vdk::guest::Enter<"ConstructCascadedShadowMap">();
  for (ShadowCascade& cascade : map->cascades) {
    ResetBounds(cascade.slice_bounds);
    ResetBounds(cascade.caster_bounds);
  }
  map->requested_width = width;
  map->requested_height = height;
  // A current size of zero makes any non-zero request differ, which is what triggers the first
  // build.
  map->current_width = 0;
  map->current_height = 0;
  map->reserved_value = kShadowConstantA;
  // The handles must be zero before the size is applied: the rebuild starts by releasing each
  // non-zero handle, and leftover memory would be taken for live resources.
  map->half_color_texture = 0;
  map->half_color_surface = 0;
  map->depth_texture = 0;
  map->depth_surface = 0;
  map->full_color_texture = 0;
  ApplyShadowMapSize(map);
  // Each cascade starts where the one before it ends, so the ranges join without a gap: cascade 1
  // runs from split distance 0 to split distance 1.
  float near = kShadowConstantB;
  for (uint32_t c = 0; c < kShadowCascades; ++c) {
    map->cascades[c].near_distance = near;
    map->cascades[c].far_distance = kShadowSplitDistances[c];
    near = kShadowSplitDistances[c];
  }
  return map.address();
}

// Can be called repeatedly, since released handles become 0 and zero handles are skipped. The
// current size stays, so ApplyShadowMapSize would still treat an equal request as already met.
void ReleaseShadowMapTargets(vdk::GuestPtr<CascadedShadowMap> map) {
  vdk::guest::Enter<"ReleaseShadowMapTargets">();
  for (vdk::be_u32* handle : {&map->depth_surface, &map->depth_texture, &map->half_color_texture,
                              &map->half_color_surface, &map->full_color_texture}) {
    if (*handle != 0) {
      g::Release(*handle);
      *handle = 0;
    }
  }
}

}  // namespace tavo::render::resources
