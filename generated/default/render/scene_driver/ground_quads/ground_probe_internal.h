// What the ground probe and the quad builder share: the object records they read, the probe's
// segment state and the walk over the surfaces below an object.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_records.h"
#include "render/scene_driver/scene_driver_records.h"

namespace tavo::render::scene_driver {

using engine::scene::NodePtr;
using engine::transform::Vector3;

// The probe's working state in guest memory: the segment, shortened by every hit the node test
// reports, and the nearest hit's point, normal and surface node.
struct ProbeSegment {
  Vector3 start;
  Vector3 delta;
  Vector3 hit_point;
  Vector3 hit_normal;
  vdk::be_u32 hit_surface;
};
VDK_RECORD_SIZE(ProbeSegment, 52);

// The slot of the node among the frame's quad objects (the first quad_count), or -1.
int32_t ListedQuadSlot(uint32_t node);

// The game object of an object node and its class record and draw information (0 when missing).
vdk::GuestPtr<engine::objects::GameObject> GameObjectOf(NodePtr node);
vdk::GuestPtr<engine::objects::DescriptorComponent> ClassRecordOf(NodePtr node);
vdk::GuestPtr<engine::objects::AnimationComponent> DrawInfoOf(NodePtr node);
// The object flag word (0 for a node without a class record).
uint32_t ObjectFlagsOf(NodePtr node);

// True when the node neither probes nor gets a quad: marked, not taking part in probing, or faded
// out.
bool IsLeftOutOfProbing(NodePtr node);

// The node's global translation.
Vector3 NodeTranslation(NodePtr node);

// The volume payload of a volume node (0 for none).
vdk::GuestPtr<Volume> VolumeOf(uint32_t volume_node);

// Sets up the probe from start down along delta_z with no hit.
void StartProbe(vdk::GuestPtr<ProbeSegment> probe, const Vector3& start, float delta_z);

// Tests the surfaces below node standing in volume_node: the carrier only for an object carried
// by a game object node, else the volume's other ground objects, its geometry, the ground objects
// of the group volumes the segment crosses and the neighbour volumes. True when any test met a
// surface with a normal z above the slope limit. With quad_masks the volume's geometry is tested
// under the exclusion mask and the mask is left set for the neighbours (the quad builder's walk).
bool ProbeSurfacesBelow(vdk::GuestPtr<ProbeSegment> probe, NodePtr node, uint32_t volume_node,
                        bool quad_masks);

}  // namespace tavo::render::scene_driver
