// The frame a moving object's update works in: the inverse of its start transform, made only
// while the record marks it out of date, and whether the record's scale differs from one.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "effects/classes/classes_api.h"
#include "engine/transform/transform_api.h"
#include "image_constants.h"
#include "motion/camera/camera_records.h"

namespace tavo::effects::classes {

namespace {

using motion::camera::MotionRecord;

// stateFlags: the inverse transform is out of date.
constexpr uint32_t kInverseOutOfDate = 0x800;

}  // namespace

void RefreshInverseTransform(uint32_t motion, uint32_t out, uint32_t in) {
  vdk::guest::Enter(kRefreshInverseTransform);
  MotionRecord& record = vdk::guest::At<MotionRecord>(motion);
  if ((record.state_flags & kInverseOutOfDate) == 0) return;
  engine::transform::kInvertTransform(engine::transform::TransformPtr(out),
                                      engine::transform::TransformPtr(in));
  record.state_flags = record.state_flags & ~kInverseOutOfDate;
}
VDK_GUEST_FUNCTION(kRefreshInverseTransform, RefreshInverseTransform);

uint32_t HasNonUnitScale(uint32_t motion) {
  vdk::guest::Enter(kHasNonUnitScale);
  const MotionRecord& record = vdk::guest::At<MotionRecord>(motion);
  const float one = *image::kOne;
  const float tolerance = *image::kImageFloat5DA0;
  for (const float factor : {float(record.scale.x), float(record.scale.y), float(record.scale.z)}) {
    if (!(std::fabs(factor - one) < tolerance)) return 1;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kHasNonUnitScale, HasNonUnitScale);

}  // namespace tavo::effects::classes
