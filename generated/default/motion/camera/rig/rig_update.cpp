// The camera rig's per-frame callback (update kind 0): eye and target moved, the eye kept out of
// the level, the node turned to look at the target from the placed eye.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "motion/camera/camera_api.h"
#include "motion/camera/camera_records.h"
#include "motion/camera/rig/rig_api.h"
#include "motion/camera/rig/rig_internal.h"
#include "render/collision/queries/contacts_records.h"

namespace tavo::motion::camera {

namespace {

// The callback's frame: the last contact met, the point reached and the copies it hands over.
struct RigFrame {
  render::collision::ContactRecord contact;
  Vector3 reached;
  Vector3 wanted;
  Vector3 target;
  Vector3 saved_eye;
  Vector3 saved_target;
};

}  // namespace

// Returns the record: both later steps return non-zero for every record, so the result never
// tells a failed step, and the dispatcher does not read it.
uint32_t UpdateCameraRig(uint32_t record, uint32_t node, uint32_t pose, uint32_t descriptor,
                         float time_step) {
  vdk::guest::Enter(kUpdateCameraRig);
  if (!rig::HasRigFields(vdk::guest::At<MotionRecord>(record))) return record;
  UpdateCameraEyeAndTarget(record, node, pose, descriptor, time_step);
  const vdk::guest::StackLocal<RigFrame> frame;
  CameraPose& goal = vdk::guest::At<CameraPose>(pose);
  const uint32_t at = frame.address();
  const uint32_t eye = vdk::guest::AddressOf(&goal.eye);
  const uint32_t target = vdk::guest::AddressOf(&goal.target);
  // The eye and target words are kept across each step: the steps work on copies.
  rig::CopyWords(at + offsetof(RigFrame, saved_eye), eye);
  rig::CopyWords(at + offsetof(RigFrame, saved_target), target);
  rig::CopyWords(at + offsetof(RigFrame, wanted), eye);
  PlaceCameraRigEye(at + offsetof(RigFrame, contact), record, pose, node,
                    at + offsetof(RigFrame, wanted), at + offsetof(RigFrame, reached), time_step);
  rig::CopyWords(eye, at + offsetof(RigFrame, saved_eye));
  rig::CopyWords(target, at + offsetof(RigFrame, saved_target));
  rig::CopyWords(at + offsetof(RigFrame, target), target);
  WriteCameraNodeTransform(record, pose, node, at + offsetof(RigFrame, contact),
                           at + offsetof(RigFrame, reached), at + offsetof(RigFrame, target));
  rig::CopyWords(eye, at + offsetof(RigFrame, saved_eye));
  rig::CopyWords(target, at + offsetof(RigFrame, saved_target));
  return record;
}
VDK_GUEST_FUNCTION(kUpdateCameraRig, UpdateCameraRig);

}  // namespace tavo::motion::camera
