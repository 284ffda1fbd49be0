// The listener manager: the one object that holds the listeners and turns a placement into
// positional parameters; its switches and constants. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "image_constants.h"
#include "sound/backend/audio_engine_records.h"
#include "sound/playback/listeners/listener_records.h"

namespace tavo::sound::playback {

// The manager (36 bytes): class table, then the observer and listener sets.
struct SoundListenerManager {
  vdk::be_u32 table;
  ListenerRegistry registry;
};
VDK_RECORD_SIZE(SoundListenerManager, 36);
VDK_RECORD_OFFSET(SoundListenerManager, registry, 4);

inline constexpr vdk::GuestPtr<SoundListenerManager> kSoundListenerManager{0x828879B4};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundListenerManagerGuard{0x828879D8};
// The manager's class table in the image (slot 0: kSoundListenerManagerCompute).
inline constexpr uint32_t kSoundListenerManagerTable = 0x8200B438;

// The four positional parameters of a sound.
struct SoundPositionParams {
  vdk::be_f32 pan;      // 0 .. 2 x centre, left to right
  vdk::be_f32 doppler;  // frequency factor
  vdk::be_f32 gain;     // distance curve value
  vdk::be_f32 front;    // 0 .. 2 x centre, behind to ahead
};
VDK_RECORD_SIZE(SoundPositionParams, 16);
VDK_RECORD_OFFSET(SoundPositionParams, doppler, 4);
VDK_RECORD_OFFSET(SoundPositionParams, gain, 8);
VDK_RECORD_OFFSET(SoundPositionParams, front, 12);

// Defaults where nothing is computed: pan at the centre, Doppler 1, gain 0, the front default.
inline constexpr auto kPositionCentre = image::kHalf;
inline constexpr auto kPositionFrontDefault = image::kImageFloat5DD0;
// Where the largest gain of several listeners starts.
inline constexpr auto kPositionInitialMaxGain = image::kImageFloatA43C;

// Switches (bytes, nonzero: on) and the speed of sound of the Doppler factor.
inline constexpr vdk::GuestPtr<vdk::be_u8> kSoundPanEnabled{0x828377B0};
inline constexpr vdk::GuestPtr<vdk::be_u8> kSoundDopplerEnabled{0x828377B1};
inline constexpr vdk::GuestPtr<vdk::be_u8> kSoundDistanceEnabled{0x828377B2};
inline constexpr auto kSoundSpeedOfSound = backend::kSoundSpeedOfSound;

}  // namespace tavo::sound::playback
