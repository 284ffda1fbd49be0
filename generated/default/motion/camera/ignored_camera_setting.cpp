// The camera setting that script built-ins pass a mode and a value to: its body is empty, so it
// returns at once and the value is ignored.
#include <vdk/guest/guest.h>

#include "motion/camera/camera_api.h"

namespace tavo::motion::camera {

void EmptyCameraHook(uint32_t /*mode*/, int32_t /*value*/) {
  vdk::guest::Enter(kEmptyCameraHook);
}
VDK_GUEST_FUNCTION(kEmptyCameraHook, EmptyCameraHook);

}  // namespace tavo::motion::camera
