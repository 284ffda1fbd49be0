// A material texture stage's blend mode.
#include <vdk/guest/guest.h>

#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"

namespace tavo::render::geometry {

uint32_t SetMaterialStageBlendMode(uint32_t material, int32_t stage, uint8_t mode) {
  vdk::guest::Enter<"SetMaterialStageBlendMode">();
  // A stage outside the array answers 0 and leaves the material untouched; otherwise the mode byte
  // is stored as given, whatever its value.
  if (stage < 0 || stage >= static_cast<int32_t>(kMaterialStageCount)) return 0;
  vdk::GuestPtr<Material>(material)->stages[stage].blend_mode = mode;
  return 1;
}

}  // namespace tavo::render::geometry
