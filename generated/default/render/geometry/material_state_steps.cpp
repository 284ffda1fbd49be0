// Shared steps of the material state application: the stage being applied, the pixel-shader
// binds, the cached blend states, the mesh's per-pass override and the depth compare.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>

#include "render/core/core_records.h"
#include "render/core/device_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/material_state_internal.h"
#include "render/geometry/material_state_records.h"
#include "render/geometry/state_cache_records.h"
#include "render/parameters/parameters_records.h"

namespace tavo::render::geometry::state {

namespace g = vdk::graphics;

vdk::GuestPtr<Material> DrawMaterial() {
  return vdk::GuestPtr<Material>(core::kRenderContextPointer->get()->draw_material);
}

// Storing the address in kCurrentMaterialStage places the cursor from which ApplyNextMaterialPass
// later walks the stage chain, so a draw has to come through here before its further passes.
vdk::GuestPtr<MaterialStage> BeginStageZero() {
  const uint32_t stage =
      DrawMaterial().address() + static_cast<uint32_t>(offsetof(Material, stages));
  *kCurrentMaterialStage = stage;
  return vdk::GuestPtr<MaterialStage>(stage);
}

void BindPixelShaderSlot(uint32_t slot) {
  const uint32_t shader = parameters::kRenderParameterBlocks->pixel_shaders.slot[slot];
  g::SetPixelShader(*core::kRenderDevice, shader);
  // The bind bypasses the cache, so the handle is recorded here; otherwise the cache would go on
  // describing the previously bound shader.
  kRenderStateCache->pixel_shader = shader;
}

void UnbindPixelShader() {
  g::SetPixelShader(*core::kRenderDevice, 0);
  kRenderStateCache->pixel_shader = 0;
}

void SetCachedBlendStates(uint32_t alpha_test, uint32_t blend, uint32_t source,
                          uint32_t destination) {
  SetCachedAlphaTestEnable(alpha_test);
  SetCachedAlphaBlendEnable(blend);
  SetCachedSourceBlend(source);
  SetCachedDestinationBlend(destination);
}

// The context's scene field serves as the mesh address. The table holds one 4-byte word per pass,
// so pass 2 reads the word at table + 8; a zero mesh or table answers false before that read.
bool MeshOverridesPass(uint32_t pass) {
  const uint32_t mesh = core::kRenderContextPointer->get()->scene;
  if (mesh == 0) return false;
  const vdk::GuestPtr<MeshPassOverrides> overrides(mesh);
  const uint32_t table = overrides->pass_table;
  if (table == 0 || overrides->overrides_disabled != 0) return false;
  return vdk::guest::At<vdk::be_u32>(table + 4 * pass) != 0u;
}

// No cache entry records the value, which is why ApplyNextMaterialPass keeps depth_equal_active to
// know when less-equal must be put back.
void SetDepthCompare(uint32_t function) {
  g::SetRenderState(*core::kRenderDevice, g::rs::kDepthFunction, function);
}

}  // namespace tavo::render::geometry::state
