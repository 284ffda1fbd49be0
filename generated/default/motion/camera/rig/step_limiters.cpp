// The rig's step limiters: how far an angle or a displacement may go this frame, under a speed
// (the step), a ramp (the step may grow per frame by at most step / ramp time) and a slow-down
// near the goal (at most what remains over the slow-down factor).
#include <cstdint>

#include <vdk/guest/guest.h>

#include "motion/camera/rig/rig_api.h"
#include "motion/camera/rig/rig_internal.h"

namespace tavo::motion::camera {

namespace rig {

float LimitAngle(float step, float ramp, float slow_down, float angle, float previous,
                 bool unlimited, bool no_ramp) {
  if (unlimited || angle < static_cast<float>(*image::kImageFloat5DA0)) return angle;
  float limit = step < angle ? step : angle;
  if (no_ramp) return limit;
  if (step * slow_down > angle) {
    const float eased = angle / slow_down;
    if (eased < limit) limit = eased;
  }
  const float ramped = step / ramp + previous;
  if (ramped < limit) limit = ramped;
  return limit;
}

HostVec LimitMove(float step, float ramp, float slow_down, float previous, bool unlimited,
                  bool no_ramp, HostVec& wanted, bool& stopped) {
  const float tolerance = *image::kImageFloat5DA0;
  const float length = Length(wanted);
  stopped = false;
  if (unlimited || !(length > tolerance)) return wanted;
  if (step == 0.0f) {
    const float zero = *image::kZero;
    wanted = {zero, zero, zero};
    stopped = true;
    return wanted;
  }
  float limit = length;
  bool lowered = false;
  if (length > step) {
    limit = step;
    lowered = true;
  }
  if (!no_ramp) {
    if (slow_down != 0.0f && step * slow_down > length) {
      const float eased = length / slow_down;
      if (eased > tolerance && eased < limit) {
        limit = eased;
        lowered = true;
      }
    }
    if (ramp != 0.0f) {
      const float ramped = step / ramp + previous;
      if (ramped < limit) {
        limit = ramped;
        lowered = true;
      }
    }
  }
  return lowered ? wanted * (limit / length) : wanted;
}

}  // namespace rig

float LimitAngleStep(float step, float ramp, float slow_down, float angle, float previous,
                     int8_t unlimited, int8_t no_ramp) {
  vdk::guest::Enter(kLimitAngleStep);
  return rig::LimitAngle(step, ramp, slow_down, angle, previous, unlimited != 0, no_ramp != 0);
}
VDK_GUEST_FUNCTION(kLimitAngleStep, LimitAngleStep);

void LimitMoveStep(float step, float ramp, float slow_down, float previous, int8_t unlimited,
                   int8_t no_ramp, uint32_t base, uint32_t wanted, uint32_t new_point,
                   uint32_t applied) {
  vdk::guest::Enter(kLimitMoveStep);
  HostVec v = LoadAt(wanted);
  const HostVec from = LoadAt(base);
  bool stopped = false;
  const HostVec shaped =
      rig::LimitMove(step, ramp, slow_down, previous, unlimited != 0, no_ramp != 0, v, stopped);
  if (stopped) {
    // The new point is the base point itself, the wanted copy and the applied displacement zero.
    rig::CopyWords(new_point, base);
    StoreAt(wanted, v);
    StoreAt(applied, shaped);
    return;
  }
  StoreAt(applied, shaped);
  StoreAt(new_point, from + shaped);
}
VDK_GUEST_FUNCTION(kLimitMoveStep, LimitMoveStep);

}  // namespace tavo::motion::camera
