// The deferred voice-start queue: voice starts spread over frames within a per-frame budget.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/api/start_queue_records.h"

namespace tavo::sound::playback {

// Starts the voice now while the frame's budget lasts (the voice start's byte), else queues the
// start (1); either way the frame's start count grows by one. 0 when the start had to be queued
// and no request record could be obtained: the start is dropped.
inline constexpr vdk::guest::Entry<0x82157540, uint8_t(uint32_t event, uint32_t serial,
                                                       uint32_t extra, uint32_t voice)>
    kSoundStartVoiceOrQueue;
// Queues the start as the newest request, with the current play-context byte.
inline constexpr vdk::guest::Entry<0x82157458, void(uint32_t event, uint32_t serial, uint32_t extra,
                                                    uint32_t voice)>
    kSoundStartQueuePush;
// Once per engine update: starts queued requests, oldest first, while the frame's budget lasts,
// then opens a new frame (the start count back to 0).
inline constexpr vdk::guest::Entry<0x821575C0, void()> kSoundStartQueueRun;
// Drops every pending request (all back on the free list); the start count is kept.
inline constexpr vdk::guest::Entry<0x82157398, void()> kSoundStartQueueFlush;
// Gives the state to every pending request of the voice whose event's target has the 64-bit id
// at the address (a pending state 1 is never replaced); 1 when a request took it.
inline constexpr vdk::guest::Entry<0x821576B8,
                                   uint8_t(int32_t state, uint32_t id_address, uint32_t voice)>
    kSoundStartQueueSetState;
// 1 when a pending request has this voice and this event (serial; any), else 0.
inline constexpr vdk::guest::Entry<0x82157308, uint32_t(uint32_t event, uint32_t voice)>
    kSoundStartQueueHasEventVoice;
inline constexpr vdk::guest::Entry<0x82157350, uint32_t(uint32_t serial, uint32_t voice)>
    kSoundStartQueueHasSerialVoice;
inline constexpr vdk::guest::Entry<0x821573E0, uint32_t(uint32_t voice)> kSoundStartQueueHasVoice;
// The word at +12 of the object the handle word points to (the object an event's handle names);
// 0 for a handle word of 0.
inline constexpr vdk::guest::Entry<0x82157418, uint32_t(uint32_t handle)>
    kSoundHandleTargetUnchecked;

// Out-of-line forms the queue's operations repeat inline.
// Fills the request: links (next, previous), event, serial, extra, voice; state -1.
inline constexpr vdk::guest::Entry<
    0x82157268, void(vdk::GuestPtr<api::PendingSoundStart> request, uint32_t event, uint32_t serial,
                     uint32_t extra, uint32_t voice, uint32_t next, uint32_t previous)>
    kSoundStartRequestSet;
// Fills the request as a push does (next = the newest, previous 0, state -1) without the play
// context and without linking it.
inline constexpr vdk::guest::Entry<0x82157428, void(vdk::GuestPtr<api::PendingSoundStart> request,
                                                    uint32_t event, uint32_t serial, uint32_t extra,
                                                    uint32_t voice)>
    kSoundStartRequestSetLinked;
// Unlinks the oldest request onto the free list and returns it; 0 for an empty queue.
inline constexpr vdk::guest::Entry<0x82157290, uint32_t()> kSoundStartQueuePopOldest;
inline constexpr vdk::guest::Entry<0x821572F8, uint32_t(uint32_t size)> kSoundStartQueueAlloc;
inline constexpr vdk::guest::Entry<0x82157300, void(uint32_t block)> kSoundStartQueueFree;

// Queues the start like kSoundStartQueuePush; false (nothing queued) when no request record
// could be obtained.
bool SoundStartQueuePushChecked(uint32_t event, uint32_t serial, uint32_t extra, uint32_t voice);

}  // namespace tavo::sound::playback
