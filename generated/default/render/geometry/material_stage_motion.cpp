// The texture-coordinate motion of a material's first stage, and the per-stage query that
// reports success and supplies no motion.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"

namespace tavo::render::geometry {

// Mode 1 while stage 0 scrolls (U or V), else 2 for its coordinate motion, else 0; the stage
// argument is not read.
void GetMaterialUvMotion(uint32_t material, uint32_t /*stage*/, uint32_t mode_out, uint32_t u_out,
                         uint32_t v_out) {
  vdk::guest::Enter(kGetMaterialUvMotion);
  const MaterialStage& stage = vdk::GuestPtr<Material>(material)->stages[0];
  vdk::guest::At<vdk::be_f32>(u_out) = stage.u_motion;
  vdk::guest::At<vdk::be_f32>(v_out) = stage.v_motion;
  const uint8_t flags = stage.motion_flags;
  uint32_t mode = 0;
  if ((flags & (kStageScrollU | kStageScrollV)) != 0) {
    mode = 1;
  } else if ((flags & kStageCoordinateMotion) != 0) {
    mode = 2;
  }
  vdk::guest::At<vdk::be_u32>(mode_out) = mode;
}
VDK_GUEST_FUNCTION(kGetMaterialUvMotion, GetMaterialUvMotion);

uint32_t GetMaterialStageUvMotion(uint32_t /*material*/, uint32_t /*stage*/, uint32_t /*u_out*/,
                                  uint32_t /*v_out*/) {
  vdk::guest::Enter<"GetMaterialStageUvMotion">();
  return 1;
}

}  // namespace tavo::render::geometry
