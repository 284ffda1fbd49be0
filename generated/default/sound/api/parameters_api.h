// The numbered sound parameters, their names and levels, and the text slots.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "placed_globals.h"
#include "sound/api/parameters_records.h"

namespace tavo::sound::api {

// Own entries of kSoundParameterMethods (functions only method tables reach):
//   0 TextSlotMirrorOnChanged                  (sound/api/parameters.cpp)
//   1 IgnoreParameterNotice                    (sound/framework/parameters/sound_parameter.cpp)

// Sets the parameter of the handle to the value of the level (0 to 127; others clamped). While
// the handle is held by an override the level is remembered and the scaled one applied. A
// handle whose parameter does not exist is ignored.
inline constexpr vdk::guest::Entry<0x82144C40, void(uint32_t handle, uint32_t level)>
    kSetSoundParameterByName;

// The level of the handle's parameter (the remembered one while an override holds the handle),
// or -1 when it has no parameter.
inline constexpr vdk::guest::Entry<0x82144CA8, int32_t(uint32_t handle)> kGetSoundParameterByName;

// The text mirror's change handler: the string parameter's text into the matching text slots.
inline constexpr vdk::guest::Entry<vdk::own::kSoundParameterMethods.Address(0),
                                   void(uint32_t mirror, uint32_t parameter)>
    kTextSlotMirrorOnChanged;

// The full name of the handle into the buffer: 1, or 0 (nothing written) when the size is
// below kSoundParameterNameBytes.
uint32_t BuildSoundParameterName(int32_t handle, uint32_t buffer, int32_t size);
// Level to value (negative levels give level 0's value, above 127 level 127's) and back (the
// first level whose upper bound is above the value; 0 when none is).
float SoundLevelToValue(int32_t level);
int32_t SoundValueToLevel(float value);

// By full name (a guest text): 1 when the parameter exists (set), else 0.
uint32_t SetSoundParameterLevelByName(uint32_t name, int32_t level);
// The level, or -1 when nothing has the name.
int32_t GetSoundParameterLevelByName(uint32_t name);
// Sets the float parameter of the name, making it when the name is free: 1, or 0 when the name
// belongs to something else or no parameter can be made.
uint32_t SetSoundParameterValueByName(uint32_t name, float value);
// Removes and destroys what has the name: 1, or 0 when nothing had it.
uint32_t DeleteSoundParameterByName(uint32_t name);

// The next handle (its parameter set to kSoundUnsetValue), or -1 (0xFFFFFFFF) when its
// parameter cannot be had (the counter then stays). Registered at kNewSoundInstanceId: the
// handle is also the key of the category instance made from the same name.
uint32_t AllocateSoundParameterHandle();
// Removes the handle's parameter: 1 when it existed, else 0. The handle is not given back.
uint32_t DeleteSoundParameterByHandle(int32_t handle);

// The game's text-slot table and its count.
uint32_t GetTextSlotTable();
void SetTextSlotTable(uint32_t table);
int32_t GetTextSlotCount();
void SetTextSlotCount(int32_t count);
// The slot of the index, or 0 when there is no table or the index is outside the count.
uint32_t TextSlotAt(int32_t index);

// Makes the object a text mirror (stores the mirror's method table); returns it.
uint32_t TextSlotMirrorConstruct(uint32_t mirror);
void TextSlotMirrorOnChanged(uint32_t mirror, uint32_t parameter);

}  // namespace tavo::sound::api
