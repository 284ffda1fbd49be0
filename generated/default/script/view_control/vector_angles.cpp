// Axes of a scene node's global transform, signed angles between two directions and the rotation
// of a vector about an axis. Single precision throughout; p*q + r sums are fused.
#include <bit>
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/scene/scene_api.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "script/view_control/view_control_api.h"
#include "script/view_control/view_control_records.h"

namespace tavo::script::view_control {
namespace {

using engine::transform::Matrix4;
using vdk::ppc::Fmadd;
using vdk::ppc::Fmsub;
using vdk::ppc::Fnmsub;
using VectorRef = vdk::GuestPtr<Vector3>;

// Masks off the sign bit, so +0 and -0 both pass, while the smallest denormal and NaN do not.
bool IsZeroMagnitude(float f) {
  return (std::bit_cast<uint32_t>(f) & 0x7FFFFFFFu) == 0;
}
float Sqrt(float f) {
  return std::sqrt(f);
}
float ArcCos(float f) {
  return static_cast<float>(std::acos(static_cast<double>(f)));
}
// Flips the sign bit alone, so a zero becomes a zero of the other sign.
float Negated(float f) {
  return std::bit_cast<float>(std::bit_cast<uint32_t>(f) ^ 0x80000000u);
}
// The cosine kept within the image's -1 and 1.
float ClampCosine(float d) {
  // Rounding can push the dot product of two unit vectors just past 1, where the arc cosine would
  // be NaN. A NaN input fails both comparisons and comes back unchanged.
  const float upper = *image::kOne;
  const float lower = *image::kMinusOne;
  if (d > upper) return upper;
  if (d < lower) return lower;
  return d;
}

// One planar angle: the two components (a1, a2) of a against (b1, b2) of b, with the image's zero
// standing in as the plane's third; `c_first` gives the y-z order (that term first in the dot,
// then the first and the second component fused on in turn).
struct Planar {
  float a1, a2, b1, b2;
};
// The arc cosine gives only the size of the angle; the sign comes from the planar cross product.
// For a = (1, 0) and b = (0, 1) the dot is 0 and s is 1, giving +pi/2; swapping them makes s -1
// and the angle -pi/2. Opposite directions give s = 0 and so +pi.
float PlanarAngle(const Planar& p, bool c_first) {
  const float c = *image::kZero;
  const float k = *image::kOne;
  const float la = Sqrt(Fmadd(p.a2, p.a2, p.a1 * p.a1));
  const float lb = Sqrt(Fmadd(p.b2, p.b2, p.b1 * p.b1));
  // Both lengths must be non-zero, which is why the callers turn away zero vectors first.
  const float ia = k / la;
  const float ib = k / lb;
  const float a1 = p.a1 * ia;
  const float a2 = p.a2 * ia;
  const float b1 = p.b1 * ib;
  const float b2 = p.b2 * ib;
  const float ca = c * ia;
  const float cb = c * ib;
  float d;
  // Each fused step rounds once, so the order of the terms can change the last bits of the sum;
  // the two branches are not interchangeable.
  if (c_first) {
    d = Fmadd(a1, b1, ca * cb);
    d = Fmadd(a2, b2, d);
  } else {
    d = Fmadd(a2, b2, a1 * b1);
    d = Fmadd(ca, cb, d);
  }
  float angle = ArcCos(ClampCosine(d));
  const float s = Fmsub(b2, a1, b1 * a2);
  if (s < c) angle = Negated(angle);
  return angle;
}

}  // namespace

// Node 0 is tested before its transform field is read. When the answer is false, out has not been
// written, and the caller must fill it.
bool NoNodeAxis(uint32_t out, uint32_t node) {
  if (node != 0 && engine::scene::NodePtr(node)->global.get().address() != 0) return false;
  const vdk::GuestPtr<vdk::be_u32> words(out);
  for (uint32_t k = 0; k < 3; ++k) words[k] = uint32_t{*image::kZero.As<vdk::be_u32>()};
  return true;
}

void GetNodeAxisY(uint32_t out, uint32_t node) {
  vdk::guest::Enter(kGetNodeAxisY);
  if (NoNodeAxis(out, node)) return;
  const engine::scene::NodePtr n(node);
  engine::transform::kGetTransformAxisY(n->global.get(), VectorRef(out));
}
VDK_GUEST_FUNCTION(kGetNodeAxisY, GetNodeAxisY);

void ComputeNodeAxisX(uint32_t out, uint32_t node) {
  vdk::guest::Enter(kComputeNodeAxisX);
  if (NoNodeAxis(out, node)) return;
  const engine::scene::NodePtr n(node);
  // This has to come before the axis is read, or out would get the axis of the transform as last
  // stored. The guard above has already turned away nodes that have no transform.
  engine::scene::kComputeNodeGlobalTransform(n);
  engine::transform::kGetTransformAxisX(n->global.get(), VectorRef(out));
}
VDK_GUEST_FUNCTION(kGetNodeAxisX, ComputeNodeAxisX);

float SignedAngleXY(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"SignedAngleXY">();
  const VectorRef va(a);
  const VectorRef vb(b);
  const float c = *image::kZero;
  // Only x and y decide, with c in the place of z: a vector such as (0, 0, 5) counts as zero here
  // and would otherwise be divided by a zero length.
  if (IsZeroMagnitude(va->x) && IsZeroMagnitude(va->y) && IsZeroMagnitude(c)) return c;
  if (IsZeroMagnitude(vb->x) && IsZeroMagnitude(vb->y) && IsZeroMagnitude(c)) return c;
  return PlanarAngle({va->x, va->y, vb->x, vb->y}, false);
}

// The x components are ignored. The angle is positive when turning from y towards z: a = (0, 1, 0)
// and b = (0, 0, 1) give +pi/2.
float SignedAngleYZ(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"SignedAngleYZ">();
  const VectorRef va(a);
  const VectorRef vb(b);
  const float c = *image::kZero;
  if (IsZeroMagnitude(c) && IsZeroMagnitude(va->y) && IsZeroMagnitude(va->z)) return c;
  if (IsZeroMagnitude(c) && IsZeroMagnitude(vb->y) && IsZeroMagnitude(vb->z)) return c;
  return PlanarAngle({va->y, va->z, vb->y, vb->z}, true);
}

float SignedElevationAngle(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"SignedElevationAngle">();
  const VectorRef va(a);
  const VectorRef vb(b);
  const float c = *image::kZero;
  const float k = *image::kOne;
  if (va->x == c && va->y == c && vb->x == c && vb->y == c) return c;
  // u is the vector crossed with the reference axis below. When a has neither x nor y, b takes
  // that role; the test above ensures that the vector chosen has an x or y component.
  const bool swap = va->x == c && va->y == c;
  const Vector3 u = swap ? *vb : *va;
  const Vector3 v = swap ? *va : *vb;
  const auto length = [](const Vector3& w) {
    const float x = w.x, y = w.y, z = w.z;
    return Sqrt(Fmadd(z, z, Fmadd(y, y, x * x)));
  };
  const float iu = k / length(u);
  const float iv = k / length(v);
  const float ux = u.x * iu, uy = u.y * iu, uz = u.z * iu;
  const float vx = v.x * iv, vy = v.y * iv, vz = v.z * iv;
  const Vector3 axis = *kReferenceAxis;
  const float ax = axis.x, ay = axis.y, az = axis.z;
  // w is the cross product of u and the reference axis, and s below is its dot product with v.
  const float wx = Fmsub(uy, az, uz * ay);
  const float wy = Fmsub(uz, ax, ux * az);
  const float wz = Fmsub(ux, ay, uy * ax);
  const float s = Fmadd(wz, vz, Fmadd(wy, vy, wx * vx));
  const float px = Fnmsub(s, wx, vx);
  const float py = Fnmsub(s, wy, vy);
  const float pz = Fnmsub(s, wz, vz);
  // Subtracting s * w has changed the length of v, so p is scaled back to unit length before its
  // dot product with u can serve as a cosine.
  const float ip = k / Sqrt(Fmadd(pz, pz, Fmadd(py, py, px * px)));
  const float d = Fmadd(pz * ip, uz, Fmadd(py * ip, uy, (px * ip) * ux));
  float angle = ArcCos(ClampCosine(d));
  // The sign is taken from a and b as passed, not from u and v, so the swap does not affect it.
  // Equal heights leave the angle as it is.
  if (va->z < vb->z) angle = Negated(angle);
  return angle;
}

void RotateVectorAboutAxis(uint32_t vector, uint32_t, uint32_t axis, float angle) {
  vdk::guest::Enter(kRotateVectorAboutAxis);
  if (IsZeroMagnitude(angle)) return;
  // A quaternion holds half the rotation angle, here with its sign reversed: an angle of pi gives
  // h = -pi/2, so the vector part is the negated axis and cw is about 0.
  const float h = Negated(*image::kHalf) * angle;
  const VectorRef a(axis);
  const float sx = static_cast<float>(std::sin(static_cast<double>(h)));
  const float cw = static_cast<float>(std::cos(static_cast<double>(h)));
  vdk::guest::StackLocal<Matrix4> m;
  vdk::guest::StackLocal<Vector3> rotated;
  // The axis is not normalised here, so it must already have unit length for the quaternion to
  // have unit length.
  engine::transform::MatrixFromQuaternion(m.ptr(), a->x * sx, a->y * sx, a->z * sx, cw);
  // The result goes into a local and is copied over the input afterwards, so no component is
  // overwritten while the transform may still read it.
  engine::transform::kTransformDirectionByMatrix(rotated.ptr(), m.ptr(), VectorRef(vector));
  *VectorRef(vector) = *rotated;
}
VDK_GUEST_FUNCTION(kRotateAboutAxis, RotateVectorAboutAxis);

}  // namespace tavo::script::view_control
