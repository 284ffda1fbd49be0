// Camera and motion: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::camera {

// Makes the camera-mode record (not null) the camera's current mode (+0x04), first initialising
// a kind-1 mode for the camera.
inline constexpr vdk::guest::Entry<0x821AE3D0, void(uint32_t camera, uint32_t mode)> kSetCameraMode;
// The per-frame steps of the two camera-mode kinds: (motion record, node, mode argument record,
// mode record, frame time).
inline constexpr uint32_t kCameraKind0Step = 0x821B03C0;
inline constexpr uint32_t kCameraKind1Step = 0x821AC6D0;

// Sets the motion record's placement from the transform.
inline constexpr vdk::guest::Entry<0x821AD6A8, void(uint32_t motion, uint32_t transform)>
    kSyncMotionToTransform;

}  // namespace tavo::motion::camera
