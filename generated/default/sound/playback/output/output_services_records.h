// The sound engine's platform services: output settings and the optional components' switch.
// Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::sound::playback {

// The output settings (12 bytes): only the first word goes to the output start.
struct SoundOutputSettings {
  vdk::be_u32 configuration;
  vdk::be_s32 first_count;
  vdk::be_s32 second_count;
};
VDK_RECORD_SIZE(SoundOutputSettings, 12);
inline constexpr int32_t kOutputSettingsFirstCount = 300;
inline constexpr int32_t kOutputSettingsSecondCount = 600;

// The optional components' switch byte and its guard word (bit 0: the byte was cleared once).
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundComponentSwitchGuard{
    placed::kSoundComponentSwitchGuard.first};
inline constexpr vdk::GuestPtr<vdk::be_u8> kSoundComponentSwitch{
    placed::kSoundComponentSwitch.first};

}  // namespace tavo::sound::playback
