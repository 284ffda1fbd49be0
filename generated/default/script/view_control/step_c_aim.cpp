// The aim step of motion dispatcher C: effect 50, the aim point from the subject's facing (or
// toward the aim target) turned by the smoothed offsets, its projection onto the view, the unit
// aim direction for the game, and the reticle quad around the projected point.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/particles/particles_api.h"
#include "script/view_control/step_c_records.h"
#include "script/view_control/view_control_api.h"
#include "script/view_control/view_control_records.h"

namespace tavo::script::view_control {
namespace {

using engine::transform::Vector3;
using vdk::guest::StackLocal;
using vdk::ppc::Fmadd;

// For helpers that take guest addresses of record fields instead of references.
uint32_t FieldAddress(MotionRecordRef r, uint32_t offset) {
  return r.address() + offset;
}

// Turns the vector by the yaw offset about the reference axis, then by the pitch offset about
// the driven object's first axis; a zero offset turns nothing.
void TurnByOffsets(MotionRecordRef r, uint32_t v) {
  const float c0 = *image::kZero;
  // Written as a negated equality, so a NaN offset is not treated as zero and still goes through
  // the rotation.
  if (!(r->smoothed_input_c == c0))
    RotateVectorAboutAxis(v, 0, kReferenceAxis.address(), r->smoothed_input_c);
  if (!(r->smoothed_input_d == c0)) {
    const StackLocal<Vector3> axis;
    ComputeNodeAxisX(axis.address(), r->driven_node);
    RotateVectorAboutAxis(v, 0, axis.address(), r->smoothed_input_d);
  }
}

void StoreAimPoint(MotionRecordRef r, const Vector3& p, const Vector3& v) {
  r->aim_point.x = p.x + v.x;
  r->aim_point.y = p.y + v.y;
  r->aim_point.z = p.z + v.z;
}

}  // namespace

void UpdateAimAndReticle(uint32_t record) {
  vdk::guest::Enter<"UpdateAimAndReticle">();
  const MotionRecordRef r(record);
  // The slot holds the address of a script variable, so both the address and the byte behind it
  // must be nonzero for target mode.
  const uint32_t mode = r->variable_slots[kSlotAimAtTarget];
  const bool target_mode = mode != 0 && vdk::guest::At<vdk::be_u8>(mode) != 0;
  // Three cases follow: free aim, target mode with a usable target, and target mode without one.
  // The last leaves target at 0 and, further down, keeps the aim point of an earlier call.
  const uint32_t target = target_mode ? UsableAimTarget(ReadAimTarget(r)) : 0;
  const float c0 = *image::kZero;
  const uint32_t params = kMotionParamBlock.address();
  // The locked pair of effect parameters needs an actual target; target mode alone still uses the
  // free pair.
  const uint32_t effect_a = params + (target != 0 ? offsetof(MotionParamBlock, locked_effect_a)
                                                  : offsetof(MotionParamBlock, free_effect_a));
  const uint32_t effect_b = params + (target != 0 ? offsetof(MotionParamBlock, locked_effect_b)
                                                  : offsetof(MotionParamBlock, free_effect_b));
  effects::particles::kSpawnEffect(kAimEffectId, effect_a, effect_b, 0, c0);

  const vdk::GuestPtr<Vector3> p(r->subject_position);
  if (!target_mode) {
    const StackLocal<Vector3> v;
    NegatedNodeAxisY(v.address(), r->subject_node);
    TurnByOffsets(r, v.address());
    const float length = *kFreeAimLength;
    v->x = v->x * length;
    v->y = v->y * length;
    v->z = v->z * length;
    StoreAimPoint(r, *p, *v);
  } else if (target != 0) {
    const vdk::GuestPtr<Vector3> t(AimTargetPosition(target));
    const float dx = t->x - p->x;
    const float dy = t->y - p->y;
    // Aims one unit above the target's position.
    const float dz = (t->z + *image::kOne) - p->z;
    // Horizontal distance only: dx = 3 and dy = 4 give 5, whatever the height. The facing is
    // scaled by it and its z replaced by dz, so the point lies in the subject's facing at the
    // target's distance and height, before the offsets turn it.
    const float length = std::sqrt(Fmadd(dx, dx, dy * dy));
    const StackLocal<Vector3> v;
    NegatedNodeAxisY(v.address(), r->subject_node);
    v->x = v->x * length;
    v->y = v->y * length;
    v->z = dz;
    TurnByOffsets(r, v.address());
    StoreAimPoint(r, *p, *v);
  }

  // Reads the aim point just stored, or the kept one, and runs in all three cases.
  kProjectPointToView(FieldAddress(r, offsetof(ViewMotionRecord, reticle)),
                      FieldAddress(r, offsetof(ViewMotionRecord, aim_point)), r->render_view);
  const float x = r->reticle.x;
  const float y = r->reticle.y;
  const uint32_t direction = r->variable_slots[kSlotAimDirection];
  // The negated comparison also counts a NaN y as off screen.
  if (x < *kScreenBoundLow || x > *kScreenBoundHigh || !(y >= c0)) {
    r->reticle.z = c0;
    // One constant is copied as a raw word into both x and y, with the depth set to 0.
    const uint32_t k = *kOffScreenReticle.As<vdk::be_u32>();
    vdk::guest::At<vdk::be_u32>(FieldAddress(r, offsetof(ViewMotionRecord, reticle))) = k;
    vdk::guest::At<vdk::be_u32>(FieldAddress(r, offsetof(ViewMotionRecord, reticle) + 4)) = k;
    // Off screen, the game receives the subject's plain facing instead of the direction to the aim
    // point.
    if (direction != 0) NegatedNodeAxisY(direction, r->subject_node);
  } else if (direction != 0) {
    const float wx = r->aim_point.x - p->x;
    const float wy = r->aim_point.y - p->y;
    const float wz = r->aim_point.z - p->z;
    // The inverse length: an offset of (0, 3, 4) gives 0.2 and the direction (0, 0.6, 0.8).
    const float f = *image::kOne / std::sqrt(Fmadd(wz, wz, Fmadd(wy, wy, wx * wx)));
    const vdk::GuestPtr<Vector3> out(direction);
    out->x = wx * f;
    out->y = wy * f;
    out->z = wz * f;
  }

  // Corner A carries the projected depth as corner B does.
  const StackLocal<Vector3> corner_a;
  const StackLocal<Vector3> corner_b;
  // Read after the screen test, so an off-screen reticle uses the replaced position and depth, and
  // its quad is still written.
  const float depth = r->reticle.z;
  const float rx = r->reticle.x;
  const float ry = r->reticle.y;
  // The half sizes go to either side: x = 100 with half width 8 spans 92 to 108.
  corner_a->x = rx - r->reticle_half_width;
  corner_a->y = ry - r->reticle_half_height;
  corner_a->z = depth;
  corner_b->x = rx + r->reticle_half_width;
  corner_b->y = ry + r->reticle_half_height;
  corner_b->z = depth;
  effects::particles::kWriteOverlayQuad(
      static_cast<int32_t>(uint32_t{r->view_number}), static_cast<int32_t>(uint32_t{r->quad_slot}),
      corner_a.address(), corner_b.address(), *kReticleQuadSize,
      static_cast<int32_t>(uint32_t{kMotionParamBlock->reticle_sprite_b}));
}

}  // namespace tavo::script::view_control
