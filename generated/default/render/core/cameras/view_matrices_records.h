// The renderer core's two matrices of the camera applied last, which every shader constant upload
// reads: kept apart from the camera record so that the render context's records, which lay a
// record over them, do not read the cameras' records.
#pragma once

#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::render::core {

// The view and the projection matrix of the camera applied last (4 x 4, row-major), which the
// shader uploads multiply.
inline constexpr vdk::GuestPtr<engine::transform::Matrix4> kViewMatrix{0x82B27EC8};
inline constexpr vdk::GuestPtr<engine::transform::Matrix4> kProjectionMatrix{0x82B27F08};

}  // namespace tavo::render::core
