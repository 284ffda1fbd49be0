// Turns as an angle and a unit axis: applying one to a vector (Rodrigues' formula) and deriving
// one from a rotation matrix.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/math.h>

#include "engine/transform/transform_records.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/rig/rig_api.h"
#include "motion/camera/rig/rig_internal.h"
#include "motion/camera/rig/rig_records.h"

namespace tavo::motion::camera {

namespace rig {

HostVec Rotate(const RigTurn& turn, const HostVec& v) {
  const float s = static_cast<float>(vdk::crt::Sin(static_cast<double>(turn.angle)));
  const float c = static_cast<float>(vdk::crt::Cos(static_cast<double>(turn.angle)));
  const HostVec& k = turn.axis;
  const HostVec w = Cross(k, v);
  const float d = Dot(k, v);
  const float along = d * (static_cast<float>(*image::kOne) - c);
  return (v * c + w * s) + k * along;
}

}  // namespace rig

void RotateByAngleAxis(uint32_t angle_axis, uint32_t v, uint32_t out) {
  vdk::guest::Enter(kRotateByAngleAxis);
  const AngleAxis& q = vdk::guest::At<AngleAxis>(angle_axis);
  const rig::RigTurn turn{q.angle, {q.axis[0], q.axis[1], q.axis[2]}};
  StoreAt(out, rig::Rotate(turn, LoadAt(v)));
}
VDK_GUEST_FUNCTION(kRotateByAngleAxis, RotateByAngleAxis);

void MatrixToAxisAngle(uint32_t out, uint32_t matrix) {
  vdk::guest::Enter<"MatrixToAxisAngle">();
  const engine::transform::Matrix3& m = vdk::guest::At<engine::transform::Matrix3>(matrix);
  auto at = [&](int row, int column) { return static_cast<float>(m.m[3 * row + column]); };
  AngleAxis& q = vdk::guest::At<AngleAxis>(out);
  const float zero = *image::kZero;
  const float one = *image::kOne;
  const float half = *image::kHalf;
  auto write = [&](float angle, const HostVec& axis) {
    q.angle = angle;
    q.axis[0] = axis.x;
    q.axis[1] = axis.y;
    q.axis[2] = axis.z;
  };
  const float trace = (at(0, 0) + at(1, 1)) + at(2, 2);
  if (!(trace < kIdentityTraceThreshold)) {
    write(zero, {zero, zero, zero});
    return;
  }
  const HostVec a{at(1, 2) - at(2, 1), at(2, 0) - at(0, 2), at(0, 1) - at(1, 0)};
  if (IsExactlyZero(a)) {
    // A half turn: the matrix is 2kk' - I, so the largest diagonal element gives the best
    // determined axis component and the others follow from its row.
    int i = 0;
    if (at(1, 1) > at(i, i)) i = 1;
    if (at(2, 2) > at(i, i)) i = 2;
    const float ki = std::sqrt((at(i, i) + one) * half);
    float k[3] = {zero, zero, zero};
    k[i] = ki;
    for (int j = 0; j < 3; ++j) {
      if (j != i && ki > zero) k[j] = (at(i, j) + at(j, i)) / (ki * 4.0f);
    }
    const HostVec axis{k[0], k[1], k[2]};
    const float length = rig::Length(axis);
    write(*image::kHalfAnglePeriod,
          length > zero ? axis * (one / length) : HostVec{zero, zero, one});
    return;
  }
  // The trace relation, the cosine clamped to the arc cosine's range.
  float cosine = (trace - one) * half;
  if (cosine < -one) cosine = -one;
  if (cosine > one) cosine = one;
  write(static_cast<float>(vdk::crt::Acos(static_cast<double>(cosine))), rig::ScaledToUnit(a, one));
}

}  // namespace tavo::motion::camera
