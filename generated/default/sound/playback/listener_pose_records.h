// Where a listener or a positioned sound is and how it moves and faces. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::sound::playback {

// Position, velocity, front and top (twelve floats, 48 bytes). Listeners carry one as their
// pose; emitters as their placement. Nothing here normalises the vectors.
struct SoundPlacement {
  vdk::be_f32 position[3];
  vdk::be_f32 velocity[3];  // compared and stored with the pose, read by the Doppler factor
  vdk::be_f32 front[3];
  vdk::be_f32 top[3];
};
VDK_RECORD_SIZE(SoundPlacement, 48);
VDK_RECORD_OFFSET(SoundPlacement, velocity, 12);
VDK_RECORD_OFFSET(SoundPlacement, front, 24);
VDK_RECORD_OFFSET(SoundPlacement, top, 36);

// A listener's pose is a placement.
using ListenerPose = SoundPlacement;

}  // namespace tavo::sound::playback
