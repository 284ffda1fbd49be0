// Where a sound is and how it moves: the 48-byte placement record and its orientation. The
// placement object that tells its listeners of each change is the listener (listener_records.h).
// Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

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

}  // namespace tavo::sound::playback
