// Function built-ins on the target's place in the world: one vector of its local or global
// transform (position, scale or an axis), optionally of one of its object's parts, and measures
// from the target to another object or a position record (position, facing angle, distance, one
// offset component or planar length, in world axes or the target's).
#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_api.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_api.h"
#include "script/queries/queries_api.h"
#include "script/queries/result_values.h"
#include "script/queries/script_addresses.h"
#include "script/queries/vector_results.h"
#include "script/typed_values/motion_procedure_records.h"

namespace tavo::script::queries {
namespace {

using builtins::ArgumentReader;
using engine::transform::Vector3;
namespace transform = engine::transform;
namespace scene = engine::scene;
namespace objects = engine::objects;

inline constexpr uint16_t kWrongIndexError = 39;
inline constexpr uint8_t kNoPart = 255;
// The part record (140 bytes) of an object's animation: its first word the part's node.
inline constexpr uint32_t kPartRecordSize = 140;
// The motion record's flag that makes index 247 answer the world's up axis.
inline constexpr uint32_t kMotionUpright = 0x8;
// The sign bit of a single.
inline constexpr uint32_t kSign = 0x80000000u;

uint32_t TranslationOf(uint32_t transform) {
  return transform::TranslationRowOf(transform::MatrixOf(transform::TransformPtr(transform)))
      .address();
}

// The game object of an object node, 0 for other nodes.
uint32_t ObjectOfNode(uint32_t node) {
  const scene::NodePtr n(node);
  return n->owner_kind == scene::kOwnerGameObject ? uint32_t{n->owner} : 0;
}

// The node of part b of the object node's animation, or the node itself when the part is missing
// (a part number past the animation's part count counts as missing).
uint32_t PartNode(uint32_t node, uint8_t b) {
  const uint32_t object = ObjectOfNode(node);
  if (object == 0) return node;
  const uint32_t animation = objects::component::ObjectRef(object)->animation;
  if (animation == 0) return node;
  const auto a = vdk::GuestPtr<objects::AnimationComponent>(animation);
  const uint32_t parts = a->channels;
  if (parts == 0 || b >= a->channel_count) return node;
  const uint32_t part = vdk::guest::At<vdk::be_u32>(parts + kPartRecordSize * b);
  return part != 0 ? part : node;
}

bool MotionUpright(uint32_t node) {
  const uint32_t object = ObjectOfNode(node);
  if (object == 0) return false;
  const uint32_t cell = objects::component::ObjectRef(object)->motion_link;
  if (cell == 0) return false;
  const uint32_t motion = objects::kReadCellWord(cell);
  return motion != 0 &&
         (vdk::GuestPtr<typed_values::MotionRecord>(motion)->behaviour_flags & kMotionUpright) != 0;
}

void CopyVectorFrom(uint32_t result, const vdk::guest::StackLocal<Vector3>& v) {
  CopyVector(result, v.address());
}

// The selectors of indices 4 to 16: bit 7 the target's own axes, the low bits the component.
uint32_t MeasureSelector(uint32_t index) {
  static constexpr uint8_t kSelectors[13] = {1, 2, 4, 3, 5, 6, 0, 129, 130, 132, 131, 133, 134};
  return index >= 4 && index <= 16 ? kSelectors[index - 4] : 0;
}

float Heading(uint32_t vector) {
  return interpreter::kWrapToRange(*image::kZero, *image::kAnglePeriod,
                                   interpreter::kVectorHeading(vector));
}

}  // namespace

uint32_t FuncGetNodeTransformVector(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncGetNodeTransformVector);
  const uint32_t index = builtins::OwnIndex(first);
  uint32_t node = builtins::ResolveFunctionTarget(owner, index);
  bool global = true;
  bool takes_part = false;
  switch (index) {
    case 244:
      global = false;
      break;
    case 246:
    case 247:
      break;
    case 299:
    case 302:
    case 303:
    case 304:
      takes_part = true;
      break;
    case 300:
    case 301:
      takes_part = true;
      global = false;
      break;
    default:
      interpreter::kReportScriptError(kWrongIndexError, 0);
      return first;
  }
  uint32_t next = first;
  if (takes_part) {
    next = interpreter::kEvaluateScriptNode(owner, next, result);
    const auto b = static_cast<uint8_t>(interpreter::ValueRef(result)->word[0]);
    if (b == kNoPart) {
      StoreZeroVector(result);
      return interpreter::kSkipToBlockEnd(next);
    }
    node = PartNode(node, b);
  }
  if (index >= 302) {
    next = interpreter::kEvaluateScriptNode(owner, next, result);
    global = interpreter::ValueRef(result)->word[0] != 0;
  }
  scene::kComputeNodeGlobalTransform(scene::NodePtr(node));
  const uint32_t t = global ? scene::NodePtr(node)->global.get().address()
                            : scene::NodePtr(node)->local.get().address();
  if (t == 0) {  // a node whose owner set no local transform
    StoreZeroVector(result);
    return next;
  }
  const transform::TransformPtr transform(t);
  vdk::guest::StackLocal<Vector3> x;
  vdk::guest::StackLocal<Vector3> y;
  vdk::guest::StackLocal<Vector3> z;
  switch (index) {
    case 244:
    case 301:
      transform::kGetTransformScale(transform, transform::Vector3Ptr(x.address()));
      CopyVectorFrom(result, x);
      break;
    case 246:
    case 303:
      transform::kGetTransformAxisX(transform, transform::Vector3Ptr(x.address()));
      CopyVectorFrom(result, x);
      break;
    case 302: {
      transform::kGetTransformAxisY(transform, transform::Vector3Ptr(y.address()));
      CopyVectorFrom(result, y);
      const interpreter::ValueRef value(result);
      for (uint32_t i = 0; i < 3; ++i) value->word[i] = value->word[i] ^ kSign;
      break;
    }
    case 299:
    case 300:
      CopyVector(result, TranslationOf(t));
      break;
    case 247:
      if (MotionUpright(node)) {
        const interpreter::ValueRef value(result);
        value->word[0] = *image::kZero.As<vdk::be_u32>();
        value->word[1] = *image::kZero.As<vdk::be_u32>();
        value->word[2] = *image::kOne.As<vdk::be_u32>();
        value->type = interpreter::kVectorValue;
        break;
      }
      [[fallthrough]];
    default:  // 304
      transform::kGetTransformAxes(transform, transform::Vector3Ptr(x.address()), transform::Vector3Ptr(y.address()), transform::Vector3Ptr(z.address()));
      CopyVectorFrom(result, z);
      break;
  }
  return next;
}
VDK_GUEST_FUNCTION(kFuncGetNodeTransformVector, FuncGetNodeTransformVector);

uint32_t FuncMeasureToObject(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncMeasureToObject);
  const uint32_t index = builtins::OwnIndex(first);
  const uint32_t a = builtins::ResolveFunctionTarget(owner, index);
  const uint32_t a_global = scene::NodePtr(a)->global.get().address();
  if (index == 0) {
    CopyVector(result, TranslationOf(a_global));
    return first;
  }
  ArgumentReader args(owner, first);
  if (index == 20) {
    const uint32_t record = args.RawWord();
    // A position record: a point and a reference node (20 bytes), where guest memory is.
    if (!ScriptAddressReadable(record, 20)) {
      CopyFloat(result, image::kZero.address());
      return args.next();
    }
    StoreFloat(result, interpreter::kDistanceToPosition(a, record));
    return args.next();
  }
  const uint32_t b = objects::NodeOfObject(args.Object()).address();
  if (b == 0) {  // no object, or one without a node: nothing to measure against
    CopyFloat(result, image::kZero.address());
    return args.next();
  }
  if (index == 2) {
    vdk::guest::StackLocal<Vector3> f;
    f->x = *image::kZero;
    f->y = *image::kMinusOne;
    f->z = *image::kZero;
    transform::kTransformDirection(transform::Vector3Ptr(f.address()), transform::TransformPtr(a_global), transform::Vector3Ptr(f.address()));
    const float h1 = Heading(f.address());
    const vdk::GuestPtr<transform::Vector4> pa(TranslationOf(a_global));
    const vdk::GuestPtr<transform::Vector4> pb(TranslationOf(scene::NodePtr(b)->global.get().address()));
    vdk::guest::StackLocal<Vector3> d;
    d->x = pb->x - pa->x;
    d->y = pb->y - pa->y;
    d->z = pb->z - pa->z;
    const float h2 = Heading(d.address());
    StoreFloat(result, *image::kAngleResultScale * interpreter::kAngleDifference(h1, h2));
    return args.next();
  }
  StoreFloat(result, interpreter::kMeasureNodeSeparation(a, b, MeasureSelector(index)));
  return args.next();
}
VDK_GUEST_FUNCTION(kFuncMeasureToObject, FuncMeasureToObject);

}  // namespace tavo::script::queries
