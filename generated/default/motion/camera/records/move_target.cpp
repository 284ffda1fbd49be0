// The requested move to a transform.
#include <vdk/guest/guest.h>

#include "engine/transform/transform_axes_api.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/records/records_api.h"

namespace tavo::motion::camera {

void SyncMotionToTransform(uint32_t record, uint32_t transform) {
  vdk::guest::Enter(kSyncMotionToTransform);
  // No record, or a record word naming no whole record in guest memory: nothing to sync.
  if (!MotionRecordInMemory(record)) return;
  const MotionRef motion(record);
  if ((motion->state_flags & kMotionResetFromNode) != 0) return;  // placed from the node instead
  motion->behaviour_flags = motion->behaviour_flags | kMotionMoveRequested;
  const TransformRef t(transform);
  engine::transform::kGetTransformRotation3x3(t, motion.Field(&MotionRecord::orientation));
  motion->pending_offset.x = t->matrix.m[12] - motion->current.matrix.m[12];
  motion->pending_offset.y = t->matrix.m[13] - motion->current.matrix.m[13];
  motion->pending_offset.z = t->matrix.m[14] - motion->current.matrix.m[14];
  if ((motion->state_flags & kMotionFull) != 0) kApplyPendingTurn(record);
}
VDK_GUEST_FUNCTION(kSyncMotionToTransform, SyncMotionToTransform);

}  // namespace tavo::motion::camera
