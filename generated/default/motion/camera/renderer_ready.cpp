// Whether the renderer runs, asked before the camera and the frame steps use the device.
#include <vdk/guest/guest.h>

#include "motion/camera/camera_api.h"
#include "render/core/core_records.h"

namespace tavo::motion::camera {

uint32_t IsRendererReady() {
  vdk::guest::Enter<"IsRendererReady">();
  return render::core::kRendererStart->state == render::core::kRendererRunning ? 1 : 0;
}

}  // namespace tavo::motion::camera
