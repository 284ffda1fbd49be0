// The puff trail (id 16, the blended puff cluster pool): one shared object whose two groups of 50
// elements each hold up to six rings of six puffs laid sideways of the emit direction; the update
// grows, fades and drifts them, the draw blends each element's extra rings toward the element
// before it.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/behaviours/puff_pools/puff_pools_api.h"
#include "effects/behaviours/puff_pools/puff_pools_internal.h"
#include "effects/behaviours/puff_pools/puff_pools_records.h"
#include "effects/particles/particles_records.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::behaviours {
namespace {

using namespace puff_pools;
using vdk::GuestPtr;

// Slot wraps the index, so a stray slot stays inside its group; the group itself is not checked
// and must be 0 or 1. Group 1, slot 3 is element 53.
PuffTrailElement& ElementAt(PuffTrailBehaviour& trail, uint32_t group, uint32_t slot) {
  return trail.elements[kPuffRingSlots * group + Slot(slot)];
}

// One random draw: base + (rand * range) * the rand scale, the last step fused.
float Draw(vdk::GuestPtr<vdk::be_f32> range, vdk::GuestPtr<vdk::be_f32> base) {
  return vdk::ppc::Fmadd(RandAsFloat() * *range, *image::kRandomScale, *base);
}

}  // namespace

void EmitPuffTrail(uint32_t object, uint32_t position, uint32_t direction, uint32_t material,
                   float value) {
  vdk::guest::Enter(kEmitPuffTrail);
  // Nothing is spawned or changed when the object fails this check for the full size of the trail.
  if (!HoldsBehaviourBytes(object, sizeof(PuffTrailBehaviour))) return;
  PuffTrailBehaviour& trail = *GuestPtr<PuffTrailBehaviour>{object};
  PuffPoolHeader& header = trail.header;
  const Vector3 spawn_position = SpawnVector(position);
  const Vector3 spawn_direction = SpawnVector(direction);

  const uint32_t group = RingOf(value);
  // Read before AdvanceRing raises the count. The base record is shared, so a start in either
  // group also replaces the material that the other group's live elements are drawn with.
  const bool starting = header.live_count[group] == 0;
  if (starting) StartBase(header.base, spawn_position, material);

  const uint32_t slot = Slot(header.cursor[group]);
  PuffTrailElement& element = ElementAt(trail, group, slot);
  // This marker tells UpdatePuffTrail that the element has not been updated yet. Copying the word
  // keeps its bits, so the exact comparison there matches.
  CopyGuestWord(vdk::guest::AddressOf(&element.life), image::kImageFloatF4A4.address());
  element.size = header.initial_size;
  element.centre = spawn_position;
  // A group's first element has no predecessor to blend toward, so it uses ring 0 alone. Later
  // ones fill in for long frames: a step of three frame periods gives m = 3, so last = 2 and rings
  // 0..2 are laid.
  const uint32_t last = starting ? 0 : ExtraGroupsForFrameStep();
  element.last_group = last;

  float nx, ny, nz;
  UnitDirection(spawn_direction, nx, ny, nz);
  const float k1 = *image::kImageFloat99AC;
  const float a_z = Draw(image::kImageFloatF510, image::kImageFloat99AC);
  const float b_z = Draw(image::kImageFloatF510, image::kImageFloat99AC);
  // The emit direction turned a quarter in the xy plane, once to each side, each with its own
  // random z. For n = (1, 0, 0) the sides are (0, -k1, a_z) and (0, k1, b_z). Even rings use the
  // first, odd rings the second.
  const float side[2][3] = {{ny * k1, -nx * k1, a_z}, {-ny * k1, nx * k1, b_z}};

  const float k3 = *image::kImageFloat92EC;
  const float lift = Draw(image::kImageFloatFAA0, image::kImageFloat92EC);
  // The two drifts point to opposite sides in xy but share one lift. DriftGroups picks between
  // them by point, not by ring, so each ring spreads both ways.
  element.drift[0].v.x = k3 * ny;
  element.drift[0].v.y = -(k3 * nx);
  element.drift[0].v.z = lift;
  element.drift[1].v.x = -(k3 * ny);
  element.drift[1].v.y = k3 * nx;
  element.drift[1].v.z = lift;

  const float px = spawn_position.x, py = spawn_position.y, pz = spawn_position.z;
  for (uint32_t r = 0; r <= last; ++r) {
    const float* s = side[r & 1];
    for (uint32_t j = 0; j < kPuffGroupPoints; ++j) {
      // A fresh draw for each point slides it along the emit direction, so a ring's six puffs lie
      // on one line through its side offset.
      const float f = vdk::ppc::Fmsub(RandAsFloat() * *image::kImageFloatF478, *image::kRandomScale,
                                      *image::kImageFloatF414);
      Vector3& vertex = element.groups[r].points[j];
      vertex.x = (px + s[0]) + f * nx;
      vertex.y = (py + s[1]) + f * ny;
      vertex.z = (pz + s[2]) + f * nz;
      element.flags[r] = (s[2] + f * nz) < *image::kZero ? 1u : 0u;
    }
  }

  // Comes last because the slot and the starting test depend on the cursor and count from before
  // this spawn.
  AdvanceRing(header, group, slot);
}
VDK_GUEST_FUNCTION(kEmitPuffTrail, EmitPuffTrail);

void UpdatePuffTrail(uint32_t object) {
  vdk::guest::Enter(kUpdatePuffTrail);
  PuffTrailBehaviour& trail = *GuestPtr<PuffTrailBehaviour>{object};
  PuffPoolHeader& header = trail.header;
  const float dt = *particles::kEffectFrameDelta;
  for (uint32_t group = 0; group < kPuffRingCount; ++group) {
    const uint32_t count = header.live_count[group];
    if (count == 0) continue;
    const float s = dt * *image::kImageFloat940C;
    uint32_t slot = Slot(header.tail[group]);
    // The walk length and slot are taken before the loop, so RetireOldest can lower the count and
    // move the tail without skipping or repeating an element.
    for (uint32_t i = 0, walk = WalkLength(count); i < walk; ++i) {
      PuffTrailElement& e = ElementAt(trail, group, slot);
      if (e.life > *image::kZero) {
        const float growth = Draw(image::kImageFloatFAA4, image::kImageFloat56A4);
        e.size = e.size + dt * growth * *image::kImageFloatF400;
      } else {
        // Life is tested before this update's fade, so an element that fades to zero or below is
        // retired one update later. It still gets the fade and drift below, and its data stays in
        // the slot.
        RetireOldest(header, group);
      }
      // The first update swaps the marker for the full alpha; fading starts with the second.
      if (e.life != *image::kImageFloatF4A4) {
        const float fade = Draw(image::kImageFloatF4A8, image::kHalf);
        e.life = e.life - dt * fade * *image::kImageFloat5DA8;
      } else {
        CopyGuestWord(vdk::guest::AddressOf(&e.life), image::kColourByteScale.address());
      }
      DriftGroups(e, s);
      slot = NextSlot(slot);
    }
  }
  // Tested after both groups are walked. An object with no elements finishes here at once, so a
  // spawn must come before the first update.
  if (header.live_count[0] == 0 && header.live_count[1] == 0) {
    *kPuffTrailInstance = 0;
    header.base.finished = 1;
  }
}
VDK_GUEST_FUNCTION(kUpdatePuffTrail, UpdatePuffTrail);

void DrawBlendedPuffClusterPool(uint32_t object, uint32_t pass) {
  vdk::guest::Enter(kDrawBlendedPuffClusterPool);
  PuffTrailBehaviour& trail = *GuestPtr<PuffTrailBehaviour>{object};
  const PuffPoolHeader& header = trail.header;
  const uint32_t material = header.base.material;
  // Sets no alpha itself: the six puffs use the render alpha set just before the call.
  const auto draw_group = [&](const PuffTrailElement& e, uint32_t g, float size) {
    for (uint32_t k = 0; k < kPuffGroupPoints; ++k) {
      EmitPuffBillboard(vdk::guest::AddressOf(&e.groups[g].points[k]), material, size,
                        e.flags[k], pass);
    }
  };
  for (uint32_t group = 0; group < kPuffRingCount; ++group) {
    const uint32_t count = header.live_count[group];
    if (count == 0) continue;
    uint32_t slot = Slot(header.tail[group]);
    for (uint32_t i = 0, walk = WalkLength(count); i < walk; ++i) {
      const PuffTrailElement& e = ElementAt(trail, group, slot);
      float alpha = e.life;
      float size = e.size;
      render::passes::kSetRenderAlpha(alpha);
      // A size of zero or less draws nothing, but the blend below still runs from it, so later
      // rings may become visible.
      if (size > *image::kZero) draw_group(e, 0, size);
      const uint32_t n = ExtraGroups(e.last_group);
      if (n != 0) {
        // For the tail this is the slot just behind it, which may hold an element already retired;
        // its last size and life are still read.
        const PuffTrailElement& p = ElementAt(trail, group, PreviousSlot(slot));
        const float steps = static_cast<float>(n);
        // The steps reach the previous element's values at ring n. With size 4, previous size 8
        // and n = 2, the step is 2 and rings 0, 1 and 2 are drawn at 4, 6 and 8.
        const float d_size = (p.size - size) / steps;
        const float d_alpha = (p.life - alpha) / steps;
        for (uint32_t g = 1; g <= n; ++g) {
          alpha = alpha + d_alpha;
          render::passes::kSetRenderAlpha(alpha);
          size = size + d_size;
          if (size > *image::kZero) draw_group(e, g, size);
        }
      }
      slot = NextSlot(slot);
    }
  }
}
VDK_GUEST_FUNCTION(kDrawBlendedPuffClusterPool, DrawBlendedPuffClusterPool);

// The handle is stored unchecked. UpdatePuffTrail writes 0 to the same word when the trail
// finishes.
void SetBlendedPuffPoolHandle(uint32_t handle) {
  vdk::guest::Enter(kSetBlendedPuffPoolHandle);
  *kPuffTrailInstance = handle;
}
VDK_GUEST_FUNCTION(kSetBlendedPuffPoolHandle, SetBlendedPuffPoolHandle);

}  // namespace tavo::effects::behaviours
