// A sound limit group: the sounds of one group that are playing, capped at the group's limit.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/tree/sound_tree_api.h"
#include "sound/playback/limit_groups/limit_group_records.h"

namespace tavo::sound::playback {

// An empty group with the id and limit; the group. Without memory for the set's head node the
// group holds nothing and accepts nothing (SoundLimitGroupIsUsable false).
inline constexpr vdk::guest::Entry<0x82158EF0, vdk::GuestPtr<SoundLimitGroup>(
                                                   vdk::GuestPtr<SoundLimitGroup> group, int32_t id,
                                                   int32_t limit)>
    kSoundLimitGroupConstruct;
// Frees every entry and node and the head node; head and count read 0 afterwards.
inline constexpr vdk::guest::Entry<0x82158C78, void(vdk::GuestPtr<SoundLimitGroup> group)>
    kSoundLimitGroupDestruct;
// Tracks a started sound: 1, or 0 when the count equals the limit, the serial is tracked
// already or no memory is left.
inline constexpr vdk::guest::Entry<0x82158D78,
                                   uint32_t(vdk::GuestPtr<SoundLimitGroup> group, uint32_t slot_key,
                                            uint32_t instance, int32_t serial)>
    kSoundLimitGroupAdd;
// Stops tracking the serial: 1, or 0 when it was not tracked.
inline constexpr vdk::guest::Entry<0x82158E20,
                                   uint32_t(vdk::GuestPtr<SoundLimitGroup> group, int32_t serial)>
    kSoundLimitGroupRemove;
// Drops the sounds whose play status (kIsSoundIdPlaying) is 2 or more, unsigned.
inline constexpr vdk::guest::Entry<0x82158F50, void(vdk::GuestPtr<SoundLimitGroup> group)>
    kSoundLimitGroupUpdate;

// The tracked set's order: signed 32-bit serials, 24-byte nodes (serial, entry).
extern const framework::SoundTreeDescriptor kSoundLimitGroupOrder;

// True when the group's set has its head node (construction got the memory it needed).
bool SoundLimitGroupIsUsable(vdk::GuestPtr<SoundLimitGroup> group);

}  // namespace tavo::sound::playback
