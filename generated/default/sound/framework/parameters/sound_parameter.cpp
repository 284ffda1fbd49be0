// The parameter object's base part: construction and destruction, the listener set and the three
// notification passes, and the value stores and reads that notify.
#include <vdk/guest/guest.h>

#include "sound/framework/tree/ordered_containers_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/parameters/sound_parameter_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/framework/tree/sound_tree_api.h"

namespace tavo::sound::framework {

namespace {

using vdk::guest::At;

vdk::GuestPtr<SoundTree> Listeners(uint32_t parameter) {
  return vdk::GuestPtr<SoundParameter>{parameter}.Field(&SoundParameter::listeners);
}

SoundStringPtr NameOf(uint32_t parameter) {
  return vdk::GuestPtr<SoundParameter>{parameter}.Field(&SoundParameter::name);
}

uint32_t ValueAddress(uint32_t parameter) {
  return parameter + offsetof(SoundParameter, value);
}

}  // namespace

void NotifyParameterListeners(uint32_t parameter, uint32_t slot) {
  const vdk::GuestPtr<SoundTree> listeners = Listeners(parameter);
  if (listeners->head == 0) return;
  uint32_t node = At<SoundTreeNode>(listeners->head).left;
  vdk::guest::StackLocal<vdk::be_u32> called;
  // A handler may add listeners (the count grows with them); a set whose links loop ends here
  // after as many steps as it claims to hold.
  for (uint32_t steps = 0; node != listeners->head && steps <= listeners->count; ++steps) {
    const uint32_t listener = At<vdk::be_u32>(SoundTreeElement(node));
    vdk::guest::CallMethod<void(uint32_t, uint32_t)>(slot, listener, parameter);
    // A handler may also unregister listeners, itself included, whose nodes are then freed: the
    // pass goes on from the first listener above the one just called that is still registered.
    if (listeners->head == 0) return;
    *called = listener;
    node = SoundTreeUpperBound(listeners, kSoundAddressSet, called.address());
  }
}

uint32_t SoundParameterConstruct(uint32_t parameter, uint32_t name) {
  vdk::guest::Enter(kSoundParameterConstruct);
  SoundParameter& p = At<SoundParameter>(parameter);
  p.vtable = kSoundParameterTable;
  // Without a head node the set stays empty: nobody is told anything, nothing is recorded.
  SoundTreeConstruct(Listeners(parameter), kSoundAddressSet, false);
  kSoundStringFromCString(NameOf(parameter), name);
  return parameter;
}
VDK_GUEST_FUNCTION(kSoundParameterConstruct, SoundParameterConstruct);

void SoundParameterDestruct(uint32_t parameter) {
  vdk::guest::Enter(kSoundParameterDestruct);
  At<SoundParameter>(parameter).vtable = kSoundParameterTable;
  NotifyParameterListeners(parameter, kParameterListenerDestroyedSlot);
  kSoundStringRelease(NameOf(parameter));
  SoundTreeDestroy(Listeners(parameter), kSoundAddressSet);
}
VDK_GUEST_FUNCTION(kSoundParameterDestruct, SoundParameterDestruct);

uint32_t SoundParameterDelete(uint32_t parameter, uint32_t flags) {
  vdk::guest::Enter(kSoundParameterDelete);
  SoundParameterDestruct(parameter);
  if ((flags & 1) != 0) kSoundFree(parameter);
  return parameter;
}
VDK_GUEST_FUNCTION(kSoundParameterDelete, SoundParameterDelete);

void SoundParameterFree(uint32_t block) {
  vdk::guest::Enter(kSoundParameterFree);
  kSoundFree(block);
}
VDK_GUEST_FUNCTION(kSoundParameterFree, SoundParameterFree);

void AddParameterListener(uint32_t parameter, uint32_t listener) {
  vdk::guest::Enter(kAddParameterListener);
  vdk::guest::StackLocal<vdk::be_u32> key;
  *key = listener;
  SoundTreeInsert(Listeners(parameter), kSoundAddressSet, key.address());
}
VDK_GUEST_FUNCTION(kAddParameterListener, AddParameterListener);

void RemoveParameterListener(uint32_t parameter, uint32_t listener) {
  vdk::guest::Enter(kRemoveParameterListener);
  vdk::guest::StackLocal<vdk::be_u32> key;
  *key = listener;
  SoundTreeEraseKey(Listeners(parameter), kSoundAddressSet, key.address());
}
VDK_GUEST_FUNCTION(kRemoveParameterListener, RemoveParameterListener);

void NotifyParameterChanged(uint32_t parameter) {
  vdk::guest::Enter(kNotifyParameterChanged);
  NotifyParameterListeners(parameter, kParameterListenerChangedSlot);
}
VDK_GUEST_FUNCTION(kNotifyParameterChanged, NotifyParameterChanged);

void NotifyParameterRead(uint32_t parameter) {
  vdk::guest::Enter(kNotifyParameterRead);
  NotifyParameterListeners(parameter, kParameterListenerReadSlot);
}
VDK_GUEST_FUNCTION(kNotifyParameterRead, NotifyParameterRead);

void SoundParameterSetBool(uint32_t parameter, uint32_t value) {
  vdk::guest::Enter(kSoundParameterSetBool);
  At<vdk::be_u8>(ValueAddress(parameter)) = static_cast<uint8_t>(value);
  NotifyParameterChanged(parameter);
}
VDK_GUEST_FUNCTION(kSoundParameterSetBool, SoundParameterSetBool);

uint32_t SoundParameterGetBoolPtr(uint32_t parameter) {
  vdk::guest::Enter(kSoundParameterGetBoolPtr);
  NotifyParameterRead(parameter);
  return ValueAddress(parameter);
}
VDK_GUEST_FUNCTION(kSoundParameterGetBoolPtr, SoundParameterGetBoolPtr);

// The value is stored before the listeners are told, so they see the new one.
void SoundParameterSetValue(uint32_t parameter, float value) {
  vdk::guest::Enter(kSoundParameterSetValue);
  At<vdk::be_f32>(ValueAddress(parameter)) = value;
  NotifyParameterChanged(parameter);
}
VDK_GUEST_FUNCTION(kSoundParameterSetValue, SoundParameterSetValue);

uint32_t SoundParameterGetValuePtr(uint32_t parameter) {
  vdk::guest::Enter(kSoundParameterGetValuePtr);
  NotifyParameterRead(parameter);
  return ValueAddress(parameter);
}
VDK_GUEST_FUNCTION(kSoundParameterGetValuePtr, SoundParameterGetValuePtr);

uint32_t SoundParameterGetValuePtrCopy(uint32_t parameter) {
  vdk::guest::Enter<"SoundParameterGetValuePtrCopy">();
  kNotifyParameterRead(parameter);
  return ValueAddress(parameter);
}

void IgnoreParameterNotice(uint32_t /*listener*/, uint32_t /*parameter*/) {
  vdk::guest::Enter(kIgnoreParameterNotice);
}
VDK_GUEST_FUNCTION(kIgnoreParameterNotice, IgnoreParameterNotice);

}  // namespace tavo::sound::framework
