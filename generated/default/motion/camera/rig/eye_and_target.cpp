// The rig's eye and look-at target moved towards their goals each frame: the eye by its limited
// step from the node's position, swung about the focus point by at most the limited orbit step,
// with its direction of travel smoothed; the target by its limited step towards its goal point.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/scene/scene_records.h"
#include "engine/transform/transform_axes_api.h"
#include "motion/camera/camera_records.h"
#include "motion/camera/rig/rig_api.h"
#include "motion/camera/rig/rig_internal.h"
#include "motion/camera/rig/rig_records.h"

namespace tavo::motion::camera {

namespace rig {

void PullTowards(HostVec& v, const HostVec& reference, float divisor) {
  const float one = *image::kOne;
  if (divisor == one) return;
  const float shortest = *image::kImageFloat56A4;
  const float lv = Length(v);
  const float lr = Length(reference);
  if (!(lv > shortest) || !(lr > shortest) || divisor <= 0.0f) return;
  const HostVec a = v * (one / lv);
  const HostVec b = reference * (one / lr);
  RigTurn turn = TurnBetween(b, a);
  turn.angle = turn.angle / divisor;
  const HostVec turned = Rotate(turn, b);
  v = turned * (one / Length(turned)) * lv;
}

}  // namespace rig

namespace {

using rig::Length;

}  // namespace

void PullDirectionTowards(uint32_t v, uint32_t reference, float divisor) {
  vdk::guest::Enter(kPullDirectionTowards);
  HostVec value = LoadAt(v);
  rig::PullTowards(value, LoadAt(reference), divisor);
  StoreAt(v, value);
}
VDK_GUEST_FUNCTION(kPullDirectionTowards, PullDirectionTowards);

uint32_t UpdateCameraEyeAndTarget(uint32_t record, uint32_t node, uint32_t pose,
                                  uint32_t /*descriptor*/, float time_step) {
  vdk::guest::Enter(kUpdateCameraEyeAndTarget);
  MotionRecord& r = vdk::guest::At<MotionRecord>(record);
  const uint32_t global = rig::NodeTransform(node, true);
  if (!rig::HasRigFields(r) || global == 0) return record;
  CameraPose& goal = vdk::guest::At<CameraPose>(pose);
  const uint32_t status_address = StatusOf(r);
  const float zero = *image::kZero;
  const float one = *image::kOne;
  const HostVec none{zero, zero, zero};
  // The previous frame's displacements (none without a status).
  const HostVec last_eye_step =
      status_address != 0 ? Load(vdk::guest::At<MotionStatus>(status_address).eye_displacement)
                          : none;
  const HostVec last_target_step =
      status_address != 0 ? Load(vdk::guest::At<MotionStatus>(status_address).target_displacement)
                          : none;
  const engine::transform::Transform& t = vdk::guest::At<engine::transform::Transform>(global);
  const HostVec base{t.matrix.m[12], t.matrix.m[13], t.matrix.m[14]};
  const uint16_t options = r.rig_options;

  // The eye's limited step from the node's position.
  HostVec wanted = Load(r.eye_displacement);
  bool stopped = false;
  const HostVec applied = rig::LimitMove(r.eye_speed * time_step, r.eye_ramp, r.eye_slowdown,
                                         Length(last_eye_step), (options & kRigEyeUnlimited) != 0,
                                         (options & kRigEyeNoRamp) != 0, wanted, stopped);
  HostVec eye = stopped ? base : base + applied;
  Store(goal.eye, eye);

  // The orbit: the eye's direction seen from the focus turns by at most the limited angle.
  if ((options & kRigNoOrbit) == 0) {
    const HostVec focus = Load(r.focus_point);
    HostVec d = focus - base;
    if (!rig::IsNearZero(d)) d = d * (one / Length(d));
    HostVec e = focus - eye;
    const float distance = Length(e);
    if (distance != 0.0f) e = e * (one / distance);
    rig::RigTurn turn = rig::TurnBetween(d, e);
    const float angle =
        rig::LimitAngle(r.orbit_speed * time_step, r.orbit_ramp, r.orbit_slowdown, turn.angle,
                        goal.orbit_step, false, (options & kRigOrbitNoRamp) != 0);
    goal.orbit_step = angle;
    if (!(angle == 0.0f)) {
      turn.angle = angle;
      d = rig::Rotate(turn, d);
    }
    eye = focus - d * distance;
    Store(goal.eye, eye);
  }

  // The eye's direction of travel pulled towards the last frame's.
  if ((options & (kRigEyeUnlimited | kRigNoOrbit)) != (kRigEyeUnlimited | kRigNoOrbit)) {
    HostVec travel = eye - base;
    rig::PullTowards(travel, last_eye_step, r.eye_smoothing);
    eye = base + travel;
    Store(goal.eye, eye);
  }

  // The target.
  HostVec target_step = none;
  if ((options & kRigKeepDirection) == 0) {
    const HostVec from = Load(goal.target);
    HostVec towards = Load(r.target_goal) - from;
    bool target_stopped = false;
    target_step = rig::LimitMove(r.target_speed * time_step, r.target_ramp, r.target_slowdown,
                                 Length(last_target_step), (options & kRigTargetUnlimited) != 0,
                                 (options & kRigTargetNoRamp) != 0, towards, target_stopped);
    rig::PullTowards(target_step, last_target_step, r.target_smoothing);
    Store(goal.target, from + target_step);
  } else {
    const vdk::guest::StackLocal<engine::transform::Vector3> axis;
    engine::transform::kGetTransformAxisY(vdk::GuestPtr<engine::transform::Transform>(global),
                                          axis.ptr());
    Store(goal.target, base - LoadAt(axis.address()));
  }
  if (status_address != 0) {
    Store(vdk::guest::At<MotionStatus>(status_address).target_displacement, target_step);
  }
  return record;
}
VDK_GUEST_FUNCTION(kUpdateCameraEyeAndTarget, UpdateCameraEyeAndTarget);

}  // namespace tavo::motion::camera
