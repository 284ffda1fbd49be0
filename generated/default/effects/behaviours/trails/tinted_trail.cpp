// TintedTrailBehaviour (id 14, table 0x8200FA54; also SpriteTrail): the ribbon trail's twin with
// the same two point groups, drawn as camera-facing sprites in the group's colour; its points
// carry no axes. Release and destructor: base/plumbing.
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

// The size of an in-between point of alpha a: size-table entry k read forward from 0x8200F560,
// k the alpha's distance below full strength taken unsigned and limited to the table's last entry.
float ForwardTrailSize(float a, float base_size) {
  const float steps = (*image::kColourByteScale - a) * *image::kImageFloatFA70;
  // Truncation comes before the unsigned cast. A distance of 2.9 steps reads entry 2; -0.5 becomes
  // 0 and reads entry 0; -1.5 becomes -1, wraps to 0xFFFFFFFF and is limited to the last entry.
  uint32_t k = static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(steps));
  if (k > kTrailSizeTableLast) k = kTrailSizeTableLast;
  return static_cast<float>(static_cast<int32_t>(kTrailSizeTable[static_cast<int32_t>(k)])) *
         base_size;
}

void DrawTintedSprite(uint32_t centre, uint32_t material, float size, uint32_t view,
                      uint32_t colour) {
  render::passes::kDrawTimedColoredMaterialBillboard(centre, material, size, size, view, 0,
                                                     colour);
}

}  // namespace

uint32_t ConstructTintedTrail(uint32_t object) {
  vdk::guest::Enter(kConstructTintedTrail);
  return trails::ConstructTwoGroupTrail(object, kTintedTrailVtable, *image::kImageFloatFA68);
}
VDK_GUEST_FUNCTION(kConstructTintedTrail, ConstructTintedTrail);

void EmitTintedTrail(uint32_t object, uint32_t position, uint32_t /*second*/, uint32_t material,
                     float value) {
  vdk::guest::Enter(kEmitTintedTrail);
  // The direction is passed as 0, so the shared emit skips the axis step, which the sprite draw
  // has no use for. The true selects the single-rounding green byte.
  trails::EmitTrailPoint(object, position, material, value, 0, true);
}
VDK_GUEST_FUNCTION(kEmitTintedTrail, EmitTintedTrail);

uint32_t GetSpriteTrailHandle() {
  vdk::guest::Enter(kGetSpriteTrailHandle);
  return *kTintedTrailInstance;
}
VDK_GUEST_FUNCTION(kGetSpriteTrailHandle, GetSpriteTrailHandle);

// The word is written here and cleared by UpdateTintedTrail when both groups are empty;
// constructing a trail leaves it alone.
void SetSpriteTrailHandle(uint32_t handle) {
  vdk::guest::Enter(kSetSpriteTrailHandle);
  *kTintedTrailInstance = handle;
}
VDK_GUEST_FUNCTION(kSetSpriteTrailHandle, SetSpriteTrailHandle);

void UpdateTintedTrail(uint32_t object) {
  vdk::guest::Enter(kUpdateTintedTrail);
  // Fused arithmetic, with zero_outside off: a spent point gets size 0 but keeps the life it was
  // aged to, which may be below zero. The draw therefore has to test for <= zero, not for
  // equality.
  const trails::TrailUpdateRule rule{image::kImageFloat9390, image::kImageFloat5DA8,
                                     image::kImageFloatFA6C, true, false, kTintedTrailInstance};
  trails::UpdateTrailGroups(object, rule);
}
VDK_GUEST_FUNCTION(kUpdateTintedTrail, UpdateTintedTrail);

void DrawTintedTrail(uint32_t object, uint32_t view) {
  vdk::guest::Enter(kDrawTintedTrail);
  const auto trail = Trail(object);
  const float zero = *image::kZero;
  const float marker = *image::kImageFloatF4A4;
  const float stand_in = *image::kImageFloatFA6C;
  const uint32_t points = trail.Field(&TwoGroupTrail::points).address();
  for (uint32_t g = 0; g < kTrailGroupCount; ++g) {
    const uint32_t count = trail->count[g];
    if (count == 0) continue;
    // Taken once per group, so lowering the count while retiring does not cut the walk short.
    const uint32_t walk = trails::GroupWalkCount(count);
    uint32_t slot = trail->oldest_index[g] & kTrailSlotMask;
    for (uint32_t i = 0; i < walk; ++i) {
      // Both groups share one array, group 1 following group 0, so the masked slot must be offset
      // by the group before use.
      const uint32_t index = kTrailGroupSlots * g + slot;
      const uint32_t at = points + index * static_cast<uint32_t>(sizeof(TrailPoint));
      const TrailPoint& point = trail->points[index];
      if (static_cast<float>(point.life) <= zero) {
        // Advances past one point per spent life found, which relies on the points of a group
        // expiring oldest first. The life itself is left as the update wrote it.
        trail->oldest_index[g] = (trail->oldest_index[g] + 1) & kTrailSlotMask;
        trail->count[g] = trail->count[g] - 1;
      } else {
        render::passes::kSetRenderAlpha(static_cast<float>(point.life));
        DrawTintedSprite(at + offsetof(TrailPoint, centre), trail->base.material, point.size, view, trail->colour[g]);
      }
      const uint32_t fills = point.fill_count;
      if (fills != 0) {
        // The limit keeps FillCentre within the point's stored centres, while the step below still
        // divides by the stored count plus one.
        const uint32_t n = fills < kTrailFillPoints ? fills : kTrailFillPoints;
        const TrailPoint& before =
            trail->points[kTrailGroupSlots * g + ((slot - 1) & kTrailSlotMask)];
        float a0 = before.life;
        float a1 = point.life;
        // A marker means the point has not been through an update yet. It is read as the same
        // constant that UpdateTintedTrail gives as first life, so the fade does not run from the
        // raw marker.
        if (a0 == marker) a0 = stand_in;
        if (a1 == marker) a1 = stand_in;
        // With 4 fills, a1 = 100 and a0 = 50, step is -10 and the sprites get alphas 90, 80, 70
        // and 60, moving from this point towards the older one.
        const float step = (a0 - a1) * (*image::kOne / static_cast<float>(fills + 1));
        float alpha = a1;
        for (uint32_t j = 0; j < n; ++j) {
          // The size is read before the alpha is stepped, unlike in the ribbon draw. The first
          // in-between sprite thus takes its size from this point's own life and its alpha from
          // one step further. These sizes use the forward curve, whereas the points' own sizes
          // were set by the update from the backward one.
          const float size = ForwardTrailSize(alpha, trail->base_size);
          alpha = alpha + step;
          render::passes::kSetRenderAlpha(alpha);
          DrawTintedSprite(FillCentre(at, j), trail->base.material, size, view,
                           trail->colour[g]);
        }
      }
      slot = (slot + 1) & kTrailSlotMask;
    }
  }
}
VDK_GUEST_FUNCTION(kDrawTintedTrail, DrawTintedTrail);

}  // namespace tavo::effects::behaviours
