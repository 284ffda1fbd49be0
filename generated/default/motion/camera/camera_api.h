// Camera and motion: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "motion/camera/camera_records.h"

namespace tavo::motion::camera {

// Installs the descriptor as the record's current one (+4), first applying a kind-1 descriptor's
// settings; a null descriptor raises the debug trap and leaves the record without one. Also
// SetMotionMode, SetCameraMode and SetMotionSource.
inline constexpr vdk::guest::Entry<0x821AE3D0, void(uint32_t record, uint32_t descriptor)>
    kSetMotionDescriptor;
inline constexpr auto kSetMotionMode = kSetMotionDescriptor;
inline constexpr auto kSetCameraMode = kSetMotionDescriptor;
// The per-frame steps of the two camera-mode kinds: (motion record, node, mode argument record,
// mode record, frame time).
// Kind 0, the camera rig: moves the pose's eye and target, keeps the eye out of the level and
// turns the node to look at the target. Returns the motion record (the dispatcher does not read
// it). Also FollowUpdate.
inline constexpr vdk::guest::Entry<0x821B03C0, uint32_t(uint32_t record, uint32_t node,
                                                        uint32_t pose, uint32_t descriptor,
                                                        float time_step)>
    kUpdateCameraRig;
inline constexpr auto kFollowUpdate = kUpdateCameraRig;
inline constexpr uint32_t kCameraKind0Step = kUpdateCameraRig.kAddress;
inline constexpr uint32_t kCameraKind1Step = 0x821AC6D0;

// A motion record back to the defaults of its size: zero but for the kept stateFlags bits (with
// the reset request), its cleared status and the update byte. Zeroes the contact summary before
// and after.
inline constexpr vdk::guest::Entry<0x821ADF90, void(uint32_t record)> kResetMotionRecord;
// Copies the source record over the destination, as much as the destination's size holds; the
// destination keeps its size bits and its own status, which takes the source's status contents.
inline constexpr vdk::guest::Entry<0x821ADEC8, void(uint32_t destination, uint32_t source)>
    kCopyMotionRecord;

// Requests a move to the transform: its rotation becomes the requested orientation (+288) and
// its translation less the current one the pending offset (+108); records of 808 bytes then
// apply their pending turn. Nothing for a null record or one with stateFlags 0x80. Also
// SetMoveTarget, MotionFollowTransform, SyncMotionRecord and SyncPhysicsToTransform.
inline constexpr vdk::guest::Entry<0x821AD6A8, void(uint32_t motion, uint32_t transform)>
    kSyncMotionToTransform;
inline constexpr auto kSetMoveTarget = kSyncMotionToTransform;

// The word at +0 of a record: a descriptor's kind (the motion source's active word). Also
// GetMotionModeKind, IsMotionSourceActive and LoadMotionWord.
inline constexpr vdk::guest::Entry<0x821B0498, uint32_t(uint32_t source)> kGetDescriptorKind;
inline constexpr auto kGetMotionModeKind = kGetDescriptorKind;
inline constexpr auto kIsMotionSourceActive = kGetDescriptorKind;
inline constexpr auto kLoadMotionWord = kGetDescriptorKind;

// ---- Motion-record services the script built-ins call (placement, aiming, turning, attaching).
// A record with bit 0x80 of its word +12 set does not follow outside changes.

// Places the node at the position: through the record's transforms (or straight into the node's
// global transform when the record does not follow), then derives the node's local transform and
// resets the record's motion values. Also PlaceObjectAt, SetMotionPosition.
inline constexpr vdk::guest::Entry<0x821AD7F0,
                                   void(uint32_t motion, uint32_t node, uint32_t position)>
    kPlaceObjectAt;
inline constexpr auto kMotionPlaceAt = kPlaceObjectAt;
inline constexpr auto kSetMotionPosition = kMotionPlaceAt;
// Turns the motion object to face along the vector (its -Y axis along it, its Z axis kept, then
// its scale); nothing for a zero vector or a record that does not follow; a full record then
// applies its pending turn. Also TurnObjectToFace.
inline constexpr vdk::guest::Entry<0x821ADBC0, void(uint32_t motion, uint32_t vector)>
    kTurnObjectToFace;
inline constexpr auto kFaceMotionAlong = kTurnObjectToFace;
// Turns the record's current transform about the vertical by the angle, keeping its translation
// (nothing for +0 or -0 or a record that does not follow). Also TurnMotionRecord.
inline constexpr vdk::guest::Entry<0x821ADA48, void(uint32_t motion, float angle)> kTurnMotionRecord;
inline constexpr auto kMotionTurn = kTurnMotionRecord;
// Releases the object from its support: clears the lock bit (behaviourFlags 0x40000000), clears
// the support (+636 of a full record) and moves the node under the scene root. Also
// ReleaseObjectFromSupport, DetachNodeFromFollowedNode.
inline constexpr vdk::guest::Entry<0x821BA8F8, void(uint32_t motion, uint32_t node)>
    kReleaseObjectFromSupport;
inline constexpr auto kDetachMotionFromNode = kReleaseObjectFromSupport;
inline constexpr auto kDetachNodeFromFollowedNode = kDetachMotionFromNode;

// ---- Entries the script built-ins call

// out = v turned by the record's angle about its axis, Rodrigues' formula (out may be v). Also
// RotateByAngleAxis and RotateVectorAxisAngle.
inline constexpr vdk::guest::Entry<0x821BC668, void(uint32_t angle_axis, uint32_t v, uint32_t out)>
    kRotateByAngleAxis;
inline constexpr auto kRotateVectorAboutAxis = kRotateByAngleAxis;
inline constexpr auto kRotateVectorAxisAngle = kRotateVectorAboutAxis;

inline constexpr vdk::guest::Entry<0x821BCD48, void(uint32_t mode, int32_t value)> kEmptyCameraHook;
// Clears the render context's 16-bit counter word, which no renderer code reads (the current
// camera before it is kept).
inline constexpr vdk::guest::Entry<0x821BCD58, void()> kClearRenderContextWord;

// Multiplies the motion record's transform (+204) by the rotation, unless bit 0x80 of +12 is set.
inline constexpr vdk::guest::Entry<0x821AC298, void(uint32_t motion, uint32_t rotation)>
    kApplyMotionRotation;

// ---- Attaching, height and the motion globals the script's motion procedures write.
// Attaches the node to the followed node through the motion record (the support +636 of a full
// record, the node moved under the followed node) unless it is locked, then locks it
// (behaviourFlags 0x40000000). Also AttachAndLockSupport, DetachMotionRecord.
inline constexpr vdk::guest::Entry<0x821BA8C8,
                                   void(uint32_t motion, uint32_t node, uint32_t followed)>
    kAttachAndLockSupport;
inline constexpr auto kAttachNodeToFollowedNode = kAttachAndLockSupport;
inline constexpr auto kDetachMotionRecord = kAttachNodeToFollowedNode;
// The full record's height (+484): the value, less the followed node's global height when the
// record follows a node (+636). Also SetHeightAboveSupport.
inline constexpr vdk::guest::Entry<0x821ADD50, void(uint32_t motion, float height)>
    kSetHeightAboveSupport;
inline constexpr auto kSetMotionHeight = kSetHeightAboveSupport;
// Two angles between directions a and b about a plane normal n: the first the signed angle from
// a to b about n, both projected onto the plane (positive counter-clockwise seen from n's tip;
// 0.0 when a projection is near zero); the second the difference of b's and a's elevations over
// the plane. Also HeadingDifference (and SignedAngleAroundAxis) and ElevationDifference.
inline constexpr vdk::guest::Entry<0x821AE570, float(uint32_t a, uint32_t b, uint32_t n)>
    kHeadingDifference;
inline constexpr auto kDirectionAngleFirst = kHeadingDifference;
inline constexpr vdk::guest::Entry<0x821AE720, float(uint32_t a, uint32_t b, uint32_t n)>
    kElevationDifference;
inline constexpr auto kDirectionAngleSecond = kElevationDifference;
inline constexpr auto kSignedAngleAroundAxis = kDirectionAngleFirst;
// Asks for a move to the position (3 floats at the address): the pending offset (+108) becomes
// the position minus the current translation, applied at the next update (behaviourFlags
// 0x80000000), and the velocity zero; nothing for a record that does not follow. Also
// RequestObjectMoveTo.
inline constexpr vdk::guest::Entry<0x821AD770, void(uint32_t motion, uint32_t position)>
    kRequestObjectMoveTo;
inline constexpr auto kMoveMotionRecord = kRequestObjectMoveTo;
// The look-at axes of a node at eye looking at target: writes x_out (side), y_out (from the
// target to the eye, unit length) and replaces the up vector by the frame's third axis; the
// node's global Z axis stands in for an up vector along the line of sight. Also BuildLookAtAxes
// and ComputeLookAxes.
inline constexpr vdk::guest::Entry<0x821B0028,
                                   void(uint32_t motion, uint32_t node, uint32_t eye,
                                        uint32_t target, uint32_t x_out, uint32_t y_out,
                                        uint32_t up)>
    kBuildLookAtAxes;
inline constexpr auto kMovePlacedObject = kBuildLookAtAxes;
inline constexpr auto kComputeLookAxes = kMovePlacedObject;

// 1 while the renderer runs (its state word is 1), else 0. Also IsDisplayStateReady.
uint32_t IsRendererReady();

}  // namespace tavo::motion::camera

// The topic headers: every entry and island of the subsystem by topic.
#include "motion/camera/records/records_api.h"
#include "motion/camera/contact_tests/contact_tests_api.h"
#include "motion/camera/update/update_api.h"
#include "motion/camera/steps/steps_api.h"
#include "motion/camera/support/support_api.h"
#include "motion/camera/moves/moves_api.h"
#include "motion/camera/cling/cling_api.h"
#include "motion/camera/contacts/contacts_api.h"
#include "motion/camera/resolution/resolution_api.h"
#include "motion/camera/rig/rig_api.h"
