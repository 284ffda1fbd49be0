// The emitter's messages, the delivery over its routes (with their filters), the state sent to
// each route and the per-update 3D step.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/playback/emitter/sound_emitter_records.h"

namespace tavo::sound::playback {

// Slot 1 of the emitter: 6, 7, 24, 26, 1100 and 1101 it keeps; every other id goes to the routes.
inline constexpr vdk::guest::Entry<0x8215BA88,
                                   void(uint32_t emitter, uint32_t message, uint32_t block)>
    kSoundEmitterHandleMessage;
inline constexpr vdk::guest::Entry<0x8215B780,
                                   void(uint32_t emitter, uint32_t message, uint32_t block)>
    kSoundEmitterRouteMessage;
// Every route of the set in list order, each through kSoundRouteDeliver.
inline constexpr vdk::guest::Entry<0x8215B538, void(uint32_t set, uint32_t message, uint32_t block)>
    kSoundRouteListDeliver;
// One route: its filter (when active) is asked with message 1000 first and may refuse; else the
// receiver's slot 1 gets the message (also: ChildLinkQuery).
inline constexpr vdk::guest::Entry<0x82144DE0,
                                   void(uint32_t route, uint32_t message, uint32_t block)>
    kSoundRouteDeliver;
inline constexpr vdk::guest::Entry<0x8215B9D0,
                                   void(uint32_t emitter, uint32_t message, uint32_t block)>
    kSoundEmitterForward1101;
inline constexpr vdk::guest::Entry<0x8215B9A0,
                                   void(uint32_t emitter, uint32_t first, uint32_t second)>
    kSoundEmitterBroadcast1001;
inline constexpr vdk::guest::Entry<0x8215BBE8, void(uint32_t emitter, uint32_t text, uint32_t word)>
    kSoundEmitterBroadcastText5;
// Per update: the routes' purge; for a 3D emitter the state sent to every route and the change
// bytes cleared.
inline constexpr vdk::guest::Entry<0x8215B7B8, void(uint32_t emitter)> kSoundEmitterUpdate;
// (also: OnChildLinkChanged) The emitter's state to one route; the flag adds parameters A and B.
inline constexpr vdk::guest::Entry<0x8215B868,
                                   void(uint32_t emitter, uint32_t route, uint8_t send_parameters)>
    kSoundEmitterSendStateToRoute;
// The address of the position parameters (+108), computed for the current placement once per
// update.
inline constexpr vdk::guest::Entry<0x8215B808, uint32_t(uint32_t emitter)> kSoundEmitterGet3DResult;

}  // namespace tavo::sound::playback
