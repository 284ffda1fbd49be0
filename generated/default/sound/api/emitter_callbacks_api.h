// The emitter callbacks' completeness test, the engine's default callbacks and default range.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "sound/api/emitter_callbacks_records.h"

namespace tavo::sound::api {

struct SoundInstanceRegistry;  // instances_records.h

// 1 when all fifteen words of the table are nonzero (the walk stops at the first zero), else 0.
uint32_t EmitterCallbacksComplete(vdk::GuestPtr<EmitterCallbackTable> table);
// Stores the record's two values as the default range, with level 0 (the record's level and the
// registry are not used). The animation layer's entry for a script's two settings calls it at
// its entry (also ApplySoundRegistrySettings).
inline constexpr vdk::guest::Entry<0x82146E00,
                                   void(vdk::GuestPtr<SoundInstanceRegistry> registry,
                                        vdk::GuestPtr<EmitterRangeRecord> record)>
    kSetDefaultEmitterRange;
void SetDefaultEmitterRange(vdk::GuestPtr<SoundInstanceRegistry> registry,
                            vdk::GuestPtr<EmitterRangeRecord> record);
// The default callback table, filled with the default callbacks (and the default name text) on
// the first call: its address.
uint32_t GetDefaultEmitterCallbackTable();

// The default callbacks (own entries of kSoundEngineStartMethods, index: function): 0 false,
// 1 true, 2 triple, 3 position, 4 range, 5 name. Each takes the object id and the sub id first
// and ignores them.
inline constexpr vdk::guest::Entry<vdk::own::kSoundEngineStartMethods.Address(0),
                                   uint32_t(uint32_t object, uint32_t sub)>
    kDefaultEmitterFalse;
inline constexpr vdk::guest::Entry<vdk::own::kSoundEngineStartMethods.Address(1),
                                   uint32_t(uint32_t object, uint32_t sub)>
    kDefaultEmitterTrue;
// Stores 1.0, 64.0 and 64.0 (16.16) into the outputs given (each may be 0).
inline constexpr vdk::guest::Entry<vdk::own::kSoundEngineStartMethods.Address(2),
                                   void(uint32_t object, uint32_t sub, uint32_t first,
                                        uint32_t second, uint32_t third)>
    kDefaultEmitterTriple;
// Stores the unset value into the three floats: 1, or 0 for a null output.
inline constexpr vdk::guest::Entry<vdk::own::kSoundEngineStartMethods.Address(3),
                                   uint32_t(uint32_t object, uint32_t sub, uint32_t out)>
    kDefaultEmitterPosition;
// Stores (0, 0, 0) into the range record: 1, or 0 for a null output.
inline constexpr vdk::guest::Entry<vdk::own::kSoundEngineStartMethods.Address(4),
                                   uint32_t(uint32_t object, uint32_t sub, uint32_t out)>
    kDefaultEmitterRange;
// Copies the default name into the buffer as a bounded copy: at most size bytes, the rest of
// the size zero-filled, no terminator when the name fills the size. 1; 0 for a null buffer.
inline constexpr vdk::guest::Entry<vdk::own::kSoundEngineStartMethods.Address(5),
                                   uint32_t(uint32_t object, uint32_t sub, uint32_t buffer,
                                            uint32_t size)>
    kDefaultEmitterName;

}  // namespace tavo::sound::api
