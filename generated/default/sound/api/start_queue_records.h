// The deferred voice-start queue: its requests, the queue record and the frame's start budget.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::sound::api {

// A deferred start (32 bytes, from kSoundAlloc, recycled through the free list and never freed):
// the next older start (in the free list: the next free request), the next newer start, the
// event record to start (its handle word at +48), then the start's serial, the state to apply
// after the start (-1: none), the extra start word, the voice and the play-context byte captured
// when the start was queued (zero-extended).
struct PendingSoundStart {
  vdk::be_u32 next;
  vdk::be_u32 previous;
  vdk::be_u32 event;
  vdk::be_u32 serial;
  vdk::be_s32 state;
  vdk::be_u32 extra;
  vdk::be_u32 voice;
  vdk::be_u32 play_context;
};
VDK_RECORD_SIZE(PendingSoundStart, 32);
VDK_RECORD_OFFSET(PendingSoundStart, previous, 4);
VDK_RECORD_OFFSET(PendingSoundStart, event, 8);
VDK_RECORD_OFFSET(PendingSoundStart, serial, 12);
VDK_RECORD_OFFSET(PendingSoundStart, state, 16);
VDK_RECORD_OFFSET(PendingSoundStart, extra, 20);
VDK_RECORD_OFFSET(PendingSoundStart, voice, 24);
VDK_RECORD_OFFSET(PendingSoundStart, play_context, 28);
using SoundStartRequest = PendingSoundStart;

// The queue: the newest start (its head), the free list, the oldest start (its tail), 0 for
// none; then the number of voice starts (immediate or queued) counted in the current frame.
struct PendingSoundStartQueue {
  vdk::be_u32 head;
  vdk::be_u32 free_nodes;
  vdk::be_u32 tail;
  vdk::be_u32 frame_starts;
};
VDK_RECORD_SIZE(PendingSoundStartQueue, 16);
VDK_RECORD_OFFSET(PendingSoundStartQueue, free_nodes, 4);
VDK_RECORD_OFFSET(PendingSoundStartQueue, tail, 8);
VDK_RECORD_OFFSET(PendingSoundStartQueue, frame_starts, 12);
inline constexpr vdk::GuestPtr<PendingSoundStartQueue> kPendingSoundStartQueue{0x82887A7C};

// The most voice starts between two engine updates (image data; compared unsigned).
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundStartFrameLimit{0x828377BC};

}  // namespace tavo::sound::api
