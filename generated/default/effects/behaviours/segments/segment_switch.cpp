// The switch word of the segment sets: the scene pass draws the sets only while it is not 0.
#include <vdk/guest/guest.h>

#include "effects/behaviours/behaviours_api.h"
#include "effects/behaviours/behaviours_records.h"

namespace tavo::effects::behaviours {

void SetEffectLayerEnabled(uint32_t /*unused*/, uint32_t on) {
  vdk::guest::Enter(kSetEffectLayerEnabled);
  *kEffectLayerEnabled = on;
}
VDK_GUEST_FUNCTION(kSetEffectLayerEnabled, SetEffectLayerEnabled);

}  // namespace tavo::effects::behaviours
