// Follower pose application: the owner's scene node placed at the fixed follower position of its
// state record, its second axis pointing at the record's aim point with the record's up hint,
// turned about the fixed axis by the current block's angle, copied into the global transform and
// re-homed in the level volume that holds it.
#include <cmath>

#include <vdk/ppc/fpu.h>

#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_axes_api.h"
#include "engine/transform/transform_ops_api.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {
namespace {

using engine::objects::ObjectStateBlock;
using engine::objects::ObjectStateRecord;
using engine::transform::Transform;
using engine::transform::Vector3;
using vdk::guest::At;
using vdk::guest::StackLocal;

constexpr uint32_t kTurnAngle = 11;  // current block float +44
constexpr uint32_t kIdentityKind = 1;
constexpr uint32_t kTranslationKind = 2;
constexpr uint32_t kMotionMark = 0x80;

struct V {
  float x, y, z;
};

V Read(const Vector3& v) {
  return {v.x, v.y, v.z};
}
void Write(Vector3& out, V v) {
  out.x = v.x;
  out.y = v.y;
  out.z = v.z;
}
bool IsZero(V v) {
  return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}
float Length(V v) {
  return std::sqrt(vdk::ppc::Fmadd(v.z, v.z, vdk::ppc::Fmadd(v.y, v.y, v.x * v.x)));
}
V Scale(V v, float k) {
  return {v.x * k, v.y * k, v.z * k};
}
V Cross(V a, V b) {
  return {vdk::ppc::Fmsub(a.y, b.z, a.z * b.y), vdk::ppc::Fmsub(a.z, b.x, a.x * b.z),
          vdk::ppc::Fmsub(a.x, b.y, a.y * b.x)};
}

// Kind 1 becomes 2; the translation the position, the last element the image's one.
void Place(uint32_t transform, const Vector3& position) {
  auto& t = At<Transform>(transform);
  if (t.kind == kIdentityKind) t.kind = kTranslationKind;
  t.matrix.m[12] = position.x;
  t.matrix.m[13] = position.y;
  t.matrix.m[14] = position.z;
  t.matrix.m[15] = *image::kOne;
}

}  // namespace

uint32_t ProcApplyFollowerPose(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter<"ProcApplyFollowerPose">();
  const auto& node = At<engine::scene::SceneNode>(owner);
  const uint32_t local = node.local.get().address();
  const uint32_t global = node.global.get().address();
  const uint32_t object = node.owner;
  if (local == 0 || global == 0 || object == 0) return first;
  const uint32_t record_address = At<engine::objects::GameObject>(object).object_state;
  if (record_address == 0) return first;
  auto& record = At<ObjectStateRecord>(record_address);
  if (record.current_block == 0) return first;

  record.camera_hold = 1;
  engine::objects::kSaveObjectStateCopy(engine::objects::component::StateRef(record_address));
  Place(local, record.fixed_position);
  Place(global, record.fixed_position);

  const float c0 = *image::kZero;
  const float c1 = *image::kOne;
  V up = Read(record.vector_4c);
  if (IsZero(up)) up = {c0, c0, c1};
  const V aim = Read(record.vector_28);
  const V at = Read(record.fixed_position);
  V d{aim.x - at.x, aim.y - at.y, aim.z - at.z};
  d = IsZero(d) ? V{c1, c0, c0} : Scale(d, c1 / Length(d));
  V s = Cross(up, d);
  // An up hint along the direction gives no first axis: the third and then the first unit axis
  // stand in for it.
  for (const V fallback : {V{c0, c0, c1}, V{c1, c0, c0}}) {
    if (Length(s) != 0.0f) break;
    s = Cross(fallback, d);
  }
  s = Scale(s, c1 / Length(s));
  const V t = Cross(d, s);

  StackLocal<Vector3> axes[3];
  Write(*axes[0], s);
  Write(*axes[1], d);
  Write(*axes[2], t);
  engine::transform::kSetTransformAxes(vdk::GuestPtr<Transform>(local), axes[0].ptr(),
                                       axes[1].ptr(), axes[2].ptr());
  StackLocal<Vector3> turn_axis;
  Write(*turn_axis, {c0, *image::kMinusOne, c0});
  const float angle = At<ObjectStateBlock>(record.current_block).parameters[kTurnAngle] *
                      *image::kAngleArgumentScale;
  engine::transform::kRotateTransformAxisAngle(vdk::GuestPtr<Transform>(local), turn_axis.ptr(),
                                               angle);
  At<Transform>(global) = At<Transform>(local);

  const uint32_t motion = At<engine::objects::GameObject>(object).motion_link;
  const uint32_t motion_record = motion != 0 ? uint32_t{At<vdk::be_u32>(motion)} : 0;
  if (motion_record != 0) {
    At<vdk::be_u32>(motion_record + 12) = At<vdk::be_u32>(motion_record + 12) | kMotionMark;
  }
  engine::objects::kUpdateObjectVolume(engine::scene::NodePtr(owner));
  return first;
}

}  // namespace tavo::script::view_control
