// The inverse of a moving object's start transform, made only while the record marks it out of
// date.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "effects/classes/classes_api.h"
#include "engine/transform/transform_api.h"
#include "motion/camera/camera_records.h"

namespace tavo::effects::classes {

namespace {

// stateFlags: the inverse transform is out of date.
constexpr uint32_t kInverseOutOfDate = 0x800;

}  // namespace

void RefreshInverseTransform(uint32_t motion, uint32_t out, uint32_t in) {
  vdk::guest::Enter(kRefreshInverseTransform);
  motion::camera::MotionRecord& record = vdk::guest::At<motion::camera::MotionRecord>(motion);
  if ((record.state_flags & kInverseOutOfDate) == 0) return;
  engine::transform::kInvertTransform(engine::transform::TransformPtr(out),
                                      engine::transform::TransformPtr(in));
  record.state_flags = record.state_flags & ~kInverseOutOfDate;
}
VDK_GUEST_FUNCTION(kRefreshInverseTransform, RefreshInverseTransform);

}  // namespace tavo::effects::classes
