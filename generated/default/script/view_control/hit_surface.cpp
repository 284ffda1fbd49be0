// The obstacle probe's two workers: the response to the slope of the surface the accepted probe
// hit (a tilted second probe that sets the distance, the slope angle and the blocked flag), and
// the offset point the probe aims at while the target mode asks for a computed target.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/view_control/motion_step_b_internal.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {

using namespace step_b;
using vdk::ppc::Fmadd;

// Works in two stages: the first probe's distance picks a tilt, then a second probe along the
// tilted direction picks the distance. It sets blocked but never clears it, so a value set earlier
// survives the early returns.
void AdjustForHitSurface(uint32_t address, uint32_t, float dist) {
  vdk::guest::Enter<"AdjustForHitSurface">();
  const MotionRecordRef r(address);
  const float c = *image::kZero;
  const float k = *image::kOne;
  const float e = std::fabs(SignedElevationAngle(r.Field(&ViewMotionRecord::hit_normal).address(),
                                                 kReferenceAxis.address()));
  if (e < *image::kImageFloat93A8 || e > *image::kImageFloatFB24) {
    r->distance = dist;
    r->slope_angle = r->pitch;
    return;
  }
  const float margin = *image::kImageFloat9D84;
  const float nominal = r->nominal_distance;
  const float f = margin + nominal;
  const float t = (f - dist) / f;
  // A probe distance equal to f gives t = 0 and so the base pitch; a longer one makes t negative
  // and is held at 0. Shorter distances move the angle from base towards one, where it is capped.
  const float s = t < c ? c : *kSlopeFactor * t;
  const float base = r->base_pitch;
  float a = Fmadd(k - base, s, base);
  if (a > k) a = k;
  r->slope_angle = a;

  vdk::guest::StackLocal<Vector3> v_local;
  const vdk::GuestPtr<Vector3> v(v_local.address());
  Store(v, {r->probe_delta.x, r->probe_delta.y, c});
  // Without a horizontal direction the scaling below would divide by zero, so the subject node's
  // axis stands in.
  if (IsZeroBits(v->x) && IsZeroBits(v->y) && IsZeroBits(c)) {
    GetNodeAxisY(v.address(), r->subject_node);
  }
  // Towards length f one component at a time, each with the length as updated so far.
  float x = v->x, y = v->y, z = v->z;
  // The order matters: (3, 4, 0) with f = 10 gives x = 6, then y = 40 / sqrt(52), about 5.55, not
  // 8.
  x = x * f / std::sqrt(Fmadd(z, z, Fmadd(y, y, x * x)));
  y = y * f / std::sqrt(Fmadd(z, z, Fmadd(x, x, y * y)));
  z = z * f / std::sqrt(Fmadd(z, z, Fmadd(x, x, y * y)));
  Store(v, {x, y, z});
  RotateVectorAboutAxis(v.address(), 0, kReferenceAxis.address(), *kSwingAxisAngle);
  RotateVectorAboutAxis(v.address(), 0, r.Field(&ViewMotionRecord::subject_axis).address(), a);

  const auto start = r.Field(&ViewMotionRecord::probe_start);
  RunMotionSegmentQuery(r->driven_node, start.address(), v.address(), 0);
  const LocalVector hit = HitPoint();
  // An all-zero point counts as no hit: the nominal distance applies and blocked stays as it was.
  if (IsAllZero(hit)) {
    r->distance = nominal;
    return;
  }
  const LocalVector d = Sub(hit, Load(start));
  const float reach = std::sqrt(Fmadd(d.z, d.z, Fmadd(d.x, d.x, d.y * d.y))) - margin;
  r->distance = reach;
  // With nominal 4, a reach of 2.5 is kept and marks blocked, 0.5 is raised to 1, and 6 is cut to
  // 4.
  if (reach < nominal) {
    r->blocked = 1;
    if (reach < k) r->distance = k;
  } else {
    r->distance = nominal;
  }
}

void ComputeOffsetPoint(uint32_t out, uint32_t address, uint32_t selector) {
  vdk::guest::Enter<"ComputeOffsetPoint">();
  const MotionRecordRef r(address);
  const float c = *image::kZero;
  const auto block = selector == 0 ? CurrentBlock() : SavedBlock();
  const LocalVector base =
      Add(Load(vdk::GuestPtr<Vector3>(r->subject_position)), OffsetVectorOf(block));
  const vdk::GuestPtr<Vector3> tracked(r->driven_position);
  const LocalVector t = Load(tracked);
  const float dx = t.x - base.x;
  const float dy = t.y - base.y;
  const float length = std::sqrt(Fmadd(dy, dy, dx * dx));
  // Only x and y count here; a zero length cannot be divided by, so the driven position is the
  // answer.
  if (length == c) {
    CopyWords(vdk::GuestPtr<Vector3>(out), tracked);
    return;
  }
  // Rescales the horizontal offset to the record's distance: (3, 4) with distance 10 has ratio 2
  // and becomes (6, 8).
  const float ratio = r->distance / length;
  vdk::guest::StackLocal<Vector3> o;
  Store(vdk::GuestPtr<Vector3>(o.address()), {dx * ratio, dy * ratio, ratio * c});

  vdk::guest::StackLocal<Vector3> axis_local;
  const vdk::GuestPtr<Vector3> axis(axis_local.address());
  GetNodeAxisY(axis.address(), r->driven_node);
  axis->z = c;
  RotateVectorAboutAxis(axis.address(), 0, kReferenceAxis.address(), *kSwingAxisAngle);
  // Dropping z may have shortened the axis, so it is brought back to unit length before use.
  Store(axis, Scale(Load(axis), *image::kOne / Length(Load(axis))));
  // The slope angle from AdjustForHitSurface takes effect only while blocked is set; otherwise the
  // plain pitch tilts the offset.
  RotateVectorAboutAxis(o.address(), 0, axis.address(),
                        r->blocked == 0 ? r->pitch : r->slope_angle);
  Store(vdk::GuestPtr<Vector3>(out), Add(Load(vdk::GuestPtr<Vector3>(o.address())), base));
}

}  // namespace tavo::script::view_control
