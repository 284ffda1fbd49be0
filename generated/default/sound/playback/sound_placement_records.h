// Where a sound is and how it moves: the 48-byte placement record, and the placement object that
// tells its listeners of each change. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "sound/framework/sound_tree_records.h"

namespace tavo::sound::playback {

// The front vector, then the top vector (three floats each).
struct PlacementOrientation {
  vdk::be_f32 front[3];
  vdk::be_f32 top[3];
};
VDK_RECORD_SIZE(PlacementOrientation, 24);
VDK_RECORD_OFFSET(PlacementOrientation, top, 12);

// Position, velocity, front and top (twelve floats, 48 bytes; also: PlacementState). Listeners
// carry one as their pose; emitters as their placement (+12); the placement object at +4.
// Nothing here normalises the vectors.
struct SoundPlacement {
  vdk::be_f32 position[3];
  vdk::be_f32 velocity[3];  // compared and stored with the pose, read by the Doppler factor
  vdk::be_f32 front[3];     // with top: the orientation
  vdk::be_f32 top[3];
};
VDK_RECORD_SIZE(SoundPlacement, 48);
VDK_RECORD_OFFSET(SoundPlacement, velocity, 12);
VDK_RECORD_OFFSET(SoundPlacement, front, 24);
VDK_RECORD_OFFSET(SoundPlacement, top, 36);

// A listener's pose is a placement.
using ListenerPose = SoundPlacement;

// The placement object: its method table, the state, the set of listeners (ordered by their
// address as an unsigned number, no duplicates, not owned) and a word the back end keeps.
struct SoundPlacementObject {
  vdk::be_u32 table;
  SoundPlacement state;
  framework::SoundTree listeners;
  vdk::be_u32 back_end_word;
};
VDK_RECORD_SIZE(SoundPlacementObject, 68);
VDK_RECORD_OFFSET(SoundPlacementObject, state, 4);
VDK_RECORD_OFFSET(SoundPlacementObject, listeners, 52);
VDK_RECORD_OFFSET(SoundPlacementObject, back_end_word, 64);

// The placement object's method table (slot 0 its deleting destructor), written on first
// construction: the class has no table in the image.
inline constexpr uint32_t kSoundPlacementTableSlots = 1;
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundPlacementTable{
    placed::kSoundEmitterGlobals.first + 0x1D0};

}  // namespace tavo::sound::playback
