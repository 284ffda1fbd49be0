// The emitter's members.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "sound/playback/emitter/child_set_records.h"
#include "sound/playback/listeners/listener_manager_records.h"
#include "sound/playback/parameters/parameter_combiners_records.h"
#include "sound/playback/emitter/sound_emitter_records.h"

namespace tavo::sound::playback {

// Gives an address inside the emitter, not a copy: for an emitter at 0x1000 it is 0x100C. It is
// valid only as long as the emitter.
inline vdk::GuestPtr<SoundPlacement> PlacementOf(vdk::GuestPtr<SoundEmitter> emitter) {
  return emitter.Field(&SoundEmitter::placement);
}
// Parameter A: the product combiner (value 16); parameter B: the sum combiner (value 10).
inline vdk::GuestPtr<SoundParameterCombiner> ParameterA(vdk::GuestPtr<SoundEmitter> emitter) {
  return emitter.Field(&SoundEmitter::parameter_a);
}
inline vdk::GuestPtr<SoundParameterCombiner> ParameterB(vdk::GuestPtr<SoundEmitter> emitter) {
  return emitter.Field(&SoundEmitter::parameter_b);
}
// Sixteen bytes of results rather than settings, at +108 to +123; construction fills in defaults.
inline vdk::GuestPtr<SoundPositionParams> PositionOf(vdk::GuestPtr<SoundEmitter> emitter) {
  return emitter.Field(&SoundEmitter::position);
}
// The last member, from +172 to the end at +252; the emitter's destructor tears it down first.
inline vdk::GuestPtr<SoundChildSet> RoutesOf(vdk::GuestPtr<SoundEmitter> emitter) {
  return emitter.Field(&SoundEmitter::routes);
}

}  // namespace tavo::sound::playback
