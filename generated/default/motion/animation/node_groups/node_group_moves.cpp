// Node groups moved together: by a vector, back onto the members' recorded positions, and given the
// recorded axes.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_component_api.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "engine/transform/transform_records.h"
#include "motion/animation/node_groups/node_groups_api.h"
#include "motion/animation/node_groups/node_groups_records.h"
#include "motion/animation/placement/node_placement_api.h"

namespace tavo::motion::animation {

namespace {

using engine::transform::Transform;
using engine::transform::TransformPtr;
using engine::transform::Vector3;
using vdk::be_u32;
using vdk::guest::At;

inline constexpr uint32_t kWord = 4;

// The scene node of a game-object member (its +4 record's node word), 0 when it has none.
uint32_t MemberObjectNode(uint32_t object) {
  if (object == 0) return 0;
  const uint32_t record = At<engine::objects::GameObject>(object).descriptor;
  if (record == 0) return 0;
  return engine::objects::kGetDescriptorNode(engine::objects::component::DescriptorRef(record))
      .address();
}

struct Member {
  uint32_t item;
  uint32_t kind;
  uint32_t transform;  // the recorded transform
};

// Calls visit(member) for each member in order while its kind is known (a member of another kind
// ends the walk, as do missing arrays); the count is read again after each member, and at most
// kMaxNodeGroupWalk members, and never more than the capacity the arrays hold, are visited.
template <typename Visit>
void ForEachMember(uint32_t group, Visit visit) {
  const NodeGroup& g = At<NodeGroup>(group);
  const uint32_t items = g.items;
  const uint32_t kinds = g.kinds;
  const uint32_t transforms = g.saved_transforms;
  const uint32_t capacity = g.capacity;
  if (items == 0 || kinds == 0) return;
  for (uint32_t i = 0;
       i < At<NodeGroup>(group).count && i < capacity && i < kMaxNodeGroupWalk; ++i) {
    const Member member{At<be_u32>(items + kWord * i), At<be_u32>(kinds + kWord * i),
                        transforms == 0 ? 0 : transforms + uint32_t{sizeof(Transform)} * i};
    if (member.kind != kGroupSceneNode && member.kind != kGroupObject &&
        member.kind != kGroupPositionRecord) {
      return;
    }
    visit(member);
  }
}

uint32_t TranslationOf(uint32_t transform) {
  return engine::transform::TranslationRowOf(engine::transform::MatrixOf(TransformPtr(transform)))
      .address();
}

uint32_t GroupTransform(uint32_t group) {
  return vdk::guest::AddressOf(&At<NodeGroup>(group).saved);
}

// The three axis rows of a transform, on the guest stack.
struct Axes {
  vdk::guest::StackLocal<Vector3> x, y, z;
  explicit Axes(uint32_t transform) {
    engine::transform::kGetTransformAxes(TransformPtr(transform), x.ptr(), y.ptr(), z.ptr());
  }
};

}  // namespace

void MoveNodeGroupBy(uint32_t group, uint32_t delta) {
  vdk::guest::Enter(kMoveNodeGroupBy);
  kMoveNodeBy(At<NodeGroup>(group).node, delta);
  ForEachMember(group, [&](const Member& m) {
    if (m.kind == kGroupSceneNode) {
      kMoveNodeBy(m.item, delta);
    } else if (m.kind == kGroupObject) {
      const uint32_t node = MemberObjectNode(m.item);
      if (node != 0) kMoveNodeOrObjectBy(node, delta);
    } else {
      kMovePositionRecordBy(m.item, delta);
    }
  });
}
VDK_GUEST_FUNCTION(kMoveNodeGroupBy, MoveNodeGroupBy);

void PlaceNodeGroup(uint32_t group) {
  vdk::guest::Enter(kPlaceNodeGroup);
  kSetNodeWorldPosition(At<NodeGroup>(group).node, TranslationOf(GroupTransform(group)));
  ForEachMember(group, [&](const Member& m) {
    if (m.transform == 0) return;
    const uint32_t p = TranslationOf(m.transform);
    if (m.kind == kGroupSceneNode) {
      kSetNodeWorldPosition(m.item, p);
    } else if (m.kind == kGroupObject) {
      const uint32_t node = MemberObjectNode(m.item);
      if (node != 0) kPlaceNodeOrObjectAt(node, p);
    } else {
      kSetPositionRecordWorld(m.item, p);
    }
  });
}
VDK_GUEST_FUNCTION(kPlaceNodeGroup, PlaceNodeGroup);

void AlignNodeGroupAxes(uint32_t group) {
  vdk::guest::Enter<"AlignNodeGroupAxes">();
  {
    const Axes lead(GroupTransform(group));
    kSetNodeLocalAxes(At<NodeGroup>(group).node, lead.x.address(), lead.y.address(),
                      lead.z.address());
  }
  ForEachMember(group, [&](const Member& m) {
    if (m.transform == 0) return;
    if (m.kind == kGroupSceneNode) {
      const Axes axes(m.transform);
      kSetNodeLocalAxes(m.item, axes.x.address(), axes.y.address(), axes.z.address());
    } else if (m.kind == kGroupObject) {
      const uint32_t node = MemberObjectNode(m.item);
      if (node == 0) return;
      const Axes axes(m.transform);
      PlaceNodeByPose(node, axes.x.address(), axes.y.address(), axes.z.address());
    }
  });
}

void RestoreNodeGroup(uint32_t group) {
  vdk::guest::Enter(kRestoreNodeGroup);
  PlaceNodeGroup(group);
  AlignNodeGroupAxes(group);
}
VDK_GUEST_FUNCTION(kRestoreNodeGroup, RestoreNodeGroup);

}  // namespace tavo::motion::animation
