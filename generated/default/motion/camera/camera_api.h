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
inline constexpr uint32_t kCameraKind0Step = 0x821B03C0;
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
// resets the record's motion values.
inline constexpr vdk::guest::Entry<0x821AD7F0,
                                   void(uint32_t motion, uint32_t node, uint32_t position)>
    kMotionPlaceAt;
// Turns the motion object to face along the vector (its axes rebuilt from the vector made unit
// length); nothing for a zero vector or a record that does not follow. Also TurnObjectToFace.
inline constexpr vdk::guest::Entry<0x821ADBC0, void(uint32_t motion, uint32_t vector)>
    kFaceMotionAlong;
// Turns the record's transforms by the angle (nothing for +0 or -0).
inline constexpr vdk::guest::Entry<0x821ADA48, void(uint32_t motion, float angle)> kMotionTurn;
// Detaches the motion from the node before the node is moved (clears the attachment bit and the
// followed node). Also DetachNodeFromFollowedNode.
inline constexpr vdk::guest::Entry<0x821BA8F8, void(uint32_t motion, uint32_t node)>
    kDetachMotionFromNode;

// ---- Entries the script built-ins call

// out = v turned by the record's angle about its axis (out may be v). Also RotateByAngleAxis.
inline constexpr vdk::guest::Entry<0x821BC668, void(uint32_t angle_axis, uint32_t v, uint32_t out)>
    kRotateVectorAboutAxis;

inline constexpr vdk::guest::Entry<0x821BCD48, void(uint32_t mode, int32_t value)> kEmptyCameraHook;
// Clears the render context's 16-bit counter word, which no renderer code reads (the current
// camera before it is kept).
inline constexpr vdk::guest::Entry<0x821BCD58, void()> kClearRenderContextWord;

// Multiplies the motion record's transform (+204) by the rotation, unless bit 0x80 of +12 is set.
inline constexpr vdk::guest::Entry<0x821AC298, void(uint32_t motion, uint32_t rotation)>
    kApplyMotionRotation;

// ---- Attaching, height and the motion globals the script's motion procedures write.
// Attaches the node to the followed node through the motion record (sets its attachment bit and
// its followed node +636).
inline constexpr vdk::guest::Entry<0x821BA8C8,
                                   void(uint32_t motion, uint32_t node, uint32_t followed)>
    kAttachNodeToFollowedNode;
// The record's height (+484): the value, less the followed node's global height when the record
// follows a node (+636).
inline constexpr vdk::guest::Entry<0x821ADD50, void(uint32_t motion, float height)>
    kSetMotionHeight;
// The two angles of the directions p - c and q - c (the heading and the elevation difference).
// Also HeadingDifference and ElevationDifference.
inline constexpr vdk::guest::Entry<0x821AE570, float(uint32_t p, uint32_t q, uint32_t c)>
    kDirectionAngleFirst;
inline constexpr vdk::guest::Entry<0x821AE720, float(uint32_t p, uint32_t q, uint32_t c)>
    kDirectionAngleSecond;
inline constexpr auto kHeadingDifference = kDirectionAngleFirst;
inline constexpr auto kElevationDifference = kDirectionAngleSecond;
// Moves the motion record's placement to the position (3 floats at the address).
inline constexpr vdk::guest::Entry<0x821AD770, void(uint32_t motion, uint32_t position)>
    kMoveMotionRecord;
// The placement step of a placed object: (motion record, node, its current translation, the
// target position, a matrix-sized scratch area, a vector scratch area, a second position).
inline constexpr vdk::guest::Entry<0x821B0028,
                                   void(uint32_t motion, uint32_t node, uint32_t current,
                                        uint32_t target, uint32_t scratch_matrix,
                                        uint32_t scratch_vector, uint32_t second)>
    kMovePlacedObject;

// 1 while the renderer runs (its state word is 1), else 0. Also IsDisplayStateReady.
uint32_t IsRendererReady();

}  // namespace tavo::motion::camera
