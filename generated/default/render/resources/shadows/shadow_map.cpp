// The cascaded shadow map's construction, its render targets for the current size and their
// release.
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/textures.h>

#include "render/core/device/device_records.h"
#include "render/resources/device_objects_api.h"
#include "render/resources/shadow_math_api.h"

namespace tavo::render::resources {

namespace {

namespace g = vdk::graphics;

// Owns the map's five device handles and keeps them matched to its size.
// ConstructCascadedShadowMap records the requested size and lets ApplyShadowMapSize build the
// first targets; UpdateCascadedShadowMap calls the same check, so a new requested size takes
// effect at the next update. A rebuild releases the old handles before making new ones, with zero
// standing for no resource throughout.
uint32_t Texture(uint32_t width, uint32_t height, uint32_t format) {
  return g::CreateTexture(width, height, 1, 1, 0, format, 0, g::create_type::kTexture);
}

}  // namespace

void RebuildShadowMapTargets(vdk::GuestPtr<CascadedShadowMap> map) {
  vdk::guest::Enter<"RebuildShadowMapTargets">();
  // Must come first: the assignments below overwrite the handles, and the old resources could no
  // longer be released.
  ReleaseShadowMapTargets(map);
  const uint32_t w = map->current_width;
  const uint32_t h = map->current_height;
  map->depth_texture = Texture(w, h, core::kFormatDepth24Stencil8);
  vdk::guest::StackLocal<g::SurfaceParameters> defaults;
  map->depth_surface =
      g::CreateDepthStencilSurface(w, h, core::kFormatDepth24Stencil8, 0, defaults.address());
  // The colour targets have fixed sizes whatever the map's size, yet are remade on each resize
  // because the release above drops them too.
  map->full_color_texture = Texture(1280, 720, core::kFormatArgb8);
  map->half_color_texture = Texture(640, 360, core::kFormatArgb8);
  map->half_color_surface =
      g::CreateRenderTarget(640, 360, core::kFormatArgb8, 0, defaults.address());
  // Three taps each: kernel A steps along y, kernel B along x.
  BuildShadowBlurKernel(map, 3, map.Field(&CascadedShadowMap::blur_kernel_a).As<BlurKernelTap>(), 1,
                        kShadowBlurWidthA);
  BuildShadowBlurKernel(map, 3, map.Field(&CascadedShadowMap::blur_kernel_b).As<BlurKernelTap>(), 0,
                        kShadowBlurWidthB);
}

void ApplyShadowMapSize(vdk::GuestPtr<CascadedShadowMap> map) {
  vdk::guest::Enter<"ApplyShadowMapSize">();
  if (map->requested_width == map->current_width && map->requested_height == map->current_height) {
    return;
  }
  // Set before the rebuild, which reads the current size to create the depth targets.
  map->current_width = map->requested_width;
  map->current_height = map->requested_height;
  RebuildShadowMapTargets(map);
}

// Resets only the two bounds; the slice distances are filled in by ConstructCascadedShadowMap.
vdk::GuestPtr<ShadowCascade> ResetShadowCascade(vdk::GuestPtr<ShadowCascade> cascade) {
  vdk::guest::Enter<"ResetShadowCascade">();
  ResetPointBounds(cascade.Field(&ShadowCascade::slice_bounds));
  ResetPointBounds(cascade.Field(&ShadowCascade::caster_bounds));
  return cascade;
}

uint32_t ConstructCascadedShadowMap(vdk::GuestPtr<CascadedShadowMap> map, uint32_t width,
                                    uint32_t height) {
  vdk::guest::Enter<"ConstructCascadedShadowMap">();
  for (uint32_t c = 0; c < kShadowCascades; ++c)
    ResetShadowCascade(map.Field(&CascadedShadowMap::cascades).As<ShadowCascade>() + c);
  map->requested_width = width;
  map->requested_height = height;
  // A current size of zero makes any non-zero request differ, so ApplyShadowMapSize builds the
  // targets.
  map->current_width = 0;
  map->current_height = 0;
  map->reserved_value = kShadowConstantA;
  // The handles must be zero before ApplyShadowMapSize, whose rebuild releases every non-zero one.
  map->half_color_texture = 0;
  map->half_color_surface = 0;
  map->depth_texture = 0;
  map->depth_surface = 0;
  map->full_color_texture = 0;
  ApplyShadowMapSize(map);
  // Each slice starts where the previous one ends: with splits of 10 and 30, cascade 1 would run
  // from 10 to 30. The splits must rise, as ComputeCascadeSlices divides by far minus near.
  float near = kShadowConstantB;
  for (uint32_t c = 0; c < kShadowCascades; ++c) {
    map->cascades[c].near_distance = near;
    map->cascades[c].far_distance = kShadowSplitDistances[c];
    near = kShadowSplitDistances[c];
  }
  return map.address();
}

void ReleaseShadowMapTargets(vdk::GuestPtr<CascadedShadowMap> map) {
  vdk::guest::Enter<"ReleaseShadowMapTargets">();
  for (vdk::be_u32* handle : {&map->depth_surface, &map->depth_texture, &map->half_color_texture,
                              &map->half_color_surface, &map->full_color_texture}) {
    // Skipping zero and clearing after release makes a repeated call harmless.
    if (*handle != 0) {
      g::Release(*handle);
      *handle = 0;
    }
  }
}

// The map's own record is not freed here.
void ReleaseShadowMapResources(vdk::GuestPtr<CascadedShadowMap> map) {
  vdk::guest::Enter<"ReleaseShadowMapResources">();
  ReleaseShadowMapTargets(map);
}

}  // namespace tavo::render::resources
