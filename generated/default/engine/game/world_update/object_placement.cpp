// Object nodes back under the roots, the flattening of group objects, the parkable objects of the
// first player's sectors, the active-under-root test, the commit of the sector layer's changes and
// two handlers the image's function tables reach.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/game/world_update/object_nodes_internal.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_walks.h"
#include "motion/animation/animation_api.h"
#include "render/scene_driver/scene_driver_records.h"
#include "render/scene_driver/volumes/volumes_api.h"
#include "script/typed_values/script_records_api.h"

namespace tavo::engine::game {
namespace {

using namespace object_nodes;
using scene::RecursiveWalkStep;
using vdk::guest::At;
using SectorPtr = vdk::GuestPtr<objects::LevelVolume>;
using SectorContentPtr = vdk::GuestPtr<objects::VolumeDescriptor>;
using CellPtr = vdk::GuestPtr<render::scene_driver::ListCell>;

// Link lists of a sector hold a few dozen links; a larger stored count is cut there.
inline constexpr int32_t kMaxSectorLinks = 1024;
// A sector lists a few hundred objects; a longer run of cells is a loop, cut there.
inline constexpr uint32_t kMaxWalkCells = 8192;
// The changed-sector list holds each sector once; a longer run is a loop, cut there.
inline constexpr uint32_t kMaxChangedSectors = 1u << 16;

uint8_t GroupByte(NodePtr node) {
  const DescriptorPtr desc = DescriptorOf(node);
  return desc ? uint8_t{desc->first_child} : uint8_t{0};
}

void Reparent(NodePtr node, NodePtr parent, uint8_t first) {
  scene::kReparentNode(node, parent, first);
}

// Moves the object children of each group object at the front of root's children to the end of
// root's children.
void Flatten(NodePtr root) {
  const RecursiveWalkStep step("FlattenGroupChildren", root.address());
  if (!step.entered() || !root) return;
  ChainWalk<NextSibling> children(root->first_child);
  while (const NodePtr child = children.Next()) {
    if (!IsObjectNode(child)) continue;
    if (GroupByte(child) == 0) return;
    ChainWalk<NextSibling> members(child->first_child);
    while (const NodePtr member = members.Next()) {
      if (IsObjectNode(member)) Reparent(member, root, 0);
    }
  }
}

// The object-list cells of the sector whose object is parkable.
uint32_t CountParkable(uint32_t sector_address) {
  const SectorPtr sector(sector_address);
  if (!sector) return 0;
  const SectorContentPtr content(sector->descriptor);
  if (!content) return 0;
  uint32_t count = 0;
  CellPtr cell(content->first_object_cell);
  for (uint32_t k = 0; cell && k < kMaxWalkCells; ++k) {
    const DescriptorPtr desc = DescriptorOf(NodePtr(cell->item));
    if (desc && kParkable.Get(desc->flags)) ++count;
    const CellPtr next = cell->next;
    if (next == cell) break;
    cell = next;
  }
  return count;
}

}  // namespace

void AttachObjectNodeToRoot(uint32_t node_address) {
  vdk::guest::Enter(kAttachObjectNodeToRoot);
  const NodePtr node(node_address);
  const NodePtr root = *kGlobalRoot;
  if (!node || !root) return;
  Reparent(node, root, GroupByte(node));
}
VDK_GUEST_FUNCTION(kAttachObjectNodeToRoot, AttachObjectNodeToRoot);

void FlattenGroupChildren(uint32_t root) {
  vdk::guest::Enter(kFlattenGroupChildren);
  Flatten(NodePtr(root));
}
VDK_GUEST_FUNCTION(kFlattenGroupChildren, FlattenGroupChildren);

void ResetObjectPlacement() {
  vdk::guest::Enter(kResetObjectPlacement);
  const NodePtr root = *kGlobalRoot;
  const NodePtr player = FirstPlayerObject();
  if (player && root) {
    const RecursiveWalkStep step("ResetObjectPlacement", player.address());
    ChainWalk<NextSibling> children(player->first_child);
    while (const NodePtr child = children.Next()) {
      if (IsObjectNode(child)) Reparent(child, root, GroupByte(child));
    }
  }
  Flatten(root);
  Flatten(*kDormantRoot);
}
VDK_GUEST_FUNCTION(kResetObjectPlacement, ResetObjectPlacement);

uint32_t CountParkableObjects(uint32_t sector) {
  vdk::guest::Enter(kCountParkableObjects);
  return CountParkable(sector);
}
VDK_GUEST_FUNCTION(kCountParkableObjects, CountParkableObjects);

uint32_t CountPlayerAreaObjects() {
  vdk::guest::Enter(kCountPlayerAreaObjects);
  const uint32_t sector_address = objects::ObjectVolumeNode(ObjectOf(FirstPlayerObject()));
  uint32_t count = CountParkable(sector_address);
  const SectorPtr sector(sector_address);
  if (!sector) return count;
  const SectorContentPtr content(sector->descriptor);
  if (!content) return count;
  // The stored number of links, walked no further than a null cell or a cell linked to itself.
  const int32_t links = content->link_count;
  CellPtr cell(content->first_link_cell);
  for (int32_t k = 0; cell && k < links && k < kMaxSectorLinks; ++k) {
    count += CountParkable(cell->item);
    const CellPtr next = cell->next;
    if (next == cell) break;
    cell = next;
  }
  return count;
}
VDK_GUEST_FUNCTION(kCountPlayerAreaObjects, CountPlayerAreaObjects);

uint32_t IsObjectActiveUnderRoot(uint32_t node_address) {
  vdk::guest::Enter(kIsObjectActiveUnderRoot);
  const NodePtr node(node_address);
  if (!node) return 0;
  const NodePtr parent = node->parent;
  if (!parent) return 0;
  const NodePtr root = *kGlobalRoot;
  if (!root || (parent != root && NodePtr(parent->parent) != root)) return 0;
  if (!IsObjectNode(node)) return 0;
  const DescriptorPtr desc = DescriptorOf(node);
  return desc && kAwake.Get(desc->flags) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsObjectActiveUnderRoot, IsObjectActiveUnderRoot);

void CommitSectorStates() {
  vdk::guest::Enter(kCommitSectorStates);
  render::scene_driver::SceneNodePtr sector = render::scene_driver::kGetFirstActiveVolume();
  for (uint32_t k = 0; sector && k < kMaxChangedSectors; ++k) {
    const render::scene_driver::SceneNodePtr next =
        render::scene_driver::kApplyVolumeRequest(sector);
    if (next == sector) break;
    sector = next;
  }
}
VDK_GUEST_FUNCTION(kCommitSectorStates, CommitSectorStates);

void ReleaseObjectLinks(uint32_t node_address) {
  vdk::guest::Enter(kReleaseObjectLinks);
  const ObjectPtr object = ObjectOf(NodePtr(node_address));
  if (!object) return;
  if (object->script_slot != 0)
    script::typed_values::kReinitialiseScriptRecord(At<vdk::be_u32>(object->script_slot));
  if (object->animation != 0) {
    // The animation layer's detach of the controller's first word.
    motion::animation::kSetInitialAnimationAction(node_address,
                                                  At<vdk::be_u32>(object->animation));
  }
}
VDK_GUEST_FUNCTION(kReleaseObjectLinks, ReleaseObjectLinks);

void SyncLinkedObjectSector(uint32_t node_address) {
  vdk::guest::Enter(kSyncLinkedObjectSector);
  const ObjectPtr object = ObjectOf(NodePtr(node_address));
  if (!object) return;
  const vdk::GuestPtr<objects::ObjectStateRecord> body(object->object_state);
  if (!body || body->default_block == 0) return;
  const NodePtr linked(
      objects::kGetStateBlockNode(objects::component::BlockRef(body->default_block)));
  const ObjectPtr linked_object = ObjectOf(linked);
  if (!linked_object) return;
  const uint32_t linked_sector = objects::ObjectVolumeNode(linked_object);
  // A linked node in no sector: nothing to take, and nothing may be filed into sector 0.
  if (linked_sector == 0) return;
  if (const objects::VolumePtr link = objects::HeldVolumeComponent(object)) {
    link->volume = linked_sector;
  }
  objects::kEnterVolume(objects::ObjectVolumeNode(object), node_address);
  objects::kEnterVolume(linked_sector, linked.address());
}
VDK_GUEST_FUNCTION(kSyncLinkedObjectSector, SyncLinkedObjectSector);

}  // namespace tavo::engine::game
