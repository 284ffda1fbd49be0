// The camera rig's option bits, status bits and constants.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::motion::camera {

// The rig options (the motion record's u16 at +598).
inline constexpr uint16_t kRigEyeUnlimited = 0x1;     // the whole wanted eye displacement
inline constexpr uint16_t kRigEyeNoRamp = 0x2;        // speed limit only
inline constexpr uint16_t kRigNoOrbit = 0x4;          // no turn limit about the focus point
inline constexpr uint16_t kRigOrbitNoRamp = 0x8;
inline constexpr uint16_t kRigTargetUnlimited = 0x10;
inline constexpr uint16_t kRigTargetNoRamp = 0x20;
inline constexpr uint16_t kRigIgnoreLevel = 0x40;     // the eye goes straight to its point
inline constexpr uint16_t kRigKeepDirection = 0x80;   // no look-at: the node keeps its axes
inline constexpr uint16_t kRigStayWhenArrived = 0x100;

// The status's contact state (+4) after a move that met a contact, and its move bits (+360).
inline constexpr uint32_t kRigContactMet = 4;
inline constexpr uint8_t kRigMoveTouched = 0x1;
inline constexpr uint8_t kRigMoveBlocked = 0x2;

// The image's upper limit of V.N for a blocking contact (V its second direction, +60).
inline constexpr vdk::GuestPtr<vdk::be_f32> kBlockingDirectionLimit{0x8200FF90};

// Constants of the eye's collision move and of the matrix-to-rotation conversion whose place in
// the image is not known: chosen here.
// The arrival tolerance (sum of the absolute axis differences) and the stand-off from a surface.
inline constexpr float kRigArrivalTolerance = 0.01f;
// Below this angle between the slide normal and the contact normal the contact normal is used.
inline constexpr float kRigSnapAngle = 0.1745329f;  // 10 degrees
// A slide turning the travel direction by more than this angle counts as deflected.
inline constexpr float kRigDeflectAngle = 1.5707964f;
// Cosine below which the first move runs head-on into the surface met.
inline constexpr float kRigHeadOnCosine = -0.5f;
// Cosine above which the head-on move heads towards the focus point's side.
inline constexpr float kRigPivotCosine = 0.5f;
// Trace at or above which a rotation matrix counts as the identity.
inline constexpr float kIdentityTraceThreshold = 2.9999f;

}  // namespace tavo::motion::camera
