// Completion watches: a watch follows one child of a playing object and calls back once the
// object's child set no longer holds it.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::sound::playback {

// A watch (16 bytes): the playing object whose child set is embedded at its +172, the watched
// child, the callback (a guest function taking the user word; 0 = none) and its user word.
// also: SoundChildWatcher
struct SoundCompletionWatch {
  vdk::be_u32 owner;
  vdk::be_u32 child;
  vdk::be_u32 callback;
  vdk::be_u32 user_data;
};
VDK_RECORD_SIZE(SoundCompletionWatch, 16);
VDK_RECORD_OFFSET(SoundCompletionWatch, child, 4);
VDK_RECORD_OFFSET(SoundCompletionWatch, callback, 8);
VDK_RECORD_OFFSET(SoundCompletionWatch, user_data, 12);

// Where a playing object keeps its child set.
inline constexpr uint32_t kSoundChildSetOffset = 172;
// How many children a poll asks the set for.
inline constexpr uint32_t kSoundWatchPollCapacity = 100;

// One node of the watch list (12 bytes): next, previous, the watch.
struct SoundCompletionWatchNode {
  vdk::be_u32 next;
  vdk::be_u32 previous;
  vdk::be_u32 watch;
};
VDK_RECORD_SIZE(SoundCompletionWatchNode, 12);

// The engine's list of watches (it owns them): a ring of nodes through a head node.
struct SoundCompletionWatchList {
  vdk::be_u32 unused_0;
  vdk::be_u32 head;
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(SoundCompletionWatchList, 12);
VDK_RECORD_OFFSET(SoundCompletionWatchList, head, 4);
VDK_RECORD_OFFSET(SoundCompletionWatchList, count, 8);

// The one list, built on first use by the API's accessor.
inline constexpr vdk::GuestPtr<SoundCompletionWatchList> kSoundCompletionWatchList{0x828870D0};

}  // namespace tavo::sound::playback
