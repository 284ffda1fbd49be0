// The creation listener and the class-descriptor forward of the class with two keyed maps.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/class_descriptors_api.h"
#include "sound/framework/class_factories_api.h"

namespace tavo::sound::framework {

// Keeps one creation listener in a guest global word and forwards creation notices to it, so
// installing a listener displaces the one before and storing 0 silences the notices.
uint32_t SetSoundCreationListener(uint32_t listener) {
  vdk::guest::Enter(kSetSoundCreationListener);
  *kSoundCreationListener = listener;
  return listener;
}
VDK_GUEST_FUNCTION(kSetSoundCreationListener, SetSoundCreationListener);

void NotifySoundCreationListener(uint32_t owner, uint32_t object) {
  vdk::guest::Enter<"NotifySoundCreationListener">();
  // Read once, so the address tested against 0 is also the one called.
  const uint32_t listener = *kSoundCreationListener;
  if (listener != 0) kCreationListenerObjectCreated(listener, owner, object);
}

vdk::GuestPtr<SoundClassInfo> KeyedSetsObjectGetClassInfo(uint32_t /*object*/) {
  vdk::guest::Enter<"KeyedSetsObjectGetClassInfo">();
  return kGetClassInfoWithMessages1100();
}

}  // namespace tavo::sound::framework
