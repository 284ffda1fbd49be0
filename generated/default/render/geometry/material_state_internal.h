// Shared steps of the material state application, the immediate states and the pass sequence.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "render/geometry/geometry_records.h"

namespace tavo::render::geometry::state {

// The render context's draw material and its stage 0, made the stage being applied.
vdk::GuestPtr<Material> DrawMaterial();
vdk::GuestPtr<MaterialStage> BeginStageZero();

// Pixel-shader table slot bound without consulting the cache, then recorded; 0 binds none.
void BindPixelShaderSlot(uint32_t slot);
void UnbindPixelShader();

// Alpha test, alpha blending and the two blend factors through the cache, in that order.
void SetCachedBlendStates(uint32_t alpha_test, uint32_t blend, uint32_t source,
                          uint32_t destination);

// The current mesh's per-pass override for pass number pass: its table's word for the pass is
// non-zero and the mesh does not disable the overrides.
bool MeshOverridesPass(uint32_t pass);

// The depth compare, set without a cache.
void SetDepthCompare(uint32_t function);

}  // namespace tavo::render::geometry::state
