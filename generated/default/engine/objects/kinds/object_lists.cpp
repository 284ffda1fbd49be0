// Walks over object lists that deactivate, reset or notify the listed objects: a holder's list
// of scene nodes, and the level's listed objects (the pool's template list).

#include "engine/objects/kinds/kinds_internal.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_pool_records.h"
#include "engine/objects/objects_services_records.h"
#include "engine/objects/services/services_internal.h"

namespace tavo::engine::objects {

using kinds::ObjectRef;

namespace {

using ListNodeRef = vdk::GuestPtr<ObjectListNode>;

// Takes the node out of its list (the links and the header's first, last and count follow).
void UnlinkObjectListNode(ListNodeRef node) {
  // The links are found through the address of the next field, so it is passed beside the node's
  // own address.
  UnlinkListItemAt(node.address(), node.Field(&ObjectListNode::next).address());
}

uint32_t HolderHeader(uint32_t holder) {
  return vdk::GuestPtr<ObjectListHolder>(holder)->header;
}

// The object of a payload that is a game-object handle (type 2), else 0.
uint32_t PayloadObject(uint32_t payload) {
  if (payload == 0) return 0;
  const vdk::GuestPtr<scene::SceneNode> node(payload);
  // The kind is checked before the owner word is used, since other kinds of node may keep
  // something else there. Such payloads yield 0, and DeactivateTransientObjects leaves them in the
  // list.
  return node->owner_kind == scene::kOwnerGameObject ? static_cast<uint32_t>(node->owner) : 0u;
}

// The same descriptor flag bit that SuspendObject tests as kStateStaysActive, so changing its use
// here affects suspension too.
constexpr vdk::Lsb0Bit<uint8_t, 0> kStateDeactivated;

}  // namespace

void DeactivateTransientObjects(uint32_t holder) {
  vdk::guest::Enter(kDeactivateTransientObjects);
  const vdk::GuestPtr<LinkedListHeader> header(HolderHeader(holder));
  uint32_t pending = 0;  // unlinked one step later, so that the walk goes on
  uint32_t node = header->first;
  for (uint32_t visited = 0; node != 0 && visited < kMaxListWalk; ++visited) {
    const ListNodeRef entry(node);
    // The successor is taken before the object is deactivated, so the walk does not depend on this
    // node's link afterwards.
    const uint32_t next = entry->next;
    if (pending != 0) {
      UnlinkObjectListNode(ListNodeRef(pending));
      pending = 0;
    }
    const uint32_t object = PayloadObject(entry->payload);
    // Persistent objects stay active and stay listed; only the others are deactivated and marked
    // for removal.
    if (object != 0 && kIsPersistentObject(ObjectRef(object)) == 0) {
      DeactivateObject(ObjectRef(object));
      pending = node;
    }
    node = next;
  }
  // Removes the last marked node, which no later step would reach. With A, B and C listed and only
  // A and C transient, A is unlinked at step B and C here.
  if (pending != 0) UnlinkObjectListNode(ListNodeRef(pending));
}
VDK_GUEST_FUNCTION(kDeactivateTransientObjects, DeactivateTransientObjects);

void NotifyListedObjects(uint32_t holder) {
  vdk::guest::Enter(kNotifyListedObjects);
  const vdk::GuestPtr<LinkedListHeader> header(HolderHeader(holder));
  // The count is read once, so nodes added during the walk do not extend it; a null link ends it
  // sooner.
  const int32_t count = static_cast<int32_t>(static_cast<uint32_t>(header->count));
  uint32_t node = header->first;
  for (int32_t i = 0; i < count && node != 0; ++i) {
    const ListNodeRef entry(node);
    // The payload's second word is taken as the object without the kind test of PayloadObject, so
    // this list must hold only game-object handles whose objects have descriptors.
    const ObjectRef object(vdk::guest::At<vdk::be_u32>(entry->payload + 4));
    const vdk::GuestPtr<DescriptorComponent> info(object->descriptor);
    const uint8_t flags = info->flags;
    const uint8_t kind = info->object_kind;
    // Bit 0 picks the test: when it is set, only kinds 0 and 1 pass and byte_10 is ignored; when
    // it is clear, byte_10 must be 0 and the kind does not matter.
    const bool qualifies =
        kStateDeactivated.Get(flags) ? (kind == 0 || kind == 1) : info->byte_10 == 0;
    if (qualifies && !kStateKeptOnTeardown.Get(flags) &&
        *kListNotifyMode != kListNotifyModeSilent) {
      // For an animation component this is one of the two modes that bring back the saved
      // placement.
      ResetObjectComponents(object, kResetObjectService);
    }
    // Unlike the other walks here, the link is read after the reset, so the reset must leave this
    // node in place.
    node = entry->next;
  }
}
VDK_GUEST_FUNCTION(kNotifyListedObjects, NotifyListedObjects);

void ResetPersistentListed() {
  vdk::guest::Enter(kResetPersistentListed);
  uint32_t entry = kObjectPool->first_template;
  for (uint32_t visited = 0; entry != 0 && visited < kMaxListWalk; ++visited) {
    const vdk::GuestPtr<ListedEntry> listed(entry);
    const uint32_t next = listed->next;
    // The gate is read again at each entry, so an event handler that changes it affects the
    // entries that follow, while the walk itself goes on to the end.
    if (kObjectPool->gate == 0) {
      const ObjectRef object(listed->object);
      if (kIsPersistentObject(object) == 1) DispatchComponentEventB(object, 1);
    }
    entry = next;
  }
}
VDK_GUEST_FUNCTION(kResetPersistentListed, ResetPersistentListed);

void BroadcastToListed(uint32_t code) {
  vdk::guest::Enter(kBroadcastToListed);
  uint32_t entry = kObjectPool->first_template;
  for (uint32_t visited = 0; entry != 0 && visited < kMaxListWalk; ++visited) {
    const vdk::GuestPtr<ListedEntry> listed(entry);
    // Read before the reset, so the walk can continue even if the reset takes this entry off the
    // list.
    const uint32_t next = listed->next;
    // The code is used directly as the reset mode and reaches each visited entry, with neither the
    // gate nor the persistence test of ResetPersistentListed.
    ResetObjectComponents(ObjectRef(listed->object), code);
    entry = next;
  }
}
VDK_GUEST_FUNCTION(kBroadcastToListed, BroadcastToListed);

}  // namespace tavo::engine::objects
