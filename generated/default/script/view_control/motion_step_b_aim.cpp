// Motion step B's aim step: a segment from above the subject along its facing, tilted by the
// pitch; the aim point and unit aiming direction it gives, the locked candidate, and the marker
// quad placed where the aim point projects, with effect 50 for a free or an object aim.
//
// The words the record's slots address (the locked target, the aiming direction) are written
// only when the slot is bound.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "effects/particles/particles_api.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_records.h"
#include "script/view_control/motion_step_b_internal.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {

using namespace step_b;

namespace {

inline constexpr uint32_t kGameObjectNodeKind = 2;

// A target of 0 clears the lock. The cell is a guest address held in the record's slot table, so
// the value goes to the variable it points at, not into the record.
void StoreLockedTarget(MotionRecordRef r, uint32_t target) {
  const uint32_t cell = r->variable_slots[kSlotLockedTarget];
  if (cell != 0) vdk::guest::At<vdk::be_u32>(cell) = target;
}

// The aiming direction becomes the subject's negated second axis.
void AimAlongSubject(MotionRecordRef r) {
  const uint32_t direction = r->variable_slots[kSlotAimDirection];
  if (direction != 0) NegatedNodeAxisY(direction, r->subject_node);
}

// UpdateAimMarker reaches this once on each of its paths, so the quad named by the view number and
// quad slot is rewritten every time it runs.
void WriteMarker(MotionRecordRef r, uint32_t corner_a, uint32_t corner_b, float size,
                 uint32_t sprite) {
  effects::particles::kSetEffectSlotB(static_cast<int32_t>(uint32_t{r->view_number}),
                                      static_cast<int32_t>(uint32_t{r->quad_slot}), corner_a,
                                      corner_b, size, static_cast<int32_t>(sprite));
}

}  // namespace

// Relies on facing_angle, pitch and base_pitch, which MotionStepB brings up to date earlier in the
// same step.
void UpdateAimMarker(uint32_t address) {
  vdk::guest::Enter<"UpdateAimMarker">();
  const MotionRecordRef r(address);
  const auto params = kMotionParamBlock;
  const float c = *image::kZero;
  const float facing = r->facing_angle;
  // Outside this angle range no segment is traced. Both corners are the same point, so the quad
  // has no area, and the aim point and locked target keep their earlier values.
  if (facing < *kSwingAxisAngle || facing > *image::kImageFloat5DC8) {
    WriteMarker(r, kReferenceAxis.address(), kReferenceAxis.address(), c, params->reticle_sprite_b);
    AimAlongSubject(r);
    return;
  }
  const float k = *image::kOne;
  vdk::guest::StackLocal<Vector3> facing_axis;
  NegatedNodeAxisY(facing_axis.address(), r->subject_node);
  const LocalVector u = Load(vdk::GuestPtr<Vector3>(facing_axis.address()));
  LocalVector start = Load(vdk::GuestPtr<Vector3>(r->subject_position));
  start.z = start.z + k;
  const float length = *image::kImageFloat913C;
  // Only x and y come from the facing; its z is dropped and the pitch difference takes its place.
  // With pitch equal to base_pitch the segment is level.
  const LocalVector delta = {u.x * length, u.y * length, (r->base_pitch - r->pitch) * length};
  {
    vdk::guest::StackLocal<Vector3> s;
    vdk::guest::StackLocal<Vector3> d;
    Store(vdk::GuestPtr<Vector3>(s.address()), start);
    Store(vdk::GuestPtr<Vector3>(d.address()), delta);
    // The query leaves its result in the shared trace state, which HitObject and HitPoint read
    // below, so no other query may come between.
    RunMotionSegmentQuery(r->driven_node, s.address(), d.address(), *kMotionAimLock == 0 ? 2 : 1);
  }

  const auto aim = r.Field(&ViewMotionRecord::aim_point);
  const uint32_t h = HitObject();
  bool hit = false;
  // A hit on second_node fails this test and is handled as an ordinary surface in the next branch.
  if (h != 0 && uint32_t{vdk::guest::At<vdk::be_u32>(h)} == kGameObjectNodeKind &&
      h != r->second_node) {
    const vdk::GuestPtr<engine::transform::Transform> global =
        vdk::GuestPtr<engine::scene::SceneNode>(h)->global;
    const auto translation =
        engine::transform::TranslationRowOf(engine::transform::MatrixOf(global));
    CopyWords(aim, vdk::GuestPtr<Vector3>(translation.address()));
    // The aim snaps to the object's origin, not the point struck, raised by the same k as the
    // segment's start.
    aim->z = aim->z + k;
    StoreLockedTarget(r, FindCandidateNode(address, h));
    hit = true;
  } else if (h != 0) {
    Store(aim, HitPoint());
    StoreLockedTarget(r, 0);
  } else {
    // Nothing was struck, so the aim point is the segment's far end.
    Store(aim, Add(start, delta));
    StoreLockedTarget(r, 0);
  }

  vdk::guest::StackLocal<Vector3> projected;
  kProjectPointToView(projected.address(), aim.address(), r->render_view);
  LocalVector p = Load(vdk::GuestPtr<Vector3>(projected.address()));
  // Both x limits are inclusive, and y has only a lower limit.
  if (*kAimScreenLow <= p.x && p.x <= *kAimScreenHigh && p.y >= c) {
    const LocalVector dir = Sub(Load(aim), start);
    const uint32_t out = r->variable_slots[kSlotAimDirection];
    // Dividing by the length gives a unit vector: with k = 1, (3, 0, 4) has length 5 and becomes
    // (0.6, 0, 0.8).
    if (out != 0) Store(vdk::GuestPtr<Vector3>(out), Scale(dir, k / Length(dir)));
  } else {
    // The quad is still written below, only moved away; the aim point and locked target set above
    // stay.
    p = {*kAimOffScreen, *kAimOffScreen, c};
    AimAlongSubject(r);
  }

  vdk::guest::StackLocal<Vector3> corner_a;
  vdk::guest::StackLocal<Vector3> corner_b;
  const float hw = r->reticle_half_width;
  const float hh = r->reticle_half_height;
  // The corners lie half a size either side of p: p = (100, 50) with halves 8 and 6 gives (92, 44)
  // and (108, 56).
  Store(vdk::GuestPtr<Vector3>(corner_a.address()), {p.x - hw, p.y - hh, p.z});
  Store(vdk::GuestPtr<Vector3>(corner_b.address()), {p.x + hw, p.y + hh, p.z});
  const int32_t sprite_a = static_cast<int32_t>(uint32_t{params->reticle_sprite_a});
  // Surface hits count as free aim too, since hit is set only for an accepted object.
  if (!hit) {
    effects::particles::kSpawnEffect(
        kAimEffect, params.Field(&MotionParamBlock::free_effect_a).address(),
        params.Field(&MotionParamBlock::free_effect_b).address(), sprite_a, c);
    WriteMarker(r, corner_a.address(), corner_b.address(), *kMarkerSizeFree,
                params->reticle_sprite_a);
  } else {
    effects::particles::kSpawnEffect(
        kAimEffect, params.Field(&MotionParamBlock::locked_effect_a).address(),
        params.Field(&MotionParamBlock::locked_effect_b).address(), sprite_a, c);
    WriteMarker(r, corner_a.address(), corner_b.address(), *image::kColourByteScale,
                params->reticle_sprite_b);
  }
}

}  // namespace tavo::script::view_control
