// The combo window object: its constructor (the first window lays the display out) and its
// release (slot 1), which hides number 1's row at once and forgets the selector's handle and
// combo so the next spawn of the id builds a new window.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "effects/behaviours/base/plumbing_api.h"
#include "effects/behaviours/combo/combo_api.h"
#include "effects/behaviours/combo/combo_internal.h"
#include "effects/behaviours/combo/combo_records.h"
#include "image_constants.h"

namespace tavo::effects::behaviours {

uint32_t ConstructComboScore(uint32_t object) {
  vdk::guest::Enter(kConstructComboScore);
  const vdk::GuestPtr<ComboScoreBehaviour> self{object};
  self->base.vptr = kComboScoreVtable;
  if (*kComboLayoutWidth == *image::kZero) ComputeComboLayout(object, *kComboDefaultWidth);
  self->first_command = 1;
  *kComboDuration = *image::kZero;
  *kComboDurationInverse = *image::kOne;
  self->ticker_whole = 0;
  self->ticker = *image::kZero;
  self->down_wrap_ticker = 0;
  self->up_wrap_ticker = 0;
  *kComboSuspended = 0;
  self->wobble_velocity = *image::kZero;
  return object;
}
VDK_GUEST_FUNCTION(kConstructComboScore, ConstructComboScore);

uint32_t ReleaseComboScore(uint32_t object) {
  vdk::guest::Enter(kReleaseComboScore);
  ComboRowOffsets& rows = *kComboRowOffsets;
  rows.current.y = rows.hidden.y;
  *kComboTimer = *image::kZero;
  kComboFlags[1] = 0;
  const auto s = static_cast<int32_t>(ComboSelectorOf(object));
  ClearOwnSingletonWord(object, kComboHandles + s);
  kComboFlags[0] = 1;
  *kComboState = 0;
  kComboMeter[s] = *image::kZero;
  kComboMeterPeak[s] = *image::kZero;
  kComboScalarSum[s] = *image::kZero;
  kComboRollRate[s] = *image::kZero;
  return object;
}
VDK_GUEST_FUNCTION(kReleaseComboScore, ReleaseComboScore);

}  // namespace tavo::effects::behaviours
