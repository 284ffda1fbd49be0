// Scene nodes placed, moved, turned and re-oriented in world space (the global transform written,
// the local one derived from it), and the dispatchers that carry a game object's motion record
// with its node.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_component_api.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "engine/transform/transform_ops_api.h"
#include "motion/animation/placement/node_placement_api.h"
#include "motion/animation/placement/node_placement_internal.h"

namespace tavo::motion::animation {

namespace {

using engine::scene::NodePtr;
using engine::scene::SceneNode;
using placement::TransformPtr;
using placement::Vector3;
using Vector3Ptr = vdk::GuestPtr<Vector3>;

TransformPtr GlobalOf(uint32_t node) {
  return vdk::guest::At<SceneNode>(node).global.get();
}

void Stamp(uint32_t node) {
  vdk::guest::At<SceneNode>(node).stamp = int32_t{*engine::scene::kGlobalUpdateStamp};
}

void SetAxes(TransformPtr t, uint32_t x, uint32_t y, uint32_t z) {
  engine::transform::kSetTransformAxes(t, Vector3Ptr(x), Vector3Ptr(y), Vector3Ptr(z));
}

// A result of 0 means that the node has no motion record, and callers test for it before they pass
// the address on.
uint32_t MotionRecordOf(uint32_t node) {
  return engine::objects::kGetNodeMotionRecord(NodePtr(node));
}

}  // namespace

// The update stamp stays as it was; callers that need it written use SetNodeWorldPositionStamped.
void SetNodeWorldPosition(uint32_t node, uint32_t position) {
  vdk::guest::Enter(kSetNodeWorldPosition);
  placement::PlaceAt(GlobalOf(node), position);
  engine::scene::kDeriveLocalTransform(NodePtr(node));
}
VDK_GUEST_FUNCTION(kSetNodeWorldPosition, SetNodeWorldPosition);

void SetNodeWorldPositionStamped(uint32_t node, uint32_t position) {
  vdk::guest::Enter<"SetNodeWorldPositionStamped">();
  placement::PlaceAt(GlobalOf(node), position);
  Stamp(node);
  engine::scene::kDeriveLocalTransform(NodePtr(node));
}

void PlaceFreeNodeAt(uint32_t node, uint32_t position) {
  vdk::guest::Enter(kPlaceFreeNodeAt);
  SetNodeWorldPosition(node, position);
}
VDK_GUEST_FUNCTION(kPlaceFreeNodeAt, PlaceFreeNodeAt);

void SetNodeLocalAxes(uint32_t node, uint32_t x, uint32_t y, uint32_t z) {
  vdk::guest::Enter(kSetNodeLocalAxes);
  // The local transform is the one written here, so no derivation follows: deriving it from the
  // unchanged global transform would replace the new axes.
  SetAxes(vdk::guest::At<SceneNode>(node).local.get(), x, y, z);
}
VDK_GUEST_FUNCTION(kSetNodeLocalAxes, SetNodeLocalAxes);

void SetNodeGlobalAxes(uint32_t node, uint32_t x, uint32_t y, uint32_t z) {
  vdk::guest::Enter(kSetNodeGlobalAxes);
  SetAxes(GlobalOf(node), x, y, z);
  engine::scene::kDeriveLocalTransform(NodePtr(node));
}
VDK_GUEST_FUNCTION(kSetNodeGlobalAxes, SetNodeGlobalAxes);

// A node without its global transform is left alone.
inline constexpr vdk::guest::EntrySet<kTransformNodeGlobal, kTransformNodeGlobalB>
    kTransformNodeGlobalEntries;
void TransformNodeGlobal(uint32_t node, uint32_t transform) {
  vdk::guest::Enter(kTransformNodeGlobalEntries);
  const TransformPtr global = GlobalOf(node);
  // An early return here also skips the stamp and the derivation, so the node keeps its whole
  // state.
  if (global.address() == 0) return;
  // The global transform is both the first operand and the destination, so the given transform
  // acts in world space, after the node's present pose.
  engine::transform::kMultiplyTransforms(global, TransformPtr(transform), global);
  // Brings the axes back to right angles after the product, so that rounding does not build up
  // over repeated moves.
  engine::transform::kOrthonormalizeTransform(global);
  Stamp(node);
  engine::scene::kDeriveLocalTransform(NodePtr(node));
}
VDK_GUEST_FUNCTION(kTransformNodeGlobalEntries, TransformNodeGlobal);

void MoveNodeGlobalBy(uint32_t node, uint32_t delta) {
  vdk::guest::Enter(kMoveNodeGlobalBy);
  placement::TranslateBy(GlobalOf(node), vdk::guest::At<Vector3>(delta));
  Stamp(node);
  engine::scene::kDeriveLocalTransform(NodePtr(node));
}
VDK_GUEST_FUNCTION(kMoveNodeGlobalBy, MoveNodeGlobalBy);

// Unlike MoveNodeGlobalBy, this turns the offset into an absolute position and leaves the stamp
// alone. A node at (1, 2, 3) moved by (0, 5, 0) is placed at (1, 7, 3).
void MoveNodeBy(uint32_t node, uint32_t delta) {
  vdk::guest::Enter(kMoveNodeBy);
  const auto row = engine::transform::TranslationRowOf(engine::transform::MatrixOf(GlobalOf(node)));
  const Vector3& v = vdk::guest::At<Vector3>(delta);
  const vdk::guest::StackLocal<Vector3> moved;
  moved->x = row->x + v.x;
  moved->y = row->y + v.y;
  moved->z = row->z + v.z;
  SetNodeWorldPosition(node, moved.address());
}
VDK_GUEST_FUNCTION(kMoveNodeBy, MoveNodeBy);

// ---- Object nodes: the node, then its motion record (none: the node alone)

void SetObjectNodeAxes(uint32_t node, uint32_t x, uint32_t y, uint32_t z) {
  vdk::guest::Enter(kSetObjectNodeAxes);
  SetAxes(GlobalOf(node), x, y, z);
  engine::scene::kDeriveLocalTransform(NodePtr(node));
  const uint32_t motion = MotionRecordOf(node);
  // The record receives the same axes as the node, so the next motion update does not turn the
  // object back.
  if (motion != 0) kSetMotionRecordAxes(motion, node, x, y, z);
}
VDK_GUEST_FUNCTION(kSetObjectNodeAxes, SetObjectNodeAxes);

void MoveObjectNodeBy(uint32_t node, uint32_t delta) {
  vdk::guest::Enter(kMoveObjectNodeBy);
  placement::TranslateBy(GlobalOf(node), vdk::guest::At<Vector3>(delta));
  Stamp(node);
  engine::scene::kDeriveLocalTransform(NodePtr(node));
  const uint32_t motion = MotionRecordOf(node);
  // The record takes the offset itself, not the node's new position, so its stored transforms keep
  // their distances from one another.
  if (motion != 0) kTranslateMotionRecord(motion, delta);
}
VDK_GUEST_FUNCTION(kMoveObjectNodeBy, MoveObjectNodeBy);

// The stamp is not written.
void MoveObjectNodeTo(uint32_t node, uint32_t position) {
  vdk::guest::Enter(kMoveObjectNodeTo);
  placement::PlaceAt(GlobalOf(node), position);
  engine::scene::kDeriveLocalTransform(NodePtr(node));
  const uint32_t motion = MotionRecordOf(node);
  // The record works out its own offset from its current transform, not from the node's. With
  // current at (1, 0, 0), previous at (0, 0, 0) and a target of (5, 0, 0), the offset is (4, 0,
  // 0), which puts current on the target and previous at (4, 0, 0).
  if (motion != 0) kMoveMotionRecordTo(motion, node, position);
}
VDK_GUEST_FUNCTION(kMoveObjectNodeTo, MoveObjectNodeTo);

void TransformLinkedNode(uint32_t node, uint32_t transform) {
  vdk::guest::Enter<"TransformLinkedNode">();
  // This returns early for a node without a global transform, but the motion record below is still
  // looked up and transformed.
  TransformNodeGlobal(node, transform);
  const uint32_t motion = MotionRecordOf(node);
  if (motion != 0) kTransformMotionRecord(motion, transform);
}

// ---- Dispatchers

void MoveNodeOrObjectBy(uint32_t node, uint32_t delta) {
  vdk::guest::Enter(kMoveNodeOrObjectBy);
  // The test is for the motion cell; the object form then looks up the record itself and moves the
  // node alone when that lookup gives 0. Both branches write the update stamp.
  if (placement::HasMotionCell(node)) {
    MoveObjectNodeBy(node, delta);
  } else {
    MoveNodeGlobalBy(node, delta);
  }
}
VDK_GUEST_FUNCTION(kMoveNodeOrObjectBy, MoveNodeOrObjectBy);

void TransformObjectNode(uint32_t node, uint32_t transform) {
  vdk::guest::Enter(kTransformObjectNode);
  // Both branches go through TransformNodeGlobal, so the node's own result is the same either way;
  // the object form adds the motion record.
  if (placement::HasMotionCell(node)) {
    TransformLinkedNode(node, transform);
  } else {
    TransformNodeGlobal(node, transform);
  }
}
VDK_GUEST_FUNCTION(kTransformObjectNode, TransformObjectNode);

void PlaceNodeOrObjectAt(uint32_t node, uint32_t position) {
  vdk::guest::Enter(kPlaceNodeOrObjectAt);
  // Neither branch writes the update stamp, in contrast to MoveNodeOrObjectBy.
  if (placement::HasMotionCell(node)) {
    MoveObjectNodeTo(node, position);
  } else {
    PlaceFreeNodeAt(node, position);
  }
}
VDK_GUEST_FUNCTION(kPlaceNodeOrObjectAt, PlaceNodeOrObjectAt);

void PlaceNodeByPose(uint32_t node, uint32_t x, uint32_t y, uint32_t z) {
  vdk::guest::Enter<"PlaceNodeByPose">();
  // Both branches set the global axes and derive the local transform without a stamp; they differ
  // only in whether the motion record follows.
  if (placement::HasMotionCell(node)) {
    SetObjectNodeAxes(node, x, y, z);
  } else {
    SetNodeGlobalAxes(node, x, y, z);
  }
}

}  // namespace tavo::motion::animation
