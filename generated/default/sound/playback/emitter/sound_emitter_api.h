// The emitter: construction and teardown, its placement and parameters, its name.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>
#include <vdk/guest/registry.h>

#include "sound/playback/emitter/sound_emitter_records.h"

namespace tavo::sound::playback {

using SoundEmitterPtr = vdk::GuestPtr<SoundEmitter>;

// Builds the emitter in the memory for its template (the owner): default placement, parameters
// 1.0 and 0.0, the template's distance curve and 3D byte, its routes; the template's named values
// go to the routes' local registry. Returns the emitter.
inline constexpr vdk::guest::Entry<0x8215BD68, uint32_t(uint32_t memory, uint32_t owner)>
    kSoundEmitterConstruct;
inline constexpr vdk::guest::Entry<0x8215B650, void(uint32_t emitter)> kSoundEmitterDestruct;
// Slot 0: the destructor, then kSoundFree when bit 0 of the flags is set.
inline constexpr vdk::guest::Entry<0x8215BA38, uint32_t(uint32_t emitter, uint32_t flags)>
    kSoundEmitterDelete;
// Slot 2: the position, and the placement marked changed.
inline constexpr vdk::guest::Entry<0x8215B790, void(uint32_t emitter, float x, float y, float z)>
    kSoundEmitterSetPosition;
inline constexpr vdk::guest::Method<2, void(uint32_t emitter, float x, float y, float z)>
    kSoundEmitterSetPositionSlot;
// The address of the emitter's placement (+12).
inline constexpr vdk::guest::Entry<0x8215B788, uint32_t(uint32_t emitter)>
    kSoundEmitterGetPlacement;
inline constexpr vdk::guest::Entry<0x8215B7A8, void(uint32_t emitter, float value)>
    kSoundEmitterSetParameterB;
inline constexpr vdk::guest::Entry<0x8215B7B0, float(uint32_t emitter)> kSoundEmitterGetParameterB;
// Assigns the name; then tells the installed playback monitor (its slot 6).
inline constexpr vdk::guest::Entry<0x8215BCD8, void(uint32_t emitter, uint32_t text)>
    kSoundEmitterSetName;
inline constexpr vdk::guest::Entry<0x8215B9D8, void(uint32_t emitter)> kSoundEmitterNoOp;
// The emitter's table as far as the code binds it by slot (slot 3, the named query).
inline constexpr vdk::guest::ImageTable kSoundEmitterMethodTable{kSoundEmitterTable, 4, 4};

// The position parameters' defaults: pan 0.5 (the image's half), Doppler factor 1.0, distance
// gain 0.0, front/back the image's word 0x82005DD0.
inline constexpr vdk::guest::Entry<0x8215B4D0, void(uint32_t params)> kSoundPositionParamsInit;

// A parameter combiner's owner (+4), base value (+24) and current value (+28); the last clears
// the changed byte (+32) when asked.
inline constexpr vdk::guest::Entry<0x8215B508, uint32_t(uint32_t parameter)>
    kSoundFloatParameterGetOwner;
inline constexpr vdk::guest::Entry<0x8215B510, float(uint32_t parameter)>
    kSoundFloatParameterGetBase;
inline constexpr vdk::guest::Entry<0x8215B518, float(uint32_t parameter, uint32_t clear_changed)>
    kSoundFloatParameterGetValue;

}  // namespace tavo::sound::playback
