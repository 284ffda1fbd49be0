// The seamless level transition. The preparation parks the old level's trees under the level
// object root while the loading-frame thread keeps drawing them; the commit, once the next level
// is loaded and staged, installs the staged roots and state words, moves the object nodes still
// under the old global root to the new one and releases the old level.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/level_flow/level_load_records.h"
#include "engine/game/level_flow/level_names_records.h"
#include "engine/game/level_flow/level_transition_records.h"
#include "engine/game/level_flow/world_sequencing_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_records.h"
#include "engine/objects/objects_sound_records.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_blend_api.h"
#include "engine/scene/scene_records.h"
#include "render/context/context_api.h"
#include "render/core/core_api.h"
#include "resource/level/level_load_api.h"
#include "sound/api/sound_api.h"

namespace tavo::engine::game {
namespace {

using objects::GameObject;
using objects::VolumeDescriptor;
using scene::NodePtr;
using vdk::guest::At;

vdk::LogCategoryId TransitionLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("game");
  return id;
}

// The sector record's sound event word, just past the descriptor's state word.
inline constexpr uint32_t kSectorSoundEventOffset = offsetof(VolumeDescriptor, state_word) + 4;
// The sound parameter word the sector's event is started with (the fifth sound set's handle).
inline constexpr vdk::GuestPtr<vdk::be_u32> kTransitionSoundKey{objects::kSoundSetHandleWords[4]};
// Words +4, +8 and +0xC of an object's node in its volume list, cleared when the object moves
// to the new level.
inline constexpr uint32_t kVolumeListLinkWords = 3;
// The longest sibling list or record list walked here; a walk also ends at a self-loop.
inline constexpr uint32_t kMaxWalkSteps = 1u << 16;
// The value of a sector anchor's keyed table entry holds the anchor point at +0x30.
inline constexpr uint32_t kAnchorPointOffset = 0x30;

vdk::GuestPtr<VolumeDescriptor> SectorRecordOf(NodePtr sector) {
  return sector ? vdk::GuestPtr<VolumeDescriptor>(sector->owner)
                : vdk::GuestPtr<VolumeDescriptor>{};
}

// The next sibling, or 0 at the end, at a self-loop or past the walk bound.
NodePtr NextSibling(NodePtr node, uint32_t& steps) {
  const NodePtr next = node->next_sibling;
  if (next == node || ++steps >= kMaxWalkSteps) {
    VDK_LOG_WARN(TransitionLog(), "sibling walk stopped at node {:08X}", node.address());
    return NodePtr{};
  }
  return next;
}

void CopyWords(uint32_t to, uint32_t from, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k)
    At<vdk::be_u32>(to + 4 * k) = uint32_t{At<vdk::be_u32>(from + 4 * k)};
}

// Moves each object node under the old global root to the staged root; other children stay.
void MoveObjectNodes(NodePtr old_root, NodePtr new_root) {
  uint32_t steps = 0;
  for (NodePtr child = old_root->first_child; child;) {
    const NodePtr next = NextSibling(child, steps);
    if (child->owner_kind == scene::kOwnerGameObject) {
      const vdk::GuestPtr<GameObject> object(child->owner);
      const uint32_t link = objects::HeldVolumeComponent(object).address();
      const uint32_t list_node = link == 0 ? 0u : uint32_t{At<vdk::be_u32>(link + 4)};
      if (list_node != 0) {
        for (uint32_t k = 1; k <= kVolumeListLinkWords; ++k)
          At<vdk::be_u32>(list_node + 4 * k) = 0;
      }
      if (object) objects::kDispatchComponentEventB(object, 1);
      kAppendChildNode(new_root.address(), child.address());
    }
    child = next;
  }
}

// Cuts the state block's transition list after the element whose next pointer is the mark.
void CutTransitionList() {
  const uint32_t mark = *kTransitionListMark;
  uint32_t element = kEngineStateBlock->transition_list_head;
  for (uint32_t steps = 0; element != 0 && steps < kMaxWalkSteps; ++steps) {
    vdk::be_u32& next = At<vdk::be_u32>(element + 4);
    if (next == mark) {
      next = 0;
      return;
    }
    if (next == element) return;
    element = next;
  }
}

}  // namespace

void RefreshObjectForTransition(uint32_t node_address, uint32_t /*routine*/) {
  vdk::guest::Enter(kRefreshObjectForTransition);
  const NodePtr node(node_address);
  if (!node || node->owner_kind != scene::kOwnerGameObject) return;
  const vdk::GuestPtr<GameObject> object(node->owner);
  if (object && object->sound_emitter != 0) objects::kResetSoundEmitterComponent(object, 1);
}
VDK_GUEST_FUNCTION(kRefreshObjectForTransition, RefreshObjectForTransition);

void PrepareLevelTransition() {
  vdk::guest::Enter(kPrepareLevelTransition);
  const vdk::GuestPtr<EngineStateBlock> state = kEngineStateBlock;
  const uint32_t reference = NodePtr(state->reference_node).address();
  const NodePtr sector(reference == 0 ? 0u : objects::kGetObjectCurrentVolume(reference));
  const vdk::GuestPtr<VolumeDescriptor> record = SectorRecordOf(sector);
  if (record) {
    *kTransitionSectorId = uint32_t{record->state_word};
    record->neighbour_count = 0;
    record->portal_count = 0;
    record->link_count = 0;
  } else {
    VDK_LOG_WARN(TransitionLog(), "level transition from a reference node {:08X} without a sector",
                 reference);
  }
  const NodePtr root = state->global_root;
  if (root) scene::kForEachNodeInSubtree(root, kRefreshObjectForTransition.kAddress);
  if (record) {
    sound::api::kPlaySoundEvent(-1, -1, *kTransitionSoundKey,
                                At<vdk::be_u32>(record.address() + kSectorSoundEventOffset), 0, 0);
  }
  const NodePtr parking = state->level_object_root;
  if (!parking) {
    VDK_LOG_WARN(TransitionLog(), "level transition without a level object root");
    return;
  }
  parking->first_child = NodePtr{};
  parking->last_child = NodePtr{};
  parking->child_count = 0;
  for (const NodePtr node : {root, NodePtr(state->dormant_root), sector})
    if (node) kAppendChildNode(parking.address(), node.address());
}
VDK_GUEST_FUNCTION(kPrepareLevelTransition, PrepareLevelTransition);

void CommitLevelTransition() {
  vdk::guest::Enter(kCommitLevelTransition);
  *kLevelTransitionFlag = 0;
  kEndLoadingFrames();
  const vdk::GuestPtr<EngineStateBlock> state = kEngineStateBlock;
  const NodePtr staged_root(*objects::kLoadingTreeRoot);
  if (!staged_root) {
    // The level-data loader staged nothing (its load failed): the old level stays installed.
    VDK_LOG_ERROR(TransitionLog(),
                  "level transition commit without a staged level: the old "
                  "level {} stays",
                  vdk::guest::ReadString(kCurrentLevelName, kLevelNameFieldBytes - 1));
    *kCarryOverFlag = 0;
    return;
  }
  for (uint32_t k = 0; k < kPlayerSectorSlots; ++k)
    kPlayerSectorTable[static_cast<int32_t>(k)] = 0;
  render::core::kReleaseFlaggedLevelAttachments();
  objects::kClearSoundEmitters();
  // A staged root that is the live one has nothing to take over (moving its children under
  // itself would walk the moved ones again).
  const NodePtr old_root = state->global_root;
  if (old_root && old_root != staged_root) MoveObjectNodes(old_root, staged_root);

  state->global_root = staged_root;
  state->level_object_root = NodePtr(*kStagedLevelObjectRoot);
  state->dormant_root = NodePtr(*kStagedDormantRoot);
  *kLevelSceneRoot = NodePtr(*kStagedLevelSceneRoot);
  if (state->transition_list_head != 0) CutTransitionList();
  CopyWords(EngineStateFieldAddress(offsetof(EngineStateBlock, player_records)),
            kStagedPlayerRecords.address(), 3);
  resource::level::kReleaseLevelData();
  state->view_parameter_records = uint32_t{*kStagedViewParameterRecords};
  state->named_record_list = uint32_t{*kStagedNamedRecordList};
  scene::kReleaseAllBlendSlots();
  scene::kResetBlendSlotsForLevel();
  *kCarryOverFlag = 0;
}
VDK_GUEST_FUNCTION(kCommitLevelTransition, CommitLevelTransition);

uint32_t FindTransitionSector() {
  vdk::guest::Enter(kFindTransitionSector);
  const NodePtr level = *kLevelSceneRoot;
  if (!level) return 0;
  const uint32_t id = *kTransitionSectorId;
  uint32_t steps = 0;
  for (NodePtr child = level->first_child; child; child = NextSibling(child, steps)) {
    const vdk::GuestPtr<VolumeDescriptor> record = SectorRecordOf(child);
    if (record && record->state_word == id) return child.address();
  }
  return 0;
}
VDK_GUEST_FUNCTION(kFindTransitionSector, FindTransitionSector);

void GetSectorAnchorPoint(uint32_t sector_node, uint32_t out) {
  vdk::guest::Enter(kGetSectorAnchorPoint);
  const NodePtr sector(sector_node);
  if (!sector) return;
  uint32_t steps = 0;
  NodePtr anchor = sector->first_child;
  while (anchor && anchor->owner_kind != kAnchorNodeKind)
    anchor = NextSibling(anchor, steps);
  if (!anchor) return;
  const uint32_t owner = anchor->owner;
  const uint32_t first = owner == 0 ? 0u : uint32_t{At<vdk::be_u32>(owner)};
  const uint32_t table = first == 0 ? 0u : uint32_t{At<vdk::be_u32>(first)};
  if (table == 0) return;
  vdk::guest::StackLocal<vdk::be_u32[2]> cells;
  render::context::kGetKeyedTableEntry(table, 0, cells.address(), cells.address() + 4);
  const uint32_t value = (*cells)[1];
  if (value != 0) CopyWords(out, value + kAnchorPointOffset, 3);
}
VDK_GUEST_FUNCTION(kGetSectorAnchorPoint, GetSectorAnchorPoint);

void GetTransitionPoint(uint32_t out) {
  vdk::guest::Enter(kGetTransitionPoint);
  const uint32_t sector = FindTransitionSector();
  if (sector != 0) {
    GetSectorAnchorPoint(sector, out);
    return;
  }
  const uint32_t fallback = uint32_t{image::kZero.As<vdk::be_u32>()[0]};
  for (uint32_t k = 0; k < 3; ++k)
    At<vdk::be_u32>(out + 4 * k) = fallback;
}
VDK_GUEST_FUNCTION(kGetTransitionPoint, GetTransitionPoint);

}  // namespace tavo::engine::game
