// The deferred voice-start queue: its nodes and the queue record.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::sound::api {

// A deferred start: the next older start (in the free list: the next free node), the next newer
// start, the event object to start (its SoundId follows its method table pointer), then the
// start's serial, state, extra word, voice and play context.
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
VDK_RECORD_OFFSET(PendingSoundStart, voice, 24);
VDK_RECORD_OFFSET(PendingSoundStart, play_context, 28);

// The queue: the newest start (its head), the free-node list, the oldest start (its tail); 0 for
// none.
struct PendingSoundStartQueue {
  vdk::be_u32 head;
  vdk::be_u32 free_nodes;
  vdk::be_u32 tail;
};
VDK_RECORD_SIZE(PendingSoundStartQueue, 12);
VDK_RECORD_OFFSET(PendingSoundStartQueue, free_nodes, 4);
VDK_RECORD_OFFSET(PendingSoundStartQueue, tail, 8);
inline constexpr vdk::GuestPtr<PendingSoundStartQueue> kPendingSoundStartQueue{0x82887A7C};

}  // namespace tavo::sound::api
