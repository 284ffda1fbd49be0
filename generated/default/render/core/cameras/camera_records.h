// The camera: one point of view with its projection kind, placement, lens and depth range, and
// the values the projection derives for the view it was last applied to; the camera and
// screen-point constants.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "image_constants.h"

namespace tavo::render::core {

// Projection kinds. Only the perspective kind gets scales, divisors and planes per view.
enum CameraKind : uint32_t {
  kCameraFlatA = 100,
  kCameraFlatB = 101,
  kCameraPerspectiveA = 102,
  kCameraPerspective = 103,
};

// One side plane of the view volume: a normal and a distance (the planes pass through the eye).
struct CameraPlane {
  engine::transform::Vector3 normal;
  vdk::be_f32 distance;
};
VDK_RECORD_SIZE(CameraPlane, 16);

// The side planes in their order in the camera.
enum CameraPlaneSide : uint32_t {
  kPlaneRight = 0,
  kPlaneLeft = 1,
  kPlaneTop = 2,
  kPlaneBottom = 3
};

// A camera (220 bytes, allocated zero-filled). It holds no pointers: a byte copy is a full copy.
// The per-view fields describe the last view the camera was applied to.
struct Camera {
  vdk::be_u32 kind;                        // CameraKind
  engine::transform::Transform transform;  // camera to world
  vdk::be_f32 fov_x;                       // horizontal field of view
  vdk::be_f32 fov_y;                       // fov_x x lens_ratio after the lens setters
  vdk::be_f32 near_distance;
  vdk::be_f32 far_distance;
  vdk::be_f32 focal_x;       // per view: half the scaled width x proj_scale_x
  vdk::be_f32 screen_div_x;  // per view: screen offset to view units
  vdk::be_f32 screen_div_y;
  vdk::Pad<4> unused_116;
  vdk::be_f32 screen_mid_x;  // per view: the view's centre in screen pixels
  vdk::be_f32 screen_mid_y;
  vdk::Pad<4> unused_128;
  vdk::be_f32 proj_scale_x;  // per view
  vdk::be_f32 proj_scale_y;
  CameraPlane clip_planes[4];  // per view: CameraPlaneSide
  vdk::be_f32 lens_ratio;      // fov_y / fov_x
  vdk::be_u8 byte_slot;        // kept for the camera's users
  vdk::Pad<3> unused_209;
  vdk::be_f32 float_slot;  // kept for the camera's users
  vdk::be_u8 flag_byte;    // set by the game's camera set-up
  vdk::Pad<3> unused_217;
};
VDK_RECORD_SIZE(Camera, 220);
VDK_RECORD_OFFSET(Camera, transform, 4);
VDK_RECORD_OFFSET(Camera, fov_x, 88);
VDK_RECORD_OFFSET(Camera, near_distance, 96);
VDK_RECORD_OFFSET(Camera, focal_x, 104);
VDK_RECORD_OFFSET(Camera, screen_mid_x, 120);
VDK_RECORD_OFFSET(Camera, proj_scale_x, 132);
VDK_RECORD_OFFSET(Camera, clip_planes, 140);
VDK_RECORD_OFFSET(Camera, lens_ratio, 204);
VDK_RECORD_OFFSET(Camera, byte_slot, 208);
VDK_RECORD_OFFSET(Camera, float_slot, 212);
VDK_RECORD_OFFSET(Camera, flag_byte, 216);

using CameraPtr = vdk::GuestPtr<Camera>;
using TransformPtr = vdk::GuestPtr<engine::transform::Transform>;

// ---- Camera constants ------------------------------------------------------------------------
// The zero the depth-range setter compares its far argument with, read at its address; the other
// constants are the console's data whose address is not known, kept here as values.
inline constexpr auto kCameraZero = image::kZero;
inline constexpr float kCameraUnit = 1.0f;
inline constexpr float kCameraHalf = 0.5f;
inline constexpr float kCameraSpan = 2.0f;  // the full span of a half-size offset
// The reference shape: a view height to width of 720 / 1280; a wider view widens its horizontal
// angle by the inverse ratio, a narrower one its vertical angle.
inline constexpr float kReferenceInverseAspect = 0.5625f;
inline constexpr float kWideViewFactor = 1.77777779f;  // 1 / kReferenceInverseAspect
inline constexpr double kCotNumerator = 1.0;
inline constexpr float kDefaultLensPerspective = 1.04719758f;  // 60 degrees
inline constexpr float kDefaultNear = 1.0f;
inline constexpr float kDefaultFar = 10000.0f;
inline constexpr float kFallbackFar = 5000.0f;

// The screen point to world point constants: screen coordinates come in 640 x 480 units and are
// scaled to the 1280 x 720 screen; the depth term works in view widths.
inline constexpr float kScreenInputScaleX = 2.0f;
inline constexpr float kScreenInputScaleY = 1.5f;
inline constexpr float kScreenMidX = 640.0f;
inline constexpr float kScreenMidY = 360.0f;
inline constexpr float kScreenWidthFactor = 0.00078125f;  // 1 / 1280
inline constexpr float kFlatDepthFactor = 1.0f;

}  // namespace tavo::render::core
