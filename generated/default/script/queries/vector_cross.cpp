// The cross product of two vectors (index 220) and a vector scaled to unit length (221). The
// result keeps the type word the last argument left.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/transform/transform_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_records.h"
#include "script/queries/queries_api.h"

namespace tavo::script::queries {

using builtins::ArgumentReader;
using engine::transform::Vector3;
using vdk::guest::Enter;

namespace {

// The normalisation's smallness bound: a vector whose three magnitudes lie below it is kept.
inline constexpr vdk::GuestPtr<vdk::be_f32> kNormaliseEpsilon = image::kImageFloat14A94;

// a·b − p, fused and rounded to single, p already a single.
float FusedDifference(float a, float b, float p) {
  return static_cast<float>(vdk::ppc::MultiplySubtractSingle(a, b, p));
}

}  // namespace

uint32_t FnVectorCrossNormalise(uint32_t owner, uint32_t first, uint32_t result) {
  Enter(kFnVectorCrossNormalise);
  ArgumentReader args(owner, first);
  const interpreter::ValueRef out(result);
  vdk::guest::StackLocal<Vector3> a;
  args.Vector(a.ptr());
  const uint32_t index = args.own_index();
  if (index == 220) {
    vdk::guest::StackLocal<Vector3> b;
    args.Vector(b.ptr());
    const float ax = a->x, ay = a->y, az = a->z;
    const float bx = b->x, by = b->y, bz = b->z;
    const float x = FusedDifference(ay, bz, az * by);
    const float z = FusedDifference(ax, by, ay * bx);
    const float y = FusedDifference(az, bx, ax * bz);
    vdk::GuestPtr<Vector3>(result)->x = x;
    vdk::GuestPtr<Vector3>(result)->z = z;
    vdk::GuestPtr<Vector3>(result)->y = y;
    out->type = uint32_t{args.value().type};
    return args.next();
  }
  // The evaluated vector in the result, as the evaluation left it.
  for (int k = 0; k < 3; ++k)
    out->word[k] = uint32_t{args.value().word[k]};
  out->type = uint32_t{args.value().type};
  if (index != 221) {
    interpreter::kReportScriptError(interpreter::kErrorIndexNotServedA, 0);
    return args.next();
  }
  const float x = a->x, y = a->y, z = a->z;
  const float epsilon = *kNormaliseEpsilon;
  // A component that is not a number is not small.
  if (std::fabs(x) < epsilon && std::fabs(y) < epsilon && std::fabs(z) < epsilon)
    return args.next();
  float sum = x * x;
  sum = static_cast<float>(vdk::ppc::MultiplyAddSingle(y, y, sum));
  sum = static_cast<float>(vdk::ppc::MultiplyAddSingle(z, z, sum));
  const float s = *image::kOne / std::sqrt(sum);
  const vdk::GuestPtr<Vector3> v(result);
  v->x = x * s;
  v->y = y * s;
  v->z = z * s;
  return args.next();
}
VDK_GUEST_FUNCTION(kFnVectorCrossNormalise, FnVectorCrossNormalise);

}  // namespace tavo::script::queries
