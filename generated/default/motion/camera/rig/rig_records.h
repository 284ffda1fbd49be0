// The camera rig's contact state value and its constants.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::motion::camera {

// The rig options are camera_records.h's kRig* bits, the move bits its kMove* bits.
// The status's contact state (+4) after a move that met a contact.
inline constexpr uint32_t kRigContactMet = 4;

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
