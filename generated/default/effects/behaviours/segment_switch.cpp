// The switch word of the segment sets: the scene pass draws the sets only while it is not 0.
#include <vdk/guest/guest.h>

#include "effects/behaviours/behaviours_api.h"

namespace tavo::effects::behaviours {
namespace {

inline constexpr vdk::GuestPtr<vdk::be_u32> kSegmentDrawingWord{0x8288B484};

}  // namespace

void SetEffectLayerEnabled(uint32_t /*unused*/, uint32_t on) {
  vdk::guest::Enter(kSetEffectLayerEnabled);
  *kSegmentDrawingWord = on;
}
VDK_GUEST_FUNCTION(kSetEffectLayerEnabled, SetEffectLayerEnabled);

}  // namespace tavo::effects::behaviours
