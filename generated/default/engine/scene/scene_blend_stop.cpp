// Stopping model blends and the level teardown of the blend table: a stopped blend hands the
// owner's nodes back to a real model and keeps its working model cached; a released one frees it.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_blend_internal.h"
#include "engine/scene/scene_walks.h"

namespace tavo::engine::scene::blend {

namespace {

// Ends blends in three ways, each of which points the owner's node away from the working model.
// Stopping by key or by mode 5 only marks the slot free and keeps its working model cached.
// ReleaseAllBlendSlots also frees the model and wipes the slots in use, while
// ResetBlendSlotsForLevel releases cached models too but leaves nodes and key lists alone. The
// node must be switched before its model is freed.
constexpr uint32_t kOwnerModel = 8;

void RemoveKey(NodePtr owner, uint16_t key) {
  const KeyListPtr list = KeyListOf(owner);
  // An owner without a key list has nothing to remove.
  if (list) objects::kRemoveKeyValue(list, key);
}

}  // namespace

// Depth first from the node, children in list order: only the first node showing the old owner
// changes.
uint8_t ReplaceNodeModel(NodePtr node, uint32_t old_owner, uint32_t new_owner) {
  vdk::guest::Enter(kReplaceNodeModel);
  if (!node) return 0;
  bool replaced = false;
  WalkSubtree(
      "ReplaceNodeModel", node,
      [&](NodePtr n, const WalkFrame*, WalkFrame&) {
        // Once a node has changed, any further visit returns without touching its node.
        if (replaced) return false;
        if (n->owner != old_owner) return true;
        n->owner = new_owner;
        // Owner and kind change together, so a new owner of 0 leaves a node marked as having none.
        n->owner_kind = new_owner != 0 ? kOwnerModel : kOwnerNone;
        replaced = true;
        return false;
      },
      [](const WalkFrame&) {});
  return replaced ? 1 : 0;
}
VDK_GUEST_FUNCTION(kReplaceNodeModel, ReplaceNodeModel);

int32_t StopModelBlend(NodePtr owner, uint16_t key) {
  vdk::guest::Enter(kStopModelBlend);
  const int32_t registered = SlotIndexOrNone(objects::kFindKeyValue(KeyListOf(owner), key));
  // The listed slot must be in range and in use, yet it serves only as a check: the slot acted on
  // comes from FindBlendSlot.
  if (registered < 0 || Slot(static_cast<uint32_t>(registered))->used == 0) return -1;
  const int16_t index = FindBlendSlot(owner, key);
  if (index < 0) return -1;  // the key list and the table disagree: nothing is changed
  const BlendSlotPtr slot = Slot(static_cast<uint32_t>(index));
  // A blend stopped by key ends on its first target, whereas StopMode5BlendsOfOwner goes back to
  // the base model.
  const ModelPtr first_target = ModelOfIndex(owner, slot->target_indexes[0]);
  ReplaceNodeModel(owner, ModelPtr(slot->working_model).address(), first_target.address());
  // Only the used byte is cleared; the working model pointer stays for later.
  slot->used = 0;
  // The pushed phase covers the key removal and is popped right after it.
  game::kPushPhaseForHandle(owner.address());
  RemoveKey(owner, key);
  game::kPopMemoryPhase();
  return 0;
}
VDK_GUEST_FUNCTION(kStopModelBlend, StopModelBlend);

void StopMode5BlendsOfOwner(uint32_t owner_address) {
  vdk::guest::Enter(kStopMode5BlendsOfOwner);
  const NodePtr owner(owner_address);
  for (uint32_t s = 0; s < kBlendSlotCount; ++s) {
    const BlendSlotPtr slot = Slot(s);
    if (slot->used == 0 || NodePtr(slot->owner) != owner || slot->mode != kBlendForRenderer)
      continue;
    slot->used = 0;
    RemoveKey(owner, slot->key);
    ReplaceNodeModel(owner, ModelPtr(slot->working_model).address(),
                     ModelOfIndex(owner, slot->base_index).address());
  }
}
VDK_GUEST_FUNCTION(kStopMode5BlendsOfOwner, StopMode5BlendsOfOwner);

void ReleaseAllBlendSlots() {
  vdk::guest::Enter(kReleaseAllBlendSlots);
  for (uint32_t s = 0; s < kBlendSlotCount; ++s) {
    const BlendSlotPtr slot = Slot(s);
    // Free slots are passed over here, along with any model they cache.
    if (slot->used == 0) continue;
    const NodePtr owner = slot->owner;
    const ModelPtr working = slot->working_model;
    // Must come before ReleaseSlotModel, or the node would keep pointing at a freed model.
    ReplaceNodeModel(owner, working.address(), ModelPtr(slot->base_model).address());
    game::kPushPhaseForHandle(owner.address());
    const uint32_t object = owner ? static_cast<uint32_t>(owner->owner) : 0u;
    if (object != 0 && vdk::guest::At<objects::GameObject>(object).descriptor != 0)
      RemoveKey(owner, slot->key);
    game::kPopMemoryPhase();
    ReleaseSlotModel(working);
    // The used byte is still set at this point, as ClearBlendSlot needs; otherwise the slot would
    // keep the pointer just freed.
    ClearBlendSlot(slot);
  }
}
VDK_GUEST_FUNCTION(kReleaseAllBlendSlots, ReleaseAllBlendSlots);

// The keep-objects byte is read anew for every slot.
void ResetBlendSlotsForLevel() {
  vdk::guest::Enter(kResetBlendSlotsForLevel);
  for (uint32_t s = 0; s < kBlendSlotCount; ++s) {
    const BlendSlotPtr slot = Slot(s);
    // A slot survives only if the byte is set, the slot is in use and its owner's object is
    // persistent.
    if (game::kGetKeepObjectsByte() != 0 && slot->used != 0) {
      const NodePtr owner = slot->owner;
      const uint32_t object =
          owner && owner->owner_kind == kOwnerGameObject ? static_cast<uint32_t>(owner->owner) : 0u;
      if (objects::kIsPersistentObject(objects::ObjectPtr(object)) == 1) continue;
    }
    const ModelPtr working = slot->working_model;
    if (working) ReleaseSlotModel(working);
    // ZeroSlot and not ClearBlendSlot, which would skip a free slot and leave it the pointer of
    // its released model.
    ZeroSlot(slot);
  }
}
VDK_GUEST_FUNCTION(kResetBlendSlotsForLevel, ResetBlendSlotsForLevel);

}  // namespace tavo::engine::scene::blend
