// Where a sound is and how it moves: the 48-byte placement record, and the placement object that
// tells its listeners of each change. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "sound/framework/sound_tree_records.h"

namespace tavo::sound::playback {

struct PlacementVector {
  vdk::be_f32 x;
  vdk::be_f32 y;
  vdk::be_f32 z;
};
VDK_RECORD_SIZE(PlacementVector, 12);

// The front vector, then the top vector.
struct PlacementOrientation {
  PlacementVector front;
  PlacementVector top;
};
VDK_RECORD_SIZE(PlacementOrientation, 24);

// Position, velocity and orientation (also: PlacementState, ListenerPose). Embedded in the emitter at +12, in
// the listener's frame and in the placement object at +4.
struct SoundPlacement {
  PlacementVector position;
  PlacementVector velocity;
  PlacementOrientation orientation;
};
VDK_RECORD_SIZE(SoundPlacement, 48);
VDK_RECORD_OFFSET(SoundPlacement, velocity, 12);
VDK_RECORD_OFFSET(SoundPlacement, orientation, 24);
VDK_RECORD_OFFSET(PlacementOrientation, top, 12);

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
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundPlacementTable{placed::kSoundEmitterGlobals.first +
                                                                 0x1D0};

}  // namespace tavo::sound::playback
