// Small setters of the animation layer that script built-ins call: the event-track player's
// skippable word and pending level name, the script switch byte and the marked-node pass's four
// override words.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "motion/animation/animation_api.h"
#include "motion/animation/animation_records.h"

namespace tavo::motion::animation {
namespace {

// 1 while a script switch is on (a non-zero argument), else 0.
inline constexpr vdk::GuestPtr<vdk::be_u8> kScriptSwitch{0x82C060C0};
// The four override words of the marked-node pass.
inline constexpr vdk::GuestPtr<vdk::be_u32> kOverrideWords{0x82885F98};

}  // namespace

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
  kOverrideWords[0] = a;
  kOverrideWords[1] = b;
  kOverrideWords[2] = c;
  kOverrideWords[3] = d;
}
VDK_GUEST_FUNCTION(kStoreMarkedPassWords, StoreMarkedPassWords);

}  // namespace tavo::motion::animation
