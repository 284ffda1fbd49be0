// The camera code's empty hook: it returns at once, whatever it is given.
#include <vdk/guest/guest.h>

#include "motion/camera/camera_api.h"

namespace tavo::motion::camera {

void EmptyCameraHook(uint32_t /*mode*/, int32_t /*value*/) {
  vdk::guest::Enter(kEmptyCameraHook);
}
VDK_GUEST_FUNCTION(kEmptyCameraHook, EmptyCameraHook);

}  // namespace tavo::motion::camera
