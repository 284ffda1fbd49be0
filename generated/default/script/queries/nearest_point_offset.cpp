// The offset from a point to the nearest point of a line (a point and a direction) or of a
// segment (its two ends), in single precision.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/transform/transform_records.h"
#include "image_constants.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/queries/queries_api.h"

namespace tavo::script::queries {

namespace {

using engine::transform::Vector3;
using vdk::ppc::Fmadd;

enum OffsetIndex : uint32_t {
  kToLine = 260,
  kToSegment = 261,
};

// Host-side copy of a vector, so the arithmetic works on plain floats rather than guest memory.
struct V3 {
  float x, y, z;
};

V3 Read(const vdk::guest::StackLocal<Vector3>& v) {
  return {v->x, v->y, v->z};
}

// Per component below the threshold (strict, in x, y, z order: a NaN is not below).
bool Empty(const V3& v, float k) {
  return std::fabs(v.x) < k && std::fabs(v.y) < k && std::fabs(v.z) < k;
}

V3 Negated(const V3& v) {
  return {-v.x, -v.y, -v.z};
}

// (n t) - d, each product rounded, then the difference.
V3 AlongMinus(const V3& n, float t, const V3& d) {
  return {n.x * t - d.x, n.y * t - d.y, n.z * t - d.z};
}

// With d the offset from the line's point to the query point, the result leads from the query
// point to the line. For d (3, 4, 0) and direction (2, 0, 0), n is (1, 0, 0), t is 3 and the
// answer (0, -4, 0).
V3 ToLine(const V3& d, const V3& direction) {
  const float k = *image::kTransformTolerance;
  // A direction this short can't be normalised, so the answer is a zero offset.
  if (Empty(direction, k)) {
    const float zero = *image::kZero;
    return {zero, zero, zero};
  }
  // Fmadd rounds once per step; separate multiplies and adds could change the last bits.
  float q = direction.x * direction.x;
  q = Fmadd(direction.y, direction.y, q);
  q = Fmadd(direction.z, direction.z, q);
  const float s = *image::kOne / std::sqrt(q);
  const V3 n{s * direction.x, s * direction.y, s * direction.z};
  float t = n.x * d.x;
  t = Fmadd(n.y, d.y, t);
  t = Fmadd(n.z, d.z, t);
  return AlongMinus(n, t, d);
}

V3 ToSegment(const V3& p1, const V3& p2, const V3& p3, const V3& d) {
  const V3 e{p3.x - p2.x, p3.y - p2.y, p3.z - p2.z};
  // Ends that nearly coincide count as the single point p2, and -d leads there.
  if (Empty(e, *image::kTransformTolerance)) return Negated(d);
  const float length = std::sqrt((e.x * e.x + e.y * e.y) + e.z * e.z);
  const float s = *image::kOne / length;
  const V3 u{s * e.x, s * e.y, s * e.z};
  float t = d.x * u.x;
  t = Fmadd(u.y, d.y, t);
  t = Fmadd(u.z, d.z, t);
  // t is the distance along the segment from p2, so a negative t means p2 is nearest.
  if (t < *image::kZero) return Negated(d);
  // Past the far end p3 is nearest: with p2 at the origin, p3 (10, 0, 0) and p1 (12, 5, 0), t is
  // 12 and the answer (-2, -5, 0).
  if (t > length) return {p3.x - p1.x, p3.y - p1.y, p3.z - p1.z};
  return AlongMinus(u, t, d);
}

}  // namespace

uint32_t FuncNearestPointOffset(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncNearestPointOffset);
  builtins::ArgumentReader args(owner, first);
  vdk::guest::StackLocal<Vector3> a, b, c;
  // Each read advances the reader, so the order is fixed: query point, line point or first end,
  // then direction or second end.
  args.Vector(a.ptr());
  args.Vector(b.ptr());
  args.Vector(c.ptr());
  const V3 p1 = Read(a), p2 = Read(b), p3 = Read(c);
  const V3 d{p1.x - p2.x, p1.y - p2.y, p1.z - p2.z};
  V3 answer;
  const uint32_t index = args.own_index();
  if (index == kToLine) {
    answer = ToLine(d, p3);
  } else if (index == kToSegment) {
    answer = ToSegment(p1, p2, p3, d);
  } else {
    // The result is left unwritten, but the return position still lies past the three vectors.
    interpreter::kReportScriptError(39, 0);
    return args.next();
  }
  const vdk::GuestPtr<interpreter::ScriptValue> value(result);
  value->word[0] = std::bit_cast<uint32_t>(answer.x);
  value->word[1] = std::bit_cast<uint32_t>(answer.y);
  value->word[2] = std::bit_cast<uint32_t>(answer.z);
  value->type = interpreter::kVectorValue;
  return args.next();
}
VDK_GUEST_FUNCTION(kFuncNearestPointOffset, FuncNearestPointOffset);

}  // namespace tavo::script::queries
