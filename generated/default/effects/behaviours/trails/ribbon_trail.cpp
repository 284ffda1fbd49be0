// RibbonTrailBehaviour (id 12, table 0x8200FA30; also RibbonTrail): a singleton of two point
// groups; every spawn appends a point with its two axes, the draw shows each point and its
// in-between points as a quad across those axes. Release and destructor: base/plumbing.
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/behaviours/trails/trail_groups.h"
#include "effects/behaviours/trails/trails_api.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::behaviours {
namespace {

using trails::FillCentre;
using trails::Trail;

// A drawn quad of the trail at centre.
void DrawRibbonQuad(uint32_t centre, uint32_t material, float size, uint32_t view,
                    uint32_t point, uint32_t colour) {
  // The axes are passed as guest addresses inside the point, so a quad drawn at an in-between
  // centre is still oriented by the axes of the point that owns it.
  render::passes::kDrawColoredMaterialOrientedQuad(centre, material, size, size, view, 0,
                                                   point + offsetof(TrailPoint, axis_a), point + offsetof(TrailPoint, axis_b), colour);
}

}  // namespace

uint32_t ConstructRibbonTrail(uint32_t object) {
  vdk::guest::Enter(kConstructRibbonTrail);
  return trails::ConstructTwoGroupTrail(object, kRibbonTrailVtable, *image::kImageFloatF514);
}
VDK_GUEST_FUNCTION(kConstructRibbonTrail, ConstructRibbonTrail);

void EmitRibbonTrail(uint32_t object, uint32_t position, uint32_t direction, uint32_t material,
                     float value) {
  vdk::guest::Enter(kEmitRibbonTrail);
  // The arguments are reordered here: direction goes last but one, and the shared emit derives the
  // point's two axes from it. The false keeps the colour's two green products rounded separately.
  trails::EmitTrailPoint(object, position, material, value, direction, false);
}
VDK_GUEST_FUNCTION(kEmitRibbonTrail, EmitRibbonTrail);

// UpdateRibbonTrail stores 0 in this word once both groups are empty, so a caller must be ready
// for 0 as well as for a handle.
uint32_t GetRibbonTrailInstance() {
  vdk::guest::Enter(kGetRibbonTrailInstance);
  return *kRibbonTrailInstance;
}
VDK_GUEST_FUNCTION(kGetRibbonTrailInstance, GetRibbonTrailInstance);

// ConstructRibbonTrail does not write this word; a new trail becomes the singleton only through a
// store such as this.
void SetRibbonTrailInstance(uint32_t handle) {
  vdk::guest::Enter(kSetRibbonTrailInstance);
  *kRibbonTrailInstance = handle;
}
VDK_GUEST_FUNCTION(kSetRibbonTrailInstance, SetRibbonTrailInstance);

void UpdateRibbonTrail(uint32_t object) {
  vdk::guest::Enter(kUpdateRibbonTrail);
  // Plain arithmetic, with zero_outside on: a point whose life leaves the size range is stored
  // with life 0, which the next draw retires. The first life is the same constant that the draw
  // substitutes for the marker.
  const trails::TrailUpdateRule rule{image::kTwo, image::kImageFloat9CE4, image::kColourByteScale,
                                     false, true, kRibbonTrailInstance};
  trails::UpdateTrailGroups(object, rule);
}
VDK_GUEST_FUNCTION(kUpdateRibbonTrail, UpdateRibbonTrail);

void DrawRibbonTrail(uint32_t object, uint32_t view) {
  vdk::guest::Enter(kDrawRibbonTrail);
  const auto trail = Trail(object);
  const float zero = *image::kZero;
  const float full = *image::kColourByteScale;
  const float marker = *image::kImageFloatF4A4;
  const uint32_t points = trail.Field(&TwoGroupTrail::points).address();
  for (uint32_t g = 0; g < kTrailGroupCount; ++g) {
    const uint32_t count = trail->count[g];
    if (count == 0) continue;
    // The walk length and first slot are copied before the loop, because retiring changes both
    // fields. With count 3 and two spent points, all three slots are still visited, leaving count
    // 1 and the oldest index two further on.
    const uint32_t walk = trails::GroupWalkCount(count);
    uint32_t slot = trail->oldest_index[g] & kTrailSlotMask;
    for (uint32_t i = 0; i < walk; ++i) {
      const uint32_t index = kTrailGroupSlots * g + slot;
      const uint32_t at = points + index * static_cast<uint32_t>(sizeof(TrailPoint));
      TrailPoint& point = trail->points[index];
      const uint32_t material = trail->base.material;
      const uint32_t colour = trail->colour[g];
      if (static_cast<float>(point.life) > zero) {
        render::passes::kSetRenderAlpha(static_cast<float>(point.life));
        DrawRibbonQuad(at + offsetof(TrailPoint, centre), material, point.size, view, at, colour);
      } else {
        // Retiring moves the oldest index on by one, whichever slot is being visited. That is
        // right only while points run out in the order they were emitted.
        trail->count[g] = trail->count[g] - 1;
        trail->oldest_index[g] = (trail->oldest_index[g] + 1) & kTrailSlotMask;
        point.life = zero;
      }
      // This also runs for a point retired just above, so its in-between points are drawn once
      // more, starting from life 0.
      const uint32_t fills = point.fill_count;
      if (fills != 0) {
        const uint32_t n = fills < kTrailFillPoints ? fills : kTrailFillPoints;
        // The slot before is found modulo the ring, so slot 0 looks back to the last slot of the
        // same group. That point may already be retired; its stored life still serves as the far
        // end of the fade.
        const TrailPoint& before =
            trail->points[kTrailGroupSlots * g + ((slot - 1) & kTrailSlotMask)];
        float a0 = before.life;
        float a1 = point.life;
        if (a0 == marker) a0 = full;
        if (a1 == marker) a1 = full;
        // The alpha runs from this point's life towards the older one's without reaching either.
        // With 3 fills, a1 = 200 and a0 = 160, inc is -10 and the quads get 190, 180 and 170,
        // nearest to this point first.
        const float inc = (*image::kOne / static_cast<float>(fills + 1)) * (a0 - a1);
        float s = a1;
        for (uint32_t k = 0; k < n; ++k) {
          s = inc + s;
          render::passes::kSetRenderAlpha(s);
          const float size = trails::BackwardTrailSize(s, trail->base_size);
          DrawRibbonQuad(FillCentre(at, k), trail->base.material, size, view, at,
                         trail->colour[g]);
        }
      }
      slot = (slot + 1) & kTrailSlotMask;
    }
  }
}
VDK_GUEST_FUNCTION(kDrawRibbonTrail, DrawRibbonTrail);

}  // namespace tavo::effects::behaviours
