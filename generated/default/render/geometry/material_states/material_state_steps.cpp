// Shared steps of the material state application (the inline ones in material_state_internal.h):
// the pixel-shader unbind, the mesh's per-pass override and the depth compare.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>

#include "render/core/core_records.h"
#include "render/core/device/device_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/material_states/material_state_internal.h"
#include "render/geometry/material_states/material_state_records.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/parameters/parameters_records.h"

namespace tavo::render::geometry::state {

namespace g = vdk::graphics;

void UnbindPixelShader() {
  g::SetPixelShader(*core::kRenderDevice, 0);
  kRenderStateCache->pixel_shader = 0;
}

bool MeshOverridesPass(uint32_t pass) {
  const uint32_t mesh = core::kRenderContextPointer->get()->scene;
  if (mesh == 0) return false;
  const vdk::GuestPtr<MeshPassOverrides> overrides(mesh);
  const uint32_t table = overrides->pass_table;
  if (table == 0 || overrides->overrides_disabled != 0) return false;
  return vdk::guest::At<vdk::be_u32>(table + 4 * pass) != 0u;
}

void SetDepthCompare(uint32_t function) {
  g::SetRenderState(*core::kRenderDevice, g::rs::kDepthFunction, function);
}

}  // namespace tavo::render::geometry::state
