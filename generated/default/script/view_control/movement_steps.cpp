// One frame's step of the scripted movement commands: a straight step towards a target and a turn
// about a centre, both at a nominal speed shaped by a trapezoidal ramp (rising over the first R
// clock units, falling over the last R of a command lasting T) and scaled by the frame step. The
// command's start time is slot 5 of the owner's current latent frame.
#include <cmath>

#include <vdk/ppc/fpu.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "motion/camera/camera_api.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {
namespace {

using engine::transform::Vector3;
using vdk::guest::At;
using vdk::guest::StackLocal;

constexpr uint32_t kStartTimeSlot = 5;

// The speed s after the ramp; a ramp length of 0 shapes nothing (its factor would divide by 0).
float Ramp(uint32_t owner, float s, int32_t total, int32_t ramp) {
  const int32_t elapsed = static_cast<int32_t>(uint32_t{*engine::objects::kEngineClock} -
                                               GetLatentSlotLong(kStartTimeSlot, owner));
  if (ramp == 0) return s;
  const float r = static_cast<float>(ramp);
  const float e = static_cast<float>(elapsed);
  if (ramp > elapsed) s = e * (s / r);
  // T - R wraps at 32 bits as the guest's subtraction does (both come from the script).
  const int32_t fall_from =
      static_cast<int32_t>(static_cast<uint32_t>(total) - static_cast<uint32_t>(ramp));
  if (elapsed > fall_from) {
    s = vdk::ppc::Fnmsub(s / r, e, (static_cast<float>(total) * s) / r);
  }
  return s;
}

float FrameStep() {
  return static_cast<float>(uint32_t{*engine::game::kFrameTimeCount});
}

// Nominal speed: the amount over the duration, 0 for a duration of 0.
float Nominal(float amount, int32_t total) {
  return total == 0 ? 0.0f : amount / static_cast<float>(total);
}

}  // namespace

void StepTowardsTarget(uint32_t owner, uint32_t start, uint32_t target, uint32_t current,
                       int32_t total, int32_t ramp) {
  vdk::guest::Enter<"StepTowardsTarget">();
  const vdk::GuestPtr<Vector3> a(start);
  const vdk::GuestPtr<Vector3> b(target);
  const vdk::GuestPtr<Vector3> c(current);
  const float dx = b->x - a->x;
  const float dy = b->y - a->y;
  const float dz = b->z - a->z;
  const float d = std::sqrt(vdk::ppc::Fmadd(dz, dz, vdk::ppc::Fmadd(dy, dy, dx * dx)));
  const float s = Ramp(owner, Nominal(d, total), total, ramp);
  const float wx = b->x - c->x;
  const float wy = b->y - c->y;
  const float wz = b->z - c->z;
  const float length = std::sqrt(vdk::ppc::Fmadd(wz, wz, vdk::ppc::Fmadd(wy, wy, wx * wx)));
  if (length == 0.0f) {
    // Already at the target: no direction to travel in, so the point stays where it is.
    *b = *c;
    return;
  }
  const float k = *image::kOne / length;
  const float h = FrameStep() * s;
  b->x = vdk::ppc::Fmadd(wx * k, h, c->x);
  b->y = vdk::ppc::Fmadd(wy * k, h, c->y);
  b->z = vdk::ppc::Fmadd(wz * k, h, c->z);
}

void StepAboutCenter(uint32_t owner, uint32_t out, uint32_t center, uint32_t axis, uint32_t current,
                     float angle, int32_t total, int32_t ramp) {
  vdk::guest::Enter<"StepAboutCenter">();
  const float s = Ramp(owner, Nominal(angle, total), total, ramp);
  StackLocal<motion::camera::AngleAxis> turn;
  const vdk::GuestPtr<Vector3> u(axis);
  turn->axis[0] = u->x;
  turn->axis[1] = u->y;
  turn->axis[2] = u->z;
  turn->angle = FrameStep() * s;
  const vdk::GuestPtr<Vector3> m(center);
  const vdk::GuestPtr<Vector3> q(current);
  StackLocal<Vector3> w;
  w->x = q->x - m->x;
  w->y = q->y - m->y;
  w->z = q->z - m->z;
  motion::camera::kRotateVectorAboutAxis(turn.address(), w.address(), out);
  const vdk::GuestPtr<Vector3> p(out);
  p->x = p->x + m->x;
  p->y = p->y + m->y;
  p->z = p->z + m->z;
}

}  // namespace tavo::script::view_control
