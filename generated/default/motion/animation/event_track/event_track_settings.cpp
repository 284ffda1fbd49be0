// Small setters of the animation layer that script built-ins call: the event-track player's
// skippable word and pending level name, the script switch byte and the marked-node pass's four
// override words.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "motion/animation/animation_api.h"
#include "motion/animation/small_routines/small_routines_records.h"

namespace tavo::motion::animation {

void SetEventTrackSkippable(uint32_t word) {
  vdk::guest::Enter(kSetEventTrackSkippable);
  *kEventTrackSkippable = word;
}
VDK_GUEST_FUNCTION(kSetEventTrackSkippable, SetEventTrackSkippable);

void SetEventTrackNextLevel(uint32_t name) {
  vdk::guest::Enter(kSetEventTrackNextLevel);
  vdk::crt::Strncpy(kPendingLevelName, name, kPendingLevelNameSize);
  vdk::guest::At<vdk::be_u8>(kPendingLevelName + kPendingLevelNameSize - 1) = 0;
}
VDK_GUEST_FUNCTION(kSetEventTrackNextLevel, SetEventTrackNextLevel);

void SetScriptSwitch(uint32_t value) {
  vdk::guest::Enter(kSetScriptSwitch);
  *kScriptSwitch = value != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kSetScriptSwitch, SetScriptSwitch);

void StoreMarkedPassWords(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  vdk::guest::Enter(kStoreMarkedPassWords);
  kRecordOverrideWords[0] = a;
  kRecordOverrideWords[1] = b;
  kRecordOverrideWords[2] = c;
  kRecordOverrideWords[3] = d;
}
VDK_GUEST_FUNCTION(kStoreMarkedPassWords, StoreMarkedPassWords);

}  // namespace tavo::motion::animation
