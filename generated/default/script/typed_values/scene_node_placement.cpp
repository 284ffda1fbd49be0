// Putting an object's scene node at a new position: directly (a teleport) or through the motion
// subsystem's placement step.

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_axes_api.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/camera_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/typed_values/node_transform_records.h"
#include "script/typed_values/typed_values_api.h"

namespace tavo::script::typed_values {

namespace {

using engine::objects::GameObject;
using engine::scene::SceneNode;
using engine::transform::Transform;
using engine::transform::Vector3;
using NodePtr = vdk::GuestPtr<SceneNode>;

// Writes the position into the fourth row of the matrix, elements 12 to 14, which start 48 bytes
// in. A null transform is skipped, so a caller may pass a node's field unchecked. Kind 1 becomes 2
// along with the write; other kinds stay.
void SetTranslation(vdk::GuestPtr<Transform> t, uint32_t position) {
  if (t.address() == 0) return;
  if (t->kind == 1) t->kind = 2;
  auto to = vdk::GuestPtr<vdk::be_u32>(t.address() + offsetof(Transform, matrix) + 48);
  auto from = vdk::GuestPtr<vdk::be_u32>(position);
  // Copied as raw words, so the floats keep their exact bits.
  for (int i = 0; i < 3; ++i) to[i] = uint32_t{from[i]};
  t->matrix.m[15] = *image::kOne;
}

void Clear(Vector3& v) {
  v.x = *image::kZero;
  v.y = *image::kZero;
  v.z = *image::kZero;
}

// The transform's own axes installed again (its kind re-derived from them).
void ReinstallAxes(vdk::GuestPtr<Transform> t) {
  if (t.address() == 0) return;
  vdk::guest::StackLocal<Vector3> rows[3];
  engine::transform::kGetTransformAxes(t, rows[0].ptr(), rows[1].ptr(), rows[2].ptr());
  engine::transform::kSetTransformAxes(t, rows[0].ptr(), rows[1].ptr(), rows[2].ptr());
}

}  // namespace

// Teleports the node: global and local transforms receive the same position, with no conversion
// between them, and no motion step runs.
void PlaceNodeAt(uint32_t node, uint32_t position) {
  vdk::guest::Enter(kPlaceNodeAt);
  const NodePtr n(node);
  const uint32_t linked = interpreter::kGetMotionWord328(node);
  SetTranslation(n->global, position);
  SetTranslation(n->local, position);
  // The displacement kept in the linked motion record belongs to the old place, so it is zeroed
  // after the jump.
  if (linked != 0) Clear(vdk::GuestPtr<motion::camera::MotionStatus>(linked)->eye_displacement);
  if (engine::game::kIsLevelTransitionActive() != 0)
    engine::objects::kPlaceObjectInVolume(n, vdk::GuestPtr<Vector3>(position));
}
VDK_GUEST_FUNCTION(kPlaceNodeAt, PlaceNodeAt);

// Moves the node through the motion subsystem. Without an owner, or with an owner that has no
// motion link, it returns before anything is changed.
void MoveNodeTo(uint32_t node, uint32_t target, uint32_t second) {
  vdk::guest::Enter(kMoveNodeTo);
  const NodePtr n(node);
  const uint32_t object = n->owner;
  const uint32_t cell = object == 0 ? 0 : uint32_t{vdk::GuestPtr<GameObject>(object)->motion_link};
  if (cell == 0) return;
  // The link leads to a cell of two words: the motion handed to the step, then the placement
  // record, which may be 0.
  const uint32_t motion = vdk::guest::At<vdk::be_u32>(cell);
  const uint32_t linked = interpreter::kGetMotionWord328(node);
  const uint32_t placement = vdk::guest::At<vdk::be_u32>(cell + 4);
  struct Locals {
    Vector3 current;
    Vector3 second;
    Transform scratch_matrix;
    Vector3 scratch_vector;
  };
  vdk::guest::StackLocal<Locals> locals;
  if (vdk::GuestPtr<Transform>(n->global).address() != 0) {
    // The same translation row that SetTranslation writes: 4 bytes to the matrix, then 48 to
    // element 12.
    const auto from = vdk::GuestPtr<vdk::be_u32>(vdk::GuestPtr<Transform>(n->global).address() + 4 + 48);
    auto to = vdk::GuestPtr<vdk::be_u32>(locals.address() + offsetof(Locals, current));
    for (int i = 0; i < 3; ++i) to[i] = uint32_t{from[i]};
  }
  {
    // The step gets the address of this local copy, not the caller's own vector.
    const auto from = vdk::GuestPtr<vdk::be_u32>(second);
    auto to = vdk::GuestPtr<vdk::be_u32>(locals.address() + offsetof(Locals, second));
    for (int i = 0; i < 3; ++i) to[i] = uint32_t{from[i]};
  }
  motion::camera::kMovePlacedObject(motion, node, locals.address() + offsetof(Locals, current),
                                    target, locals.address() + offsetof(Locals, scratch_matrix),
                                    locals.address() + offsetof(Locals, scratch_vector),
                                    locals.address() + offsetof(Locals, second));
  // Done after the step, so that both kinds are derived from the axes as the step left them.
  ReinstallAxes(n->local);
  ReinstallAxes(n->global);
  if (placement != 0) {
    // The target is read again here, after the step, and recorded as the placement's position.
    const auto from = vdk::GuestPtr<vdk::be_u32>(target);
    auto& to = vdk::GuestPtr<PlacementRecord>(placement)->position;
    for (int i = 0; i < 3; ++i) to[i] = uint32_t{from[i]};
  }
  // Here the target displacement is cleared, where PlaceNodeAt clears the eye displacement.
  if (linked != 0) Clear(vdk::GuestPtr<motion::camera::MotionStatus>(linked)->target_displacement);
}
VDK_GUEST_FUNCTION(kMoveNodeTo, MoveNodeTo);

}  // namespace tavo::script::typed_values
