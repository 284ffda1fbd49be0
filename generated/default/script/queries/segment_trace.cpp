// The segment trace: what a segment between two points meets first among the geometry of the
// volume that holds its start and of the volumes its portals lead to, and the collision of the
// game objects standing in that volume and in the linked volumes whose boxes the segment
// crosses. One segment is cast through every test: a hit shortens it, so each later test only
// looks nearer and the trace ends holding the nearest hit.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/resolved_call.h>

#include "engine/game/game_records.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_queries_api.h"
#include "engine/scene/scene_records.h"
#include "image_constants.h"
#include "render/collision/collision_api.h"
#include "render/scene_driver/scene_driver_api.h"
#include "render/scene_driver/scene_driver_records.h"
#include "script/queries/queries_api.h"
#include "script/queries/segment_trace_records.h"

namespace tavo::script::queries {

namespace {

using engine::objects::GameObject;
using engine::objects::ObjectInfo;
using engine::objects::VolumeDescriptor;
using engine::scene::SceneNode;
using engine::transform::Vector3;
using render::scene_driver::ListCell;
using NodePtr = vdk::GuestPtr<SceneNode>;
using Vec3Ptr = vdk::GuestPtr<Vector3>;
using WordPtr = vdk::GuestPtr<vdk::be_u32>;
using VolumePtr = vdk::GuestPtr<VolumeDescriptor>;

// The record of a volume node (0 for no node).
VolumePtr RecordOf(uint32_t volume_node) {
  return VolumePtr(volume_node == 0 ? 0u : static_cast<uint32_t>(NodePtr(volume_node)->owner));
}

using NodeTest = vdk::guest::ResolvedCall<decltype(engine::scene::kTraceSceneSegment)::Signature>;

// The segment every test of one trace casts: its start and its direction, which each hit
// shortens to end at the hit; and the scene's node test, looked up in the function table once
// for the many nodes of one trace.
struct Segment {
  Vec3Ptr start;
  Vec3Ptr direction;
  NodeTest node_test{engine::scene::kTraceSceneSegment.kAddress};
};

// Inlined into the object walk, where it runs once per candidate.
[[gnu::always_inline]] inline bool HitsNode(const Segment& segment, uint32_t node, WordPtr node_out,
                                            WordPtr material) {
  const vdk::GuestPtr<TraceState> state = kTraceState;
  return segment.node_test(segment.start, segment.direction, NodePtr(node),
                           state.Field(&TraceState::hit_point),
                           state.Field(&TraceState::hit_normal), node_out, material) != 0;
}

// An object node the object tests look at: its descriptor's behaviour word (the node's flag
// word) carries the traced flag and its collision byte the collides bit. A node without an
// object or a descriptor is none.
bool IsTraceCandidate(uint32_t node) {
  const uint32_t object = NodePtr(node)->owner;
  if (object == 0) return false;
  const uint32_t descriptor = vdk::GuestPtr<GameObject>(object)->descriptor;
  if (descriptor == 0) return false;
  const vdk::GuestPtr<ObjectInfo> info(descriptor);
  return (info->behaviour_flags & kTraceTestedFlag) != 0 &&
         (info->flags & kTraceCollidesBit) != 0;
}

// The game-object node at or above node (parents at +28), or 0 when the chain ends first.
uint32_t ObjectNodeAbove(uint32_t node, CellBudget& budget) {
  while (node != 0 && budget.Take()) {
    const NodePtr n(node);
    if (n->owner_kind == engine::scene::kOwnerGameObject) return node;
    node = n->parent.get().address();
  }
  return 0;
}

// The walk up from each hit takes from the list's budget too.
void TestObjectList(const Segment& segment, VolumePtr record, uint32_t ignored, WordPtr hit,
                    WordPtr material, CellBudget& budget) {
  uint32_t cell = record->first_object_cell;
  while (cell != 0 && budget.Take()) {
    const vdk::GuestPtr<ListCell> c(cell);
    const uint32_t node = c->item;
    cell = c->next.get().address();
    if (node == 0 || node == ignored || !IsTraceCandidate(node)) continue;
    if (!HitsNode(segment, node, hit, material)) continue;
    *hit = ObjectNodeAbove(*hit, budget);
    if (*hit != 0) kTraceState->hit_node = *hit;
  }
}

void GeometryPhase(const Segment& segment, uint32_t volume, WordPtr material) {
  const WordPtr hit_node = kTraceState.Field(&TraceState::hit_node);
  *ActiveSkipMask() = static_cast<uint32_t>(*kGeometrySkipMask);
  if (volume == 0) {
    const uint32_t root = engine::game::kLevelSceneRoot->get().address();
    if (root != 0) HitsNode(segment, root, hit_node, material);
    return;
  }
  HitsNode(segment, volume, hit_node, material);
  const VolumePtr record = RecordOf(volume);
  if (!record) return;
  uint32_t cell = record->first_portal_cell;
  const int32_t count = record->portal_count;
  CellBudget budget;
  for (int32_t i = 0; i < count && cell != 0 && budget.Take(); ++i) {
    const vdk::GuestPtr<PortalCell> portal(cell);
    if (portal->kind == kPortalKindEnd) break;
    const uint32_t target = portal->target;
    cell = portal->next;
    const VolumePtr target_record = RecordOf(target);
    if (target_record && target_record->skip_geometry == 0)
      HitsNode(segment, target, hit_node, material);
  }
}

void ObjectPhase(const Segment& segment, uint32_t volume, uint32_t ignored, WordPtr material) {
  *ActiveSkipMask() = 0;
  const VolumePtr record = RecordOf(volume);
  // Without a volume holding the start there are no object lists to test.
  if (!record) return;
  vdk::guest::StackLocal<vdk::be_u32> hit;
  CellBudget own;
  TestObjectList(segment, record, ignored, hit.ptr(), material, own);
  // The link list and the object lists it leads to share one budget.
  CellBudget linked_budget;
  uint32_t cell = record->first_link_cell;
  const int32_t count = record->link_count;
  for (int32_t i = 0; i < count && cell != 0 && linked_budget.Take(); ++i) {
    const vdk::GuestPtr<ListCell> c(cell);
    const VolumePtr linked = RecordOf(c->item);
    cell = c->next.get().address();
    if (!linked) continue;
    const vdk::GuestPtr<render::scene_driver::Volume> box(linked.address());
    if (render::collision::kIntersectSegmentBox(
            segment.start.address(), segment.direction.address(),
            render::scene_driver::GetVolumeMinCornerAddress(box).address(),
            render::scene_driver::GetVolumeMaxCornerAddress(box).address(), 0) == 0)
      continue;
    TestObjectList(segment, linked, ignored, hit.ptr(), material, linked_budget);
  }
}

}  // namespace

void TraceSegment(uint32_t ignored) {
  vdk::guest::Enter(kTraceSegment);
  const vdk::GuestPtr<TraceState> state = kTraceState;
  const uint32_t zero = vdk::guest::At<vdk::be_u32>(image::kZero.address());
  for (const Vec3Ptr v : {state.Field(&TraceState::hit_point), state.Field(&TraceState::hit_normal)})
    for (uint32_t k = 0; k < 3; ++k) v.As<vdk::be_u32>()[k] = zero;
  state->hit_node = 0;
  state->hit_material = 0;
  vdk::guest::StackLocal<vdk::be_u32> material;

  // The end point the callers give becomes the direction the node tests take.
  vdk::guest::StackLocal<Vector3> direction;
  direction->x = state->end.x - state->start.x;
  direction->y = state->end.y - state->start.y;
  direction->z = state->end.z - state->start.z;
  const Segment segment{.start = state.Field(&TraceState::start), .direction = direction.ptr()};

  const uint32_t root = engine::game::kLevelSceneRoot->get().address();
  const uint32_t volume =
      render::scene_driver::kFindVolumeForPoint(root, segment.start.address());
  const uint32_t mode = *kTraceMode;
  if (mode != kTraceObjectsOnly) GeometryPhase(segment, volume, material.ptr());
  if (mode != kTraceGeometryOnly) ObjectPhase(segment, volume, ignored, material.ptr());
  state->hit_material = static_cast<uint32_t>(*material);
}
VDK_GUEST_FUNCTION(kTraceSegment, TraceSegment);

}  // namespace tavo::script::queries
