// The render context's counter word, cleared by the per-object render effect.
#include <vdk/guest/guest.h>

#include "motion/camera/camera_api.h"
#include "render/core/core_records.h"

namespace tavo::motion::camera {

void ClearRenderContextWord() {
  vdk::guest::Enter(kClearRenderContextWord);
  render::core::kRenderContextPointer->get()->counter_word = 0;
}
VDK_GUEST_FUNCTION(kClearRenderContextWord, ClearRenderContextWord);

}  // namespace tavo::motion::camera
