// The texture-coordinate motion of a material's first stage: its setters and its query, and the
// per-stage query that reports success and supplies no motion.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "image_constants.h"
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

// Each speed that is not zero (a NaN is not) scrolls its coordinate; a zero one stops it and marks
// the static coordinate transform. The stage and kind arguments are not read.
void SetMaterialUvScroll(uint32_t material, uint32_t /*stage*/, uint32_t /*kind*/, float u,
                         float v) {
  vdk::guest::Enter(kSetMaterialUvScroll);
  MaterialStage& stage = vdk::GuestPtr<Material>(material)->stages[0];
  const float zero = *image::kZero;
  uint8_t flags = stage.motion_flags;
  stage.u_motion = u;
  flags = u == zero ? static_cast<uint8_t>((flags & ~kStageScrollU) | kStageCoordinateMotion)
                    : static_cast<uint8_t>(flags | kStageScrollU);
  stage.v_motion = v;
  flags = v == zero ? static_cast<uint8_t>((flags & ~kStageScrollV) | kStageCoordinateMotion)
                    : static_cast<uint8_t>(flags | kStageScrollV);
  stage.motion_flags = flags;
}
VDK_GUEST_FUNCTION(kSetMaterialUvScroll, SetMaterialUvScroll);

// With a non-zero apply word: the pair becomes both the motion and the current offsets, and a pair
// that is not all zero marks the static coordinate transform. The stage argument is not read.
void SetMaterialUvMotion(uint32_t material, uint32_t /*stage*/, uint32_t apply, float u, float v) {
  vdk::guest::Enter(kSetMaterialUvMotion);
  if (apply == 0) return;
  MaterialStage& stage = vdk::GuestPtr<Material>(material)->stages[0];
  const float zero = *image::kZero;
  stage.u_motion = u;
  stage.u_offset = u;
  stage.v_motion = v;
  stage.v_offset = v;
  if (!(u == zero) || !(v == zero)) {
    stage.motion_flags = static_cast<uint8_t>(stage.motion_flags | kStageCoordinateMotion);
  }
}
VDK_GUEST_FUNCTION(kSetMaterialUvMotion, SetMaterialUvMotion);

}  // namespace tavo::render::geometry
