// The level object table: the pool's slots made at level set-up, the list of objects registered
// with the level, the release of a slot, the per-frame end of finished spawned objects and the
// owner queries.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/errors.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_services_api.h"
#include "engine/objects/pool/pool_internal.h"
#include "engine/objects/services/services_internal.h"
#include "engine/scene/scene_api.h"
#include "motion/animation/animation_api.h"
#include "script/typed_values/script_records_api.h"

namespace tavo::engine::objects {

namespace {

using pool::NodeRef;
using pool::ObjectRef;
using vdk::guest::At;
using Word = vdk::be_u32;

constexpr uint32_t kKeyValueList = 0xC4;  // the animation component's key-value list
// Compared with the descriptor's byte_10: such an object ends once its owner is no longer placed.
constexpr uint32_t kEndWhenOwnerReleases = 7;
constexpr uint32_t kEndAtAnimationEnd = 0x20000;

// The slot count that may be walked: 0 while the arrays are missing.
uint32_t WalkableSlots() {
  // The count stays set when CreateLevelObjectSlots fails and clears the arrays, so walks over the
  // slots must take their limit from here and not from the count alone.
  if (kObjectPool->nodes == 0 || kObjectPool->owners == 0) return 0;
  return kObjectPool->count;
}
// The slot of a pooled key, or kNoSlot for a key outside the pool.
constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
// The subtraction is unsigned, so a single comparison rejects keys on both sides of the pool: base
// + 3 gives slot 3 if the pool has more than three slots, and base - 1 wraps to 0xFFFFFFFF, which
// is never below the count.
uint32_t SlotOfKey(uint32_t key) {
  const uint32_t slot = key - kPooledInstanceBase;
  return slot < WalkableSlots() ? slot : kNoSlot;
}

void AppendListed(uint32_t entry) {
  AppendListItemAt(entry, entry, kTemplateListHeader);
}

}  // namespace

// When an allocation is refused the pool keeps no arrays (nothing is written through 0).
void CreateLevelObjectSlots() {
  // Makes one scene node, one row of component words and one owner word per slot. Each slot gets a
  // template object whose components are then moved into the row, so the slot starts out empty
  // with its components in store.
  vdk::guest::Enter(kCreateLevelObjectSlots);
  const uint32_t count = kObjectPool->count;
  if (count == 0) return;
  const NodeRef nodes = scene::kCreateSceneNodes(static_cast<int32_t>(count));
  // The product is formed in 64 bits so that a huge count is refused instead of wrapping to a
  // small block that the loop below would overrun.
  const uint64_t row_bytes = uint64_t{count} * kPoolRowSize;
  const uint32_t rows =
      row_bytes > 0xFFFFFFFFu ? 0u : memory::kEngineAlloc(static_cast<uint32_t>(row_bytes), 0);
  const uint32_t owners = rows == 0 ? 0u : memory::kEngineAlloc(count * 4, 0);
  // The three array words are set or cleared together, so a walk never finds nodes without rows or
  // owners.
  if (!nodes || rows == 0 || owners == 0) {
    kObjectPool->nodes = 0;
    kObjectPool->components = 0;
    kObjectPool->owners = 0;
    return;
  }
  kObjectPool->nodes = nodes.address();
  kObjectPool->components = rows;
  kObjectPool->owners = owners;
  motion::animation::kPrepareLevelAnimation();
  for (uint32_t i = 0; i < count; ++i) {
    *PoolSlotOwner(i) = 0;
    const ObjectRef object = kCreateTemplateObject(kNeverSetUp, kNeverSetUp, kPooledInstanceBase);
    const NodeRef node = PoolSlotNode(i);
    node->owner_kind = object ? scene::kOwnerGameObject : scene::kOwnerNone;
    node->owner = object.address();
    if (object) {
      const uint32_t animation = object->animation;
      // The node's local transform is the one inside the animation component, at +0x18, so node
      // and component share it rather than keeping copies.
      node->local = vdk::GuestPtr<transform::Transform>(animation == 0 ? 0u : animation + 0x18);
      // Done while the object still holds its component words, which the loop below moves out.
      kSetDescriptorNode(DescriptorOf(object), node);
      // Component k of slot i goes to row i, word k; for slot 2 and component 3 that is two rows
      // plus 12 bytes into the block. The row keeps the order of the object's own leading words,
      // which is why EquipStoredRows can read a row as an object.
      for (uint32_t k = 0; k < kComponentKindCount; ++k) {
        At<Word>(rows + kPoolRowSize * i + 4 * k) = static_cast<uint32_t>(object.As<Word>()[k]);
        object.As<Word>()[k] = 0;
      }
    }
    motion::animation::kInitSlotNodeAnimation(node.address());
  }
}
VDK_GUEST_FUNCTION(kCreateLevelObjectSlots, CreateLevelObjectSlots);

// A key already listed: reported, the object's components released, and the object left
// unlisted (its released components are not touched again).
void ListLevelObject(ObjectRef object) {
  // Registers an object under its descriptor's setup_value, which has to be unique in the list.
  // Objects without a descriptor have no key and are passed over.
  vdk::guest::Enter(kListLevelObject);
  const vdk::GuestPtr<DescriptorComponent> descriptor = DescriptorOf(object);
  if (!descriptor) return;
  const uint32_t key = descriptor->setup_value;
  // The whole list is searched before anything is allocated, so a duplicate leaves the list as it
  // was.
  for (uint32_t entry = kObjectPool->first_template; entry != 0;
       entry = vdk::GuestPtr<ListedEntry>(entry)->next) {
    if (vdk::GuestPtr<ListedEntry>(entry)->key != key) continue;
    RaiseObjectError(kErrorAlreadyListed);
    kDestroyObjectComponents(object);
    script::errors::kClearError(0);
    return;
  }
  const vdk::GuestPtr<ListedEntry> item(memory::kEngineAlloc(sizeof(ListedEntry), 0));
  if (!item) return;
  item->object = object.address();
  item->key = key;
  AppendListed(item.address());
  // Set only once the entry is in the list; an object that got no entry keeps its flags unchanged.
  descriptor->flags = static_cast<uint8_t>(descriptor->flags | kStateKeptOnTeardown.kMask);
}
VDK_GUEST_FUNCTION(kListLevelObject, ListLevelObject);

// Over the listed templates (no more than the list's count): the largest copy size of the script
// record of a template object with a script slot.
uint32_t LargestTemplateStateSize() {
  vdk::guest::Enter(kLargestTemplateStateSize);
  uint32_t largest = 0;
  uint32_t entry = kObjectPool->first_template;
  for (uint32_t i = 0; i < kObjectPool->template_count && entry != 0; ++i) {
    const ObjectRef object(vdk::GuestPtr<ListedEntry>(entry)->object);
    // The link is read before the checks below, so that skipping an entry still moves on to the
    // next one.
    entry = vdk::GuestPtr<ListedEntry>(entry)->next;
    if (!object || object->script_slot == 0) continue;
    const uint32_t record = vdk::GuestPtr<ScriptSlot>(object->script_slot)->model;
    if (record == 0) continue;
    const uint32_t size = script::typed_values::kGetScriptRecordCopySize(record);
    if (size > largest) largest = size;
  }
  return largest;
}
VDK_GUEST_FUNCTION(kLargestTemplateStateSize, LargestTemplateStateSize);

// Each slot's stored row with a script slot gets a block of that size (the allocator's zeros) as
// its record's memory; a refused block leaves the slot's word as it was.
void EquipStoredRows() {
  // All rows get the size of the largest listed record, since any slot may have to hold any
  // template's state: sizes 40, 96 and 64 give 96 bytes each. It therefore has to run after the
  // templates are listed and the slots created. With no scripted template the size is 0 and
  // nothing is allocated.
  vdk::guest::Enter(kEquipStoredRows);
  const uint32_t size = LargestTemplateStateSize();
  if (size == 0 || kObjectPool->components == 0) return;
  for (uint32_t slot = 0; slot < kObjectPool->count; ++slot) {
    const ObjectRef row(kObjectPool->components + kPoolRowSize * slot);
    if (row->script_slot == 0) continue;
    const uint32_t block = memory::kEngineAlloc(size, 0);
    if (block == 0) continue;
    vdk::GuestPtr<ScriptSlot>(row->script_slot)->model = block;
  }
}
VDK_GUEST_FUNCTION(kEquipStoredRows, EquipStoredRows);

void MoveEntryToLevelList(uint32_t entry) {
  vdk::guest::Enter(kMoveEntryToLevelList);
  if (entry == 0) return;
  // The entry leaves its present list first, because its single next link can serve only one list
  // at a time.
  UnlinkListItem(entry);
  AppendListed(entry);
}
VDK_GUEST_FUNCTION(kMoveEntryToLevelList, MoveEntryToLevelList);

// Empties the object of a pooled slot; a key outside the pool or a node without an object is
// ignored. The stored row and the slot's owner word are not changed here.
void ReleaseDynamicSlot(uint32_t key) {
  vdk::guest::Enter(kReleaseDynamicSlot);
  const uint32_t slot = SlotOfKey(key);
  if (slot == kNoSlot) return;
  const NodeRef node = PoolSlotNode(slot);
  const ObjectRef object(node->owner);
  if (!object) return;
  const vdk::GuestPtr<DescriptorComponent> descriptor = DescriptorOf(object);
  // Returns the id to the base value that CreateLevelObjectSlots passes when it makes the slot's
  // object.
  if (descriptor) descriptor->instance_id = kPooledInstanceBase;
  motion::animation::kReleaseAnimationChannels(node.address(), object.address());
  if (object->animation != 0) kReleaseAnimationLinks(object->animation + kKeyValueList);
  motion::animation::kNotifyAnimationLayerObject(object.address());
  // This comes last because the steps above still reach the descriptor and the animation through
  // these words. Only the references are dropped; the components stay recorded in the slot's row.
  for (uint32_t k = 0; k < kComponentKindCount; ++k)
    object.As<Word>()[k] = 0;
}
VDK_GUEST_FUNCTION(kReleaseDynamicSlot, ReleaseDynamicSlot);

void EndFinishedDynamicObjects() {
  vdk::guest::Enter(kEndFinishedDynamicObjects);
  const uint32_t count = WalkableSlots();
  for (uint32_t i = 0; i < count; ++i) {
    const NodeRef node = PoolSlotNode(i);
    const ObjectRef object(node->owner);
    const vdk::GuestPtr<DescriptorComponent> descriptor = DescriptorOf(object);
    // A slot with no descriptor, or one whose descriptor was never set up, holds no running object
    // and has nothing to end.
    if (descriptor && descriptor->setup != kNeverSetUp) {
      const uint32_t owner = *PoolSlotOwner(i);
      // The owner word is a node address, so the owner's object is one step further. An owner of 0
      // gives a null descriptor and counts as not placed, which ends an object with the
      // owner-release setting at the next pass.
      const ObjectRef owner_object(owner == 0 ? 0u : static_cast<uint32_t>(NodeRef(owner)->owner));
      const vdk::GuestPtr<DescriptorComponent> owner_descriptor = DescriptorOf(owner_object);
      const bool owner_placed =
          owner_descriptor && (owner_descriptor->flags & kStatePlaced.kMask) != 0;
      // The two conditions are chained so that an object meeting both is ended once. An object
      // whose owner is still placed can still end through its animation.
      if (descriptor->byte_10 == kEndWhenOwnerReleases && !owner_placed) {
        kEndObject(object);
      } else if ((descriptor->behaviour_flags & kEndAtAnimationEnd) != 0 &&
                 motion::animation::kIsAnimationAtEnd(node.address()) != 0) {
        kEndObject(object);
      }
    }
    // The owner word is read again here, after a possible end, so a change made by that call is
    // seen. The step applies to idle slots too, and cuts the sibling link of every slot without an
    // owner.
    if (*PoolSlotOwner(i) == 0) node->next_sibling = NodeRef();
  }
}
VDK_GUEST_FUNCTION(kEndFinishedDynamicObjects, EndFinishedDynamicObjects);

// Returns the owner's node address, found through the slot that the instance id names: base + 5
// reads owner word 5. The answer is 0 for a null node, a node without a descriptor, an id outside
// the pool and a slot without an owner alike.
uint32_t GetDynamicOwner(uint32_t node) {
  vdk::guest::Enter(kGetDynamicOwner);
  if (node == 0) return 0;
  const vdk::GuestPtr<DescriptorComponent> descriptor =
      DescriptorOf(ObjectRef(NodeRef(node)->owner));
  if (!descriptor) return 0;
  const uint32_t slot = SlotOfKey(descriptor->instance_id);
  return slot == kNoSlot ? 0 : static_cast<uint32_t>(*PoolSlotOwner(slot));
}
VDK_GUEST_FUNCTION(kGetDynamicOwner, GetDynamicOwner);

uint32_t CountDynamicOfOwner(uint32_t owner) {
  vdk::guest::Enter(kCountDynamicOfOwner);
  const uint32_t count = WalkableSlots();
  uint32_t found = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const ObjectRef object(PoolSlotNode(i)->owner);
    // The animation word serves as the in-use test, because set-up and release both zero the
    // object's component words. An owner of 0 counts the slots in use that have no owner.
    if (object && object->animation != 0 && *PoolSlotOwner(i) == owner) ++found;
  }
  return found;
}
VDK_GUEST_FUNCTION(kCountDynamicOfOwner, CountDynamicOfOwner);

uint32_t IsSpawnedBy(scene::NodePtr node, uint32_t owner) {
  vdk::guest::Enter(kIsSpawnedBy);
  // GetDynamicOwner answers 0 for nodes that nobody spawned, so without this test an owner of 0
  // would match all of them.
  if (owner == 0) return 0;
  return kGetDynamicOwner(node.address()) == owner ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kIsSpawnedBy, IsSpawnedBy);

void FreeBlockAt120(uint32_t record) {
  vdk::guest::Enter(kFreeBlockAt120);
  if (At<Word>(record + 120) == 0) return;
  // The allocator is given the address of the word that holds the block, not the block itself.
  // Zeroing the word afterwards makes a second call return at the test above instead of freeing
  // again.
  memory::kEngineFree(vdk::GuestPtr<Word>(record + 120), 1);
  At<Word>(record + 120) = 0;
}
VDK_GUEST_FUNCTION(kFreeBlockAt120, FreeBlockAt120);

}  // namespace tavo::engine::objects
