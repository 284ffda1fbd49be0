// Two small services of the effect and frame code: the fill of part of the shared effect
// parameter block, and the reader of the screen overlay flag.
#include <vdk/guest/guest.h>

#include "effects/particles/particles_api.h"
#include "render/scene_driver/scene_driver_records.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {

// The third float is not stored; the words at +8 and +12 stay.
void SetEffectParameters(float a, float b, float, float d) {
  vdk::guest::Enter(kSetEffectParameters);
  effects::particles::kEffectParameterBlock[0] = a;
  effects::particles::kEffectParameterBlock[1] = b;
  effects::particles::kEffectParameterBlock[4] = d;
  *effects::particles::kEffectParameterActive = 1;
}
VDK_GUEST_FUNCTION(kSetEffectParameters, SetEffectParameters);

uint32_t GetScreenOverlayFlag() {
  vdk::guest::Enter(kGetScreenOverlayFlag);
  return *render::scene_driver::kScreenOverlayFlag;
}
VDK_GUEST_FUNCTION(kGetScreenOverlayFlag, GetScreenOverlayFlag);

}  // namespace tavo::script::view_control
