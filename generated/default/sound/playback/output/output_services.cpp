// The sound engine's platform services: the output's start, stop and per-frame update handed to
// the back end, the system clocks, the constant predicates and the optional components.
#include <vdk/guest/guest.h>
#include <vdkruntime/kernel/time.h>
#include <vdkruntime/log_once.h>

#include "sound/backend/backend_hooks_api.h"
#include "sound/backend/output_start_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/playback/output/output_services_api.h"

namespace tavo::sound::playback {

namespace {

void SoundOutputUpdate() {
  vdk::guest::Enter(kSoundOutputUpdate);
  backend::kSoundBackEndUpdateHook();
}
VDK_GUEST_FUNCTION(kSoundOutputUpdate, SoundOutputUpdate);

uint32_t SoundGetTickCount() {
  vdk::guest::Enter(kSoundGetTickCount);
  return vdk::kernel::TickCount();
}
VDK_GUEST_FUNCTION(kSoundGetTickCount, SoundGetTickCount);

uint32_t SoundReturnTrueA() {
  vdk::guest::Enter(kSoundReturnTrueA);
  return 1;
}
VDK_GUEST_FUNCTION(kSoundReturnTrueA, SoundReturnTrueA);

}  // namespace

void SoundOutputSettingsInit(vdk::GuestPtr<SoundOutputSettings> settings) {
  vdk::guest::Enter<"SoundOutputSettingsInit">();
  settings->configuration = 0;
  settings->first_count = kOutputSettingsFirstCount;
  settings->second_count = kOutputSettingsSecondCount;
}

uint32_t SoundOutputStart(vdk::GuestPtr<SoundOutputSettings> settings) {
  vdk::guest::Enter<"SoundOutputStart">();
  vdk::guest::StackLocal<vdk::be_u32> configuration;
  *configuration = settings->configuration;
  return backend::kSoundStartOutput(configuration.address());
}

uint32_t SoundOutputStop() {
  vdk::guest::Enter<"SoundOutputStop">();
  return backend::SoundBackEndShutdownHook();
}

uint32_t SoundQueryPerformanceCounter(vdk::GuestPtr<vdk::be_u64> counter_out) {
  vdk::guest::Enter<"SoundQueryPerformanceCounter">();
  uint64_t counter = vdk::kernel::PerformanceCounter();
  if (static_cast<uint32_t>(counter) == 0) counter = vdk::kernel::PerformanceCounter();
  *counter_out = counter;
  return 1;
}

uint32_t SoundGetPerformanceFrequency() {
  vdk::guest::Enter<"SoundGetPerformanceFrequency">();
  return static_cast<uint32_t>(vdk::kernel::PerformanceFrequency() >> 32);
}

uint32_t SoundReturnTrueB() {
  vdk::guest::Enter<"SoundReturnTrueB">();
  return 1;
}

uint32_t GetSoundComponentSwitch() {
  vdk::guest::Enter<"GetSoundComponentSwitch">();
  if ((*kSoundComponentSwitchGuard & 1) == 0) {
    *kSoundComponentSwitchGuard = *kSoundComponentSwitchGuard | 1;
    *kSoundComponentSwitch = 0;
  }
  return kSoundComponentSwitch.address();
}

// Nothing writes a nonzero switch, so the optional components are never made; should a switch be
// set all the same, the components (not part of this program) are skipped and that is logged.
uint32_t CreateOptionalSoundComponents(uint32_t switch_address) {
  vdk::guest::Enter<"CreateOptionalSoundComponents">();
  if (vdk::guest::At<vdk::be_u8>(switch_address) == 0) return 1;
  VDK_LOG_WARN_ONCE(framework::SoundLog(), "optional sound components asked for: none is built");
  return 1;
}

}  // namespace tavo::sound::playback
