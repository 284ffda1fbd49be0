// The creation listener and a class-descriptor forward.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/descriptors/class_descriptors_api.h"
#include "sound/framework/classes/class_factories_api.h"

namespace tavo::sound::framework {

// Holds a single creation listener in a guest global word; a notice goes to whichever listener is
// installed at that moment, and is dropped when the word is 0.
uint32_t SetSoundCreationListener(uint32_t listener) {
  vdk::guest::Enter(kSetSoundCreationListener);
  *kSoundCreationListener = listener;
  return listener;
}
VDK_GUEST_FUNCTION(kSetSoundCreationListener, SetSoundCreationListener);

void NotifySoundCreationListener(uint32_t owner, uint32_t object) {
  vdk::guest::Enter<"NotifySoundCreationListener">();
  const uint32_t listener = *kSoundCreationListener;
  if (listener != 0) kCreationListenerObjectCreated(listener, owner, object);
}

// The object is ignored, so the answer doesn't depend on the instance and an object address of 0
// does no harm here.
vdk::GuestPtr<SoundClassInfo> ForwardClassInfoWithMessages1100(uint32_t /*object*/) {
  vdk::guest::Enter<"ForwardClassInfoWithMessages1100">();
  return kGetClassInfoWithMessages1100();
}

}  // namespace tavo::sound::framework
