// The ground probe: the nearest surface below an object that it may stand on, and the height
// value handed to the renderer for objects drawn with the height shader.
#include <cmath>

#include "engine/objects/objects_component_api.h"
#include "engine/scene/scene_queries_api.h"
#include "render/collision/collision_api.h"
#include "render/core/core_api.h"
#include "render/resources/render_mesh_api.h"
#include "render/scene_driver/ground_quads/ground_probe_internal.h"
#include "render/scene_driver/ground_quads/ground_quads_api.h"
#include "render/scene_driver/scene_driver_api.h"
#include "render/spatial/spatial_api.h"

namespace tavo::render::scene_driver {

namespace {

using vdk::guest::StackLocal;

// An object that can be ground for another's probe.
bool IsGroundCandidate(NodePtr node) {
  const auto class_record = ClassRecordOf(node);
  if (class_record.address() == 0) return false;
  return (ObjectFlagsOf(node) & kObjectIsGround) != 0 &&
         (class_record->flags & kClassProbes) != 0;
}

// One node test: the segment against the node's subtree. A hit shortens the segment; the result
// tells whether the nearest surface so far can be stood on.
bool HitsNode(vdk::GuestPtr<ProbeSegment> probe, uint32_t node) {
  const uint32_t hit = engine::scene::kTraceSceneSegment(
      probe.Field(&ProbeSegment::start), probe.Field(&ProbeSegment::delta), NodePtr(node),
      probe.Field(&ProbeSegment::hit_point), probe.Field(&ProbeSegment::hit_normal),
      probe.Field(&ProbeSegment::hit_surface), vdk::GuestPtr<vdk::be_u32>(0));
  return hit != 0;
}
bool TestNode(vdk::GuestPtr<ProbeSegment> probe, uint32_t node) {
  return HitsNode(probe, node) && probe->hit_normal.z > kSlopeLimit;
}

// The items of at most limit cells of a list from first, in order, each cell taken from the
// probe's budget (bounded: level data may loop).
template <typename Visit>
void ForEachItem(uint32_t first, uint32_t limit, uint32_t& budget, Visit visit) {
  uint32_t cell = first;
  for (uint32_t n = 0; cell != 0 && n < limit && n < kProbeListLimit && budget != 0; ++n) {
    --budget;
    const vdk::GuestPtr<ListCell> at(cell);
    visit(static_cast<uint32_t>(at->item));
    cell = at->next.get().address();
  }
}

// The ground objects of a volume's members (except the probing node) met by the segment.
bool TestMembers(vdk::GuestPtr<ProbeSegment> probe, vdk::GuestPtr<Volume> volume, uint32_t skip,
                 uint32_t& budget) {
  bool result = false;
  ForEachItem(volume->members.head.get().address(), kProbeListLimit, budget, [&](uint32_t c) {
    if (c != 0 && c != skip && IsGroundCandidate(NodePtr(c))) result |= TestNode(probe, c);
  });
  return result;
}

}  // namespace

vdk::GuestPtr<Volume> VolumeOf(uint32_t volume_node) {
  if (volume_node == 0) return vdk::GuestPtr<Volume>(0);
  return vdk::GuestPtr<Volume>(NodePtr(volume_node)->owner);
}

vdk::GuestPtr<engine::objects::GameObject> GameObjectOf(NodePtr node) {
  if (node.address() == 0) return vdk::GuestPtr<engine::objects::GameObject>(0);
  return vdk::GuestPtr<engine::objects::GameObject>(node->owner);
}

vdk::GuestPtr<engine::objects::DescriptorComponent> ClassRecordOf(NodePtr node) {
  const auto object = GameObjectOf(node);
  if (object.address() == 0) return vdk::GuestPtr<engine::objects::DescriptorComponent>(0);
  return vdk::GuestPtr<engine::objects::DescriptorComponent>(object->descriptor);
}

vdk::GuestPtr<engine::objects::AnimationComponent> DrawInfoOf(NodePtr node) {
  const auto object = GameObjectOf(node);
  if (object.address() == 0) return vdk::GuestPtr<engine::objects::AnimationComponent>(0);
  return vdk::GuestPtr<engine::objects::AnimationComponent>(object->animation);
}

uint32_t ObjectFlagsOf(NodePtr node) {
  if (ClassRecordOf(node).address() == 0) return 0;
  return engine::objects::kGetNodeBehaviourFlags(node);
}

bool IsLeftOutOfProbing(NodePtr node) {
  const auto class_record = ClassRecordOf(node);
  if ((node->flags & kNodeMarked) != 0 || class_record.address() == 0 ||
      (class_record->flags & kClassProbes) == 0)
    return true;
  return (ObjectFlagsOf(node) & kObjectFades) != 0 && spatial::kGetDistanceValue() == 0.0f;
}

Vector3 NodeTranslation(NodePtr node) {
  const auto row = engine::transform::TranslationRowOf(engine::transform::MatrixOf(node->global.get()));
  return Vector3{row->x, row->y, row->z};
}

void StartProbe(vdk::GuestPtr<ProbeSegment> probe, const Vector3& start, float delta_z) {
  const auto set = [](Vector3& v, float x, float y, float z) {
    v.x = x;
    v.y = y;
    v.z = z;
  };
  probe->start = start;
  set(probe->delta, 0.0f, 0.0f, delta_z);
  set(probe->hit_point, 0.0f, 0.0f, 0.0f);
  set(probe->hit_normal, 0.0f, 0.0f, 0.0f);
  probe->hit_surface = 0;
}

bool ProbeSurfacesBelow(vdk::GuestPtr<ProbeSegment> probe, NodePtr node, uint32_t volume_node,
                        bool quad_masks) {
  // An object carried by a game object node stands on its carrier or on nothing.
  const NodePtr parent = node->parent.get();
  if (parent.address() != 0 && (parent->owner_kind & kCarriedByObject) != 0) {
    if (!IsGroundCandidate(parent) || !HitsNode(probe, parent.address())) return false;
    return probe->hit_normal.z > kSlopeLimit;
  }

  const vdk::GuestPtr<Volume> volume = VolumeOf(volume_node);
  if (volume.address() == 0) return false;
  uint32_t budget = kProbeWalkLimit;
  bool result = TestMembers(probe, volume, node.address(), budget);

  if (quad_masks) *SegmentExclusionMask() = kGroundExclusionMask;
  result |= TestNode(probe, volume_node);
  if (quad_masks) *SegmentExclusionMask() = 0;

  ForEachItem(volume->group.head.get().address(), volume->group.count, budget, [&](uint32_t g) {
    const vdk::GuestPtr<Volume> other = VolumeOf(g);
    if (other.address() == 0) return;
    if (collision::kIntersectSegmentBox(probe.Field(&ProbeSegment::start).address(),
                                        probe.Field(&ProbeSegment::delta).address(),
                                        GetVolumeMinCornerAddress(other).address(),
                                        GetVolumeMaxCornerAddress(other).address(), 0) != 0)
      result |= TestMembers(probe, other, 0, budget);
  });

  // The mask stays set after the neighbours: it holds until the next quad build starts.
  if (quad_masks) *SegmentExclusionMask() = kGroundExclusionMask;
  ForEachItem(volume->neighbours.head.get().address(), volume->neighbours.count, budget,
              [&](uint32_t n) {
                if (n != 0) result |= TestNode(probe, n);
              });
  return result;
}

uint32_t ProbeGroundBelow(uint32_t point, uint32_t out_hit, float max_distance, uint32_t node,
                          uint32_t volume_node) {
  vdk::guest::Enter<"ProbeGroundBelow">();
  if (IsLeftOutOfProbing(NodePtr(node)) || point == 0) return 0;
  const vdk::GuestPtr<Vector3> at(point);
  StackLocal<ProbeSegment> probe;
  StartProbe(probe.ptr(), *at, -max_distance);
  const bool result = ProbeSurfacesBelow(probe.ptr(), NodePtr(node), volume_node, false);
  if (result && out_hit != 0) {
    *vdk::GuestPtr<Vector3>(out_hit) = probe->hit_point;
    *at = probe->start;
  }
  return result ? 1 : 0;
}

uint32_t PublishHeightAboveGround(uint32_t node, uint32_t volume_node) {
  vdk::guest::Enter<"PublishHeightAboveGround">();
  // The volume node is no mesh part: the texture-name test sees a part without a material.
  const uint32_t qualifies = resources::NeedsRenderMesh7(node, 0, kPartWithoutMaterial.address());
  if (qualifies == 0) return 0;

  StackLocal<Vector3> from;
  StackLocal<Vector3> first;
  StackLocal<Vector3> second;
  Vector3 p = NodeTranslation(NodePtr(node));
  p.z = p.z + kGroundProbeLift;
  *from = p;
  float value;
  if (ProbeGroundBelow(from.address(), first.address(), kHeightProbeDistance, node,
                       volume_node) == 0) {
    // Nothing to stand on within reach: the height is the probe's length, with no layer below.
    value = kHeightProbeDistance + kHeightProbeDistance;
  } else {
    const float dz = std::fabs(static_cast<float>(from->z) - first->z);
    from->z = p.z - (dz + kHeightProbeGap - kGroundProbeLift);
    const uint32_t below = ProbeGroundBelow(from.address(), second.address(),
                                            kHeightProbeDistance, node, volume_node);
    value = dz + kHeightProbeDistance;
    if (below != 0) {
      const float d = std::fabs(static_cast<float>(first->z) - second->z);
      if (d >= kMinLayerThickness && d < kHeightProbeDistance) value = dz + (d - 1.0f);
    }
  }
  core::SetHeightAboveGround(value);
  return qualifies;
}

}  // namespace tavo::render::scene_driver
