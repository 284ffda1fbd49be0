// The two-group trail's shared steps (ribbon and tinted trails): the group an emit goes to, the
// group colour, the emit of one point, the per-frame ageing with the newest point's in-between
// points, and the backward size curve. The two classes differ in the constants and roundings of
// their updates, in their emits (the colour's rounding, and axes only for the ribbon) and in
// their draws; the forward size curve the tinted draw reads is in tinted_trail.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "effects/behaviours/trails/trails_records.h"

namespace tavo::effects::behaviours::trails {

// The guest address of in-between centre k of the trail point at point.
constexpr uint32_t FillCentre(uint32_t point, uint32_t k) {
  return point + offsetof(TrailPoint, fill) + k * sizeof(Vector3);
}

inline vdk::GuestPtr<TwoGroupTrail> Trail(uint32_t object) {
  return vdk::GuestPtr<TwoGroupTrail>{object};
}

// The constructors' body: table, base size (width, times the spawn override's scalar while the
// override is armed), counts and indices of both groups 0; returns the object.
uint32_t ConstructTwoGroupTrail(uint32_t object, uint32_t table, float width);

// Live points of a group that a walk visits: the count, at most the ring's 64 (an emit never
// lets the count pass 64; a larger count comes from foreign data).
uint32_t GroupWalkCount(uint32_t count);

// The packed 0xFFRRGGBB colour of a group emitted with strength t (|value|); fused: the green
// byte's two products summed with one rounding (the tinted trail), else each product rounded.
uint32_t TrailGroupColour(float t, bool fused);

// Appends one point at position to the group the value's sign chooses (see the classes' emit).
// With a direction address the point's two axes come from PerpendicularVector of it. A position
// naming no guest memory appends nothing; a direction naming none leaves the axes as they were.
// An object whose block is smaller than a trail is left alone. fused_colour: see TrailGroupColour.
void EmitTrailPoint(uint32_t object, uint32_t position, uint32_t material, float value,
                    uint32_t direction, bool fused_colour);

// The size of a point of strength s for the update and the ribbon's draw: table entry k (read
// backwards from 0x8200F560) times the trail's base size, k the strength's distance below full,
// taken unsigned and limited to the curve's last entry (18).
float BackwardTrailSize(float s, float base_size);

// How one class ages its points.
struct TrailUpdateRule {
  vdk::GuestPtr<vdk::be_f32> fill_scale;  // frames-per-step factor of the in-between count
  vdk::GuestPtr<vdk::be_f32> life_loss;   // life lost per unit of frame delta
  vdk::GuestPtr<vdk::be_f32> first_life;  // life at a point's first update
  bool fused;              // the in-between count, points and life loss fused
  bool zero_outside;       // a point outside the size curve's range also gets life 0.0
  vdk::GuestPtr<vdk::be_u32> singleton;   // cleared when both groups are empty
};

// The per-frame update of a two-group trail under its class's rule.
void UpdateTrailGroups(uint32_t object, const TrailUpdateRule& rule);

}  // namespace tavo::effects::behaviours::trails
