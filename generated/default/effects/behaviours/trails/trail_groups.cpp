// The two-group trail's shared steps (trail_groups.h).
#include "effects/behaviours/trails/trail_groups.h"

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/behaviours/base/plumbing_api.h"
#include "effects/behaviours/vectors/vectors_api.h"
#include "effects/particles/particles_api.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/vectors/vectors_api.h"
#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "image_constants.h"
#include "render/geometry/geometry_api.h"

namespace tavo::effects::behaviours::trails {
namespace {

using vdk::ppc::ConvertToInt32TowardZero;

// The in-between count of the newest point: the frames the step spans, less one, at most ten
// (taken unsigned, so a count of 0 frames gives ten as well).
uint32_t FillCount(float frames) {
  // A value of 4.6 truncates to 4 and gives 3 in-between points, 1.2 gives none, and 12 gives 11,
  // which is limited to ten.
  const uint32_t n = static_cast<uint32_t>(ConvertToInt32TowardZero(frames)) - 1u;
  return n > kTrailFillPoints ? kTrailFillPoints : n;
}

// Lays the newest point's in-between points from the group's last position towards the point
// before it.
void FillNewest(const vdk::GuestPtr<TwoGroupTrail>& trail, uint32_t g, const TrailUpdateRule& rule) {
  // Needs at least two points in the group. The write index names the next slot to fill, so the
  // newest point is one behind it and its predecessor two behind. With write index 1 these are
  // slot 0 and the ring's last slot.
  const uint32_t write = trail->write_index[g];
  TrailPoint& newest = trail->points[kTrailGroupSlots * g + ((write - 1) & kTrailSlotMask)];
  const TrailPoint& before = trail->points[kTrailGroupSlots * g + ((write - 2) & kTrailSlotMask)];
  const float ratio = *particles::kEffectFrameDelta / *engine::game::kFrameTickLength;
  const float scale = *rule.fill_scale;
  // Adding the half makes the later truncation round to nearest. For the ribbon's scale of 2, a
  // frame two ticks long gives 4.5, hence 3 in-between points at weights 0.25, 0.5 and 0.75.
  const float frames = rule.fused ? vdk::ppc::Fmadd(ratio, scale, *image::kHalf)
                                  : ratio * scale + *image::kHalf;
  const uint32_t n = FillCount(frames);
  newest.fill_count = n;
  // EmitTrailPoint sets last_position and the newest point's centre to the same value, so the
  // weights grow from the newest point towards the older one. The draws step their alpha in the
  // same direction.
  const float lx = trail->last_position[g].x;
  const float ly = trail->last_position[g].y;
  const float lz = trail->last_position[g].z;
  const float dx = before.centre.x - lx;
  const float dy = before.centre.y - ly;
  const float dz = before.centre.z - lz;
  const float step = *image::kOne / static_cast<float>(n + 1);
  float w = step;
  for (uint32_t j = 0; j < n; ++j) {
    Vector3& at = newest.fill[j];
    if (rule.fused) {
      at.x = vdk::ppc::Fmadd(dx, w, lx);
      at.y = vdk::ppc::Fmadd(dy, w, ly);
      at.z = vdk::ppc::Fmadd(dz, w, lz);
    } else {
      at.x = lx + dx * w;
      at.y = ly + dy * w;
      at.z = lz + dz * w;
    }
    // The weight is accumulated instead of computed as (j + 1) * step; the two can differ in the
    // last bits.
    w = w + step;
  }
}

}  // namespace

// Points, last positions and colours are not initialised here. Zero counts keep the update and
// draws out of them until an emit has written them.
uint32_t ConstructTwoGroupTrail(uint32_t object, uint32_t table, float width) {
  const auto trail = Trail(object);
  trail->base.vptr = table;
  // The spawn override scales the width of the trail it creates.
  trail->base_size = *particles::kSpawnOverrideFlag != 0
                         ? static_cast<float>(particles::kSpawnOverrideParams->scalar) * width
                         : width;
  for (uint32_t g = 0; g < kTrailGroupCount; ++g) {
    trail->count[g] = 0;
    trail->write_index[g] = 0;
    trail->oldest_index[g] = 0;
  }
  return object;
}

uint32_t GroupWalkCount(uint32_t count) {
  return count < kTrailGroupSlots ? count : kTrailGroupSlots;
}

uint32_t TrailGroupColour(float t, bool fused) {
  // The two weights sum to one, so t shifts the colour between two ends. At t = 0 nothing is taken
  // from blue, which stays 150; at t = 1 nothing is taken from red.
  const float u = *image::kOne - t;
  const uint32_t a = static_cast<uint32_t>(ConvertToInt32TowardZero(t * *image::kImageFloatFA48));
  const uint32_t b = static_cast<uint32_t>(ConvertToInt32TowardZero(u * *image::kImageFloatFA44));
  const float by_t = t * *image::kImageFloatFA4C;
  const float green = fused ? vdk::ppc::Fmadd(u, *image::kImageFloat91D0, by_t)
                            : u * *image::kImageFloat91D0 + by_t;
  const uint32_t g = static_cast<uint32_t>(ConvertToInt32TowardZero(green));
  // Each channel is 150 less its truncated product. The parts are joined with OR and not masked,
  // so a difference outside 0 to 255 would spill into the higher bytes.
  return 0xFF000000u | (150u - b) << 16 | (150u - g) << 8 | (150u - a);
}

void EmitTrailPoint(uint32_t object, uint32_t position, uint32_t material, float value,
                    uint32_t direction, bool fused_colour) {
  // A position naming no guest memory (a spawn's argument) appends nothing.
  if (!vdk::guest::Holds<Vector3>(position)) return;
  if (!HoldsBehaviourBytes(object, kTwoGroupTrailSize)) return;
  const auto trail = Trail(object);
  uint32_t g = 0;
  float t = value;
  // A value of -0.25 goes to group 1 with strength 0.25; zero goes to group 0.
  if (value < *image::kZero) {
    g = 1;
    t = -value;
  }
  const Vector3 at = vdk::guest::At<Vector3>(position);
  trail->last_position[g] = at;
  // The first point of an empty group restarts the base that both groups share. Its material and
  // start time therefore replace those in use even if the other group still has live points.
  if (trail->count[g] == 0) {
    trail->base.finished = 0;
    trail->base.position = at;
    const vdk::GuestPtr<EffectBehaviour> base{object};
    CopyGuestWord(base.Field(&EffectBehaviour::scale).address(), image::kOne.address());
    trail->base.material = material;
    CopyGuestWord(base.Field(&EffectBehaviour::start_time).address(),
                  particles::kEffectTime.address());
    render::geometry::kSetMaterialBlendMode11(material);
  }
  // The colour is held per group and not per point, so each emit also recolours the older points
  // of its group.
  trail->colour[g] = TrailGroupColour(t, fused_colour);
  const uint32_t slot = trail->write_index[g] & kTrailSlotMask;
  uint32_t count = trail->count[g];
  if (count >= kTrailGroupSlots) {
    // A full ring: the new point takes the oldest one's slot, so the oldest is the next slot.
    trail->oldest_index[g] = (slot + 1) & kTrailSlotMask;
    // One below the limit, because the common path adds one again. With 64 points and write slot
    // 5, slot 5 is overwritten, the oldest index becomes 6 and the count stays 64.
    count = kTrailGroupSlots - 1;
  }
  const uint32_t index = kTrailGroupSlots * g + slot;
  const vdk::GuestPtr<TrailPoint> point_at =
      trail.Field(&TwoGroupTrail::points).As<TrailPoint>() + static_cast<int32_t>(index);
  TrailPoint& point = *point_at;
  point.size = static_cast<float>(trail->base_size);
  // The marker tells the update that this point has not been aged yet. It is recognised by exact
  // comparison, so it has to be stored unaltered.
  CopyGuestWord(point_at.Field(&TrailPoint::life).address(), image::kImageFloatF4A4.address());
  point.centre = at;
  if (direction != 0 && vdk::guest::Holds<Vector3>(direction)) {
    particles::kPerpendicularVector(direction, point_at.Field(&TrailPoint::axis_a).address(),
                                    point_at.Field(&TrailPoint::axis_b).address());
  }
  // Clears what the slot's previous point left, so a draw before the next update shows no stale
  // in-between points. FillNewest handles only the newest point, so one followed by another emit
  // before that update keeps 0.
  point.fill_count = 0;
  trail->write_index[g] = (slot + 1) & kTrailSlotMask;
  trail->count[g] = count + 1;
}

float BackwardTrailSize(float s, float base_size) {
  const float steps = (*image::kColourByteScale - s) * *image::kImageFloatFA50;
  // A strength a whole step or more above full gives a negative number, which wraps to a huge
  // unsigned value and ends at the last entry, not the first.
  uint32_t k = static_cast<uint32_t>(ConvertToInt32TowardZero(steps));
  if (k > kTrailBackwardSizeLast) k = kTrailBackwardSizeLast;
  // The cast to signed must come before the minus: for k = 2 the index has to be -2, while
  // negating the unsigned value would give 0xFFFFFFFE.
  const int32_t entry = kTrailSizeTable[-static_cast<int32_t>(k)];
  return static_cast<float>(entry) * base_size;
}

void UpdateTrailGroups(uint32_t object, const TrailUpdateRule& rule) {
  const auto trail = Trail(object);
  const float zero = *image::kZero;
  const float full = *image::kColourByteScale;
  const float marker = *image::kImageFloatF4A4;
  const float dt = *particles::kEffectFrameDelta;
  const float loss = *rule.life_loss;
  const float base_size = trail->base_size;
  for (uint32_t g = 0; g < kTrailGroupCount; ++g) {
    const uint32_t count = trail->count[g];
    if (count == 0) continue;
    // A lone point has no predecessor to fill towards. The fill is redone on every update while
    // the point is newest, so its count follows the current frame's length.
    if (count >= 2) FillNewest(trail, g, rule);
    uint32_t slot = trail->oldest_index[g] & kTrailSlotMask;
    const uint32_t walk = GroupWalkCount(count);
    for (uint32_t i = 0; i < walk; ++i) {
      TrailPoint& point = trail->points[kTrailGroupSlots * g + slot];
      float life = point.life;
      // The first update only assigns the starting life; loss begins with the second.
      if (life == marker) {
        life = *rule.first_life;
      } else if (rule.fused) {
        // Computes life - dt * loss with a single rounding, where the branch below rounds the
        // product and the difference separately.
        life = static_cast<float>(vdk::ppc::NegativeMultiplySubtractSingle(dt, loss, life));
      } else {
        life = life - dt * loss;
      }
      point.life = life;
      if (life > zero && life <= full) {
        point.size = BackwardTrailSize(life, base_size);
      } else {
        // The update only shrinks a spent point to nothing. Lowering the count is left to the
        // class's draw.
        point.size = zero;
        if (rule.zero_outside) point.life = zero;
      }
      slot = (slot + 1) & kTrailSlotMask;
    }
  }
  // Since the draws lower the counts, a trail finishes in the update after the draw that retired
  // its last point. An emit into an empty group sets finished back to 0.
  if (trail->count[0] == 0 && trail->count[1] == 0) {
    *rule.singleton = 0;
    trail->base.finished = 1;
  }
}

}  // namespace tavo::effects::behaviours::trails
