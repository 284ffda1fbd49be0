// Motion-facing and node-vector procedures: the target's motion object turned to face a point of
// another object's frame or that object's position, and the word and three vectors of the
// target's node at +84 to +123 set.
#include <vdk/guest/guest.h>

#include "engine/objects/objects_component_api.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_records.h"
#include "motion/camera/camera_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/typed_values/motion_procedures_internal.h"

namespace tavo::script::typed_values {

using builtins::ArgumentReader;
using builtins::CheckedObject;
using builtins::OwnIndex;
using builtins::ResolveProcedureTarget;
using engine::scene::SceneNode;
using engine::transform::Transform;
using engine::transform::Vector3;
using vdk::guest::Enter;
using vdk::guest::Entry;
using vdk::guest::StackLocal;

namespace {
using Procedure = uint32_t(uint32_t owner, uint32_t first);
inline constexpr Entry<0x8224F2F0, Procedure> kProcFaceMotionTowards;
inline constexpr Entry<0x8224EEE8, Procedure> kProcSetNodeVectors;

// The node's global transform, 0 for no node or none yet.
uint32_t GlobalOf(uint32_t node) {
  return node == 0 ? 0 : vdk::GuestPtr<Transform>(vdk::GuestPtr<SceneNode>(node)->global).address();
}
vdk::GuestPtr<engine::transform::Vector4> PositionOf(uint32_t global) {
  return engine::transform::TranslationRowOf(
      engine::transform::MatrixOf(vdk::GuestPtr<Transform>(global)));
}
}  // namespace

// A reference object without a node (or a node without its transform) gives no point to face:
// the arguments are consumed as usual and nothing turns.
uint32_t ProcFaceMotionTowards(uint32_t owner, uint32_t first) {
  Enter(kProcFaceMotionTowards);
  const uint32_t index = OwnIndex(first);
  const uint32_t target = ResolveProcedureTarget(owner, index);
  ArgumentReader args(owner, first);
  const uint32_t reference = engine::objects::NodeOfObject(CheckedObject(args.RawWord())).address();
  const uint32_t motion = MotionRecordOf(target).address();
  if (motion == 0) return args.next();
  const uint32_t own_global = GlobalOf(target);
  if (own_global == 0) return args.next();
  const vdk::GuestPtr<engine::transform::Vector4> p = PositionOf(own_global);
  const float px = p->x;
  const float py = p->y;
  const float pz = p->z;
  StackLocal<Vector3> q;
  const uint32_t reference_global = GlobalOf(reference);
  if (index == 148) {
    const float x = args.Float();
    const float y = args.Float();
    const float z = args.Float();
    if (reference_global == 0) return args.next();
    q->x = x;
    q->y = y;
    q->z = z;
    engine::transform::kTransformPoint(engine::transform::Vector3Ptr(q.address()),
                                       engine::transform::TransformPtr(reference_global),
                                       engine::transform::Vector3Ptr(q.address()));
  } else if (index == 149) {
    if (reference_global == 0) return args.next();
    const vdk::GuestPtr<engine::transform::Vector4> s = PositionOf(reference_global);
    q->x = s->x;
    q->y = s->y;
    q->z = s->z;
  } else {
    return args.next();
  }
  StackLocal<Vector3> d;
  d->x = q->x - px;
  d->y = q->y - py;
  d->z = q->z - pz;
  motion::camera::kFaceMotionAlong(motion, d.address());
  return args.next();
}
VDK_GUEST_FUNCTION(kProcFaceMotionTowards, ProcFaceMotionTowards);

uint32_t ProcSetNodeVectors(uint32_t owner, uint32_t first) {
  Enter(kProcSetNodeVectors);
  const uint32_t index = OwnIndex(first);
  const vdk::GuestPtr<SceneNode> target(ResolveProcedureTarget(owner, index));
  ArgumentReader args(owner, first);
  if (index == 564) {
    target->lighting_mode = args.RawWord();
  } else if (index == 565) {
    for (Vector3& row : target->lighting) {
      args.Any();
      const interpreter::ScriptValue& v = args.value();
      // Moved as their words, so that every bit pattern arrives unchanged.
      vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&row.x)) = uint32_t{v.word[0]};
      vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&row.y)) = uint32_t{v.word[1]};
      vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&row.z)) = uint32_t{v.word[2]};
    }
  } else {
    interpreter::kReportScriptError(interpreter::kErrorIndexNotServedA, 0);
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kProcSetNodeVectors, ProcSetNodeVectors);

}  // namespace tavo::script::typed_values
