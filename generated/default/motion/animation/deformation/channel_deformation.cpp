// The channel attachment and deformation pass of an animated object: attachments bound to its
// channels are refreshed, meshes on its channel scene nodes deformed from the frame's entries.
#include <vdk/guest/guest.h>

#include "engine/scene/scene_blend_api.h"
#include "motion/animation/channel_nodes_internal.h"
#include "motion/animation/animation_api.h"
#include "motion/animation/deformation/deformation_api.h"
#include "render/spatial/spatial_records.h"

namespace tavo::motion::animation {
namespace {

using namespace channels;

// A scene node of this type carries a mesh through its owner record.
constexpr uint32_t kMeshNode = 8;

// The mesh a mesh node carries: owner → its word +0 → that record's +12 → the cell's word +0;
// 0 when a link on the way is 0.
uint32_t MeshOf(NodePtr node) {
  uint32_t record = node->owner;
  if (record == 0) return 0;
  record = vdk::guest::At<vdk::be_u32>(record);
  if (record == 0) return 0;
  const uint32_t cell = vdk::guest::At<vdk::be_u32>(record + 12);
  return cell == 0 ? 0 : uint32_t{vdk::guest::At<vdk::be_u32>(cell)};
}

}  // namespace

void UpdateChannelDeformations(uint32_t node) {
  vdk::guest::Enter(kUpdateChannelDeformations);
  const StatePtr state = StateOf(node);
  *kDeformObjectNode = node;
  *kDeformState = state.address();
  *kDeformChannelCount = uint32_t{state->channel_node_count};
  uint32_t near = 0;
  if (state->frame.frame_extra_count != 0u) near = kIsWithinDeformDistance(node);
  if (engine::scene::kOwnerHasBlendSlot(NodePtr(node)) == 0 && near == 0) return;

  for (uint32_t i = 0; i < *kDeformChannelCount; ++i) {
    const StatePtr current(uint32_t{*kDeformState});
    if (current->channel_nodes == 0u) return;  // no channel nodes yet: nothing is bound
    const ChannelNodePtr channel = ChannelNodeAt(current, i);
    const uint32_t scene = channel->second_node != 0u ? uint32_t{channel->second_node}
                                                       : uint32_t{channel->node};
    if (scene == 0) continue;
    const int16_t slot = engine::scene::kFindBlendSlot(NodePtr(node), static_cast<uint16_t>(i));
    if (slot != -1) engine::scene::kBlendSlotWhenDrawn(static_cast<uint16_t>(slot));
    if (NodePtr(scene)->owner_kind != kMeshNode) continue;
    const uint32_t mesh = MeshOf(NodePtr(scene));
    if (mesh == 0) continue;
    const uint32_t skeleton = kGetMeshEntryOfKind13(mesh);
    if (skeleton == 0) continue;
    vdk::guest::StackLocal<DeformEntries> entries;
    GetChannelDeformEntries(i, entries.address());
    if (entries->count == 0u) continue;
    // Through the table: the deformation is the image's entry, which a test may replace.
    kDeformChannelMesh(mesh, vdk::GuestPtr<render::spatial::DynamicMesh>(mesh)->vertexCount, i,
                      entries.address(), skeleton, 0);
  }
}
VDK_GUEST_FUNCTION(kUpdateChannelDeformations, UpdateChannelDeformations);

}  // namespace tavo::motion::animation
