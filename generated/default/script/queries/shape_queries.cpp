// Measures of the n-th collision shape (1-based) of one of three of the target's collision lists:
// its extent along the three axes (a sphere's radius three times, a box's corner differences
// without their signs) and the unit axis along which a box is longest, optionally turned by the
// owner's global transform.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_zones_api.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_records.h"
#include "render/collision/collision_api.h"
#include "render/collision/collision_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_records.h"
#include "script/queries/queries_api.h"

namespace tavo::script::queries {

using builtins::ArgumentReader;
using engine::transform::Vector3;
using vdk::guest::Enter;
using vdk::guest::StackLocal;

namespace {

inline constexpr uint16_t kSphereShape = 7;
inline constexpr uint16_t kBoxShape = 8;

// The collision list of the member: the first of its three indices names list 1, then list 2,
// then list 0.
uint8_t ListOf(uint32_t index, uint32_t first_index) {
  static constexpr uint8_t kLists[3] = {1, 2, 0};
  return kLists[index - first_index];
}

// The shape of item n (1-based; the step count is the low 16 bits of n - 1), 0 for none.
uint32_t ShapeOf(uint32_t target, uint8_t list, uint32_t n) {
  return engine::objects::kGetListItemValue(list, static_cast<uint16_t>(n - 1u), target);
}

// The kind word of the shape's first part (0 without a shape or a kind array).
uint16_t ShapeKind(uint32_t shape) {
  if (shape == 0) return 0;
  const vdk::GuestPtr<render::collision::CollisionMesh> mesh(shape);
  const vdk::GuestPtr<vdk::be_u16> kinds = mesh->partKinds;
  return kinds.address() == 0 ? uint16_t{0} : uint16_t{kinds[0]};
}

// The two corners of a box's first element.
void BoxCorners(uint32_t shape, vdk::GuestPtr<Vector3> a, vdk::GuestPtr<Vector3> b) {
  StackLocal<vdk::be_u16> ia;
  StackLocal<vdk::be_u16> ib;
  render::collision::kGetCollisionPartIndexPair(shape, 0, 0, ia.address(), ib.address());
  render::collision::kGetCollisionVertex(shape, a.address(), *ia);
  render::collision::kGetCollisionVertex(shape, b.address(), *ib);
}

void StoreZero(const vdk::GuestPtr<Vector3>& v) {
  const uint32_t zero = vdk::guest::At<vdk::be_u32>(image::kZero.address());
  const vdk::GuestPtr<vdk::be_u32> w(v.address());
  w[0] = zero;
  w[1] = zero;
  w[2] = zero;
}

void ReportUnservedIndex() {
  interpreter::kReportScriptError(interpreter::kErrorIndexNotServedA, 0);
}

}  // namespace

uint32_t FnCollisionShapeExtent(uint32_t owner, uint32_t first, uint32_t result) {
  Enter(kFnCollisionShapeExtent);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const uint32_t target = builtins::ResolveFunctionTarget(owner, index);
  const uint32_t n = args.RawWord();
  if (index < 257 || index > 259) {
    ReportUnservedIndex();
    return args.next();
  }
  const uint32_t shape = ShapeOf(target, ListOf(index, 257), n);
  const vdk::GuestPtr<Vector3> out(result);
  switch (ShapeKind(shape)) {
    case kSphereShape: {
      StackLocal<Vector3> centre;
      StackLocal<vdk::be_u32> radius;
      render::collision::kGetMeshSphere(centre.address(), radius.address(), shape);
      const vdk::GuestPtr<vdk::be_u32> w(result);
      w[0] = *radius;
      w[1] = *radius;
      w[2] = *radius;
      break;
    }
    case kBoxShape: {
      StackLocal<Vector3> a;
      StackLocal<Vector3> b;
      BoxCorners(shape, a.ptr(), b.ptr());
      out->x = std::fabs(a->x - b->x);
      out->y = std::fabs(a->y - b->y);
      out->z = std::fabs(a->z - b->z);
      break;
    }
    default:
      StoreZero(out);
      break;
  }
  interpreter::ValueRef(result)->type = interpreter::kVectorValue;
  return args.next();
}
VDK_GUEST_FUNCTION(kFnCollisionShapeExtent, FnCollisionShapeExtent);

uint32_t FnCollisionShapeMainAxis(uint32_t owner, uint32_t first, uint32_t result) {
  Enter(kFnCollisionShapeMainAxis);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const uint32_t target = builtins::ResolveFunctionTarget(owner, index);
  const uint32_t n = args.RawWord();
  const uint32_t world = args.RawWord();
  if (index < 254 || index > 256) {
    ReportUnservedIndex();
    return args.next();
  }
  StackLocal<Vector3> v;
  StoreZero(v.ptr());
  const uint32_t shape = ShapeOf(target, ListOf(index, 254), n);
  if (ShapeKind(shape) == kBoxShape) {
    StackLocal<Vector3> a;
    StackLocal<Vector3> b;
    BoxCorners(shape, a.ptr(), b.ptr());
    const float dx = b->x - a->x, dy = b->y - a->y, dz = b->z - a->z;
    const uint32_t one = vdk::guest::At<vdk::be_u32>(image::kOne.address());
    const vdk::GuestPtr<vdk::be_u32> w(v.address());
    if (dx > dy && dz < dx) w[0] = one;
    if (dx < dy && dy > dz) w[1] = one;
    if (dx < dz && dz > dy) w[2] = one;
  }
  // The owner's global transform, not the target's.
  if (world == 1) {
    const vdk::GuestPtr<engine::transform::Transform> global =
        vdk::GuestPtr<engine::scene::SceneNode>(owner)->global;
    engine::transform::kRotateDirection(v.ptr(), global, v.ptr());
  }
  *vdk::GuestPtr<Vector3>(result) = *v;
  interpreter::ValueRef(result)->type = interpreter::kVectorValue;
  return args.next();
}
VDK_GUEST_FUNCTION(kFnCollisionShapeMainAxis, FnCollisionShapeMainAxis);

}  // namespace tavo::script::queries
