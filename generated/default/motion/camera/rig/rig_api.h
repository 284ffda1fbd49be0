// The camera rig: the per-frame motion of an update-kind-0 object (its eye and look-at target
// moved under limits, the eye kept out of the level, the node turned to look at the target) and
// the direction, plane and axis-angle routines the rig and the rest of the motion code share.
// The rig's callback itself (kUpdateCameraRig), the axis-angle rotation, the two direction angles
// and the look-at axes are declared in camera_api.h, where their callers find them.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "motion/camera/camera_api.h"
#include "motion/camera/host_vector.h"

namespace tavo::motion::camera {

// ---- Direction and plane geometry

// 1 when |x|, |y| and |z| are each below the near-zero tolerance (a NaN component gives 0).
inline constexpr vdk::guest::Entry<0x821AE4F8, uint32_t(uint32_t v)> kIsNearZeroVector;
// kIsNearZeroVector of a host vector, through a guest copy.
bool NearZeroVector(const HostVec& v);
// 1 when |y| + |z| + |x| is below the limit (NaN gives 0).
inline constexpr vdk::guest::Entry<0x821AF490, uint32_t(uint32_t v, float limit)> kIsL1NormBelow;
// 1 when the sum of the absolute axis differences of a and b is below the limit. Also
// IsWithinManhattan.
inline constexpr vdk::guest::Entry<0x821AF510, uint32_t(uint32_t a, uint32_t b, float limit)>
    kArePointsWithinL1;
inline constexpr auto kIsWithinManhattan = kArePointsWithinL1;
// out = the point where the line p + s*d meets the plane through the origin with normal n (n and
// d the same address: the orthogonal projection, n taken as unit length); out untouched when
// n.d is zero. out may be p or d. Also ProjectOntoPlane.
inline constexpr vdk::guest::Entry<0x821BC820,
                                   void(uint32_t out, uint32_t p, uint32_t n, uint32_t d)>
    kProjectOntoPlaneAlong;
inline constexpr auto kProjectOntoPlane = kProjectOntoPlaneAlong;
// out (an AngleAxis) = the rotation that turns unit direction a into unit direction b; returns
// out. Also AxisAngleBetween.
inline constexpr vdk::guest::Entry<0x821BC928, uint32_t(uint32_t out, uint32_t a, uint32_t b)>
    kRotationBetweenDirections;
inline constexpr auto kAxisAngleBetween = kRotationBetweenDirections;

// The rotation of a row-major 3x3 matrix as an angle and a unit axis (zero angle and axis at or
// near the identity).
void MatrixToAxisAngle(uint32_t out, uint32_t matrix);
// 1 when one of the first count vectors of the packed array equals v exactly, else 0.
uint32_t ContainsVector(uint32_t array, uint32_t v, int32_t count);

// ---- The step limiters

// The angle a turned this frame: a itself when unlimited or below the near-zero tolerance, else
// at most the step s, the remaining angle over the slow-down factor k and s / r plus the previous
// step q (the last two unless no_ramp). Also ClampTurnAngle.
inline constexpr vdk::guest::Entry<0x821AE410,
                                   float(float step, float ramp, float slow_down, float angle,
                                         float previous, int8_t unlimited, int8_t no_ramp)>
    kLimitAngleStep;
inline constexpr auto kClampTurnAngle = kLimitAngleStep;
// The displacement wanted (a copy the routine may zero) limited the same way by its length:
// writes the applied displacement and base + applied. The last two addresses are the ninth and
// tenth argument slots (the caller's stack +84 and +92). Also ComputeFollowPosition.
inline constexpr vdk::guest::Entry<0x821AEB78,
                                   void(float step, float ramp, float slow_down, float previous,
                                        int8_t unlimited, int8_t no_ramp, uint32_t base,
                                        uint32_t wanted, uint32_t new_point, uint32_t applied)>
    kLimitMoveStep;
inline constexpr auto kComputeFollowPosition = kLimitMoveStep;

// ---- The rig's per-frame steps

// Moves the pose's eye and target towards their goals (limits, orbit about the focus point,
// smoothing of the travel directions); the descriptor is not read. Returns the record. Also
// ComputeFollowGoal.
inline constexpr vdk::guest::Entry<0x821AED60,
                                   uint32_t(uint32_t record, uint32_t node, uint32_t pose,
                                            uint32_t descriptor, float time_step)>
    kUpdateCameraEyeAndTarget;
inline constexpr auto kComputeFollowGoal = kUpdateCameraEyeAndTarget;
// Turns v (in place) towards the reference to 1/divisor of its angle from it, keeping its length.
inline constexpr vdk::guest::Entry<0x821AEA18, void(uint32_t v, uint32_t reference, float divisor)>
    kPullDirectionTowards;
// Carries the rig's eye from the node's position towards the wanted point through the level's
// blocking contacts (stand-off, slides, creases); writes the point reached, the pose's orbit step
// (+12) and the status's step vector, contact state and move bits. Returns contact. Also
// MoveWithCollision.
inline constexpr vdk::guest::Entry<
    0x821AF580, uint32_t(uint32_t contact, uint32_t record, uint32_t pose, uint32_t node,
                         uint32_t wanted, uint32_t reached, float time_step)>
    kPlaceCameraRigEye;
inline constexpr auto kMoveWithCollision = kPlaceCameraRigEye;
// Gives the node's local and global transforms the look-at axes of eye and target (unless rig
// option 0x80) and the eye as translation; the pose and the contact are not read. Returns the
// record. Also ApplyMotionToNode.
inline constexpr vdk::guest::Entry<0x821B02F8,
                                   uint32_t(uint32_t record, uint32_t pose, uint32_t node,
                                            uint32_t contact, uint32_t eye, uint32_t target)>
    kWriteCameraNodeTransform;
inline constexpr auto kApplyMotionToNode = kWriteCameraNodeTransform;

// ---- The blocking contact search

// Sweeps the node from start to end through the level's contact query and copies the contact
// that blocks the move to out (1), or returns 0 with out untouched. Contacts whose second
// element's material has flag 0x4000 or 0x8000 never block. Also FindSupportContact and
// SweepNodeBetween.
inline constexpr vdk::guest::Entry<0x821AF2E8, uint32_t(uint32_t out, uint32_t node, uint32_t start,
                                                        uint32_t end)>
    kFindBlockingContact;
inline constexpr auto kFindSupportContact = kFindBlockingContact;

}  // namespace tavo::motion::camera
