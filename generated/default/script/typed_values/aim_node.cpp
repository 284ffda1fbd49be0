// The aim-node procedure: an object node turned so that its negative Y axis points along a
// direction, in the horizontal plane (the up axis stays the world's) or freely (the up axis kept
// consistent with the node's previous orientation), and then everything the owner's variables
// name turned about the node by the same change of orientation.
#include <bit>
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/objects/live_records.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "engine/transform/transform_ops_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/typed_values/typed_values_api.h"

namespace tavo::script::typed_values {

using builtins::ArgumentReader;
using builtins::OwnIndex;

namespace {

namespace transform = engine::transform;
using transform::Transform;
using transform::Vector3;
using vdk::ppc::Fmadd;
using vdk::ppc::Fmsub;
using NodePtr = vdk::GuestPtr<engine::scene::SceneNode>;

inline constexpr vdk::guest::Entry<0x8224E0D0, interpreter::ProcedureFn>
    kProcAimNodeWithReferences;

inline constexpr uint32_t kFirstAimIndex = 516;
inline constexpr uint32_t kAimCases = 10;
inline constexpr uint32_t kCasesPerGroup = 5;

struct V3 {
  float x, y, z;
};

V3 Read(const Vector3& v) {
  return {v.x, v.y, v.z};
}
void Write(Vector3& out, const V3& v) {
  out.x = v.x;
  out.y = v.y;
  out.z = v.z;
}
V3 Negated(const V3& v) {
  return {-v.x, -v.y, -v.z};
}
// Zero tests look at the bits without the sign.
bool IsZero(const V3& v) {
  return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}
float SumOfSquares(const V3& v) {
  return Fmadd(v.z, v.z, Fmadd(v.y, v.y, v.x * v.x));
}
V3 Scaled(const V3& v, float s) {
  return {v.x * s, v.y * s, v.z * s};
}
// v times the unit value over its length.
V3 Normalised(const V3& v) {
  return Scaled(v, *image::kOne / std::sqrt(SumOfSquares(v)));
}

struct Axes {
  Vector3 x;
  Vector3 y;
  Vector3 z;
};

void WriteAxes(vdk::GuestPtr<Transform> t, const V3& x, const V3& y, const V3& z) {
  vdk::guest::StackLocal<Axes> axes;
  Write(axes->x, x);
  Write(axes->y, y);
  Write(axes->z, z);
  const vdk::GuestPtr<Axes> at = axes.ptr();
  transform::kSetTransformAxes(t, at.Field(&Axes::x), at.Field(&Axes::y), at.Field(&Axes::z));
}

void AimHorizontally(vdk::GuestPtr<Transform> g, const V3& direction, const Axes& old) {
  const float zero = *image::kZero;
  V3 d{direction.x, direction.y, zero};
  if (IsZero(d)) {
    d = {-float{old.y.x}, -float{old.y.y}, zero};
    if (IsZero(d)) d = Read(old.z);
  }
  const V3 n = Normalised(d);
  WriteAxes(g, {-n.y, n.x, zero}, {-n.x, -n.y, zero}, {zero, zero, *image::kOne});
}

void AimFreely(vdk::GuestPtr<Transform> g, V3 v, const Axes& old) {
  const float zero = *image::kZero;
  const float near = *image::kImageFloat5DA0;
  const V3 old_z = Read(old.z);
  if (IsZero(v)) v = Negated(Read(old.y));
  const V3 d = Normalised(v);
  V3 w{zero, zero, *image::kOne};
  if (near > std::fabs(d.x) && near > std::fabs(d.y)) {
    w = Negated(Read(old.y));
    if (near > std::fabs(w.x) && near > std::fabs(w.y)) w = old_z;
  }
  V3 u{Fmsub(w.y, d.z, w.z * d.y), Fmsub(w.z, d.x, w.x * d.z), zero};
  V3 p{Fmsub(d.y, u.z, d.z * u.y), Fmsub(d.z, u.x, d.x * u.z), Fmsub(d.x, u.y, d.y * u.x)};
  // The new Z axis stays on the side of the old one, so the node does not roll over.
  const float side = Fmadd(p.x, old_z.x, Fmadd(p.z, old_z.z, p.y * old_z.y));
  if (!(zero <= side)) {
    u = Negated(u);
    p = Negated(p);
  }
  WriteAxes(g, Normalised(u), Normalised(Negated(d)), Normalised(p));
  transform::kOrthonormalizeTransform(g);
}

}  // namespace

// The node is a script's word: one that is no live object node, or has no global transform, is
// refused (script error 76) and the whole call is skipped.
uint32_t ProcAimNodeWithReferences(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kProcAimNodeWithReferences);
  const uint32_t k = OwnIndex(first) - kFirstAimIndex;
  ArgumentReader args(owner, first);
  const uint32_t node = args.RawWord();
  args.Any();
  const V3 direction{std::bit_cast<float>(uint32_t{args.value().word[0]}),
                     std::bit_cast<float>(uint32_t{args.value().word[1]}),
                     std::bit_cast<float>(uint32_t{args.value().word[2]})};
  const uint32_t after = args.next();
  const bool live = engine::objects::IsLiveRecord(engine::objects::LiveKind::kHandle, node,
                                                  sizeof(engine::scene::SceneNode));
  const vdk::GuestPtr<Transform> g = live ? NodePtr(node)->global.get() : vdk::GuestPtr<Transform>(0);
  if (g.address() == 0) {
    interpreter::kReportScriptError(interpreter::kErrorBadScriptAddress, 0);
    return interpreter::kSkipCallArguments(first);
  }

  vdk::guest::StackLocal<Axes> old_axes;
  transform::kGetTransformAxisX(g, old_axes.ptr().Field(&Axes::x));
  transform::kGetTransformAxisY(g, old_axes.ptr().Field(&Axes::y));
  transform::kGetTransformAxisZ(g, old_axes.ptr().Field(&Axes::z));
  vdk::guest::StackLocal<Transform> change;
  *change = *g;

  if (k < kAimCases) {
    if (k < kCasesPerGroup) {
      AimHorizontally(g, direction, *old_axes);
    } else {
      AimFreely(g, direction, *old_axes);
    }
    NodePtr(node)->stamp = *engine::scene::kGlobalUpdateStamp;
    engine::scene::DeriveLocalWhenLinked(NodePtr(node));
  }

  transform::kInvertTransform(change.ptr(), change.ptr());
  transform::kMultiplyTransforms(change.ptr(), change.ptr(), g);
  transform::kOrthonormalizeTransform(change.ptr());
  vdk::guest::StackLocal<Axes> turned;
  const vdk::GuestPtr<Axes> at = turned.ptr();
  transform::kGetTransformAxes(change.ptr(), at.Field(&Axes::x), at.Field(&Axes::y),
                               at.Field(&Axes::z));
  vdk::guest::StackLocal<Transform> rotation;
  transform::kSetTransformIdentity(rotation.ptr());
  transform::kSetTransformAxes(rotation.ptr(), at.Field(&Axes::x), at.Field(&Axes::y),
                               at.Field(&Axes::z));

  const uint32_t count = k < kAimCases ? k % kCasesPerGroup : 0;
  if (k < kAimCases && count == 0) return after;
  return kTransformReferencedObjects(owner, after, args.value_address(), rotation.address(), node,
                                     count);
}
VDK_GUEST_FUNCTION(kProcAimNodeWithReferences, ProcAimNodeWithReferences);

}  // namespace tavo::script::typed_values
