// A weak stand-in for the quaternion slerp of the animation maths routines, which the key
// evaluation and the pose application call: the same formula (the dot product fused in the
// order z, x, y, w, the shorter arc, the sines of the angle, linear weights when the dot product
// is not below the cut-off). The maths routines' own definition replaces it when it is linked.
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "motion/animation/channel_keys_pending.h"

namespace tavo::motion::animation {

namespace {
// The cut-off at or above which two rotations count as parallel.
constexpr float kParallelCutOff = 0.9999f;
}  // namespace

[[gnu::weak]] void SlerpQuaternion(vdk::GuestPtr<engine::transform::Quaternion> out,
                                   vdk::GuestPtr<engine::transform::Quaternion> a,
                                   vdk::GuestPtr<engine::transform::Quaternion> b, float t) {
  const float ax = a->x, ay = a->y, az = a->z, aw = a->w;
  const float bx = b->x, by = b->y, bz = b->z, bw = b->w;
  float d = az * bz;
  d = vdk::ppc::Fmadd(ax, bx, d);
  d = vdk::ppc::Fmadd(ay, by, d);
  d = vdk::ppc::Fmadd(aw, bw, d);
  float sign = 1.0f;
  if (d < 0.0f) {
    d = -d;
    sign = -1.0f;
  }
  float wa = 1.0f - t;
  float wb = t * sign;
  if (kParallelCutOff > d) {
    const float theta = std::acos(d);
    const float sigma = std::sin(theta);
    if (sigma != 0.0f) {
      const float k = 1.0f / sigma;
      const float tt = t * theta;
      wa = std::sin(theta - tt) * k;
      wb = std::sin(tt) * k * sign;
    }
  }
  out->x = vdk::ppc::Fmadd(wa, ax, wb * bx);
  out->y = vdk::ppc::Fmadd(wa, ay, wb * by);
  out->z = vdk::ppc::Fmadd(wa, az, wb * bz);
  out->w = vdk::ppc::Fmadd(wa, aw, wb * bw);
}

}  // namespace tavo::motion::animation
