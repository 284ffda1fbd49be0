// What the camera rig's routines share: the plain dot and cross products of host vectors, node
// transforms, and the routines' bodies on host values.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "engine/scene/scene_records.h"
#include "engine/transform/transform_records.h"
#include "motion/camera/camera_records.h"
#include "motion/camera/host_vector.h"

namespace tavo::motion::camera::rig {

using engine::transform::Vector3;

// Copies the three words raw (a vector the routine only moves).
inline void CopyWords(uint32_t to, uint32_t from) {
  for (uint32_t k = 0; k < 12; k += 4) {
    vdk::guest::At<vdk::be_u32>(to + k) = uint32_t{vdk::guest::At<vdk::be_u32>(from + k)};
  }
}

inline float Dot(const HostVec& a, const HostVec& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline HostVec Cross(const HostVec& a, const HostVec& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(const HostVec& v) {
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
// v times (1.0 / |v|), the reciprocal formed first as the routines do.
inline HostVec ScaledToUnit(const HostVec& v, float one) {
  return v * (one / Length(v));
}
// The node's global or local transform, or 0 when the node or its word names none in memory.
inline uint32_t NodeTransform(uint32_t node, bool global) {
  if (!vdk::guest::HoldsBytes(node, offsetof(engine::scene::SceneNode, global) + 4)) return 0;
  const engine::scene::SceneNode& n = vdk::guest::At<engine::scene::SceneNode>(node);
  const uint32_t transform =
      vdk::GuestPtr<engine::transform::Transform>(global ? n.global : n.local).address();
  return vdk::guest::HoldsBytes(transform, sizeof(engine::transform::Transform)) ? transform : 0;
}
// The rig's fields lie in the full part of the record.
inline bool HasRigFields(const MotionRecord& record) {
  return HasFullPart(record);
}


}  // namespace tavo::motion::camera::rig

namespace tavo::motion::camera::rig {

// An angle and a unit axis as host values.
struct RigTurn {
  float angle;
  HostVec axis;
};

// The routines' bodies on host values; the guest entries are thin wrappers over them.
bool IsNearZero(const HostVec& v);
float L1Norm(const HostVec& v);
// The projection of p along d onto the plane with normal n (same: n and d one vector, the
// denominator 1.0); false (nothing to write) when the denominator is zero.
bool ProjectAlong(const HostVec& p, const HostVec& n, const HostVec& d, bool same, HostVec& out);
// RotationBetweenDirections on values.
RigTurn TurnBetween(const HostVec& a, const HostVec& b);
// v turned by the angle about the unit axis (Rodrigues' formula).
HostVec Rotate(const RigTurn& turn, const HostVec& v);
// HeadingDifference on values.
float SignedAngleAbout(const HostVec& a, const HostVec& b, const HostVec& n);
// PullDirectionTowards on values.
void PullTowards(HostVec& v, const HostVec& reference, float divisor);
// The look-at axes (BuildLookAtAxes) of the node (its global transform the fallback up axis).
void LookAtAxes(uint32_t node, const HostVec& eye, const HostVec& target, HostVec& x, HostVec& y,
                HostVec& up);

// The limiters on values. LimitMove gives the applied displacement; a zero step zeroes the wanted
// displacement and sets stopped (the new point is then the base point itself).
float LimitAngle(float step, float ramp, float slow_down, float angle, float previous,
                 bool unlimited, bool no_ramp);
HostVec LimitMove(float step, float ramp, float slow_down, float previous, bool unlimited,
                  bool no_ramp, HostVec& wanted, bool& stopped);

}  // namespace tavo::motion::camera::rig

namespace tavo::motion::camera {

// The rig's steps, called directly by its callback.
uint32_t UpdateCameraEyeAndTarget(uint32_t record, uint32_t node, uint32_t pose,
                                  uint32_t descriptor, float time_step);
uint32_t PlaceCameraRigEye(uint32_t contact, uint32_t record, uint32_t pose, uint32_t node,
                           uint32_t wanted, uint32_t reached, float time_step);
uint32_t WriteCameraNodeTransform(uint32_t record, uint32_t pose, uint32_t node, uint32_t contact,
                                  uint32_t eye, uint32_t target);
uint32_t FindBlockingContact(uint32_t out, uint32_t node, uint32_t start, uint32_t end);

}  // namespace tavo::motion::camera
