// The camera mode of an object's current animation state.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_records.h"
#include "engine/objects/objects_services_api.h"
#include "motion/animation/animation_api.h"

namespace tavo::engine::objects {

// Goes from the object to its animation component to that component's state, and gives 0 as soon
// as one of the three is null; otherwise the result is the controller word the animation code
// reads for the state.
uint32_t GetObjectControllerWord116(uint32_t object_address) {
  vdk::guest::Enter(kGetObjectControllerWord116);
  const vdk::GuestPtr<GameObject> object(object_address);
  if (!object || object->animation == 0) return 0;
  const uint32_t state = vdk::GuestPtr<AnimationComponent>(object->animation)->state;
  return state == 0 ? 0 : motion::animation::kGetControllerWord116(state);
}
VDK_GUEST_FUNCTION(kGetObjectControllerWord116, GetObjectControllerWord116);

}  // namespace tavo::engine::objects
