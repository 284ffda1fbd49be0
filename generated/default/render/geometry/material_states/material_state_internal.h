// Shared steps of the material state application, the immediate states and the pass sequence.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/pointer.h>
#include <vdkruntime/graphics/device.h>

#include "render/core/core_records.h"
#include "render/core/device/device_records.h"
#include "render/geometry/geometry_records.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/geometry/state_cache/state_cache_sets.h"
#include "render/parameters/parameters_records.h"

namespace tavo::render::geometry::state {

// The render context's draw material and its stage 0, made the stage being applied.
inline vdk::GuestPtr<Material> DrawMaterial() {
  return vdk::GuestPtr<Material>(core::kRenderContextPointer->get()->draw_material);
}
inline vdk::GuestPtr<MaterialStage> BeginStageZero() {
  const uint32_t stage =
      DrawMaterial().address() + static_cast<uint32_t>(offsetof(Material, stages));
  *kCurrentMaterialStage = stage;
  return vdk::GuestPtr<MaterialStage>(stage);
}

// Pixel-shader table slot bound without consulting the cache, then recorded; 0 binds none.
inline void BindPixelShaderSlot(uint32_t slot) {
  const uint32_t shader = parameters::kRenderParameterBlocks->pixel_shaders.slot[slot];
  vdk::graphics::SetPixelShader(*core::kRenderDevice, shader);
  kRenderStateCache->pixel_shader = shader;
}
void UnbindPixelShader();

// Alpha test, alpha blending and the two blend factors through the cache, in that order.
inline void SetCachedBlendStates(uint32_t alpha_test, uint32_t blend, uint32_t source,
                                 uint32_t destination) {
  SetCachedAlphaTestEnable(alpha_test);
  SetCachedAlphaBlendEnable(blend);
  SetCachedSourceBlend(source);
  SetCachedDestinationBlend(destination);
}

// The current mesh's per-pass override for pass number pass: its table's word for the pass is
// non-zero and the mesh does not disable the overrides.
bool MeshOverridesPass(uint32_t pass);

// A ready stage-0 texture whose blend mode always blends, or a render alpha below opaque while
// the effective flags do not make the draw opaque (a NaN alpha does not count).
bool BlendsAsTranslucent(const core::RenderContext& context, bool has_texture, uint8_t mode);

// The depth compare, set without a cache.
void SetDepthCompare(uint32_t function);

}  // namespace tavo::render::geometry::state
