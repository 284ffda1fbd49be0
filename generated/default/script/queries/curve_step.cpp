// A step along the smooth curve of three control points: from the point between the first and
// the middle one to the point between the middle and the last one, pulled towards the middle.
// The curve point at the old parameter and the unit direction towards the point at the new one
// go into two script variables; the answer is the new parameter.
#include <bit>
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/transform/transform_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"
#include "script/queries/path_curves_records.h"
#include "script/queries/queries_api.h"
#include "script/queries/script_addresses.h"
#include "script/builtins/arguments/variable_reference.h"

namespace tavo::script::queries {

using builtins::ArgumentReader;
using engine::transform::Vector3;
using vdk::guest::Enter;

namespace {

float Fma(float a, float b, float c) {
  return static_cast<float>(vdk::ppc::MultiplyAddSingle(a, b, c));
}

struct Point {
  float x, y, z;
};

Point Load(uint32_t address) {
  const vdk::GuestPtr<Vector3> v(address);
  return {v->x, v->y, v->z};
}

// The curve point at t of the blend points m and n and the middle point b:
// (u·u)·m, then + (t·t)·n, then + (KWeight·(u·t))·b, each add fused.
float CurveComponent(float u, float t, float m, float n, float b) {
  const float weight = *image::kTwo * (u * t);
  float p = (u * u) * m;
  p = Fma(t * t, n, p);
  return Fma(weight, b, p);
}

Point CurvePoint(float t, const Point& m, const Point& n, const Point& b) {
  const float u = *image::kOne - t;
  return {CurveComponent(u, t, m.x, n.x, b.x), CurveComponent(u, t, m.y, n.y, b.y),
          CurveComponent(u, t, m.z, n.z, b.z)};
}

// first + KMid·(second − first), per component.
Point Blend(const Point& first, const Point& second) {
  const float k = *image::kHalf;
  return {Fma(second.x - first.x, k, first.x), Fma(second.y - first.y, k, first.y),
          Fma(second.z - first.z, k, first.z)};
}

void WriteVector(const builtins::VariableReference& variable, uint32_t holder, const Point& p) {
  if (holder == 0) return;
  vdk::guest::StackLocal<interpreter::ScriptValue> local;
  const vdk::GuestPtr<Vector3> v(local.address());
  v->x = p.x;
  v->y = p.y;
  v->z = p.z;
  local->type = interpreter::kVectorValue;
  interpreter::kStoreObjectVariable(variable.number, 0, holder, local.address());
}

void AnswerFloatWord(uint32_t result, uint32_t word) {
  const interpreter::ValueRef value(result);
  value->word[0] = word;
  value->type = interpreter::kFloatValue;
}

uint32_t WordOf(const vdk::GuestPtr<vdk::be_f32>& constant) {
  return vdk::guest::At<vdk::be_u32>(constant.address());
}

}  // namespace

uint32_t FnStepAlongCurve(uint32_t owner, uint32_t first, uint32_t result) {
  Enter(kFnStepAlongCurve);
  builtins::ResolveFunctionTarget(owner, builtins::OwnIndex(first));
  // Both variables belong to the object the second one names; the first one's object operand is
  // evaluated and not used.
  const builtins::VariableReference point_variable =
      builtins::ReadVariableReference(owner, first);
  const builtins::VariableReference direction_variable =
      builtins::ReadVariableReference(owner, point_variable.next);
  const uint32_t holder = direction_variable.holder;
  ArgumentReader args(owner, direction_variable.next);
  const uint32_t a = args.RawWord();
  const uint32_t b = args.RawWord();
  const uint32_t c = args.RawWord();
  vdk::guest::StackLocal<Vector3> parameters;
  args.Vector(parameters.ptr());
  const float t = parameters->x;
  const float s = parameters->y;
  const float k0 = *image::kZero;
  const float k1 = *image::kOne;
  if (t < k0 || !(t < k1)) {
    AnswerFloatWord(result, WordOf(image::kMinusOne));
    return args.next();
  }
  if (!(s > k0)) {
    AnswerFloatWord(result, WordOf(image::kImageFloatF4FC));
    return args.next();
  }
  // A point the script names outside guest memory is reported (76) and missing.
  if (a == 0 || b == 0 || c == 0 || !PointsReadable(a, b, c)) {
    AnswerFloatWord(result, WordOf(kCurveMissingPoint));
    return args.next();
  }
  const Point pa = Load(a), pb = Load(b), pc = Load(c);
  const Point m = Blend(pa, pb);
  const Point n = Blend(pb, pc);
  const Point p = CurvePoint(t, m, n, pb);
  float t1 = t + s;
  if (t1 > k1) t1 = k1;
  const Point p1 = CurvePoint(t1, m, n, pb);
  const Point d{p1.x - p.x, p1.y - p.y, p1.z - p.z};
  float sum = d.x * d.x;
  sum = Fma(d.y, d.y, sum);
  sum = Fma(d.z, d.z, sum);
  const float k = k1 / std::sqrt(sum);
  WriteVector(point_variable, holder, p);
  WriteVector(direction_variable, holder, {k * d.x, k * d.y, k * d.z});
  const interpreter::ValueRef value(result);
  value->word[0] = std::bit_cast<uint32_t>(t1);
  value->type = interpreter::kFloatValue;
  return args.next();
}
VDK_GUEST_FUNCTION(kFnStepAlongCurve, FnStepAlongCurve);

}  // namespace tavo::script::queries
