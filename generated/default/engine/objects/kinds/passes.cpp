// The passes over all components of one object through the component-kind table (destroy, reset
// by mode, the second event broadcast), the deactivation and the end of an object.

#include "engine/objects/errors.h"
#include "engine/objects/kinds/kinds_internal.h"
#include "engine/objects/live_records.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/scene/scene_records.h"
#include "motion/animation/animation_api.h"
#include "sound/api/sound_api.h"

namespace tavo::engine::objects {

using kinds::ObjectRef;

namespace {

// A column of the kind table: the function of each kind at that offset of its entry.
using KindColumn = vdk::be_u32 ComponentKindDescriptor::*;

// The function of the column for kind k, called with the object (and the argument).
void CallKind(uint32_t kind, KindColumn column, ObjectRef object) {
  const uint32_t function = kComponentKindTable[kind].*column;
  vdk::guest::Call<void(uint32_t)>(function, object.address());
}
void CallKind(uint32_t kind, KindColumn column, ObjectRef object, uint32_t argument) {
  const uint32_t function = kComponentKindTable[kind].*column;
  vdk::guest::Call<void(uint32_t, uint32_t)>(function, object.address(), argument);
}

uint32_t Slot(ObjectRef object, uint32_t kind) {
  return object.As<vdk::be_u32>()[kind];
}

// The checks of the broadcasts: components 0 and 1 must be there (error 12, fatal), and the
// descriptor must have been set up (71, only printed). False when a component is missing.
bool ValidateForBroadcast(ObjectRef object) {
  if (object->animation == 0 || object->descriptor == 0) {
    ClearAndRaiseObjectError(kErrorMissingCoreComponents);
    return false;
  }
  if (vdk::GuestPtr<DescriptorComponent>(object->descriptor)->setup == kNeverSetUp) {
    PrintObjectError(kErrorNeverSetUp, 0, 0);
  }
  return true;
}

}  // namespace

// The released object and its handle are no records a script may name any more: their
// components are gone while the words that name them stay.
void DestroyObjectComponents(ObjectRef object) {
  vdk::guest::Enter(kDestroyObjectComponents);
  const uint32_t handle = DescriptorNode(object);
  if (handle != 0) RemoveLiveRecord(LiveKind::kHandle, handle);
  RemoveLiveRecord(LiveKind::kGameObject, object.address());
  for (uint32_t k = kComponentKindCount; k-- > 0;) {
    if (Slot(object, k) != 0) CallKind(k, &ComponentKindDescriptor::destroy, object);
  }
}
VDK_GUEST_FUNCTION(kDestroyObjectComponents, DestroyObjectComponents);

void ResetObjectComponents(ObjectRef object, uint32_t mode) {
  vdk::guest::Enter(kResetObjectComponents);
  // After a missing component is reported the pass still runs over the present ones; only the
  // descriptor's own fields are left alone when there is no descriptor.
  ValidateForBroadcast(object);
  for (uint32_t k = 0; k < kComponentKindCount; ++k) {
    if (Slot(object, k) != 0) CallKind(k, &ComponentKindDescriptor::reset, object, mode);
  }
  if (mode == kResetLevelStart && object->descriptor != 0) {
    const vdk::GuestPtr<DescriptorComponent> descriptor(object->descriptor);
    kStateResetMode1.Set(descriptor->flags, true);
  }
}
VDK_GUEST_FUNCTION(kResetObjectComponents, ResetObjectComponents);

void DispatchComponentEventB(ObjectRef object, uint32_t code) {
  vdk::guest::Enter(kDispatchComponentEventB);
  if (!ValidateForBroadcast(object)) return;
  for (uint32_t k = 0; k < kComponentKindCount; ++k) {
    if (Slot(object, k) != 0) CallKind(k, &ComponentKindDescriptor::apply, object, code);
  }
}
VDK_GUEST_FUNCTION(kDispatchComponentEventB, DispatchComponentEventB);

// ---- Deactivation and the end of objects -------------------------------------------------------

namespace {
// Descriptor state flags the deactivation drives.
inline constexpr vdk::Lsb0Bit<uint8_t, 0> kStateDeactivated;
inline constexpr vdk::Lsb0Bit<uint8_t, 1> kStateActive;
inline constexpr vdk::Lsb0Bit<uint8_t, 2> kStateInWorld;
constexpr uint8_t kKindTemplate = 1;
constexpr uint8_t kKindKeepsActive = 5;
}  // namespace

void DeactivateObject(ObjectRef object) {
  vdk::guest::Enter(kDeactivateObject);
  const uint32_t node = DescriptorNode(object);
  motion::animation::kReleaseAnimationChannels(node, object.address());
  const vdk::GuestPtr<DescriptorComponent> descriptor(object->descriptor);
  if (!kStateDeactivated.Get(descriptor->flags)) {
    const uint8_t kind = descriptor->object_kind;
    uint8_t flags = kStateDeactivated.With(descriptor->flags, true);
    flags = kStateActive.With(flags, kind != kKindKeepsActive);
    if (kind != kKindTemplate) flags = kStateInWorld.With(flags, false);
    descriptor->flags = flags;
    if (kind == kKindTemplate) ResetObjectComponents(object, kResetObjectService);
  }
  sound::api::kSignalSoundInstanceById(node, *kDeactivationSoundCode);
}
VDK_GUEST_FUNCTION(kDeactivateObject, DeactivateObject);

void EndObject(ObjectRef object) {
  vdk::guest::Enter(kEndObject);
  const vdk::GuestPtr<DescriptorComponent> descriptor(object->descriptor);
  if (descriptor->setup == kNeverSetUp) {
    RaiseObjectError(kErrorEndOfUnsetObject);
    return;
  }
  const int32_t key = static_cast<int32_t>(static_cast<uint32_t>(descriptor->instance_id));
  if (key < static_cast<int32_t>(kPooledInstanceBase)) {
    DeactivateObject(object);
  } else {
    kDestroyDynamicObject(static_cast<uint32_t>(key));
  }
}
VDK_GUEST_FUNCTION(kEndObject, EndObject);

uint32_t RequireObjectHandle(uint32_t handle) {
  vdk::guest::Enter(kRequireObjectHandle);
  const vdk::GuestPtr<scene::SceneNode> node(handle);
  if (handle != 0 && node->owner_kind == scene::kOwnerGameObject) {
    DestroyObjectComponents(ObjectRef(node->owner));
  } else {
    RaiseObjectError(kErrorNotAnObjectHandle);
  }
  return handle;
}
VDK_GUEST_FUNCTION(kRequireObjectHandle, RequireObjectHandle);

}  // namespace tavo::engine::objects
