// The registry of sound limit groups by id.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "placed_globals.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/playback/limit_groups/limit_group_records.h"

namespace tavo::sound::playback {

// The engine's limit groups (kSoundLimitGroupRegistry), built on the first call; its teardown
// goes on the C runtime's exit list then.
inline constexpr vdk::guest::Entry<0x82156648, uint32_t()> kGetSoundLimitGroupRegistry;
// The group with that id, made (empty, with the limit) when there is none; an existing group
// takes the limit given. 0 for the reserved ids -1, -2, -3 and when no memory is left.
inline constexpr vdk::guest::Entry<0x82156418, vdk::GuestPtr<SoundLimitGroup>(
                                                   uint32_t registry, int32_t id, int32_t limit)>
    kSoundLimitGroupRegistryAcquire;
// The group with that id, or 0.
inline constexpr vdk::guest::Entry<0x821563A8,
                                   vdk::GuestPtr<SoundLimitGroup>(uint32_t registry, int32_t id)>
    kSoundLimitGroupRegistryFind;
// Destroys and frees the group with that id: 1, or 0 when there was none.
inline constexpr vdk::guest::Entry<0x821564F8, uint32_t(uint32_t registry, int32_t id)>
    kSoundLimitGroupRegistryRemove;
// Every group's per-frame update, in ascending id order; 1.
inline constexpr vdk::guest::Entry<0x82155D70, uint32_t(uint32_t registry)>
    kSoundLimitGroupRegistryUpdate;
// Destroys and frees the groups, lowest id first, at most 30000 per call (the rest stay).
inline constexpr vdk::guest::Entry<0x82156120, void(uint32_t registry)>
    kSoundLimitGroupRegistryClear;
// Destroys every group and the tree itself (head 0, count 0): the exit-time teardown.
inline constexpr vdk::guest::Entry<0x821562D8, void(uint32_t registry)>
    kSoundLimitGroupRegistryDestroy;
// The exit routine the first kGetSoundLimitGroupRegistry registers.
inline constexpr vdk::guest::Entry<0x82809788, void()> kSoundLimitGroupRegistryAtExit;
// The group's deleting destructor: destruct, then kSoundFree when bit 0 of the flags is set;
// the group.
inline constexpr vdk::guest::Entry<0x82155840,
                                   vdk::GuestPtr<SoundLimitGroup>(
                                       vdk::GuestPtr<SoundLimitGroup> group, uint32_t flags)>
    kSoundLimitGroupDelete;
// Fills a tracked-sound entry: slot key, instance id, serial.
inline constexpr vdk::guest::Entry<0x82158280,
                                   void(vdk::GuestPtr<SoundLimitGroupEntry> entry,
                                        uint32_t slot_key, uint32_t instance, int32_t serial)>
    kSoundLimitGroupEntrySet;

// The registry's order: signed 32-bit ids, 24-byte nodes (id, group).
extern const framework::SoundTreeDescriptor kSoundLimitGroupRegistryOrder;

}  // namespace tavo::sound::playback
