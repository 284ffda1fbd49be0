// The per-stage texture-coordinate motion query: it reports success and supplies no motion.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "render/geometry/geometry_api.h"

namespace tavo::render::geometry {

uint32_t GetMaterialStageUvMotion(uint32_t /*material*/, uint32_t /*stage*/, uint32_t /*u_out*/,
                                  uint32_t /*v_out*/) {
  vdk::guest::Enter<"GetMaterialStageUvMotion">();
  return 1;
}

}  // namespace tavo::render::geometry
