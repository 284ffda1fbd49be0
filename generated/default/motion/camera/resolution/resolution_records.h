// The tuning floats of the contact resolution and ground routines and the sort reference of the
// floor-plane clip.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "placed_globals.h"

namespace tavo::motion::camera {

// Floats of the game data, known by role only.
struct ResolutionConstants {
  vdk::be_f32 step_tolerance;      // least height step between two floor contacts
  vdk::be_f32 preferred_fraction;  // the fraction the ground choice prefers; the slide-off reference
  vdk::be_f32 alignment_start;     // first best value of the edge alignment search
  vdk::be_f32 edge_approach_limit;  // contact-move mode: an edge met head-on keeps the start
  vdk::be_f32 ceiling_margin;       // kept below the ceiling height
  vdk::be_f32 stop_limit;           // contact-move mode: an edge-only move against them stops
};
VDK_RECORD_SIZE(ResolutionConstants, 24);

// Stand-in place until the table of chosen places holds a row for them (a run at the image's end).
inline constexpr uint32_t kResolutionConstantsAddress = 0x82CDFFC0;
inline constexpr vdk::GuestPtr<ResolutionConstants> kResolutionConstants{
    kResolutionConstantsAddress};
// The wanted displacement of the running floor-plane clip, read by its sort comparator.
inline constexpr vdk::GuestPtr<engine::transform::Vector3> kContactSortReference{
    placed::kContactSortReference.first};
static_assert(sizeof(engine::transform::Vector3) <= placed::kContactSortReference.size);

}  // namespace tavo::motion::camera
