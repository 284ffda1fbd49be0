// Function built-ins on the target's global transform: the direction it faces (its negated Y
// axis), a turn about its own Z axis toward a world point by at most a given angle, and the
// velocity that carries a body from one point to another over a given apex height under the
// gravity of the target's motion record.
#include <bit>
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "motion/camera/camera_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_api.h"
#include "script/queries/queries_api.h"
#include "script/queries/result_values.h"
#include "script/queries/target_facing_records.h"
#include "script/queries/vector_results.h"
#include "script/typed_values/motion_procedure_records.h"

namespace tavo::script::queries {
namespace {

using builtins::ArgumentReader;
using engine::transform::Vector3;
using engine::transform::Vector3Ptr;
using vdk::ppc::MultiplyAddSingle;
using vdk::ppc::MultiplySubtractSingle;
namespace transform = engine::transform;
namespace scene = engine::scene;
namespace objects = engine::objects;

// Object flags that let a turned object update its subtree.
inline constexpr uint32_t kFlagUpdatesSubtree = 0x2;
inline constexpr uint32_t kFlagMovedWithMotion = 0x8000;

float F(double x) {
  return static_cast<float>(x);
}

// The word that holds the node's motion record (its game object's +8), 0 for other nodes.
uint32_t MotionCell(uint32_t node) {
  const scene::NodePtr n(node);
  if (n->owner_kind != scene::kOwnerGameObject || n->owner == 0) return 0;
  return objects::component::ObjectRef(n->owner)->motion_link;
}

void SetRow(vdk::guest::StackLocal<Vector3>& row, float x, float y, float z) {
  row->x = x;
  row->y = y;
  row->z = z;
}

}  // namespace

uint32_t FnFacingDirection(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnFacingDirection);
  const uint32_t target = builtins::ResolveFunctionTarget(owner, builtins::OwnIndex(first));
  const interpreter::ValueRef value(result);
  transform::kGetTransformAxisY(scene::NodePtr(target)->global, Vector3Ptr(result));
  for (uint32_t i = 0; i < 3; ++i) value->word[i] = value->word[i] ^ 0x80000000u;
  value->type = interpreter::kVectorValue;
  return first;
}
VDK_GUEST_FUNCTION(kFnFacingDirection, FnFacingDirection);

uint32_t FnTurnTowardsPoint(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnTurnTowardsPoint);
  const uint32_t target = builtins::ResolveFunctionTarget(owner, builtins::OwnIndex(first));
  const scene::NodePtr node(target);
  const transform::TransformPtr g = node->global;
  vdk::guest::StackLocal<transform::Transform> inverse;
  transform::kInvertRigidTransform(transform::TransformPtr(inverse.address()), g);
  const uint32_t cell = MotionCell(target);
  ArgumentReader args(owner, first);
  vdk::guest::StackLocal<Vector3> d;
  args.Vector(Vector3Ptr(d.address()));
  const float max_angle = args.RawFloat() * *image::kAngleArgumentScale;
  const float zero = *image::kZero;
  const float one = *image::kOne;
  const float minus_one = *image::kMinusOne;
  const auto t = transform::TranslationRowOf(transform::MatrixOf(g));
  d->x = d->x - t->x;
  d->y = d->y - t->y;
  d->z = d->z - t->z;
  transform::kTransformDirection(Vector3Ptr(d.address()),
                                 transform::TransformPtr(inverse.address()),
                                 Vector3Ptr(d.address()));
  const float dx = d->x;
  const float dy = d->y;
  const float length = std::sqrt(F(MultiplyAddSingle(dy, dy, dx * dx)));
  const float r = one / length;
  const float nx = dx * r;
  const float ny = dy * r;
  const float nz = zero * r;
  if (!(length > zero) || std::isnan(nx) || std::isnan(ny)) {
    // No horizontal offset, or one that is no number (a point at infinity): no direction to
    // turn to. The transform stays as it is.
    CopyFloat(result, image::kZero.address());
    return args.next();
  }
  float dot = F(MultiplyAddSingle(nz, zero, MultiplyAddSingle(ny, minus_one, nx * zero)));
  if (dot > one)
    dot = one;
  else if (dot < minus_one)
    dot = minus_one;
  float a = std::acos(dot);
  const float side = F(MultiplySubtractSingle(ny, zero, nx * minus_one));
  if (side < zero) a = -a;
  float c = dot;
  if (a > max_angle) {
    a = max_angle;
    c = std::cos(a);
  } else if (a < -max_angle) {
    a = -max_angle;
    c = std::cos(a);
  }
  const float s = std::sin(a);
  vdk::guest::StackLocal<Vector3> row0;
  vdk::guest::StackLocal<Vector3> row1;
  vdk::guest::StackLocal<Vector3> row2;
  SetRow(row0, c, s, zero);
  SetRow(row1, -s, c, zero);
  SetRow(row2, zero, zero, one);
  for (auto* row : {&row0, &row1, &row2})
    transform::kRotateDirection(Vector3Ptr(row->address()), g, Vector3Ptr(row->address()));
  transform::kSetTransformAxes(g, Vector3Ptr(row0.address()), Vector3Ptr(row1.address()),
                               Vector3Ptr(row2.address()));
  node->stamp = *scene::kGlobalUpdateStamp;
  scene::kDeriveLocalTransform(node);
  if (node->owner_kind != scene::kOwnerGameObject) {
    scene::kUpdateSubtreeTransforms(node);
  } else {
    const uint32_t flags = objects::kGetNodeBehaviourFlags(node);
    if ((flags & kFlagUpdatesSubtree) != 0 && (cell == 0 || (flags & kFlagMovedWithMotion) != 0))
      scene::kUpdateSubtreeTransforms(node);
  }
  if (cell != 0) {
    const uint32_t motion = vdk::guest::At<vdk::be_u32>(cell);
    if (motion != 0) motion::camera::kSyncMotionToTransform(motion, g.address());
  }
  StoreFloat(result, a * *image::kAngleResultScale);
  return args.next();
}
VDK_GUEST_FUNCTION(kFnTurnTowardsPoint, FnTurnTowardsPoint);

uint32_t FnLaunchVelocity(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnLaunchVelocity);
  const uint32_t target = builtins::ResolveFunctionTarget(owner, builtins::OwnIndex(first));
  ArgumentReader args(owner, first);
  vdk::guest::StackLocal<Vector3> p1;
  vdk::guest::StackLocal<Vector3> p2;
  args.Vector(Vector3Ptr(p1.address()));
  args.Vector(Vector3Ptr(p2.address()));
  const float h = args.Float();
  const float zero = *image::kZero;
  StoreZeroVector(result);
  // A height that is not above zero (or no number) launches nothing.
  if (!(h > zero)) return args.next();
  float apex = p2->z + h;
  if (p1->z > apex) apex = p1->z + h;
  const uint32_t cell = MotionCell(target);
  if (cell == 0) return args.next();
  const uint32_t motion = vdk::guest::At<vdk::be_u32>(cell);
  if (motion == 0) return args.next();
  const float g = vdk::GuestPtr<typed_values::MotionRecord>(motion)->gravity_factor;
  if (g == zero) return args.next();  // +0.0 and -0.0
  const float two = *image::kTwo;
  const float rise = apex - p1->z;
  const float dz = p1->z - p2->z;
  const float gk = g * *image::kImageFloatF3F4;
  float vz = std::sqrt((two * rise) * g);
  const float disc = F(MultiplySubtractSingle(vz, vz, (dz * gk) * *image::kImageFloat9390));
  if (disc < zero) return args.next();
  const float time = (-vz - std::sqrt(disc)) / (gk * two);
  const float k = *image::kOne / time;
  const float vx = (p2->x - p1->x) * k;
  const float vy = (p2->y - p1->y) * k;
  if (*kLaunchLiftWord != 0) {
    const float apex2 = F(MultiplyAddSingle(vz, *image::kImageFloatF510, apex));
    vz = std::sqrt(((apex2 - p1->z) * two) * g);
  }
  // A flight time of 0 (the height lost in rounding) or a gravity with no root gives speeds
  // that are no numbers: such a launch launches nothing.
  if (!std::isfinite(vx) || !std::isfinite(vy) || !std::isfinite(vz)) return args.next();
  StoreVector(result, vx, vy, vz);
  return args.next();
}
VDK_GUEST_FUNCTION(kFnLaunchVelocity, FnLaunchVelocity);

}  // namespace tavo::script::queries
