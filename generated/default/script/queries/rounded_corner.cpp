// Following a path from A over the corner B to C with the corner rounded by B's radius: where the
// target's origin lies along the path (before it, on the piece A to B, on the arc, on the piece B
// to C, past it), the position on the path and the path's direction there written into two
// script variables, and a region code or, on the arc, how far round it the target is.
#include <bit>
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "engine/scene/scene_records.h"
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

struct V3 {
  float x, y, z;
};

float Fma(float a, float b, float c) {
  return static_cast<float>(vdk::ppc::MultiplyAddSingle(a, b, c));
}
float Fms(float a, float b, float c) {
  return static_cast<float>(vdk::ppc::MultiplySubtractSingle(a, b, c));
}

V3 Load(uint32_t address) {
  const vdk::GuestPtr<Vector3> v(address);
  return {v->x, v->y, v->z};
}
V3 Sub(const V3& a, const V3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
// a + k·d, each component one fused multiply-add.
V3 Along(const V3& a, float k, const V3& d) {
  return {Fma(k, d.x, a.x), Fma(k, d.y, a.y), Fma(k, d.z, a.z)};
}
V3 Scale(float k, const V3& d) {
  return {k * d.x, k * d.y, k * d.z};
}
float Dot(const V3& a, const V3& b) {
  float s = a.x * b.x;
  s = Fma(a.y, b.y, s);
  return Fma(a.z, b.z, s);
}
float Length(const V3& a) {
  return std::sqrt(Dot(a, a));
}
// d scaled by K1 / |d|.
V3 Unit(const V3& d) {
  return Scale(*image::kOne / Length(d), d);
}
// a × b, each component a fused multiply-subtract of one rounded product.
V3 Cross(const V3& a, const V3& b) {
  return {Fms(a.y, b.z, a.z * b.y), Fms(a.z, b.x, a.x * b.z), Fms(a.x, b.y, a.y * b.x)};
}
float Component(const V3& v, int i) {
  return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

void WriteVector(const builtins::VariableReference& variable, uint32_t holder, const V3& p) {
  if (holder == 0) return;
  vdk::guest::StackLocal<interpreter::ScriptValue> local;
  const vdk::GuestPtr<Vector3> v(local.address());
  v->x = p.x;
  v->y = p.y;
  v->z = p.z;
  local->type = interpreter::kVectorValue;
  interpreter::kStoreObjectVariable(variable.number, 0, holder, local.address());
}

uint32_t WordOf(const vdk::GuestPtr<vdk::be_f32>& constant) {
  return vdk::guest::At<vdk::be_u32>(constant.address());
}

}  // namespace

uint32_t FnFollowRoundedCorner(uint32_t owner, uint32_t first, uint32_t result) {
  Enter(kFnFollowRoundedCorner);
  const uint32_t target = builtins::ResolveFunctionTarget(owner, builtins::OwnIndex(first));
  const vdk::GuestPtr<engine::transform::Transform> global =
      target == 0 ? vdk::GuestPtr<engine::transform::Transform>(0)
                  : vdk::GuestPtr<engine::scene::SceneNode>(target)->global.get();
  // The origin is taken before the arguments are evaluated.
  V3 q{};
  if (global.address() != 0) {
    const auto& m = global->matrix.m;
    q = {m[engine::transform::MatrixIndex(3, 0)], m[engine::transform::MatrixIndex(3, 1)],
         m[engine::transform::MatrixIndex(3, 2)]};
  }
  // Both variables belong to the object the second one names.
  const builtins::VariableReference position_variable =
      builtins::ReadVariableReference(owner, first);
  const builtins::VariableReference direction_variable =
      builtins::ReadVariableReference(owner, position_variable.next);
  const uint32_t holder = direction_variable.holder;
  ArgumentReader args(owner, direction_variable.next);
  const uint32_t pa = args.RawWord();
  const uint32_t pb = args.RawWord();
  const uint32_t pc = args.RawWord();
  const interpreter::ValueRef value(result);
  value->type = interpreter::kFloatValue;
  auto answer_word = [&](uint32_t word) {
    value->word[0] = word;
    return args.next();
  };
  auto answer = [&](float f) { return answer_word(std::bit_cast<uint32_t>(f)); };
  // A target without a global transform has no origin to place, and a point the script names
  // outside guest memory is reported (76): both as for a missing point.
  if (pa == 0 || pb == 0 || pc == 0 || global.address() == 0 || !PointsReadable(pa, pb, pc))
    return answer_word(WordOf(kCornerMissingPoint));

  const float k0 = *image::kZero;
  const float k1 = *image::kOne;
  const V3 a = Load(pa), b = Load(pb), c = Load(pc);
  const V3 u = Unit(Sub(b, a));
  const V3 v = Unit(Sub(c, b));
  const float aw = interpreter::kGetPositionFloat(pa);
  const float bw = interpreter::kGetPositionFloat(pb);
  const float cw = interpreter::kGetPositionFloat(pc);
  const V3 e1 = Along(b, -bw, u);
  const V3 e2 = Along(b, bw, v);
  V3 normal = Cross(u, v);
  const bool in_line = normal.x == 0.0f && normal.y == 0.0f && normal.z == 0.0f;
  if (in_line) normal = {k0, k0, k1};
  const V3 n = Unit(normal);

  const float da = Dot(Sub(q, a), u);
  const float eb = Dot(Sub(b, q), u);
  const float dbv = Dot(Sub(q, b), v);
  const float ec = Dot(Sub(c, q), v);
  if (da < aw) return answer_word(WordOf(kCurveMissingPoint));
  if (cw > ec) return answer_word(WordOf(image::kImageFloat9398));
  const bool first_piece = da > aw && eb > bw;
  const bool second_piece = dbv > bw && ec > cw;
  if (first_piece || second_piece) {
    const float x = first_piece ? dbv : eb;
    if (bw < x) return answer_word(WordOf(image::kImageFloat9390));
  }
  if (first_piece && bw > dbv) {
    WriteVector(position_variable, holder, Along(a, da, u));
    WriteVector(direction_variable, holder, u);
    return answer_word(WordOf(image::kImageFloatF4FC));
  }
  if (second_piece && bw > eb) {
    WriteVector(position_variable, holder, Along(b, dbv, v));
    WriteVector(direction_variable, holder, v);
    return answer_word(WordOf(image::kTwo));
  }

  // On the corner.
  if (in_line) {
    float fraction = k0;
    V3 at = b;
    if (bw != k0) {
      at = Along(b, bw, u);
      fraction = Dot(Sub(q, e1), u) / (*image::kTwo * bw);
    }
    WriteVector(position_variable, holder, at);
    WriteVector(direction_variable, holder, u);
    return answer(fraction);
  }
  // The arc's centre: where the lines through E1 and E2 perpendicular to U and V in the corner's
  // plane meet, solved in the first coordinate pair whose determinant is not zero.
  const V3 pu = Cross(n, u);
  const V3 pv = Cross(n, v);
  const V3 gap = Sub(e2, e1);
  bool solved = false;
  V3 centre{};
  for (int i = 0; i < 3 && !solved; ++i) {
    const int j = (i + 1) % 3;
    const float det = Fms(Component(pu, i), Component(pv, j), Component(pu, j) * Component(pv, i));
    if (det == k0) continue;
    const float along =
        Fms(Component(gap, i), Component(pv, j), Component(gap, j) * Component(pv, i)) / det;
    centre = Along(e1, along, pu);
    solved = true;
  }
  if (!solved) return answer_word(WordOf(kCornerDegeneratePlane));
  const float radius = Length(Sub(e1, centre));
  const V3 offset = Sub(q, centre);
  const V3 in_plane = Along(offset, -Dot(offset, n), n);
  const V3 radial = Unit(in_plane);
  const V3 start = Unit(Sub(e1, centre));
  const V3 end = Unit(Sub(e2, centre));
  const auto total = static_cast<float>(vdk::crt::Acos(static_cast<double>(Dot(start, end))));
  if (total == k0) return answer_word(WordOf(kCornerZeroAngle));
  WriteVector(position_variable, holder, Along(centre, radius, radial));
  WriteVector(direction_variable, holder, Cross(n, radial));
  const float cosine = Dot(start, radial);
  if (!(cosine < k1)) return answer(k0);
  return answer(static_cast<float>(vdk::crt::Acos(static_cast<double>(cosine))) / total);
}
VDK_GUEST_FUNCTION(kFnFollowRoundedCorner, FnFollowRoundedCorner);

}  // namespace tavo::script::queries
