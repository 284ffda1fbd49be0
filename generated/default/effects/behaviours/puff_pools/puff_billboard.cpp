// The billboard every puff of both pools is drawn with.
#include <cstdint>

#include "effects/behaviours/puff_pools/puff_pools_api.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::behaviours {

// Draws one square puff, using size for both width and height. The flag picks half of the texture:
// 0 takes v from a half to one, anything else from zero to a half.
void EmitPuffBillboard(uint32_t centre, uint32_t material, float size, uint32_t flag,
                       uint32_t pass) {
  const float u0 = *image::kZero;
  const float u1 = *image::kOne;
  const float v0 = flag == 0 ? *image::kHalf : *image::kZero;
  const float v1 = flag == 0 ? *image::kOne : *image::kHalf;
  render::passes::kAddMaterialBillboard(centre, material, size, size, u0, v0, u1, v1, pass, 1);
}

}  // namespace tavo::effects::behaviours
