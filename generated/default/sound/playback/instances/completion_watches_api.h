// Completion watches and their list: start a watch, poll every watch once per engine update.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/playback/instances/completion_watches_records.h"

namespace tavo::sound::playback {

// Polls every watch once; a watch whose child is gone has called back and is removed, destroyed
// and freed. Returns 1.
inline constexpr vdk::guest::Entry<0x82159FF8, uint32_t(uint32_t list)>
    kSoundCompletionWatchUpdateAll;
// A new watch appended to the list, or 0 (no callback, or no memory for the watch or its node).
inline constexpr vdk::guest::Entry<0x8215A108,
                                   uint32_t(uint32_t list, uint32_t owner, uint32_t child,
                                            uint32_t user_data, uint32_t callback)>
    kSoundCompletionWatchStart;
// The deleting destructor: destroyed, then freed when bit 0 of the flags is set; the watch.
inline constexpr vdk::guest::Entry<0x82159F00, uint32_t(uint32_t watch, uint32_t flags)>
    kSoundCompletionWatchDelete;
// The watch class's allocation and deallocation functions (kSoundAlloc, kSoundFree).
inline constexpr vdk::guest::Entry<0x82159EF0, uint32_t(uint32_t size)> kSoundCompletionWatchAlloc;
inline constexpr vdk::guest::Entry<0x82159EF8, void(uint32_t block)> kSoundCompletionWatchFree;

// Stores owner, child, callback and user word (user word before callback among the arguments)
// and takes a use on the child in the owner's child set; returns the watch.
// also: SoundChildWatcherConstruct
inline constexpr vdk::guest::Entry<0x8216F870,
                                   uint32_t(uint32_t watch, uint32_t owner, uint32_t child,
                                            uint32_t user_data, uint32_t callback)>
    kSoundCompletionWatchConstruct;
// Gives the use on the child back.
// also: SoundChildWatcherDestruct
inline constexpr vdk::guest::Entry<0x8216F8C8, void(uint32_t watch)> kSoundCompletionWatchDestruct;
// 1 while the owner's child set still holds the child (among the first 100 it lists); else
// calls the callback (when set) with the user word and returns 0.
// also: PollSoundChildWatcher
inline constexpr vdk::guest::Entry<0x8216F8E8, uint32_t(uint32_t watch)> kSoundCompletionWatchPoll;

}  // namespace tavo::sound::playback
