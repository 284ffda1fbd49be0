// Parking and waking object nodes: parked nodes hang under the dormant root, where no walk visits
// them; woken nodes hang under the global root. Finishing a node parked while awake parks its
// animation and signals its sound instance.
#include <algorithm>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/world_update/sector_activation_internal.h"
#include "engine/game/world_update/sector_activation_records.h"
#include "engine/objects/objects_pool_records.h"
#include "engine/objects/objects_services_records.h"
#include "engine/scene/scene_api.h"
#include "motion/animation/animation_api.h"
#include "render/scene_driver/volumes/volumes_api.h"
#include "sound/api/sound_api.h"
#include "sound/api/sound_categories_records.h"

namespace tavo::engine::game {

namespace sectors {

void RelinkUnder(uint32_t parent, uint32_t node, vdk::GuestPtr<DescriptorComponent> descriptor) {
  if (descriptor && descriptor->first_child != 0) {
    kPrependChildNode(parent, node);
  } else {
    kAppendChildNode(parent, node);
  }
}

}  // namespace sectors

namespace {

using namespace sectors;

// The id signalled to the sound instance of each finished node.
inline constexpr auto kSoundInstanceId = sound::api::kSoundCategoryWords;

// A node of a game object; the caller has found the node readable.
bool IsHeldGameObjectNode(uint32_t node) {
  return vdk::guest::At<SceneNode>(node).owner_kind == scene::kOwnerGameObject;
}

// Moves the global root's non-permanent object nodes that pass the test under the dormant root;
// clear_awake: the moved node's descriptor loses its awake bit.
template <class Test>
void ParkGlobalChildren(Test&& test, bool clear_awake) {
  const uint32_t dormant = DormantRoot();
  ForEachChild(GlobalRoot(), /*next_first=*/true, [&](uint32_t node) {
    if (!IsHeldGameObjectNode(node) || HasUnreadableObject(node)) return;
    if (motion::animation::kRefTargetFlagSet(node) != 0) return;
    if (!test(node)) return;
    const auto descriptor = DescriptorOfNode(node);
    scene::kUnlinkNode(scene::NodePtr{node});
    RelinkUnder(dormant, node, descriptor);
    if (clear_awake && descriptor) kAwake.Set(descriptor->flags, false);
  });
}

void StampSector(uint32_t sector, uint8_t stamp) {
  const auto descriptor = DescriptorOfSector(sector);
  if (descriptor) descriptor->sector_stamp = stamp;
}

// The object's animation parked, its awake bit cleared, its sound instance signalled.
void FinishNode(uint32_t node) {
  const auto object = ObjectOfNode(node);
  motion::animation::kParkObjectAnimation(node, object.address());
  const auto descriptor = DescriptorOfObject(object);
  if (descriptor) kAwake.Set(descriptor->flags, false);
  sound::api::kSignalSoundInstanceById(node, *kSoundInstanceId);
}

// Wakes each node of the sector's object list, forced or only for a stale sector.
void WakeObjectsOf(uint32_t sector, uint8_t force) {
  const uint8_t forced = force != 0 || IsSectorStale(sector) ? 1 : 0;
  ForEachSectorObject(sector, [forced](uint32_t node) { WakeObject(node, forced); });
}

}  // namespace

void ParkDormantObjects(uint32_t sector) {
  vdk::guest::Enter(kParkDormantObjects);
  ParkGlobalChildren([](uint32_t) { return true; }, /*clear_awake=*/false);
  if (sector == 0) return;
  const uint8_t stamp = FrameSectorStamp();
  StampSector(sector, stamp);
  ForEachLinkedSector(sector, [stamp](uint32_t linked) { StampSector(linked, stamp); });
}
VDK_GUEST_FUNCTION(kParkDormantObjects, ParkDormantObjects);

// A node whose object is in no sector (or one without a descriptor) is not parked here: no
// sector was just hidden for it.
void ParkObjectsOfHiddenSectors() {
  vdk::guest::Enter(kParkObjectsOfHiddenSectors);
  ParkGlobalChildren(
      [](uint32_t node) {
        const uint32_t sector = objects::ObjectVolumeNode(ObjectOfNode(node));
        return DescriptorOfSector(sector) && render::scene_driver::kIsVolumeDeactivating(
                                  render::scene_driver::SceneNodePtr{sector}) != 0;
      },
      /*clear_awake=*/true);
}
VDK_GUEST_FUNCTION(kParkObjectsOfHiddenSectors, ParkObjectsOfHiddenSectors);

void WakeObjectsOfShownSectors() {
  vdk::guest::Enter(kWakeObjectsOfShownSectors);
  using render::scene_driver::SceneNodePtr;
  uint32_t sector = render::scene_driver::kGetFirstActiveVolume().address();
  for (uint32_t i = 0; i < kMaxSectorListWalk && sector != 0; ++i) {
    if (render::scene_driver::kIsVolumeActivating(SceneNodePtr{sector}) != 0) {
      ForEachSectorObject(sector, [](uint32_t node) { WakeObject(node, 1); });
    }
    const uint32_t next =
        render::scene_driver::kGetNextActiveVolume(SceneNodePtr{sector}).address();
    if (next == sector) break;
    sector = next;
  }
}
VDK_GUEST_FUNCTION(kWakeObjectsOfShownSectors, WakeObjectsOfShownSectors);

// The marked-node table has kMarkedSlots entries: a larger count wakes those.
void WakeGlobalObjects(uint8_t force) {
  vdk::guest::Enter(kWakeGlobalObjects);
  // The fixed-object list: the head always, then the elements whose skip byte is 0.
  uint32_t element = *kFixedObjectList;
  for (uint32_t i = 0; i < kMaxSectorListWalk && vdk::guest::Holds<FixedObjectElement>(element);
       ++i) {
    const auto& entry = vdk::guest::At<FixedObjectElement>(element);
    if (i == 0 || entry.flag == 0) WakeObject(entry.node, force);
    const uint32_t next = entry.next;
    if (next == element) break;
    element = next;
  }
  // The persistent nodes, in array order, those whose object has a descriptor.
  const auto& pool = *objects::kObjectPool;
  const uint32_t count = std::min<uint32_t>(pool.count, kMaxSectorListWalk);
  const uint32_t nodes = pool.nodes;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t node = nodes + i * static_cast<uint32_t>(sizeof(SceneNode));
    if (!vdk::guest::Holds<SceneNode>(node)) break;
    const auto object = ObjectOfNode(node);
    if (!DescriptorOfObject(object)) continue;
    uint8_t forced = force;
    if (force == 0) {
      const uint32_t sector = objects::ObjectVolumeNode(object);
      forced = sector != 0 && IsSectorStale(sector) ? 1 : 0;
    }
    WakeObject(node, forced);
  }
  // The marked-node table.
  const int32_t marked = std::min<int32_t>(*scene::kMarkedCount, scene::kMarkedSlots);
  for (int32_t i = 0; i < marked; ++i) {
    WakeObject(scene::kGetMarkedNode(static_cast<int16_t>(i)).address(), force);
  }
}
VDK_GUEST_FUNCTION(kWakeGlobalObjects, WakeGlobalObjects);

void WakeSectorObjects(uint32_t sector, uint8_t force) {
  vdk::guest::Enter(kWakeSectorObjects);
  WakeObjectsOf(sector, force);
  ForEachLinkedSector(sector, [force](uint32_t linked) { WakeObjectsOf(linked, force); });
  WakeGlobalObjects(force);
}
VDK_GUEST_FUNCTION(kWakeSectorObjects, WakeSectorObjects);

// A node without a readable object descriptor is left alone.
void WakeObject(uint32_t node, uint8_t force) {
  vdk::guest::Enter(kWakeObject);
  const auto scene_node = NodeAt(node);
  if (!scene_node) return;
  const auto descriptor = DescriptorOfNode(node);
  if (!descriptor) return;
  const uint8_t flags = descriptor->flags;
  if (!kParkable.Get(flags)) return;
  const uint8_t threshold =
      *EngineStateField<vdk::be_u8>(offsetof(EngineStateBlock, wake_threshold));
  if (descriptor->activation_threshold > threshold) return;
  if (kWakeOnlyForced.Get(flags) &&
      (force == 0 || descriptor->object_kind >= kForcedWakeLevelLimit)) {
    return;
  }
  const uint32_t dormant = DormantRoot();
  if (scene_node->parent.get().address() != dormant) return;
  RelinkUnder(GlobalRoot(), node, descriptor);
  kAwake.Set(descriptor->flags, true);
}
VDK_GUEST_FUNCTION(kWakeObject, WakeObject);

void FinishParkedObjects() {
  vdk::guest::Enter(kFinishParkedObjects);
  ForEachChild(DormantRoot(), /*next_first=*/false, [](uint32_t child) {
    const auto descriptor = DescriptorOfHeldNode(child);
    if (!descriptor || !kAwake.Get(descriptor->flags)) return false;
    if (descriptor->first_child != 0) {
      ForEachChild(child, /*next_first=*/false, [](uint32_t grandchild) {
        if (IsHeldGameObjectNode(grandchild)) FinishNode(grandchild);
      });
    }
    FinishNode(child);
    return true;
  });
}
VDK_GUEST_FUNCTION(kFinishParkedObjects, FinishParkedObjects);

}  // namespace tavo::engine::game
