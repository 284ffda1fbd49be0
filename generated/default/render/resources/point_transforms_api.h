// The renderer's point routines that other subsystems call directly: points carried through a
// matrix without looking at a transform's kind.
#pragma once

#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::render::resources {

// out = (x, y, z, 1) x matrix: each component one product, two fused multiply-adds and the
// translation added last; column 3 is not read and nothing is divided. out may be point.
void TransformPointByMatrix(vdk::GuestPtr<engine::transform::Vector3> out,
                            vdk::GuestPtr<engine::transform::Matrix4> matrix,
                            vdk::GuestPtr<engine::transform::Vector3> point);

}  // namespace tavo::render::resources
