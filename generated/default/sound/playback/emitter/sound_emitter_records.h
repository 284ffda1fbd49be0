// The emitter: the playing object that gives a sound its place in the world and passes messages
// on to its routes. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/objects/sound_object_records.h"
#include "sound/framework/strings/sound_string_records.h"
#include "sound/objects/emitter_template_records.h"
#include "sound/playback/emitter/child_set_records.h"
#include "sound/playback/listeners/listener_manager_records.h"
#include "sound/playback/parameters/parameter_combiners_records.h"
#include "sound/playback/listeners/sound_placement_records.h"

namespace tavo::sound::playback {

// 252 bytes from kSoundAlloc, made by its emitter template (the owner). Parameter A is a
// product combiner (initial 1.0, sent as value 16), parameter B a sum combiner (initial 0.0,
// sent as value 10).
struct SoundEmitter {
  framework::SoundObject base;
  SoundPlacement placement;                    // +12
  SoundParameterCombiner parameter_a;          // +60: base +84, current +88, changed +92
  objects::SoundDistanceCurve distance_curve;  // +96: copied from the template's
  SoundPositionParams position;                // +108: last computed by the listener manager
  vdk::be_u8 placement_changed;                // +124: set by position and velocity changes
  vdk::be_u8 positional;                       // +125: the template's 3D byte
  vdk::Pad<2> unused_126;
  framework::SoundString name;  // +128
  vdk::be_u8 position_valid;    // +132: +108..+120 match the current placement
  vdk::Pad<3> unused_133;
  SoundParameterCombiner parameter_b;  // +136: base +160, current +164, changed +168
  SoundChildSet routes;                // +172
};
VDK_RECORD_SIZE(SoundEmitter, 252);
VDK_RECORD_OFFSET(SoundEmitter, placement, 12);
VDK_RECORD_OFFSET(SoundEmitter, parameter_a, 60);
VDK_RECORD_OFFSET(SoundEmitter, distance_curve, 96);
VDK_RECORD_OFFSET(SoundEmitter, position, 108);
VDK_RECORD_OFFSET(SoundEmitter, placement_changed, 124);
VDK_RECORD_OFFSET(SoundEmitter, positional, 125);
VDK_RECORD_OFFSET(SoundEmitter, name, 128);
VDK_RECORD_OFFSET(SoundEmitter, position_valid, 132);
VDK_RECORD_OFFSET(SoundEmitter, parameter_b, 136);
VDK_RECORD_OFFSET(SoundEmitter, routes, 172);

// The emitter's method table in the image: slot 0 delete, 1 message handler, 2 set position,
// 3 the named query.
inline constexpr uint32_t kSoundEmitterTable = 0x8200B8C4;
inline constexpr uint32_t kSoundEmitterNamedQuerySlot = 3;

// Message ids the emitter takes or sends.
enum EmitterMessage : uint32_t {
  kEmitterMessageText = 5,              // to the routes: {string address, word}
  kEmitterMessageSetParameterB = 6,     // one float
  kEmitterMessageGetParameterB = 7,     // one float, written back
  kEmitterMessageLevel = 10,            // {source kind, float}: distance gain or parameter B
  kEmitterMessageRatio = 16,            // {source kind, float}: Doppler factor or parameter A
  kEmitterMessagePan = 18,              // the position record's first float
  kEmitterMessageFront = 20,            // the position record's last float
  kEmitterMessagePosition3D = 22,       // the whole 16-byte position record
  kEmitterMessagePlacement = 24,        // to the emitter: three floats; to a route: the placement
  kEmitterMessageVelocity = 26,         // three floats
  kEmitterMessageFilterQuery = 1000,    // to a filter: {address of the id, value reference}
  kEmitterMessagePair = 1001,           // to the routes: two words
  kEmitterMessageDistanceCurve = 1100,  // three words
  kEmitterMessageFlush = 1101,          // handed to the route set
};

// The source kinds of messages 10 and 16.
inline constexpr uint32_t kEmitterValueFromPosition = 1;
inline constexpr uint32_t kEmitterValueFromParameter = 2;  // also the combiners' float type

// Messages 10 and 16 carry a CombinedValueRecord: the source kind, then the float.

// The filter query's block (message 1000).
struct RouteFilterQuery {
  vdk::be_u32 message;  // the address of a word holding the id offered
  vdk::be_u32 answer;   // the address of a value reference receiving a boolean
};
VDK_RECORD_SIZE(RouteFilterQuery, 8);

}  // namespace tavo::sound::playback
