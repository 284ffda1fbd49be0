// The image's constants that only the collision moves read, and tuning values of the moves that
// the game data does not place at an address (each bounds one test of the edge slide-off or the
// swept move).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::motion::camera::moves {

// The length factor of a fast mover's sub-step count.
inline constexpr vdk::GuestPtr<vdk::be_f32> kSubstepLengthScale{0x8200FF8C};
// Below it the horizontal part of a step counts as none (then the ground probe runs instead).
inline constexpr vdk::GuestPtr<vdk::be_f32> kVerticalOnlyLength{0x8200FFD0};

// Two normals at an edge point closer in direction than this (their dot product above it) hold
// the object on the edge.
inline constexpr float kEdgeAlignmentLimit = 0.99f;
// A plain wall below the edge's plane keeps the object when the edge point lies closer in front
// of it than this.
inline constexpr float kEdgeWallLimit = 0.05f;
// The edge direction must fall at least this steeply (its z below it) for a slide-off.
inline constexpr float kEdgeDownhillLimit = -0.1f;
// Crease searches without a crease after which an edge without a backing wall no longer slides.
inline constexpr int32_t kEdgeCreaseSearches = 10;
// The swept move leaves this much of the remaining motion along the plane it met.
inline constexpr float kSweepPlaneOffset = 0.01f;

}  // namespace tavo::motion::camera::moves
