// The world position of the owner or the target, and the distance from the target to an object
// given as an argument: between their pivot points (a point fixed in the object's own frame, its
// transform origin for an object without one) or between their transform origins.

#include <bit>
#include <cmath>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_component_api.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_records.h"
#include "image_constants.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/queries/numbers_internal.h"

namespace tavo::script::queries {

using builtins::ArgumentReader;
using Function = interpreter::FunctionFn;
using interpreter::ValueRef;
namespace objects = engine::objects;
namespace transform = engine::transform;
using NodeRef = vdk::GuestPtr<engine::scene::SceneNode>;

namespace {

struct Point {
  float x, y, z;
};

// The node's global transform, 0 for no node or a node without one.
transform::TransformPtr GlobalOf(uint32_t node) {
  if (node == 0) return transform::TransformPtr(0);
  return NodeRef(node)->global;
}

Point Origin(transform::TransformPtr global) {
  const auto row = transform::TranslationRowOf(transform::MatrixOf(global));
  return {row->x, row->y, row->z};
}

// The pivot (the first three floats of the record at the node's +56) carried into the world,
// else the transform origin.
Point PivotPosition(uint32_t node, transform::TransformPtr global) {
  const uint32_t pivot = NodeRef(node)->collision_volume;
  if (pivot == 0) return Origin(global);
  vdk::guest::StackLocal<transform::Vector3> point;
  transform::kTransformPoint(point.ptr(), global, transform::Vector3Ptr(pivot));
  return {point->x, point->y, point->z};
}

float Distance(const Point& a, const Point& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  return std::sqrt(Fma(dz, dz, Fma(dy, dy, dx * dx)));
}

// The node of the game object an argument names; 0 for none, for a word that is no live game
// object (reported as script error 76), and for an object without a node.
uint32_t ObjectNode(uint32_t object) {
  return objects::NodeOfObject(builtins::CheckedObject(object)).address();
}

// The translation words of the node's global transform, moved unchanged; the zero vector for a
// node without one.
void StoreOrigin(uint32_t result, uint32_t node) {
  const ValueRef value(result);
  const transform::TransformPtr global = GlobalOf(node);
  if (global) {
    const auto words = transform::TranslationRowOf(transform::MatrixOf(global)).As<vdk::be_u32>();
    for (int k = 0; k < 3; ++k)
      value->word[k] = uint32_t{words[k]};
  } else {
    const uint32_t zero = vdk::guest::At<vdk::be_u32>(image::kZero.address());
    for (int k = 0; k < 3; ++k)
      value->word[k] = zero;
  }
  value->type = interpreter::kVectorValue;
}

}  // namespace

inline constexpr vdk::guest::Entry<0x8225FB58, Function> kFnOwnerPosition;
inline constexpr vdk::guest::Entry<0x8225FAF0, Function> kFnTargetPosition;
inline constexpr vdk::guest::Entry<0x8225F920, Function> kFnDistanceToObject;
inline constexpr vdk::guest::Entry<0x8225FA18, Function> kFnDistanceBetweenOrigins;

uint32_t OwnerPosition(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnOwnerPosition);
  StoreOrigin(result, owner);
  return first;
}
VDK_GUEST_FUNCTION(kFnOwnerPosition, OwnerPosition);

uint32_t TargetPosition(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnTargetPosition);
  StoreOrigin(result, builtins::ResolveFunctionTarget(owner, builtins::OwnIndex(first)));
  return first;
}
VDK_GUEST_FUNCTION(kFnTargetPosition, TargetPosition);

uint32_t DistanceToObject(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnDistanceToObject);
  const uint32_t target = builtins::ResolveFunctionTarget(owner, builtins::OwnIndex(first));
  ArgumentReader args(owner, first);
  const uint32_t node = ObjectNode(args.RawWord());
  const transform::TransformPtr node_global = GlobalOf(node);
  const transform::TransformPtr target_global = GlobalOf(target);
  if (!node_global || !target_global) {
    StoreFloat(result, 0.0f);  // no object to measure to
    return args.next();
  }
  const Point a = PivotPosition(node, node_global);
  const Point b = PivotPosition(target, target_global);
  StoreFloat(result, Distance(a, b));
  return args.next();
}
VDK_GUEST_FUNCTION(kFnDistanceToObject, DistanceToObject);

uint32_t DistanceBetweenOrigins(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnDistanceBetweenOrigins);
  const uint32_t target = builtins::ResolveFunctionTarget(owner, builtins::OwnIndex(first));
  ArgumentReader args(owner, first);
  const uint32_t word = args.RawWord();
  if (std::bit_cast<float>(word) == *image::kZero) {  // the no-object value
    const ValueRef value(result);
    value->word[0] = vdk::guest::At<vdk::be_u32>(image::kFarDistance.address());
    value->type = interpreter::kFloatValue;
    return args.next();
  }
  const transform::TransformPtr node_global = GlobalOf(ObjectNode(word));
  const transform::TransformPtr target_global = GlobalOf(target);
  if (!node_global || !target_global) {
    StoreFloat(result, 0.0f);
    return args.next();
  }
  StoreFloat(result, Distance(Origin(node_global), Origin(target_global)));
  return args.next();
}
VDK_GUEST_FUNCTION(kFnDistanceBetweenOrigins, DistanceBetweenOrigins);

}  // namespace tavo::script::queries
