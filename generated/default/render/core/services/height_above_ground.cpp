// The height value the ground probe hands to the renderer's object drawing.
#include "render/core/core_api.h"
#include "render/core/core_records.h"

namespace tavo::render::core {

void SetHeightAboveGround(float value) {
  vdk::guest::Enter<"SetHeightAboveGround">();
  *kHeightAboveGround = value;
}

}  // namespace tavo::render::core
