// Parameter overrides held by playing sounds: while a sound plays, settings of a named parameter
// are recorded and applied scaled; when the last sound holding it ends the recorded value is
// applied again.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/playback/parameters/parameter_overrides_records.h"

namespace tavo::sound::playback {

using OverridePtr = vdk::GuestPtr<SoundParamOverride>;
using OverrideEntryPtr = vdk::GuestPtr<SoundParamOverrideEntry>;

// After a start (serial not -2): the sound (slot key, instance id, serial) holds the parameter
// named at the key; the first hold of a key records its value and applies it scaled.
inline constexpr vdk::guest::Entry<0x82155588, void(uint32_t slot_key, uint32_t instance,
                                                    uint32_t serial, uint32_t key)>
    kSoundParamOverrideStart;
// Once per engine update: polls each held key's newest sound; a key without sounds left is
// released and its recorded value applied.
inline constexpr vdk::guest::Entry<0x82155680, void()> kSoundParamOverrideUpdate;
// The value to apply for a setting of the named parameter: unchanged when the key is not held;
// else the value is recorded and the low 8 bits of value x scale (single precision, truncated)
// are returned.
inline constexpr vdk::guest::Entry<0x82155328, int32_t(int32_t value, uint32_t key)>
    kSoundParamOverrideFilterSet;
// The value a get of the named parameter reports: the recorded value while the key is held.
inline constexpr vdk::guest::Entry<0x821553A0, int32_t(int32_t live, uint32_t key)>
    kSoundParamOverrideFilterGet;
// The active record of the key, or 0.
inline constexpr vdk::guest::Entry<0x821552F8, OverridePtr(uint32_t key)> kSoundParamOverrideFind;
// A record (entry) from its free pool, or from kSoundAlloc when the pool is empty; 0 when none.
inline constexpr vdk::guest::Entry<0x82155450, OverridePtr(uint32_t size)>
    kSoundParamOverrideAllocRecord;
inline constexpr vdk::guest::Entry<0x821554A0, OverrideEntryPtr(uint32_t size)>
    kSoundParamOverrideAllocEntry;
// Unlinks the record from the active list, pools its entries, pools the record.
inline constexpr vdk::guest::Entry<0x82155508, void(OverridePtr record)>
    kSoundParamOverrideRemoveRecord;
// Pools every active record with its entries, then frees both pools (no value is restored).
inline constexpr vdk::guest::Entry<0x82155740, void()> kSoundParamOverrideReleaseAll;
// Empty the free record pool (each record's entries pooled first) and the free entry pool,
// every block back to kSoundFree.
inline constexpr vdk::guest::Entry<0x821553E8, void()> kSoundParamOverrideDrainRecords;
inline constexpr vdk::guest::Entry<0x82155478, void()> kSoundParamOverrideDrainEntries;

// Out-of-line members the operations above repeat inline.
inline constexpr vdk::guest::Entry<0x821554E8,
                                   void(OverridePtr record, uint32_t key, int32_t value)>
    kSoundParamOverrideInitRecord;
inline constexpr vdk::guest::Entry<0x821554C8, void(OverrideEntryPtr entry, uint32_t slot_key,
                                                    uint32_t instance, uint32_t serial)>
    kSoundParamOverrideInitEntry;
inline constexpr vdk::guest::Entry<0x82155168, void(OverrideEntryPtr entry, uint32_t slot_key,
                                                    uint32_t instance, uint32_t serial)>
    kSoundParamOverrideSetEntryArgs;
inline constexpr vdk::guest::Entry<0x821551C8,
                                   void(OverridePtr record, uint32_t key, int32_t value)>
    kSoundParamOverrideSetRecordKey;
// Pushes the record at the head of the active list.
inline constexpr vdk::guest::Entry<0x82155270, void(OverridePtr record)>
    kSoundParamOverrideLinkRecord;
inline constexpr vdk::guest::Entry<0x82155258, void(OverridePtr record)>
    kSoundParamOverridePoolRecord;
// Moves the record's entries, first to last, onto the free entry pool.
inline constexpr vdk::guest::Entry<0x82155190, void(OverridePtr record)>
    kSoundParamOverridePoolEntries;
// Pools the record's entries, and the record itself when bit 0 of the flags is set; the record.
inline constexpr vdk::guest::Entry<0x821552A0, OverridePtr(OverridePtr record, uint32_t flags)>
    kSoundParamOverrideDeleteRecord;
inline constexpr vdk::guest::Entry<0x821551D8, void(OverridePtr record, OverrideEntryPtr entry)>
    kSoundParamOverridePushEntry;
// Unlinks the entry from the record and pools it.
inline constexpr vdk::guest::Entry<0x82155200, void(OverridePtr record, OverrideEntryPtr entry)>
    kSoundParamOverrideRemoveEntry;
// Pushes the entry onto the free entry pool; the entry.
inline constexpr vdk::guest::Entry<0x82155178, OverrideEntryPtr(OverrideEntryPtr entry)>
    kSoundParamOverridePoolEntry;

}  // namespace tavo::sound::playback
