// The view-volume test's process-wide state: the view-test block derived from one view's camera,
// the distance-fade settings, and the outcome bits the tests return.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::render::spatial {

// The current view in world space: the camera's position, its local (0, 0, -1) turned into the
// world, and the side-plane normals turned into the world, then the far distance (0: no far
// limit). The far distance is the last word; the block ends there.
struct ViewTestBlock {
  engine::transform::Vector3 camera_position;
  engine::transform::Vector3 backward_axis;
  engine::transform::Vector3 fourth_plane_normal;
  engine::transform::Vector3 third_plane_normal;
  engine::transform::Vector3 first_plane_normal;
  engine::transform::Vector3 second_plane_normal;
  vdk::be_f32 far_distance;
};
VDK_RECORD_SIZE(ViewTestBlock, 76);
VDK_RECORD_OFFSET(ViewTestBlock, far_distance, 72);

inline constexpr vdk::GuestPtr<ViewTestBlock> kViewTestBlock{0x82B3CC38};
static_assert(kViewTestBlock.address() + offsetof(ViewTestBlock, far_distance) == 0x82B3CC80);

// The fade band ending at the far distance: its width, the width's reciprocal, and the fade
// factor of the latest far test (1 fully visible, 0 fully faded).
inline constexpr vdk::GuestPtr<vdk::be_f32> kDistanceFadeBand{0x8283DD98};
inline constexpr vdk::GuestPtr<vdk::be_f32> kDistanceFadeScale{0x8283DD9C};
inline constexpr vdk::GuestPtr<vdk::be_f32> kDistanceFadeValue{0x8283DDA0};

// Outcome bits. 0 alone means culled; every other result has kViewInside. A bit already set in
// the caller's flags skips its test (a parent proved it for the whole subtree).
inline constexpr uint32_t kInsideSecondPlane = 0x01;
inline constexpr uint32_t kInsideFirstPlane = 0x02;
inline constexpr uint32_t kInsideThirdPlane = 0x04;
inline constexpr uint32_t kInsideFourthPlane = 0x08;
inline constexpr uint32_t kBeyondNear = 0x10;
inline constexpr uint32_t kUnfaded = 0x20;
inline constexpr uint32_t kViewInside = 0x40;

}  // namespace tavo::render::spatial
