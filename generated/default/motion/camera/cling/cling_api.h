// Wall and ceiling clinging, slides along walls and creases, and the small contact-list filters
// the clinging steps and the image's tables use. A filter discards a contact by setting its kind
// to kContactDiscarded; no routine removes records, and every walk stops at kContactListCapacity
// (75) records whatever count it is given.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "motion/camera/camera_api.h"

namespace tavo::engine::transform {
struct Vector3;  // transform_records.h
}  // namespace tavo::engine::transform

namespace tavo::motion::camera {

// ---- Clinging steps: (motion record, its scene node, time step). Neither returns anything.

// Keeps the part of the frame's motion in the plane of the wall the body clings to (+452), probes
// through that plane and puts the body onto a wall-cling surface (Y axis along the wall's normal),
// slides along a corner's crease or undoes the move (stateFlags 0x10000).
inline constexpr vdk::guest::Entry<0x821B7390, void(uint32_t record, uint32_t node, float dt)>
    kResolveWallClingStep;
// The same under a ceiling-cling surface, with the last ceiling contact's normal as the up vector;
// never turns the body.
inline constexpr vdk::guest::Entry<0x821B6910, void(uint32_t record, uint32_t node, float dt)>
    kResolveCeilingClingStep;
// Turns the current transform so that its Y axis is the normal (X horizontal), keeping the point
// a pivot distance along the former Z axis in place, and re-applies the record's scale.
inline constexpr vdk::guest::Entry<0x821B66B8, void(uint32_t record, uint32_t normal)>
    kAlignTransformToNormal;

// ---- Slides: each writes the displacement to out and moves the current transform (+204) by it.

// The motion redirected along every wall of the contact buffer it runs into (the line where the
// wall meets the plane perpendicular to the axis); a nonzero keep_speed keeps the motion's length
// on the first resolving entry, slowed on a head-on hit. The words in r7 and r8 are not read.
inline constexpr vdk::guest::Entry<0x821B5D98, void(uint32_t out, uint32_t record, uint32_t motion,
                                                    uint32_t axis, uint32_t unused_r7,
                                                    uint32_t unused_r8, uint32_t keep_speed)>
    kSlideAlongWalls;
// The part of the motion along the crease of two planes (first x second), lifted slightly off
// the second plane; full_speed nonzero on the first resolving entry keeps the motion's length.
// dt is not read. (0, 0, 0) and no move for a near-zero motion or parallel planes.
inline constexpr vdk::guest::Entry<0x821B5AF0, void(uint32_t out, uint32_t record, uint32_t motion,
                                                    uint32_t first_normal, uint32_t second_normal,
                                                    float dt, uint32_t full_speed)>
    kSlideAlongCrease;

// ---- Contact filters: (count, first record, ...); nothing happens for a count of 0 or less.

// Discards contacts whose normal does not face against their edge vector (+60), except those
// whose two elements both carry material flag 0x4000.
inline constexpr vdk::guest::Entry<0x821B2B48, void(int32_t count, uint32_t first)>
    kDiscardNonFacingContacts;
// Discards contacts lying behind the reference contact's plane (the reference itself stays).
inline constexpr vdk::guest::Entry<0x821B2FF0,
                                   void(int32_t count, uint32_t first, uint32_t reference)>
    kDiscardContactsBehindPlane;
// The wall-cling probe's filter: contacts that do not face the body's Y axis enough, and other
// surfaces that the move direction leaves.
inline constexpr vdk::guest::Entry<0x821B2C40, void(int32_t count, uint32_t first, uint32_t record,
                                                    uint32_t direction)>
    kFilterWallClingContacts;
// The ceiling-cling probe's filter (kFilterCeilingClingContacts) and the slide filter
// (kFilterSlideContacts) are the contact pipeline's (cling_pending.h).

// ---- Functions (each the body of its entry above), for callers inside the subsystem.

void ResolveWallClingStep(uint32_t record, uint32_t node, float dt);
void ResolveCeilingClingStep(uint32_t record, uint32_t node, float dt);
void AlignTransformToNormal(uint32_t record, uint32_t normal);
void SlideAlongWalls(uint32_t out, uint32_t record, uint32_t motion, uint32_t axis,
                     uint32_t unused_r7, uint32_t unused_r8, uint32_t keep_speed);
void SlideAlongCrease(uint32_t out, uint32_t record, uint32_t motion, uint32_t first_normal,
                      uint32_t second_normal, float dt, uint32_t full_speed);
void DiscardNonFacingContacts(int32_t count, uint32_t first);
void DiscardContactsBehindPlane(int32_t count, uint32_t first, uint32_t reference);
void FilterWallClingContacts(int32_t count, uint32_t first, uint32_t record, uint32_t direction);

// ---- Globals and image constants only these steps read.

// The tangential motion of the first wall-cling entry of an update.
inline constexpr vdk::GuestPtr<engine::transform::Vector3> kWallClingFirstMotion{0x82C3BE00};

// The number of records SlideAlongWalls scans in the contact buffer.
inline constexpr vdk::GuestPtr<vdk::be_s32> kSlideContactCount{0x829A3E30};

// The wall-cling probe angle (a double; its tangent is the probe length per unit of motion).
inline constexpr vdk::GuestPtr<vdk::be_f64> kWallClingProbeAngle{0x8200FFC8};
// Least agreement of a contact's normal with the body's Y axis for surfaces that are not
// wall-cling surfaces.
inline constexpr vdk::GuestPtr<vdk::be_f32> kWallClingLeastFacing{0x8200FFA4};
// Head-on threshold and slowdown factor of the keep-speed slides.
inline constexpr vdk::GuestPtr<vdk::be_f32> kHeadOnThreshold{0x8200FFBC};
inline constexpr vdk::GuestPtr<vdk::be_f32> kHeadOnSlowdown{0x8200FFB8};

}  // namespace tavo::motion::camera
