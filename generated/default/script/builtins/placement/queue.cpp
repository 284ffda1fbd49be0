// The node-placement queue's drain and its three request handlers: attaching a node to a point of
// another object's model, aiming it by two directions, and snapping it onto another node. Each
// writes the node's global transform, tells the object's motion record, and settles the node
// (local transform from the parent, children marked out of date, the subtree recomputed).

#include "engine/objects/objects_records.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_records.h"
#include "engine/scene/scene_walks.h"
#include "engine/transform/transform_api.h"
#include "motion/camera/camera_api.h"
#include "script/builtins/builtins_api.h"
#include "script/builtins/placement/nodes_internal.h"
#include "script/builtins/placement/orient_internal.h"
#include "script/builtins/placement/queue_records.h"

namespace tavo::script::builtins {

using engine::objects::AnimationComponent;
using engine::objects::GameObject;
using engine::scene::SceneNode;
using engine::transform::Transform;
using engine::transform::Vector3;
using NodePtr = vdk::GuestPtr<SceneNode>;

inline constexpr vdk::guest::Entry<0x82246BD0, void(vdk::GuestPtr<NodePlacementRequest> request)>
    kApplyAttachToPointRequest;
inline constexpr vdk::guest::Entry<0x82246D90, void(vdk::GuestPtr<NodePlacementRequest> request)>
    kApplyAimRequest;
inline constexpr vdk::guest::Entry<0x82246EA0, void(vdk::GuestPtr<NodePlacementRequest> request)>
    kApplySnapToNodeRequest;

uint32_t ObjectMotionRecord(uint32_t node) {
  if (node == 0) return 0;
  const uint32_t object = NodePtr(node)->owner;
  if (object == 0) return 0;
  const uint32_t cell = vdk::GuestPtr<GameObject>(object)->motion_link;
  if (cell == 0) return 0;
  return vdk::guest::At<vdk::be_u32>(cell);
}

uint32_t ModelPointNode(uint32_t node, uint32_t point, bool* found) {
  *found = false;
  const uint32_t object = NodePtr(node)->owner;
  if (object == 0) return 0;
  const vdk::GuestPtr<AnimationComponent> model(vdk::GuestPtr<GameObject>(object)->animation);
  if (model.address() == 0) return 0;
  // The model's point array (140-byte records, first word the point's node) and its count: the
  // object layer keeps the number of points there, so an index at the count is past the array.
  const uint32_t points = model->channels;
  if (points == 0 || point >= model->channel_count) return 0;
  *found = true;
  return vdk::guest::At<vdk::be_u32>(points + kModelPointSize * point);
}

void MarkChildrenOutOfDate(NodePtr node) {
  engine::scene::WalkSiblingChain("MarkChildrenOutOfDate", node->first_child, [](NodePtr child) {
    engine::scene::kInvalidateSubtreeStamps(child);
    return true;
  });
}

namespace {

// Local transform from the parent, the children marked out of date, the subtree recomputed.
void SettleNode(NodePtr node) {
  if (NodePtr(node->parent)) engine::scene::kDeriveLocalTransform(node);
  MarkChildrenOutOfDate(node);
  engine::scene::kUpdateSubtreeTransforms(node);
}

void NotifyMotion(NodePtr node) {
  const uint32_t motion = ObjectMotionRecord(node.address());
  if (motion != 0)
    motion::camera::kSyncMotionToTransform(motion,
                                           vdk::GuestPtr<Transform>(node->global).address());
}

// The node's parent's global transform, recomputed when it has one.
void RefreshParent(NodePtr node) {
  const NodePtr parent = node->parent;
  if (parent) engine::scene::kComputeNodeGlobalTransform(parent);
}

}  // namespace

void ApplyAttachToPointRequest(vdk::GuestPtr<NodePlacementRequest> request) {
  vdk::guest::Enter(kApplyAttachToPointRequest);
  const auto fields = request.As<AttachToPointFields>();
  if (fields->node == 0 || fields->other == 0) return;
  bool found = false;
  const uint32_t point = ModelPointNode(fields->other, fields->point, &found);
  if (!found || point == 0) return;
  const NodePtr anchor(point);
  const NodePtr node(fields->node);
  engine::scene::kComputeNodeGlobalTransform(anchor);
  RefreshParent(node);

  const vdk::GuestPtr<Transform> anchor_global(anchor->global);
  vdk::guest::StackLocal<Vector3> position;
  engine::transform::kTransformDirection(position.ptr(), anchor_global,
                                         fields.Field(&AttachToPointFields::offset));
  const auto& translation = anchor_global->matrix.m;
  position->x = float{position->x} + float{translation[12]};
  position->y = float{position->y} + float{translation[13]};
  position->z = float{position->z} + float{translation[14]};

  const uint32_t motion = ObjectMotionRecord(node.address());
  if (motion != 0) motion::camera::kMotionPlaceAt(motion, node.address(), position.address());

  const vdk::GuestPtr<Transform> global(node->global);
  *global = Transform(*anchor_global);
  if (global->kind == engine::transform::kKindIdentity)
    global->kind = engine::transform::kKindTranslation;
  global->matrix.m[12] = float{position->x};
  global->matrix.m[13] = float{position->y};
  global->matrix.m[14] = float{position->z};
  global->matrix.m[15] = *image::kOne;

  NotifyMotion(node);
  SettleNode(node);
}
VDK_GUEST_FUNCTION(kApplyAttachToPointRequest, ApplyAttachToPointRequest);

void ApplyAimRequest(vdk::GuestPtr<NodePlacementRequest> request) {
  vdk::guest::Enter(kApplyAimRequest);
  const auto fields = request.As<AimFields>();
  if (fields->node == 0) return;
  const NodePtr node(fields->node);
  engine::scene::kComputeNodeGlobalTransform(node);
  const vdk::GuestPtr<Transform> global(node->global);
  vdk::guest::StackLocal<AxisRows> directions;  // x: A, y: B
  const auto a = directions.ptr().Field(&AxisRows::x);
  const auto b = directions.ptr().Field(&AxisRows::y);
  *a = Vector3(fields->a);
  *b = Vector3(fields->b);
  if (fields->world == 0) {
    engine::transform::kTransformDirection(a, global, a);
    engine::transform::kTransformDirection(b, global, b);
  }
  const PackedVector pa = PackVector(a);
  const PackedVector pb = PackVector(b);
  OrientTransformByVectors(global, pa.xy, pa.z, pb.xy, pb.z, fields->mode);
  SettleNode(node);
  NotifyMotion(node);
}
VDK_GUEST_FUNCTION(kApplyAimRequest, ApplyAimRequest);

void ApplySnapToNodeRequest(vdk::GuestPtr<NodePlacementRequest> request) {
  vdk::guest::Enter(kApplySnapToNodeRequest);
  const auto fields = request.As<SnapToNodeFields>();
  if (fields->source == 0 || fields->node == 0) return;
  const NodePtr source(fields->source);
  const NodePtr node(fields->node);
  engine::scene::kComputeNodeGlobalTransform(source);
  RefreshParent(node);
  *vdk::GuestPtr<Transform>(node->global) = Transform(*vdk::GuestPtr<Transform>(source->global));
  NotifyMotion(node);
  SettleNode(node);
}
VDK_GUEST_FUNCTION(kApplySnapToNodeRequest, ApplySnapToNodeRequest);

void DrainNodePlacementQueue() {
  vdk::guest::Enter(kDrainNodePlacementQueue);
  // The count is read again before every entry (a handler may not add any, but the queue's own
  // rule is to re-read); entries past the queue's 20 are never read, whatever the count says.
  for (uint16_t i = 0; i < *kPlacementQueueCount && i < kPlacementQueueCapacity; ++i) {
    const vdk::GuestPtr<NodePlacementRequest> request = kPlacementQueueEntries + i;
    switch (request->kind) {
      case kPlaceAttachToPoint:
        ApplyAttachToPointRequest(request);
        break;
      case kPlaceAim:
        ApplyAimRequest(request);
        break;
      case kPlaceSnapToNode:
        ApplySnapToNodeRequest(request);
        break;
      default:
        break;
    }
  }
  *kPlacementQueueCount = 0;
}
VDK_GUEST_FUNCTION(kDrainNodePlacementQueue, DrainNodePlacementQueue);

}  // namespace tavo::script::builtins
