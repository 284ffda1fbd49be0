// Routines of the instance constant block that the object constants use and whose owner's header
// does not declare them yet: the light falloff and the two material copies.
#pragma once

#include <cstdint>

namespace tavo::resource::mesh {

// out = (to - from, 0); the falloff of the light (outer range +12, inner range +16) at the
// squared distance: 1 inside the inner range, falling to 0 at the outer one.
float ComputeLightFalloff(uint32_t light, uint32_t from, uint32_t to, uint32_t out);
// The material's second colour (+20..+32) to destination.
void CopyMaterialColor2(uint32_t destination, uint32_t material);
// For a stage count of 1 to 4: each stage's two motion floats (+44, +48) to x and y of
// destination register k.
void CopyStageMotion(uint32_t destination, uint32_t material);

}  // namespace tavo::resource::mesh
