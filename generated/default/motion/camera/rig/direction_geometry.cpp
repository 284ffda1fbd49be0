// Direction and plane geometry: tolerance tests of vectors and points, projection onto a plane,
// the rotation between two directions, and the heading and elevation differences of two
// directions over a plane.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/math.h>

#include "motion/camera/camera_api.h"
#include "motion/camera/rig/rig_api.h"
#include "motion/camera/rig/rig_internal.h"

namespace tavo::motion::camera {

// Bridges a host vector to the routine that takes a guest address: the copy on the guest stack
// lives just long enough for the call.
bool NearZeroVector(const HostVec& v) {
  vdk::guest::StackLocal<engine::transform::Vector3> copy;
  StoreAt(copy.address(), v);
  return kIsNearZeroVector(copy.address()) != 0;
}

namespace rig {

// Tests each axis on its own, not the length: with e the tolerance, (0.9e, 0.9e, 0.9e) passes
// although its length is about 1.56e.
bool IsNearZero(const HostVec& v) {
  const float e = *image::kImageFloat5DA0;
  return std::fabs(v.x) < e && std::fabs(v.y) < e && std::fabs(v.z) < e;
}

float L1Norm(const HostVec& v) {
  // Float addition rounds, so another order of the sums could change the last bit and tip a
  // comparison against a limit.
  return (std::fabs(v.y) + std::fabs(v.z)) + std::fabs(v.x);
}

// Solves n.(p + t*d) = 0 for t. With p = (1, 2, 3) and n = d = (0, 0, 1), t is -3 and out is (1,
// 2, 0). On false, out is left as it was.
bool ProjectAlong(const HostVec& p, const HostVec& n, const HostVec& d, bool same, HostVec& out) {
  // With same set, n.n is taken as 1 without being computed, so n must have unit length or the
  // result misses the plane.
  const float denominator = same ? static_cast<float>(*image::kOne) : Dot(n, d);
  if (denominator == 0.0f) return false;
  const float t = -Dot(n, p) / denominator;
  out = p + d * t;
  return true;
}

// Both inputs must be unit length, since the angle is the arc cosine of their dot product. (1, 0,
// 0) to (0, 1, 0) gives axis (0, 0, 1) and acos(0), a quarter turn.
RigTurn TurnBetween(const HostVec& a, const HostVec& b) {
  const float e = *image::kImageFloat92E8;
  const float zero = *image::kZero;
  RigTurn turn{0.0f, Cross(a, b)};
  const HostVec& c = turn.axis;
  // A vanishing cross product means equal or opposite directions; comparing the components tells
  // which.
  if (std::fabs(c.x) < e && std::fabs(c.y) < e && std::fabs(c.z) < e) {
    if (std::fabs(a.x - b.x) < e && std::fabs(a.y - b.y) < e && std::fabs(a.z - b.z) < e) {
      return {zero, {zero, zero, zero}};
    }
    turn.angle = *image::kHalfAnglePeriod;  // opposite directions: the near-zero axis stays
    return turn;
  }
  turn.axis = ScaledToUnit(c, *image::kOne);
  const float d = Dot(a, b);
  // Rounding can push the dot product of unit vectors just past -1 or 1, where the arc cosine is
  // NaN, so both ends are handled before the call. The negated test also catches a NaN product.
  if (!(d > static_cast<float>(*image::kMinusOne))) {
    turn.angle = *image::kHalfAnglePeriod;
  } else if (d >= static_cast<float>(*image::kOne)) {
    turn = {zero, {zero, zero, zero}};
  } else {
    turn.angle = static_cast<float>(vdk::crt::Acos(static_cast<double>(d)));
  }
  return turn;
}

// Compares only the parts of a and b in the plane of n. About n = (0, 0, 1), (1, 0, 0) to (0, 1,
// 0) is positive, and swapping them flips the axis and the sign.
float SignedAngleAbout(const HostVec& a, const HostVec& b, const HostVec& n) {
  const float zero = *image::kZero;
  const float one = *image::kOne;
  HostVec pa{};
  HostVec pb{};
  // A direction along n has no heading, so the difference counts as zero.
  if (!ProjectAlong(a, n, n, true, pa) || IsNearZero(pa)) return zero;
  if (!ProjectAlong(b, n, n, true, pb) || IsNearZero(pb)) return zero;
  const RigTurn turn = TurnBetween(ScaledToUnit(pa, one), ScaledToUnit(pb, one));
  return Dot(n, turn.axis) < zero ? -turn.angle : turn.angle;
}

namespace {

// The elevation of direction v over the plane with normal n; in_plane tells whether v.n counts
// as lying in the plane (0 elevation).
template <typename InPlane>
float Elevation(const HostVec& v, const HostVec& n, InPlane in_plane) {
  const float zero = *image::kZero;
  const float one = *image::kOne;
  if (in_plane(Dot(v, n))) return zero;
  HostVec p{};
  // A v along n projects to nothing and also gets 0, not a quarter turn.
  if (!ProjectAlong(v, n, n, true, p) || IsNearZero(p)) return zero;
  const HostVec unit = ScaledToUnit(v, one);
  const float angle = TurnBetween(unit, ScaledToUnit(p, one)).angle;
  // The angle to the projection is never negative, so the side of the plane comes from the angle
  // to n. For v = (0, 0.6, 0.8) and n = (0, 0, 1) the size is acos(0.6), about 0.927.
  return TurnBetween(unit, n).angle > static_cast<float>(*image::kImageFloat5DC8) ? -angle : angle;
}

}  // namespace

}  // namespace rig


uint32_t IsNearZeroVector(uint32_t v) {
  vdk::guest::Enter(kIsNearZeroVector);
  return rig::IsNearZero(LoadAt(v)) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsNearZeroVector, IsNearZeroVector);

uint32_t IsL1NormBelow(uint32_t v, float limit) {
  vdk::guest::Enter(kIsL1NormBelow);
  return rig::L1Norm(LoadAt(v)) < limit ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsL1NormBelow, IsL1NormBelow);

uint32_t ArePointsWithinL1(uint32_t a, uint32_t b, float limit) {
  vdk::guest::Enter(kArePointsWithinL1);
  return rig::L1Norm(LoadAt(a) - LoadAt(b)) < limit ? 1 : 0;
}
VDK_GUEST_FUNCTION(kArePointsWithinL1, ArePointsWithinL1);

void ProjectOntoPlaneAlong(uint32_t out, uint32_t p, uint32_t n, uint32_t d) {
  vdk::guest::Enter(kProjectOntoPlaneAlong);
  HostVec result{};
  // Compares addresses, not values: an equal normal stored elsewhere still goes through the
  // division by n.d.
  if (rig::ProjectAlong(LoadAt(p), LoadAt(n), LoadAt(d), n == d, result)) StoreAt(out, result);
}
VDK_GUEST_FUNCTION(kProjectOntoPlaneAlong, ProjectOntoPlaneAlong);

uint32_t RotationBetweenDirections(uint32_t out, uint32_t a, uint32_t b) {
  vdk::guest::Enter(kRotationBetweenDirections);
  // Both directions are read before the record is written, so out may overlap a or b.
  const rig::RigTurn turn = rig::TurnBetween(LoadAt(a), LoadAt(b));
  AngleAxis& record = vdk::guest::At<AngleAxis>(out);
  record.axis[0] = turn.axis.x;
  record.axis[1] = turn.axis.y;
  record.axis[2] = turn.axis.z;
  record.angle = turn.angle;
  return out;
}
VDK_GUEST_FUNCTION(kRotationBetweenDirections, RotationBetweenDirections);

float HeadingDifference(uint32_t a, uint32_t b, uint32_t n) {
  vdk::guest::Enter(kHeadingDifference);
  return rig::SignedAngleAbout(LoadAt(a), LoadAt(b), LoadAt(n));
}
VDK_GUEST_FUNCTION(kHeadingDifference, HeadingDifference);

float ElevationDifference(uint32_t a, uint32_t b, uint32_t n) {
  vdk::guest::Enter(kElevationDifference);
  const HostVec normal = LoadAt(n);
  const float tolerance = *image::kImageFloat5DA0;
  // The two in-plane tests differ: a gets a tolerance, b must give exactly 0. A tiny nonzero dot
  // product therefore counts as flat for a but is measured for b, and swapping the arguments may
  // not just negate the result.
  const float first =
      rig::Elevation(LoadAt(a), normal, [&](float k) { return std::fabs(k) < tolerance; });
  const float second = rig::Elevation(LoadAt(b), normal, [](float k) { return k == 0.0f; });
  return second - first;
}
VDK_GUEST_FUNCTION(kElevationDifference, ElevationDifference);

}  // namespace tavo::motion::camera
