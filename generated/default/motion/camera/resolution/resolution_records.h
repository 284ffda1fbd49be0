// The tuning floats of the contact resolution and ground routines and the sort reference of the
// floor-plane clip.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "placed_globals.h"

namespace tavo::motion::camera {

// Tuning floats of the game data, known by role only; these are the values this port uses.
// Least height step between two floor contacts for the lower to count as another level.
inline constexpr float kStepTolerance = 0.05f;
// The contact fraction the ground choice prefers; also the reference the edge slide-off compares
// the support factor with.
inline constexpr float kPreferredFraction = 0.5f;
// Below every dot product of unit vectors: the first best value of the edge alignment search.
inline constexpr float kAlignmentStart = -2.0f;
// Contact-move mode: an edge met at the start more head-on than this keeps the start position.
inline constexpr float kEdgeApproachLimit = -0.7f;
// Contact-move mode: how far below the ceiling height the object is kept.
inline constexpr float kCeilingMargin = 0.25f;
// Contact-move mode: a move against edges only, more head-on than this, stops.
inline constexpr float kStopLimit = -0.7f;

// The wanted displacement of the running floor-plane clip, read by its sort comparator.
inline constexpr vdk::GuestPtr<engine::transform::Vector3> kContactSortReference{
    placed::kContactSortReference.first};
static_assert(sizeof(engine::transform::Vector3) <= placed::kContactSortReference.size);

}  // namespace tavo::motion::camera
