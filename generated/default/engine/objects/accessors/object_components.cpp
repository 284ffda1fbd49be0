// Reaching an object's components and the persistent-object query.

#include <vdk/guest/held.h>

#include "engine/objects/objects_api.h"
#include "engine/objects/objects_internal.h"

namespace tavo::engine::objects {

// A component kind doubles as a word index from the object's start, so kind 2 reads byte offset 8.
// The kind is not range-checked here.
uint32_t ComponentOf(vdk::GuestPtr<GameObject> object, ComponentKind kind) {
  if (object.address() == 0) return 0;
  return object.As<vdk::be_u32>()[static_cast<int32_t>(kind)];
}

VolumePtr HeldVolumeComponent(ObjectPtr object) {
  // Holds must pass before the object's volume word is read, and again for that word before it
  // becomes a pointer; failing either gives a null pointer.
  if (!vdk::guest::Holds<GameObject>(object.address())) return {};
  const uint32_t word = object->volume;
  return vdk::guest::Holds<VolumeComponent>(word) ? VolumePtr(word) : VolumePtr{};
}

uint32_t ObjectVolumeNode(ObjectPtr object) {
  const VolumePtr component = HeldVolumeComponent(object);
  return component.address() == 0 ? 0 : uint32_t{component->volume};
}

vdk::GuestPtr<GameObject> NodeObject(vdk::GuestPtr<scene::SceneNode> node) {
  // The owner word is taken as a game object only under this owner kind; other kinds give null.
  if (node.address() == 0 || node->owner_kind != scene::kOwnerGameObject) return {};
  return vdk::GuestPtr<GameObject>(node->owner);
}

uint8_t IsPersistentObject(ObjectPtr object) {
  vdk::guest::Enter(kIsPersistentObject);
  const vdk::GuestPtr<PersistentObjectTable> table = kPersistentObjectTable;
  // The count is bounded by the table's slots: a larger count reads no word past them.
  const uint32_t count = table->count;
  // With a count of 0 the loop is skipped and the answer is 0.
  const uint32_t bounded = count < kPersistentObjectSlots ? count : kPersistentObjectSlots;
  for (uint32_t i = 0; i < bounded; ++i) {
    if (table->objects[i] == object.address()) return 1;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kIsPersistentObject, IsPersistentObject);

}  // namespace tavo::engine::objects
