// Moving or turning one node in world space and carrying along what the owner's variables name.

#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/objects/live_records.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_ops_api.h"
#include "motion/animation/animation_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/typed_values/node_transform_records.h"
#include "script/typed_values/typed_values_api.h"

namespace tavo::script::typed_values {

namespace {

using builtins::ArgumentReader;
using engine::scene::SceneNode;
using engine::transform::Transform;
using engine::transform::Vector3;

// The index a procedure returns also covers the variable references read by the sweep it calls,
// not just its own arguments.
inline constexpr vdk::guest::Entry<0x8224D870, uint32_t(uint32_t owner, uint32_t first)>
    kProcMoveNodeWithReferences;
inline constexpr vdk::guest::Entry<0x8224DE08, uint32_t(uint32_t owner, uint32_t first)>
    kProcRotateNodeWithReferences;

// The node a script names, or 0 (reported) when no live object node is there; one without a
// global transform is none either.
vdk::GuestPtr<SceneNode> ScriptNode(ArgumentReader& args) {
  // The global transform is tested here because both procedures read and write it without a
  // further test.
  const vdk::GuestPtr<SceneNode> node(builtins::CheckedNode(args.RawWord()));
  if (node.address() == 0 || vdk::GuestPtr<Transform>(node->global).address() == 0) return vdk::GuestPtr<SceneNode>(0);
  return node;
}


}  // namespace

uint32_t ProcMoveNodeWithReferences(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kProcMoveNodeWithReferences);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const vdk::GuestPtr<SceneNode> node = ScriptNode(args);
  vdk::guest::StackLocal<Vector3> position;
  args.Vector(position.ptr());
  // This is where the variable references start, behind the node and the position. It is kept
  // because the sweep begins there and the early returns need it.
  const uint32_t after = args.next();
  if (node.address() == 0) return args.SkipRest();
  const vdk::GuestPtr<Transform> g = node->global;
  vdk::guest::StackLocal<Vector3> delta;
  // The offset must be taken before the new position overwrites the old. A node going from x = 10
  // to x = 14 gives 4, and the referenced objects are moved by that same 4.
  delta->x = position->x - g->matrix.m[12];
  delta->y = position->y - g->matrix.m[13];
  delta->z = position->z - g->matrix.m[14];
  // An identity transform becomes a translation, so that its kind agrees with the position written
  // next.
  if (g->kind == 1) g->kind = 2;
  g->matrix.m[12] = position->x;
  g->matrix.m[13] = position->y;
  g->matrix.m[14] = position->z;
  g->matrix.m[15] = *image::kOne;
  // The local transform is derived only after the global one is complete; the translation is then
  // logged with the same offset the references receive.
  engine::scene::StampAndDeriveLocal(node);
  motion::animation::kLogNodeTranslation(node.address(), delta.address());
  // The subtraction is unsigned, so an index below the first code wraps to a huge number and one
  // comparison rejects both sides. The node has already moved by now; only the references are left
  // out.
  const uint32_t case_index = index - node_index::kMoveWithReferences;
  if (case_index >= node_index::kMoveWithReferencesCount) {
    interpreter::kReportScriptError(interpreter::kErrorIndexNotServedA, 0);
    return after;
  }
  // The codes come in groups of five, and the place within the group is the count handed to the
  // sweep: case 7 gives 7 % 5 = 2. A count of 0 moves the node alone.
  const uint32_t count = case_index % 5;
  if (count == 0) return after;
  const uint32_t next = kTranslateReferencedObjects(owner, after, args.value_address(),
                                                    delta.address(), node.address(), count);
  *kSweepDoneWord = 0;
  return next;
}
VDK_GUEST_FUNCTION(kProcMoveNodeWithReferences, ProcMoveNodeWithReferences);

// Turns the node first and then hands the same rotation to the sweep over the references. Unlike
// the move, it checks the index before changing the node.
uint32_t ProcRotateNodeWithReferences(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kProcRotateNodeWithReferences);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const vdk::GuestPtr<SceneNode> node = ScriptNode(args);
  const float angle = args.Float() * *image::kAngleArgumentScale;
  const uint32_t case_index = index - node_index::kRotateWithReferences;
  vdk::guest::StackLocal<Vector3> axis;
  // Only these codes carry an axis argument. It must be read before the next index is taken, or
  // the sweep would start on the axis instead of the first reference.
  if (index >= node_index::kRotateAboutGivenAxis &&
      index < node_index::kRotateWithReferences + node_index::kRotateWithReferencesCount) {
    args.Vector(axis.ptr());
    const float x = axis->x, y = axis->y, z = axis->z;
    // The axis is brought to length one, so a script may give it in any length: (0, 3, 4) has the
    // sum 25 and the scale 0.2, giving (0, 0.6, 0.8).
    const float sum = vdk::ppc::MultiplyAddSingle(z, z, vdk::ppc::MultiplyAddSingle(y, y, x * x));
    const float scale = *image::kOne / std::sqrt(sum);
    axis->x = x * scale;
    axis->y = y * scale;
    axis->z = z * scale;
  }
  const uint32_t after = args.next();
  if (node.address() == 0) return args.SkipRest();
  // A code outside the rotation codes builds no rotation: the node keeps its transform.
  if (case_index >= node_index::kRotateWithReferencesCount) {
    interpreter::kReportScriptError(interpreter::kErrorIndexNotServedA, 0);
    return after;
  }
  // The global transform is computed afresh first, so that the turn builds on the node's current
  // placement.
  engine::scene::kComputeNodeGlobalTransform(node);
  const vdk::GuestPtr<Transform> g = node->global;
  vdk::guest::StackLocal<Transform> rotation;
  // The index goes along because it selects the kind of rotation; axis is filled only for the
  // codes with a given axis.
  kBuildAxisRotation(index, 0, axis.ptr(), rotation.ptr(), angle);
  engine::transform::kMultiplyTransforms(g, g, rotation.ptr());
  // Repeated products let rounding errors bend the axes, so they are made perpendicular and of
  // unit length again before the local transform is derived.
  engine::transform::kOrthonormalizeTransform(g);
  engine::scene::StampAndDeriveLocal(node);
  const uint32_t count = case_index % 5;
  if (count == 0) return after;
  // The references receive the rotation itself, not the node's resulting transform, together with
  // the address of the node that was turned.
  return kTransformReferencedObjects(owner, after, args.value_address(), rotation.address(),
                                     node.address(), count);
}
VDK_GUEST_FUNCTION(kProcRotateNodeWithReferences, ProcRotateNodeWithReferences);

}  // namespace tavo::script::typed_values
