// Spawning from templates into the level's pool of object slots, despawning, the pool-wide
// release passes and the queries on the template list.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/trap.h>
#include <vdkruntime/trap.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/errors.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/live_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_services_api.h"
#include "engine/objects/pool/pool_internal.h"
#include "engine/objects/services/services_internal.h"
#include "engine/scene/scene_api.h"
#include "engine/transform/transform_api.h"
#include "motion/animation/animation_api.h"
#include "render/scene_driver/scene_driver_api.h"
#include "sound/api/sound_api.h"

namespace tavo::engine::objects {

namespace {

using pool::NodeRef;
using pool::ObjectRef;
using vdk::guest::At;
using Word = vdk::be_u32;

// Fields of the animation component (kind 0) the spawn reads and writes.
constexpr uint32_t kAnimRecord = 0x04;
constexpr uint32_t kAnimSet = 0x14;
constexpr uint32_t kAnimLocal = 0x18;
constexpr uint32_t kAnimBlock78 = 0x78;
constexpr uint32_t kAnimChannels = 0xA0;
constexpr uint32_t kAnimWordBC = 0xBC;
constexpr uint32_t kAnimLinks = 0xC4;
constexpr uint32_t kAnimTimeC8 = 0xC8;
constexpr uint32_t kAnimTimeD0 = 0xD0;

vdk::GuestPtr<SpawnTemplateEntry> TemplateAt(uint32_t address) {
  return vdk::GuestPtr<SpawnTemplateEntry>(address);
}
uint32_t ComponentWord(ObjectRef object, uint32_t kind) {
  return object.As<Word>()[static_cast<int32_t>(kind)];
}
uint32_t SlotRow(uint32_t slot) {
  return kObjectPool->components + kPoolRowSize * slot;
}
ObjectRef SlotObject(uint32_t slot) {
  return ObjectRef(PoolSlotNode(slot)->owner);
}

// Free: no owner, and the node no longer carries the sibling link of its last use.
bool SlotFree(uint32_t slot) {
  return *PoolSlotOwner(slot) == 0 && !PoolSlotNode(slot)->next_sibling;
}

// The first template entry registered under key, 0 when none.
uint32_t FindTemplate(uint32_t key) {
  for (uint32_t entry = kObjectPool->first_template; entry != 0; entry = TemplateAt(entry)->next)
    if (TemplateAt(entry)->key == key) return entry;
  return 0;
}

constexpr uint32_t kNoSlot = 0xFFFFFFFFu;

// The slot a search spawn takes and whether its components are to be rebuilt: a free slot whose
// live object has an animation component of the template's animation set keeps its components,
// else the first free slot is rebuilt.
uint32_t SearchSlot(ObjectRef model, bool& rebuild) {
  const uint32_t count = kObjectPool->count;
  uint32_t first = kNoSlot;
  for (uint32_t i = 0; i < count && first == kNoSlot; ++i)
    if (SlotFree(i)) first = i;
  rebuild = true;
  if (first == kNoSlot || model->animation == 0) return first;
  const uint32_t set = At<Word>(model->animation + kAnimSet);
  for (uint32_t i = first; i < count; ++i) {
    if (!SlotFree(i)) continue;
    const ObjectRef live = SlotObject(i);
    if (!live || live->animation == 0) continue;
    if (At<Word>(live->animation + kAnimSet) == set) {
      rebuild = false;
      return i;
    }
  }
  return first;
}

// The hinted slot, consumed. A slot past the pool or already in use is an assertion; the spawn
// is then refused, so that the object living there is left as it is.
uint32_t HintedSlot(int32_t hint) {
  *kSpawnSlotHint = kNoSlotHint;
  const uint32_t slot = static_cast<uint32_t>(hint);
  if (slot >= kObjectPool->count || *PoolSlotOwner(slot) != 0) {
    vdk::guest::Trap(vdk::trap::kDebugBreak);
    return kNoSlot;
  }
  return slot;
}

// Gives up a rebuilt slot's components: its animation channels and links released and every
// component word of the live object cleared (the components stay in the slot's cache).
void ClearLiveComponents(NodeRef node, ObjectRef object) {
  if (object->animation != 0) {
    motion::animation::kReleaseAnimationChannels(node.address(), object.address());
    kReleaseAnimationLinks(object->animation + kAnimLinks);
    motion::animation::kNotifyAnimationLayerObject(object.address());
  }
  for (uint32_t k = 0; k < kComponentKindCount; ++k)
    object.As<Word>()[static_cast<int32_t>(k)] = 0;
}

// Fills every kind the template has from the slot's cache (creating what the cache lacks) and
// links it to the template's component.
void BuildComponents(uint32_t slot, ObjectRef object, ObjectRef model) {
  const uint32_t row = SlotRow(slot);
  for (uint32_t k = 0; k < kComponentKindCount; ++k) {
    if (ComponentWord(model, k) == 0) continue;
    const vdk::GuestPtr<ComponentKindDescriptor> kind =
        kComponentKindTable + static_cast<int32_t>(k);
    if (At<Word>(row + 4 * k) == 0) vdk::guest::Call<void(uint32_t)>(kind->create, row);
    object.As<Word>()[static_cast<int32_t>(k)] = static_cast<uint32_t>(At<Word>(row + 4 * k));
    vdk::guest::Call<void(uint32_t, uint32_t)>(kind->link, object.address(), model.address());
  }
}

// The owner's volume when the point lies in it, else the level volume that holds the point.
uint32_t ChooseVolume(uint32_t owner, uint32_t point) {
  const uint32_t current = owner == 0 ? 0 : kGetObjectCurrentVolume(owner);
  if (current != 0 && render::scene_driver::kPointInVolume(point, At<Word>(current + 4)) != 0)
    return current;
  return render::scene_driver::kFindVolumeForPoint(
      vdk::GuestPtr<scene::SceneNode>(*game::kLevelSceneRoot).address(), point);
}

}  // namespace

uint32_t SpawnPooledObject(uint32_t key, uint32_t parent_address, uint32_t owner, uint32_t,
                           uint32_t placement) {
  vdk::guest::Enter(kSpawnPooledObject);
  const uint32_t entry = FindTemplate(key);
  if (entry == 0) {
    PrintObjectError(kErrorTemplateNotRegistered);
    return 0;
  }
  const ObjectRef model(TemplateAt(entry)->object);
  const NodeRef parent(parent_address);

  // A hint is consumed before anything reads the template object or the parent; a spawn with
  // neither to build from or under is refused after that.
  bool rebuild = true;
  const int32_t hint = *kSpawnSlotHint;
  const uint32_t hinted = hint >= 0 ? HintedSlot(hint) : kNoSlot;
  if (!model || !parent) return 0;
  const uint32_t slot = hint >= 0 ? hinted : SearchSlot(model, rebuild);
  if (slot == kNoSlot) return 0;
  const NodeRef node = PoolSlotNode(slot);
  const ObjectRef object(node->owner);
  if (!object) return 0;  // a slot without its live object cannot take one
  *PoolSlotOwner(slot) = owner;

  if (rebuild) ClearLiveComponents(node, object);
  node->flags = 0;
  At<vdk::be_s32>(node.address() + 0x2C) = -1;
  if (object->animation != 0 && At<Word>(object->animation + kAnimBlock78) != 0) {
    memory::kEngineFree(vdk::GuestPtr<Word>(object->animation + kAnimBlock78), 1);
    At<Word>(object->animation + kAnimBlock78) = 0;
  }
  BuildComponents(slot, object, model);
  // The slot's object lives again (a teardown may have released its components before).
  AddLiveRecord(LiveKind::kGameObject, object.address(), sizeof(GameObject),
                memory::kGetFirstChannel());

  const vdk::GuestPtr<DescriptorComponent> descriptor = DescriptorOf(object);
  if (descriptor) {
    descriptor->instance_id = kPooledInstanceBase + slot;
    kSetDescriptorNode(descriptor, node);
  }
  const uint32_t animation = object->animation;
  if (animation != 0) {
    vdk::guest::At<transform::Transform>(animation + kAnimLocal) =
        vdk::guest::At<transform::Transform>(placement);
  }
  if (node->local && node->global && parent->global) {
    transform::kMultiplyTransforms(node->global, parent->global, node->local);
  }
  node->stamp = *scene::kGlobalUpdateStamp;

  const uint32_t point = node->global.get().address() + 0x34;
  const uint32_t volume = ChooseVolume(owner, point);
  if (volume == 0) {
    *PoolSlotOwner(slot) = 0;
    return 0;
  }
  if (const VolumePtr own = HeldVolumeComponent(object)) kSetVolumeRecord(own.address(), volume);
  for (uint32_t k = 0; k < kComponentKindCount; ++k) {
    if (ComponentWord(object, k) == 0) continue;
    vdk::guest::Call<void(uint32_t, uint32_t)>(kComponentKindTable[static_cast<int32_t>(k)].reset,
                                               object.address(), uint32_t{kResetSpawn});
  }
  if (descriptor && descriptor->first_child != 0) {
    kLinkNodeFirstChild(parent, node);
  } else {
    kLinkNodeLastChild(parent, node);
  }

  if (descriptor) descriptor->flags = static_cast<uint8_t>(descriptor->flags | 0x02);
  const uint32_t set = animation == 0 ? 0 : static_cast<uint32_t>(At<Word>(animation + kAnimSet));
  const uint32_t word38 = set == 0 ? 0 : kGetRecordWord38(set);
  node->visual_volume = word38;
  node->collision_volume = word38;
  if (descriptor) descriptor->flags = static_cast<uint8_t>(descriptor->flags | kStatePlaced.kMask);
  if (animation != 0) {
    At<Word>(animation + kAnimTimeC8) = static_cast<uint32_t>(*kEngineClock);
    At<Word>(animation + kAnimTimeD0) = static_cast<uint32_t>(*kEngineClock);
    if (At<Word>(animation + kAnimChannels) == 0) {
      const uint32_t record = At<Word>(animation + kAnimRecord);
      const uint32_t channels = record == 0 ? 0 : static_cast<uint32_t>(At<Word>(record + 0x54));
      if (channels != 0) {
        kReserveAnimationChannels(kinds::AnimationRef(animation), At<vdk::be_u8>(channels + 0x53));
      }
      At<Word>(animation + kAnimWordBC) = 0;
    }
  }
  return node.address();
}
VDK_GUEST_FUNCTION(kSpawnPooledObject, SpawnPooledObject);

uint32_t SpawnPooledObjectInSlot(uint32_t key, uint32_t parent, uint32_t owner, uint32_t unused,
                                 uint32_t placement, uint32_t slot) {
  vdk::guest::Enter(kSpawnPooledObjectInSlot);
  *kSpawnSlotHint = static_cast<int16_t>(slot & 0xFFFF);
  return SpawnPooledObject(key, parent, owner, unused, placement);
}
VDK_GUEST_FUNCTION(kSpawnPooledObjectInSlot, SpawnPooledObjectInSlot);

// An id outside the pool names no slot and does nothing.
void DespawnPooledObject(uint32_t id) {
  vdk::guest::Enter(kDestroyDynamicObject);
  const uint32_t slot = id - kPooledInstanceBase;
  if (slot >= kObjectPool->count || kObjectPool->nodes == 0) return;
  const NodeRef node = PoolSlotNode(slot);
  const ObjectRef object(node->owner);
  if (!object) return;
  kReleaseTextSlot(node.address());
  sound::api::kSignalSoundInstanceById(node.address(), *kDeactivationSoundCode);
  const vdk::GuestPtr<DescriptorComponent> descriptor = DescriptorOf(object);
  if (descriptor && descriptor->setup_value == kNeverSetUp) {
    PrintObjectError(kErrorDespawnOfFreedObject, 0, 0);
  }
  *PoolSlotOwner(slot) = 0;
  kReleaseNodeLinks(node.address());
  if (descriptor) {
    descriptor->setup = kNeverSetUp;
    descriptor->setup_value = kNeverSetUp;
    descriptor->flags = static_cast<uint8_t>(descriptor->flags & ~kStatePlaced.kMask);
  }
  if (object->motion_link != 0) kReleaseComponent2(object->motion_link);
  scene::kUnlinkNode(node);
  if (descriptor && descriptor->first_child != 0) {
    // The next child is taken before the child moves, so the walk stays among this node's
    // children instead of going on along the root's.
    NodeRef child = node->first_child;
    while (child) {
      const NodeRef next = scene::kGetNextSiblingNode(child);
      if (child->owner_kind == scene::kOwnerGameObject)
        game::kAttachObjectNodeToRoot(child.address());
      child = next;
    }
  }
  if ((node->flags & scene::kNodeFlagMarked) != 0) scene::kUnmarkNodeForList(node);
}
VDK_GUEST_FUNCTION(kDestroyDynamicObject, DespawnPooledObject);

void ClearFreePoolNodeLinks() {
  vdk::guest::Enter(kClearFreePoolNodeLinks);
  if (kObjectPool->nodes == 0 || kObjectPool->owners == 0) return;
  for (uint32_t i = 0; i < kObjectPool->count; ++i)
    if (*PoolSlotOwner(i) == 0) PoolSlotNode(i)->next_sibling = NodeRef();
}
VDK_GUEST_FUNCTION(kClearFreePoolNodeLinks, ClearFreePoolNodeLinks);

void ReleaseAllPooledObjects() {
  vdk::guest::Enter(kReleaseAllPooledObjects);
  if (kObjectPool->nodes == 0 || kObjectPool->count == 0) return;
  for (uint32_t i = 0; i < kObjectPool->count; ++i) {
    const NodeRef node = PoolSlotNode(i);
    const ObjectRef object(node->owner);
    if ((node->flags & scene::kNodeFlagMarked) != 0) {
      scene::kUnmarkNodeForList(node);
      const uint32_t record = kGetDistinguishedRecord();
      const ObjectRef main(record == 0 ? 0u : NodeRef(kGetRecordNode(record))->owner);
      const uint32_t volume = ObjectVolumeNode(main);
      // Without a main object in a volume there is no volume to enter.
      if (volume != 0) {
        if (const VolumePtr own = HeldVolumeComponent(object)) {
          kSetVolumeRecord(own.address(), volume);
        }
        kEnterVolume(volume, node.address());
      }
    }
    const vdk::GuestPtr<DescriptorComponent> descriptor = DescriptorOf(object);
    if (!descriptor) continue;
    const uint32_t id = descriptor->instance_id;
    if (*PoolSlotOwner(i) != 0 || node->next_sibling) kDestroyDynamicObject(id);
    kReleaseDynamicSlot(id);
  }
}
VDK_GUEST_FUNCTION(kReleaseAllPooledObjects, ReleaseAllPooledObjects);

void ReleaseObjectPool() {
  vdk::guest::Enter(kReleaseObjectPool);
  ReleaseAllPooledObjects();
  if (kObjectPool->count == 0) return;
  kObjectPool->components = 0;
  kObjectPool->nodes = 0;
  kObjectPool->owners = 0;
}
VDK_GUEST_FUNCTION(kReleaseObjectPool, ReleaseObjectPool);

uint32_t IsSpawnableObject(ObjectRef object) {
  vdk::guest::Enter(kIsSpawnableObject);
  const vdk::GuestPtr<DescriptorComponent> descriptor = DescriptorOf(object);
  if (!descriptor) return 0;
  const uint32_t id = descriptor->instance_id;
  if (static_cast<int32_t>(id) >= static_cast<int32_t>(kPooledInstanceBase)) return 1;
  for (uint32_t entry = kObjectPool->first_template; entry != 0; entry = TemplateAt(entry)->next) {
    const vdk::GuestPtr<DescriptorComponent> other =
        DescriptorOf(ObjectRef(TemplateAt(entry)->object));
    if (other && other->instance_id == id) return 1;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kIsSpawnableObject, IsSpawnableObject);

uint32_t RemoveSpawnTemplateOfObject(ObjectRef object) {
  vdk::guest::Enter(kRemoveSpawnTemplateOfObject);
  const vdk::GuestPtr<DescriptorComponent> descriptor = DescriptorOf(object);
  if (!descriptor) return 0;
  const uint32_t entry = FindTemplate(descriptor->setup_value);
  if (entry == 0) return 0;
  UnlinkListItem(entry);
  return entry;
}
VDK_GUEST_FUNCTION(kRemoveSpawnTemplateOfObject, RemoveSpawnTemplateOfObject);

uint32_t GetRecordWord38(uint32_t record) {
  vdk::guest::Enter(kGetRecordWord38);
  return At<Word>(record + 0x38);
}
VDK_GUEST_FUNCTION(kGetRecordWord38, GetRecordWord38);

// A refused allocation gives 0.
ObjectRef CreateTemplateObject(uint32_t setup, uint32_t key, uint32_t instance_id) {
  vdk::guest::Enter(kCreateTemplateObject);
  const ObjectRef object(memory::kEngineAlloc(sizeof(GameObject), 0));
  if (!object) return object;
  AddLiveRecord(LiveKind::kGameObject, object.address(), sizeof(GameObject),
                memory::kGetFirstChannel());
  kCreateDescriptorComponent(object);
  kCreateAnimationComponent(object);
  kCreateComponent3(object);
  const vdk::GuestPtr<DescriptorComponent> descriptor = DescriptorOf(object);
  if (descriptor) {
    descriptor->setup = setup;
    descriptor->setup_value = key;
    descriptor->instance_id = instance_id;
  }
  return object;
}
VDK_GUEST_FUNCTION(kCreateTemplateObject, CreateTemplateObject);

}  // namespace tavo::engine::objects
